#pragma once
// Kinetic touch scrolling for a vertical scroll view: the content follows the
// finger, glides on after a flick and slows down; a touch that starts on a
// button and turns into a vertical drag scrolls instead of pressing it; a
// sideways gesture is left alone. Only the topmost layer scrolls: a screen's
// view while no sheet is open, a sheet's view while its sheet is on top.
//
// The scroller watches touch events application-wide (before any widget) and
// lives as a child of its view. Wheel and scroll-bar scrolling are untouched.
// It wants frames only while it glides.

#include <QObject>
#include <QPointF>
#include <QPointer>

class QAbstractScrollArea;
class QTouchEvent;

class TouchScroll : public QObject {
    Q_OBJECT
public:
    // Distance (units) the first finger must travel before the touch is a drag.
    static constexpr double THRESHOLD = 12.0;
    // Glide speed decay per second: v *= exp(-FRICTION * dt).
    static constexpr double FRICTION = 4.5;
    // Below this speed (units per second) a glide stops.
    static constexpr double MIN_SPEED = 15.0;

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
};
