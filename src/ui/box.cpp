#include "ui/box.h"

#include "ui/ui.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPixmapCache>

#include <algorithm>
#include <cmath>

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

// The glow: rings of one pixel, each a little wider and fainter than the last,
// drawn only outside the box so a translucent fill is not darkened. The rings
// are many anti-aliased fills, and a screen repaints dozens of boxes of a few
// sizes, so each look is drawn once into a cached pixmap.
static void paint_shadow(QPainter& p, const QRectF& rect, double radius, const Box& box)
{
    const int rings = static_cast<int>(std::ceil(pxf(box.shadow_size)));
    if (rings <= 0 || box.shadow.alpha() == 0)
        return;
    const qreal dpr = p.device() ? p.device()->devicePixelRatioF() : 1.0;
    const QSizeF size = rect.size();
    const QString key = QStringLiteral("ui-shadow:%1x%2:%3:%4:%5:%6")
                            .arg(size.width(), 0, 'f', 2)
                            .arg(size.height(), 0, 'f', 2)
                            .arg(radius, 0, 'f', 2)
                            .arg(box.shadow.rgba64().toArgb32(), 0, 16)
                            .arg(rings)
                            .arg(dpr, 0, 'f', 2);
    QPixmap pix;
    if (!QPixmapCache::find(key, &pix)) {
        const QSizeF outer_size(size.width() + 2 * rings, size.height() + 2 * rings);
        QImage image((outer_size * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
        image.setDevicePixelRatio(dpr);
        image.fill(Qt::transparent);
        QPainter ip(&image);
        ip.setRenderHint(QPainter::Antialiasing, true);
        const QRectF local(rings, rings, size.width(), size.height());
        const double base = box.shadow.alphaF();
        QPainterPath inner = rounded(local, radius);
        for (int i = 1; i <= rings; ++i) {
            const double t = static_cast<double>(i - 1) / rings;
            const double falloff = (1.0 - t) * (1.0 - t);
            const QPainterPath outer = rounded(local.adjusted(-i, -i, i, i), radius + i);
            QPainterPath ring = outer;
            ring.addPath(inner);
            ring.setFillRule(Qt::OddEvenFill);
            ip.fillPath(ring, at_alpha(box.shadow, base * falloff * 0.55));
            inner = outer;
        }
        ip.end();
        pix = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, pix);
    }
    p.drawPixmap(rect.topLeft() - QPointF(rings, rings), pix);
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
