#pragma once
// PlanetShader: the planet painter, done on the CPU. It takes the planet
// look's named parameters, bakes a surface texture for them once per look,
// seed, detail and size, and maps the disc once per size (for each pixel its
// longitude, latitude, light and glow); both are shared by every shader that
// needs the same. A frame only adds the rotation offset and does one texture
// lookup per pixel.
//
// Parameters (set_param / param):
//   "seed" number 0..10        which world of the look (noise offset, axis tilt)
//   "color_low", "color_mid", "color_high", "atmosphere"  QColor
//   "sea_level", "clouds", "lava", "bands"  number 0..1
//   "rotation_speed" number    radians per second
//   "octaves" integer 1..8     noise detail

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QString>
#include <QVariant>

#include <cstdint>
#include <memory>

class QPainter;

class PlanetShader {
public:
    // Seconds between two steps of the turn that show; 0 while that is not
    // known yet (nothing painted) or the planet stands still.
    double seconds_per_step() const;

    PlanetShader();
    ~PlanetShader();
    PlanetShader(const PlanetShader&) = delete;
    PlanetShader& operator=(const PlanetShader&) = delete;

    // Sets one parameter; false (and nothing changed) for an unknown name or
    // a value that is not of the parameter's kind or not finite.
    bool set_param(const QString& name, const QVariant& value);
    // The parameter's current value; an invalid QVariant for an unknown name.
    QVariant param(const QString& name) const;

    // Turns the planet by dt seconds. True when the next paint would differ
    // from the last one, so a host repaints only then.
    bool advance(double dt);

    // Paints the planet into the square centred in rect; the rest of rect
    // stays untouched. Resolution follows the painter's device pixel ratio.
    void paint(QPainter& p, const QRectF& rect) const;

    // Frames projected so far: what a host costs (and proof that a hidden
    // one costs nothing).
    int frames_projected() const { return _frames; }
    // Pixels touched per frame at the last painted size.
    int disc_pixels() const;

    struct Surface;
    struct DiscPixel;
    struct Disc;

private:
    struct Params {
        double seed = 0.0;
        QColor color_low{31, 31, 31};
        QColor color_mid{128, 128, 128};
        QColor color_high{230, 230, 230};
        QColor atmosphere{140, 180, 255};
        double sea_level = 0.5;
        double clouds = 0.0;
        double lava = 0.0;
        double bands = 0.0;
        double rotation_speed = 0.06;
        int octaves = 5;
    };

    void _prepare(int side_px, double dpr) const;
    void _project() const;
    int _rotation_shift() const;

    Params _p;
    double _phase = 0.0;  // radians turned, 0..2π

    // Caches, rebuilt on demand from paint; surface and disc map are shared
    // with every shader that needs the same.
    mutable std::shared_ptr<const Surface> _surface;
    mutable std::shared_ptr<const Disc> _disc;
    mutable bool _surface_dirty = true;
    mutable bool _disc_dirty = true;
    mutable QImage _frame;
    mutable int _shown_shift = -1;  // rotation shift the frame shows; -1 = none
    mutable int _frames = 0;
};
