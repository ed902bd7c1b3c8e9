#pragma once
// A continuous progress bar over 0..1: a background box and a fill box whose
// width follows the value. No text.

#include "ui/box.h"

#include <QWidget>

namespace Ui {

class ProgressBar : public QWidget {
    Q_OBJECT
public:
    // height in units.
    explicit ProgressBar(double value = 0.0, const QColor& colour = ACCENT, double height = 12,
                         QWidget* parent = nullptr);

    // Clamped to 0..1; NaN counts as 0.
    void set_value(double v);
    double value() const { return _value; }
    void set_colour(const QColor& c);
    QColor colour() const { return _fill.fill; }

    void set_background_box(const Box& b);
    void set_fill_box(const Box& b);
    const Box& background_box() const { return _background; }
    const Box& fill_box() const { return _fill; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent*) override;

private:
    double _value = 0.0;
    double _height;
    Box _background;
    Box _fill;
};

} // namespace Ui
