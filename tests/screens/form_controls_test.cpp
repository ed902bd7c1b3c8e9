// The spinners, sliders and drop-downs of every form, as the player meets
// them in the sheet or screen that holds them: a wheel turned while the
// pointer passes over a control the player has not chosen scrolls the view
// and neither changes the control nor sends anything; once the player gave
// the control focus, the wheel turns it. And an amount typed with the
// thousands points reaches each form's own spinner kind as the number meant.
// A form is in here by being in FORMS.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/community/alliance_donate.h"
#include "screens/economy/market.h"
#include "screens/economy/shipyard.h"
#include "screens/fleet/fleet_send.h"
#include "screens/messages/bounties.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "wheel.h"
#include "widgets/energy_menu.h"
#include "widgets/jump_sheet.h"
#include "widgets/phalanx_sheet.h"
#include "widgets/station_ui.h"

#include <QAbstractScrollArea>
#include <QAbstractSlider>
#include <QComboBox>
#include <QFile>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr int NOTCH = 120;
const QString PROBE = QStringLiteral("/api/wheel_probe");

Json fixture(const QString& name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// The full planet, with a second station so that the jump gate offers a
// choice of targets, and a ship that can be built by the thousand.
Json planet_state()
{
    Json state = fixture(QStringLiteral("planet_full.json"));
    state["planets"][1]["station"] = true;
    state["ships"][0]["canBuild"] = 5000;
    return state;
}

std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

Json market_record()
{
    Json offers = Json::array();
    for (int i = 1; i <= 6; ++i)
        offers.push_back(Json{{"id", i},
                              {"mine", false},
                              {"seller", "Vega"},
                              {"coords", "1:42:7"},
                              {"expiresAt", at(86400)},
                              {"give", {{"resource", "ore"}, {"amount", 1000 * i}}},
                              {"want", {{"resource", "silicon"}, {"amount", 500 * i}}}});
    return Json{{"offers", offers}, {"maxOpen", 5}, {"minAmount", 1000}, {"maxRatio", 4}};
}

Json bounties_record()
{
    Json bounties = Json::array();
    for (const char* target : {"Graf Oskar", "Vega", "Orin", "Tallis", "Mira", "Kern"})
        bounties.push_back(Json{{"target", target},
                                {"isMe", false},
                                {"points", 1234},
                                {"sponsors", Json::array({"Vega"})},
                                {"total", 5000},
                                {"expiresAt", at(86400)}});
    return Json{{"bounties", bounties}, {"claimShare", 0.25}, {"minTotal", 1000}, {"days", 7}};
}

Json donation_project()
{
    return Json{{"type", "beacon"},
                {"level", 1},
                {"perLevel", 0.05},
                {"cost", {{"ore", 400000}, {"silicon", 200000}, {"helium", 50000}}},
                {"funded", {{"ore", 1000}}}};
}

void frames(double seconds, double step = 1.0 / 60.0)
{
    for (double t = 0; t < seconds - 1e-9; t += step) {
        FrameClock::instance().advance(step);
        QCoreApplication::processEvents();
    }
}

bool is_control(const QWidget* w)
{
    // The view's own scroll bars are sliders too, but they are the scrolling.
    return qobject_cast<const QAbstractSpinBox*>(w) || qobject_cast<const Ui::Slider*>(w) ||
           qobject_cast<const QComboBox*>(w);
}

int setting(const QWidget* c)
{
    if (const auto* spin = qobject_cast<const QSpinBox*>(c))
        return spin->value();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(c))
        return slider->value();
    return qobject_cast<const QComboBox*>(c)->currentIndex();
}

// The signal a change of the control emits.
QSignalSpy* changes_of(QWidget* c)
{
    if (auto* spin = qobject_cast<QSpinBox*>(c))
        return new QSignalSpy(spin, &QSpinBox::valueChanged);
    if (auto* slider = qobject_cast<QAbstractSlider*>(c))
        return new QSignalSpy(slider, &QAbstractSlider::valueChanged);
    return new QSignalSpy(qobject_cast<QComboBox*>(c), &QComboBox::currentIndexChanged);
}

