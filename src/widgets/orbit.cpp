#include "widgets/orbit.h"

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Ui::pxf;
using Ui::rgba;

constexpr double TAU = 2.0 * std::numbers::pi;
// sin of the path's ends (0 and π) computes as a hair above or below 0;
// both count as the far half.
constexpr double ON_HALF = 1e-9;
// How often a ring out of sight looks whether it is back (seconds).
constexpr double SIGHT_CHECK = 0.5;
// Antialiased edges reach this far beyond the shapes (pixels).
constexpr double EDGE = 1.5;

const QColor PATH_COLOUR = rgba(0.55, 0.70, 1.00, 0.35);
const QColor HALO = rgba(0.40, 0.75, 1.00, 0.12);
const QColor WING_FILL = rgba(0.30, 0.60, 1.00, 0.90);
const QColor WING_EDGE = rgba(0.80, 0.90, 1.00, 0.60);
const QColor STATION_RING = rgba(0.85, 0.88, 0.95);
const QColor SPOKE = rgba(0.70, 0.75, 0.85);
const QColor HUB = rgba(0.95, 0.96, 1.00);
const QColor BEACON = rgba(1.00, 0.35, 0.30);

// Station proportions, as multiples of its size s.
constexpr double STATION_SIZE = 1.3;   // s = 1.3 × the body size
constexpr double WING_WIDTH = 0.9;
constexpr double WING_HEIGHT = 0.56;
constexpr double WING_GAP = 2.0;       // units between station and wing
constexpr double RING_RADIUS = 0.75;
constexpr double HUB_RADIUS = 0.3;
constexpr double HALO_GROWTH = 8.0;    // units beyond s
constexpr double MOON_GLOW = 6.0;      // units beyond r

void disc(QPainter& p, QPointF at, double radius, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
}

} // namespace

// ---- OrbitRing ----------------------------------------------------------------

void OrbitRing::advance(double dt)
{
    const double step = dt * speed;
    if (std::isfinite(step))
        t += step;
}

QPointF OrbitRing::point_at(double a, const QRectF& rect) const
{
    const double x = std::cos(a) * pxf(radius.width());
    const double y = std::sin(a) * pxf(radius.height());
    const double c = std::cos(TILT), s = std::sin(TILT);
    return rect.center() + QPointF(x * c - y * s, x * s + y * c);
}

bool OrbitRing::on_this_half(double a) const { return (std::sin(a) > ON_HALF) == front; }

double OrbitRing::_body_size() const { return 13.0 + 4.0 * std::sin(t); }

namespace {

// Half the width and height a body of size r paints, pixels (antialiasing included).
QSizeF half_extent(double r, bool station)
{
    double half_w = r + MOON_GLOW;
    double half_h = half_w;
    if (station) {
        const double s = STATION_SIZE * r;
        half_h = s + HALO_GROWTH;
        // The wings reach furthest sideways; their 1-wide outline by half more.
        half_w = std::max(half_h, s + WING_GAP + WING_WIDTH * s + 0.5);
    }
    return {pxf(half_w) + EDGE, pxf(half_h) + EDGE};
}

} // namespace

QRectF OrbitRing::body_bounds(const QRectF& rect) const
{
    if (!body_shown() || !std::isfinite(t))
        return {};
    const QSizeF half = half_extent(_body_size(), station);
    const QPointF at = body_at(rect);
    return QRectF(at.x() - half.width(), at.y() - half.height(), 2 * half.width(), 2 * half.height());
}

void OrbitRing::paint(QPainter& p, const QRectF& rect) const
{
    paint_path(p, rect);
    paint_body(p, rect);
}

void OrbitRing::paint_path(QPainter& p, const QRectF& rect) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    _paint_path(p, rect);
    p.restore();
}

