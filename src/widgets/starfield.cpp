#include "widgets/starfield.h"

#include "base/frame_clock.h"
#include "ui/palette.h"

#include <QLinearGradient>
#include <QPaintDevice>
#include <QPaintEvent>
#include <QPainter>
#include <QRadialGradient>

#include <array>
#include <cmath>

namespace {

constexpr double TAU = 6.283185307179586;
// Stars are scattered per square cell of the canvas (units), each cell from
// its own hash, so a resize keeps every star where it was.
constexpr double CELL = 160.0;
constexpr int STILL_PER_CELL = 22;
constexpr int TWINKLING_PER_CELL = 2;
// The twinkle is slow (a star takes 4 to 18 s for one swell), so four steps
// a second show it, and the process, still otherwise, wakes only that often
// (with the shell's other quarter-second ticks: tickers of one period fire
// together). Twenty steps a second kept a still screen awake for them.
constexpr double REPAINT_INTERVAL = 0.25;
// About a tenth of a star's brightness range: smaller steps do not show.
constexpr double MIN_VISIBLE_CHANGE = 0.06;

// A stable pseudo-random stream for one cell.
struct Hash {
    uint64_t state;
    Hash(int cx, int cy, uint64_t salt)
        : state(uint64_t(uint32_t(cx)) * 0x9e3779b97f4a7c15ull ^ uint64_t(uint32_t(cy)) * 0xc2b2ae3d27d4eb4full ^
                salt)
    {
    }
    double next()
    {
        state += 0x9e3779b97f4a7c15ull;
        uint64_t z = state;
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
        z ^= z >> 31;
        return double(z >> 11) / double(1ull << 53);
    }
};

// Star colours: mostly white, some blue, a few warm.
QColor star_colour(double pick)
{
    if (pick < 0.55)
        return QColor(236, 240, 255);
    if (pick < 0.85)
        return QColor(176, 204, 255);
    return QColor(255, 226, 190);
}

// A soft round glow with a faint cross, white, premultiplied; tinted and
// scaled when drawn.
const QImage& glow_sprite(const QColor& colour)
{
    static std::array<QImage, 3> sprites;
    const int which = colour.blue() < 200 ? 2 : (colour.red() < 200 ? 1 : 0);
    QImage& img = sprites[which];
    if (img.isNull()) {
        constexpr int SIDE = 64;
        img = QImage(SIDE, SIDE, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        QRadialGradient g(QPointF(SIDE / 2.0, SIDE / 2.0), SIDE / 2.0);
        QColor c = colour;
        g.setColorAt(0.0, QColor(255, 255, 255, 255));
        c.setAlpha(200);
        g.setColorAt(0.08, c);
        c.setAlpha(60);
        g.setColorAt(0.3, c);
        c.setAlpha(0);
        g.setColorAt(1.0, c);
        p.fillRect(img.rect(), g);
        // Thin diffraction cross.
        QLinearGradient h(0, 0, SIDE, 0);
        c.setAlpha(0);
        h.setColorAt(0.0, c);
        c.setAlpha(110);
        h.setColorAt(0.5, c);
        c.setAlpha(0);
        h.setColorAt(1.0, c);
        p.fillRect(QRectF(0, SIDE / 2.0 - 0.6, SIDE, 1.2), h);
        QLinearGradient v(0, 0, 0, SIDE);
        v.setStops(h.stops());
        p.fillRect(QRectF(SIDE / 2.0 - 0.6, 0, 1.2, SIDE), v);
    }
    return img;
}

} // namespace

// ---- the effect ------------------------------------------------------------------

StarfieldPainter::StarfieldPainter() = default;

bool StarfieldPainter::set_param(const QString& name, const QVariant& value)
{
    if (name != QLatin1String("resolution"))
        return false;
    QSizeF size;
    if (value.metaType().id() == QMetaType::QSizeF)
        size = value.toSizeF();
    else if (value.metaType().id() == QMetaType::QSize)
        size = QSizeF(value.toSize());
    else
        return false;
    if (!std::isfinite(size.width()) || !std::isfinite(size.height()) || size.isEmpty())
        return false;
    // Far beyond any screen; keeps the scatter loop bounded.
    _resolution = size.boundedTo(QSizeF(20000, 20000));
    return true;
}

QVariant StarfieldPainter::param(const QString& name) const
{
    if (name == QLatin1String("resolution"))
        return _resolution;
    return {};
}

void StarfieldPainter::advance(double dt)
{
    if (std::isfinite(dt) && dt > 0.0)
        _time += dt;
}

QSizeF StarfieldPainter::_canvas(const QRectF& rect) const
{
    return _resolution.isEmpty() ? rect.size() : _resolution;
}

void StarfieldPainter::_scatter(QSizeF canvas) const
{
    if (canvas == _scattered_for)
        return;
    _scattered_for = canvas;
    _still_stars.clear();
    _twinkling.clear();
    const int cols = static_cast<int>(std::ceil(canvas.width() / CELL));
    const int rows = static_cast<int>(std::ceil(canvas.height() / CELL));
    for (int cy = 0; cy < rows; ++cy) {
        for (int cx = 0; cx < cols; ++cx) {
            Hash h(cx, cy, 0x5eed);
            auto place = [&](double size_lo, double size_hi, double bright_lo) {
                Star s;
                s.at = QPointF((cx + h.next()) * CELL, (cy + h.next()) * CELL);
                const double r = h.next();
                // Many faint stars, few bright ones.
                s.bright = bright_lo + (1.0 - bright_lo) * r * r * r;
                s.size = size_lo + (size_hi - size_lo) * s.bright;
                s.speed = 0.35 + 1.1 * h.next();
                s.phase = h.next() * TAU;
                s.colour = star_colour(h.next());
                return s;
            };
            for (int i = 0; i < STILL_PER_CELL; ++i) {
                Star s = place(0.5, 1.5, 0.15);
                if (s.at.x() < canvas.width() && s.at.y() < canvas.height())
                    _still_stars.push_back(s);
            }
            for (int i = 0; i < TWINKLING_PER_CELL; ++i) {
                Star s = place(5.0, 13.0, 0.35);
                if (s.at.x() < canvas.width() && s.at.y() < canvas.height())
                    _twinkling.push_back(s);
            }
        }
    }
}

// Gradient, nebulae and the dim stars, at the device's resolution.
void StarfieldPainter::_build_still(const QRectF& rect, double dpr) const
{
    const QSizeF canvas = _canvas(rect);
    const QSize pixels(std::max(1, int(std::ceil(rect.width() * dpr))),
                       std::max(1, int(std::ceil(rect.height() * dpr))));
    if (!_still.isNull() && _still.size() == pixels && _still_rect.size() == rect.size() &&
        _still_canvas == canvas && std::abs(_still.devicePixelRatio() - dpr) < 1e-9)
        return;
    _scatter(canvas);
    _still = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    _still.setDevicePixelRatio(dpr);
    _still_rect = QRectF(QPointF(0, 0), rect.size());
    _still_canvas = canvas;
    ++_builds;

    QPainter p(&_still);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = rect.width(), h = rect.height();
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0.0, Ui::BG);
    sky.setColorAt(0.6, QColor(10, 14, 34));
    sky.setColorAt(1.0, QColor(14, 16, 42));
    p.fillRect(_still_rect, sky);

