// Keyboard and screen-reader access on the desktop: every visible button,
// tab, card and painted row of every screen (the full planet state, the
// screens' own records from the stand-in server) carries a name; Tab follows
// reading order also after a build put a new control above kept ones; Return
// and Enter press the focused button, which then shows its focus ring; keys
// 1-6 switch the tabs but not while typing or with a sheet open; Escape
// still goes back; progress rows tell their time left.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/community/ranking_row.h"
#include "screens/economy/market_offer_view.h"
#include "screens/screen_base.h"
#include "screens/shell/nav_tab.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/item_card.h"
#include "widgets/progress_row.h"
#include "widgets/tree_canvas.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QLineEdit>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

Json fixture(const QString& name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + name);
    if (!f.open(QIODevice::ReadOnly))
        return Json::object();
    return json::parse_object(f.readAll());
}

// Frames, and after each the loopback answers it set off, so that every
// record a screen asks for is there however slow the machine.
void settle(double seconds)
{
    for (double t = 0; t < seconds - 1e-9; t += 0.05) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(0.05);
        QVERIFY(TestEnv::settle());
    }
}

QString describe(const QWidget* w)
{
    QString parent = w->parentWidget() ? w->parentWidget()->objectName() : QString();
    return QStringLiteral("%1 '%2' in '%3'").arg(QString::fromLatin1(w->metaObject()->className()),
                                                 w->objectName(), parent);
}

// The painted widgets that show text without child labels, and cards.
bool is_named_kind(const QWidget* w)
{
    return qobject_cast<const ItemCard*>(w) || qobject_cast<const ProgressRow*>(w) ||
           qobject_cast<const RankingRow*>(w) || qobject_cast<const MarketOfferView*>(w) ||
           qobject_cast<const TreeCanvas*>(w);
}

// Visible controls under `root` without a name, and text buttons whose name
// is not the text they show (a name that did not follow its text).
QStringList unnamed(const QWidget* root, QSet<QString>* kinds_seen)
{
    QStringList out;
    for (const QWidget* w : root->findChildren<QWidget*>()) {
        if (!w->isVisible())
            continue;
        const bool button = qobject_cast<const QAbstractButton*>(w);
        if (!button && !is_named_kind(w))
            continue;
        kinds_seen->insert(QString::fromLatin1(w->metaObject()->className()));
        if (w->accessibleName().trimmed().isEmpty())
            out << describe(w);
        else if (const auto* b = qobject_cast<const Ui::Button*>(w); b && !b->text().isEmpty() &&
                                                                      b->accessibleName() != b->text())
            out << describe(w) + QStringLiteral(" named '%1' showing '%2'").arg(b->accessibleName(), b->text());
    }
    return out;
}

// A screen of three lines of buttons; from its second build on a new line
// stands above them while the others are kept from the first build, so the
// new buttons were created after the ones below them.
class ButtonRows : public ScreenBase {
public:
    bool with_top = false;

protected:
    void build() override
    {
        header(QStringLiteral("Tasten"));
        if (with_top)
            line(QStringLiteral("oben"), {QStringLiteral("Neu links"), QStringLiteral("Neu rechts")});
        line(QStringLiteral("eins"), {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")});
        line(QStringLiteral("zwei"), {QStringLiteral("D"), QStringLiteral("E")});
    }

private:
    void line(const QString& kind, const QStringList& names)
    {
        kept(kind, json::from_qstring(names.join(QLatin1Char(','))), [names] {
            auto* row = new QWidget;
            auto* h = Ui::hbox(10);
            row->setLayout(h);
            for (const QString& n : names)
                h->addWidget(new Ui::Button(n));
            return row;
        });
    }
};

ScreenTable rows_table(ButtonRows** made)
{
    ScreenTable table;
    for (const Shell::Tab& tab : Shell::TABS()) {
        const QString name = tab.screen;
        table.push_back({name, [name, made]() -> ScreenBase* {
                             auto* s = new ButtonRows;
                             s->setObjectName(name);
                             *made = s;
                             return s;
                         }});
    }
    return table;
}

} // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Shell> shell;
    ButtonRows* rows = nullptr;