void OrbitRing::paint_body(QPainter& p, const QRectF& rect) const
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    if (body_shown() && std::isfinite(t)) {
        const QPointF at = body_at(rect);
        const double r = _body_size();
        paint_still_part(p, at, r, false);
        paint_spokes(p, at, r, 2.0 * t);
        paint_still_part(p, at, r, true);
        if (beacon_lit())
            paint_beacon(p, at, r, 2.0 * t);
    }
    p.restore();
}

bool OrbitRing::beacon_lit() const
{
    const double blink = 3.0 * t;
    return station && blink - 2.0 * std::floor(blink / 2.0) < 0.6;
}

// Runs of consecutive points on this half are drawn as polylines; a run of
// one point draws nothing.
void OrbitRing::_paint_path(QPainter& p, const QRectF& rect) const
{
    QPen pen(PATH_COLOUR, pxf(2.0));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPolygonF run;
    auto draw = [&] {
        if (run.size() > 1)
            p.drawPolyline(run);
        run.clear();
    };
    for (int i = 0; i <= PATH_SEGMENTS; ++i) {
        const double a = TAU * i / PATH_SEGMENTS;
        if (on_this_half(a))
            run << point_at(a, rect);
        else
            draw();
    }
    draw();
}

void OrbitRing::_paint_moon(QPainter& p, QPointF at, double r) const
{
    disc(p, at, pxf(r + MOON_GLOW), Ui::at_alpha(moon_color, 0.12));
    disc(p, at, pxf(r), Ui::darkened(moon_color, 0.35));
    disc(p, at + QPointF(pxf(-0.25 * r), pxf(-0.25 * r)), pxf(0.75 * r), moon_color);
}

//            ┌────┐   ╭─○─╮   ┌────┐
//  wing 0.9s │    │ 2 │ ✕ │ 2 │    │ 0.56s     ring 0.75s, hub 0.3s,
//            └────┘   ╰───╯   └────┘           halo s + 8 behind it all
void OrbitRing::paint_still_part(QPainter& p, QPointF at, double r, bool hub) const
{
    if (!station) {
        if (!hub)
            _paint_moon(p, at, r);
        return;
    }
    const double s = pxf(STATION_SIZE * r);
    if (hub) {
        disc(p, at, HUB_RADIUS * s, HUB);
        return;
    }
    disc(p, at, s + pxf(HALO_GROWTH), HALO);

    // The wings keep level while the rest turns.
    p.setPen(QPen(WING_EDGE, pxf(1.0)));
    p.setBrush(WING_FILL);
    const double wing_w = WING_WIDTH * s, wing_h = WING_HEIGHT * s;
    const double top = at.y() - wing_h / 2.0;
    p.drawRect(QRectF(at.x() + s + pxf(WING_GAP), top, wing_w, wing_h));
    p.drawRect(QRectF(at.x() - s - pxf(WING_GAP) - wing_w, top, wing_w, wing_h));

    const double ring = RING_RADIUS * s;
    QPolygonF circle;
    for (int i = 0; i <= 24; ++i) {
        const double a = TAU * i / 24;
        circle << at + QPointF(std::cos(a) * ring, std::sin(a) * ring);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(STATION_RING, pxf(3.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(circle);
}

void OrbitRing::paint_spokes(QPainter& p, QPointF at, double r, double spin) const
{
    if (!station)
        return;
    const double ring = RING_RADIUS * pxf(STATION_SIZE * r);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(SPOKE, pxf(1.5), Qt::SolidLine, Qt::RoundCap));
    for (int k = 0; k < 4; ++k) {
        const double a = spin + k * std::numbers::pi / 2.0;
        p.drawLine(at, at + QPointF(std::cos(a) * ring, std::sin(a) * ring));
    }
}

void OrbitRing::paint_beacon(QPainter& p, QPointF at, double r, double spin) const
{
    if (!station)
        return;
    const double ring = RING_RADIUS * pxf(STATION_SIZE * r);
    disc(p, at + QPointF(std::sin(spin) * ring, -std::cos(spin) * ring), pxf(2.5), BEACON);
}

// ---- Orbit --------------------------------------------------------------------

Orbit::Orbit(QWidget* parent) : QWidget(parent), _look_again(SIGHT_CHECK)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Every ring moves with every frame, wanted or not, so two rings made
    // together keep one phase even when only one of them asked for frames.
    connect(&FrameClock::instance(), &FrameClock::frame, this, &Orbit::_on_frame);
    connect(&_look_again, &Ticker::tick, this, &Orbit::_update_frames);
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, &Orbit::_update_frames);
}