    // Two faint nebulae in the accent colours, placed by the canvas shape.
    auto nebula = [&](QPointF centre, double radius, QColor colour, double alpha) {
        QRadialGradient g(centre, radius);
        colour.setAlphaF(alpha);
        g.setColorAt(0.0, colour);
        colour.setAlphaF(alpha * 0.45);
        g.setColorAt(0.45, colour);
        colour.setAlphaF(0.0);
        g.setColorAt(1.0, colour);
        p.fillRect(_still_rect, g);
    };
    const double span = std::max(w, h);
    nebula(QPointF(w * 0.82, h * 0.16), span * 0.45, Ui::ACCENT2, 0.08);
    nebula(QPointF(w * 0.12, h * 0.72), span * 0.5, Ui::ACCENT, 0.06);
    nebula(QPointF(w * 0.55, h * 0.95), span * 0.3, QColor(220, 90, 160), 0.05);

    const double kx = w / canvas.width(), ky = h / canvas.height();
    const double k = std::sqrt(kx * ky);
    p.setPen(Qt::NoPen);
    for (const Star& s : _still_stars) {
        QColor c = s.colour;
        c.setAlphaF(0.25 + 0.7 * s.bright);
        p.setBrush(c);
        const double r = std::max(0.35, s.size * k);
        p.drawEllipse(QPointF(s.at.x() * kx, s.at.y() * ky), r, r);
    }
}

double StarfieldPainter::_twinkle(const Star& s) const
{
    const double wave = 0.5 + 0.5 * std::sin(s.phase + _time * s.speed);
    return s.bright * (0.25 + 0.75 * wave * wave);
}