// The wheel that turns the control towards a value it can take: up, unless
// it is at its top (a drop-down's list runs down with the wheel).
int turning_delta(const QWidget* c)
{
    if (const auto* combo = qobject_cast<const QComboBox*>(c))
        return combo->currentIndex() + 1 < combo->count() ? -NOTCH : NOTCH;
    if (const auto* spin = qobject_cast<const QSpinBox*>(c))
        return spin->value() < spin->maximum() ? NOTCH : -NOTCH;
    const auto* slider = qobject_cast<const QAbstractSlider*>(c);
    return slider->value() < slider->maximum() ? NOTCH : -NOTCH;
}

bool can_turn(const QWidget* c)
{
    if (!c->isEnabled())
        return false;
    if (const auto* combo = qobject_cast<const QComboBox*>(c))
        return combo->count() > 1;
    if (const auto* spin = qobject_cast<const QSpinBox*>(c))
        return spin->maximum() > spin->minimum();
    const auto* slider = qobject_cast<const QAbstractSlider*>(c);
    return slider->maximum() > slider->minimum();
}

QAbstractScrollArea* view_of(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p))
            return area;
    return nullptr;
}

// Windows other than the game's that show up while a form is built. A
// widget shown before it has a parent opens as a window of its own and takes
// the activation, so the player's click or Tab no longer focuses anything.
class StrayWindows : public QObject {
public:
    explicit StrayWindows(const QWidget* game) : _game(game) { qApp->installEventFilter(this); }
    ~StrayWindows() override { qApp->removeEventFilter(this); }
    QStringList seen;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* w = qobject_cast<QWidget*>(watched); w && w->isWindow() && w != _game)
                seen << QString::fromLatin1(w->metaObject()->className()) + QLatin1Char(' ') + w->objectName();
        return false;
    }

private:
    const QWidget* _game;
};

QString describe(const QWidget* c)
{
    return QStringLiteral("%1 '%2' %3").arg(QString::fromLatin1(c->metaObject()->className()), c->objectName(),
                                            c->property("type").toString());
}

} // namespace

class FormControlsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    QPointer<QWidget> screen;

    int posts() const
    {
        int n = 0;
        for (const ScriptedServer::Request& r : server->requests)
            n += r.method == "POST";
        return n;
    }

    template <class S>
    QWidget* show_screen(std::function<bool(S*)> loaded = {})
    {
        auto* s = new S(window.get());
        screen = s;
        s->setGeometry(window->rect());
        s->start();
        s->show();
        if (loaded && !QTest::qWaitFor([s, loaded] { return loaded(s); }, 10000))
            return nullptr;
        // Long lists are laid out once they are in place.
        frames(0.2);
        return s;
    }
    // The content of the top sheet once it has slid in.
    static QWidget* settled_sheet(QWidget* form)
    {
        frames(0.6);
        return form;
    }

    // Builds the form and returns the widget that holds its controls.
    QWidget* build(const QString& form)
    {
        if (form == QLatin1String("dispatch"))
            return settled_sheet(FleetSend::open());
        if (form == QLatin1String("energy menu")) {
            EnergyMenu::open();
            frames(0.6);
            QWidget* top = Overlay::instance().top_sheet();
            return top ? top->findChild<QWidget*>(QStringLiteral("energy_menu")) : nullptr;
        }
        if (form == QLatin1String("shipyard"))
            return show_screen<Shipyard>();
        if (form == QLatin1String("market"))
            return show_screen<MarketScreen>([](MarketScreen* s) { return s->record().has_value(); });
        if (form == QLatin1String("bounties"))
            return show_screen<Bounties>([](Bounties* s) { return s->record().has_value(); });
        if (form == QLatin1String("jump gate"))
            return settled_sheet(StationUi::open_jump());
        if (form == QLatin1String("phalanx"))
            return settled_sheet(StationUi::open_phalanx());
        if (form == QLatin1String("alliance donation"))
            return settled_sheet(AllianceDonate::open(donation_project(), window.get(), {}));
        return nullptr;
    }

    static QList<QWidget*> controls_in(const QWidget* root)
    {
        QList<QWidget*> out;
        for (QWidget* w : root->findChildren<QWidget*>())
            if (is_control(w) && w->isVisibleTo(root))
                out << w;
        return out;
    }

    static void add_forms()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<bool>("scrolls"); // its view is taller than the window
        QTest::newRow("dispatch") << "dispatch" << true;
        QTest::newRow("energy menu") << "energy menu" << true;
        QTest::newRow("shipyard amounts") << "shipyard" << true;
        QTest::newRow("market") << "market" << true;
        QTest::newRow("bounties") << "bounties" << true;
        QTest::newRow("jump gate") << "jump gate" << true;
        QTest::newRow("phalanx") << "phalanx" << false;
        QTest::newRow("alliance donation") << "alliance donation" << true;
    }

