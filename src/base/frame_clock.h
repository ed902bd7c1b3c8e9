#pragma once
// The client's clock. Two services on one monotonic time line:
//
// - `frame(dt)`, the per-frame callback, runs at the display rate only while
//   something wants frames (an animation that is visible, a tween, a glide).
//   A still screen gets no frames at all, so the process sleeps.
// - `Ticker`s (core/ticker.h) fire on the monotonic time whether frames run
//   or not: the store's refresh, due checks and reconnects keep real time in
//   a hidden, throttled or still window.
//
// Tests never start the real clock; they call `advance`, which moves the
// monotonic time, emits one frame and fires every ticker that fell due.

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QTimer>

#include <vector>

class Ticker;

class FrameClock : public QObject {
    Q_OBJECT
public:
    static FrameClock& instance();

    // Real time from now on: frames at `interval_ms` while wanted, tickers
    // woken by a timer of their own (the application does; tests usually don't).
    void start(int interval_ms = 16);
    void stop();
    bool running() const { return _real; }
    // Whether the frame timer runs right now.
    bool frames_running() const { return _frames.isActive(); }

    // Moves the clock by `dt` seconds, emits one frame with it and fires the
    // tickers that fell due.
    void advance(double dt);

    // Seconds since the clock began: real time while started, plus every `advance`.
    double monotonic() const;

    // Frames run while at least one holder wants them; a holder that is
    // destroyed lets go by itself.
    void want_frames(QObject* holder, bool wanted);
    bool wants_frames(const QObject* holder) const { return _holders.contains(holder); }
    // Whether anything wants frames (tests check that a still view sleeps).
    bool frames_wanted() const { return !_holders.isEmpty() || _one_more; }
    // One frame soon even when nothing wants frames (a layout to settle, a
    // message to hand on).
    void request_frame();

signals:
    void frame(double dt);

private:
    friend class Ticker;
    FrameClock();
    void _frame_tick();
    void _update_frames();
    void _add(Ticker* t);
    void _remove(Ticker* t);
    // `early`: in real time, also the tickers due within their slack.
    void _fire_due(bool early);
    void _arm_wake();

    bool _real = false;
    int _interval_ms = 16;
    QTimer _frames;
    QTimer _wake;
    double _wake_for = 0.0; // the deadline _wake is set for
    QElapsedTimer _elapsed;
    double _manual = 0.0;
    double _last_frame = 0.0;
    bool _one_more = false;
    bool _firing = false;
    QHash<const QObject*, QMetaObject::Connection> _holders;
    std::vector<Ticker*> _tickers;
};
