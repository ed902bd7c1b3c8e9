/*
 * Turns a combat report into the moving state of a battle picture: groups with counts, beams,
 * sparks, explosions and stars. setup stores the report and restarts; advance then carries the
 * time through Intro, a Fire and a Resolve per round, and Done, while the effects age alongside.
 * Random numbers, seeded from the report, decide only how it looks; the counts come from the round
 * records and finally from the report's losses. Positions depend on layout having received a valid
 * size, and restart applies the last one again to the rebuilt groups.
 */
#include "widgets/battle_sim.h"

#include "ui/ui.h"

#include <QByteArray>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// The bands the groups stand in, as shares of the view's height.
constexpr double DEFENDER_TOP = 0.11, DEFENDER_BOTTOM = 0.45;
constexpr double ATTACKER_TOP = 0.56, ATTACKER_BOTTOM = 0.90;
// Room an icon leaves in its cell for the label (below) and its neighbours.
constexpr double CELL_ROOM_Y = 34.0;
constexpr double CELL_ROOM_X = 40.0;

// Ranges the look is drawn from, units.
constexpr double LAND_X = 24.0, LAND_Y = 18.0;
constexpr double MUZZLE_X = 20.0;
// Flight times, unlike the distances around them, are in the time unit of advance.
constexpr double MIN_FLIGHT = 0.16, MAX_FLIGHT = 0.28;
constexpr double BURST_X = 30.0, BURST_Y = 24.0;
constexpr double BURST_BASE = 26.0, BURST_GROWTH = 46.0;
// A share of the group's starting count. It is the floor for the burst size, so that a small loss
// in a huge group still shows.
constexpr double MIN_SHARE = 0.15;
constexpr double MIN_STAR = 0.6, MAX_STAR = 2.2;

// A count as the report gives it; a negative one counts as none.
int64_t count_of(const Json& units, const std::string& key)
{
    return std::max<int64_t>(0, json::integer(units, key, 0));
}

// Spreads the groups over a grid inside one band, filling it row by row. Six groups give 4 columns
// and 2 rows; the second row holds two, which stand at 1/4 and 3/4 of the width. The icon edge is
// computed from the full column count, so it is the same in every row, while room grows in a row
// with fewer groups.
void place_band(std::vector<BattleSim::Group>& groups, double top, double width, double height)
{
    const int n = int(groups.size());
    if (n == 0)
        return;
    const int columns = std::min(n, n <= 8 ? 4 : 5);
    const int rows = (n + columns - 1) / columns;
    const double edge =
        std::clamp(std::min(height / rows - CELL_ROOM_Y, width / columns - CELL_ROOM_X), BattleSim::MIN_ICON,
                   BattleSim::ICON);
    for (int i = 0; i < n; ++i) {
        const int row = i / columns, column = i % columns;
        // Every row, the last included, is spread over the full width.
        const int in_row = std::min(columns, n - row * columns);
        groups[size_t(i)].pos = QPointF(width * (column + 0.5) / in_row, top + height * (row + 0.5) / rows);
        groups[size_t(i)].icon = edge;
        groups[size_t(i)].room = width / in_row;
    }
}

} // namespace

// ---- BattleRandom ---------------------------------------------------------------

uint64_t BattleRandom::hash(const QString& text)
{
    // 64-bit FNV-1a over the UTF-8 bytes, so equal texts give equal seeds in every run. The cast
    // to uint8_t keeps bytes above 127 from being sign-extended where char is signed.
    uint64_t h = 0xcbf29ce484222325ull;
    for (const char c : text.toUtf8()) {
        h ^= uint8_t(c);
        h *= 0x100000001b3ull;
    }
    return h;
}

// A SplitMix64 step. The top 53 bits are kept because a double holds them exactly, which puts the
// result in 0 (included) to 1 (excluded).
double BattleRandom::next()
{
    _state += 0x9e3779b97f4a7c15ull;
    uint64_t z = _state;
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    z ^= z >> 31;
    return double(z >> 11) / double(1ull << 53);
}

// Gives an index from 0 to n - 1. For n <= 0 it returns 0 without drawing a number, so callers
// must not index an empty list with it. The min holds the bound even if the product rounds up to
// n.
int BattleRandom::pick(int n)
{
    if (n <= 0)
        return 0;
    return std::min(n - 1, int(next() * n));
}

// ---- BattleSim ------------------------------------------------------------------

BattleSim::BattleSim() { restart(); }

void BattleSim::setup(const Json& report)
{
    _report = report.is_object() ? report : Json::object();
    restart();
}

int BattleSim::round_count() const
{
    return int(std::min<size_t>(json::arr(_report, "rounds").size(), size_t(INT_MAX)));
}

