// The game shell and its sheets: the header and resource bar read from the
// planet state, screen switching, the chooser, rename, menu and season end.

#include "base/frame_clock.h"
#include "base/platform.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/overview.h"
#include "screens/screen_base.h"
#include "screens/shell/nav_tab.h"
#include "screens/shell/resource_chip.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "screens/shell/shell_menu.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/snapshot.h"
#include "ui/ui.h"
#include "widgets/planet_view.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QGraphicsEffect>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// Gives an empty object when the file cannot be opened; tests that read a key from it then fail on
// the value.
Json fixture(const char* name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return Json::object();
    return json::parse_object(f.readAll());
}

// The minimal planet state with `patch` merged in.
Json state_with(const Json& patch)
{
    // A merge patch joins objects key by key, replaces arrays whole and removes a key whose new
    // value is null. So {"player": {"unread": 3}} keeps the player's other fields, while a new
    // "planets" list takes the place of the old one.
    Json s = fixture("planet_minimal.json");
    // state_with({}) passes such a null patch and gets the fixture unchanged.
    if (patch.is_object()) // a null patch would replace the whole record
        s.merge_patch(patch);
    return s;
}

// Fractions of a second are cut off: at a clock of 1000.6, five seconds ahead becomes 1005. Being
// UTC, the text ends in Z.
QString in_seconds(double seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + seconds), Qt::UTC).toString(Qt::ISODate);
}

// A screen that remembers the arguments it was set up with.
class StubScreen : public ScreenBase {
public:
    // Read back by the test that checks whether the arguments of goto_ reach setup.
    Json args;
    void setup(const Json& a) override { args = a; }
};

// A short table on purpose: names such as "galaxy", "techtree" and "events" have no row, and the
// tests of missing screens rely on that. The first tests of a shell expect "overview" to be the
// screen it opens with.
ScreenTable stub_table()
{
    ScreenTable table;
    for (const char* name : {"overview", "buildings", "fleet", "messages", "settings"}) {
        const QString n = QString::fromLatin1(name);
        // The name is captured by value, because the factory is called long after this loop has
        // ended.
        table.push_back({n, [n]() -> ScreenBase* {
                             auto* s = new StubScreen;
                             s->setObjectName(n);
                             return s;
                         }});
    }
    return table;
}

