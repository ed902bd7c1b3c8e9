#pragma once
// The shell's line "Verbindung unterbrochen – Stand von 14:05": shown while
// the live channel has been down, or the refreshes have been failing, for
// more than a minute, with the time of the last good state; it goes by
// itself once the channel is open and the state came through again.
//
// It floats over the bottom of the content area instead of taking a place
// in the shell's layout, so coming and going moves nothing else; presses go
// through it to the screen below. It looks once a second on a Ticker, never
// by frames.

#include "ui/panel.h"

#include <QRect>

#include <functional>

class QLabel;
class Ticker;

class StaleNotice : public Ui::Panel {
    Q_OBJECT
public:
    // How long the trouble must last before the line shows (seconds).
    static constexpr double GRACE_SECONDS = 60.0;
    static constexpr double CHECK_SECONDS = 1.0;

    // `area`: the content area in the parent's coordinates, read whenever
    // the line is placed (the shell builds its frame anew on a new scale).
    StaleNotice(QWidget* parent, std::function<QRect()> area);

    QString text() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void _check();
    void _place();

    std::function<QRect()> _area;
    QLabel* _label = nullptr;
    Ticker* _ticker = nullptr;
    // FrameClock::monotonic when the trouble was first seen; < 0 while none.
    double _since = -1.0;
};
