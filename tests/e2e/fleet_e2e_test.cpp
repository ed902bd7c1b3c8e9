// Fleets against the real stand-in server: compose a transport to an own
// planet in the dispatch form, see it outbound with a counting track, let the
// clock run until the cargo is unloaded and the fleet is home again; and
// recall a second fleet midway.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "http/game_server.h"
#include "screens/fleet/fleet.h"
#include "screens/fleet/fleet_send.h"
#include "screens/shell/nav_tab.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "widget_probe.h"
#include "widgets/fleet_track.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

using TestEnv::sheet_button;

// init() registers the account with this pair and log_in_and_open_fleets() submits the same pair,
// so both sides have to use these constants.
const QString EMAIL = QStringLiteral("flotte@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
// Upper bound for each polling wait. The QTRY macros go on as soon as their condition holds, so a
// generous limit costs time only when a test fails.
constexpr int WAIT_MS = 10000;

} // namespace

class FleetE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    // Planet ids, filled in anew by init() before each test. The tests look the planets up through
    // planet() each time instead of keeping references.
    int home = 0;
    int second = 0;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    // Null while another screen is showing. The waits call this again on each poll rather than
    // holding a pointer, so they also cope with a screen that appears late.
    Fleet* screen() const { return shell() ? qobject_cast<Fleet*>(shell()->screen()) : nullptr; }
    // Finds the form inside the topmost sheet, and gives null as long as no sheet is open or the
    // sheet holds something else.
    FleetSend* form() const
    {
        QWidget* layer = Overlay::instance().top_sheet();
        return layer ? layer->findChild<FleetSend*>() : nullptr;
    }
    // Dereferences the lookup unchecked, so the id must belong to a planet that exists in the
    // server's world.
    standin::Planet& planet(int id) { return *server->world().planet(id); }

    // A failing QTRY or QCOMPARE returns only from this helper, not from the test that called it.
    // Callers therefore have to check currentTestFailed() afterwards, and the same goes for
    // send_transport().
    void log_in_and_open_fleets()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(server->live_connections(), 1, WAIT_MS);
        for (NavTab* t : shell()->findChildren<NavTab*>())
            if (t->screen() == QLatin1String("fleet"))
                t->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->findChild<QAbstractButton*>("send_button"), WAIT_MS);
    }

    // Opens the form, picks `ships` small transporters, the second planet as
    // target and `ore` as cargo, waits for the positive preview and launches.
    void send_transport(int ships, int ore)
    {
        screen()->findChild<QAbstractButton*>("send_button")->click();
        QTRY_VERIFY_WITH_TIMEOUT(form(), WAIT_MS);
        FleetSend* f = form();
        // The mission is never chosen here: the form has to open with transport already selected.
        QCOMPARE(f->mission(), QStringLiteral("transport"));
        auto* ship = f->findChild<QSpinBox*>("ship_spin");
        QVERIFY(ship);
        ship->setValue(ships);
        QAbstractButton* target = nullptr;
        // The planet buttons share one object name, so the planet_id property tells them apart.
        // Without a match, target stays null and the check below ends the helper.
        for (QAbstractButton* b : f->findChildren<QAbstractButton*>("own_planet"))
            if (b->property("planet_id").toLongLong() == second)
                target = b;
        QVERIFY(target);
        target->click();
        f->findChildren<QSpinBox*>("cargo_spin").value(0)->setValue(ore);
        auto* launch = f->findChild<QAbstractButton*>("launch");
        QTRY_VERIFY_WITH_TIMEOUT(launch->isEnabled(), WAIT_MS);
        // The spy has to exist before the click, or a toast emitted during the click would go
        // unrecorded.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        launch->click();
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Transport gestartet!"));
    }

    // Gives null for no fleet and also for more than one, so a successful result proves that
    // exactly one is under way. The pointer refers to an entry owned by the server's world; read
    // what you need before the clock moves on and the fleet may be gone.
    const standin::Fleet* only_fleet()
    {
        const auto& fleets = server->world().fleets();
        return fleets.size() == 1 ? &fleets.begin()->second : nullptr;
    }

