#pragma once
// The star of the galaxy view, drawn above its slot rows: a soft halo of ten
// circles, a bright disc with a pale core, and eight rays that turn slowly
// (a turn in about 42 s) while each flickers in length on its own phase.
// Halo, disc and core pulse gently; the rays do not. The hue comes from the
// system number, so neighbouring systems have differently tinted suns.
//
// SunPainter is the effect itself (advance + paint, no widget). Sun is the
// thin widget that hosts it, cheap per frame:
//  - halo, disc and core change only with the pulse: the pulse is shown in
//    steps that move the halo's edge by MIN_STEP pixels, and each step is a
//    picture made the first time it shows and kept (about twenty for a
//    size), so a pulse repaints the star from pictures and never fills its
//    ten antialiased circles again; only at a new step is the whole star
//    repainted;
//  - the rays are repainted once one of them has moved MIN_STEP pixels at
//    its base or tip, in the small rectangles they covered and cover now.
//    The flicker, not the slow turn, sets how often that is: in about two
//    frames of three in the desktop window, in every frame at a phone's scale;
//  - it wants frames only while shown and in sight (not scrolled out, not
//    under a sheet).

#include "base/ticker.h"

#include <QColor>
#include <QHash>
#include <QImage>
#include <QLineF>
#include <QPixmap>
#include <QRectF>
#include <QRegion>
#include <QWidget>

#include <cstdint>

class QPainter;

class SunPainter {
public:
    static constexpr int RAYS = 8;
    static constexpr int HALO_CIRCLES = 10;
    // Hues stay below this: red (0) to yellow.
    static constexpr double HUE_SPAN = 0.18;

    // The tint of a system's sun: (system × 0.137) mod HUE_SPAN.
    static double hue_for_system(int64_t system);

    double hue = 0.1;  // 0 red, 1/6 yellow
    double t = 0.0;    // seconds since the sun was made

    void advance(double dt);

    QColor base_colour() const;
    // 1 + 0.04 sin(1.7 at).
    static double pulse_at(double at);
    // Circle i (1..10) of the halo at pulse p, units.
    static double halo_radius(int i, double p);
    // Ray k at moment `at`, in pixels, centred in `rect`.
    QLineF ray_at(int k, double at, const QRectF& rect) const;

    // How far from the centre the picture reaches at most (the halo at the
    // pulse's peak), units.
    static double reach();
    // What halo, disc and core paint at pulse p, and what one ray paints
    // (antialiasing included), in pixels.
    QRectF body_bounds(const QRectF& rect, double p) const;
    static QRectF ray_bounds(const QLineF& ray);

    // Everything at t. Sizes are units through Ui::scale.
    void paint(QPainter& p, const QRectF& rect) const;
    // The two parts of paint: halo, disc and core at pulse `pulse`; one ray.
    void paint_body(QPainter& p, const QRectF& rect, double pulse) const;
    void paint_ray(QPainter& p, const QLineF& ray) const;
};

class Sun : public QWidget {
    Q_OBJECT
public:
    // The room it asks for, units. The picture reaches further (reach()); a
    // host that gives it only this room cuts the halo off at the top and
    // bottom, so the galaxy lays the sun over its neighbours instead.
    static constexpr double HEIGHT = 150.0;
    // Pixels a ray end or the halo's edge moves before it is repainted.
    static constexpr double MIN_STEP = 0.5;

    explicit Sun(QWidget* parent = nullptr);

    // A hue it already shows changes nothing.
    void set_hue(double hue);
    double hue() const { return _sun.hue; }
    const SunPainter& sun() const { return _sun; }

    // Whether it holds frames of the FrameClock now.
    bool wants_frames() const;
    // What the last frame asked to repaint (empty when nothing showed a change).
    QRegion last_dirty() const { return _dirty; }
    // How many pictures of halo, disc and core were made (one per pulse
    // step and size, kept).
    int body_builds() const { return _body_builds; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _on_frame(double dt);
    bool _in_sight() const;
    void _update_frames();
    // Pixels the rays moved since they were painted.
    double _rays_moved() const;
    // The pulse step at `at`: the halo's edge in steps of MIN_STEP device pixels.
    int _pulse_step(double at) const;
    double _pulse_of(int step) const;
    QRegion _rays_area(double at) const;
    // Halo, disc and core inside the widget, in whole pixels.
    QRect _body_rect() const;

    SunPainter _sun;
    // What shows: the pulse step, and the moment of the rays (they may lag
    // t by less than MIN_STEP).
    int _body_step = 0;
    double _rays_at = 0.0;

    // What the pictures were made for.
    struct BodyKey {
        QRect rect;
        qreal ratio = 0.0;
        double scale = 0.0;
        double hue = -1.0;
        bool operator==(const BodyKey&) const = default;
    };
    QHash<int, QImage> _bodies;  // by pulse step
    BodyKey _body_key;
    int _body_builds = 0;
    QRegion _dirty;
    // Shown but out of sight: nothing says when a scroll brings it back, so
    // it looks again now and then.
    Ticker _look_again;
};
