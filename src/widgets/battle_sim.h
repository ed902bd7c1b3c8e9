#pragma once
// The battle playback's state machine: a combat report replayed as a short
// animation. Every outcome comes from the report's rounds (it simulates
// nothing); only the look — which group fires at which, where a beam lands
// and an explosion bursts, the stars — comes from a random stream seeded
// from the report, so every replay of one report looks the same.
//
// A plain object (advance + paint, no widget) so the playback is tested
// without painting; BattleView (battle_view.h) hosts it. Positions are in
// layout units of the view; paint maps them through Ui::scale.
//
//   intro 0.9 s ─┬─ rounds ──▶ fire 1.4 s ─▶ resolve 0.8 s ─┬─ more ──▶ fire …
//                └─ none ────▶ done ◀─────── last round ────┘
//   skip: any ──▶ done with the final counts;  restart: any ──▶ intro

#include "base/json.h"

#include <QFont>
#include <QHash>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QStaticText>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPainter;

// Deterministic randomness: a 64-bit FNV-1a hash of a text as the seed and a
// splitmix64 stream, the same on every machine and every run.
class BattleRandom {
public:
    static uint64_t hash(const QString& text);

    void seed(uint64_t value) { _state = value; }
    // Uniform in [0, 1).
    double next();
    // Uniform in [from, to).
    double range(double from, double to) { return from + (to - from) * next(); }
    // Uniform over 0 .. n − 1 (0 when n is 0 or less).
    int pick(int n);

private:
    uint64_t _state = 0;
};

class BattleSim {
public:
    // Seconds of phase time.
    static constexpr double INTRO = 0.9;
    static constexpr double FIRE = 1.4;
    static constexpr double RESOLVE = 0.8;
    // Largest icon edge of a group, units; also its edge before any layout.
    static constexpr double ICON = 64.0;
    static constexpr double MIN_ICON = 34.0;
    static constexpr int STARS = 70;
    // Each star takes a new brightness this many times a second, the stars
    // staggered: a frame repaints a few of them, not the whole sky.
    static constexpr double TWINKLE_RATE = 10.0;
    // A report may list any number of unit types. A side shows its largest
    // this many groups (four rows of five fit a band); the rest are counted
    // in one note and take no part in the picture.
    static constexpr int MAX_GROUPS = 20;
    // Beams of a round are fired over this share of the fire state's length.
    static constexpr double FIRE_SPAN = 0.85;
    static constexpr int MIN_BEAMS = 2;
    static constexpr int MAX_BEAMS = 36;
    static constexpr double BEAM_TRAIL = 0.05;  // seconds a beam rests at its target
    static constexpr double SPARK_LIFE = 0.25;
    static constexpr double EXPLOSION_LIFE = 0.7;
    static constexpr double EXPLOSION_GAP = 0.08;
    static constexpr int MAX_EXPLOSIONS = 4;  // per group and round
    static constexpr double FLASH_FADE = 2.5; // per second
    static constexpr double COUNT_EASE = 6.0; // share of the distance per second

    enum class State { Intro, Fire, Resolve, Done };
    enum Side : int { ATTACKER = 0, DEFENDER = 1 };

    struct Group {
        QString type;        // unit type id, also its icon's name
        std::string key;     // the same, for looking it up in round records
        int64_t start = 0;
        int64_t count = 0;   // after the last applied round
        double shown = 0.0;  // on display, easing towards count
        QPointF pos;         // centre, units
        double icon = ICON;  // edge, units
        double room = 180.0; // width of its place in the row, units
        double flash = 0.0;  // hit flash, 1 → 0
        bool has_icon = false;
        bool alive() const { return count > 0; }
    };
    struct Beam {
        QPointF from, to;
        double t = 0.0;
        double life = 0.2;
        bool hit = false;
        Side side = ATTACKER;
    };
    struct Spark {
        QPointF at;
        double t = 0.0;
        Side side = ATTACKER;
    };
    struct Explosion {
        QPointF at;
        double t = 0.0;  // below 0: still waiting
        double size = 26.0;
    };
    struct Star {
        double x = 0.0, y = 0.0;  // shares of the view's width and height
        double radius = 1.0;      // units
        double phase = 0.0;
    };

    // Factor on all animation time; restart keeps it.
    double speed = 1.0;
    // Called when the last round has been resolved, when a report without
    // rounds leaves its intro, and on skip.
    std::function<void()> on_finished;

    BattleSim();

    // Stores the combat report and plays it from the beginning; anything
    // but an object counts as an empty report.
    void setup(const Json& report);
    const Json& report() const { return _report; }
    void restart();
    // Straight to the verdict with the final counts; explosions and sparks
    // already under way play out, beams are dropped.
    void skip();
    // Places the groups in a view of `size` units; beams in flight keep
    // their ends.
    void layout(QSizeF size);
    QSizeF size() const { return _size; }

    // One frame of `dt` seconds (times speed).
    void advance(double dt);