void Orbit::setup(bool front, bool station)
{
    _ring.front = front;
    _ring.station = station;
    _body = _body_rect();
    _shown = _look_now();
    update();
}

bool Orbit::wants_frames() const { return FrameClock::instance().wants_frames(this); }

QSize Orbit::sizeHint() const
{
    // The tilted ellipse with room for the largest body (a station with its
    // wings) at either end.
    const double rx = _ring.radius.width(), ry = _ring.radius.height();
    const double c = std::cos(OrbitRing::TILT), s = std::sin(OrbitRing::TILT);
    const double half_w = std::hypot(rx * c, ry * s) + 45.0;
    const double half_h = std::hypot(rx * s, ry * c) + 31.0;
    return QSize(Ui::px(2 * half_w), Ui::px(2 * half_h));
}

QRect Orbit::_body_rect() const { return _ring.body_bounds(QRectF(rect())).toAlignedRect(); }

// Sizes come in quarter device pixels of the body's radius, the spokes in
// turns that move their tips MIN_SPOKE_STEP device pixels.
Orbit::Look Orbit::_look_now() const
{
    Look look;
    look.shown = _ring.body_shown() && std::isfinite(_ring.t);
    if (!look.shown)
        return look;
    const double ratio = devicePixelRatioF();
    const QPointF at = _ring.body_at(QRectF(rect())) * ratio;
    look.centre = QPoint(int(std::lround(at.x())), int(std::lround(at.y())));
    look.size_step = int(std::lround(_ring.body_size() * Ui::scale * ratio * 4.0));
    if (_ring.station) {
        const double tip = RING_RADIUS * STATION_SIZE * _size_of(look) * Ui::scale * ratio;
        const double step = MIN_SPOKE_STEP / std::max(tip, 1.0);
        const double spin = std::fmod(2.0 * _ring.t, TAU);
        look.spin_step = int(std::floor(spin / step));
        look.beacon = _ring.beacon_lit();
    }
    return look;
}

double Orbit::_size_of(const Look& look) const
{
    const double per_unit = Ui::scale * devicePixelRatioF() * 4.0;
    return per_unit > 0.0 ? look.size_step / per_unit : 0.0;
}

double Orbit::_spin_of(const Look& look) const
{
    const double tip = RING_RADIUS * STATION_SIZE * _size_of(look) * Ui::scale * devicePixelRatioF();
    return look.spin_step * MIN_SPOKE_STEP / std::max(tip, 1.0);
}

