// How a BattleSim looks. Fractions of the view's height place the bands and
// the planet; every other size is in layout units through Ui::scale.

#include "widgets/battle_sim.h"

#include "ui/ui.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

using Ui::pxf;
using Ui::rgba;

constexpr double PI = std::numbers::pi;

const QColor SPACE = rgba(0.02, 0.03, 0.08);
const QColor PLANET = rgba(0.12, 0.20, 0.38);
const QColor PLANET_LIGHT = rgba(0.16, 0.28, 0.50);
const QColor RIM = rgba(0.45, 0.70, 1.00, 0.5);
const QColor DEFENDER_NAME = Ui::hex(0xff9a8a);
const QColor ATTACKER_NAME = Ui::hex(0x8fc2ff);
const QColor ATTACKER_BEAM = Ui::hex(0x7fb8ff);
const QColor DEFENDER_BEAM = Ui::hex(0xff7a6b);
const QColor DEAD = rgba(0.50, 0.50, 0.55);
constexpr double DEAD_OPACITY = 0.35;
// The over-bright red a hit mixes towards, as far as a colour reaches.
const QColor FLASH = rgba(1.0, 0.6, 0.4);
const QColor FIRE_BALL = rgba(1.0, 0.55, 0.15);
const QColor FIRE_CORE = rgba(1.0, 0.9, 0.5);

constexpr int RIM_SEGMENTS = 96;
constexpr int RING_SEGMENTS = 32;
constexpr double COPY_OPACITY = 0.35;   // of the trailing copies of a stack
constexpr double LABEL_BOX = 180.0;     // units, the label's box
constexpr double LABEL_GAP = 22.0;      // baseline below the icon
constexpr double NAME_MARGIN = 16.0;    // sides of a line across the view
// Rows of a beam filled in one go (a multiple of 4, so that the cuts fall
// on whole device pixels at 1.25, 1.5 and 1.75 pixels a unit too).
constexpr int BEAM_ROWS = 12;

QColor beam_colour(BattleSim::Side side) { return side == BattleSim::ATTACKER ? ATTACKER_BEAM : DEFENDER_BEAM; }

void disc(QPainter& p, QPointF at, double radius, const QColor& colour, double opacity)
{
    p.setOpacity(opacity);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawEllipse(at, radius, radius);
}

// A polyline around a circle, `segments` long.
QPolygonF circle(QPointF centre, double radius, int segments, double from = 0.0, double to = 2 * PI)
{
    QPolygonF points;
    points.reserve(segments + 1);
    for (int i = 0; i <= segments; ++i) {
        const double a = from + (to - from) * i / segments;
        points << centre + QPointF(std::cos(a) * radius, std::sin(a) * radius);
    }
    return points;
}

// The outline of a line from `a` to `b` with round ends of radius `half`:
// filled, it costs a fraction of stroking the line with a round-capped pen.
QPolygonF capsule(QPointF a, QPointF b, double half)
{
    constexpr int END_STEPS = 6;
    const QPointF d = b - a;
    const double length = std::hypot(d.x(), d.y());
    const double angle = length > 1e-9 ? std::atan2(d.y(), d.x()) : 0.0;
    QPolygonF points;
    points.reserve(2 * (END_STEPS + 1));
    for (int i = 0; i <= END_STEPS; ++i) {
        const double t = angle - PI / 2 + PI * i / END_STEPS;
        points << b + QPointF(std::cos(t) * half, std::sin(t) * half);
    }
    for (int i = 0; i <= END_STEPS; ++i) {
        const double t = angle + PI / 2 + PI * i / END_STEPS;
        points << a + QPointF(std::cos(t) * half, std::sin(t) * half);
    }
    return points;
}

