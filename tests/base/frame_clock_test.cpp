// The clock: frames only while something wants them, tickers on the
// monotonic time with or without frames.

#include "base/frame_clock.h"
#include "base/ticker.h"

#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

class FrameClockTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { FrameClock::instance().stop(); }

    void frames_run_only_while_wanted()
    {
        FrameClock& clock = FrameClock::instance();
        clock.start(5);
        QSignalSpy frames(&clock, &FrameClock::frame);
        QTest::qWait(60);
        QVERIFY(!clock.frames_running());
        QCOMPARE(frames.count(), 0);

        auto holder = std::make_unique<QObject>();
        clock.want_frames(holder.get(), true);
        QVERIFY(clock.frames_running());
        QTRY_VERIFY(frames.count() >= 3);
        // A holder that goes away lets go.
        holder.reset();
        QVERIFY(!clock.frames_running());

        // One frame asked for comes, and then the clock sleeps again.
        frames.clear();
        clock.request_frame();
        QTRY_COMPARE(frames.count(), 1);
        QTest::qWait(60);
        QCOMPARE(frames.count(), 1);
        QVERIFY(!clock.frames_running());
    }

    void tickers_keep_real_time_without_frames()
    {
        FrameClock& clock = FrameClock::instance();
        clock.start();
        Ticker ticker(0.05);
        QList<double> ticked_at;
        connect(&ticker, &Ticker::tick, this, [&] { ticked_at << clock.monotonic(); });
        ticker.start();
        const double began = clock.monotonic();
        QTRY_VERIFY_WITH_TIMEOUT(ticked_at.size() >= 6, 10'000);
        QVERIFY(!clock.frames_running());
        // A tick is never early, and each late one puts the next a full
        // period after it, however late a loaded machine runs the loop.
        QVERIFY2(ticked_at[0] - began >= 0.05 - 1e-9, qPrintable(QString::number(ticked_at[0] - began)));
        for (qsizetype i = 1; i < ticked_at.size(); ++i)
            QVERIFY2(ticked_at[i] - ticked_at[i - 1] >= 0.05 - 1e-9,
                     qPrintable(QStringLiteral("%1 then %2").arg(ticked_at[i - 1]).arg(ticked_at[i])));
    }

    // Tickers of one period started a little apart fall into one phase in
    // real time: a still screen's quarter-second ticks wake it once, not
    // each on its own.
    void tickers_of_one_period_share_their_wake_ups()
    {
        FrameClock& clock = FrameClock::instance();
        clock.start();
        Ticker first(0.2), second(0.2);
        QList<double> a, b;
        connect(&first, &Ticker::tick, this, [&] { a << clock.monotonic(); });
        connect(&second, &Ticker::tick, this, [&] { b << clock.monotonic(); });
        first.start();
        // The second starts at least 10 ms later on the clock the tickers keep.
        const double started = clock.monotonic();
        QVERIFY(QTest::qWaitFor([&] { return clock.monotonic() - started >= 0.01; }, 10'000));
        second.start();
        QTRY_VERIFY_WITH_TIMEOUT(a.size() >= 3 && b.size() >= 3, 10'000);
        const qsizetype n = std::min(a.size(), b.size()) - 1;
        QVERIFY2(std::abs(a[n] - b[n]) < 0.005, qPrintable(QStringLiteral("%1 and %2").arg(a[n]).arg(b[n])));
    }

    void advance_fires_what_fell_due_once_each_earliest_first()
    {
        FrameClock& clock = FrameClock::instance();
        QStringList order;
        Ticker slow(1.0), fast(0.25), once(0.5, nullptr, true);
        connect(&slow, &Ticker::tick, this, [&] { order << "slow"; });
        connect(&fast, &Ticker::tick, this, [&] { order << "fast"; });
        connect(&once, &Ticker::tick, this, [&] { order << "once"; });
        slow.start();
        fast.start();
        once.start();
        // One long step: each due ticker fires once, and the next tick is a
        // full period after it, not a burst of the missed ones.
        clock.advance(1.0);
        QCOMPARE(order, QStringList({"fast", "once", "slow"}));
        QVERIFY(!once.active());
        order.clear();
        clock.advance(0.2);
        QCOMPARE(order, QStringList());
        clock.advance(0.05);
        QCOMPARE(order, QStringList({"fast"}));

        // Starting again begins a new period; a stopped ticker stays quiet.
        order.clear();
        fast.start();
        clock.advance(0.2);
        slow.stop();
        clock.advance(1.0);
        QCOMPARE(order, QStringList({"fast"}));
    }
};

QTEST_MAIN(FrameClockTest)
#include "frame_clock_test.moc"