private slots:
    // Qt Test runs this before each test function. The world is fully prepared before the root
    // opens, so the client finds both planets, the ships and the stock at login.
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        const int account = TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Spediteurin"), &home);
        QVERIFY(account);
        standin::Player* player = server->world().player_of(account, standin::World::MAIN_UNIVERSE);
        QVERIFY(player);
        second = server->world().add_planet(*player, QStringLiteral("Zweitwelt")).id;
        // Taken only after add_planet(), so the reference does not depend on how the world stores
        // its planets when one is added.
        standin::Planet& h = planet(home);
        h.units[QStringLiteral("smallCargo")] = 6;
        // Raises the stock to at least 50000 without lowering it: 500 becomes 50000, while 80000
        // stays.
        h.stock.ore = std::max(h.stock.ore, 50000.0);
        h.stock.helium = std::max(h.stock.helium, 50000.0);
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void a_transport_unloads_at_the_target_and_comes_home()
    {
        log_in_and_open_fleets();
        if (QTest::currentTestFailed())
            return;
        // The baseline is taken before launch, so the delivery can later be measured as a gain.
        const double ore_there = server->world().stock_at(planet(second), server->world().now()).ore;
        send_transport(2, 1000);
        if (QTest::currentTestFailed())
            return;
        const standin::Fleet* fleet = only_fleet();
        QVERIFY(fleet);
        // The ships leave the planet at launch: 6 - 2 = 4.
        QCOMPARE(planet(home).units[QStringLiteral("smallCargo")], int64_t(4));

        // Outbound on this planet's list, with a track and a counting countdown.
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->findChild<QWidget*>("fleet_card"), WAIT_MS);
        QWidget* card = screen()->findChild<QWidget*>("fleet_card");
        auto* track = card->findChild<FleetTrack*>();
        QVERIFY(track && !track->track().returning);
        auto* countdown = card->findChild<QLabel*>("countdown");
        QTRY_VERIFY_WITH_TIMEOUT(countdown->text().startsWith("Ankunft in "), WAIT_MS);
        const QString first = countdown->text();
        // Fleet times are divided by 1000 to match the unit of TestEnv::now(). Both are copied
        // into locals here, before the clock jumps; without a return time, the arrival stands in
        // for it.
        const double arrive = double(fleet->arrives) / 1000.0;
        const double back = double(fleet->returns.value_or(fleet->arrives)) / 1000.0;
        // Jumps over half of the remaining flight: with 600 left, the clock moves on by 300. The
        // fleet is still outbound, but the countdown has to show a different text.
        TestEnv::set_now(TestEnv::now() + (arrive - TestEnv::now()) / 2);
        QTRY_VERIFY_WITH_TIMEOUT(countdown->text() != first, WAIT_MS);

        // The cargo is unloaded and the fleet turns home.
        TestEnv::set_now(arrive + 1);
        server->advance_clock(0);
        // At least 1000 more than the baseline, not exactly 1000, so other growth of the stock
        // does no harm. The 1e-6 absorbs floating-point rounding.
        QTRY_VERIFY_WITH_TIMEOUT(server->world().stock_at(planet(second), server->world().now()).ore >= ore_there + 1000 - 1e-6,
                                 WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->findChild<QLabel*>("fleet_route") &&
                                     screen()->findChild<QLabel*>("fleet_route")->text().endsWith(QStringLiteral("  · Rückflug")),
                                 WAIT_MS);
        QVERIFY(screen()->findChild<FleetTrack*>()->track().returning);

        // Home again: the card goes, the ships are back.
        TestEnv::set_now(back + 1);
        server->advance_clock(0);
        QTRY_VERIFY_WITH_TIMEOUT(screen() && !screen()->findChild<QWidget*>("fleet_card"), WAIT_MS);
        // The 4 that stayed plus the 2 that returned.
        QCOMPARE(planet(home).units[QStringLiteral("smallCargo")], int64_t(6));
    }

    void a_recalled_fleet_turns_back_midway()
    {
        log_in_and_open_fleets();
        if (QTest::currentTestFailed())
            return;
        // One ship without cargo is enough, since this test checks only the turn and the return.
        send_transport(1, 0);
        if (QTest::currentTestFailed())
            return;
        const standin::Fleet* fleet = only_fleet();
        QVERIFY(fleet);
        const double depart = double(fleet->departs) / 1000.0;
        const double arrive = double(fleet->arrives) / 1000.0;
        // The midpoint of the outward flight: departing at 100 and arriving at 700 gives 400, when
        // a recall is still possible.
        TestEnv::set_now(depart + (arrive - depart) / 2);
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->findChild<QAbstractButton*>("recall_button"), WAIT_MS);
        // A fresh spy, created after the launch toast has been seen, so that its first entry
        // belongs to the recall.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        screen()->findChild<QAbstractButton*>("recall_button")->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet_button(QStringLiteral("Zurückrufen")), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(TestEnv::sheet_at_rest(), WAIT_MS); // the question slides in
        sheet_button(QStringLiteral("Zurückrufen"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Flotte kehrt um"));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->findChild<QLabel*>("fleet_route") &&
                                     screen()->findChild<QLabel*>("fleet_route")->text().endsWith(QStringLiteral("  · Rückflug")),
                                 WAIT_MS);
        // A fleet already on its way back must not offer another recall.
        QVERIFY(!screen()->findChild<QAbstractButton*>("recall_button"));
        // It never reached the target, and comes home with its ships.
        const standin::Fleet* back = only_fleet();
        QVERIFY(back);
        // The return time is read from the fleet as it stands after the recall, not from values
        // taken before it, because turning back midway changes when it gets home.
        TestEnv::set_now(double(back->returns.value_or(back->arrives)) / 1000.0 + 1);
        server->advance_clock(0);
        QTRY_VERIFY_WITH_TIMEOUT(screen() && !screen()->findChild<QWidget*>("fleet_card"), WAIT_MS);
        QCOMPARE(planet(home).units[QStringLiteral("smallCargo")], int64_t(6));
    }
};

QTEST_MAIN(FleetE2ETest)
#include "fleet_e2e_test.moc"