// The part of a convex outline between the rows `top` and `bottom`.
QPolygonF rows_of(const QPolygonF& outline, double top, double bottom)
{
    const auto cut = [](const QPolygonF& in, double y, bool keep_below) {
        QPolygonF out;
        out.reserve(in.size() + 2);
        const auto inside = [&](const QPointF& q) { return keep_below ? q.y() >= y : q.y() <= y; };
        for (int i = 0; i < in.size(); ++i) {
            const QPointF a = in[i], b = in[(i + 1) % in.size()];
            if (inside(a))
                out << a;
            if (inside(a) != inside(b)) {
                const double t = (y - a.y()) / (b.y() - a.y());
                out << QPointF(a.x() + t * (b.x() - a.x()), y);
            }
        }
        return out;
    };
    return cut(cut(outline, top, true), bottom, false);
}

} // namespace

const QStaticText& BattleSim::_text(const QString& text, const QFont& font) const
{
    const QString key = text + QChar(0) + QString::number(font.pixelSize());
    auto it = _texts.find(key);
    if (it == _texts.end()) {
        // Counts run down through many texts; a few hundred are plenty.
        if (_texts.size() > 400)
            _texts.clear();
        QStaticText laid_out(text);
        laid_out.setTextFormat(Qt::PlainText);
        laid_out.prepare(QTransform(), font);
        it = _texts.insert(key, laid_out);
    }
    return *it;
}

void BattleSim::_draw_text(QPainter& p, const QString& text, const QFont& font, double x, double baseline) const
{
    const QStaticText& laid_out = _text(text, font);
    p.setFont(font);
    p.drawStaticText(QPointF(x - laid_out.size().width() / 2.0, baseline - QFontMetricsF(font).ascent()), laid_out);
}

void BattleSim::_centred_line(QPainter& p, const QRectF& rect, double baseline, const QString& text, double size,
                              const QColor& colour, double opacity, const QString& tail) const
{
    const QFont font = Ui::font(700, false, size);
    const double room = std::max(0.0, rect.width() - 2 * pxf(NAME_MARGIN));
    QString shown = text + tail;
    if (_text(shown, font).size().width() > room) {
        const QFontMetricsF metrics(font);
        shown = metrics.elidedText(text, Qt::ElideRight, std::max(0.0, room - metrics.horizontalAdvance(tail))) + tail;
    }
    p.setPen(colour);
    p.setOpacity(opacity);
    _draw_text(p, shown, font, rect.center().x(), baseline);
}

// Grouped, else compact, else as a power of ten (a server's absurd count
// would not fit otherwise).
QString BattleSim::_count_text(double shown, const QFont& font, double room) const
{
    const double n = std::round(shown);
    for (const QString& digits : {Ui::format_num(n), Ui::format_num(n, true)}) {
        const QString text = QStringLiteral("×") + digits;
        if (_text(text, font).size().width() <= room)
            return text;
    }
    return QStringLiteral("×") + QString::number(n, 'e', 1).replace(QLatin1Char('.'), QLatin1Char(','))
                                     .replace(QStringLiteral("e+"), QStringLiteral("e"));
}

void BattleSim::paint(QPainter& p, const QRectF& rect) const
{
    paint_backdrop(p, rect);
    paint_scene(p, rect);
}

