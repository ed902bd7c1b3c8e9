#include "ui/box.h"

#include "ui/ui.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>
#include <vector>

namespace Ui {

Box Box::with_fill(const QColor& c) const
{
    Box b = *this;
    b.fill = c;
    return b;
}

Box Box::with_radius(double r) const
{
    Box b = *this;
    b.radius = r;
    return b;
}

Box Box::with_margin(double all) const
{
    return with_margin(QMarginsF(all, all, all, all));
}

Box Box::with_margin(const QMarginsF& m) const
{
    Box b = *this;
    b.margin = m;
    return b;
}

Box Box::with_border(const QColor& c, double width) const
{
    Box b = *this;
    b.border = c;
    b.border_width = width;
    return b;
}

Box Box::with_shadow(const QColor& c, double size) const
{
    Box b = *this;
    b.shadow = c;
    b.shadow_size = size;
    return b;
}

static QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2.0);
    path.addRoundedRect(r, rr, rr);
    return path;
}

namespace {

int glow_renders = 0;

// The glow around a box of `inner` size: rings of one pixel, each a little
// wider and fainter than the last, drawn only outside the box so a
// translucent fill is not darkened.
QPixmap render_glow(const QSizeF& inner, double radius, const QColor& colour, int rings, qreal dpr)
{
    ++glow_renders;
    const QSizeF outer_size(inner.width() + 2 * rings, inner.height() + 2 * rings);
    QImage image((outer_size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter ip(&image);
    ip.setRenderHint(QPainter::Antialiasing, true);
    const QRectF local(rings, rings, inner.width(), inner.height());
    const double base = colour.alphaF();
    QPainterPath in = rounded(local, radius);
    for (int i = 1; i <= rings; ++i) {
        const double t = static_cast<double>(i - 1) / rings;
        const double falloff = (1.0 - t) * (1.0 - t);
        const QPainterPath out = rounded(local.adjusted(-i, -i, i, i), radius + i);
        QPainterPath ring = out;
        ring.addPath(in);
        ring.setFillRule(Qt::OddEvenFill);
        ip.fillPath(ring, at_alpha(colour, base * falloff * 0.55));
        in = out;
    }
    ip.end();
    return QPixmap::fromImage(std::move(image));
}

// One side of the nine-slice, in device pixels. Where the side is long
// enough, the glow is kept for a shorter box of the same sub-pixel phase
// (so the far corner lands on the same pixels as a glow of the box's own
// size would) and its middle column is stretched by `shift`; else it is kept
// at the box's own length.
struct Side {
    bool stretch = false;
    double kept = 0.0; // length of the box the glow is kept for, pixels
    int corner = 0;
    int shift = 0;
};

Side side(double length, double radius, int rings, qreal dpr)
{
    // Every ring curves within rings + radius of the outer edge; a pixel
    // more on each side keeps the stretched column clear of the curves.
    const int corner = static_cast<int>(std::ceil((rings + radius) * dpr)) + 1;
    const double shortest = (corner + 2) / dpr - rings + radius;
    if (length < shortest)
        return {false, length, 0, 0};
    const int shift = static_cast<int>(std::floor((length - shortest) * dpr));
    return {true, length - shift / dpr, corner, shift};
}

// Source and target spans of the pieces along one side, device pixels.
struct Piece {
    int from, from_len, to, to_len;
    bool middle;
};

std::vector<Piece> pieces(const Side& s, int source_len)
{
    if (!s.stretch)
        return {{0, source_len, 0, source_len, false}};
    const int c = s.corner;
    const int far = source_len - c - 1;
    return {{0, c, 0, c, false}, {c, 1, c, 1 + s.shift, true}, {c + 1, far, c + 1 + s.shift, far, false}};
}

} // namespace

int shadow_renders()
{
    return glow_renders;
}

// The rings are many anti-aliased fills and a screen repaints dozens of
// boxes, so a glow is rendered once and kept. Kept whole it would be as
// large as its panel (a long list made images of hundreds of megabytes that
// no cache held), so it is kept as a nine-slice: the corners, where the rings
// curve, and one column of each side between them, stretched to the box.
static void paint_shadow(QPainter& p, const QRectF& rect, double radius, const Box& box)
{
    const int rings = static_cast<int>(std::ceil(pxf(box.shadow_size)));
    if (rings <= 0 || box.shadow.alpha() == 0)
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const double r = std::clamp(radius, 0.0, std::min(rect.width(), rect.height()) / 2.0);
    const Side across = side(rect.width(), r, rings, dpr);
    const Side down = side(rect.height(), r, rings, dpr);
    const QString key = QStringLiteral("ui-glow:%1x%2:%3:%4:%5:%6")
                            .arg(across.kept, 0, 'f', 2)
                            .arg(down.kept, 0, 'f', 2)
                            .arg(r, 0, 'f', 2)
                            .arg(box.shadow.rgba64().toArgb32(), 0, 16)
                            .arg(rings)
                            .arg(dpr, 0, 'f', 2);
    QPixmap pix;
    if (!QPixmapCache::find(key, &pix)) {
        pix = render_glow(QSizeF(across.kept, down.kept), r, box.shadow, rings, dpr);
        QPixmapCache::insert(key, pix);
    }
    const QPointF origin = rect.topLeft() - QPointF(rings, rings);
    const std::vector<Piece> xs = pieces(across, pix.width());
    const std::vector<Piece> ys = pieces(down, pix.height());
    p.save();
    // Pieces meet on whole pixels: blended edges would show as seams.
    p.setRenderHint(QPainter::Antialiasing, false);
    p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (const Piece& y : ys)
        for (const Piece& x : xs) {
            if (x.middle && y.middle)
                continue; // inside the box the glow is clear
            p.drawPixmap(QRectF(origin + QPointF(x.to, y.to) / dpr, QSizeF(x.to_len, y.to_len) / dpr), pix,
                         QRectF(x.from, y.from, x.from_len, y.from_len));
        }
    p.restore();
}

void paint_box(QPainter& p, const QRectF& rect, const Box& box)
{
    if (rect.width() <= 0 || rect.height() <= 0)
        return;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double radius = pxf(box.radius);
    paint_shadow(p, rect, radius, box);
    if (box.fill.alpha() > 0)
        p.fillPath(rounded(rect, radius), box.fill);
    if (box.border_width > 0 && box.border.alpha() > 0) {
        const double w = std::max(1.0, pxf(box.border_width));
        const double half = w / 2.0;
        QPen pen(box.border, w);
        pen.setJoinStyle(Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPath(rounded(rect.adjusted(half, half, -half, -half), std::max(0.0, radius - half)));
    }
    p.restore();
}

double shadow_bleed(const Box& box)
{
    if (box.shadow_size <= 0 || box.shadow.alpha() == 0)
        return 0.0;
    return std::round(pxf(box.shadow_size) * 0.5);
}

QRectF box_rect(const QRectF& widget_rect, const Box& box)
{
    const double b = shadow_bleed(box);
    return widget_rect.adjusted(b, b, -b, -b);
}

QMargins content_margins(const Box& box)
{
    const int b = static_cast<int>(shadow_bleed(box));
    return QMargins(px(box.margin.left()) + b, px(box.margin.top()) + b,
                    px(box.margin.right()) + b, px(box.margin.bottom()) + b);
}

} // namespace Ui
