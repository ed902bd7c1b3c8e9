#pragma once
// A timer on the monotonic time of FrameClock: it fires `period` seconds
// after it was started (and, repeating, `period` after each tick), also while
// no frames run. After a tick the next one is a full period away, however
// late the tick came, so a stalled process does not catch up in a burst.

#include <QObject>

class Ticker : public QObject {
    Q_OBJECT
public:
    explicit Ticker(double period, QObject* parent = nullptr, bool single_shot = false);
    ~Ticker() override;

    // Starts, or starts over: the next tick is one period from now.
    void start();
    void stop();
    bool active() const { return _active; }

    double period() const { return _period; }
    void set_period(double seconds);
    bool single_shot() const { return _single; }
    // When the next tick is due, on FrameClock::monotonic.
    double due_at() const { return _due; }

signals:
    void tick();

private:
    friend class FrameClock;
    double _period;
    bool _single;
    bool _active = false;
    double _due = 0.0;
};
