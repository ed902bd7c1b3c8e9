#pragma once
// The anomaly of a galaxy slot row: its icon turning about its centre, one
// turn in TURN_SECONDS. It wants frames only while shown and in sight (not
// scrolled out, not under a sheet), and repaints only once its corners have
// moved half a pixel.

#include "base/ticker.h"

#include <QColor>
#include <QString>
#include <QWidget>

class AnomalyIcon : public QWidget {
    Q_OBJECT
public:
    static constexpr double TURN_SECONDS = 6.0;
    // Pixels the icon's corners move before it is repainted.
    static constexpr double MIN_STEP = 0.5;

    // `size`: the square it turns in, units; the icon fits it at any angle.
    explicit AnomalyIcon(double size, const QColor& tint = QColor(), QWidget* parent = nullptr);

    // Radians, 0 to 2π; the painted angle may lag it by less than MIN_STEP.
    double angle() const { return _angle; }
    double painted_angle() const { return _painted; }
    bool wants_frames() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _on_frame(double dt);
    bool _in_sight() const;
    void _update_frames();
    QRectF _icon_rect() const;

    double _size;
    QColor _tint;
    double _angle = 0.0;
    double _painted = 0.0;
    Ticker _look_again;
};
