#include "widgets/fleet_track.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>

namespace {

using Ui::pxf;
using Ui::rgba;

// How often a track out of sight looks whether it is back (seconds).
constexpr double SIGHT_CHECK = 0.5;
// Antialiased edges reach this far beyond the shapes (pixels).
constexpr double EDGE = 1.5;

// Sizes in units.
constexpr double DASH = 5.0;
constexpr double DASH_STEP = 10.0;
constexpr double ROUTE_WIDTH = 2.0;
constexpr double LINE_WIDTH = 3.0;
constexpr double END_RADIUS = 8.0;
constexpr double GLOW_RADIUS = 13.0;
constexpr double FLAME_FROM = 6.0;     // behind the ship's point
constexpr double FLAME_TO = 16.0;
constexpr double FLAME_WIDTH = 3.0;
// The flame's round cap reaches half its width beyond its end.
constexpr double SHIP_BACK = FLAME_TO + FLAME_WIDTH / 2.0;
constexpr double SHIP_FRONT = 13.0;    // the glow reaches past the nose (12)

constexpr double PULSE_RATE = 6.0;     // radians per second of the glow
// The divisor of a leg, so that equal or reversed times divide by a second.
constexpr double MIN_LEG = 1.0;

const QColor ORIGIN = rgba(0.4, 0.8, 1.0);
const QColor TARGET = rgba(1.0, 0.75, 0.4);
const QColor FLAME = rgba(1.0, 0.7, 0.3, 0.8);

double fraction(double from, double to, double at)
{
    const double f = (at - from) / std::max(MIN_LEG, to - from);
    return std::isfinite(f) ? std::clamp(f, 0.0, 1.0) : 0.0;
}

double finite_or_zero(double v) { return std::isfinite(v) ? v : 0.0; }

void disc(QPainter& p, QPointF at, double radius, const QColor& colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
}

QRectF around(QPointF at, double radius)
{
    const double r = radius + EDGE;
    return QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r);
}

} // namespace

// ---- FleetTrackPainter ------------------------------------------------------

double FleetTrackPainter::progress_at(double at) const
{
    if (returning)
        return 1.0 - fraction(arrive, back_at, at);
    return fraction(depart, arrive, at);
}

double FleetTrackPainter::finished_at() const
{
    if (returning)
        return arrive + std::max(MIN_LEG, back_at - arrive);
    return std::max(depart + std::max(MIN_LEG, arrive - depart), back_at);
}

double FleetTrackPainter::glow_alpha_at(double at) const
{
    const double s = std::sin(at * PULSE_RATE);
    const double g = 0.5 + 0.5 * (std::isfinite(s) ? s : 0.0);
    return 0.18 + 0.12 * g;
}

QPointF FleetTrackPainter::start_point(const QRectF& rect) const
{
    return {rect.left() + pxf(END_INSET), rect.center().y()};
}

QPointF FleetTrackPainter::end_point(const QRectF& rect) const
{
    return {rect.right() - pxf(END_INSET), rect.center().y()};
}

QPointF FleetTrackPainter::ship_at(const QRectF& rect, double at) const
{
    const QPointF a = start_point(rect), b = end_point(rect);
    return a + (b - a) * progress_at(at);
}

QRectF FleetTrackPainter::ship_bounds_at(const QRectF& rect, double at) const
{
    const QPointF p = ship_at(rect, at);
    const double back = pxf(SHIP_BACK) + EDGE, front = pxf(SHIP_FRONT) + EDGE;
    const double half_h = pxf(GLOW_RADIUS) + EDGE;
    const double left = returning ? front : back, right = returning ? back : front;
    return QRectF(p.x() - left, p.y() - half_h, left + right, 2 * half_h);
}

void FleetTrackPainter::paint(QPainter& p, const QRectF& rect) const
{
    paint_route(p, rect);
    paint_moving(p, rect);
}

// Dashes 5 long with gaps of 5 from A; the last one stops at B. A strip
// narrower than both insets has none.
void FleetTrackPainter::paint_route(QPainter& p, const QRectF& rect) const
{
    const QPointF a = start_point(rect), b = end_point(rect);
    const double half = pxf(ROUTE_WIDTH) / 2.0;
    const QColor colour = Ui::at_alpha(color, 0.35);
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (double x = a.x(); x < b.x(); x += pxf(DASH_STEP))
        p.fillRect(QRectF(x, a.y() - half, std::min(x + pxf(DASH), b.x()) - x, 2 * half), colour);
    p.restore();
}

