/*
 * Paints a title twice over: a blurred copy in the glow colour, then the crisp text above it.
 * paintEvent asks _glow_image for the blurred copy, which is rendered anew only when the widget's
 * size in device pixels differs from the cached one or a font change has dropped the cache. Both
 * drawings use the same font, rectangle and alignment, which keeps the glow exactly behind the
 * letters.
 */
#include "screens/entry/glow_title.h"

#include "ui/ui.h"

#include <QEvent>
#include <QPainter>

#include <algorithm>
#include <vector>

namespace {

// One box-blur pass over a premultiplied ARGB32 image, along rows or columns.
// Three passes approximate a Gaussian; premultiplied channels can be averaged
// one by one without fringes.
void box_pass(QImage& image, int radius, bool along_rows)
{
    // Each line is copied out first, so the averages read the old pixels and not those already
    // written. A running sum then slides along it, which keeps the cost per pixel the same for any
    // radius.
    const int w = image.width();
    const int h = image.height();
    const int lines = along_rows ? h : w;
    const int length = along_rows ? w : h;
    const int window = 2 * radius + 1;
    std::vector<QRgb> line(static_cast<size_t>(length));
    for (int l = 0; l < lines; ++l) {
        for (int i = 0; i < length; ++i)
            line[size_t(i)] = along_rows ? reinterpret_cast<const QRgb*>(image.constScanLine(l))[i]
                                         : reinterpret_cast<const QRgb*>(image.constScanLine(i))[l];
        int sum[4] = {0, 0, 0, 0};
        auto add = [&](int i, int sign) {
            // Pixels beyond the edge count as transparent: they add nothing, yet the divisor stays
            // the full window, so the glow fades out at the border.
            if (i < 0 || i >= length)
                return;
            const QRgb c = line[size_t(i)];
            sum[0] += sign * qAlpha(c);
            sum[1] += sign * qRed(c);
            sum[2] += sign * qGreen(c);
            sum[3] += sign * qBlue(c);
        };
        // Starts one pixel short, as the loop adds the last one. With radius 2 this covers -2 to
        // 1; at i = 0 pixel 2 joins, five pixels are averaged, then -2 leaves.
        for (int i = -radius; i < radius; ++i)
            add(i, 1);
        for (int i = 0; i < length; ++i) {
            add(i + radius, 1);
            // Dividing all four sums by the same window keeps each colour at or below its alpha,
            // as the premultiplied format demands.
            const QRgb out = qRgba(sum[1] / window, sum[2] / window, sum[3] / window, sum[0] / window);
            if (along_rows)
                reinterpret_cast<QRgb*>(image.scanLine(l))[i] = out;
            else
                reinterpret_cast<QRgb*>(image.scanLine(i))[l] = out;
            add(i - radius, -1);
        }
    }
}

} // namespace

GlowTitle::GlowTitle(const QString& text, double size, const QColor& colour, const QColor& glow,
                     double glow_radius, QWidget* parent)
    : QWidget(parent)
    , _text(text)
    , _colour(colour)
    , _glow(glow)
    , _glow_radius(glow_radius)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    QFont f = Ui::font(900, true, size);
    f.setLetterSpacing(QFont::AbsoluteSpacing, Ui::pxf(size * 0.12));
    setFont(f);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

int GlowTitle::_pad() const
{
    // Matches the reach of the blur: three passes of half the glow radius spread 1.5 times that
    // radius. For 16 units that is 24 on each side.
    return Ui::px(_glow_radius * 1.5);
}

QSize GlowTitle::sizeHint() const
{
    const QFontMetrics fm(font());
    const int pad = _pad();
    return {fm.horizontalAdvance(_text) + 2 * pad, fm.height() + 2 * pad};
}

QSize GlowTitle::minimumSizeHint() const
{
    return sizeHint();
}

void GlowTitle::changeEvent(QEvent* e)
{
    // A new font can leave the widget's size unchanged, which the size check in _glow_image would
    // not notice.
    if (e->type() == QEvent::FontChange)
        _cache = QImage();
    QWidget::changeEvent(e);
}

const QImage& GlowTitle::_glow_image()
{
    const qreal dpr = devicePixelRatioF();
    const QSize pixels = (QSizeF(size()) * dpr).toSize();
    if (_cache.size() == pixels && !_cache.isNull())
        return _cache;
    _cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
    _cache.fill(Qt::transparent);
    // Without any pixels the image is null and cannot be painted on.
    if (pixels.isEmpty())
        return _cache;
    // Set before painting, so the painter works in the widget's logical coordinates while the
    // image holds device pixels.
    _cache.setDevicePixelRatio(dpr);
    {
        QPainter p(&_cache);
        p.setRenderHint(QPainter::TextAntialiasing);
        p.setFont(font());
        p.setPen(_glow);
        p.drawText(QRectF(rect()), Qt::AlignCenter, _text);
    }
    // Half the glow radius in device pixels, at least 1 so that a tiny radius still blurs.
    const int radius = std::max(1, int(Ui::pxf(_glow_radius) * dpr / 2.0));
    for (int i = 0; i < 3; ++i) {
        box_pass(_cache, radius, true);
        box_pass(_cache, radius, false);
    }
    return _cache;
}

void GlowTitle::paintEvent(QPaintEvent*)
{
    const QImage& glow = _glow_image();
    QPainter p(this);
    p.setRenderHint(QPainter::TextAntialiasing);
    // Drawn twice: one blurred copy alone reads too faint against the stars.
    p.drawImage(QPointF(0, 0), glow);
    p.drawImage(QPointF(0, 0), glow);
    p.setFont(font());
    p.setPen(_colour);
    p.drawText(QRectF(rect()), Qt::AlignCenter, _text);
}
