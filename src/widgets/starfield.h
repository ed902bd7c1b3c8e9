#pragma once
// The background behind everything: deep-space gradient, faint nebulae, a
// fixed layer of dim stars and a few brighter ones that twinkle slowly.
//
// StarfieldPainter is the effect itself (advance + paint, no widget); the
// still parts are painted once per size into a cached image, so a step
// costs only the few twinkling stars. Starfield is the thin widget that
// hosts it: the twinkle is slow, so a ticker (no frames) moves it while it
// is shown, and only the small squares around stars that changed visibly
// are repainted — and none under what its host says covers it.
//
// Parameter: "resolution" (QSizeF or QSize) — the canvas size in layout
// units; stars keep their density and size in units whatever the pixels.

#include "base/ticker.h"

#include <QImage>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QVariant>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;

class StarfieldPainter {
public:
    StarfieldPainter();

    // False for an unknown name or an empty or non-finite size.
    bool set_param(const QString& name, const QVariant& value);
    QVariant param(const QString& name) const;

    void advance(double dt);
    double time() const { return _time; }

    // Paints the whole field into rect (only what the painter's clip lets
    // through costs anything).
    void paint(QPainter& p, const QRectF& rect) const;
    // The squares (in rect's coordinates) that change from frame to frame.
    // With a minimum change, only the stars whose brightness moved at least
    // that much since they were last handed out: a repaint under a screen
    // repaints every panel over the star, so steps too small to see are saved.
    // A star whose square meets `covered` is not handed out and keeps the
    // brightness it was last painted with.
    std::vector<QRectF> twinkle_areas(const QRectF& rect, double min_change = 0.0,
                                      const QRegion& covered = QRegion()) const;

    // Whether twinkle_areas would hand out any star without a cover.
    bool twinkle_due(const QRectF& rect, double min_change) const;

    // How often the still layer was painted (a size change repaints it).
    int static_builds() const { return _builds; }

private:
    struct Star {
        QPointF at;      // units
        double size;     // units (radius of the glow)
        double bright;   // 0..1
        double speed;    // radians per second of the twinkle
        double phase;
        QColor colour;
        // Brightness when last handed out for a repaint, and so painted
        // (every repaint of part of a star matches the rest); < 0 before.
        double shown = -1.0;
    };

    QSizeF _canvas(const QRectF& rect) const;
    void _scatter(QSizeF canvas) const;
    void _build_still(const QRectF& rect, double dpr) const;
    double _twinkle(const Star& s) const;
    double _painted(const Star& s) const { return s.shown >= 0.0 ? s.shown : _twinkle(s); }

    QSizeF _resolution;
    double _time = 0.0;

    mutable QSizeF _scattered_for;
    mutable std::vector<Star> _still_stars;
    mutable std::vector<Star> _twinkling;
    mutable QImage _still;
    mutable QRectF _still_rect;
    mutable QSizeF _still_canvas;
    mutable int _builds = 0;
};

class Starfield : public QWidget {
    Q_OBJECT
public:
    explicit Starfield(QWidget* parent = nullptr);

    bool set_param(const QString& name, const QVariant& value);
    const StarfieldPainter& painter() const { return _painter; }
    // What lies over the field and paints (panels, bars, sheets), in its
    // coordinates; asked once a twinkle step.
    void set_cover(std::function<QRegion()> covered) { _covered = std::move(covered); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _twinkle_step();

    StarfieldPainter _painter;
    Ticker _twinkle;
    double _last_step = 0.0;  // on FrameClock::monotonic
    std::function<QRegion()> _covered;
};