//   A ●━━━━━━━━━━━━━(▸ ·  ·  ·  ·  ·  ● B      solid line A→P, glow 13 at P,
//                  ═ flame 6..16 behind       ship 12 ahead, 8 behind, 8 high
void FleetTrackPainter::paint_moving(QPainter& p, const QRectF& rect, const QRectF& area) const
{
    const auto reaches = [&](const QRectF& r) { return area.isEmpty() || area.intersects(r); };
    const QPointF a = start_point(rect), b = end_point(rect), at = ship(rect);
    const double d = direction();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);

    const double half = pxf(LINE_WIDTH) / 2.0;
    const QRectF line(std::min(a.x(), at.x()), a.y() - half, std::abs(at.x() - a.x()), 2 * half);
    if (line.width() > 0.0 && reaches(line))
        p.fillRect(line, Ui::at_alpha(color, 0.8));

    if (reaches(around(a, pxf(END_RADIUS))))
        disc(p, a, pxf(END_RADIUS), ORIGIN);
    if (reaches(around(b, pxf(END_RADIUS))))
        disc(p, b, pxf(END_RADIUS), TARGET);

    if (reaches(ship_bounds(rect))) {
        const double ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const QImage& glow = _glow_picture(ratio);
        const double half = glow.width() / 2.0;
        // At a whole device pixel the picture is copied, not resampled.
        const QPointF corner(std::round(at.x() * ratio - half) / ratio, std::round(at.y() * ratio - half) / ratio);
        p.setOpacity(glow_alpha());
        p.drawImage(corner, glow);
        p.setOpacity(1.0);
        const QPolygonF arrow{at + QPointF(pxf(12) * d, 0), at + QPointF(pxf(-8) * d, pxf(-8)),
                              at + QPointF(pxf(-4) * d, 0), at + QPointF(pxf(-8) * d, pxf(8))};
        p.setBrush(Ui::WHITE);
        p.drawPolygon(arrow);
        p.setPen(QPen(FLAME, pxf(FLAME_WIDTH), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(at + QPointF(-pxf(FLAME_FROM) * d, 0), at + QPointF(-pxf(FLAME_TO) * d, 0));
    }
    p.restore();
}

const QImage& FleetTrackPainter::_glow_picture(double ratio) const
{
    const double radius = pxf(GLOW_RADIUS) * ratio;  // device pixels
    const QString key = QStringLiteral("%1:%2").arg(radius).arg(color.rgba());
    if (key == _glow_key && !_glow.isNull())
        return _glow;
    _glow_key = key;
    const int side = 2 * int(std::ceil(radius + EDGE));
    _glow = QImage(side, side, QImage::Format_ARGB32_Premultiplied);
    _glow.fill(Qt::transparent);
    {
        QPainter into(&_glow);
        into.setRenderHint(QPainter::Antialiasing);
        disc(into, QPointF(side / 2.0, side / 2.0), radius, Ui::at_alpha(color, 1.0));
    }
    _glow.setDevicePixelRatio(ratio);
    return _glow;
}

// ---- FleetTrack -------------------------------------------------------------

FleetTrack::FleetTrack(QWidget* parent) : QWidget(parent), _look_again(SIGHT_CHECK)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAutoFillBackground(false);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    _track.now = Api::instance().server_now();
    connect(&_look_again, &Ticker::tick, this, &FleetTrack::_update_frames);
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, &FleetTrack::_update_frames);
}

void FleetTrack::set(double depart, double arrive, double back_at, bool returning, const QColor& color)
{
    depart = finite_or_zero(depart);
    arrive = finite_or_zero(arrive);
    back_at = finite_or_zero(back_at);
    if (depart == _track.depart && arrive == _track.arrive && back_at == _track.back_at &&
        returning == _track.returning && color == _track.color)
        return;
    _track.depart = depart;
    _track.arrive = arrive;
    _track.back_at = back_at;
    _track.returning = returning;
    _track.color = color;
    _track.now = Api::instance().server_now();
    _ship = _ship_rect();
    update();
    _update_frames();
}

bool FleetTrack::wants_frames() const { return FrameClock::instance().wants_frames(this); }

