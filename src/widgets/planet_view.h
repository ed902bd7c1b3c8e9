#pragma once
// PlanetView: an animated planet. The look follows from the planet's kind
// (derived from its temperature, toxic for NPC worlds), varied a little per
// planet by its seed; a PlanetShader of its own paints it. It wants frames
// only while it turns where it can be seen: none while hidden, still
// (spin 0), scrolled out of sight or under a sheet.

#include "base/ticker.h"
#include "widgets/planet_shader.h"

#include <QColor>
#include <QMetaObject>
#include <QString>
#include <QWidget>

#include <map>

class PlanetView : public QWidget {
    Q_OBJECT
public:
    // One planet look: terrain colours from low to high, the atmosphere, and
    // the shares of sea, clouds, lava and bands.
    struct Look {
        QColor low, mid, high, atmosphere;
        double sea_level, clouds, lava, bands;
    };
    // Keyed by kind. No temperature leads to "gas"; only a set `kind` does.
    static const std::map<QString, Look> LOOKS;

    // The kind for a temperature (°C); NPC worlds are always "toxic".
    static QString kind_for(int temperature, bool npc = false);
    // The colour shift of a seed: (seed × 0.137 mod 1) × 0.08 − 0.04.
    static double seed_shift(double seed);

    explicit PlanetView(QWidget* parent = nullptr);
    ~PlanetView() override;

    // Settable before the view is first shown; `setup` sets the first three.
    int temperature = 40;
    double seed_value = 1.0;
    QString kind;          // empty: derived from `temperature`
    double spin = 0.06;    // radians per second
    int detail = 5;        // noise octaves

    // Sets temperature, seed and kind; a size (units) above 0 also sets the
    // minimum size and the detail (4 below 120 units, else 5). A view that
    // has been shown applies at once.
    void setup(int temperature, double seed, bool npc = false, double size = 0);
    // Hands the current fields to the shader.
    void apply();

    const PlanetShader& shader() const { return _shader; }
    // Whether it moves its turn on now (shown, turning, in sight).
    bool stepping() const { return _step.active(); }
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void _ensure_ready();
    void _on_frame(double dt);
    bool _in_sight() const;
    void _update_frames();
    double _step_period() const;

    PlanetShader _shader;
    bool _ready = false;
    double _turning = 0.0;  // the spin handed to the shader
    // Its turn moves on as often as a step shows, not with every frame: a
    // planet changes a few times a second.
    Ticker _step{1.0 / 30.0};
    // Turning but out of sight: nothing says when a scroll brings it back,
    // so it looks again now and then.
    Ticker _look_again;
};