const Orbit::Pictures& Orbit::_pictures(const Look& look) const
{
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1@%2:%3:%4")
                            .arg(Ui::scale)
                            .arg(ratio)
                            .arg(_ring.station)
                            .arg(_ring.moon_color.rgba());
    if (key != _made_key) {
        _made_key = key;
        _made.clear();
    }
    auto found = _made.find(look.size_step);
    if (found != _made.end())
        return *found;
    ++_pictures_made;
    const double r = _size_of(look);
    const QSizeF half = half_extent(r, _ring.station) * ratio;
    const QSize side(2 * int(std::ceil(half.width())), 2 * int(std::ceil(half.height())));
    Pictures made;
    made.origin = QPointF(side.width() / 2, side.height() / 2);
    auto draw = [&](bool hub) {
        QImage img(side, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        img.setDevicePixelRatio(ratio);
        QPainter into(&img);
        into.setRenderHint(QPainter::Antialiasing);
        _ring.paint_still_part(into, made.origin / ratio, r, hub);
        return img;
    };
    made.under = draw(false);
    if (_ring.station)
        made.hub = draw(true);
    return *_made.insert(look.size_step, std::move(made));
}

// Under a sheet's dimming (or a lower sheet under the top one) it would
// repaint the sheet over it with every frame.
bool Orbit::_in_sight() const
{
    const Overlay& overlay = Overlay::instance();
    const bool under_sheet = overlay.holds(this) ? !overlay.is_top(this) : overlay.has_sheet();
    return !under_sheet && !visibleRegion().isEmpty();
}

void Orbit::_update_frames()
{
    const bool moving = std::isfinite(_ring.speed) && _ring.speed != 0.0;
    const bool shown = isVisible() && moving;
    const bool wanted = shown && _in_sight();
    if (wanted && !wants_frames()) {
        // It moved on unseen (under a sheet, say): what shows now is stale.
        update(_body);
        _body = _body_rect();
        _shown = _look_now();
        update(_body);
    }
    FrameClock::instance().want_frames(this, wanted);
    if (shown && !wanted) {
        if (!_look_again.active())
            _look_again.start();
    } else {
        _look_again.stop();
    }
}

void Orbit::_on_frame(double dt)
{
    const double before = _ring.t;
    _ring.advance(dt);
    _dirty = QRect();
    if (!wants_frames())
        return;
    if (!isVisible() || !_in_sight()) {
        _update_frames();
        return;
    }
    if (_ring.t == before)
        return;
    // A step that changes no pixel of the picture waits.
    const Look look = _look_now();
    if (look == _shown)
        return;
    // Where the body was and where it is now; the path under it repaints
    // with it, the rest of the ring stays as it is.
    const QRect now = _body_rect();
    _dirty = _body.united(now);
    _body = now;
    _shown = look;
    if (!_dirty.isEmpty())
        update(_dirty);
}

void Orbit::paintEvent(QPaintEvent* event)
{
    const qreal ratio = devicePixelRatioF();
    const QString key = QStringLiteral("%1x%2@%3:%4:%5:%6x%7")
                            .arg(width())
                            .arg(height())
                            .arg(ratio)
                            .arg(Ui::scale)
                            .arg(_ring.front)
                            .arg(_ring.radius.width())
                            .arg(_ring.radius.height());
    if (key != _path_key) {
        _path_key = key;
        _path = QPixmap((QSizeF(size()) * ratio).toSize());
        _path.setDevicePixelRatio(ratio);
        _path.fill(Qt::transparent);
        QPainter into(&_path);
        _ring.paint_path(into, QRectF(rect()));
    }
    QPainter p(this);
    const QRect area = event->rect();
    p.drawPixmap(area, _path, QRectF(QPointF(area.topLeft()) * ratio, QSizeF(area.size()) * ratio).toRect());
    if (!_shown.shown || !event->rect().intersects(_body))
        return;
    // At whole pixels the pictures are copied, not resampled.
    const Pictures& pictures = _pictures(_shown);
    const QPointF corner = (QPointF(_shown.centre) - pictures.origin) / ratio;
    p.drawImage(corner, pictures.under);
    if (_ring.station) {
        const QPointF at = QPointF(_shown.centre) / ratio;
        const double r = _size_of(_shown);
        const double spin = _spin_of(_shown);
        p.setRenderHint(QPainter::Antialiasing);
        _ring.paint_spokes(p, at, r, spin);
        p.drawImage(corner, pictures.hub);
        if (_shown.beacon)
            _ring.paint_beacon(p, at, r, spin);
    }
}

void Orbit::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _body = _body_rect();
    _shown = _look_now();
    _update_frames();
}

void Orbit::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _update_frames();
}

void Orbit::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _body = _body_rect();
    _shown = _look_now();
}
