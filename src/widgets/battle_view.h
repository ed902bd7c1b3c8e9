#pragma once
// BattleView: the thin widget that hosts a BattleSim (battle_sim.h) in the
// playback sheet. At least 900 units high, as wide as it is given, and
// pointer-transparent (it reacts to no tap).
//
// Cheap per frame: the background, the planet and the side names are drawn
// once per size into a cached pixmap. A frame repaints only what moved or
// changed since the last one (beams, sparks, explosions, a count, a flash,
// the few stars that took a new brightness), joined into a few bands across
// the view, from that pixmap and the pieces that meet them. It wants frames only while it is shown, in sight (not
// scrolled out, not under another sheet) and something still moves; once the
// verdict stands and every effect has played out it sleeps and the last
// picture stays.

#include "base/json.h"
#include "base/ticker.h"
#include "widgets/battle_sim.h"

#include <QPixmap>
#include <QWidget>

#include <vector>

class BattleView : public QWidget {
    Q_OBJECT
public:
    static constexpr double MIN_HEIGHT = 900.0;  // units

    explicit BattleView(QWidget* parent = nullptr);

    // Plays the combat report from the beginning.
    void setup(const Json& report);
    void restart();
    void skip();
    // Factor on all animation time; restart keeps it.
    double speed() const { return _sim.speed; }
    void set_speed(double speed);

    const BattleSim& sim() const { return _sim; }
    // Whether it holds frames of the FrameClock now.
    bool wants_frames() const;
    // How often the still background was drawn.
    int backdrop_builds() const { return _backdrop_builds; }
    // What the last frame asked to repaint (empty when nothing changed).
    const std::vector<QRect>& frame_repaint() const { return _repaint; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The last round was resolved, a report without rounds left its intro,
    // or the playback was skipped to its end.
    void finished();

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void _on_frame(double dt);
    bool _in_sight() const;
    void _update_frames();
    void _relayout();
    // Everything anew: the next frame compares with the scene as it is now.
    void _repaint_all();
    // Asks for the areas that changed since the last frame.
    void _repaint_moved();

    // What the cached background was drawn for.
    struct BackdropKey {
        QSize size;
        qreal ratio = 0.0;
        double scale = 0.0;
        int report = -1;  // counts setups
        bool operator==(const BackdropKey&) const = default;
    };

    BattleSim _sim;
    int _setups = 0;
    QPixmap _backdrop;
    BackdropKey _backdrop_key;
    int _backdrop_builds = 0;
    // The scene's pieces as the last frame left them.
    std::vector<BattleSim::Piece> _fixed;
    std::vector<QRectF> _flying;
    std::vector<QRect> _repaint;
    // Shown but out of sight: nothing says when a scroll brings it back, so
    // it looks again now and then.
    Ticker _look_again;
};
