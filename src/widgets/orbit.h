#pragma once
// The orbit around the overview's planet: a tilted ellipse and a body on it,
// a small moon or a spinning station with solar wings and a blinking beacon.
// The overview lays two rings over each other, one behind the planet view
// and one in front of it; each draws only its own half of the ellipse and
// the body only while it is on that half, so the body passes behind the
// planet and in front of it.
//
// OrbitRing is the effect itself (advance + paint, no widget). Orbit is the
// thin widget that hosts it: transparent, pointer-transparent, and cheap per
// frame — it repaints only the small rectangle the body left and the one it
// moved to (a ring lies over the planet view and the starfield, which repaint
// under every pixel it repaints), and wants frames only while it is shown,
// in sight and moving.

#include "base/ticker.h"
#include "ui/palette.h"

#include <QColor>
#include <QPixmap>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QWidget>

class QPainter;

class OrbitRing {
public:
    static constexpr double TILT = -0.25;       // radians, screen y downward
    static constexpr int PATH_SEGMENTS = 96;

    QSizeF radius{250.0, 70.0};                 // half-axes, units
    double speed = 0.35;                        // radians of orbit per second
    QColor moon_color = Ui::rgba(0.80, 0.82, 0.90);
    bool front = true;                          // the near (lower) half, else the far one
    bool station = false;                       // a station instead of a moon
    double t = 0.0;                             // phase, radians

    void advance(double dt);
    // Paints this ring's half of the path and the body when it is on that
    // half, centred in `rect` (pixels); sizes are units through Ui::scale.
    // Only what the painter's clip lets through costs anything.
    void paint(QPainter& p, const QRectF& rect) const;
    // The two parts of paint: the path never changes, the body moves.
    void paint_path(QPainter& p, const QRectF& rect) const;
    void paint_body(QPainter& p, const QRectF& rect) const;

    // A point of the ellipse at angle `a`, tilted about the centre of `rect`.
    QPointF point_at(double a, const QRectF& rect) const;
    // Whether angle `a` lies on this ring's half.
    bool on_this_half(double a) const;
    // Whether the body is on this ring's half now.
    bool body_shown() const { return on_this_half(t); }
    QPointF body_at(const QRectF& rect) const { return point_at(t, rect); }
    // What the body paints now (glow, halo, wings and antialiasing
    // included), in pixels; empty while it is on the other half.
    QRectF body_bounds(const QRectF& rect) const;

private:
    double _body_size() const;
    void _paint_path(QPainter& p, const QRectF& rect) const;
    void _paint_moon(QPainter& p, QPointF at, double r) const;
    void _paint_station(QPainter& p, QPointF at, double r) const;
};

class Orbit : public QWidget {
    Q_OBJECT
public:
    explicit Orbit(QWidget* parent = nullptr);

    // The ring's fields; set them before the ring is shown (`setup` repaints
    // a shown one).
    OrbitRing& ring() { return _ring; }
    const OrbitRing& ring() const { return _ring; }
    void setup(bool front, bool station);

    double phase() const { return _ring.t; }
    // Whether it holds frames of the FrameClock now.
    bool wants_frames() const;
    // The rectangle the last frame asked to repaint (empty when none).
    QRect last_dirty() const { return _dirty; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _on_frame(double dt);
    bool _in_sight() const;
    void _update_frames();
    // The body's rectangle in whole pixels, grown by a pixel for rounding.
    QRect _body_rect() const;

    OrbitRing _ring;
    // The path, drawn once per size: stroking it again under every small
    // repaint of the body would cost more than the body itself.
    QPixmap _path;
    QString _path_key;
    QRect _body;   // what the body covered when last painted or asked for
    QRect _dirty;
    // Shown but out of sight: nothing says when a scroll brings it back, so
    // it looks again now and then.
    Ticker _look_again;
};
