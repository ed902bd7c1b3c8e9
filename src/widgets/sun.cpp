/*
 * Draws a turning, pulsing star and repaints it only once it has moved far enough to show.
 * SunPainter derives the geometry from its time t and paints body and rays; Sun drives it from the
 * frame clock and keeps finished bodies in _bodies, one image per pulse step. _on_frame compares
 * the current time with _body_step and _rays_at, the state last handed out for painting, and
 * paintEvent draws that state rather than the current one. Frames are requested only while the sun
 * is in sight; a shown but covered sun polls with a slow ticker instead.
 */
#include "widgets/sun.h"

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Ui::pxf;

constexpr double TAU = 2.0 * std::numbers::pi;
// How often a sun out of sight looks whether it is back (seconds).
constexpr double SIGHT_CHECK = 0.5;
// Antialiased edges reach this far beyond the shapes (pixels).
constexpr double EDGE = 1.5;

// Sizes in units.
constexpr double HALO_BASE = 34.0;     // circle i has radius (34 + 11 i) × pulse
constexpr double HALO_STEP = 11.0;
constexpr double DISC_RADIUS = 38.0;
constexpr double CORE_RADIUS = 30.0;
constexpr double RAY_FROM = 42.0;
constexpr double RAY_LENGTH = 70.0;    // outer end, flickering by ±14
constexpr double RAY_FLICKER = 14.0;
constexpr double RAY_WIDTH = 3.0;

constexpr double TURN_RATE = 0.15;     // radians per second: a turn in about 42 s
constexpr double FLICKER_RATE = 2.0;
constexpr double PULSE_RATE = 1.7;
constexpr double PULSE_DEPTH = 0.04;
constexpr double MAX_PULSE = 1.0 + PULSE_DEPTH;

constexpr double SATURATION = 0.65;
const QColor CORE = Ui::rgba(1.0, 0.97, 0.85);

void disc(QPainter& p, QPointF at, double radius, const QColor& colour)
{
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
}

double distance(QPointF a, QPointF b) { return std::hypot(a.x() - b.x(), a.y() - b.y()); }

} // namespace

// ---- SunPainter -------------------------------------------------------------------

double SunPainter::hue_for_system(int64_t system)
{
    // fmod keeps the sign of its first operand, so a negative system gives a negative remainder,
    // which is lifted back into the span.
    const double h = std::fmod(double(system) * 0.137, HUE_SPAN);
    return h < 0.0 ? h + HUE_SPAN : h;
}

void SunPainter::advance(double dt)
{
    // A single NaN added to t would stay there for good and spoil every later position.
    if (std::isfinite(dt) && dt > 0.0)
        t += dt;
}

QColor SunPainter::base_colour() const
{
    // Only the fraction counts: 1.25 becomes 0.25 and -0.25 becomes 0.75. A non-finite hue falls
    // back to 0.1.
    const double h = std::isfinite(hue) ? hue - std::floor(hue) : 0.1;
    return QColor::fromHsvF(float(std::clamp(h, 0.0, 1.0)), SATURATION, 1.0);
}

// Swings between 0.96 and 1.04, one swell in about 3.7 s.
double SunPainter::pulse_at(double at) { return 1.0 + PULSE_DEPTH * std::sin(PULSE_RATE * at); }

double SunPainter::halo_radius(int i, double p) { return (HALO_BASE + HALO_STEP * i) * p; }

double SunPainter::reach() { return halo_radius(HALO_CIRCLES, MAX_PULSE); }

QLineF SunPainter::ray_at(int k, double at, const QRectF& rect) const
{
    // Rays are spread evenly over the circle. Adding k to the flicker's phase keeps neighbours
    // from stretching together; the outer end stays between 56 and 84 units.
    const double a = TURN_RATE * at + k * TAU / RAYS;
    const double outer = RAY_LENGTH + RAY_FLICKER * std::sin(FLICKER_RATE * at + k);
    const QPointF dir(std::cos(a), std::sin(a));
    const QPointF c = rect.center();
    return {c + dir * pxf(RAY_FROM), c + dir * pxf(outer)};
}

QRectF SunPainter::body_bounds(const QRectF& rect, double p) const
{
    const double r = pxf(halo_radius(HALO_CIRCLES, p)) + EDGE;
    const QPointF c = rect.center();
    return {c.x() - r, c.y() - r, 2 * r, 2 * r};
}

QRectF SunPainter::ray_bounds(const QLineF& ray)
{
    // A ray pointing left or up gives a rectangle of negative size, hence normalized(); a level or
    // upright one has no thickness until it is grown by half the pen and the soft edge.
    const double grow = pxf(RAY_WIDTH) / 2.0 + EDGE;
    return QRectF(ray.p1(), ray.p2()).normalized().adjusted(-grow, -grow, grow, grow);
}