QSize FleetTrack::sizeHint() const { return {Ui::px(300), Ui::px(FleetTrackPainter::HEIGHT)}; }

QSize FleetTrack::minimumSizeHint() const { return {0, Ui::px(FleetTrackPainter::HEIGHT)}; }

QRect FleetTrack::_ship_rect() const { return _track.ship_bounds(QRectF(rect())).toAlignedRect(); }

// Under a sheet's dimming (or a lower sheet under the top one) it would
// repaint the sheet over it.
bool FleetTrack::_in_sight() const
{
    const Overlay& overlay = Overlay::instance();
    const bool under_sheet = overlay.holds(this) ? !overlay.is_top(this) : overlay.has_sheet();
    return !under_sheet && !visibleRegion().isEmpty();
}

bool FleetTrack::_shows_change(double at) const
{
    const QRectF area(rect());
    return std::abs(_track.ship_at(area, at).x() - _track.ship(area).x()) >= MIN_MOVE ||
           std::abs(_track.glow_alpha_at(at) - _track.glow_alpha()) >= MIN_GLOW_STEP;
}

void FleetTrack::_show(double at)
{
    _track.now = at;
    const QRect now = _ship_rect();
    // The union's bounding rectangle also holds the solid line between the
    // two places, however far the ship went.
    _dirty = _ship.united(now);
    _ship = now;
    if (!_dirty.isEmpty())
        update(_dirty);
}

void FleetTrack::_update_frames()
{
    const bool shown = isVisible();
    const bool in_sight = shown && _in_sight();
    if (in_sight && !wants_frames()) {
        // It may have flown on unseen (under a sheet, say).
        const double now = Api::instance().server_now();
        if (_shows_change(now) || now >= _track.finished_at())
            _show(now);
    }
    const bool moving = !_track.over();
    const bool wanted = in_sight && moving;
    if (wanted != wants_frames()) {
        FrameClock::instance().want_frames(this, wanted);
        // Only a track that wants frames listens to them: a fleet screen
        // holds many, most of them often out of sight.
        if (wanted)
            connect(&FrameClock::instance(), &FrameClock::frame, this, &FleetTrack::_on_frame,
                    Qt::UniqueConnection);
        else
            disconnect(&FrameClock::instance(), &FrameClock::frame, this, &FleetTrack::_on_frame);
    }
    if (shown && moving && !in_sight) {
        if (!_look_again.active())
            _look_again.start();
    } else {
        _look_again.stop();
    }
}

void FleetTrack::_on_frame()
{
    _dirty = QRect();
    const double now = Api::instance().server_now();
    const bool ends = now >= _track.finished_at();
    // A step too small to see waits, so a slow fleet repaints only as often
    // as its pulse shows.
    if (!ends && !_shows_change(now))
        return;
    if (!isVisible() || !_in_sight()) {
        _update_frames();
        return;
    }
    _show(now);
    if (ends)
        _update_frames();
}

void FleetTrack::paintEvent(QPaintEvent* event)
{
    // The route is a thin band through the middle; only that band is cached.
    const double half = pxf(ROUTE_WIDTH) / 2.0;
    const QRectF whole(rect());
    const QRect band = QRectF(0, whole.center().y() - half, width(), 2 * half).toAlignedRect().adjusted(0, -1, 0, 1);
    const qreal ratio = devicePixelRatioF();
    const RouteKey key{size(), ratio, Ui::scale, _track.color.rgba64()};
    if (key != _route_key && !band.isEmpty()) {
        _route_key = key;
        ++_route_builds;
        _route = QPixmap((QSizeF(band.size()) * ratio).toSize());
        _route.setDevicePixelRatio(ratio);
        _route.fill(Qt::transparent);
        QPainter into(&_route);
        into.translate(0, -band.top());
        _track.paint_route(into, whole);
    }
    QPainter p(this);
    const QRect area = event->rect();
    const QRect route = area.intersected(band);
    if (!route.isEmpty() && !_route.isNull()) {
        const QRectF source(QPointF(route.topLeft() - band.topLeft()) * ratio, QSizeF(route.size()) * ratio);
        p.drawPixmap(QRectF(route), _route, source);
    }
    _track.paint_moving(p, whole, QRectF(area));
}

void FleetTrack::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    _ship = _ship_rect();
    _update_frames();
}

void FleetTrack::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _update_frames();
}

void FleetTrack::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _ship = _ship_rect();
}
