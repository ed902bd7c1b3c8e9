#pragma once
// Kinetic touch scrolling for a vertical scroll view: the content follows the
// finger, glides on after a flick and slows down; a touch that starts on a
// button and turns into a vertical drag scrolls instead of pressing it; a
// sideways gesture is left alone. Only the topmost layer scrolls: a screen's
// view while no sheet is open, a sheet's view while its sheet is on top.
//
// A slider would move the moment a finger lands on it, so a touch that
// begins on a horizontal slider is kept from it: the slider gets the press
// once the finger moves clearly sideways (more across than down beyond the
// threshold) or rests there for HOLD seconds, and on a tap; a drag that
// turns vertical first scrolls, and the slider never knew of it.
//
// The scroller watches touch events application-wide (before any widget) and
// lives as a child of its view. Wheel and scroll-bar scrolling are untouched.
// It wants frames only while it glides.

#include <QEvent>
#include <QObject>
#include <QPointF>
#include <QPointer>

class QAbstractScrollArea;
class QSlider;
class QTouchEvent;
class Ticker;

class TouchScroll : public QObject {
    Q_OBJECT
public:
    // Distance (units) the first finger must travel before the touch is a drag.
    static constexpr double THRESHOLD = 12.0;
    // Glide speed decay per second: v *= exp(-FRICTION * dt).
    static constexpr double FRICTION = 4.5;
    // Below this speed (units per second) a glide stops.
    static constexpr double MIN_SPEED = 15.0;
    // Seconds a finger rests on a slider before the slider takes the touch.
    static constexpr double HOLD = 0.3;

    // Gives `scroll` touch scrolling and returns its scroller (the same one
    // when called twice). The view's own touch handling is switched off so
    // that touches reach the widgets inside as presses.
    static TouchScroll* attach(QAbstractScrollArea* scroll);
    // The scroller attached to `scroll`, or null.
    static TouchScroll* of(const QAbstractScrollArea* scroll);

    ~TouchScroll() override;

    QAbstractScrollArea* scroll() const;
    // Whether the view takes touches now: visible, and on the topmost layer.
    bool active() const;
    bool pressing() const { return _pressing; }
    bool dragging() const { return _dragging; }
    // Current scroll speed in pixels per second (positive: content moves up).
    double velocity() const { return _velocity; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TouchScroll(QAbstractScrollArea* scroll);

    void _touch_down(const QPointF& global);
    bool _touch_move(const QTouchEvent& event, const QPointF& global);
    void _touch_up();
    void _cancel_press();
    // The horizontal slider under the point whose nearest touch-scrolled
    // view is this one, or null.
    QSlider* _slider_at(const QPointF& global) const;
    // Every event of a touch that began on a slider; the scroller keeps
    // them all, so Qt synthesizes no mouse events from them.
    void _slider_touch(const QTouchEvent& event, QEvent::Type type);
    void _give_to_slider(const QPointF& global);
    void _send_to_slider(QEvent::Type type, const QPointF& global);
    void _end_slider_touch(bool lifted, const QPointF& global);
    void _glide(double dt);
    void _set_gliding(bool on);
    double _max_position() const;
    void _write_position();

    QPointer<QAbstractScrollArea> _scroll;
    bool _pressing = false;
    bool _dragging = false;
    int _finger = -1;  // id of the first finger of the current touch
    QPointF _start;
    QPointF _last;
    double _velocity = 0.0;
    double _position = 0.0;  // pixels, with fraction; the bar shows its whole part
    // The touch that began on this slider is the scroller's alone; once
    // `_slider_has_it`, the slider was pressed and follows the finger.
    QPointer<QSlider> _slider;
    bool _slider_touch_on = false;
    bool _slider_has_it = false;
    Ticker* _hold = nullptr;
};
