#include "ui/touch_scroll.h"

#include "base/frame_clock.h"
#include "base/ticker.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QList>
#include <QMouseEvent>
#include <QPointingDevice>
#include <QScrollBar>
#include <QSlider>
#include <QTouchEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace {

// Every scroller. One that keeps a touch to itself hides it from the
// filters after it, and tells them its start and end instead.
QList<TouchScroll*>& scrollers()
{
    static QList<TouchScroll*> all;
    return all;
}

} // namespace

TouchScroll* TouchScroll::attach(QAbstractScrollArea* scroll)
{
    if (!scroll)
        return nullptr;
    if (TouchScroll* existing = of(scroll))
        return existing;
    return new TouchScroll(scroll);
}

TouchScroll* TouchScroll::of(const QAbstractScrollArea* scroll)
{
    return scroll ? scroll->findChild<TouchScroll*>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

TouchScroll::TouchScroll(QAbstractScrollArea* scroll) : QObject(scroll), _scroll(scroll)
{
    // A viewport that accepts touches would swallow them, and the widgets
    // inside would never see a press; its pan gesture would drag on its own.
    QWidget* viewport = scroll->viewport();
    viewport->setAttribute(Qt::WA_AcceptTouchEvents, false);
    viewport->ungrabGesture(Qt::PanGesture);
    scroll->setAttribute(Qt::WA_AcceptTouchEvents, false);

    qApp->installEventFilter(this);
    connect(&FrameClock::instance(), &FrameClock::frame, this, &TouchScroll::_glide);
    scrollers().append(this);

    _hold = new Ticker(HOLD, this, true);
    connect(_hold, &Ticker::tick, this, [this] {
        // The finger rested on the slider: it is the slider's now.
        if (_slider_touch_on && !_slider_has_it && !_dragging) {
            _pressing = false;
            _give_to_slider(_last);
        }
    });
}

TouchScroll::~TouchScroll()
{
    scrollers().removeAll(this);
    if (qApp)
        qApp->removeEventFilter(this);
}

QAbstractScrollArea* TouchScroll::scroll() const { return _scroll; }

bool TouchScroll::active() const
{
    if (!_scroll || !_scroll->isVisible())
        return false;
    Overlay& overlay = Overlay::instance();
    if (overlay.holds(_scroll))
        return overlay.is_top(_scroll);
    return !overlay.has_sheet();
}

bool TouchScroll::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (type != QEvent::TouchBegin && type != QEvent::TouchUpdate && type != QEvent::TouchEnd
        && type != QEvent::TouchCancel)
        return false;
    // The platform hands every touch to its window first; widgets that accept
    // touches get copies afterwards. Looking only at the window's copy sees
    // each touch once.
    if (!qobject_cast<QWindow*>(watched) || !_scroll)
        return false;

    const auto& touch = static_cast<const QTouchEvent&>(*event);
    if (touch.points().isEmpty())
        return false;

    if (type == QEvent::TouchBegin) {
        const QEventPoint& first = touch.points().first();
        const QPointF global = first.globalPosition();
        _finger = first.id();
        _touch_down(global);
        if (QSlider* slider = _pressing ? _slider_at(global) : nullptr) {
            _slider = slider;
            _slider_touch_on = true;
            _hold->start();
            for (TouchScroll* other : scrollers())
                if (other != this)
                    other->_touch_down(global);
            event->accept();
            return true;
        }
        return false;
    }
    if (_slider_touch_on) {
        _slider_touch(touch, type);
        event->accept();
        return true;
    }
    if (type == QEvent::TouchEnd || type == QEvent::TouchCancel) {
        _touch_up();
        return false;
    }

    const QEventPoint* finger = nullptr;
    for (const QEventPoint& p : touch.points())
        if (p.id() == _finger)
            finger = &p;
    if (!finger)
        return false;
    if (finger->state() == QEventPoint::Released) {
        _touch_up();
        return false;
    }
    if (!_pressing || finger->state() != QEventPoint::Updated)
        return false;
    if (_touch_move(touch, finger->globalPosition())) {
        event->accept();
        return true;
    }
    return false;
}

void TouchScroll::_touch_down(const QPointF& global)
{
    const QRectF on_screen(_scroll->mapToGlobal(QPointF(0, 0)), QSizeF(_scroll->size()));
    _pressing = active() && on_screen.contains(global);
    _dragging = false;
    _start = global;
    _last = global;
    _velocity = 0.0;
    _set_gliding(false);
    _position = _scroll->verticalScrollBar()->value();
}

