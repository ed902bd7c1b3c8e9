#include "ui/slider.h"

#include "ui/ui.h"

#include <QImage>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace Ui {

Slider::Slider(int minimum, int maximum, int step, QWidget* parent) : QSlider(Qt::Horizontal, parent)
{
    setRange(minimum, std::max(minimum, maximum));
    set_step(step);
    setMinimumHeight(px(44));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Not Qt's wheel focus: a wheel that passes over the slider while the
    // player scrolls must neither focus it nor move it.
    setFocusPolicy(Qt::StrongFocus);
    // Dragging sets the position before the value follows; snapping it here
    // means no value off the step grid is ever emitted.
    connect(this, &QAbstractSlider::actionTriggered, this, [this](int) {
        const int s = snapped(sliderPosition());
        if (s != sliderPosition())
            setSliderPosition(s);
    });
    connect(this, &QAbstractSlider::sliderPressed, this, &Slider::drag_started);
    connect(this, &QAbstractSlider::sliderReleased, this, &Slider::drag_ended);
}

void Slider::set_step(int step)
{
    _step = std::max(1, step);
    setSingleStep(_step);
    setPageStep(_step);
}

int Slider::snapped(int v) const
{
    const double steps = std::round(static_cast<double>(v - minimum()) / _step);
    const qint64 on_grid = minimum() + static_cast<qint64>(steps) * _step;
    return static_cast<int>(std::clamp<qint64>(on_grid, minimum(), maximum()));
}

void Slider::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QSlider::wheelEvent(event);
}

QImage slider_knob(const QColor& colour)
{
    constexpr int SIZE = 44;
    const double c = (SIZE - 1) / 2.0;
    const QColor rim = darkened(colour, 0.35);
    QImage img(SIZE, SIZE, QImage::Format_ARGB32);
    for (int y = 0; y < SIZE; ++y) {
        for (int x = 0; x < SIZE; ++x) {
            const double r = std::hypot(x - c, y - c);
            const double alpha = std::clamp(c - r, 0.0, 1.0);
            QColor px = r < c - 3 ? colour : rim;
            px.setAlphaF(static_cast<float>(alpha * colour.alphaF()));
            img.setPixelColor(x, y, px);
        }
    }
    return img;
}

} // namespace Ui
