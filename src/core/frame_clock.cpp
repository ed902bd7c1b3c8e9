#include "core/frame_clock.h"

#include <algorithm>

FrameClock& FrameClock::instance()
{
    static FrameClock clock;
    return clock;
}

FrameClock::FrameClock()
{
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &FrameClock::_tick);
}

void FrameClock::start(int interval_ms)
{
    _elapsed.start();
    _last_ms = 0;
    _timer.start(interval_ms);
}

void FrameClock::stop() { _timer.stop(); }

void FrameClock::_tick()
{
    const qint64 now = _elapsed.elapsed();
    // A long stall (a suspended laptop) must not make every timer jump at once.
    const double dt = std::clamp((now - _last_ms) / 1000.0, 0.0, 0.25);
    _last_ms = now;
    advance(dt);
}

void FrameClock::advance(double dt)
{
    _monotonic += dt;
    emit frame(dt);
}