// Returns true when the move was taken as scrolling (no widget may see it).
bool TouchScroll::_touch_move(const QTouchEvent& event, const QPointF& global)
{
    const QPointF step = global - _last;
    _last = global;

    if (_slider_has_it) {
        _send_to_slider(QEvent::MouseMove, global);
        return true;
    }
    if (!_dragging) {
        const QPointF travelled = global - _start;
        if (std::hypot(travelled.x(), travelled.y()) <= Ui::pxf(THRESHOLD))
            return false;
        if (std::abs(travelled.x()) > std::abs(travelled.y())) {
            _pressing = false;
            if (_slider_touch_on) {
                // Pressed where the finger landed, as a direct touch would
                // have been, and moved on to where it is.
                _give_to_slider(_start);
                _send_to_slider(QEvent::MouseMove, global);
            }
            return false;
        }
        _dragging = true;
        // A slider kept from its touch has nothing to cancel.
        if (_slider_touch_on)
            _hold->stop();
        else
            _cancel_press();
    }

    _position = std::clamp(_position - step.y(), 0.0, _max_position());
    _write_position();

    // Only a device that measures speed reports one worth using; Qt's own
    // estimate from event times is noisy when events arrive in bursts.
    const QPointingDevice* device = event.pointingDevice();
    double sample = -step.y() * 60.0;
    if (device && device->capabilities().testFlag(QInputDevice::Capability::Velocity))
        for (const QEventPoint& p : event.points())
            if (p.id() == _finger && p.velocity().y() != 0.0f)
                sample = -p.velocity().y();
    _velocity = (_velocity + sample) / 2.0;
    return true;
}

void TouchScroll::_touch_up()
{
    _pressing = false;
    _dragging = false;
    _finger = -1;
    _set_gliding(_scroll && std::abs(_velocity) >= Ui::pxf(MIN_SPEED));
}

// The widget that took the touch's press sees the pointer leave with the
// button held and the button released outside, so it does not fire.
void TouchScroll::_cancel_press()
{
    QWidget* top = _scroll->window();
    QWindow* window = top ? top->windowHandle() : nullptr;
    if (!window)
        return;
    const QPointF far(-10000.0, -10000.0);
    const QPointF far_global = window->mapToGlobal(far);
    QMouseEvent move(QEvent::MouseMove, far, far, far_global, Qt::NoButton, Qt::LeftButton,
                     Qt::NoModifier);
    QCoreApplication::sendEvent(window, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, far, far, far_global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &release);
}

QSlider* TouchScroll::_slider_at(const QPointF& global) const
{
    QWidget* top = _scroll->window();
    QWidget* hit = top ? top->childAt(top->mapFromGlobal(global).toPoint()) : nullptr;
    QSlider* slider = nullptr;
    for (QWidget* w = hit; w && w != top; w = w->parentWidget()) {
        if (!slider) {
            auto* s = qobject_cast<QSlider*>(w);
            if (s && s->orientation() == Qt::Horizontal && s->isEnabled())
                slider = s;
            continue;
        }
        if (auto* area = qobject_cast<QAbstractScrollArea*>(w))
            if (area == _scroll || of(area))
                return area == _scroll ? slider : nullptr;
    }
    return nullptr;
}

void TouchScroll::_slider_touch(const QTouchEvent& event, QEvent::Type type)
{
    const QEventPoint* finger = nullptr;
    for (const QEventPoint& p : event.points())
        if (p.id() == _finger)
            finger = &p;
    if (type == QEvent::TouchCancel) {
        _end_slider_touch(false, _last);
        return;
    }
    if (type == QEvent::TouchEnd || (finger && finger->state() == QEventPoint::Released)) {
        _end_slider_touch(true, finger ? finger->globalPosition() : _last);
        return;
    }
    if (finger && finger->state() == QEventPoint::Updated && (_pressing || _slider_has_it))
        _touch_move(event, finger->globalPosition());
}

void TouchScroll::_give_to_slider(const QPointF& global)
{
    _hold->stop();
    _slider_has_it = true;
    _send_to_slider(QEvent::MouseButtonPress, global);
}

// Straight to the slider: it is the one widget that may see this touch.
void TouchScroll::_send_to_slider(QEvent::Type type, const QPointF& global)
{
    QSlider* slider = _slider;
    if (!slider)
        return;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent mouse(type, slider->mapFromGlobal(global), slider->window()->mapFromGlobal(global), global,
                      button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(slider, &mouse);
}

void TouchScroll::_end_slider_touch(bool lifted, const QPointF& global)
{
    if (_slider_has_it) {
        _send_to_slider(QEvent::MouseButtonRelease, global);
    } else if (lifted && _pressing && !_dragging) {
        // A tap: the slider takes it where the finger landed.
        _give_to_slider(_start);
        _send_to_slider(QEvent::MouseButtonRelease, _start);
    }
    _hold->stop();
    _slider_touch_on = false;
    _slider_has_it = false;
    _slider = nullptr;
    _touch_up();
    for (TouchScroll* other : scrollers())
        if (other != this)
            other->_touch_up();
}

void TouchScroll::_glide(double dt)
{
    if (_pressing || std::abs(_velocity) < Ui::pxf(MIN_SPEED) || !_scroll) {
        _set_gliding(false);
        return;
    }
    const double max = _max_position();
    _position = std::clamp(_position + _velocity * dt, 0.0, max);
    _write_position();
    _velocity *= std::exp(-FRICTION * dt);
    if (_position <= 0.0 || _position >= max)
        _velocity = 0.0;
    if (std::abs(_velocity) < Ui::pxf(MIN_SPEED))
        _set_gliding(false);
}

void TouchScroll::_set_gliding(bool on) { FrameClock::instance().want_frames(this, on); }

// QScrollBar's maximum already is the content height less the page.
double TouchScroll::_max_position() const
{
    return std::max(0, _scroll->verticalScrollBar()->maximum());
}

void TouchScroll::_write_position()
{
    _scroll->verticalScrollBar()->setValue(static_cast<int>(std::floor(_position)));
}