void SunPainter::paint(QPainter& p, const QRectF& rect) const
{
    // Paints straight from t, without the pulse steps and stored images that the widget uses.
    paint_body(p, rect, pulse_at(t));
    for (int k = 0; k < RAYS; ++k)
        paint_ray(p, ray_at(k, t, rect));
}

// Ten circles of falling alpha, largest first, so the glow grows denser
// towards the disc; then the disc and its core.
void SunPainter::paint_body(QPainter& p, const QRectF& rect, double pulse) const
{
    const QColor base = base_colour();
    const QPointF c = rect.center();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    // The alpha runs from 0.01225 for circle 10 to 0.1225 for circle 1, and the circles add up
    // where they overlap.
    for (int i = HALO_CIRCLES; i >= 1; --i)
        disc(p, c, pxf(halo_radius(i, pulse)), Ui::at_alpha(base, 0.035 * (11 - i) * 0.35));
    disc(p, c, pxf(DISC_RADIUS * pulse), Ui::lightened(base, 0.2));
    disc(p, c, pxf(CORE_RADIUS * pulse), CORE);
    p.restore();
}

void SunPainter::paint_ray(QPainter& p, const QLineF& ray) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Ui::at_alpha(base_colour(), 0.25), pxf(RAY_WIDTH), Qt::SolidLine, Qt::FlatCap));
    p.drawLine(ray);
    p.restore();
}

// ---- Sun --------------------------------------------------------------------------

Sun::Sun(QWidget* parent) : QWidget(parent), _look_again(SIGHT_CHECK)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Being scrolled away or covered sends no hide event, so sight has to be polled; a sheet
    // opening or closing is noticed at once through the signal below.
    connect(&_look_again, &Ticker::tick, this, &Sun::_update_frames);
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, &Sun::_update_frames);
}

void Sun::set_hue(double hue)
{
    if (!std::isfinite(hue) || hue == _sun.hue)
        return;
    // The hue is part of BodyKey, so the next paint drops the images made in the old colour.
    _sun.hue = hue;
    update();
}

bool Sun::wants_frames() const { return FrameClock::instance().wants_frames(this); }

QSize Sun::sizeHint() const { return {Ui::px(2 * SunPainter::reach()), Ui::px(HEIGHT)}; }

QSize Sun::minimumSizeHint() const { return {0, Ui::px(HEIGHT)}; }

// Under a sheet's dimming (or a lower sheet under the top one) it would
// repaint the sheet over it.
bool Sun::_in_sight() const
{
    const Overlay& overlay = Overlay::instance();
    const bool under_sheet = overlay.holds(this) ? !overlay.is_top(this) : overlay.has_sheet();
    return !under_sheet && !visibleRegion().isEmpty();
}

void Sun::_update_frames()
{
    const bool shown = isVisible();
    const bool wanted = shown && _in_sight();
    // The clock's own record of who wants frames is the state compared here, so repeated calls
    // change nothing and request and connection switch together.
    if (wanted != wants_frames()) {
        FrameClock::instance().want_frames(this, wanted);
        if (wanted)
            connect(&FrameClock::instance(), &FrameClock::frame, this, &Sun::_on_frame, Qt::UniqueConnection);
        else
            disconnect(&FrameClock::instance(), &FrameClock::frame, this, &Sun::_on_frame);
    }
    // The ticker runs only while shown but out of sight. A hidden sun needs none, since showEvent
    // comes back here.
    if (shown && !wanted) {
        if (!_look_again.active())
            _look_again.start();
    } else {
        _look_again.stop();
    }
}

// The farthest that either end of a ray has travelled between _rays_at and now. Both ends count,
// as the outer one also flickers in and out.
double Sun::_rays_moved() const
{
    const QRectF area(rect());
    double most = 0.0;
    for (int k = 0; k < SunPainter::RAYS; ++k) {
        const QLineF was = _sun.ray_at(k, _rays_at, area), now = _sun.ray_at(k, _sun.t, area);
        most = std::max({most, distance(was.p1(), now.p1()), distance(was.p2(), now.p2())});
    }
    return most;
}

// Numbers the pulse by the halo's edge in device pixels, in units of MIN_STEP. The edge only
// swings between 138.24 and 149.76 units with ten circles, so few steps, and few stored images,
// occur.
int Sun::_pulse_step(double at) const
{
    const double edge = pxf(SunPainter::halo_radius(SunPainter::HALO_CIRCLES, SunPainter::pulse_at(at)));
    return int(std::lround(edge * devicePixelRatioF() / MIN_STEP));
}