// An index outside the rounds gives an empty record. The reference points into _report and is good
// only until setup replaces the report.
const Json& BattleSim::_round_record(int index) const
{
    const Json& rounds = json::arr(_report, "rounds");
    return index >= 0 && size_t(index) < rounds.size() ? rounds[size_t(index)] : json::empty_object();
}

uint64_t BattleSim::seed_for(const Json& report)
{
    return BattleRandom::hash(json::str(report, "coords") + json::str(report, "attacker"));
}

int BattleSim::beams_for(int64_t shots)
{
    if (shots <= 0)
        return 0;
    // Twice the square root, so 100 shots ask for 20 beams before the limits apply. The cap is
    // taken in double first: a count near the int64 limit would give about 6e9, too much for the
    // int conversion.
    return std::clamp(int(std::min(2.0 * std::sqrt(double(shots)), double(MAX_BEAMS))), MIN_BEAMS, MAX_BEAMS);
}

void BattleSim::restart()
{
    // Seeding comes before the stars are drawn, so a replay of the same report shows the same sky.
    // The speed is not reset here.
    _random.seed(seed_for(_report));
    _build_groups(ATTACKER, json::obj(_report, "attackerStart"));
    _build_groups(DEFENDER, json::obj(_report, "defenderStart"));
    _beams.clear();
    _sparks.clear();
    _explosions.clear();
    _owed = {};
    _round = 0;
    _state = State::Intro;
    _clock = 0.0;
    _stars.clear();
    _stars.reserve(STARS);
    for (int i = 0; i < STARS; ++i) {
        Star s;
        s.x = _random.next();
        s.y = _random.next();
        s.radius = _random.range(MIN_STAR, MAX_STAR);
        s.phase = _random.next();
        _stars.push_back(s);
    }
    // The rebuilt groups have no positions yet; this gives them places for the last known size.
    layout(_size);
}

void BattleSim::_build_groups(Side side, const Json& start)
{
    std::vector<Group>& groups = _groups[side];
    groups.clear();
    for (auto it = start.begin(); it != start.end(); ++it) {
        const int64_t n = json::as_int(it.value(), 0);
        if (n <= 0)
            continue;
        Group g;
        g.key = it.key();
        g.start = g.count = n;
        g.shown = double(n);
        groups.push_back(std::move(g));
    }
    // Largest first; equal ones keep the report's order.
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.start > b.start; });
    // Records how many groups the cut on the next line drops. Sorting first means the smallest
    // ones go.
    _hidden[side] = int64_t(groups.size()) - std::min<int64_t>(int64_t(groups.size()), MAX_GROUPS);
    groups.resize(std::min(groups.size(), size_t(MAX_GROUPS)));
    // Only the groups shown look for their icon (a miss is remembered).
    for (Group& g : groups) {
        g.type = QString::fromStdString(g.key);
        g.has_icon = Ui::icon(g.type) != nullptr;
    }
}

// An invalid or non-finite size is ignored and the previous arrangement stays. Beams and
// explosions already under way keep their points, since they hold copies of the positions.
void BattleSim::layout(QSizeF size)
{
    if (!size.isValid() || !std::isfinite(size.width()) || !std::isfinite(size.height()))
        return;
    _size = size;
    const double w = size.width(), h = size.height();
    // At a height of 1000 the defender gets 110 to 450 and the attacker 560 to 900, leaving a gap
    // between the fleets.
    place_band(_groups[DEFENDER], DEFENDER_TOP * h, w, (DEFENDER_BOTTOM - DEFENDER_TOP) * h);
    place_band(_groups[ATTACKER], ATTACKER_TOP * h, w, (ATTACKER_BOTTOM - ATTACKER_TOP) * h);
}

// Jumps straight to the last round's record. The rounds between need no replay because each record
// states the remaining units, not a difference. Sparks and explosions already present are left to
// fade out through advance.
void BattleSim::skip()
{
    const int n = round_count();
    if (n > 0)
        _apply_round(_round_record(n - 1), false);
    _round = n;
    _beams.clear();
    _owed = {};
    _clock = 0.0;
    _state = State::Done;
    _finish();
}

// The verdict stands on the report's own figures, start less losses, even
// when its rounds are missing or count otherwise: the playback must not end
// on numbers the report's tables contradict. A side without a losses record
// keeps what its rounds said.
void BattleSim::_final_figures()
{
    for (const Side side : {ATTACKER, DEFENDER}) {
        const char* key = side == ATTACKER ? "attackerLosses" : "defenderLosses";
        if (!json::has(_report, key) || !_report[key].is_object())
            continue;
        const Json& losses = _report[key];
        for (Group& g : _groups[side]) {
            // The min keeps the result from going below zero: with a start of 100, losses of 30
            // leave 70 and losses of 130 leave 0.
            const int64_t n = g.start - std::min(g.start, count_of(losses, g.key));
            if (n != g.count) {
                g.count = n;
                g.shown = double(n);
            }
        }
    }
}

