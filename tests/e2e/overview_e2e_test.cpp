// The home screen against the real stand-in server: after logging in the
// overview is the first screen, and claiming a finished mission puts its
// reward into the planet's stock and brings the next mission up.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "http/game_server.h"
#include "screens/economy/overview.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

using TestEnv::texts_in;

// Used twice, to join the universe in init and to fill in the login form, so the two cannot drift
// apart.
const QString EMAIL = QStringLiteral("heim@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;

} // namespace

// Prepares the mission's condition directly in the server's world, then works the client like a
// player and compares both sides. The claim is judged by the difference between values taken
// before and after it, so the test does not depend on the mission's number or the size of its
// reward.
class OverviewE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int home = 0;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    Overview* screen() const { return shell() ? qobject_cast<Overview*>(shell()->screen()) : nullptr; }
    // Null until the overview is up and has built its mission card, so a wait can poll it from the
    // start.
    QWidget* mission() const { return screen() ? screen()->findChild<QWidget*>("overview_mission") : nullptr; }

private slots:
    // Runs before each test. The account is joined before the root opens, and home receives the id
    // of the planet the test prepares.
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Heimkehrerin"), &home));
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void first_screen_is_the_overview_and_a_claimed_reward_lands_in_the_stock()
    {
        // A reference into the world, so later reads through it see the server's current values.
        // The mine is raised before the login, which lets the first state the client loads already
        // show the mission as done; std::max keeps a higher level.
        standin::Planet& planet = *server->world().planet(home);
        // The first mission's task done on the server: an ore mine stands.
        planet.levels["oreMine"] = std::max(1, planet.level(QStringLiteral("oreMine")));

        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(screen() != nullptr, WAIT_MS);
        QCOMPARE(shell()->screen_name(), QStringLiteral("overview"));
        QVERIFY(texts_in(screen()).contains(planet.name));
        // The claim button may appear later than the screen itself, so both are polled together.
        QTRY_VERIFY_WITH_TIMEOUT(mission() && mission()->findChild<QAbstractButton*>("claim_button"), WAIT_MS);
        // Read from the client's state before the click, since the claim replaces the next mission
        // and its reward.
        const PlanetState::Tutorial before = PlanetState::tutorial(Game::instance().state);
        QVERIFY(before.next && before.next->done);
        const PlanetState::ResourceSet reward = before.next->reward;
        QVERIFY(reward.ore > 0);
        const double ore_before = server->world().stock_at(planet, server->world().now()).ore;

        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QTest::mouseClick(mission()->findChild<QAbstractButton*>("claim_button"), Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Belohnung erhalten!"));
        // The server paid into this planet, and the client shows the new stock.
        const double ore_after = server->world().stock_at(planet, server->world().now()).ore;
        // At least, not exactly: the stock is computed for the current time, and the mine may have
        // produced ore between the two readings. The tiny margin absorbs rounding in the
        // floating-point sums.
        QVERIFY(ore_after >= ore_before + reward.ore - 1e-6);
        // The client's and the server's figures are read at slightly different moments, so they
        // may differ by less than one unit of ore.
        QVERIFY(std::abs(Game::instance().resources_now().ore - ore_after) < 1.0);
        const PlanetState::Tutorial after = PlanetState::tutorial(Game::instance().state);
        QCOMPARE(after.claimed, before.claimed + 1);
        // The card names the mission being worked on, one past those claimed. If nothing was
        // claimed before, after.claimed is 1 and the card reads "Mission 2/" followed by the
        // total.
        QTRY_VERIFY_WITH_TIMEOUT(texts_in(mission()).contains(QStringLiteral("Mission %1/%2").arg(after.claimed + 1).arg(after.total)),
                                 WAIT_MS);
    }
};

QTEST_MAIN(OverviewE2ETest)
#include "overview_e2e_test.moc"