    Shell* rows_shell()
    {
        Game::instance()._apply(fixture(QStringLiteral("planet_minimal.json")));
        shell = std::make_unique<Shell>(rows_table(&rows));
        shell->resize(720, 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        shell->activateWindow();
        if (!QTest::qWaitForWindowActive(shell.get()))
            return nullptr;
        settle(0.5);
        return shell.get();
    }
    QStringList tab_walk(int steps)
    {
        QStringList names;
        for (int i = 0; i < steps; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            names << QApplication::focusWidget()->accessibleName();
            if (names.last().isEmpty()) names.last() = describe(QApplication::focusWidget());
        }
        return names;
    }

private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
    }
    void cleanup()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        shell.reset();
        Game::instance().reset();
        Api::instance().stop_live();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Ui::wide = false;
        Ui::content_width = 720.0;
    }

    void every_control_of_every_screen_is_named_data()
    {
        QTest::addColumn<bool>("wide");
        QTest::newRow("portrait") << false;
        QTest::newRow("landscape") << true;
    }
    void every_control_of_every_screen_is_named()
    {
        QFETCH(bool, wide);
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [] { return TestEnv::now(); };
        GameServer server(config);
        QVERIFY(server.listen_local(0));
        const QString port = QString::number(server.port());
        Api::instance().base_url = QStringLiteral("http://127.0.0.1:") + port;
        int account = 0;
        int home = 0;
        QVERIFY(!server.accounts().register_account(QStringLiteral("leserin@quelvarn.test"),
                                                    QStringLiteral("sternenstaub"), &account));
        QVERIFY(!server.world().join(account, standin::World::MAIN_UNIVERSE, QStringLiteral("Leserin"), &home));
        Api::instance().token = server.accounts().issue_token(account);

        // The full planet state, on the planet the stand-in knows, so that
        // the screens' own records come too.
        Json state = fixture(QStringLiteral("planet_full.json"));
        state["planet"]["id"] = home;
        Ui::wide = wide;
        Ui::content_width = wide ? 1572 : 692;
        Game::instance()._apply(state);
        shell = std::make_unique<Shell>();
        shell->resize(wide ? 1600 : 720, wide ? 900 : 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        settle(0.5);

        QStringList offenders;
        QSet<QString> kinds;
        for (const ScreenEntry& entry : Screens::SCREENS()) {
            shell->show_screen(entry.name);
            settle(1.0);
            for (const QString& o : unnamed(shell.get(), &kinds))
                offenders << entry.name + QStringLiteral(": ") + o;
        }
        shell->_choose_planet();
        shell->_open_menu();
        settle(0.5);
        for (const QString& o : unnamed(Overlay::instance().root(), &kinds))
            offenders << QStringLiteral("sheets: ") + o;
        offenders.removeDuplicates();
        QVERIFY2(offenders.isEmpty(), qPrintable(offenders.join(QLatin1Char('\n'))));
        // The check saw what it is about, not empty screens.
        for (const char* kind : {"Ui::Button", "Ui::IconButton", "NavTab", "LayoutButton", "ItemCard",
                                 "ProgressRow", "RankingRow", "MarketOfferView", "TreeCanvas"})
            QVERIFY2(kinds.contains(QString::fromLatin1(kind)), kind);
    }

    void icon_buttons_are_named_by_the_icons_meaning()
    {
        QCOMPARE(Ui::icon_button(QStringLiteral("nav_mail"))->accessibleName(), QStringLiteral("Nachrichten"));
        std::unique_ptr<Ui::IconButton> back(Ui::icon_button(QStringLiteral("nav_back")));
        QCOMPARE(back->accessibleName(), QStringLiteral("Zurück"));
        back->set_icon_name(QStringLiteral("nav_menu"));
        QCOMPARE(back->accessibleName(), QStringLiteral("Menü"));
        // An icon alone on a text button names it; a text then takes over.
        Ui::Button text_button{QString()};
        text_button.set_icon(QStringLiteral("res_ore"));
        QCOMPARE(text_button.accessibleName(), QStringLiteral("Erz"));
        text_button.set_text(QStringLiteral("Erz kaufen"));
        QCOMPARE(text_button.accessibleName(), QStringLiteral("Erz kaufen"));
    }

    void progress_rows_tell_their_time_left()
    {
        Game::instance()._apply(fixture(QStringLiteral("planet_minimal.json")));
        const double now = Api::instance().server_now();
        const auto at = [](double t) {
            return QDateTime::fromMSecsSinceEpoch(qint64(t * 1000), Qt::UTC).toString(Qt::ISODateWithMs);
        };
        Cards::Progress row = Cards::progress_row(QStringLiteral("oreMine"), QStringLiteral("Erzmine Stufe 3"),
                                                  at(now - 10), at(now + 125));
        QCOMPARE(row->root->accessibleName(), QStringLiteral("Erzmine Stufe 3"));
        QCOMPARE(row->root->accessibleDescription(), QStringLiteral("2:05"));
        TestEnv::set_now(TestEnv::now() + 6);
        Cards::tick_progress(row);
        QCOMPARE(row->root->accessibleDescription(), QStringLiteral("1:59"));
        delete row->root;
    }

    void tab_follows_reading_order_also_after_a_rebuild()
    {
        QVERIFY(rows_shell());
        const QStringList nav = {QStringLiteral("Planet"), QStringLiteral("Bauen"), QStringLiteral("Forschung"),
                                 QStringLiteral("Werft"), QStringLiteral("Flotte"), QStringLiteral("Galaxie")};
        shell->findChild<QWidget*>(QStringLiteral("planet_button"))->setFocus(Qt::OtherFocusReason);
        QCOMPARE(tab_walk(2), (QStringList{QStringLiteral("Nachrichten"), QStringLiteral("Menü")}));
        QCOMPARE(tab_walk(11), (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"),
                                            QStringLiteral("D"), QStringLiteral("E")} + nav));
        // Round again: past the last tab to the top bar.
        QCOMPARE(tab_walk(1), QStringList{QStringLiteral("Planet wählen")});

        rows->with_top = true;
        rows->rebuild();
        settle(0.3);
        shell->findChild<QWidget*>(QStringLiteral("menu_button"))->setFocus(Qt::OtherFocusReason);
        QCOMPARE(tab_walk(4), (QStringList{QStringLiteral("Neu links"), QStringLiteral("Neu rechts"),
                                           QStringLiteral("A"), QStringLiteral("B")}));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
        QCOMPARE(QApplication::focusWidget()->accessibleName(), QStringLiteral("A"));
    }

    void enter_presses_the_focused_button_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::newRow("Return") << int(Qt::Key_Return) << int(Qt::NoModifier);
        QTest::newRow("Enter") << int(Qt::Key_Enter) << int(Qt::KeypadModifier);
    }
    void enter_presses_the_focused_button()
    {
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QVERIFY(rows_shell());
        const auto press = [&](QAbstractButton* b) {
            b->setFocus(Qt::TabFocusReason);
            QSignalSpy clicks(b, &QAbstractButton::clicked);
            QTest::keyClick(b, Qt::Key(key), Qt::KeyboardModifiers(modifiers));
            return clicks.count();
        };
        QAbstractButton* text_button = nullptr;
        for (auto* b : shell->screen()->findChildren<Ui::Button*>())
            if (b->text() == QLatin1String("D"))
                text_button = b;
        QVERIFY(text_button);
        QCOMPARE(press(text_button), 1);
        QCOMPARE(press(shell->findChild<QAbstractButton*>(QStringLiteral("menu_button"))), 1);
        Overlay::instance().close_all();
        settle(0.3);
        QAbstractButton* fleet_tab = shell->findChild<QAbstractButton*>(QStringLiteral("tab_fleet"));
        QCOMPARE(press(fleet_tab), 1);
        QCOMPARE(shell->screen_name(), QStringLiteral("fleet"));
        // With Ctrl it is another key.
        QAbstractButton* planet = shell->findChild<QAbstractButton*>(QStringLiteral("planet_button"));
        planet->setFocus(Qt::TabFocusReason);
        QSignalSpy clicks(planet, &QAbstractButton::clicked);
        QTest::keyClick(planet, Qt::Key(key), Qt::ControlModifier);
        QCOMPARE(clicks.count(), 0);
    }

    void the_focus_ring_shows_only_for_the_keyboard()
    {
        QVERIFY(rows_shell());
        Ui::Button* b = nullptr;
        for (auto* c : shell->screen()->findChildren<Ui::Button*>())
            if (c->text() == QLatin1String("A"))
                b = c;
        QVERIFY(b);
        const QImage plain = b->grab().toImage();
        b->setFocus(Qt::MouseFocusReason);
        shell->setAttribute(Qt::WA_KeyboardFocusChange, false);
        QVERIFY(!Ui::shows_focus_ring(b));
        QCOMPARE(b->grab().toImage(), plain);
        // Tabbed onto, it paints the ring in ACCENT at its edge, outside its box.
        shell->findChild<QWidget*>(QStringLiteral("menu_button"))->setFocus();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), b);
        QVERIFY(Ui::shows_focus_ring(b));
        const QImage ring = b->grab().toImage();
        QVERIFY(ring != plain);
        const QColor edge = ring.pixelColor(ring.width() / 2, 1);
        QVERIFY2(std::abs(edge.blue() - Ui::ACCENT.blue()) < 40 && std::abs(edge.red() - Ui::ACCENT.red()) < 40,
                 qPrintable(edge.name()));
    }

    void number_keys_switch_the_tabs()
    {
        QVERIFY(rows_shell());
        int key = Qt::Key_1;
        for (const Shell::Tab& tab : Shell::TABS()) {
            QTest::keyClick(shell.get(), Qt::Key(key++));
            QCOMPARE(shell->screen_name(), tab.screen);
        }
    }

    void number_keys_do_nothing_while_typing_or_with_a_sheet_open()
    {
        QVERIFY(rows_shell());
        auto* field = new QLineEdit(shell->screen());
        field->show();
        field->setFocus();
        QTest::keyClick(field, Qt::Key_3);
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QCOMPARE(field->text(), QStringLiteral("3"));
        Ui::SpinBox* spin = Ui::spin_box(0, 100, 1, 0);
        spin->setParent(shell->screen());
        spin->show();
        spin->setFocus();
        spin->selectAll();
        QTest::keyClick(spin, Qt::Key_2);
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QCOMPARE(spin->text(), QStringLiteral("2"));

        shell->findChild<QWidget*>(QStringLiteral("menu_button"))->setFocus();
        shell->_open_menu();
        settle(0.3);
        QVERIFY(Overlay::instance().has_sheet());
        QTest::keyClick(shell.get(), Qt::Key_2);
        QCOMPARE(shell->screen_name(), QStringLiteral("overview"));
        QVERIFY(Overlay::instance().has_sheet());
        // Once it is closed, the keys work again.
        Overlay::instance().close_all();
        settle(0.3);
        QTest::keyClick(shell.get(), Qt::Key_2);
        QCOMPARE(shell->screen_name(), QStringLiteral("buildings"));
    }

    void escape_on_a_focused_button_goes_back()
    {
        ScriptedServer server;
        QVERIFY(server.listen());
        Api::instance().base_url = server.origin();
        Api::instance().ws_url = server.ws_origin() + "/ws";
        Api::instance().save_token(QStringLiteral("tok"));
        server.route("GET", "/api/me",
                     {200, R"({"serverTime":"2027-01-15T08:00:00Z","user":{"isAdmin":false},)"
                           R"("players":[{"universeStatus":"running","homePlanetId":7}]})"});
        server.route("GET", "/api/planets/7",
                     {200, R"({"serverTime":"2027-01-15T08:00:00Z","planet":{"id":7,"name":"Heimat","coords":"1:2:3"}})"});
        Root root;
        root.resize(540, 960);
        root.show();
        root.begin();
        QTRY_COMPARE(root.current_name(), QStringLiteral("shell"));
        auto* s = qobject_cast<Shell*>(root.current());
        s->show_screen(QStringLiteral("fleet"));
        QAbstractButton* tab = s->findChild<QAbstractButton*>(QStringLiteral("tab_buildings"));
        tab->setFocus(Qt::TabFocusReason);
        QTest::keyClick(tab, Qt::Key_Escape);
        QCOMPARE(s->screen_name(), QStringLiteral("overview"));
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
    }
};

QTEST_MAIN(AccessibilityTest)
#include "accessibility_test.moc"