    State state() const { return _state; }
    int round_index() const { return _round; }
    int round_count() const;
    double phase_clock() const { return _clock; }
    double accumulator(Side side) const { return _owed[side]; }
    const std::vector<Group>& groups(Side side) const { return _groups[side]; }
    // Unit types of the side beyond MAX_GROUPS.
    int64_t hidden_types(Side side) const { return _hidden[side]; }
    const std::vector<Beam>& beams() const { return _beams; }
    const std::vector<Spark>& sparks() const { return _sparks; }
    const std::vector<Explosion>& explosions() const { return _explosions; }
    const std::vector<Star>& stars() const { return _stars; }
    // Whether anything still moves: the playback runs, an effect plays, a
    // flash fades or a count is still on its way. Stars alone do not count.
    bool animating() const;

    // 2 × √shots, clamped to 2..36; none for no shots.
    static int beams_for(int64_t shots);
    // The seed: the hash of coords followed by the attacker's name.
    static uint64_t seed_for(const Json& report);

    // The texts the view shows.
    QString side_name(Side side) const;
    QString verdict() const;
    bool is_draw() const;
    // The line across the middle: the verdict once done, the round while it
    // plays, the lining up before.
    QString caption() const;

    // Everything, in drawing order, into `rect` (pixels).
    void paint(QPainter& p, const QRectF& rect) const;
    // The two parts of paint: what stays (background, planet, the side
    // names) and what moves (stars, groups, shots, the middle line).
    void paint_backdrop(QPainter& p, const QRectF& rect) const;
    void paint_scene(QPainter& p, const QRectF& rect) const;
    // paint_scene limited to the pieces that meet `only` (pixels); clipped
    // to `only`, the pixels there are those of the whole scene.
    void paint_scene(QPainter& p, const QRectF& rect, const QRectF& only) const;

    // What paint_scene draws, as areas in pixels of `rect`. The pieces that
    // stay in place (stars, groups, the middle line) come in a fixed order
    // with a key of their look: where the key changed, the piece must be
    // drawn again. What flies (beams, sparks, explosions) is `flying`.
    struct Piece {
        QRectF area;
        size_t look = 0;
    };
    void scene_pieces(const QRectF& rect, double ratio, std::vector<Piece>& fixed, std::vector<QRectF>& flying) const;
    // The star's opacity now.
    double star_opacity(int index) const;

private:
    void _build_groups(Side side, const Json& start);
    void _step_state(double d);
    void _fire_side(Side side, const Json& round, double d);
    void _fire_beam(Side side);
    void _apply_round(const Json& round, bool effects);
    void _final_figures();
    void _step_effects(double d);
    void _finish();
    const Json& _round_record(int index) const;

    // A text laid out once (plain text, in `font`) and drawn again while it
    // shows: shaping a text costs more than drawing it.
    const QStaticText& _text(const QString& text, const QFont& font) const;
    // `text` centred on `x` with its baseline at `baseline`.
    void _draw_text(QPainter& p, const QString& text, const QFont& font, double x, double baseline) const;
    // `text` and `tail` centred over `rect`; the text is cut to leave the
    // tail whole.
    void _centred_line(QPainter& p, const QRectF& rect, double baseline, const QString& text, double size,
                       const QColor& colour, double opacity, const QString& tail = {}) const;
    // The count as it fits `room` pixels.
    QString _count_text(double shown, const QFont& font, double room) const;
    void _paint_group(QPainter& p, const QRectF& rect, const Group& g, Side side) const;
    // The label under a group and the pixels its icons and label cover.
    QString _group_label(const Group& g, const QFont& font, double room) const;
    QRectF _group_area(const QRectF& rect, const Group& g, Side side) const;
    QRectF _star_area(const QRectF& rect, const Star& s) const;
    QRectF _beam_area(const QRectF& rect, const Beam& b) const;
    QRectF _spark_area(const QRectF& rect, const Spark& s, double ratio) const;
    QRectF _explosion_area(const QRectF& rect, const Explosion& e, double ratio) const;
    QRectF _caption_area(const QRectF& rect) const;
    void _paint_shots(QPainter& p, const QRectF& rect, const QRectF& only) const;
    // The picture of an explosion at full strength for `radius` device
    // pixels (to half a pixel) with a ring `ring` wide each side of its
    // line, and the radius it was drawn for.
    struct Burst {
        QImage picture;
        double radius = 1.0;
    };
    const Burst& _burst(double radius, double ring, double ratio) const;
    // The picture of a spark of `radius` device pixels at full strength.
    const QImage& _spark(Side side, double radius, double ratio) const;
    void _paint_caption(QPainter& p, const QRectF& rect) const;

    Json _report = Json::object();
    BattleRandom _random;
    State _state = State::Intro;
    int _round = 0;
    double _clock = 0.0;
    std::array<double, 2> _owed{};
    std::array<std::vector<Group>, 2> _groups;
    std::array<int64_t, 2> _hidden{};
    std::vector<Beam> _beams;
    std::vector<Spark> _sparks;
    std::vector<Explosion> _explosions;
    std::vector<Star> _stars;
    QSizeF _size;
    // Unscaled seconds of the twinkle; the stars twinkle whatever the speed.
    double _twinkle = 0.0;
    // What painting keeps from frame to frame.
    mutable QHash<QString, QStaticText> _texts;
    mutable QHash<qint64, Burst> _bursts;
    mutable QHash<qint64, QImage> _sparks_made;
};
