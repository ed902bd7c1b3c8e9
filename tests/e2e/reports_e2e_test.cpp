// Reports against the real stand-in server, from the player's own fleets:
// probes sent at a neighbour come back with an espionage report that arrives
// as a live message and opens in its sheet; an attack on the same neighbour
// brings a combat report whose playback runs to its end on the report's
// figures.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/fleet/fleet_send.h"
#include "screens/messages/message_row.h"
#include "screens/messages/messages.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "widget_probe.h"
#include "widgets/battle_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QtTest>

namespace {

using TestEnv::sheet_button;

// init joins with this pair and the test logs in with it.
const QString EMAIL = QStringLiteral("spion@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
// The longest a single condition may take, in milliseconds; a wait ends as soon as its condition
// is met.
constexpr int WAIT_MS = 15000;

// The row whose title starts with one of `starts`, or null.
MessageRow* row_starting(const QWidget* screen, const QStringList& starts)
{
    // Several openings are accepted because a combat report's title depends on who won. A null
    // screen gives null, which lets open_message poll before the mailbox is there.
    if (screen)
        for (MessageRow* row : screen->findChildren<MessageRow*>())
            for (const QString& start : starts)
                if (row->findChild<QLabel*>("row_title")->text().startsWith(start))
                    return row;
    return nullptr;
}

} // namespace

// Both halves of the test follow the same path: launch sends a fleet through the dispatch form,
// until_arrival moves the clock past its arrival, and open_message opens the report it brought.
// The helpers rely on the player having a single fleet in flight, so the probe must be home before
// the attack starts. After launch and until_arrival the test asks currentTestFailed(), since a
// failed macro leaves only the helper it stands in.
class ReportsE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int home = 0;
    // The planet id of the second account, the target of both missions.
    int neighbour_home = 0;
    standin::Player* player = nullptr;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    // Null when no sheet is open or the top one holds no dispatch form. launch uses it both ways,
    // to wait for the form and to see it gone.
    FleetSend* form() const
    {
        QWidget* layer = Overlay::instance().top_sheet();
        return layer ? layer->findChild<FleetSend*>() : nullptr;
    }
    Messages* mailbox() const { return shell() ? qobject_cast<Messages*>(shell()->screen()) : nullptr; }

    // Reads the coordinates from the server's world, so the test needs no fixed position for the
    // neighbour.
    Json neighbour_target()
    {
        const standin::Planet& p = *server->world().planet(neighbour_home);
        return Json{{"sector", p.sector}, {"system", p.system}, {"position", p.position}};
    }

    // The dispatch form opened by the fleet screen with that preset, the
    // ships set by `pick`, launched after its positive preview.
    void launch(const QString& mission, const std::function<void(FleetSend*)>& pick)
    {
        Game::instance().goto_(QStringLiteral("fleet"), Json{{"target", neighbour_target()}, {"mission", mission.toStdString()}});
        QTRY_VERIFY_WITH_TIMEOUT(form(), WAIT_MS);
        // The preset must have reached the form before pick touches it.
        QCOMPARE(form()->mission(), mission);
        // Runs after the form is open and before the button is awaited, since the choice of ships
        // decides whether the fleet may start. A failed check inside pick leaves only the lambda;
        // launch goes on, and the caller notices the failure afterwards.
        pick(form());
        auto* go = form()->findChild<QAbstractButton*>("launch");
        QTRY_VERIFY_WITH_TIMEOUT(go->isEnabled(), WAIT_MS);
        go->click();
        // The form closing is the sign that the launch went through; a refused one would leave it
        // open and end in a timeout.
        QTRY_VERIFY_WITH_TIMEOUT(!form(), WAIT_MS);
    }

    // Runs the server clock past the arrival of the player's one fleet.
    void until_arrival()
    {
        const standin::Fleet* mine = nullptr;
        // With several fleets the last one found would win, so the result is clear only while the
        // player has exactly one.
        for (const auto& [id, f] : server->world().fleets())
            if (f.player_id == player->id)
                mine = &f;
        QVERIFY(mine);
        // arrives is in milliseconds and the test clock in seconds. An arrival at 90000 sets the
        // clock to 91, one second past it.
        TestEnv::set_now(double(mine->arrives) / 1000.0 + 1);
        // The time is already set, so nothing is added; the call lets the server deal with what
        // has come due.
        server->advance_clock(0);
    }

