#pragma once
// Themed horizontal slider with a step grid. A press on the track jumps to
// that value at once (valueChanged before drag_started), a drag moves it.
// The wheel moves it only while it has focus (from a click or Tab); over an
// unfocused slider the wheel passes on and scrolls what lies below it.

#include <QSlider>

namespace Ui {

class Slider : public QSlider {
    Q_OBJECT
public:
    explicit Slider(int minimum = 0, int maximum = 100, int step = 1, QWidget* parent = nullptr);

    void set_step(int step);
    int step() const { return _step; }
    int snapped(int v) const;

signals:
    void drag_started();
    void drag_ended();

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    int _step = 1;
};

// The knob image (44 x 44 pixels): a disc of `colour` with a one-pixel soft
// edge and a rim about three pixels wide darkened by 0.35.
QImage slider_knob(const QColor& colour);

} // namespace Ui