void StarfieldPainter::paint(QPainter& p, const QRectF& rect) const
{
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0))
        return;
    const double dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    _build_still(rect, dpr);

    // Only the parts the clip lets through: a twinkle repaint is a few
    // small squares, not the whole window.
    const QRegion clip = p.hasClipping() ? p.clipRegion() : QRegion(rect.toAlignedRect());
    // One clip rectangle at a time (within the paint event's region): under
    // a clip of many rectangles the copy would be filled span by span (and
    // handed to the raster engine's thread pool), not copied.
    p.save();
    for (const QRect& r : clip) {
        const QRectF area = QRectF(r).intersected(rect);
        if (area.isEmpty())
            continue;
        const QRectF source((area.x() - rect.x()) * dpr, (area.y() - rect.y()) * dpr,
                            area.width() * dpr, area.height() * dpr);
        p.setClipRect(r);
        p.drawImage(area, _still, source);
    }
    p.restore();

    const QSizeF canvas = _canvas(rect);
    const double kx = rect.width() / canvas.width(), ky = rect.height() / canvas.height();
    const double k = std::sqrt(kx * ky);
    const double before = p.opacity();
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Star& s : _twinkling) {
        const double r = s.size * k;
        const QRectF box(rect.x() + s.at.x() * kx - r, rect.y() + s.at.y() * ky - r, 2 * r, 2 * r);
        if (!clip.intersects(box.toAlignedRect()))
            continue;
        p.setOpacity(before * _painted(s));
        p.drawImage(box, glow_sprite(s.colour));
    }
    p.setOpacity(before);
}

bool StarfieldPainter::twinkle_due(const QRectF& rect, double min_change) const
{
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0))
        return false;
    _scatter(_canvas(rect));
    for (const Star& s : _twinkling)
        if (s.shown < 0.0 || std::abs(_twinkle(s) - s.shown) >= min_change)
            return true;
    return false;
}

std::vector<QRectF> StarfieldPainter::twinkle_areas(const QRectF& rect, double min_change,
                                                   const QRegion& covered) const
{
    std::vector<QRectF> out;
    if (!(rect.width() > 0.0) || !(rect.height() > 0.0))
        return out;
    const QSizeF canvas = _canvas(rect);
    _scatter(canvas);
    const double kx = rect.width() / canvas.width(), ky = rect.height() / canvas.height();
    const double k = std::sqrt(kx * ky);
    out.reserve(_twinkling.size());
    for (Star& s : _twinkling) {
        const double now = _twinkle(s);
        const double r = s.size * k + 1.0;
        const QRectF box(rect.x() + s.at.x() * kx - r, rect.y() + s.at.y() * ky - r, 2 * r, 2 * r);
        if (!covered.isEmpty() && covered.intersects(box.toAlignedRect())) {
            // Held where it is; painted from now on with that brightness.
            if (s.shown < 0.0)
                s.shown = now;
            continue;
        }
        if (min_change > 0.0 && std::abs(now - s.shown) < min_change)
            continue;
        s.shown = now;
        out.push_back(box);
    }
    return out;
}

// ---- the widget ------------------------------------------------------------------

Starfield::Starfield(QWidget* parent) : QWidget(parent), _twinkle(REPAINT_INTERVAL)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    connect(&_twinkle, &Ticker::tick, this, &Starfield::_twinkle_step);
}

bool Starfield::set_param(const QString& name, const QVariant& value)
{
    if (!_painter.set_param(name, value))
        return false;
    update();
    return true;
}

void Starfield::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (!_twinkle.active()) {
        _last_step = FrameClock::instance().monotonic();
        _twinkle.start();
    }
}

void Starfield::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    _twinkle.stop();
}

void Starfield::_twinkle_step()
{
    const double now = FrameClock::instance().monotonic();
    const double dt = now - _last_step;
    _last_step = now;
    if (!isVisible())
        return;
    _painter.advance(dt);
    // What covers the sky is asked for only when some star shows a change.
    if (!_painter.twinkle_due(QRectF(rect()), MIN_VISIBLE_CHANGE))
        return;
    const QRegion covered = _covered ? _covered() : QRegion();
    for (const QRectF& area : _painter.twinkle_areas(QRectF(rect()), MIN_VISIBLE_CHANGE, covered))
        update(area.toAlignedRect());
}

void Starfield::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    p.setClipRegion(event->region());
    _painter.paint(p, QRectF(rect()));
}
