/*
 * Turns an icon with the shared frame clock while keeping two angles: _on_frame advances the true
 * angle on each tick and copies it to the painted one when the difference would be visible, and
 * paintEvent draws only the painted one. Showing, hiding, a change of sheets and a slow ticker all
 * lead to _update_frames, which joins or leaves the clock. The ticker runs only while the widget
 * is shown but out of sight.
 */
#include "screens/fleet/anomaly_icon.h"

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPainter>

#include <cmath>
#include <numbers>

namespace {

const QString ICON = QStringLiteral("nav_anomaly");
// How often an icon out of sight looks whether it is back (seconds).
constexpr double SIGHT_CHECK = 0.5;

} // namespace

AnomalyIcon::AnomalyIcon(double size, const QColor& tint, QWidget* parent)
    : QWidget(parent), _size(size), _tint(tint), _look_again(SIGHT_CHECK)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFixedSize(Ui::px(size), Ui::px(size));
    connect(&_look_again, &Ticker::tick, this, &AnomalyIcon::_update_frames);
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, &AnomalyIcon::_update_frames);
}

bool AnomalyIcon::wants_frames() const { return FrameClock::instance().wants_frames(this); }

QSize AnomalyIcon::sizeHint() const { return {Ui::px(_size), Ui::px(_size)}; }

// The icon's square, small enough that its corners stay inside at 45°.
QRectF AnomalyIcon::_icon_rect() const
{
    // A square's diagonal is its side times √2, so a 40 px widget gets an icon of about 28.3 px.
    const double side = std::min(width(), height()) / std::numbers::sqrt2;
    const QPointF c = QRectF(rect()).center();
    return {c.x() - side / 2.0, c.y() - side / 2.0, side, side};
}

// Under a sheet's dimming (or a lower sheet under the top one) it would
// repaint the sheet over it.
bool AnomalyIcon::_in_sight() const
{
    const Overlay& overlay = Overlay::instance();
    const bool under_sheet = overlay.holds(this) ? !overlay.is_top(this) : overlay.has_sheet();
    return !under_sheet && !visibleRegion().isEmpty();
}

void AnomalyIcon::_update_frames()
{
    const bool shown = isVisible();
    const bool wanted = shown && _in_sight();
    if (wanted != wants_frames()) {
        FrameClock::instance().want_frames(this, wanted);
        if (wanted)
            connect(&FrameClock::instance(), &FrameClock::frame, this, &AnomalyIcon::_on_frame,
                    Qt::UniqueConnection);
        else
            disconnect(&FrameClock::instance(), &FrameClock::frame, this, &AnomalyIcon::_on_frame);
    }
    // No handler here hears of scrolling, so a shown icon without frames has to poll for its
    // return.
    if (shown && !wanted) {
        if (!_look_again.active())
            _look_again.start();
    } else {
        _look_again.stop();
    }
}

void AnomalyIcon::_on_frame(double dt)
{
    constexpr double TAU = 2.0 * std::numbers::pi;
    // A NaN let into the sum would stay in the angle for good.
    if (std::isfinite(dt) && dt > 0.0)
        _angle = std::fmod(_angle + dt * TAU / TURN_SECONDS, TAU);
    if (!isVisible() || !_in_sight()) {
        _update_frames();
        return;
    }
    // Half the diagonal: a 28.3 px icon has its corners 20 px out, so it repaints after 0.025
    // radians.
    const double corner = _icon_rect().width() / std::numbers::sqrt2;
    // remainder takes the short way across the wrap: from 6.2 to 0.1 is about 0.18 radians, not
    // 6.1.
    const double turned = std::abs(std::remainder(_angle - _painted, TAU));
    if (turned * corner < MIN_STEP)
        return;
    _painted = _angle;
    update();
}

void AnomalyIcon::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF icon = _icon_rect();
    p.translate(icon.center());
    p.rotate(_painted * 180.0 / std::numbers::pi);
    p.translate(-icon.center());
    Ui::paint_icon(p, icon, ICON, _tint);
}

void AnomalyIcon::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _update_frames();
}

void AnomalyIcon::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _update_frames();
}