// The figures are settled before the callback runs, so a listener already reads the final counts.
// Callers set the state to Done beforehand for the same reason.
void BattleSim::_finish()
{
    _final_figures();
    if (on_finished)
        on_finished();
}

void BattleSim::advance(double dt)
{
    if (!std::isfinite(dt) || dt < 0.0)
        dt = 0.0;
    // Checked again after the multiplication, because speed may itself be negative or not finite,
    // or the product may overflow. _twinkle takes the unscaled time and so ignores the playback
    // speed.
    double d = dt * speed;
    if (!std::isfinite(d) || d < 0.0)
        d = 0.0;
    _twinkle += dt;
    _step_state(d);
    _step_effects(d);
}

// The clock starts at 0 in every state: the overshoot of a state's last
// frame is dropped, not carried over.
void BattleSim::_step_state(double d)
{
    _clock += d;
    switch (_state) {
    case State::Intro:
        if (_clock >= INTRO) {
            _clock = 0.0;
            if (round_count() > 0) {
                _state = State::Fire;
            } else {
                _state = State::Done;
                _finish();
            }
        }
        break;
    case State::Fire: {
        const Json& round = _round_record(_round);
        // Both sides fire before the round's losses are applied, so a group that falls in this
        // round still takes part in its exchange. Clearing _owed afterwards keeps a leftover
        // fraction out of the next round.
        _fire_side(ATTACKER, round, d);
        _fire_side(DEFENDER, round, d);
        if (_clock >= FIRE) {
            _clock = 0.0;
            _owed = {};
            _apply_round(round, true);
            _state = State::Resolve;
        }
        break;
    }
    case State::Resolve:
        if (_clock >= RESOLVE) {
            _clock = 0.0;
            ++_round;
            if (_round >= round_count()) {
                _state = State::Done;
                _finish();
            } else {
                _state = State::Fire;
            }
        }
        break;
    case State::Done:
        break;
    }
}

void BattleSim::_fire_side(Side side, const Json& round, double d)
{
    const int64_t shots = json::integer(round, side == ATTACKER ? "attackerShots" : "defenderShots", 0);
    const int beams = beams_for(shots);
    if (beams == 0)
        return;
    // A steady rate over FIRE_SPAN of the state, kept up for all of it. One
    // step never owes more than a round's worth (a step of an hour would
    // otherwise fire millions).
    const double rate = beams / (FIRE_SPAN * FIRE);
    // The fraction carries over from step to step: with 2.6 owed, two beams leave and 0.6 waits.
    _owed[side] = std::min(_owed[side] + d * rate, rate * FIRE);
    while (_owed[side] >= 1.0) {
        _owed[side] -= 1.0;
        _fire_beam(side);
    }
}

void BattleSim::_fire_beam(Side side)
{
    std::vector<const Group*> shooters, targets;
    for (const Group& g : _groups[side])
        if (g.alive())
            shooters.push_back(&g);
    // Indexing the opponent by 1 - side requires the two sides to have the values 0 and 1.
    for (const Group& g : _groups[1 - side])
        if (g.alive())
            targets.push_back(&g);
    if (shooters.empty() || targets.empty())
        return;
    const Group* shooter = shooters[size_t(_random.pick(int(shooters.size())))];
    const Group* target = targets[size_t(_random.pick(int(targets.size())))];
    // Each number is drawn in its own statement. As arguments of one constructor call, their order
    // of evaluation would be unspecified and the same seed could give different pictures.
    const double land_x = _random.range(-LAND_X, LAND_X);
    const double land_y = _random.range(-LAND_Y, LAND_Y);
    const double muzzle = _random.range(-MUZZLE_X, MUZZLE_X);
    Beam b;
    b.life = _random.range(MIN_FLIGHT, MAX_FLIGHT);
    b.from = shooter->pos + QPointF(muzzle, 0.0);
    b.to = target->pos + QPointF(land_x, land_y);
    b.side = side;
    _beams.push_back(b);
}

