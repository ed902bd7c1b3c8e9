// One building order from card to server and back, against the real
// stand-in server: log in, open "Bauen", order, watch the job count down,
// let the server finish it and see the new level; and a refused order.

#include "app/root.h"
#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/economy/buildings.h"
#include "screens/shell/nav_tab.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/progress_bar.h"
#include "ui/top_view.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString EMAIL = QStringLiteral("bau@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;

// Read from the toast widgets on display, whereas the signal spies see only what Game announces.
// The tests check both, so a toast that is announced but not shown fails.
QStringList toast_texts()
{
    QStringList out;
    for (QWidget* t : Overlay::instance().toasts())
        if (auto* label = t->findChild<QLabel*>())
            out << label->text();
    return out;
}

} // namespace

// Each test starts at the login view with a fresh server and one governor. The tests compare three
// things: the server's planet, the client's state and the widgets of the screen.
class BuildingsE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    // The id of the governor's planet, filled in by init(); 0 means there is none yet.
    int home = 0;

    // Looked up by id on each call, so no reference is kept across changes to the world. Valid
    // only after init() has set the id.
    standin::Planet& home_planet() { return *server->world().planet(home); }
    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    Buildings* screen() const { return shell() ? qobject_cast<Buildings*>(shell()->screen()) : nullptr; }
    // Cards are named after their type, as in building_oreMine. Null while another screen is open,
    // so waits can poll it.
    QWidget* card(const QString& type) const
    {
        return screen() ? screen()->findChild<QWidget*>(QStringLiteral("building_") + type) : nullptr;
    }
    QAbstractButton* upgrade_button(const QString& type) const
    {
        QWidget* c = card(type);
        return c ? c->findChild<QAbstractButton*>(QStringLiteral("card_button")) : nullptr;
    }
    // Found by its text: the first label in the card that starts with "Stufe ". Empty if there is
    // no card or no such label.
    QString level_badge(const QString& type) const
    {
        QWidget* c = card(type);
        if (!c)
            return {};
        for (QLabel* l : c->findChildren<QLabel*>())
            if (l->text().startsWith(QStringLiteral("Stufe ")))
                return l->text();
        return {};
    }

    // Through the login view into the shell, then the "Bauen" tab.
    void log_in_and_open_buildings()
    {
        root->begin();
        QCOMPARE(root->current_name(), QStringLiteral("login"));
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QVERIFY(Game::instance().has_state());
        // The server announces a finished job over the live connection. If the clock were moved
        // before it stood, the announcement could be missed.
        QTRY_COMPARE_WITH_TIMEOUT(server->live_connections(), 1, WAIT_MS);

        NavTab* tab = nullptr;
        for (NavTab* t : shell()->findChildren<NavTab*>())
            if (t->screen() == QLatin1String("buildings"))
                tab = t;
        QVERIFY(tab);
        QCOMPARE(tab->text(), QStringLiteral("Bauen"));
        tab->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen() && card(QStringLiteral("oreMine")), WAIT_MS);
        // The queue must start empty, or the panel seen after an order would prove nothing.
        QVERIFY(!screen()->findChild<QWidget*>(QStringLiteral("queue_panel")));
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);

        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Baumeisterin"), &home));
        QVERIFY(home > 0);

        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void ordered_level_is_built_and_announced()
    {
        log_in_and_open_buildings();
        // A failed check inside the helper returns only from the helper, so the test has to stop
        // itself here.
        if (QTest::currentTestFailed())
            return;
        const QString type = QStringLiteral("oreMine");
        // The level is taken from the server, and all later texts are derived from it.
        const int before = home_planet().level(type);
        QCOMPARE(level_badge(type), QStringLiteral("Stufe %1").arg(before));
        QAbstractButton* order = upgrade_button(type);
        QVERIFY(order);
        QCOMPARE(order->text(), QStringLiteral("Ausbauen auf %1").arg(before + 1));
        QTRY_VERIFY_WITH_TIMEOUT(order->isEnabled(), WAIT_MS); // the starting stock covers it
        QSignalSpy toasts(&Game::instance(), &Game::toast);

        QTest::mouseClick(order, Qt::LeftButton);

        // The answer's state is applied: the job stands in the queue.
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->findChild<QWidget*>(QStringLiteral("queue_panel")), WAIT_MS);
        QCOMPARE(home_planet().build_queue.size(), size_t(1));
        QCOMPARE(screen()->progress_refs.size(), size_t(1));
        const Cards::Progress row = screen()->progress_refs.front();
        QCOMPARE(row->root->findChild<QLabel*>()->text(),
                 tr_key(QStringLiteral("B_oreMine")) + QStringLiteral(" » Stufe %1").arg(before + 1));
        // The button counts the queued job: from level 1 the row names level 2 and the button
        // offers level 3.
        QCOMPARE(upgrade_button(type)->text(), QStringLiteral("Einreihen: Stufe %1").arg(before + 2));
        QVERIFY(toasts.isEmpty()); // no success toast for an upgrade

        // The row counts down as time passes.
        const double finishes = Api::parse_time(row->finishes);
        const double total = finishes - Api::parse_time(row->starts);
        // Half of the duration is then more than a second, enough for the remaining time to read
        // differently after the jump.
        QVERIFY(total > 2);
        const QString remain_at_start = row->remain->text();
        // The clock jumps by half the duration, so the bar should stand near 0.5. The range from
        // 0.4 to 0.6 allows for time that passed since the job began.
        TestEnv::set_now(TestEnv::now() + total / 2);
        QTRY_VERIFY_WITH_TIMEOUT(row->remain->text() != remain_at_start, WAIT_MS);
        QVERIFY(row->bar->value() > 0.4 && row->bar->value() < 0.6);

        // The server finishes the job and pushes it; the client toasts and refreshes.
        TestEnv::set_now(finishes + 0.5);
        // The shared clock already stands half a second past the end, so the server is advanced by
        // 0 and only has to catch up with what is due.
        server->advance_clock(0);
        const QString done_text = tr_key(QStringLiteral("B_oreMine")) + QStringLiteral(" Stufe %1 fertig").arg(before + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        // The spy was still empty after the order, so the first toast is the one for the finished
        // job.
        QCOMPARE(toasts[0][0].toString(), done_text);
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        QVERIFY(toast_texts().contains(done_text));
        // The badge follows only when the refreshed state has arrived, hence the wait. From level
        // 1 it now reads 2, and the button offers 3 as a plain upgrade, no longer as a queued one.
        QTRY_COMPARE_WITH_TIMEOUT(level_badge(type), QStringLiteral("Stufe %1").arg(before + 1), WAIT_MS);
        QVERIFY(!screen()->findChild<QWidget*>(QStringLiteral("queue_panel")));
        QCOMPARE(upgrade_button(type)->text(), QStringLiteral("Ausbauen auf %1").arg(before + 2));
    }

    void refused_order_shows_the_message_and_changes_nothing()
    {
        log_in_and_open_buildings();
        if (QTest::currentTestFailed())
            return;
        const QString type = QStringLiteral("oreMine");
        QAbstractButton* order = upgrade_button(type);
        QTRY_VERIFY_WITH_TIMEOUT(order && order->isEnabled(), WAIT_MS);

        // The stores empty on the server after the client's last state: the
        // client still sees the cost covered, the server refuses.
        home_planet().stock = standin::Resources{};
        // A copy to compare with later. The spies below start only now, so the toasts and changes
        // of the login do not count.
        const Json state_before = Game::instance().state;
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QSignalSpy changed(&Game::instance(), &Game::changed);

        QTest::mouseClick(order, Qt::LeftButton);

        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        const QString message = toasts[0][0].toString();
        // Word for word what the server refuses such an order with.
        const standin::Outcome refusal = server->world().upgrade(home_planet(), type);
        QVERIFY(refusal);
        QCOMPARE(message, refusal->message);
        QVERIFY(toast_texts().contains(message));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(Game::instance().state, state_before);
        QVERIFY(home_planet().build_queue.empty());
        // Compares the pointers: the same button object still stands in the card.
        QCOMPARE(upgrade_button(type), order); // the screen was not rebuilt
        QVERIFY(!screen()->findChild<QWidget*>(QStringLiteral("queue_panel")));
    }
};

// The tests need widgets, so this main creates a full application object. The moc file is included
// below because the class with Q_OBJECT is defined in this source file.
QTEST_MAIN(BuildingsE2ETest)
#include "buildings_e2e_test.moc"
