// One shipyard order from card to server and back, against the real
// stand-in server: log in, open "Werft", order three units of the cheapest
// ship the home planet can build, watch the job count down and the units
// arrive one by one as the clock passes each unit's time, until the queue
// is empty.

#include "app/root.h"
#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/economy/shipyard.h"
#include "screens/shell/nav_tab.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/top_view.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

namespace {

const QString EMAIL = QStringLiteral("werft@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;
constexpr int ORDERED = 3;

} // namespace

class ShipyardE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int home = 0;

    standin::Planet& home_planet() { return *server->world().planet(home); }
    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    Shipyard* screen() const { return shell() ? qobject_cast<Shipyard*>(shell()->screen()) : nullptr; }
    QWidget* card(const QString& type) const
    {
        return screen() ? screen()->findChild<QWidget*>(QStringLiteral("unit_") + type) : nullptr;
    }
    QAbstractButton* part(const QString& type, const char* name) const
    {
        QWidget* c = card(type);
        return c ? c->findChild<QAbstractButton*>(name) : nullptr;
    }
    QString badge(const QString& type) const
    {
        QWidget* c = card(type);
        auto* b = c ? c->findChild<Ui::Badge*>() : nullptr;
        return b ? b->text() : QString();
    }
    QString queue_row_text() const
    {
        if (!screen() || screen()->progress_refs.empty())
            return {};
        return screen()->progress_refs.front()->root->findChild<QLabel*>()->text();
    }

    // The open ship of the shown state with the lowest cost that can be
    // ordered ORDERED times.
    QString cheapest_ship() const
    {
        QString best;
        double lowest = std::numeric_limits<double>::max();
        for (const PlanetState::Item& item : PlanetState::ships(Game::instance().state)) {
            const double cost = item.cost.ore + item.cost.silicon + item.cost.helium;
            if (!item.locked() && item.can_build >= ORDERED && cost < lowest) {
                lowest = cost;
                best = item.type;
            }
        }
        return best;
    }

    void log_in_and_open_shipyard()
    {
        root->begin();
        QCOMPARE(root->current_name(), QStringLiteral("login"));
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QVERIFY(Game::instance().has_state());
        QTRY_COMPARE_WITH_TIMEOUT(server->live_connections(), 1, WAIT_MS);

        NavTab* tab = nullptr;
        for (NavTab* t : shell()->findChildren<NavTab*>())
            if (t->screen() == QLatin1String("shipyard"))
                tab = t;
        QVERIFY(tab);
        QCOMPARE(tab->text(), QStringLiteral("Werft"));
        tab->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen() && !screen()->cost_refs.empty(), WAIT_MS);
        QVERIFY(!screen()->findChild<QWidget*>(QStringLiteral("queue_panel")));
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);

        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Werftmeisterin"), &home));
        QVERIFY(home > 0);
        // A new governor's home has no shipyard yet: one, the drive its first
        // ship needs, and the stock for a few of them.
        server->world().settle(home_planet());
        home_planet().levels[QStringLiteral("shipyard")] = 1;
        server->world().player(home_planet().player_id)->research[QStringLiteral("combustionDrive")] = 1;
        home_planet().stock = standin::Resources{60000, 60000, 60000};

        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void ordered_units_arrive_one_by_one()
    {
        log_in_and_open_shipyard();
        if (QTest::currentTestFailed())
            return;
        const QString type = cheapest_ship();
        QVERIFY2(!type.isEmpty(), "no ship the home planet can build three of");
        const QString name = tr_key(QStringLiteral("U_") + type);
        QCOMPARE(badge(type), QStringLiteral("0×"));
        QTRY_VERIFY_WITH_TIMEOUT(part(type, "card_button") && part(type, "card_button")->isEnabled(), WAIT_MS);

        QTest::mouseClick(part(type, "amount_plus"), Qt::LeftButton);
        QTest::mouseClick(part(type, "amount_plus"), Qt::LeftButton);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QTest::mouseClick(part(type, "card_button"), Qt::LeftButton);

        // The answer's state is applied: the job stands in the queue.
        QTRY_VERIFY_WITH_TIMEOUT(screen()->findChild<QWidget*>(QStringLiteral("queue_panel")), WAIT_MS);
        QCOMPARE(home_planet().shipyard_queue.size(), size_t(1));
        QCOMPARE(home_planet().shipyard_queue.front().count, ORDERED);
        QCOMPARE(queue_row_text(), QStringLiteral("3× %1 (0 fertig)").arg(name));
        QCOMPARE(badge(type), QStringLiteral("0× (+3)"));
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("3× %1 in Auftrag gegeben").arg(name));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        // Its own order taken, the picker starts over.
        QTRY_COMPARE_WITH_TIMEOUT(card(type)->findChild<Ui::SpinBox*>("amount_spin")->value(), 1, WAIT_MS);

        const PlanetState::ShipyardJob job = PlanetState::shipyard_queue(Game::instance().state).front();
        QVERIFY(job.unit_seconds > 2);
        QCOMPARE(job.finishes.at - job.starts.at, job.unit_seconds * ORDERED);

        // The row counts down while the first unit is built.
        const QString remain_at_start = screen()->progress_refs.front()->remain->text();
        TestEnv::set_now(job.starts.at + job.unit_seconds / 2);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->progress_refs.front()->remain->text() != remain_at_start, WAIT_MS);
        QCOMPARE(badge(type), QStringLiteral("0× (+3)"));

        // Each unit arrives at its own time; the client sees it fall due and refreshes.
        for (int n = 1; n < ORDERED; ++n) {
            TestEnv::set_now(job.starts.at + job.unit_seconds * n + 1.5);
            QTRY_COMPARE_WITH_TIMEOUT(badge(type), QStringLiteral("%1× (+%2)").arg(n).arg(ORDERED - n), WAIT_MS);
            QCOMPARE(queue_row_text(), QStringLiteral("3× %1 (%2 fertig)").arg(name).arg(n));
        }
        // The last one ends the job: the server pushes it, the client toasts and refreshes.
        TestEnv::set_now(job.finishes.at + 1.5);
        QTRY_COMPARE_WITH_TIMEOUT(badge(type), QStringLiteral("3×"), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->findChild<QWidget*>(QStringLiteral("queue_panel")), WAIT_MS);
        QVERIFY(screen()->progress_refs.empty());
        QVERIFY(home_planet().shipyard_queue.empty());
        QCOMPARE(home_planet().units[type], ORDERED);
        const QString done = QStringLiteral("Werftauftrag %1 fertig").arg(name);
        QTRY_VERIFY_WITH_TIMEOUT(std::any_of(toasts.begin(), toasts.end(),
                                             [&](const QList<QVariant>& t) { return t[0].toString() == done; }),
                                 WAIT_MS);
    }
};

QTEST_MAIN(ShipyardE2ETest)
#include "shipyard_e2e_test.moc"
