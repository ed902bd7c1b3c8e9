#pragma once
// The one per-frame callback of the client. Everything that moves listens to
// `frame`; tests call `advance` by hand instead of sleeping.

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>

class FrameClock : public QObject {
    Q_OBJECT
public:
    static FrameClock& instance();

    // Starts the display-rate timer (the application does; tests usually don't).
    void start(int interval_ms = 16);
    void stop();
    bool running() const { return _timer.isActive(); }

    // Emits one frame with the given elapsed seconds.
    void advance(double dt);

    // Seconds of the monotonic clock since start; tests may move it with `advance`.
    double monotonic() const { return _monotonic; }

signals:
    void frame(double dt);

private:
    FrameClock();
    void _tick();

    QTimer _timer;
    QElapsedTimer _elapsed;
    qint64 _last_ms = 0;
    double _monotonic = 0.0;
};