// Turns a step back into a pulse. Rounding in _pulse_step can land up to half a step past the
// extremes; the clamp keeps the halo inside _body_rect, which is sized for MAX_PULSE.
double Sun::_pulse_of(int step) const
{
    const double edge = pxf(SunPainter::halo_radius(SunPainter::HALO_CIRCLES, 1.0)) * devicePixelRatioF();
    return edge > 0.0 ? std::clamp(step * MIN_STEP / edge, 1.0 - PULSE_DEPTH, MAX_PULSE) : 1.0;
}

// Covers each ray's old and new place: the old one to erase it, the new one to draw it.
QRegion Sun::_rays_area(double from) const
{
    const QRectF area(rect());
    QRegion out;
    for (int k = 0; k < SunPainter::RAYS; ++k)
        out += SunPainter::ray_bounds(_sun.ray_at(k, from, area))
                   .united(SunPainter::ray_bounds(_sun.ray_at(k, _sun.t, area)))
                   .toAlignedRect();
    return out & rect();
}

// Sized for the largest pulse whatever the current one, so the images of all steps share one size
// and position.
QRect Sun::_body_rect() const { return _sun.body_bounds(QRectF(rect()), MAX_PULSE).toAlignedRect() & rect(); }

void Sun::_on_frame(double dt)
{
    _sun.advance(dt);
    _dirty = QRegion();
    // A sun that has just been covered gives up its frames here and starts polling.
    if (!isVisible() || !_in_sight()) {
        _update_frames();
        return;
    }
    const int step = _pulse_step(_sun.t);
    // _rays_area measures from _rays_at to the current time, so it has to run before _rays_at
    // moves on.
    if (step != _body_step) {
        // The whole star repaints, the rays in it with it.
        _dirty = QRegion(_body_rect()) + _rays_area(_rays_at);
        _body_step = step;
        _rays_at = _sun.t;
    } else if (_rays_moved() >= MIN_STEP) {
        _dirty = _rays_area(_rays_at);
        _rays_at = _sun.t;
    }
    if (!_dirty.isEmpty())
        update(_dirty);
}

void Sun::paintEvent(QPaintEvent* event)
{
    const QRect body = _body_rect();
    const qreal ratio = devicePixelRatioF();
    const BodyKey key{body, ratio, Ui::scale, _sun.hue};
    // A step number depends on the pixel ratio and the scale, so it is worked out anew together
    // with the images.
    if (key != _body_key) {
        _body_key = key;
        _bodies.clear();
        _body_step = _pulse_step(_sun.t);
    }
    QPainter p(this);
    if (event->region().intersects(body)) {
        auto found = _bodies.find(_body_step);
        if (found == _bodies.end()) {
            ++_body_builds;
            QImage made((QSizeF(body.size()) * ratio).toSize(), QImage::Format_ARGB32_Premultiplied);
            made.setDevicePixelRatio(ratio);
            made.fill(Qt::transparent);
            QPainter into(&made);
            // paint_body works in widget coordinates; the shift brings the body's corner to the
            // image's origin.
            into.translate(-body.topLeft());
            // Uses the step's pulse, not the one at t, so the image is the same whenever the step
            // comes round again.
            _sun.paint_body(into, QRectF(rect()), _pulse_of(_body_step));
            // The painter must let go of the image before it is moved into the cache.
            into.end();
            found = _bodies.insert(_body_step, std::move(made));
        }
        // At a whole pixel and clipped to one rectangle at a time, the
        // picture is copied, not resampled nor filled span by span.
        for (const QRect& r : event->region()) {
            const QRect part = r & body;
            if (part.isEmpty())
                continue;
            p.setClipRect(part);
            p.drawImage(QPointF(body.topLeft()), *found);
        }
        // Otherwise the rays would be cut to the last rectangle copied.
        p.setClipping(false);
    }
    const QRectF area(rect());
    for (int k = 0; k < SunPainter::RAYS; ++k) {
        // Drawn as of _rays_at: when only part of the widget is repainted, the ray pieces inside
        // must meet those left standing outside.
        const QLineF ray = _sun.ray_at(k, _rays_at, area);
        if (event->region().intersects(SunPainter::ray_bounds(ray).toAlignedRect()))
            _sun.paint_ray(p, ray);
    }
}

void Sun::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Time may have left the old step behind, so the first paint starts from the current one.
    _body_step = _pulse_step(_sun.t);
    _update_frames();
}

void Sun::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _update_frames();
}