private slots:
    void init()
    {
        TestEnv::reset_client(Api::parse_time(QStringLiteral("2027-01-15T12:00:00Z")));
        TestEnv::phone_layout();
        Ui::make_theme();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        const Json state = planet_state();
        server->set_handler([state](const ScriptedServer::Request& r) -> ScriptedServer::Reply {
            if (r.method == "GET" && r.path == MarketScreen::market_path())
                return {200, json::dump(market_record())};
            if (r.method == "GET" && r.path == Bounties::bounties_path())
                return {200, json::dump(bounties_record())};
            if (r.method == "GET" && r.path.startsWith(QLatin1String("/api/planets/")))
                return {200, json::dump(state)};
            return {200, "{}"};
        });
        Game::instance()._apply(state);
        Game::instance().planet_id = PlanetState::planet(state).id;
        window = TestEnv::overlay_window(QSize(720, 640));
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup()
    {
        delete screen;
        TestEnv::close_window(window);
        server.reset();
    }

    void wheel_scrolls_past_controls_the_player_did_not_choose_data() { add_forms(); }
    void wheel_scrolls_past_controls_the_player_did_not_choose()
    {
        QFETCH(QString, form);
        QFETCH(bool, scrolls);
        QWidget* root = build(form);
        QVERIFY(root);
        const QList<QWidget*> controls = controls_in(root);
        QVERIFY(!controls.isEmpty());
        if (QWidget* focused = QApplication::focusWidget())
            focused->clearFocus();
        const int sent_before = posts();
        const QList<int> settings = [&] {
            QList<int> out;
            for (const QWidget* c : controls)
                out << setting(c);
            return out;
        }();

        bool scrolled_once = false;
        for (QWidget* c : controls) {
            auto* area = qobject_cast<QScrollArea*>(view_of(c));
            QVERIFY2(area, qPrintable(describe(c)));
            QScrollBar* bar = area->verticalScrollBar();
            QCOMPARE(bar->maximum() > 0, scrolls);
            area->ensureWidgetVisible(c);
            const int before = bar->value();
            // Down while the view can go down, else up.
            const int delta = before < bar->maximum() ? -NOTCH : NOTCH;
            std::unique_ptr<QSignalSpy> changed(changes_of(c));

            QWidget* hit = TestEnv::wheel_over(c, delta);
            QVERIFY2(hit == c || c->isAncestorOf(hit), qPrintable(describe(c) + QStringLiteral(" is covered")));
            QVERIFY2(changed->isEmpty(), qPrintable(describe(c) + QStringLiteral(" changed")));
            QVERIFY2(!c->hasFocus(), qPrintable(describe(c) + QStringLiteral(" took focus")));
            if (scrolls) {
                QVERIFY2(delta < 0 ? bar->value() > before : bar->value() < before,
                         qPrintable(describe(c) + QStringLiteral(": the view did not scroll")));
                scrolled_once = true;
            } else {
                QCOMPARE(bar->value(), before);
            }
        }
        QCOMPARE(scrolled_once, scrolls);
        for (qsizetype i = 0; i < controls.size(); ++i)
            QVERIFY2(setting(controls[i]) == settings[i], qPrintable(describe(controls[i])));

        // Whatever a change would have sent is on its way once the queued
        // work and the previews' wait are over; a request made after that
        // arrives behind it.
        frames(FleetSend::PREVIEW_GAP * 2);
        bool probed = false;
        Api::instance().api_get(PROBE, window.get(), [&probed](ApiResult&) { probed = true; });
        QTRY_VERIFY_WITH_TIMEOUT(probed, 10000);
        QCOMPARE(posts(), sent_before);
    }

    void wheel_turns_the_control_the_player_chose_data() { add_forms(); }
    void wheel_turns_the_control_the_player_chose()
    {
        QFETCH(QString, form);

        QWidget* root = build(form);
        QVERIFY(root);
        int turned = 0;
        for (QWidget* c : controls_in(root)) {
            if (!can_turn(c))
                continue;
            auto* area = qobject_cast<QScrollArea*>(view_of(c));
            QVERIFY(area);
            area->ensureWidgetVisible(c);
            c->setFocus(Qt::TabFocusReason);
            QVERIFY2(c->hasFocus(), qPrintable(describe(c)));
            const int before = setting(c);
            const int scrolled = area->verticalScrollBar()->value();
            QWidget* hit = TestEnv::wheel_over(c, turning_delta(c));
            QVERIFY2(hit == c || c->isAncestorOf(hit), qPrintable(describe(c) + QStringLiteral(" is covered")));
            QVERIFY2(setting(c) != before, qPrintable(describe(c) + QStringLiteral(" did not turn")));
            QCOMPARE(area->verticalScrollBar()->value(), scrolled);
            ++turned;
        }
        QVERIFY(turned > 0);
    }

    void amount_typed_with_points_is_read_as_meant_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("name");
        QTest::newRow("dispatch cargo") << "dispatch" << "cargo_spin";
        QTest::newRow("shipyard amount") << "shipyard" << "amount_spin";
        QTest::newRow("market") << "market" << "market_amount";
        QTest::newRow("bounties") << "bounties" << "bounty_ore";
        QTest::newRow("alliance donation") << "alliance donation" << "donate_ore";
    }
    void amount_typed_with_points_is_read_as_meant()
    {
        QFETCH(QString, form);
        QFETCH(QString, name);
        QWidget* root = build(form);
        QVERIFY(root);
        Ui::SpinBox* spin = nullptr;
        for (Ui::SpinBox* s : root->findChildren<Ui::SpinBox*>(name))
            if (s->isEnabled() && s->maximum() >= 2000)
                spin = s;
        QVERIFY(spin);
        // What the form starts with is shown grouped, as its other figures are.
        QCOMPARE(spin->text(), Ui::format_num(spin->value()));

        for (const QString& typed : {QStringLiteral("1.500"), QStringLiteral("2000")}) {
            spin->setFocus(Qt::TabFocusReason);
            spin->selectAll();
            QTest::keyClicks(spin, typed);
            QTest::keyClick(spin, Qt::Key_Return);
            const int meant = typed == QLatin1String("1.500") ? 1500 : 2000;
            QCOMPARE(spin->value(), meant);
            QCOMPARE(spin->text(), Ui::format_num(meant));
            // The form reads it again when it leaves the field; nothing changes by that.
            spin->clearFocus();
            QCOMPARE(spin->value(), meant);
        }
    }
};

QTEST_MAIN(FormControlsTest)
#include "form_controls_test.moc"
