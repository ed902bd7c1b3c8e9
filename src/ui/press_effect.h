#pragma once
// The look of a press: the widget's whole rendering, its children included,
// drawn scaled about its centre. press_fx puts it on a widget for the length
// of the effect only: a graphics effect renders its widget through an
// offscreen pixmap on every paint.
//
// The parent paints nothing under an opaque child (autoFillBackground,
// WA_OpaquePaintEvent), so such a child would leave its unscaled edge
// showing around the shrunk face; button faces are drawn transparent.

#include <QGraphicsEffect>

namespace Ui {

class PressEffect : public QGraphicsEffect {
    Q_OBJECT
    Q_PROPERTY(double scale READ scale WRITE set_scale)
public:
    explicit PressEffect(QObject* parent = nullptr);

    double scale() const { return _scale; }
    void set_scale(double s);

protected:
    void draw(QPainter* painter) override;

private:
    double _scale = 1.0;
};

} // namespace Ui
