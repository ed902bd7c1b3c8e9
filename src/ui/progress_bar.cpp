/*
 * Paints a background box over the whole widget, then a fill box over the value's share of the
 * width. The setters store what they are given and schedule a repaint. The fill colour lives
 * inside the fill box, so set_fill_box also replaces a colour set earlier.
 */
#include "ui/progress_bar.h"

#include "ui/ui.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace Ui {

ProgressBar::ProgressBar(double value, const QColor& colour, double height, QWidget* parent)
    : QWidget(parent), _height(height)
{
    _background = box(at_alpha(BLACK, 0.45), 6, 0);
    _fill = box(colour, std::floor(height / 2.0), 0);
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setMinimumHeight(px(height));
    set_value(value);
}

void ProgressBar::set_value(double v)
{
    // NaN is caught first because std::clamp would return it, and NaN never equals the stored
    // value.
    const double clamped = std::isnan(v) ? 0.0 : std::clamp(v, 0.0, 1.0);
    if (clamped == _value)
        return;
    _value = clamped;
    update();
}

void ProgressBar::set_colour(const QColor& c)
{
    _fill.fill = c;
    update();
}

void ProgressBar::set_background_box(const Box& b)
{
    _background = b;
    update();
}

void ProgressBar::set_fill_box(const Box& b)
{
    _fill = b;
    update();
}

QSize ProgressBar::sizeHint() const
{
    return QSize(px(200), px(_height));
}

QSize ProgressBar::minimumSizeHint() const
{
    return QSize(px(_height), px(_height));
}

void ProgressBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRectF r = rect();
    paint_box(p, r, _background);
    if (_value <= 0.0)
        return;
    // A sliver narrower than its rounded ends would draw as a blob; clip a
    // full-height pill instead so small values still read as a start.
    QRectF fill = r;
    fill.setWidth(r.width() * _value);
    p.save();
    p.setClipRect(fill);
    QRectF pill = fill;
    // At 200 by 12 and a value of 0.02 the fill is 4 wide: the pill is drawn 12 wide and the clip
    // shows its first 4.
    pill.setWidth(std::max(fill.width(), std::min(r.width(), r.height())));
    paint_box(p, pill, _fill);
    p.restore();
}

} // namespace Ui