// Moves the frame clock without waiting and without running the event loop. frames(0.2) makes four
// steps of 0.05, and a remainder gets a full step, so 0.12 makes three. The small margin keeps a
// sum that falls a hair short of `seconds` from adding a step.
void frames(double seconds, double step = 0.05)
{
    for (double t = 0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

// Without a sheet, or without a title in it, the text is empty, so a comparison fails instead of
// reading through null.
QString sheet_title()
{
    QWidget* top = Overlay::instance().top_sheet();
    auto* title = top ? top->findChild<QLabel*>(QStringLiteral("sheet_title")) : nullptr;
    return title ? title->text() : QString();
}

// Searches the top sheet alone, so a widget of the same name in a sheet below is not found. Gives
// null when no sheet is open or the name or type does not match.
template <class T = QWidget> T* in_sheet(const QString& name)
{
    QWidget* top = Overlay::instance().top_sheet();
    return top ? top->findChild<T*>(name) : nullptr;
}

} // namespace

// Each test builds a shell from a patched state, acts on its widgets by object name and reads back
// what they show. Two clocks are moved by hand: TestEnv::set_now shifts the time the game reckons
// with, and frames() drives tickers and animations. The overlay is hosted by the shell, so
// building and dropping a shell must always go through the order kept in make_shell and cleanup.
class ShellTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    // Parented to the test object but deleted in cleanup, so that each test listens with a server
    // and request list of its own.
    ScriptedServer* server = nullptr;
    QMetaObject::Connection toasts; // the root's part: the store's toasts reach the overlay

    // Replaces the current shell and shows the new one; the member keeps ownership and the
    // returned pointer is good until the next call or cleanup.
    Shell* make_shell(const Json& state, ScreenTable table = stub_table())
    {
        // The overlay lives in the shell's window here: it must not go down with an old shell.
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        shell.reset();
        // Applied while no shell exists, so the new one finds the state when it is built and does
        // not see it as a later change.
        Game::instance()._apply(state);
        shell = std::make_unique<Shell>(std::move(table));
        // A fixed size keeps the geometry the tests compare independent of the machine's screen.
        shell->resize(720, 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        return shell.get();
    }
    // The label has to exist in the shell: the result of the search is used without a check. The
    // same holds for click.
    QString text_of(const char* name) const { return shell->findChild<QLabel*>(QLatin1String(name))->text(); }
    ResourceChip* chip(const char* key) const
    {
        return shell->findChild<ResourceChip*>(QStringLiteral("chip_") + QLatin1String(key));
    }
    void click(const char* name) const { shell->findChild<QAbstractButton*>(QLatin1String(name))->click(); }
    // Collects all checked tabs instead of stopping at the first, so comparing with a list of one
    // name also proves that no second tab is pressed.
    QStringList pressed_tabs() const
    {
        QStringList out;
        for (const NavTab* tab : shell->findChildren<NavTab*>())
            if (tab->isChecked())
                out << tab->screen();
        return out;
    }

private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        // The scale is shared by the whole program, and the relayout test leaves it at 0.8.
        Ui::scale = 1.0;
        server = new ScriptedServer(this);
        QVERIFY(server->listen());
        // Set after listen, since the origin is that of the server now listening.
        Api::instance().base_url = server->origin();
        toasts = connect(&Game::instance(), &Game::toast, this,
                         [](const QString& text, const QString& kind) { Overlay::instance().toast(text, kind); });
    }
    void cleanup()
    {
        disconnect(toasts);
        Overlay::instance().close_all();
        // The host is taken away before the shell is deleted, as in make_shell.
        Overlay::instance().set_host(nullptr);
        shell.reset();
        // These overrides outlive a test, so those set for the status bar rows are taken back here
        // for the tests that follow.
        Platform::set_safe_area_for_tests({});
        Platform::set_page_origin_for_tests(QString(), false);
        Game::instance().reset();
        delete server;
        // Widgets given to deleteLater wait for an event loop to return to. Asking for this event
        // type by name deletes them now, before the next test searches or counts widgets.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // ---- header ---------------------------------------------------------------------

    void header_shows_planet_and_count_data()
    {
        QTest::addColumn<int>("planets");
        QTest::addColumn<QString>("coords");
        QTest::addColumn<QString>("sub");
        // A single planet goes without a count; from the next row one can see that it is appended
        // with its own separator.
        QTest::newRow("one planet") << 1 << "1:1:1" << QStringLiteral("[1:1:1] · -20 °C");
        QTest::newRow("three planets") << 3 << "1:1:1" << QStringLiteral("[1:1:1] · -20 °C  · 3 Planeten");
        // Coordinates come from the server and may contain anything. Filled in by one arg call
        // after another, the "%2" in them would be taken for a placeholder and replaced by a later
        // value; they must come out as they went in.
        QTest::newRow("placeholders in the coordinates")
            << 3 << "%2:%3" << QStringLiteral("[%2:%3] · -20 °C  · 3 Planeten");
    }
    void header_shows_planet_and_count()
    {
        QFETCH(int, planets);
        QFETCH(QString, coords);
        QFETCH(QString, sub);
        Json list = Json::array();
        for (int i = 0; i < planets; ++i)
            list.push_back({{"id", 7 + i}, {"name", "P"}, {"coords", "1:1:1"}});
        // The listed planets all have "1:1:1", so the row with other coordinates also proves that
        // the header reads the current planet's record and not the list.
        make_shell(state_with(
            {{"planet", {{"temperature", -20}, {"coords", coords.toStdString()}}}, {"planets", list}}));
        QCOMPARE(text_of("planet_name"), QStringLiteral("Neuland"));
        QCOMPARE(text_of("planet_sub"), sub);
    }

    void mail_badge_counts_unread_data()
    {
        QTest::addColumn<int>("unread");
        QTest::addColumn<QString>("shown"); // empty: hidden
        // The rows sit on both edges: 99 is the last number shown in full, 100 the first that is
        // capped, and 0 or less hides the badge.
        QTest::newRow("99") << 99 << QStringLiteral("99");
        QTest::newRow("100") << 100 << QStringLiteral("99+");
        QTest::newRow("0") << 0 << QString();
        QTest::newRow("negative") << -5 << QString();
    }
    void mail_badge_counts_unread()
    {
        QFETCH(int, unread);
        QFETCH(QString, shown);
        make_shell(state_with({{"player", {{"unread", unread}}}}));
        QWidget* badge = shell->findChild<QWidget*>(QStringLiteral("mail_badge"));
        // isVisible is true only if all parents are shown too, which holds because make_shell
        // shows the shell.
        QCOMPARE(badge->isVisible(), !shown.isEmpty());
        if (!shown.isEmpty())
            QCOMPARE(badge->findChild<QLabel*>()->text(), shown);
    }

    void resource_chips_data()
    {
        // The patch is JSON text because each row changes other parts of the state: stock,
        // capacity and production, or the energy balance.
        QTest::addColumn<QByteArray>("patch");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("sub");
        QTest::addColumn<bool>("bad");
        // Standing still still gets a plus sign, and it is no reason for the warning colour.
        QTest::newRow("production 0")
            << QByteArray(R"({"resources":{"ore":500},"capacity":{"ore":1000},"production":{"ore":0}})")
            << "ore" << "500" << "+0/h" << false;
        // A falling stock carries its own minus sign and keeps the normal colour as well.
        QTest::newRow("production -120")
            << QByteArray(R"({"resources":{"helium":500},"capacity":{"helium":1000},"production":{"helium":-120}})")
            << "helium" << "500" << "-120/h" << false;
        // 2500000 is shortened to 2500k. As the stock has reached the capacity, the note about the
        // full store takes the place of the +9 per hour and the value turns to the warning colour.
        QTest::newRow("compact and full")
            << QByteArray(R"({"resources":{"silicon":2500000},"capacity":{"silicon":2500000},"production":{"silicon":9}})")
            << "silicon" << "2500k" << "Lager voll" << true;
        // The balance of 100.9 - 100.2 is 0.7 and shows as 0, without a sign; both sides of the
        // sub line are cut to 100 as well.
        QTest::newRow("energy balance 0")
            << QByteArray(R"({"energy":{"produced":100.9,"consumed":100.2}})") << "energy" << "0"
            << "100 / 100" << false;
        // 50 - 120 gives -70, and a negative balance is what turns this chip to the warning
        // colour.
        QTest::newRow("energy short") << QByteArray(R"({"energy":{"produced":50,"consumed":120}})") << "energy"
                                      << "-70" << "50 / 120" << true;
        QTest::newRow("energy spare") << QByteArray(R"({"energy":{"produced":200,"consumed":50}})") << "energy"
                                      << "+150" << "200 / 50" << false;
    }
    void resource_chips()
    {
        QFETCH(QByteArray, patch);
        QFETCH(QString, key);
        QFETCH(QString, value);
        QFETCH(QString, sub);
        QFETCH(bool, bad);
        make_shell(state_with(json::parse(patch)));
        ResourceChip* c = chip(key.toLatin1().constData());
        QCOMPARE(c->value_label()->text(), value);
        QCOMPARE(c->sub_label()->text(), sub);
        // The colour is read from the palette, where the chip has to put it for this check to see
        // it.
        QCOMPARE(c->value_label()->palette().color(QPalette::WindowText), bad ? Ui::BAD : Ui::TEXT);
    }

    void chips_tick_four_times_a_second()
    {
        // 3600 an hour is one a second, and the capacity of a million is far away, so 20 seconds
        // add exactly 20.
        make_shell(state_with(
            {{"resources", {{"ore", 100}}}, {"capacity", {{"ore", 1e6}}}, {"production", {{"ore", 3600}}}}));
        QCOMPARE(chip("ore")->value_label()->text(), QStringLiteral("100"));
        // Only the game's time jumps here; the label may not follow until the ticker fires.
        TestEnv::set_now(TestEnv::now() + 20);
        frames(0.2);
        QCOMPARE(chip("ore")->value_label()->text(), QStringLiteral("100"));
        // This step brings the frame clock to 0.25 seconds, when the ticker is due, and the label
        // goes to 100 + 20 = 120 at once.
        frames(0.05);
        QCOMPARE(chip("ore")->value_label()->text(), QStringLiteral("120"));
    }

    void alert_names_the_first_attack_in_array_order()
    {
        // The scout arrives first but is no attack, and Nyxa's attack lands before Vargos's. The
        // banner must still name Vargos: the place in the array decides, not the time of arrival.
        const Json incoming = Json::array({
            {{"mission", "espionage"}, {"owner", "Spion"}, {"arriveAt", in_seconds(5).toStdString()}},
            {{"mission", "attack"}, {"owner", "Vargos"}, {"arriveAt", in_seconds(600).toStdString()}},
            {{"mission", "attack"}, {"owner", "Nyxa"}, {"arriveAt", in_seconds(60).toStdString()}},
        });
        make_shell(state_with({{"incoming", incoming}}));
        QVERIFY(shell->findChild<QWidget*>(QStringLiteral("alert_banner"))->isVisible());
        const auto* alert = shell->findChild<QAbstractButton*>(QStringLiteral("alert_button"));
        QCOMPARE(alert->text(), QStringLiteral("Angriff von Vargos in %1!").arg(Ui::format_duration(600)));
        // The ticker counts it down between states.
        TestEnv::set_now(TestEnv::now() + 5);
        // The frames only make the ticker fire. The 595 seconds come from the shifted clock, 600 -
        // 5, and not from the quarter second of frames.
        frames(0.25);
        QCOMPARE(alert->text(), QStringLiteral("Angriff von Vargos in %1!").arg(Ui::format_duration(595)));
        click("alert_button");
        QCOMPARE(shell->screen_name(), QStringLiteral("fleet"));
    }

    void alert_after_arrival_shows_zero_until_the_next_state()
    {
        const Json attack = Json::array({{{"mission", "attack"}, {"owner", "Vargos"}, {"arriveAt", in_seconds(3).toStdString()}}});
        make_shell(state_with({{"incoming", attack}}));
        // The attack was due after 3 seconds, so it now lies 27 seconds in the past; the countdown
        // stops at 0 and does not go negative.
        TestEnv::set_now(TestEnv::now() + 30);
        frames(0.25);
        const auto* alert = shell->findChild<QAbstractButton*>(QStringLiteral("alert_button"));
        QCOMPARE(alert->text(), QStringLiteral("Angriff von Vargos in %1!").arg(Ui::format_duration(0)));
        QWidget* banner = shell->findChild<QWidget*>(QStringLiteral("alert_banner"));
        QVERIFY(banner->isVisible());
        // The banner goes when a state without an attack arrives, not when the countdown runs out.
        // This state still has a fleet on its way, but only a scout.
        Game::instance()._apply(state_with({{"incoming", Json::array({{{"mission", "espionage"}}})}}));
        QVERIFY(!banner->isVisible());
    }

    // ---- screens --------------------------------------------------------------------

    void goto_of_an_unknown_name_changes_nothing()
    {
        make_shell(state_with({}));
        ScreenBase* before = shell->screen();
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        // A sheet is open so that the test can tell a refused switch, which leaves it alone, from
        // a real one, which closes it.
        Overlay::instance().sheet(QStringLiteral("offen"), new QWidget);
        Game::instance().goto_(QStringLiteral("techtree"));
        // The same pointer means that the screen was not even rebuilt.
        QCOMPARE(shell->screen(), before);
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        QCOMPARE(pressed_tabs(), QStringList{QStringLiteral("overview")});
    }

    void goto_builds_the_screen_anew_with_its_args()
    {
        make_shell(state_with({}));
        Overlay::instance().sheet(QStringLiteral("offen"), new QWidget);
        // The second argument travels through the store and the shell to the new screen's setup.
        Game::instance().goto_(QStringLiteral("fleet"), {{"mission", "attack"}});
        QCOMPARE(shell->screen_name(), QStringLiteral("fleet"));
        // The cast is sound because this shell was built with stub_table, which makes nothing but
        // StubScreens.
        QVERIFY(static_cast<StubScreen*>(shell->screen())->args == Json({{"mission", "attack"}}));
        QVERIFY(!Overlay::instance().has_sheet());
        QCOMPARE(pressed_tabs(), QStringList{QStringLiteral("fleet")});

        // Pressing the current tab builds it again.
        const ScreenBase* first = shell->screen();
        click("tab_fleet");
        QVERIFY(shell->screen() != first);
        QCOMPARE(pressed_tabs(), QStringList{QStringLiteral("fleet")});
    }

    void tab_of_a_missing_screen_changes_nothing()
    {
        make_shell(state_with({}));
        // The navigation has a tab for the galaxy although this table has no such screen. The
        // click must not leave that tab checked: the pressed tab goes on naming the screen that is
        // shown.
        click("tab_galaxy");
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QCOMPARE(pressed_tabs(), QStringList{QStringLiteral("overview")});
    }

    // The new screen is in its place at once; what the player sees meanwhile
    // is its picture on a stand-in, 20 below and transparent at first.
    void new_screen_slides_and_fades_in()
    {
        make_shell(state_with({}));
        frames(0.5);
        click("tab_buildings");
        ScreenBase* screen = shell->screen();
        auto* cover = shell->findChild<Snapshot*>(QStringLiteral("screen_snapshot"));
        QVERIFY(cover && cover->isVisible());
        QCOMPARE(cover->geometry(), screen->geometry());
        QVERIFY(cover->pictures().empty()); // nothing of the screen shows yet
        QVERIFY(FrameClock::instance().wants_frames(shell.get()));
        // The frame that carries the build shows what lay behind the screen
        // only; its picture is taken on the next.
        frames(0.05);
        QVERIFY(cover->isVisible());
        QVERIFY(cover->pictures().empty());
        QVERIFY(FrameClock::instance().wants_frames(shell.get()));

        // The second frame after the click takes the picture and already moves it: the offset lies
        // between 0 and 20 and the opacity between 0 and 1, both ends excluded.
        frames(0.05);
        const QRect place = screen->geometry();
        QCOMPARE(cover->geometry(), place);
        QCOMPARE(cover->pictures().size(), size_t(1));
        const Snapshot::Picture seen = cover->pictures().front();
        QVERIFY(seen.at.y() > 0 && seen.at.y() < 20);
        QVERIFY(seen.opacity > 0.0 && seen.opacity < 1.0);
        // Measured in device independent pixels, so that the picture matches the screen's size on
        // a display with a higher pixel ratio too.
        QCOMPARE(seen.pixmap.deviceIndependentSize().toSize(), place.size());

        // With the two frames before, 0.3 seconds have passed since the click, and the switch must
        // be over by then.
        frames(0.2);
        QVERIFY(!shell->findChild<Snapshot*>(QStringLiteral("screen_snapshot")));
        QVERIFY(!FrameClock::instance().wants_frames(shell.get()));
        QVERIFY(!screen->graphicsEffect());
        QCOMPARE(screen->geometry(), place);
        QCOMPARE(place.y(), 8); // below the top bar's bottom edge by the content's top margin
    }

    // The switch repaints the stand-in only, not the live screen under it;
    // then the shell rests: nothing wants frames, its planet turns on by a
    // ticker of its own.
    void screen_switch_repaints_only_its_stand_in_then_rests()
    {
        make_shell(state_with({}));
        // Widgets get paint events only once their window is exposed; without this wait the counts
        // below would mean nothing.
        QVERIFY(QTest::qWaitForWindowExposed(shell.get()));
        frames(0.5);
        click("tab_buildings");
        ScreenBase* screen = shell->screen();
        auto* cover = shell->findChild<Snapshot*>(QStringLiteral("screen_snapshot"));
        QVERIFY(cover);
        // Delivers the layout and update requests the switch has posted, so that the paints of the
        // build are over before counting starts.
        QCoreApplication::sendPostedEvents();
        // The frame of the build shows the backdrop; the next takes the screen's picture.
        for (int i = 0; i < 2; ++i) {
            FrameClock::instance().advance(0.02);
            QCoreApplication::sendPostedEvents();
        }
        int screen_paints = 0, cover_paints = 0;
        // Counts paint events and returns false, so that the events still reach their widgets.
        struct Count : QObject {
            int* n;
            explicit Count(int* counter) : n(counter) {}
            bool eventFilter(QObject*, QEvent* e) override
            {
                *n += e->type() == QEvent::Paint ? 1 : 0;
                return false;
            }
        } on_screen(&screen_paints), on_cover(&cover_paints);
        screen->installEventFilter(&on_screen);
        // Each widget receives its own paint events, so a filter on the screen alone would miss a
        // repaint of one of its children.
        for (QWidget* w : screen->findChildren<QWidget*>())
            w->installEventFilter(&on_screen);
        cover->installEventFilter(&on_cover);
        // Ten frames of 0.02 take the switch from 0.04 to 0.24 seconds, still inside the
        // animation, and posted repaints are delivered after each of them.
        for (int i = 0; i < 10; ++i) {
            FrameClock::instance().advance(0.02);
            QCoreApplication::sendPostedEvents();
        }
        QCOMPARE(screen_paints, 0);
        // At least one repaint for each of the ten frames shows that the picture really moved
        // while the screen beneath was left alone.
        QVERIFY(cover_paints >= 10);

        frames(0.1);
        QVERIFY(!shell->findChild<Snapshot*>(QStringLiteral("screen_snapshot")));
        QVERIFY(!FrameClock::instance().wants_frames(shell.get()));
        // Asks the clock as a whole and not just for the shell, so any other widget still asking
        // for frames would be noticed too.
        QVERIFY(!FrameClock::instance().frames_wanted());
        QVERIFY(shell->findChild<PlanetView*>()->stepping());
    }

    void go_back_returns_to_the_overview()
    {
        make_shell(state_with({}));
        const ScreenBase* overview = shell->screen();
        // False means there was nowhere to go back to, and the overview is neither left nor built
        // again.
        QVERIFY(!shell->go_back());
        QCOMPARE(shell->screen(), overview);
        // Messages are reached from the top bar and have no tab, so none is pressed while they are
        // shown.
        click("mail_button");
        QCOMPARE(shell->screen_name(), QStringLiteral("messages"));
        QVERIFY(pressed_tabs().isEmpty());
        QVERIFY(shell->go_back());
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
    }

    void the_game_opens_on_the_overview()
    {
        // The only test here with the game's real table; the others use the stubs, which keeps
        // them independent of what the real screens do.
        make_shell(state_with({}), Screens::SCREENS());
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QVERIFY(qobject_cast<Overview*>(shell->screen()));
        QVERIFY(!shell->go_back());
    }

    void safe_top_clears_the_status_bar_data()
    {
        // In a browser the inset of 60 plays no part and the margin is 20. Outside it the margin
        // is 24 for an inset of 0 or 10, and 48 for 40.7, which clears the notch.
        QTest::addColumn<bool>("browser");
        QTest::addColumn<double>("safe");
        QTest::addColumn<int>("margin");
        QTest::newRow("browser") << true << 60.0 << 20;
        QTest::newRow("no notch") << false << 0.0 << 24;
        QTest::newRow("small notch") << false << 10.0 << 24;
        QTest::newRow("notch") << false << 40.7 << 48;
    }
    void safe_top_clears_the_status_bar()
    {
        QFETCH(bool, browser);
        QFETCH(double, safe);
        QFETCH(int, margin);
        // Both overrides are set before the shell is built, since the margin goes into the top
        // bar's layout at that point.
        Platform::set_page_origin_for_tests(browser ? QStringLiteral("https://spiel.example") : QString(), browser);
        Platform::set_safe_area_for_tests(QMarginsF(0, safe, 0, 0));
        make_shell(state_with({}));
        QCOMPARE(shell->_safe_top(), margin);
        QCOMPARE(shell->findChild<QWidget*>(QStringLiteral("top_bar"))->layout()->contentsMargins().top(), margin);
    }

    void energy_chip_answers_a_release_only_without_sheets()
    {
        make_shell(state_with({}));
        ResourceChip* energy = chip("energy");
        QSignalSpy spy(energy, &ResourceChip::activated);
        QTest::mouseClick(energy, Qt::LeftButton, {}, energy->rect().center());
        QCOMPARE(spy.count(), 1);
        QTest::mousePress(energy, Qt::LeftButton, {}, energy->rect().center());
        // Pressed inside but released 5 pixels outside the chip: this counts as a change of mind
        // and does not activate it.
        QTest::mouseRelease(energy, Qt::LeftButton, {}, QPoint(-5, -5));
        QCOMPARE(spy.count(), 1);
        Overlay::instance().sheet(QStringLiteral("offen"), new QWidget);
        // The click is delivered straight to the chip, past any sheet lying over it. So it is the
        // chip itself that must refuse while a sheet is open.
        QTest::mouseClick(energy, Qt::LeftButton, {}, energy->rect().center());
        QCOMPARE(spy.count(), 1);
    }

    // ---- sheets ---------------------------------------------------------------------

    void chooser_lists_planets_and_switches()
    {
        Json s = fixture("planet_full.json");
        Json& planets = s["planets"];
        planets.erase(planets.begin() + 3, planets.end()); // three of nine allowed
        make_shell(s);
        // The answer is the minimal state with another id, so the planet's name changes to the one
        // of that fixture once it arrives.
        server->route("GET", QStringLiteral("/api/planets/102"), {200, json::dump(state_with({{"planet", {{"id", 102}}}}))});
        click("planet_button");
        QCOMPARE(sheet_title(), QStringLiteral("Deine Planeten (3/9)"));
        QVERIFY(in_sheet(QStringLiteral("planet_current")));
        QVERIFY(!in_sheet(QStringLiteral("planet_more")));  // all three are listed
        // The entries share their object names, and the search gives the first that matches.
        QCOMPARE(in_sheet<QLabel>(QStringLiteral("planet_entry_sub"))->text(),
                 QStringLiteral("[1:10:4] · -120 °C · Orbitalstation"));

        // The current planet only closes the chooser.
        in_sheet<QAbstractButton>(QStringLiteral("planet_current"))->click();
        QVERIFY(!Overlay::instance().has_sheet());
        QCOMPARE(Game::instance().planet_id, 101);

        click("planet_button");
        in_sheet<QAbstractButton>(QStringLiteral("planet_entry"))->click();
        // The sheet closes and the id changes with the click itself; the name in the header
        // follows when the server has answered.
        QVERIFY(!Overlay::instance().has_sheet());
        QCOMPARE(Game::instance().planet_id, 102);
        QTRY_COMPARE_WITH_TIMEOUT(text_of("planet_name"), QStringLiteral("Neuland"), TestEnv::NET_WAIT_MS);
    }

    // A server may list any number of planets: the chooser builds what a
    // sheet can sensibly hold, always with the current planet, and says how
    // many more there are.
    void chooser_bounds_a_long_list_and_keeps_the_current_planet()
    {
        Json s = fixture("planet_full.json");
        Json planets = Json::array();
        // The ids run from 1000 on, so the planet with id 1000 + i is called "Welt i".
        for (int i = 0; i < 10'000; ++i)
            planets.push_back({{"id", 1000 + i}, {"name", "Welt " + std::to_string(i)}, {"coords", "3:3:3"},
                               {"temperature", 20}, {"station", false}});
        s["planets"] = planets;
        // The current planet stands at place 9000, far beyond any bounded stretch from the start
        // of the list, so the chooser has to fetch it in on purpose.
        s["planet"]["id"] = 1000 + 9'000;
        make_shell(s);
        // On processor time: a busy machine does not make it slower.
        const TestEnv::CpuTimer timer;
        click("planet_button");
        // The frames bring the sheet in and the grab after them paints the whole shell, so the
        // measured time covers building, animating and drawing.
        frames(0.5);
        (void)shell->grab();
        const qint64 ms = timer.elapsed();
        QWidget* chooser = in_sheet(QStringLiteral("planet_chooser"));
        QVERIFY(chooser);
        // The current planet's entry has an object name of its own, hence the one added.
        const int entries = chooser->findChildren<QAbstractButton*>(QStringLiteral("planet_entry")).size() + 1;
        QVERIFY2(entries <= 100, qPrintable(QString::number(entries)));
        // Each entry draws a planet, so this checks that no views are made for planets that are
        // not listed.
        QCOMPARE(chooser->findChildren<PlanetView*>().size(), entries);
        QLabel* current = in_sheet<QWidget>(QStringLiteral("planet_current"))->findChild<QLabel*>(QStringLiteral("planet_entry_name"));
        QCOMPARE(current->text(), QStringLiteral("Welt 9000"));
        auto* more = in_sheet<QLabel>(QStringLiteral("planet_more"));
        QVERIFY(more);
        // Entries and remainder must add up to the full list: with 100 entries built the label
        // would read "+9900 weitere".
        QCOMPARE(more->text(), QStringLiteral("+%1 weitere").arg(10'000 - entries));
        QCOMPARE(sheet_title(), QStringLiteral("Deine Planeten (10000/9)"));
        QVERIFY2(ms < 1500, qPrintable(QStringLiteral("%1 ms").arg(ms)));
    }

    void rename_trims_and_closes_only_on_success_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QString>("toast");
        // "taken" means that the server accepts the new name. Each row expects another toast: the
        // client's own words on success, the server's message on refusal.
        QTest::newRow("taken") << 200 << true << QStringLiteral("Planet umbenannt");
        QTest::newRow("refused") << 400 << false << QStringLiteral("Höchstens 20 Zeichen");
    }
    void rename_trims_and_closes_only_on_success()
    {
        QFETCH(int, status);
        QFETCH(bool, closed);
        QFETCH(QString, toast);
        make_shell(state_with({}));
        const QByteArray answer = status == 200 ? json::dump(state_with({{"planet", {{"name", "Neu"}}}}))
                                                : QByteArray(R"({"message":"Höchstens 20 Zeichen"})");
        // The path carries the id of the planet in the minimal fixture, 7.
        server->route("POST", QStringLiteral("/api/planets/7/rename"), {status, answer});

        click("planet_button");
        in_sheet<QAbstractButton>(QStringLiteral("rename_button"))->click();
        QCOMPARE(Overlay::instance().sheet_count(), 1); // the chooser went first
        QCOMPARE(sheet_title(), QStringLiteral("Planet umbenennen"));
        auto* field = in_sheet<QLineEdit>(QStringLiteral("rename_field"));
        QCOMPARE(field->text(), QStringLiteral("Neuland"));
        QCOMPARE(field->maxLength(), 20);
        // Seven characters with the blanks, of which only "Neu" may be sent.
        field->setText(QStringLiteral("  Neu  "));
        in_sheet<QAbstractButton>(QStringLiteral("rename_save"))->click();

        QTRY_COMPARE_WITH_TIMEOUT(server->requests.size(), qsizetype(1), TestEnv::NET_WAIT_MS);
        // Compared as parsed values, so that spacing in the body does not matter, while any
        // further key would fail the test.
        QVERIFY(json::parse(server->requests[0].body) == Json({{"name", "Neu"}}));
        // The request is seen by the server before its answer is back, so the toast has to be
        // waited for separately.
        QTRY_VERIFY_WITH_TIMEOUT(!Overlay::instance().toasts().isEmpty(), TestEnv::NET_WAIT_MS);
        QCOMPARE(Overlay::instance().toasts().last()->findChild<QLabel*>()->text(), toast);
        QCOMPARE(Overlay::instance().has_sheet(), !closed);
        // On success the header already shows the name from the returned state. After a refusal
        // the save button must be usable again, so that the player can correct the name and try
        // once more.
        if (closed)
            QCOMPARE(text_of("planet_name"), QStringLiteral("Neu"));
        else
            QVERIFY(in_sheet<QAbstractButton>(QStringLiteral("rename_save"))->isEnabled());
    }

    void menu_shows_player_entries_and_admin_data()
    {
        QTest::addColumn<bool>("admin");
        QTest::addColumn<QByteArray>("player");
        QTest::addColumn<QString>("standing");
        // The points lose their fraction and get dots between the thousands: 1234567.5 becomes
        // 1.234.567.
        QTest::newRow("player with alliance")
            << false << QByteArray(R"({"name":"Ilse","rank":42,"points":1234567.5,"alliance":{"tag":"NOVA"}})")
            << QStringLiteral("Platz 42 · 1.234.567 Punkte · [NOVA]");
        // The null alliance is removed from the state by the merge patch, so the menu finds no
        // alliance at all and leaves out the part in brackets with its separator.
        QTest::newRow("admin without alliance")
            << true << QByteArray(R"({"name":"Ilse","rank":3,"points":10,"alliance":null})")
            << QStringLiteral("Platz 3 · 10 Punkte");
    }
    void menu_shows_player_entries_and_admin()
    {
        QFETCH(bool, admin);
        QFETCH(QByteArray, player);
        QFETCH(QString, standing);
        make_shell(state_with({{"player", json::parse(player)}}));
        // Set after the state is applied and before the menu is opened, which is when the entry
        // for admins is decided on.
        Game::instance().is_admin = admin;
        click("menu_button");
        QCOMPARE(sheet_title(), QStringLiteral("Menü"));
        QCOMPARE(in_sheet<QLabel>(QStringLiteral("menu_name"))->text(), QStringLiteral("Ilse"));
        QCOMPARE(in_sheet<QLabel>(QStringLiteral("menu_standing"))->text(), standing);

        // Every entry, in grid order, two to a row.
        auto* grid = in_sheet(QStringLiteral("menu_grid"));
        // Compared with the table's own length, so a new entry needs no change here.
        QCOMPARE(grid->findChildren<QAbstractButton*>().size(), qsizetype(ShellMenu::ENTRIES().size()));
        auto* settings = in_sheet<QAbstractButton>(QStringLiteral("menu_settings"));
        QCOMPARE(settings->findChild<QLabel*>()->text(), QStringLiteral("  Einstellungen"));

        // Admin-Bereich sits between the grid and Abmelden, for admins only.
        auto* list = static_cast<QBoxLayout*>(in_sheet(QStringLiteral("shell_menu"))->layout());
        auto* admin_button = in_sheet<QAbstractButton>(QStringLiteral("menu_admin"));
        QCOMPARE(admin_button != nullptr, admin);
        // The grid is second in the layout, at index 1. For an admin the extra button takes index
        // 2 and moves the logout to 3; otherwise the logout follows the grid directly.
        const int logout_at = list->indexOf(in_sheet(QStringLiteral("menu_logout")));
        QCOMPARE(list->indexOf(grid), 1);
        if (admin) {
            QCOMPARE(admin_button->text(), QStringLiteral("   Admin-Bereich"));
            QCOMPARE(list->indexOf(admin_button), 2);
            QCOMPARE(logout_at, 3);
        } else {
            QCOMPARE(logout_at, 2);
        }
    }

    void settings_from_the_menu_leaves_no_tab_pressed()
    {
        make_shell(state_with({}));
        click("menu_button");
        in_sheet<QAbstractButton>(QStringLiteral("menu_settings"))->click();
        // Settings has a screen in the stub table but no tab, so the switch succeeds and the tab
        // pressed before is released.
        QCOMPARE(shell->screen_name(), QStringLiteral("settings"));
        QVERIFY(pressed_tabs().isEmpty());
        QVERIFY(!Overlay::instance().has_sheet());
    }

    void menu_entry_of_a_missing_screen_keeps_the_menu()
    {
        make_shell(state_with({}));
        click("menu_button");
        // "events" is in the menu but not in the stub table, so the switch is refused, and a
        // refused switch leaves the open sheet where it is.
        in_sheet<QAbstractButton>(QStringLiteral("menu_events"))->click();
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QCOMPARE(sheet_title(), QStringLiteral("Menü"));
    }

    void logout_closes_sheets_and_stops_the_store()
    {
        make_shell(state_with({}));
        QSignalSpy spy(shell.get(), &Shell::logout_requested);
        click("menu_button");
        in_sheet<QAbstractButton>(QStringLiteral("menu_logout"))->click();
        // The shell only reports the wish to log out, once; closing the sheets and emptying the
        // store have happened by the time the click returns.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!Overlay::instance().has_sheet());
        QVERIFY(!Game::instance().has_state());
        QCOMPARE(Game::instance().planet_id, 0);
    }

    void season_end_opens_once_per_shell()
    {
        const Json ended = state_with({{"universe", {{"name", "Andromeda"}, {"status", "ended"}}}});
        make_shell(ended);
        // The state was applied before the shell was built, so the sheet opens without a further
        // state arriving.
        QVERIFY(shell->ended_shown());
        QCOMPARE(sheet_title(), QStringLiteral("Saisonende"));
        QCOMPARE(in_sheet<QLabel>(QStringLiteral("season_end_text"))->text(),
                 QStringLiteral("Die Saison „Andromeda“ ist vorbei! Die Siegerehrung findest du in deinen Nachrichten "
                                "und in der Universumsübersicht."));
        Overlay::instance().close_all();
        // The same ended state comes again, as it would with each refresh; the shell remembers
        // that it has told the player and keeps the sheet closed.
        Game::instance()._apply(ended);
        QVERIFY(!Overlay::instance().has_sheet());

        // A new shell shows it again; its button reroutes.
        make_shell(ended);
        // Watches the new shell: the spy has to be made after make_shell, which deletes the one
        // before.
        QSignalSpy spy(shell.get(), &Shell::reroute_requested);
        in_sheet<QAbstractButton>(QStringLiteral("season_end_button"))->click();
        // As with the logout, the shell signals and leaves an empty store behind, here so that
        // another destination can be chosen.
        QCOMPARE(spy.count(), 1);
        QVERIFY(!Overlay::instance().has_sheet());
        QVERIFY(!Game::instance().has_state());
    }

    void relayout_rebuilds_the_frame_and_keeps_the_screen()
    {
        make_shell(state_with({{"player", {{"unread", 3}}}}));
        click("tab_buildings");
        // The new scale has no effect on widgets already built until relayout makes them again.
        Ui::scale = 0.8;
        shell->relayout();
        QCOMPARE(shell->screen_name(), QStringLiteral("buildings"));
        QCOMPARE(pressed_tabs(), QStringList{QStringLiteral("buildings")});
        // The badge belongs to the rebuilt frame, so its number must have been filled in again
        // from the store without a new state.
        QCOMPARE(shell->findChild<QWidget*>(QStringLiteral("mail_badge"))->findChild<QLabel*>()->text(),
                 QStringLiteral("3"));
        // Shows that the tabs were really built at the new scale: 96 times 0.8 is 76.8, which px
        // turns into whole pixels.
        QCOMPARE(shell->findChild<NavTab*>(QStringLiteral("tab_fleet"))->height(), Ui::px(96));
    }
};

QTEST_MAIN(ShellTest)
#include "shell_test.moc"
