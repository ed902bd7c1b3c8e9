#include "base/frame_clock.h"

#include "base/ticker.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
// An animation must not jump when a frame comes late (a busy moment, a
// suspended laptop); the monotonic time itself is never clamped.
constexpr double MAX_FRAME_STEP = 0.25;
// In real time a ticker due a little later fires with the wake-up (or frame)
// at hand instead of waking the process again: up to a tenth of its period
// early, and never more than this. Tickers of one period so fall into one
// phase: a still screen's bar, countdowns and twinkle wake it once, not
// each on its own. `advance` keeps exact times.
constexpr double MAX_EARLY = 0.02;
constexpr double MIN_ALIGNED_PERIOD = 0.1;
constexpr double MAX_ALIGNED_PERIOD = 1.0;
} // namespace

FrameClock& FrameClock::instance()
{
    static FrameClock clock;
    return clock;
}

FrameClock::FrameClock()
{
    _frames.setTimerType(Qt::PreciseTimer);
    connect(&_frames, &QTimer::timeout, this, &FrameClock::_frame_tick);
    _wake.setSingleShot(true);
    _wake.setTimerType(Qt::PreciseTimer);
    connect(&_wake, &QTimer::timeout, this, [this] {
        _fire_due(true);
        _arm_wake();
    });
}

double FrameClock::monotonic() const
{
    return _manual + (_real ? double(_elapsed.nsecsElapsed()) / 1e9 : 0.0);
}

void FrameClock::start(int interval_ms)
{
    if (_real)
        stop();
    _interval_ms = std::max(1, interval_ms);
    _elapsed.start();
    _real = true;
    _update_frames();
    _arm_wake();
}

void FrameClock::stop()
{
    if (!_real)
        return;
    // Real time gathered so far stays on the time line: it never runs back.
    _manual = monotonic();
    _real = false;
    _frames.stop();
    _wake.stop();
}

void FrameClock::advance(double dt)
{
    if (!std::isfinite(dt) || dt < 0.0)
        dt = 0.0;
    _manual += dt;
    _one_more = false;
    emit frame(dt);
    _fire_due(false);
    _update_frames();
    _arm_wake();
}

void FrameClock::want_frames(QObject* holder, bool wanted)
{
    if (!holder)
        return;
    if (wanted == _holders.contains(holder))
        return;
    if (wanted) {
        _holders.insert(holder, connect(holder, &QObject::destroyed, this, [this, holder] {
                            _holders.remove(holder);
                            _update_frames();
                        }));
    } else {
        disconnect(_holders.take(holder));
    }
    _update_frames();
}

void FrameClock::request_frame()
{
    _one_more = true;
    _update_frames();
}

void FrameClock::_update_frames()
{
    const bool want = _real && (!_holders.isEmpty() || _one_more);
    if (want && !_frames.isActive()) {
        // The first frame after a pause moves animations by one frame, not by the pause.
        _last_frame = monotonic() - _interval_ms / 1000.0;
        _frames.start(_interval_ms);
    } else if (!want && _frames.isActive()) {
        _frames.stop();
    }
}

void FrameClock::_frame_tick()
{
    const double now = monotonic();
    const double dt = std::clamp(now - _last_frame, 0.0, MAX_FRAME_STEP);
    _last_frame = now;
    _one_more = false;
    emit frame(dt);
    _fire_due(true);
    _update_frames();
    _arm_wake();
}

void FrameClock::_add(Ticker* t)
{
    if (std::find(_tickers.begin(), _tickers.end(), t) == _tickers.end())
        _tickers.push_back(t);
    if (!_firing)
        _arm_wake();
}

void FrameClock::_remove(Ticker* t)
{
    _tickers.erase(std::remove(_tickers.begin(), _tickers.end(), t), _tickers.end());
    if (!_firing)
        _arm_wake();
}

void FrameClock::_fire_due(bool early)
{
    if (_firing)
        return;
    _firing = true;
    // A microsecond of slack: steps that add up to a period in floating point
    // must reach it.
    const double now = monotonic() + 1e-6;
    // While frames run, a ticker due before the next frame fires with this
    // one, so it adds no wake-up (nor a repaint and flush) of its own.
    const double frame = _frames.isActive() ? _interval_ms / 1000.0 : 0.0;
    auto slack_of = [&](const Ticker* t) { return early ? std::min(MAX_EARLY, 0.1 * t->_period) : 0.0; };
    auto due = [&](const Ticker* t) {
        const double slack = early ? std::max(slack_of(t), std::min(frame, 0.25 * t->_period)) : 0.0;
        return t->_active && t->_due <= now + slack;
    };
    // One at a time, earliest first: a tick may start, stop or delete tickers.
    for (;;) {
        Ticker* next = nullptr;
        for (Ticker* t : _tickers)
            if (due(t) && (!next || t->_due < next->_due))
                next = t;
        if (!next)
            break;
        if (next->_single) {
            next->_active = false;
            _tickers.erase(std::remove(_tickers.begin(), _tickers.end(), next), _tickers.end());
        } else {
            next->_due = now - 1e-6 + next->_period;
            // In real time a period from a tenth of a second to a second is
            // kept on whole multiples of itself, within its slack (so the
            // next tick may come that much early, or up to one period late,
            // once): tickers of one period then fall due at the same
            // moments, whenever they were started.
            const double P = next->_period;
            if (early && P >= MIN_ALIGNED_PERIOD && P <= MAX_ALIGNED_PERIOD)
                next->_due = std::ceil((next->_due - slack_of(next)) / P) * P;
        }
        emit next->tick();
    }
    _firing = false;
}

void FrameClock::_arm_wake()
{
    if (!_real)
        return;
    double earliest = std::numeric_limits<double>::infinity();
    for (const Ticker* t : _tickers)
        if (t->_active)
            earliest = std::min(earliest, t->_due);
    if (!std::isfinite(earliest)) {
        _wake.stop();
        return;
    }
    // Called after every frame and every ticker start: a timer already set
    // for that moment is left running rather than set again.
    if (_wake.isActive() && earliest == _wake_for)
        return;
    _wake_for = earliest;
    const double wait = std::max(0.0, earliest - monotonic());
    // Rounded up: a wake a millisecond early would find nothing due and wake again.
    const int ms = int(std::min(std::ceil(wait * 1000.0), double(std::numeric_limits<int>::max() / 2)));
    _wake.start(ms);
}

// ---- Ticker -------------------------------------------------------------------

Ticker::Ticker(double period, QObject* parent, bool single_shot)
    : QObject(parent), _period(std::max(0.001, period)), _single(single_shot)
{
}

Ticker::~Ticker() { FrameClock::instance()._remove(this); }

void Ticker::start()
{
    _active = true;
    _due = FrameClock::instance().monotonic() + _period;
    FrameClock::instance()._add(this);
}

void Ticker::stop()
{
    if (!_active)
        return;
    _active = false;
    FrameClock::instance()._remove(this);
}

void Ticker::set_period(double seconds)
{
    _period = std::max(0.001, std::isfinite(seconds) ? seconds : 1.0);
    if (_active)
        start();
}
