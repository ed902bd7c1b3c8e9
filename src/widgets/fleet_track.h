#pragma once
// The strip in a fleet card that shows where a fleet is between its origin
// (A, left) and its target (B, right): a dashed route, a solid line from A
// to the ship, the two end points, and a small ship with a pulsing glow and
// an exhaust flame, placed by the server clock. A returning fleet flies the
// same route backwards.
//
// FleetTrackPainter is the effect itself (a moment + paint, no widget). Its
// step is a moment of the server clock rather than a frame's dt: frames stop
// while the track is out of sight, and a fleet must be where the server says
// when it comes back. FleetTrack is the thin widget that hosts it: cheap per
// frame, because a fleet screen shows many tracks at once —
//  - the dashed route is drawn once per size and colour into a cached
//    pixmap of the thin band it runs in;
//  - a frame repaints only the rectangle the ship (glow and flame included)
//    covered before and covers now, which holds the stretch of solid line
//    it grew or shrank by;
//  - it repaints only when that shows: the ship moved half a pixel or the
//    glow's alpha moved by MIN_GLOW_STEP, so a fleet that takes hours
//    repaints for its pulse only, about 12 times a second, in small even
//    steps; the glow is a picture drawn at its alpha;
//  - it wants frames only while shown, in sight (not scrolled out, not under
//    a sheet) and not yet back at the end of its flight.

#include "base/ticker.h"
#include "ui/palette.h"

#include <QColor>
#include <QImage>
#include <QPixmap>
#include <QPointF>
#include <QRect>
#include <QRectF>
#include <QRgba64>
#include <QSize>
#include <QWidget>

class QPainter;

class FleetTrackPainter {
public:
    static constexpr double END_INSET = 14.0;   // units from each side to A and B
    static constexpr double HEIGHT = 40.0;      // units, the strip's minimum height

    // Unix seconds on the server clock. `back_at` equals `arrive` for a
    // fleet without a return flight.
    double depart = 0.0;
    double arrive = 0.0;
    double back_at = 0.0;
    bool returning = false;
    QColor color = Ui::ACCENT;
    // The moment painted.
    double now = 0.0;

    // Where the ship is at `at`: 0 at A, 1 at B.
    double progress_at(double at) const;
    double progress() const { return progress_at(now); }
    // +1 flying towards B, -1 flying back towards A.
    int direction() const { return returning ? -1 : 1; }
    // The moment after which nothing moves any more: arrival for a fleet
    // without a return, else the return (or, outbound, the arrival when a
    // return lies before it).
    double finished_at() const;
    bool over() const { return now >= finished_at(); }
    // The glow's alpha at `at`; every track pulses in the same phase.
    double glow_alpha_at(double at) const;
    double glow_alpha() const { return glow_alpha_at(now); }

    QPointF start_point(const QRectF& rect) const;  // A
    QPointF end_point(const QRectF& rect) const;    // B
    QPointF ship_at(const QRectF& rect, double at) const;
    QPointF ship(const QRectF& rect) const { return ship_at(rect, now); }
    // What the ship, its glow and its flame paint at `at` (antialiasing
    // included), in rect's coordinates.
    QRectF ship_bounds_at(const QRectF& rect, double at) const;
    QRectF ship_bounds(const QRectF& rect) const { return ship_bounds_at(rect, now); }

    // Everything, in drawing order. Sizes are units through Ui::scale.
    void paint(QPainter& p, const QRectF& rect) const;
    // The two parts of paint: the dashed route never changes; the rest
    // moves. `area` limits what the moving part draws (a repaint's rect);
    // an empty one draws all.
    void paint_route(QPainter& p, const QRectF& rect) const;
    void paint_moving(QPainter& p, const QRectF& rect, const QRectF& area = {}) const;

private:
    // The glow at full strength, made once per size and colour: the pulse
    // draws it at its alpha, so no antialiased disc is filled per frame.
    const QImage& _glow_picture(double ratio) const;
    mutable QImage _glow;
    mutable QString _glow_key;
};

class FleetTrack : public QWidget {
    Q_OBJECT
public:
    // Steps of the glow's alpha (it swings between 0.18 and 0.30) smaller
    // than this are not repainted: a step of 0.02 over the faint glow does
    // not show as a step.
    static constexpr double MIN_GLOW_STEP = 0.02;
    // Pixels the ship moves before it is repainted.
    static constexpr double MIN_MOVE = 0.5;

    explicit FleetTrack(QWidget* parent = nullptr);

    // The flight, in Unix seconds of the server clock. Non-finite times
    // count as 0. Setting what it already shows changes nothing.
    void set(double depart, double arrive, double back_at, bool returning, const QColor& color);

    const FleetTrackPainter& track() const { return _track; }
    // Whether it holds frames of the FrameClock now.
    bool wants_frames() const;
    // The rectangle the last frame asked to repaint (empty when none).
    QRect last_dirty() const { return _dirty; }
    // How often the cached route was drawn.
    int route_builds() const { return _route_builds; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _on_frame();
    bool _in_sight() const;
    void _update_frames();
    // Whether the moment `at` looks different from the one painted.
    bool _shows_change(double at) const;
    // Moves the painted moment to `at` and repaints what changed.
    void _show(double at);
    QRect _ship_rect() const;

    // What the cached route was drawn for.
    struct RouteKey {
        QSize size;
        qreal ratio = 0.0;
        double scale = 0.0;
        QRgba64 colour{};
        bool operator==(const RouteKey&) const = default;
    };

    FleetTrackPainter _track;
    QPixmap _route;
    RouteKey _route_key;
    int _route_builds = 0;
    QRect _ship;   // what the ship covered when last painted or asked for
    QRect _dirty;
    // Shown but out of sight: nothing says when a scroll brings it back, so
    // it looks again now and then.
    Ticker _look_again;
};
