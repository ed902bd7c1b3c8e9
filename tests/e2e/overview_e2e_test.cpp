// The home screen against the real stand-in server: after logging in the
// overview is the first screen, and claiming a finished mission puts its
// reward into the planet's stock and brings the next mission up.

#include "core/api.h"
#include "core/frame_clock.h"
#include "core/game.h"
#include "core/overlay.h"
#include "core/planet_state.h"
#include "core/root.h"
#include "http/game_server.h"
#include "screens/economy/overview.h"
#include "screens/shell/shell.h"
#include "test_env.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString EMAIL = QStringLiteral("heim@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;

QStringList texts_in(const QWidget* w)
{
    QStringList out;
    if (w)
        for (const QLabel* l : w->findChildren<QLabel*>())
            out << l->text();
    return out;
}

} // namespace

class OverviewE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int home = 0;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    Overview* screen() const { return shell() ? qobject_cast<Overview*>(shell()->screen()) : nullptr; }
    QWidget* mission() const { return screen() ? screen()->findChild<QWidget*>("overview_mission") : nullptr; }

private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [] { return TestEnv::now(); };
        server = new GameServer(config, this);
        QVERIFY(server->listen_local(0));
        const QString port = QString::number(server->port());
        Api::instance().base_url = QStringLiteral("http://127.0.0.1:") + port;
        Api::instance().ws_url = QStringLiteral("ws://127.0.0.1:") + port + QStringLiteral("/ws");
        int account = 0;
        QVERIFY(!server->accounts().register_account(EMAIL, PASSWORD, &account));
        QVERIFY(!server->world().join(account, standin::World::MAIN_UNIVERSE, QStringLiteral("Heimkehrerin"), &home));
        FrameClock::instance().start();
        root = new Root;
        root->resize(540, 960);
        root->show();
    }
    void cleanup()
    {
        FrameClock::instance().stop();
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        delete root;
        root = nullptr;
        Game::instance().reset();
        Api::instance().stop_live();
        delete server;
        server = nullptr;
    }

    void first_screen_is_the_overview_and_a_claimed_reward_lands_in_the_stock()
    {
        standin::Planet& planet = *server->world().planet(home);
        // The first mission's task done on the server: an ore mine stands.
        planet.levels["oreMine"] = std::max(1, planet.level(QStringLiteral("oreMine")));

        root->begin();
        root->current()->findChild<QLineEdit*>("email")->setText(EMAIL);
        root->current()->findChild<QLineEdit*>("password")->setText(PASSWORD);
        root->current()->findChild<QAbstractButton*>("submit")->click();
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(screen() != nullptr, WAIT_MS);
        QCOMPARE(shell()->screen_name(), QStringLiteral("overview"));
        QVERIFY(texts_in(screen()).contains(planet.name));
        QTRY_VERIFY_WITH_TIMEOUT(mission() && mission()->findChild<QAbstractButton*>("claim_button"), WAIT_MS);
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
        QVERIFY(ore_after >= ore_before + reward.ore - 1e-6);
        QVERIFY(std::abs(Game::instance().resources_now().ore - ore_after) < 1.0);
        const PlanetState::Tutorial after = PlanetState::tutorial(Game::instance().state);
        QCOMPARE(after.claimed, before.claimed + 1);
        QTRY_VERIFY_WITH_TIMEOUT(texts_in(mission()).contains(QStringLiteral("Mission %1/%2").arg(after.claimed + 1).arg(after.total)),
                                 WAIT_MS);
    }
};

QTEST_MAIN(OverviewE2ETest)
#include "overview_e2e_test.moc"
