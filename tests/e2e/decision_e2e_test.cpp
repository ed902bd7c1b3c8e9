// An expedition decision against the real stand-in server: an expedition
// waits at the expanses, the overview offers the decision, the player chooses
// in the sheet, and the fleet comes home with the outcome that the notice in
// the mailbox records.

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

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString EMAIL = QStringLiteral("entscheid@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;
constexpr int64_t SHIPS = 3;

QAbstractButton* sheet_choice(const QString& label)
{
    QWidget* layer = Overlay::instance().top_sheet();
    if (layer)
        for (QAbstractButton* b : layer->findChildren<QAbstractButton*>("decision_choice"))
            if (b->text() == label)
                return b;
    return nullptr;
}

} // namespace

class DecisionE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int home = 0;
    int player = 0;
    int fleet = 0;
    int decision = 0;

    standin::World& world() { return server->world(); }
    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    Overview* screen() const { return shell() ? qobject_cast<Overview*>(shell()->screen()) : nullptr; }
    QWidget* decision_panel() const { return screen() ? screen()->findChild<QWidget*>("overview_decision") : nullptr; }

    // An expedition of the governor that reached the expanses and waits for
    // a decision bound to it, as one that holds does.
    void hold_an_expedition()
    {
        standin::Planet& h = *world().planet(home);
        standin::FleetOrder order;
        order.mission = QStringLiteral("expedition");
        order.sector = h.sector;
        order.system = h.system;
        order.position = 16;
        order.ships = {{QStringLiteral("smallCargo"), SHIPS}};
        QVERIFY(!world().launch_fleet(h, order, &fleet));
        standin::Fleet& f = *world().fleet(fleet);
        const standin::Millis flight = f.flight();
        f.departs = world().now() - flight;
        f.arrives = world().now();
        standin::Decision& d = world().add_decision(*world().player(player), 3600);
        d.fleet_id = fleet;
        f.status = standin::FleetStatus::Holding;
        f.returns = d.deadline + flight;
        decision = d.id;
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Kundschafterin"), &home));
        player = world().planet(home)->player_id;
        standin::Planet& h = *world().planet(home);
        h.units[QStringLiteral("smallCargo")] = 10;
        // Above the capacity, so the stock changes only by what comes home.
        h.stock = {50000, 50000, 50000};
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void the_fleet_comes_home_with_the_chosen_outcome_data()
    {
        QTest::addColumn<int>("option");
        QTest::newRow("the safe way") << 0;
        QTest::newRow("the risky way") << 1;
    }
    void the_fleet_comes_home_with_the_chosen_outcome()
    {
        QFETCH(int, option);
        hold_an_expedition();
        if (QTest::currentTestFailed())
            return;
        const standin::DecisionOption chosen = world().player(player)->decisions.back().options[size_t(option)];

        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(server->live_connections(), 1, WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(decision_panel(), WAIT_MS);
        QCOMPARE(PlanetState::fleets(Game::instance().state).at(0).status, QStringLiteral("holding"));

        // The overview's "Entscheiden" opens the sheet with the server's options.
        auto* decide = decision_panel()->findChild<QAbstractButton*>();
        QVERIFY(decide);
        QCOMPARE(decide->text(), QStringLiteral("Entscheiden"));
        decide->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet_choice(chosen.label), WAIT_MS);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        sheet_choice(chosen.label)->click();

        // The live channel's notice may toast first; the sheet's toast is the good one.
        const auto outcome_toast = [&toasts] {
            for (const QList<QVariant>& t : toasts)
                if (t[1].toString() == QLatin1String("good"))
                    return t[0].toString();
            return QString();
        };
        QTRY_VERIFY_WITH_TIMEOUT(!outcome_toast().isEmpty(), WAIT_MS);
        const QString outcome = outcome_toast();
        QVERIFY(!Overlay::instance().has_sheet());
        const standin::Player& me = *world().player(player);
        QCOMPARE(me.decisions.back().choice.value_or(QString()), chosen.id);
        QCOMPARE(me.reports.back().kind, QStringLiteral("expedition"));
        QCOMPARE(me.reports.back().title, outcome);
        // The refreshed state has no decision left, and so the overview has no panel.
        QTRY_VERIFY_WITH_TIMEOUT(!decision_panel(), WAIT_MS);
        QVERIFY(PlanetState::decisions(Game::instance().state).empty());

        // What flies home, after a risky choice perhaps fewer ships, lands there.
        const standin::Fleet* f = world().fleet(fleet);
        const int64_t coming = f ? f->ship_count() : 0;
        const standin::Resources cargo = f ? f->cargo : standin::Resources{};
        if (option == 0) {
            QCOMPARE(coming, SHIPS);
            QCOMPARE(cargo.ore, chosen.reward.ore);
        }
        if (f) {
            QCOMPARE(f->status, standin::FleetStatus::Returning);
            QTRY_VERIFY_WITH_TIMEOUT(!PlanetState::fleets(Game::instance().state).empty() &&
                                         PlanetState::fleets(Game::instance().state).at(0).status ==
                                             QLatin1String("returning"),
                                     WAIT_MS);
            TestEnv::set_now(double(*f->returns) / 1000.0 + 1);
            server->advance_clock(0);
        }
        QVERIFY(!world().fleet(fleet));
        const standin::Planet& h = *world().planet(home);
        QCOMPARE(h.units.at(QStringLiteral("smallCargo")), 10 - SHIPS + coming);
        QCOMPARE(world().stock_at(h, world().now()).ore, 50000 + cargo.ore);
        QTRY_VERIFY_WITH_TIMEOUT(PlanetState::fleets(Game::instance().state).empty(), WAIT_MS);

        // The notice is in the player's mailbox as the messages screen reads it.
        bool found = false, answered = false;
        Api::instance().api_get(QStringLiteral("/api/messages?kind=reports"), this,
                                [&found, &answered, &outcome](const ApiResult& r) {
                                    for (const Json& m : json::arr(r.data, "messages"))
                                        found = found || (json::str(m, "kind") == QLatin1String("expedition") &&
                                                          json::str(m, "title") == outcome);
                                    answered = true;
                                });
        QTRY_VERIFY_WITH_TIMEOUT(answered, WAIT_MS);
        QVERIFY(found);
    }
};

QTEST_MAIN(DecisionE2ETest)
#include "decision_e2e_test.moc"
