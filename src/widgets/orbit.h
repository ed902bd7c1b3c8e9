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
// frame (a ring lies over the planet view and the starfield, which repaint
// under every pixel it repaints):
//  - the body is drawn from pictures made once per size step (a quarter of
//    a pixel of its radius), at whole pixels: a moon whole; a station's
//    halo, wings, ring and hub (its 24-point ring is round to a tenth of a
//    pixel, so it looks the same at every turn). Only the spokes and the
//    beacon are drawn live, being thin. Filling the antialiased discs anew
//    every frame handed each one to the raster engine's thread pool;
//  - a frame repaints only when the picture changes (the body reached
//    another pixel or size step, a spoke's tip moved MIN_SPOKE_STEP, the
//    beacon blinked), and then only the rectangle the body left and the one
//    it moved to;
//  - it wants frames only while it is shown, in sight and moving.

#include "base/ticker.h"
#include "ui/palette.h"

#include <QColor>
#include <QHash>
#include <QImage>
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
    // included), in pixels; empty while it is on the other half. A body
    // painted at the nearest whole pixel stays inside it too.
    QRectF body_bounds(const QRectF& rect) const;

    // The body's size r now (9 to 17 units).
    double body_size() const { return _body_size(); }
    // The parts of a body of size r that do not turn, centred on `at`: a
    // moon whole, a station's halo, wings and ring (`hub` false) or its hub.
    void paint_still_part(QPainter& p, QPointF at, double r, bool hub) const;
    // What turns with the spin angle: a station's spokes and its beacon
    // (nothing for a moon).
    void paint_spokes(QPainter& p, QPointF at, double r, double spin) const;
    void paint_beacon(QPainter& p, QPointF at, double r, double spin) const;
    // Whether the beacon is lit now.
    bool beacon_lit() const;

private:
    double _body_size() const;
    void _paint_path(QPainter& p, const QRectF& rect) const;
    void _paint_moon(QPainter& p, QPointF at, double r) const;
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

    // Pixels a spoke's tip moves before the station is repainted.
    static constexpr double MIN_SPOKE_STEP = 0.5;

    double phase() const { return _ring.t; }
    // How many body pictures were made (one per size step, kept).
    int pictures_made() const { return _pictures_made; }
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
    // What the picture of the body shows: the whole pixel it is centred on,
    // its size step, the spokes' step and the beacon. Equal looks paint the
    // same pixels.
    struct Look {
        bool shown = false;
        QPoint centre;     // device pixels
        int size_step = 0;
        int spin_step = 0;
        bool beacon = false;
        bool operator==(const Look&) const = default;
    };
    Look _look_now() const;
    double _spin_of(const Look& look) const;
    double _size_of(const Look& look) const;
    // The pictures of one size step: the still parts under the spokes and the hub over them.
    struct Pictures {
        QImage under, hub;
        QPointF origin;  // where the body's centre lies in them (device pixels)
    };
    const Pictures& _pictures(const Look& look) const;

    QRect _body;   // what the body covered when last painted or asked for
    QRect _dirty;
    Look _shown;   // what the last repaint asked for shows
    mutable QHash<int, Pictures> _made;
    mutable QString _made_key;
    mutable int _pictures_made = 0;
    // Shown but out of sight: nothing says when a scroll brings it back, so
    // it looks again now and then.
    Ticker _look_again;
};