    // The message whose title starts with one of `start`, opened in its sheet.
    void open_message(const QStringList& start)
    {
        Game::instance().goto_(QStringLiteral("messages"));
        QTRY_VERIFY_WITH_TIMEOUT(row_starting(mailbox(), start), WAIT_MS);
        // Searched for again, as the wait above returns no row.
        row_starting(mailbox(), start)->click();
    }

private slots:
    // Runs before each test. Fleet and stock are set directly in the world before the client
    // opens, so its first state already contains them.
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        const int account = TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Spähende"), &home);
        QVERIFY(account);
        QVERIFY(TestEnv::join_main_universe(*server, QStringLiteral("nachbar@quelvarn.test"), PASSWORD,
                                            QStringLiteral("Nachbar"), &neighbour_home));
        player = server->world().player_of(account, standin::World::MAIN_UNIVERSE);
        QVERIFY(player);
        standin::Planet& h = *server->world().planet(home);
        h.units[QStringLiteral("probe")] = 3;
        h.units[QStringLiteral("lightFighter")] = 60;
        // Raises the stock to 200000 if it is lower and leaves a larger one alone.
        h.stock.helium = std::max(h.stock.helium, 200000.0);
        // Clears what joining may have left unread, so that the espionage report can later be
        // counted as exactly one.
        server->world().mark_all_read(*player);
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
        player = nullptr;
    }

    void probes_bring_a_report_and_an_attack_plays_to_its_end()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        // The report is expected as a live message, so the connection must stand before any fleet
        // arrives.
        QTRY_COMPARE_WITH_TIMEOUT(server->live_connections(), 1, WAIT_MS);

        // Espionage: the form selects one probe by itself.
        launch(QStringLiteral("espionage"), [](FleetSend* f) {
            // Selects nothing itself: it checks that the form's own order already holds one probe.
            QCOMPARE(json::integer(json::obj(f->order(), "ships"), "probe"), int64_t(1));
        });
        if (QTest::currentTestFailed())
            return;
        // Created after the launch, so a toast belonging to the launch does not count as the
        // message.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        until_arrival();
        if (QTest::currentTestFailed())
            return;
        // The live message is toasted by the store.
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(server->world().unread_of(*player), 1, WAIT_MS);
        // One unread message on the server does not mean its row is shown yet; open_message waits
        // for that.
        open_message({QStringLiteral("Spionagebericht")});
        QTRY_VERIFY_WITH_TIMEOUT(Overlay::instance().top_sheet() &&
                                     Overlay::instance().top_sheet()->findChild<QWidget*>("espionage_report"),
                                 WAIT_MS);
        QWidget* spy = Overlay::instance().top_sheet()->findChild<QWidget*>("espionage_report");
        QVERIFY(spy->findChild<QLabel*>("espionage_head")->text().contains(QStringLiteral("Nachbar")));
        // Clears the espionage sheet away, so the next top sheet is the dispatch form.
        Overlay::instance().close_all();
        // Waits until no fleet of the player is outbound, so that the return time read below
        // belongs to a probe already on its way back.
        QTRY_VERIFY_WITH_TIMEOUT(server->world().fleets().empty() ||
                                     std::none_of(server->world().fleets().begin(), server->world().fleets().end(),
                                                  [this](const auto& f) { return f.second.player_id == player->id &&
                                                                                 f.second.status == standin::FleetStatus::Outbound; }),
                                 WAIT_MS);
        // Bring the probe home before the attack, so only one fleet flies.
        for (const auto& [id, f] : server->world().fleets())
            if (f.player_id == player->id && f.returns)
                TestEnv::set_now(std::max(TestEnv::now(), double(*f.returns) / 1000.0 + 1));
        // The loop above put the clock one second past the probe's return, and std::max kept it
        // from running backwards. This call lets the return take effect.
        server->advance_clock(0);
        QTRY_VERIFY_WITH_TIMEOUT(std::none_of(server->world().fleets().begin(), server->world().fleets().end(),
                                              [this](const auto& f) { return f.second.player_id == player->id; }),
                                 WAIT_MS);

        // Attack with the fighters; the combat report's playback runs to its end.
        launch(QStringLiteral("attack"), [](FleetSend* f) {
            // The form's spin boxes share one object name and are told apart by their type
            // property. Only the fighters are set, to as many as the box allows.
            for (QSpinBox* spin : f->findChildren<QSpinBox*>("ship_spin"))
                if (spin->property("type").toString() == QLatin1String("lightFighter"))
                    spin->setValue(spin->maximum());
        });
        if (QTest::currentTestFailed())
            return;
        until_arrival();
        if (QTest::currentTestFailed())
            return;
        QTRY_VERIFY_WITH_TIMEOUT(server->world().unread_of(*player) >= 1, WAIT_MS);
        // The attack may end in a victory, a defeat or a draw, and each has its own title. None of
        // these openings matches the espionage report, which is still in the list.
        open_message({QStringLiteral("Sieg bei"), QStringLiteral("Niederlage bei"), QStringLiteral("Unentschieden bei")});
        QTRY_VERIFY_WITH_TIMEOUT(sheet_button(QStringLiteral("Kampf abspielen")), WAIT_MS);
        // The sheet must have settled before its button is clicked; the same holds for the
        // playback sheet below.
        QTRY_VERIFY_WITH_TIMEOUT(TestEnv::sheet_at_rest(), WAIT_MS);
        sheet_button(QStringLiteral("Kampf abspielen"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(Overlay::instance().top_sheet() &&
                                     Overlay::instance().top_sheet()->findChild<BattleView*>(),
                                 WAIT_MS);
        BattleView* view = Overlay::instance().top_sheet()->findChild<BattleView*>();
        // The spy needs the view, so it can only start once the sheet has opened. The playback may
        // already be running by then.
        QSignalSpy finished(view, &BattleView::finished);
        QTRY_VERIFY_WITH_TIMEOUT(TestEnv::sheet_at_rest(), WAIT_MS);
        sheet_button(QStringLiteral("Schneller"))->click();
        // wait() notices only a signal sent while it is waiting. The second half covers a playback
        // that ended earlier, which the spy has recorded.
        QVERIFY(finished.wait(30000) || !finished.isEmpty());
        // The signal alone is not enough: the simulation itself must have reached its final state.
        QCOMPARE(view->sim().state(), BattleSim::State::Done);
    }
};

// Supplies main() with an application object and runs the private slots as tests.
QTEST_MAIN(ReportsE2ETest)
#include "reports_e2e_test.moc"