void BattleSim::paint_backdrop(QPainter& p, const QRectF& rect) const
{
    const double w = rect.width(), h = rect.height();
    p.save();
    p.fillRect(rect, SPACE);
    p.setRenderHint(QPainter::Antialiasing);

    // The defender's planet rising over the top edge.
    const QPointF c = rect.topLeft() + QPointF(0.5 * w, -0.55 * h);
    disc(p, c, 0.62 * h, PLANET, 1.0);
    disc(p, c + QPointF(-0.08 * w, -0.04 * h), 0.6 * h, PLANET_LIGHT, 1.0);
    p.setOpacity(1.0);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(RIM, pxf(4.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(circle(c, 0.62 * h, RIM_SEGMENTS, 0.0, PI));

    for (const Side side : {DEFENDER, ATTACKER}) {
        const QString hidden = _hidden[side] > 0
                                   ? QStringLiteral(" · +") + Ui::count_text_num(double(_hidden[side]), QStringLiteral("weiterer Typ"),
                                                                              QStringLiteral("weitere Typen"))
                                   : QString();
        const double baseline = rect.top() + (side == DEFENDER ? 0.075 : 0.95) * h + pxf(8);
        _centred_line(p, rect, baseline, side_name(side), 24, side == DEFENDER ? DEFENDER_NAME : ATTACKER_NAME, 1.0,
                      hidden);
    }
    p.restore();
}

void BattleSim::paint_scene(QPainter& p, const QRectF& rect) const { paint_scene(p, rect, QRectF()); }

void BattleSim::paint_scene(QPainter& p, const QRectF& rect, const QRectF& only) const
{
    const auto meets = [&only](const QRectF& area) { return only.isNull() || area.intersects(only); };
    const double w = rect.width(), h = rect.height();
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    for (int i = 0; i < int(_stars.size()); ++i) {
        const Star& s = _stars[i];
        if (meets(_star_area(rect, s)))
            disc(p, rect.topLeft() + QPointF(s.x * w, s.y * h), pxf(s.radius), Ui::WHITE, star_opacity(i));
    }
    for (const Side side : {DEFENDER, ATTACKER}) {
        for (const Group& g : _groups[side]) {
            if (meets(_group_area(rect, g, side)))
                _paint_group(p, rect, g, side);
        }
    }
    _paint_shots(p, rect, only);
    if (meets(_caption_area(rect)))
        _paint_caption(p, rect);
    p.restore();
}

// A star keeps its brightness for a step of 1 / TWINKLE_RATE seconds; the
// steps of the stars are staggered by 1 / STARS of a step.
double BattleSim::star_opacity(int index) const
{
    if (index < 0 || index >= int(_stars.size()))
        return 0.0;
    const double offset = double(index) / STARS;
    const double s = (std::floor(_twinkle * TWINKLE_RATE + offset) - offset) / TWINKLE_RATE;
    return 0.35 + 0.35 * std::sin(1.5 * s + 10.0 * _stars[index].phase);
}

QRectF BattleSim::_star_area(const QRectF& rect, const Star& s) const
{
    const QPointF at = rect.topLeft() + QPointF(s.x * rect.width(), s.y * rect.height());
    const double r = pxf(s.radius) + 2.0;
    return QRectF(at.x() - r, at.y() - r, 2 * r, 2 * r);
}

QString BattleSim::_group_label(const Group& g, const QFont& font, double room) const
{
    return g.alive() ? _count_text(g.shown, font, room) : QStringLiteral("vernichtet");
}

// The icon with its trailing copies and the label below; a few pixels more
// for antialiasing and rounding to whole pixels.
QRectF BattleSim::_group_area(const QRectF& rect, const Group& g, Side side) const
{
    const QPointF at = rect.topLeft() + g.pos * Ui::scale;
    const double e = pxf(g.icon);
    const double pad = 3.0;
    const double up = side == DEFENDER ? 0.74 * e : 0.5 * e;
    const double down = side == DEFENDER ? 0.5 * e : 0.74 * e;
    QRectF area(QPointF(at.x() - 0.8 * e - pad, at.y() - up - pad), QPointF(at.x() + 0.5 * e + pad, at.y() + down + pad));
    const QFont font = Ui::font(700, false, 19);
    const QStaticText& label = _text(_group_label(g, font, pxf(std::min(LABEL_BOX, g.room))), font);
    const double top = at.y() + e / 2.0 + pxf(LABEL_GAP) - QFontMetricsF(font).ascent();
    const double half = label.size().width() / 2.0;
    return area.united(QRectF(QPointF(at.x() - half - pad, top - pad),
                              QPointF(at.x() + half + pad, top + label.size().height() + pad)));
}

QRectF BattleSim::_beam_area(const QRectF& rect, const Beam& b) const
{
    const double k = Ui::scale;
    const double f = std::clamp(b.t / b.life, 0.0, 1.0);
    const QPointF from = rect.topLeft() + b.from * k, to = rect.topLeft() + b.to * k;
    const QPointF head = from + (to - from) * f;
    const QPointF tail = from + (to - from) * std::max(0.0, f - 0.35);
    const double half = pxf(9.0) / 2.0 + 2.0;
    return QRectF(head, tail).normalized().adjusted(-half, -half, half, half);
}

QRectF BattleSim::_spark_area(const QRectF& rect, const Spark& s, double ratio) const
{
    const double f = s.t / SPARK_LIFE;
    const double half = (pxf(6.0 + 10.0 * f) * ratio + 3.5) / ratio + 1.0;
    const QPointF at = rect.topLeft() + s.at * Ui::scale;
    return QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half);
}

QRectF BattleSim::_explosion_area(const QRectF& rect, const Explosion& e, double ratio) const
{
    if (e.t < 0.0)
        return {};
    const double f = e.t / EXPLOSION_LIFE;
    const double r = pxf(e.size * (0.4 + f)) * ratio;
    const double half = (1.25 * (r + 0.5) + pxf(1.5) * ratio + 4.0) / ratio + 1.0;
    const QPointF at = rect.topLeft() + e.at * Ui::scale;
    return QRectF(at.x() - half, at.y() - half, 2 * half, 2 * half);
}

QRectF BattleSim::_caption_area(const QRectF& rect) const
{
    const double middle = rect.top() + 0.5 * rect.height();
    return QRectF(rect.left(), middle - pxf(34) - 2.0, rect.width(), pxf(68) + 4.0);
}

void BattleSim::scene_pieces(const QRectF& rect, double ratio, std::vector<Piece>& fixed,
                             std::vector<QRectF>& flying) const
{
    fixed.clear();
    flying.clear();
    for (int i = 0; i < int(_stars.size()); ++i) {
        const double step = std::floor(_twinkle * TWINKLE_RATE + double(i) / STARS);
        fixed.push_back({_star_area(rect, _stars[i]), std::hash<double>{}(step)});
    }
    const QFont font = Ui::font(700, false, 19);
    for (const Side side : {DEFENDER, ATTACKER}) {
        for (const Group& g : _groups[side]) {
            size_t look = qHash(_group_label(g, font, pxf(std::min(LABEL_BOX, g.room))));
            look = look * 31 + std::hash<double>{}(g.flash);
            look = look * 31 + (g.alive() ? 1 : 0) + (g.has_icon ? 2 : 0);
            fixed.push_back({_group_area(rect, g, side), look});
        }
    }
    fixed.push_back({_caption_area(rect), qHash(caption()) * 31 + size_t(_state) * 7 + (round_count() > 0 ? 1 : 0)});
    for (const Beam& b : _beams)
        flying.push_back(_beam_area(rect, b));
    for (const Spark& s : _sparks)
        flying.push_back(_spark_area(rect, s, ratio));
    for (const Explosion& e : _explosions) {
        const QRectF area = _explosion_area(rect, e, ratio);
        if (!area.isNull())
            flying.push_back(area);
    }
}

//        ▢▢▣      copies trail left and away from the middle (defender up,
//        ×1.234   attacker down); the label's baseline e/2 + 22 below p
void BattleSim::_paint_group(QPainter& p, const QRectF& rect, const Group& g, Side side) const
{
    const QPointF at = rect.topLeft() + g.pos * Ui::scale;
    const double e = pxf(g.icon);
    const double base_opacity = g.alive() ? 1.0 : DEAD_OPACITY;
    if (g.has_icon) {
        const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
        const int pixels = std::max(1, int(std::lround(e * ratio)));
        QPixmap base = Ui::icon_pixmap(g.type, QSize(pixels, pixels), g.alive() ? Ui::WHITE : DEAD);
        QPixmap flash = g.flash > 0.0 ? Ui::icon_pixmap(g.type, QSize(pixels, pixels), FLASH) : QPixmap();
        base.setDevicePixelRatio(ratio);
        flash.setDevicePixelRatio(ratio);
        const double side_px = pixels / ratio;
        const double away = side == DEFENDER ? -1.0 : 1.0;
        const int copies = int(std::min<int64_t>(g.start, 3)) - 1;
        for (int k = copies; k >= 0; --k) {
            const QPointF centre = at + QPointF(-0.15 * e * k, away * 0.12 * e * k);
            // Whole pixels, so the cached icon is copied, not resampled.
            const QPointF corner(std::round(centre.x() - side_px / 2), std::round(centre.y() - side_px / 2));
            const double opacity = k == 0 ? 1.0 : COPY_OPACITY;
            p.setOpacity(base_opacity * opacity);
            p.drawPixmap(corner, base);
            if (!flash.isNull()) {
                p.setOpacity(g.flash * opacity);
                p.drawPixmap(corner, flash);
            }
        }
    }

    const QFont font = Ui::font(700, false, 19);
    const double room = pxf(std::min(LABEL_BOX, g.room));
    p.setPen(g.alive() ? Ui::WHITE : Ui::BAD);
    p.setOpacity(g.alive() ? 0.9 : 0.8);
    _draw_text(p, _group_label(g, font, room), font, at.x(),
               at.y() + e / 2.0 + pxf(LABEL_GAP));
}

// Beams run from their tail to their head: a glow 9 wide and a core 3 wide
// over it, both with round ends.
void BattleSim::_paint_shots(QPainter& p, const QRectF& rect, const QRectF& only) const
{
    const auto meets = [&only](const QRectF& area) { return only.isNull() || area.intersects(only); };
    const qreal ratio = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double k = Ui::scale;
    const QPointF origin = rect.topLeft();
    p.setPen(Qt::NoPen);
    const QRect base = (only.isNull() ? rect : only).toAlignedRect();
    for (const Beam& b : _beams) {
        const QRect area = _beam_area(rect, b).toAlignedRect() & base;
        if (area.isEmpty())
            continue;
        const double f = std::clamp(b.t / b.life, 0.0, 1.0);
        const QPointF from = origin + b.from * k, to = origin + b.to * k;
        const QPointF head = from + (to - from) * f;
        const QPointF tail = from + (to - from) * std::max(0.0, f - 0.35);
        const QColor colour = beam_colour(b.side);
        const QPolygonF glow = capsule(tail, head, pxf(9.0) / 2.0);
        const QPolygonF core = capsule(tail, head, pxf(3.0) / 2.0);
        // A few rows at a time: filled whole, a beam's spans were handed to
        // the raster engine's thread pool, and waking it cost more than the
        // filling. Cut at whole rows, every pixel gets the coverage of the
        // whole outline, once.
        for (int y = area.top() - area.top() % BEAM_ROWS; y <= area.bottom(); y += BEAM_ROWS) {
            const QPolygonF glow_rows = rows_of(glow, y, y + BEAM_ROWS);
            if (glow_rows.size() < 3)
                continue;
            p.setOpacity(0.25);
            p.setBrush(colour);
            p.drawPolygon(glow_rows);
            const QPolygonF core_rows = rows_of(core, y, y + BEAM_ROWS);
            if (core_rows.size() < 3)
                continue;
            p.setOpacity(1.0);
            p.setBrush(Ui::lightened(colour, 0.4));
            p.drawPolygon(core_rows);
        }
    }
    for (const Spark& s : _sparks) {
        if (!meets(_spark_area(rect, s, ratio)))
            continue;
        const double f = s.t / SPARK_LIFE;
        const QImage& look = _spark(s.side, pxf(6.0 + 10.0 * f) * ratio, ratio);
        const QPointF at = (origin + s.at * k) * ratio;
        const double half = look.width() / 2.0;  // device pixels
        // At a whole device pixel the picture is copied, not resampled.
        p.setOpacity(0.8 * (1.0 - f));
        p.drawImage(QPointF(std::round(at.x() - half), std::round(at.y() - half)) / ratio, look);
    }
    for (const Explosion& e : _explosions) {
        if (e.t < 0.0 || !meets(_explosion_area(rect, e, ratio)))
            continue;
        const double f = e.t / EXPLOSION_LIFE;
        const double r = pxf(e.size * (0.4 + f)) * ratio;  // device pixels
        const Burst& look = _burst(r, pxf(1.5) * ratio, ratio);
        const QPointF at = (origin + e.at * k) * ratio;
        const double half = look.picture.width() / 2.0;  // device pixels
        // At a whole device pixel and its own size the picture is copied;
        // scaled, it was filled span by span by the raster engine's thread
        // pool in every frame.
        p.setOpacity(1.0 - f);
        p.drawImage(QPointF(std::round(at.x() - half), std::round(at.y() - half)) / ratio, look.picture);
    }
}

// Orange disc r at 0.55, its pale core 0.6r at 0.8 and a white ring of
// 32 segments, 3 wide, at 1.25r at 0.5: shaping and filling three
// antialiased shapes per explosion and frame cost several times as much as
// drawing a picture of them. A fading explosion is the picture at a falling
// opacity. Pictures come in radii half a device pixel apart and are drawn
// at their own size (a growing explosion shows a score of them, each made
// once).
const BattleSim::Burst& BattleSim::_burst(double radius, double ring, double ratio) const
{
    const int bucket = std::clamp(int(std::lround(std::max(radius, 1.0) * 2.0)), 2, 8000);
    const qint64 key = (qint64(bucket) * 1'000'000 + std::clamp<qint64>(std::llround(ring * 100.0), 0, 999'999)) * 1000 +
                       std::clamp<qint64>(std::llround(ratio * 100.0), 1, 999);
    auto it = _bursts.find(key);
    if (it != _bursts.end())
        return *it;
    const double r = bucket / 2.0;
    const int side = 2 * int(std::ceil(1.25 * r + ring + 2.0));
    QImage img(side, side, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter into(&img);
        into.setRenderHint(QPainter::Antialiasing);
        const QPointF c(side / 2.0, side / 2.0);
        disc(into, c, r, FIRE_BALL, 0.55);
        disc(into, c, 0.6 * r, FIRE_CORE, 0.8);
        QPainterPath band;
        band.setFillRule(Qt::OddEvenFill);
        band.addPolygon(circle(c, 1.25 * r + ring, RING_SEGMENTS));
        band.addPolygon(circle(c, std::max(0.0, 1.25 * r - ring), RING_SEGMENTS));
        into.setOpacity(0.5);
        into.fillPath(band, Ui::WHITE);
    }
    img.setDevicePixelRatio(ratio);
    return *_bursts.insert(key, Burst{img, r});
}

// A spark is a disc that grows and fades: filled anew in every frame it was
// handed to the raster engine's thread pool, so it is a picture per half
// device pixel of radius, drawn at its opacity.
const QImage& BattleSim::_spark(Side side, double radius, double ratio) const
{
    const int half_steps = std::clamp(int(std::lround(radius * 2.0)), 1, 4000);
    const qint64 key = (qint64(side) * 1'000'000 + half_steps) * 1000 + std::clamp<qint64>(std::llround(ratio * 100.0), 1, 999);
    auto it = _sparks_made.find(key);
    if (it != _sparks_made.end())
        return *it;
    const double r = half_steps / 2.0;
    const int side_px = 2 * int(std::ceil(r + 1.5));
    QImage img(side_px, side_px, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    {
        QPainter into(&img);
        into.setRenderHint(QPainter::Antialiasing);
        disc(into, QPointF(side_px / 2.0, side_px / 2.0), r, beam_colour(side), 1.0);
    }
    img.setDevicePixelRatio(ratio);
    return *_sparks_made.insert(key, img);
}

void BattleSim::_paint_caption(QPainter& p, const QRectF& rect) const
{
    const double middle = rect.top() + 0.5 * rect.height();
    if (_state == State::Done) {
        p.setOpacity(0.55);
        p.fillRect(QRectF(rect.left(), middle - pxf(34), rect.width(), pxf(68)), Ui::BLACK);
        _centred_line(p, rect, middle + pxf(14), caption(), 34, is_draw() ? Ui::WARN : Ui::GOOD, 1.0);
    } else if (_state != State::Intro && round_count() > 0) {
        _centred_line(p, rect, middle + pxf(10), caption(), 26, Ui::WHITE, 0.8);
    } else {
        _centred_line(p, rect, middle + pxf(10), caption(), 24, Ui::WHITE, 0.7);
    }
}