// Counts come from the round record only. A count that rises is taken over
// as it is, without effects.
void BattleSim::_apply_round(const Json& round, bool effects)
{
    for (const Side side : {ATTACKER, DEFENDER}) {
        const Json& units = json::obj(round, side == ATTACKER ? "attackerUnits" : "defenderUnits");
        for (Group& g : _groups[side]) {
            // A group the record does not name counts as 0, that is, as wiped out.
            const int64_t n = count_of(units, g.key);
            const int64_t lost = g.count - n;  // both ≥ 0: cannot overflow
            if (effects && lost > 0) {
                g.flash = 1.0;
                // A group that started with 100 and falls from 80 to 40 has a share of 0.4, which
                // makes each burst 26 + 46 * 0.4 = 44.4 in size.
                const double share = std::clamp(double(lost) / double(std::max<int64_t>(1, g.start)), MIN_SHARE, 1.0);
                const int bursts = int(std::min<int64_t>(lost, MAX_EXPLOSIONS));
                for (int k = 0; k < bursts; ++k) {
                    Explosion e;
                    const double x = _random.range(-BURST_X, BURST_X);
                    const double y = _random.range(-BURST_Y, BURST_Y);
                    e.at = g.pos + QPointF(x, y);
                    // A negative start time delays the burst: the first begins at once, each
                    // further one EXPLOSION_GAP later.
                    e.t = -EXPLOSION_GAP * k;
                    e.size = BURST_BASE + BURST_GROWTH * share;
                    _explosions.push_back(e);
                }
            }
            g.count = n;
            // Without effects the displayed number jumps to the count; otherwise _step_effects
            // eases it there.
            if (!effects)
                g.shown = double(n);
        }
    }
}

void BattleSim::_step_effects(double d)
{
    for (Beam& b : _beams) {
        b.t += d;
        if (!b.hit && b.t >= b.life) {
            // The flag limits a beam to one spark, although it stays in the list for BEAM_TRAIL
            // after landing. Landing is tested before the removal below, so a beam that outlives
            // its whole time in one long step still leaves its spark.
            b.hit = true;
            _sparks.push_back(Spark{b.to, 0.0, b.side});
        }
    }
    std::erase_if(_beams, [](const Beam& b) { return b.t > b.life + BEAM_TRAIL; });
    for (Explosion& e : _explosions)
        e.t += d;
    std::erase_if(_explosions, [](const Explosion& e) { return e.t >= EXPLOSION_LIFE; });
    for (Spark& s : _sparks)
        s.t += d;
    std::erase_if(_sparks, [](const Spark& s) { return s.t >= SPARK_LIFE; });

    // The part of the remaining distance covered in this step, capped at 1 so that a long step
    // cannot overshoot. At 0.25, a shown 100 heading for 60 goes to 90, then 82.5.
    const double ease = std::min(1.0, std::max(0.0, COUNT_EASE * d));
    for (auto& side : _groups)
        for (Group& g : side) {
            g.flash = std::max(0.0, g.flash - FLASH_FADE * d);
            const double target = double(g.count);
            g.shown += (target - g.shown) * ease;
            // Close enough to read as the count (or, for a huge count, as
            // close as a double gets): take it, so the last picture shows the
            // report's figure and the easing ends.
            if (std::abs(target - g.shown) < std::max(0.5, std::abs(target) * 1e-9))
                g.shown = target;
        }
}

// Stays true after Done until the last effects have gone. The exact comparison of doubles can end
// because _step_effects sets shown to the target once close and stops flash at exactly 0.
bool BattleSim::animating() const
{
    if (_state != State::Done || !_beams.empty() || !_sparks.empty() || !_explosions.empty())
        return true;
    for (const auto& side : _groups)
        for (const Group& g : side)
            if (g.flash > 0.0 || g.shown != double(g.count))
                return true;
    return false;
}

QString BattleSim::side_name(Side side) const
{
    const QString name = json::str(_report, side == ATTACKER ? "attacker" : "defender");
    if (!name.isEmpty())
        return name;
    return side == ATTACKER ? QStringLiteral("Angreifer") : QStringLiteral("Verteidiger");
}

// A missing or unknown winner also counts as a draw.
bool BattleSim::is_draw() const
{
    const QString winner = json::str(_report, "winner");
    return winner != QLatin1String("attacker") && winner != QLatin1String("defender");
}

QString BattleSim::verdict() const
{
    if (is_draw())
        return QStringLiteral("Unentschieden");
    const bool attacker = json::str(_report, "winner") == QLatin1String("attacker");
    const QString name = json::str(_report, attacker ? "attacker" : "defender");
    return QStringLiteral("Sieg für %1").arg(name.isEmpty() ? QStringLiteral("?") : name);
}

QString BattleSim::caption() const
{
    if (_state == State::Done)
        return verdict();
    const int n = round_count();
    // _round counts from 0, so the first of five rounds reads "Runde 1 / 5". Resolve still shows
    // the round just fought, as _round rises only when that state ends.
    if (_state != State::Intro && n > 0)
        return QStringLiteral("Runde %1 / %2").arg(std::min(_round + 1, n)).arg(n);
    return QStringLiteral("Die Flotten nehmen Aufstellung …");
}
