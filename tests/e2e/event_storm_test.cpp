// A storm on the live channel: a thousand live messages a second for ten
// seconds, of every kind that makes the store refresh or toast. The client
// must stay responsive (its event loop never stalls), fetch the planet state
// one refresh at a time however many messages ask for one, keep the toasts
// bounded, and fall back to idle once the storm is over. What the client
// spends is read on its thread's processor time: a loaded machine takes the
// processor away for a while, which is no stall of the client's.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <algorithm>

namespace {

using TestEnv::thread_seconds;

QByteArray fixture(const QString& name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the event loop for `ms` of real time, sleeping while it has nothing to do.
void run_for(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, Qt::PreciseTimer, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

class EventStormTest : public QObject {
    Q_OBJECT
private slots:
    void a_storm_of_live_messages_costs_one_refresh_at_a_time()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        ScriptedServer server;
        QVERIFY(server.listen());
        // Each refresh takes 40 ms to answer, so a second one in flight
        // would show as two requests closer together than that.
        constexpr int ANSWER_MS = 40;
        // Served as of a moment before its next shipyard unit is due, so that
        // only the live messages ask for refreshes (the test's clock stands).
        Json full = json::parse_object(fixture(QStringLiteral("planet_full.json")));
        QVERIFY(full.contains("planet"));
        full["serverTime"] = "2027-01-15T07:50:00.000Z";
        const QByteArray state = json::dump(full);
        QList<qint64> asked_at;
        QElapsedTimer clock;
        clock.start();
        server.set_handler([&](const ScriptedServer::Request& r) {
            ScriptedServer::Reply reply;
            if (r.path.startsWith(QLatin1String("/api/planets/"))) {
                asked_at << clock.elapsed();
                reply.body = state;
                reply.delay_ms = ANSWER_MS;
            }
            return reply;
        });
        Api& api = Api::instance();
        api.base_url = server.origin();
        api.ws_url = server.ws_origin() + QStringLiteral("/ws");
        api.token = QStringLiteral("sturm");
        QWidget window;
        window.resize(720, 1280);
        Overlay::instance().set_host(&window);
        window.show();
        connect(&Game::instance(), &Game::toast, &window,
                [](const QString& text, const QString& kind) { Overlay::instance().toast(text, kind); });
        FrameClock::instance().start();
        Game::instance().planet_id = 7;
        api.start_live();
        Game::instance().refresh();
        QTRY_VERIFY_WITH_TIMEOUT(Game::instance().has_state(), TestEnv::NET_WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(server.ws_clients(), 1, TestEnv::NET_WAIT_MS);

        const QStringList kinds = {
            QStringLiteral(R"({"type":"fleet"})"),
            QStringLiteral(R"({"type":"message","kind":"combat","title":"Kampfbericht"})"),
            QStringLiteral(R"({"type":"event_done","building":"oreMine","level":5})"),
            QStringLiteral(R"({"type":"incoming","mission":"attack"})"),
            QStringLiteral(R"({"type":"message","title":"<b>Post</b>"})"),
        };
        // One message per millisecond since the storm began, sent every 10 ms
        // (a late tick catches up, so a slow machine gets the whole storm); a
        // 16 ms timer records how much of the thread's time passed between
        // two of its runs, which is what a stall of the loop costs.
        constexpr int STORM = 10'000;
        int sent = 0;
        qint64 storm_began = 0, storm_done = 0;
        QTimer storm;
        storm.setTimerType(Qt::PreciseTimer);
        connect(&storm, &QTimer::timeout, &storm, [&] {
            const qint64 due = std::min<qint64>(clock.elapsed() - storm_began, STORM);
            while (sent < due)
                server.ws_send(kinds[sent++ % kinds.size()]);
            if (sent == STORM && storm_done == 0)
                storm_done = clock.elapsed();
        });
        double last_beat = -1.0, worst_gap = 0.0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        connect(&beat, &QTimer::timeout, &beat, [&] {
            const double now = thread_seconds();
            if (last_beat >= 0.0)
                worst_gap = std::max(worst_gap, now - last_beat);
            last_beat = now;
        });
        const qsizetype before = asked_at.size();
        const double cpu_before = thread_seconds();
        const qint64 started = clock.elapsed();
        storm_began = started;
        storm.start(10);
        beat.start(16);
        // Ten seconds, however late the loop runs on a busy machine.
        QVERIFY(QTest::qWaitFor([&] { return sent >= STORM; }, 10'000 + TestEnv::NET_WAIT_MS));
        storm.stop();
        const double storm_cpu = thread_seconds() - cpu_before;
        const qint64 storm_ms = clock.elapsed() - started;
        run_for(300);
        beat.stop();
        // The requests counted came within this window.
        const qint64 window_ms = clock.elapsed() - started;
        const QList<qint64> during = asked_at.mid(before);

        qInfo("%d messages in %lld ms; %lld refreshes; at most %.0f ms of the UI thread between two beats; "
              "UI thread busy %.0f %%",
              sent, storm_ms, qsizetype(during.size()), 1000.0 * worst_gap,
              100.0 * storm_cpu / (storm_ms / 1000.0));
        // Responsive all along: never a quarter second of work without a turn of the loop.
        QVERIFY2(worst_gap < 0.25, qPrintable(QString::number(worst_gap)));
        // Refreshes went one at a time: an answer takes ANSWER_MS (a timer may
        // fire up to 5 ms early).
        QVERIFY2(during.size() <= window_ms / (ANSWER_MS - 5) + 1,
                 qPrintable(QStringLiteral("%1 in %2 ms").arg(during.size()).arg(window_ms)));
        for (qsizetype i = 1; i < during.size(); ++i)
            QVERIFY2(during[i] - during[i - 1] >= ANSWER_MS - 5,
                     qPrintable(QStringLiteral("%1 and %2 ms").arg(during[i - 1]).arg(during[i])));
        QVERIFY(Overlay::instance().toasts().size() <= Overlay::MAX_TOASTS);

        // Back to idle: the toasts fade and the last refresh lands, then the
        // UI thread has next to nothing to do.
        QTRY_VERIFY_WITH_TIMEOUT(Overlay::instance().toasts().isEmpty() && api.requests_in_flight() == 0 &&
                                     !FrameClock::instance().frames_wanted(),
                                 TestEnv::NET_WAIT_MS);
        // Refreshes were asked for all the time: the last came after the last
        // message went out, however few a slow machine managed meanwhile.
        QVERIFY(during.size() >= 2);
        QVERIFY2(asked_at.last() >= storm_done,
                 qPrintable(QStringLiteral("last refresh at %1 ms, storm over at %2 ms").arg(asked_at.last()).arg(storm_done)));
        const qsizetype settled = asked_at.size();
        const double idle_before = thread_seconds();
        run_for(2'000);
        const double idle = (thread_seconds() - idle_before) / 2.0;
        qInfo("idle afterwards: %.1f %% of a core", 100.0 * idle);
        QVERIFY2(idle < 0.05, qPrintable(QString::number(idle)));
        QCOMPARE(asked_at.size(), settled);
        QVERIFY(!FrameClock::instance().frames_wanted());

        FrameClock::instance().stop();
        api.stop_live();
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        Game::instance().reset();
    }
};

QTEST_MAIN(EventStormTest)
#include "event_storm_test.moc"
