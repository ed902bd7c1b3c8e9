// A storm on the live channel: a thousand live messages a second for ten
// seconds, of every kind that makes the store refresh or toast. The client
// must stay responsive (its event loop never stalls), fetch the planet state
// one refresh at a time however many messages ask for one, keep the toasts
// bounded, and fall back to idle once the storm is over.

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
#include <ctime>

namespace {

double thread_cpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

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
        const QByteArray state = fixture(QStringLiteral("planet_full.json"));
        QVERIFY(!state.isEmpty());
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
        QTRY_VERIFY(Game::instance().has_state());
        QTRY_COMPARE(server.ws_clients(), 1);

        const QStringList kinds = {
            QStringLiteral(R"({"type":"fleet"})"),
            QStringLiteral(R"({"type":"message","kind":"combat","title":"Kampfbericht"})"),
            QStringLiteral(R"({"type":"event_done","building":"oreMine","level":5})"),
            QStringLiteral(R"({"type":"incoming","mission":"attack"})"),
            QStringLiteral(R"({"type":"message","title":"<b>Post</b>"})"),
        };
        // One message per millisecond since the storm began, sent every 10 ms
        // (a late tick catches up, so a slow machine gets the whole storm); a
        // 16 ms timer records how late the loop ran it.
        int sent = 0;
        qint64 storm_began = 0;
        QTimer storm;
        storm.setTimerType(Qt::PreciseTimer);
        connect(&storm, &QTimer::timeout, &storm, [&] {
            const qint64 due = std::min<qint64>(clock.elapsed() - storm_began, 10'000);
            while (sent < due)
                server.ws_send(kinds[sent++ % kinds.size()]);
        });
        qint64 last_beat = 0, worst_gap = 0;
        QTimer beat;
        beat.setTimerType(Qt::PreciseTimer);
        connect(&beat, &QTimer::timeout, &beat, [&] {
            const qint64 now = clock.elapsed();
            if (last_beat > 0)
                worst_gap = std::max(worst_gap, now - last_beat);
            last_beat = now;
        });
        const qsizetype before = asked_at.size();
        const double cpu_before = thread_cpu();
        const qint64 started = clock.elapsed();
        storm_began = started;
        storm.start(10);
        beat.start(16);
        run_for(10'000);
        storm.stop();
        const double storm_cpu = thread_cpu() - cpu_before;
        const qint64 storm_ms = clock.elapsed() - started;
        run_for(300);
        beat.stop();
        const QList<qint64> during = asked_at.mid(before);

        qInfo("%d messages in %lld ms; %lld refreshes; loop late by at most %lld ms; UI thread busy %.0f %%",
              sent, storm_ms, qsizetype(during.size()), worst_gap - 16, 100.0 * storm_cpu / (storm_ms / 1000.0));
        QVERIFY2(sent >= 9'500, qPrintable(QString::number(sent)));
        // Responsive all along: no stall of a quarter second.
        QVERIFY2(worst_gap < 250, qPrintable(QString::number(worst_gap)));
        // Refreshes were asked for all the time, and went one at a time.
        QVERIFY(during.size() >= 20);
        QVERIFY(during.size() <= storm_ms / ANSWER_MS + 2);
        for (qsizetype i = 1; i < during.size(); ++i)
            QVERIFY2(during[i] - during[i - 1] >= ANSWER_MS - 5,
                     qPrintable(QStringLiteral("%1 and %2 ms").arg(during[i - 1]).arg(during[i])));
        QVERIFY(Overlay::instance().toasts().size() <= Overlay::MAX_TOASTS);

        // Back to idle: the toasts fade and the last refresh lands, then the
        // UI thread has next to nothing to do.
        run_for(6'000);
        const qsizetype settled = asked_at.size();
        const double idle_before = thread_cpu();
        run_for(2'000);
        const double idle = (thread_cpu() - idle_before) / 2.0;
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
