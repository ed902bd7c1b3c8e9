// The battle playback: its state machine played by hand (the same report
// looks the same every time, the groups, the phases, the beams and bursts
// the rounds call for, counts that end at the report's figures, skip and
// restart, hostile reports), the view that wants frames only while it
// plays where it can be seen, and the sheet's three buttons.

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/battle_playback.h"
#include "widgets/battle_sim.h"
#include "widgets/battle_view.h"

#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QRegion>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// One step of simulated time. The helpers, the beam age test and the tolerances below all count in
// these steps, so they stay in tune when it changes.
constexpr double FRAME = 1.0 / 60.0;
// The expected group positions further down are worked out from this size, for example a row of
// two groups has its centres at 180 and 540.
const QSizeF VIEW(720, 900);

// Two rounds; the last one's units are start − losses on both sides, and
// the defender's rocket launchers are all gone (missing from the record).
Json battle()
{
    // The end figures that the tests compare with follow from here: 100 − 30 = 70 light fighters,
    // 10 − 1 = 9 cruisers, 50 − 50 = 0 rocket launchers and 20 − 12 = 8 laser turrets.
    return json::parse(R"({
        "winner": "attacker", "attacker": "Ilse", "defender": "Bruno",
        "planet": "Vesta", "coords": "1:42:7",
        "attackerStart": {"cruiser": 10, "lightFighter": 100},
        "defenderStart": {"rocketLauncher": 50, "laserTurret": 20},
        "attackerLosses": {"lightFighter": 30, "cruiser": 1},
        "defenderLosses": {"rocketLauncher": 50, "laserTurret": 12},
        "rounds": [
            {"attackerShots": 130, "defenderShots": 70,
             "attackerUnits": {"lightFighter": 85, "cruiser": 10},
             "defenderUnits": {"rocketLauncher": 10, "laserTurret": 16}},
            {"attackerShots": 95, "defenderShots": 26,
             "attackerUnits": {"lightFighter": 70, "cruiser": 9},
             "defenderUnits": {"laserTurret": 8}}
        ]})");
}

// Takes the report by value, so a test changes one top-level field on its own copy. An existing
// key is replaced, a new one is added.
Json with(Json report, const char* key, Json value)
{
    report[key] = std::move(value);
    return report;
}

// Lays out before it sets up, so the groups have their places from the start. The band test takes
// the other order to show that it works as well.
BattleSim sim_of(const Json& report)
{
    BattleSim sim;
    sim.layout(VIEW);
    sim.setup(report);
    return sim;
}

// Frames until nothing moves any more (at most two minutes' worth).
void play(BattleSim& sim)
{
    // The limit counts unscaled seconds, whatever the sim's speed. A battle that never comes to
    // rest ends the loop instead of hanging the test, so callers that depend on the end check
    // animating() or the state afterwards.
    for (double t = 0.0; sim.animating() && t < 120.0; t += FRAME)
        sim.advance(FRAME);
}

// The number of steps is rounded up, and the rounding of the running sum can add one more. Tests
// that must land before or after a change of state therefore keep some distance from it.
void play_for(BattleSim& sim, double seconds, double dt = FRAME)
{
    for (double t = 0.0; t < seconds; t += dt)
        sim.advance(dt);
}

// Fixed notation with six decimals, so equal positions give equal text and the traces can be
// compared as strings.
QString point(QPointF p) { return QStringLiteral("%1,%2").arg(p.x(), 0, 'f', 6).arg(p.y(), 0, 'f', 6); }

// Every frame's beams and explosions, and the stars: what a replay shows.
QStringList trace_of(BattleSim& sim)
{
    // The star lines come first and then one line per frame. The callers rely on this order when
    // they compare only the first entry.
    QStringList out;
    for (const BattleSim::Star& s : sim.stars())
        out << QStringLiteral("star %1 %2 %3 %4").arg(s.x).arg(s.y).arg(s.radius).arg(s.phase);
    // Stops after 60 seconds of steps even if the sim still moves, so a trace has a bounded
    // length.
    double t = 0.0;
    while (sim.animating() && t < 60.0) {
        sim.advance(FRAME);
        t += FRAME;
        QString frame;
        for (const BattleSim::Beam& b : sim.beams())
            frame += QStringLiteral("b%1 %2>%3 %4;").arg(b.side).arg(point(b.from), point(b.to)).arg(b.life);
        for (const BattleSim::Explosion& e : sim.explosions())
            frame += QStringLiteral("x %1 %2 %3;").arg(point(e.at)).arg(e.size).arg(e.t);
        // A frame without beams or explosions is added as an empty string. The index of a line is
        // thus its frame, and the same beam fired one frame later makes the traces differ.
        out << frame;
    }
    return out;
}

QStringList types_of(const BattleSim& sim, BattleSim::Side side)
{
    QStringList out;
    for (const BattleSim::Group& g : sim.groups(side))
        out << g.type;
    return out;
}

// Returns a pointer into the sim's own groups, or null when the side has no group of that type. It
// must not be used after the sim is gone or set up anew.
const BattleSim::Group* group(const BattleSim& sim, BattleSim::Side side, const QString& type)
{
    for (const BattleSim::Group& g : sim.groups(side))
        if (g.type == type)
            return &g;
    return nullptr;
}

// Gives −1 for a missing group, which keeps it apart from a destroyed one. A comparison with 0
// therefore also proves that the group is still listed.
qint64 count_of(const BattleSim& sim, BattleSim::Side side, const QString& type)
{
    const BattleSim::Group* g = group(sim, side, type);
    return g ? qint64(g->count) : -1;
}

// A beam fired in the last frame has aged by that frame only.
bool new_beam(const BattleSim::Beam& b) { return b.t < 1.5 * FRAME; }

// Beams a side fires over the first round's whole fire state.
int beams_fired_in_first_round(BattleSim& sim, BattleSim::Side side)
{
    // Runs the intro out first, so the count below starts with the fire state.
    while (sim.state() == BattleSim::State::Intro)
        sim.advance(FRAME);
    int fired = 0;
    while (sim.state() == BattleSim::State::Fire) {
        // The step comes before the count, so beams from the step that ends the fire state are
        // counted too. A beam counts in its first frame only: its age is then 1 × FRAME, below the
        // limit of 1.5, and 2 × FRAME one step later. This holds at speed 1, where a beam ages by
        // the step itself.
        sim.advance(FRAME);
        for (const BattleSim::Beam& b : sim.beams())
            fired += b.side == side && new_beam(b) ? 1 : 0;
    }
    return fired;
}

// Drives the shared frame clock by hand instead of waiting for real time. The view tests thus see
// a known number of frames of a known length.
void frames(int count, double dt = FRAME)
{
    for (int i = 0; i < count; ++i) {
        FrameClock::instance().advance(dt);
        // Delivers the events that the step has posted, above all the repaints, before the next
        // step. Without it several frames would merge into one repaint and the region tests would
        // measure the wrong thing.
        QCoreApplication::processEvents();
    }
}

// The area a widget was asked to repaint by its paint events.
class PaintRegions : public QObject {
public:
    // Grows with every paint event until the test clears it, so a test empties it before each
    // frame it wants to measure.
    QRegion region;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            region += static_cast<QPaintEvent*>(event)->region();
        // Passes the event on, so the watched widget still paints as usual.
        return QObject::eventFilter(watched, event);
    }
};

// The rectangles of a QRegion do not overlap, so their areas add up to the area of the region. An
// empty region gives 0.
int64_t area_of(const QRegion& region)
{
    int64_t sum = 0;
    for (const QRect& r : region)
        sum += int64_t(r.width()) * r.height();
    return sum;
}

// Six groups a side, fire at the highest rate, losses in every round.
Json busy_battle()
{
    // Start counts fall with the index, from 5000 down to 3500 for the attacker and from 8000 down
    // to 5500 for the defender, so the groups have a fixed order by size.
    Json a = Json::object(), d = Json::object();
    const char* const types[] = {"lightFighter", "heavyFighter", "cruiser", "battleship", "bomber", "destroyer"};
    for (int i = 0; i < 6; ++i) {
        a[types[i]] = 5000 - 300 * i;
        d[types[i]] = 8000 - 500 * i;
    }
    // Copies taken before the loop, because the rounds below shrink a and d in place.
    const Json a_start = a, d_start = d;
    Json rounds = Json::array();
    for (int r = 0; r < 4; ++r) {
        // The value is a reference into the object, so the losses carry over from round to round.
        // Integer division cuts the rest: 5000 becomes 3750, 2812, 2109 and 1581.
        for (auto& [key, value] : a.items())
            value = value.get<int64_t>() * 3 / 4;
        // The defender keeps two thirds each time: 8000 becomes 5333, 3555, 2370 and 1580. Both
        // sides thus lose units in all four rounds and none of the groups dies out.
        for (auto& [key, value] : d.items())
            value = value.get<int64_t>() * 2 / 3;
        rounds.push_back(Json{{"attackerShots", 5000}, {"defenderShots", 5000}, {"attackerUnits", a}, {"defenderUnits", d}});
    }
    return Json{{"winner", "attacker"}, {"attacker", "Ilse"}, {"defender", "Bruno"}, {"coords", "1:2:3"},
                {"attackerStart", a_start}, {"defenderStart", d_start}, {"rounds", rounds}};
}

} // namespace

// Qt Test runs the private slots one by one. A slot whose name ends in _data fills the table for
// the test of the same name, which then runs once per row, with init() before and cleanup() after
// each row.
class BattleViewTest : public QObject {
    Q_OBJECT

private slots:
    // The scale, the wide flag and the overlay are shared by the whole process, so each row starts
    // by putting them back to known values.
    void init()
    {
        Ui::scale = 1.0;
        Ui::wide = false;
        Overlay::instance().reset();
    }
    // The host windows live on the stack of the tests and are gone by now, so the overlay is left
    // without a host for the next row.
    void cleanup()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        Ui::scale = 1.0;
    }

    // ---- the state machine ------------------------------------------------------

    void replay_looks_the_same_only_for_the_same_seed_data()
    {
        QTest::addColumn<QString>("coords");
        QTest::addColumn<QString>("attacker");
        QTest::addColumn<QString>("defender");
        QTest::addColumn<bool>("same");
        QTest::newRow("same report") << "1:42:7" << "Ilse" << "Bruno" << true;
        QTest::newRow("the defender is not part of the seed") << "1:42:7" << "Ilse" << "Else" << true;
        QTest::newRow("other coords") << "1:42:8" << "Ilse" << "Bruno" << false;
        QTest::newRow("other attacker") << "1:42:7" << "Ilsa" << "Bruno" << false;
        // Coordinates and attacker are joined without a separator: "1:4" + "2:7Ilse" and "1:42:7"
        // + "Ilse" both give "1:42:7Ilse". The row pins this down, since a separator in the seed
        // would change the look of every replay.
        QTest::newRow("the same text joined otherwise") << "1:4" << "2:7Ilse" << "Bruno" << true;
    }
    void replay_looks_the_same_only_for_the_same_seed()
    {
        QFETCH(QString, coords);
        QFETCH(QString, attacker);
        QFETCH(QString, defender);
        QFETCH(bool, same);
        BattleSim first = sim_of(battle());
        const QStringList one = trace_of(first);
        // Only the three names differ from the first report. The shots and units stay the same, so
        // a difference between the traces can come from the seed alone.
        Json other = battle();
        other["coords"] = coords.toStdString();
        other["attacker"] = attacker.toStdString();
        other["defender"] = defender.toStdString();
        BattleSim second = sim_of(other);
        const QStringList two = trace_of(second);
        // Keeps the comparison from passing on nearly empty traces. The battle lasts 0.9 + 2 × 2.2
        // = 5.3 seconds, which is about 318 frames on top of the stars.
        QVERIFY(one.size() > 300);
        QCOMPARE(one == two, same);
        // The stars come first: they alone already tell the seeds apart.
        QCOMPARE(one.first() == two.first(), same);
    }

    void restart_at_any_moment_replays_the_first_play_data()
    {
        QTest::addColumn<double>("at");
        // The intro ends at 0.9 s, the first fire state at about 2.3 s and the first round at
        // about 3.1 s. The rows fall into the intro, the fire state, the resolve state and the
        // rest after the end.
        QTest::newRow("in the intro") << 0.3;
        QTest::newRow("while firing") << 1.5;
        QTest::newRow("after the first round") << 2.6;
        QTest::newRow("after the verdict") << 30.0;
    }
    void restart_at_any_moment_replays_the_first_play()
    {
        QFETCH(double, at);
        BattleSim sim = sim_of(battle());
        const QStringList first = trace_of(sim);
        // The trace has played the sim to its end, so a new setup brings it back to the beginning
        // before the restart is tried at the chosen moment.
        sim.setup(battle());
        sim.speed = 3.0;
        // At triple speed a third of the steps reaches the same moment of the battle: for 1.5 s
        // the loop runs 0.5 s.
        play_for(sim, at / 3.0);
        sim.restart();
        QCOMPARE(sim.speed, 3.0);  // restart keeps the speed
        QCOMPARE(sim.state(), BattleSim::State::Intro);
        QCOMPARE(sim.round_index(), 0);
        // Leftovers from the broken-off play would show up in the first frames of the next one, so
        // all three lists must be empty.
        QVERIFY(sim.beams().empty() && sim.sparks().empty() && sim.explosions().empty());
        for (const auto side : {BattleSim::ATTACKER, BattleSim::DEFENDER})
            for (const BattleSim::Group& g : sim.groups(side)) {
                QCOMPARE(g.count, g.start);
                QCOMPARE(g.shown, double(g.start));
                QCOMPARE(g.flash, 0.0);
            }
        // The first trace was taken at speed 1. As restart() keeps the 3, the speed has to go back
        // by hand, or the second trace would have fewer frames.
        sim.speed = 1.0;
        QCOMPARE(trace_of(sim), first);
    }

    void groups_are_the_start_counts_largest_first_data()
    {
        QTest::addColumn<QByteArray>("start");
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QList<qint64>>("counts");
        QTest::addColumn<qint64>("hidden");
        // Probe and small cargo both have 5 units, so the sort must be stable in the order in
        // which the report gives them.
        QTest::newRow("sorted, ties in the report's order")
            << QByteArray(R"({"probe": 5, "cruiser": 40, "smallCargo": 5, "lightFighter": 300})")
            << QStringList{"lightFighter", "cruiser", "probe", "smallCargo"} << QList<qint64>{300, 40, 5, 5}
            << qint64(0);
        // The string "12" is not read as a number. Zero, negative, null, string and array values
        // all leave the type out, and none of them counts as hidden.
        QTest::newRow("none, negative and wrong types make no group")
            << QByteArray(R"({"probe": 0, "cruiser": -4, "recycler": "12", "bomber": null, "reaper": [3],
                             "destroyer": 2})")
            << QStringList{"destroyer"} << QList<qint64>{2} << qint64(0);
        // 12.9 becomes 12 and 0.7 becomes 0, which then makes no group. 1e308 is far beyond 64
        // bits and ends at the largest qint64 instead of wrapping.
        QTest::newRow("fractions are cut, huge counts saturate")
            << QByteArray(R"({"cruiser": 12.9, "battleship": 1e308, "probe": 0.7})")
            << QStringList{"battleship", "cruiser"}
            << QList<qint64>{std::numeric_limits<qint64>::max(), 12} << qint64(0);
        QTest::newRow("not an object") << QByteArray(R"([1, 2, 3])") << QStringList{} << QList<qint64>{} << qint64(0);
        QByteArray many = "{";
        // Type tN has N + 1 units, so no two counts are equal and the largest, t9999 with 10000,
        // comes last in the text.
        for (int i = 0; i < 10000; ++i)
            many += QStringLiteral("%1\"t%2\": %3").arg(i ? "," : "").arg(i).arg(i + 1).toLatin1();
        many += "}";
        QStringList largest;
        QList<qint64> counts;
        // Walks down from the largest type and takes MAX_GROUPS entries, which is the order in
        // which the groups must come out.
        for (int i = 9999; i > 9999 - BattleSim::MAX_GROUPS; --i) {
            largest << QStringLiteral("t%1").arg(i);
            counts << i + 1;
        }
        QTest::newRow("10 000 types: the largest are shown, the rest counted")
            << many << largest << counts << qint64(10000 - BattleSim::MAX_GROUPS);
    }
    void groups_are_the_start_counts_largest_first()
    {
        QFETCH(QByteArray, start);
        QFETCH(QStringList, types);
        QFETCH(QList<qint64>, counts);
        QFETCH(qint64, hidden);
        const BattleSim sim = sim_of(with(battle(), "attackerStart", json::parse(start)));
        // Types and counts are compared as whole lists, so a wrong order or an extra group fails
        // as well as a wrong number.
        QCOMPARE(types_of(sim, BattleSim::ATTACKER), types);
        QList<qint64> got;
        for (const BattleSim::Group& g : sim.groups(BattleSim::ATTACKER)) {
            got << g.start;
            QCOMPARE(g.count, g.start);
            QCOMPARE(g.shown, double(g.start));
        }
        QCOMPARE(got, counts);
        QCOMPARE(qint64(sim.hidden_types(BattleSim::ATTACKER)), hidden);
        QCOMPARE(types_of(sim, BattleSim::DEFENDER), (QStringList{"rocketLauncher", "laserTurret"}));
    }

    void groups_are_spread_over_their_band_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<double>("edge");
        QTest::addColumn<QPointF>("first");
        QTest::addColumn<QPointF>("last");
        // Attacker band: 504..810 of 900 (306 high); 720 wide.
        QTest::newRow("one") << 1 << 64.0 << QPointF(360, 657) << QPointF(360, 657);
        // Two rows share 306 pixels, 153 each, so their centres are at 504 + 76.5 = 580.5 and
        // 733.5. Four columns of 180 put the first centre at 90, and the single group of the
        // second row is centred at 360.
        QTest::newRow("five: a full row of four, the fifth alone in the middle")
            << 5 << 64.0 << QPointF(90, 580.5) << QPointF(360, 733.5);
        // Five columns of 144 put the first centre at 72. The second row holds only four groups,
        // which spread over the full width at 180 each, so the last one is at 720 − 90 = 630.
        QTest::newRow("nine: five columns") << 9 << 64.0 << QPointF(72, 580.5) << QPointF(630, 733.5);
        // Rows of 76.5: the icon shrinks to 76.5 − 34.
        QTest::newRow("twenty: four rows") << 20 << 42.5 << QPointF(72, 542.25) << QPointF(648, 771.75);
    }
    void groups_are_spread_over_their_band()
    {
        QFETCH(int, n);
        QFETCH(double, edge);
        QFETCH(QPointF, first);
        QFETCH(QPointF, last);
        Json start = Json::object();
        // Falling counts fix the order as u0, u1, u2 and so on. Sorted by name alone, u10 would
        // come before u2 and the last group would be another one.
        for (int i = 0; i < n; ++i)
            start["u" + std::to_string(i)] = 1000 - i;
        BattleSim sim;
        // Set up before any layout on purpose: the groups must exist with the default icon size
        // and get their places when the size becomes known.
        sim.setup(with(battle(), "attackerStart", start));
        for (const BattleSim::Group& g : sim.groups(BattleSim::ATTACKER))
            QCOMPARE(g.icon, BattleSim::ICON);  // before any layout
        // The defender's two groups are placed by the same call: two columns of 360 give a first
        // centre at 180, and the middle of 99..405 is 252.
        sim.layout(VIEW);
        const auto& groups = sim.groups(BattleSim::ATTACKER);
        QCOMPARE(int(groups.size()), n);
        QCOMPARE(groups.front().pos, first);
        QCOMPARE(groups.back().pos, last);
        for (const BattleSim::Group& g : groups)
            QCOMPARE(g.icon, edge);
        // Defender band: 99..405.
        QCOMPARE(sim.groups(BattleSim::DEFENDER).front().pos, QPointF(180, 252));
    }

    void resize_moves_the_groups_but_not_the_beams_in_flight()
    {
        BattleSim sim = sim_of(battle());
        // Half a second into the first fire state, when beams are on their way.
        play_for(sim, BattleSim::INTRO + 0.5);
        QVERIFY(!sim.beams().empty());
        // A copy, not a reference: the sim's own list would be compared with itself after the new
        // layout.
        const auto beams = sim.beams();
        sim.layout(QSizeF(1000, 1200));
        // The band starts at 0.56 and is 0.34 of the height, so its middle is at 672 + 204 = 876.
        // The first of two columns has its centre at a quarter of the width, 250.
        QCOMPARE(sim.groups(BattleSim::ATTACKER).front().pos, QPointF(250, 0.56 * 1200 + 0.34 * 1200 / 2));
        QCOMPARE(sim.beams().size(), beams.size());
        for (size_t i = 0; i < beams.size(); ++i) {
            QCOMPARE(sim.beams()[i].from, beams[i].from);
            QCOMPARE(sim.beams()[i].to, beams[i].to);
        }
    }

    void states_follow_the_rounds_in_order_data()
    {
        QTest::addColumn<double>("speed");
        QTest::newRow("normal") << 1.0;
        QTest::newRow("three times as fast") << 3.0;
    }
    void states_follow_the_rounds_in_order()
    {
        QFETCH(double, speed);
        BattleSim sim = sim_of(battle());
        int finished = 0;
        sim.on_finished = [&] { ++finished; };
        sim.speed = speed;
        // The loop records after a step, so the state before the first step is entered by hand.
        QStringList seen{"intro 0"};
        double t = 0.0, done_at = -1.0;
        // Indexed by the numeric value of the state, so the order must match that of the State
        // enum.
        const char* names[] = {"intro", "fire", "resolve", "done"};
        while (sim.animating() && t < 30.0) {
            sim.advance(FRAME);
            t += FRAME;
            const QString now = QStringLiteral("%1 %2").arg(names[int(sim.state())]).arg(sim.round_index());
            if (now != seen.last())
                seen << now;
            // Keeps the first moment of Done only. The loop runs on after it while explosions are
            // still playing.
            if (sim.state() == BattleSim::State::Done && done_at < 0)
                done_at = t;
        }
        // The round index ends one past the last round, here at 2.
        QCOMPARE(seen, (QStringList{"intro 0", "fire 0", "resolve 0", "fire 1", "resolve 1", "done 2"}));
        QCOMPARE(finished, 1);
        // 0.9 + 2.2 × 2 seconds of phase time, each state's overshoot lost.
        const double expected = (0.9 + 2.2 * 2) / speed;
        // There are five changes of state, and each may come up to one frame late, hence five
        // frames of slack. At speed 3 the battle takes 5.3 / 3, about 1.77 seconds. The 1e-9
        // allows for the rounding of the summed steps.
        QVERIFY2(done_at >= expected - 1e-9 && done_at <= expected + 5 * FRAME, qPrintable(QString::number(done_at)));
    }

    void caption_tells_the_phase_and_the_verdict_data()
    {
        QTest::addColumn<QByteArray>("winner");  // JSON, empty: no field
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("draw");
        // The verdict uses the name from the report, not the side. Whatever is not exactly
        // "attacker" or "defender" ends as a draw, so a broken field cannot name a wrong winner.
        QTest::newRow("attacker") << QByteArray(R"("attacker")") << "Sieg für Ilse" << false;
        QTest::newRow("defender") << QByteArray(R"("defender")") << "Sieg für Bruno" << false;
        QTest::newRow("draw") << QByteArray(R"("draw")") << "Unentschieden" << true;
        QTest::newRow("missing") << QByteArray() << "Unentschieden" << true;
        QTest::newRow("unknown value is a draw") << QByteArray(R"("pirates")") << "Unentschieden" << true;
        QTest::newRow("wrong type") << QByteArray("[1]") << "Unentschieden" << true;
    }
    void caption_tells_the_phase_and_the_verdict()
    {
        QFETCH(QByteArray, winner);
        QFETCH(QString, verdict);
        QFETCH(bool, draw);
        Json report = battle();
        // The field is removed first, so the row with the empty text really tests a report without
        // a winner.
        report.erase("winner");
        if (!winner.isEmpty())
            report["winner"] = json::parse(winner);
        BattleSim sim = sim_of(report);
        QCOMPARE(sim.caption(), QStringLiteral("Die Flotten nehmen Aufstellung …"));
        // One frame more than the intro, so the sim is in the first round for certain.
        play_for(sim, BattleSim::INTRO + FRAME);
        QCOMPARE(sim.caption(), QStringLiteral("Runde 1 / 2"));
        // Two frames more than a round, one for each change of state on the way to the second
        // round.
        play_for(sim, BattleSim::FIRE + BattleSim::RESOLVE + 2 * FRAME);
        QCOMPARE(sim.caption(), QStringLiteral("Runde 2 / 2"));
        sim.skip();
        QCOMPARE(sim.caption(), verdict);
        QCOMPARE(sim.is_draw(), draw);
    }

    void winner_without_a_name_is_a_question_mark()
    {
        Json report = battle();
        // Without the name the two texts fall back differently: the caption shows a question mark,
        // while side_name() gives the word for the side.
        report.erase("attacker");
        BattleSim sim = sim_of(report);
        sim.skip();
        QCOMPARE(sim.caption(), QStringLiteral("Sieg für ?"));
        QCOMPARE(sim.side_name(BattleSim::ATTACKER), QStringLiteral("Angreifer"));
    }

    void report_without_rounds_lines_up_then_shows_the_verdict()
    {
        BattleSim sim = sim_of(with(battle(), "rounds", Json::array()));
        int finished = 0;
        sim.on_finished = [&] { ++finished; };
        // Stops at about 0.85 of the 0.9 seconds, so the next tenth of a second must cross the end
        // of the intro and go straight to the verdict.
        play_for(sim, BattleSim::INTRO - 0.05);
        QCOMPARE(sim.state(), BattleSim::State::Intro);
        QCOMPARE(sim.caption(), QStringLiteral("Die Flotten nehmen Aufstellung …"));
        play_for(sim, 0.1);
        QCOMPARE(sim.state(), BattleSim::State::Done);
        QCOMPARE(sim.caption(), QStringLiteral("Sieg für Ilse"));
        QCOMPARE(finished, 1);
        QVERIFY(!sim.animating());
        QVERIFY(sim.beams().empty() && sim.explosions().empty());
        // On the report's figures, start less losses, as its tables say.
        QCOMPARE(count_of(sim, BattleSim::ATTACKER, "lightFighter"), qint64(70));
        // The count must be 0 and not −1: a group that was wiped out stays in the list.
        QCOMPARE(count_of(sim, BattleSim::DEFENDER, "rocketLauncher"), qint64(0));
        // Without a losses record the start counts stand.
        Json bare = with(battle(), "rounds", Json::array());
        // Only the attacker's record is taken away, so the 30 lost light fighters are no longer
        // known and the count stays at 100.
        bare.erase("attackerLosses");
        BattleSim start_only = sim_of(bare);
        play(start_only);
        QCOMPARE(count_of(start_only, BattleSim::ATTACKER, "lightFighter"), qint64(100));
    }

    void counts_end_at_the_reports_figures_data()
    {
        QTest::addColumn<QByteArray>("report");  // empty: battle()
        QTest::addColumn<double>("speed");
        QTest::addColumn<double>("skip_at");     // seconds; < 0: played to the end
        QTest::newRow("played") << QByteArray() << 1.0 << -1.0;
        QTest::newRow("played fast") << QByteArray() << 3.0 << -1.0;
        QTest::newRow("skipped in the intro") << QByteArray() << 1.0 << 0.2;
        QTest::newRow("skipped mid-battle") << QByteArray() << 1.0 << 3.0;
        // A huge count eases down without ever getting within 0.5 of its
        // target in doubles; the last picture must still show the figure.
        QTest::newRow("huge counts")
            << QByteArray(R"({"attackerStart": {"cruiser": 9000000000000000000},
                             "attackerLosses": {"cruiser": 4500000000000000001},
                             "defenderStart": {"probe": 1000000},
                             "defenderLosses": {"probe": 999999},
                             "rounds": [{"attackerUnits": {"cruiser": 4499999999999999999},
                                         "defenderUnits": {"probe": 1}}]})")
            << 1.0 << -1.0;
        // No rounds at all: the end figures come from start less losses alone, 10 − 4 = 6 cruisers
        // and 5 − 5 = 0 probes.
        QTest::newRow("rounds missing")
            << QByteArray(R"({"attackerStart": {"cruiser": 10}, "attackerLosses": {"cruiser": 4},
                             "defenderStart": {"probe": 5}, "defenderLosses": {"probe": 5}})")
            << 1.0 << -1.0;
        // The last round says 9 and 3; the report's losses say 6 and 0 are left.
        QTest::newRow("rounds disagree")
            << QByteArray(R"({"attackerStart": {"cruiser": 10}, "attackerLosses": {"cruiser": 4},
                             "defenderStart": {"probe": 5}, "defenderLosses": {"probe": 5},
                             "rounds": [{"attackerShots": 3, "attackerUnits": {"cruiser": 9},
                                         "defenderUnits": {"probe": 3}}]})")
            << 1.0 << -1.0;
        // Losses of 99 from 5 probes must end at 0 and not at −94.
        QTest::newRow("rounds disagree, skipped") << QByteArray(R"({"attackerStart": {"cruiser": 10},
                             "attackerLosses": {"cruiser": 4}, "defenderStart": {"probe": 5},
                             "defenderLosses": {"probe": 99},
                             "rounds": [{"attackerUnits": {"cruiser": 9}, "defenderUnits": {"probe": 3}}]})")
                                                  << 1.0 << 0.5;
    }
    void counts_end_at_the_reports_figures()
    {
        QFETCH(QByteArray, report);
        QFETCH(double, speed);
        QFETCH(double, skip_at);
        const Json record = report.isEmpty() ? battle() : json::parse(report);
        BattleSim sim = sim_of(record);
        sim.speed = speed;
        if (skip_at >= 0) {
            play_for(sim, skip_at);
            sim.skip();
        }
        // After a skip this plays out what is still moving, and without one it plays the whole
        // battle.
        play(sim);
        QVERIFY(!sim.animating());
        QCOMPARE(sim.state(), BattleSim::State::Done);
        for (const auto side : {BattleSim::ATTACKER, BattleSim::DEFENDER}) {
            const Json& start = json::obj(record, side == BattleSim::ATTACKER ? "attackerStart" : "defenderStart");
            const Json& losses = json::obj(record, side == BattleSim::ATTACKER ? "attackerLosses" : "defenderLosses");
            // Types that were wiped out still have their group, so there are as many groups as
            // start entries.
            QCOMPARE(sim.groups(side).size(), start.size());
            for (const BattleSim::Group& g : sim.groups(side)) {
                // The expected figure is worked out from the record itself and kept at 0 or above,
                // whatever the rounds say.
                const int64_t expected =
                    std::max<int64_t>(0, json::integer(start, g.key) - json::integer(losses, g.key));
                QCOMPARE(g.count, expected);
                // Compared with the exact value, so the shown number has to be set to its target
                // at the end and not merely come close.
                QCOMPARE(g.shown, double(expected));
            }
        }
    }

    void skip_jumps_to_the_verdict_data()
    {
        QTest::addColumn<double>("at");
        QTest::addColumn<bool>("bursts");  // explosions under way when skipped
        QTest::newRow("in the intro") << 0.3 << false;
        QTest::newRow("with beams in flight") << BattleSim::INTRO + 0.7 << false;
        // A tenth of a second after the first round's figures were applied, when the bursts for
        // its losses are under way.
        QTest::newRow("while the first round's losses burst") << BattleSim::INTRO + BattleSim::FIRE + 0.1 << true;
    }
    void skip_jumps_to_the_verdict()
    {
        QFETCH(double, at);
        QFETCH(bool, bursts);
        BattleSim sim = sim_of(battle());
        int finished = 0;
        sim.on_finished = [&] { ++finished; };
        play_for(sim, at);
        // Taken before the skip, to show below that the skip neither adds bursts for the rounds it
        // jumps over nor clears those already playing.
        const size_t explosions = sim.explosions().size();
        QCOMPARE(explosions > 0, bursts);
        sim.skip();
        QCOMPARE(finished, 1);
        QCOMPARE(sim.state(), BattleSim::State::Done);
        QCOMPARE(sim.round_index(), 2);
        QCOMPARE(sim.caption(), QStringLiteral("Sieg für Ilse"));
        QVERIFY(sim.beams().empty());
        QCOMPARE(sim.explosions().size(), explosions);  // no new ones, the old play out
        // The shown numbers must be there at once, without easing, since nobody may step the sim
        // again after a skip.
        for (const auto side : {BattleSim::ATTACKER, BattleSim::DEFENDER})
            for (const BattleSim::Group& g : sim.groups(side))
                QCOMPARE(g.shown, double(g.count));
        QCOMPARE(count_of(sim, BattleSim::DEFENDER, "rocketLauncher"), qint64(0));
        QCOMPARE(count_of(sim, BattleSim::DEFENDER, "laserTurret"), qint64(8));
        // Playing on after the skip ends the bursts and must not report the end a second time.
        play(sim);
        QVERIFY(sim.explosions().empty());
        QCOMPARE(finished, 1);
    }

    void shots_set_the_rate_of_beams_data()
    {
        QTest::addColumn<qint64>("shots");
        QTest::addColumn<int>("beams");
        QTest::newRow("none") << qint64(0) << 0;
        QTest::newRow("negative") << qint64(-5) << 0;
        // The rate has a floor and a ceiling: a single shot still gives 2, and from 400 up to the
        // largest number it stays at 36. Zero and less give no beams.
        QTest::newRow("one shot gives the least") << qint64(1) << 2;
        QTest::newRow("100") << qint64(100) << 20;
        QTest::newRow("400 is clamped") << qint64(400) << 36;
        QTest::newRow("huge") << std::numeric_limits<qint64>::max() << 36;
    }
    void shots_set_the_rate_of_beams()
    {
        QFETCH(qint64, shots);
        QFETCH(int, beams);
        QCOMPARE(BattleSim::beams_for(shots), beams);
        Json report = battle();
        report["rounds"][0]["attackerShots"] = shots;
        BattleSim sim = sim_of(report);
        // About 1.18 × beams over the round: 1.4 s at a rate of beams per 1.19 s.
        const int fired = beams_fired_in_first_round(sim, BattleSim::ATTACKER);
        // FIRE cancels out, which leaves beams / FIRE_SPAN. For 20 beams that is about 23.5, so 23
        // or 24 beams pass, and for 36 it is about 42.4.
        const double expected = beams * BattleSim::FIRE / (BattleSim::FIRE_SPAN * BattleSim::FIRE);
        QVERIFY2(std::abs(fired - expected) <= 1.0, qPrintable(QStringLiteral("%1 fired").arg(fired)));
    }

    void a_side_without_units_draws_no_fire_but_its_losses_burst()
    {
        // With no attacker groups one side has no shooter and the other no target, so neither side
        // may fire although the report gives shots for both.
        BattleSim sim = sim_of(with(battle(), "attackerStart", Json::object()));
        QVERIFY(sim.groups(BattleSim::ATTACKER).empty());
        bool beams = false;
        size_t bursts = 0;
        while (sim.state() != BattleSim::State::Done) {
            sim.advance(FRAME);
            // Remembers a beam from any frame, since a look at the end alone would miss those that
            // have already landed.
            beams = beams || !sim.beams().empty();
            bursts = std::max(bursts, sim.explosions().size());
        }
        QVERIFY(!beams);
        QVERIFY(bursts > 0);
        QCOMPARE(sim.caption(), QStringLiteral("Sieg für Ilse"));
        QCOMPARE(count_of(sim, BattleSim::DEFENDER, "laserTurret"), qint64(8));
    }

    void losses_burst_by_their_share_data()
    {
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("left");
        QTest::addColumn<int>("bursts");
        QTest::addColumn<double>("size");
        // The size is 26 + 46 × share, with a share of at least 0.15. One of 100 is only 0.01, so
        // it is raised and gives 32.9.
        QTest::newRow("1 of 100: one at the smallest share") << 100 << 99 << 1 << 26 + 46 * 0.15;
        QTest::newRow("3 of 10") << 10 << 7 << 3 << 26 + 46 * 0.3;
        // Ten units are lost, but the number of bursts stops at four. The share is 1, which gives
        // 26 + 46 = 72.
        QTest::newRow("all of 10: four of full size") << 10 << 0 << 4 << 72.0;
        QTest::newRow("a count that rises is taken over quietly") << 10 << 12 << 0 << 0.0;
    }
    void losses_burst_by_their_share()
    {
        QFETCH(int, start);
        QFETCH(int, left);
        QFETCH(int, bursts);
        QFETCH(double, size);
        Json report = battle();
        report["defenderStart"] = Json{{"laserTurret", start}};
        // No shots, so beams do not get in the way, and the attacker keeps its start counts, so
        // every burst belongs to the turrets.
        report["rounds"] = Json::array({Json{{"attackerShots", 0}, {"defenderShots", 0},
                                             {"attackerUnits", report["attackerStart"]},
                                             {"defenderUnits", {{"laserTurret", left}}}}});
        BattleSim sim = sim_of(report);
        // One frame past the intro, so the loop below really starts in the fire state.
        play_for(sim, BattleSim::INTRO + FRAME);
        // Ends with the very step that applies the round's figures, so the bursts and the flash
        // are seen one frame old at the most.
        while (sim.state() == BattleSim::State::Fire)
            sim.advance(FRAME);
        const BattleSim::Group& turret = sim.groups(BattleSim::DEFENDER).front();
        QCOMPARE(qint64(turret.count), qint64(left));
        QCOMPARE(int(sim.explosions().size()), bursts);
        QCOMPARE(turret.flash > 0.9, bursts > 0);
        for (int k = 0; k < bursts; ++k) {
            // The bursts start one after another: the age of number k lies 0.08 × k behind the
            // first, so the later ones still wait for their turn.
            const BattleSim::Explosion& e = sim.explosions()[size_t(k)];
            QVERIFY(std::abs(e.size - size) < 1e-9);
            // 0.08 s apart, all aged by the frame that applied the round.
            QVERIFY(std::abs(e.t - (sim.explosions()[0].t - 0.08 * k)) < 1e-9);
            // The bursts scatter around the group, by at most 30 pixels sideways and 24 up or
            // down.
            QVERIFY(std::abs(e.at.x() - turret.pos.x()) <= 30 && std::abs(e.at.y() - turret.pos.y()) <= 24);
        }
        QCOMPARE(sim.groups(BattleSim::ATTACKER).front().flash, 0.0);  // no losses there
    }

    void destroyed_group_neither_fires_nor_is_hit()
    {
        // The first round wipes out the rocket launchers.
        Json report = battle();
        // A type missing from the round's record counts as wiped out, so this line alone removes
        // the launchers.
        report["rounds"][0]["defenderUnits"] = Json{{"laserTurret", 16}};
        BattleSim sim = sim_of(report);
        // The round index changes after the resolve state, so the loss has been applied and the
        // second round begins here.
        while (sim.round_index() == 0)
            sim.advance(FRAME);
        // Looked up once and used through all later steps: the groups stay in place while the
        // battle runs, also the dead one.
        const BattleSim::Group* gone = group(sim, BattleSim::DEFENDER, "rocketLauncher");
        const BattleSim::Group* left = group(sim, BattleSim::DEFENDER, "laserTurret");
        QVERIFY(!gone->alive());
        int seen = 0;
        while (sim.state() != BattleSim::State::Done) {
            sim.advance(FRAME);
            for (const BattleSim::Beam& b : sim.beams()) {
                // Skips beams already seen, among them those from the first round that could still
                // point at the launchers.
                if (!new_beam(b))
                    continue;
                ++seen;
                // Attacker beams land within 24 × 18 of their target; the
                // defender's leave within 20 sideways of their shooter.
                const bool attacker = b.side == BattleSim::ATTACKER;
                // The turrets are the only defenders left, so the defender's end of every new beam
                // must lie at their place: the target end for the attacker, the start for the
                // defender.
                const QPointF off = (attacker ? b.to : b.from) - left->pos;
                QVERIFY(std::abs(off.x()) <= (attacker ? 24 : 20) && std::abs(off.y()) <= (attacker ? 18 : 0));
            }
        }
        // Without this the test would pass if no beam was fired at all.
        QVERIFY(seen > 20);
    }

    void beam_sparks_once_where_it_lands()
    {
        BattleSim sim = sim_of(battle());
        play_for(sim, BattleSim::INTRO + 2 * FRAME);
        while (sim.beams().empty())
            sim.advance(FRAME);
        // A copy, because the beam leaves the sim's list when it lands and its target is still
        // needed afterwards.
        const BattleSim::Beam first = sim.beams().front();
        int sparks_there = 0;
        for (int i = 0; i < 30; ++i) {
            const size_t had = sim.sparks().size();
            sim.advance(FRAME);
            // Looks only at entries beyond the former size, so a spark that glows for several
            // frames is counted once.
            for (size_t k = std::min(had, sim.sparks().size()); k < sim.sparks().size(); ++k)
                sparks_there += sim.sparks()[k].at == first.to ? 1 : 0;
        }
        QCOMPARE(sparks_there, 1);
    }

    void hostile_reports_play_to_their_end_data()
    {
        QTest::addColumn<QByteArray>("report");
        QTest::newRow("not an object") << QByteArray("[1, 2]");
        QTest::newRow("empty") << QByteArray("{}");
        // Every field has the wrong type, and the rounds are an object instead of an array. The
        // reading code has to treat each as missing rather than throw.
        QTest::newRow("wrong types everywhere")
            << QByteArray(R"({"winner": 7, "attacker": {"x": 1}, "coords": [1], "attackerStart": [1, 2],
                             "defenderStart": {"probe": "many", "cruiser": true}, "rounds": {"0": 1}})");
        QTest::newRow("rounds of wrong types")
            << QByteArray(R"({"attackerStart": {"cruiser": 5}, "defenderStart": {"probe": 3},
                             "rounds": [7, null, {"attackerShots": "x", "attackerUnits": 5, "defenderUnits": [1]}]})");
        // The numbers lie beyond 64 bits in both directions, in the shots as well as in the
        // counts.
        QTest::newRow("huge numbers")
            << QByteArray(R"({"attackerStart": {"cruiser": 1e308}, "defenderStart": {"probe": 1e308},
                             "rounds": [{"attackerShots": 1e308, "defenderShots": -1e308,
                                         "attackerUnits": {"cruiser": -1e308}, "defenderUnits": {"probe": 1e308}}]})");
        // The name is put together from raw string pieces around 5000 letters, so the caption is
        // far wider than the view, and both the name and a type key contain markup.
        QTest::newRow("markup and a long name")
            << QByteArray(R"({"winner": "defender", "defender": "<b>x</b>)" + QByteArray(5000, 'W') + R"(",
                             "defenderStart": {"<img src=x>": 4}})");
        QByteArray many = R"({"attackerStart": {)";
        for (int i = 0; i < 10000; ++i)
            many += QStringLiteral("%1\"t%2\": 9").arg(i ? "," : "").arg(i).toLatin1();
        many += R"(}, "defenderStart": {"probe": 1}, "rounds": [)";
        for (int i = 0; i < 2000; ++i)
            many += i ? R"(,{"attackerShots": 5000, "defenderShots": 5000})" : R"({"attackerShots": 5000})";
        many += "]}";
        QTest::newRow("10 000 types, 2 000 rounds") << many;
    }
    void hostile_reports_play_to_their_end()
    {
        QFETCH(QByteArray, report);
        BattleSim sim = sim_of(json::parse(report));
        // Painting goes into an image, so this test needs no window.
        QImage img(720, 900, QImage::Format_ARGB32_Premultiplied);
        QPainter p(&img);
        // With two or more rounds, 4 seconds lead into the second one, so the picture is taken in
        // the middle of a battle. Reports without rounds are at their verdict by then.
        play_for(sim, 4.0);
        sim.paint(p, img.rect());
        // A step of ages owes no more than a round's worth of beams (else
        // this would not return).
        sim.advance(1e9);
        // 2000 rounds would take 4400 seconds, far more than play() allows, so the skip has to
        // bring the end.
        sim.skip();
        play(sim);
        sim.paint(p, img.rect());
        QCOMPARE(sim.state(), BattleSim::State::Done);
        QVERIFY(!sim.animating());
        for (const auto side : {BattleSim::ATTACKER, BattleSim::DEFENDER})
            QVERIFY(sim.groups(side).size() <= size_t(BattleSim::MAX_GROUPS));
    }

    // ---- the view ---------------------------------------------------------------

    void view_wants_frames_only_while_something_moves_where_it_is_seen_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("played to the end") << "finished";
        QTest::newRow("skipped, once the bursts are over") << "skipped";
        QTest::newRow("hidden") << "hidden";
        QTest::newRow("under another sheet") << "sheet";
    }
    void view_wants_frames_only_while_something_moves_where_it_is_seen()
    {
        QFETCH(QString, how);
        QWidget window;
        window.resize(720, 1000);
        auto* view = new BattleView;
        (new QVBoxLayout(&window))->addWidget(view);
        Overlay::instance().set_host(&window);
        view->setup(battle());
        // Setting up a battle alone must not start the clock: a view out of sight asks for
        // nothing.
        QVERIFY(!view->wants_frames());  // not shown yet
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        frames(1);
        QVERIFY(view->wants_frames());
        QSignalSpy finished(view, &BattleView::finished);

        if (how == QLatin1String("finished")) {
            // The battle takes 5.3 seconds. The extra 1.5 cover the late changes of state and the
            // last bursts.
            frames(int((0.9 + 2.2 * 2 + 1.5) / FRAME));
            QCOMPARE(finished.count(), 1);
        } else if (how == QLatin1String("skipped")) {
            // Three seconds lie in the resolve state of the first round, so bursts are playing
            // when the skip comes.
            frames(int(3.0 / FRAME));
            view->skip();
            QCOMPARE(finished.count(), 1);
            frames(1);
            QVERIFY(view->wants_frames());  // the bursts under way play out
            frames(int(1.5 / FRAME));
        } else if (how == QLatin1String("hidden")) {
            view->hide();
        } else {
            // The sheet covers the host window. The view stays visible for Qt, so it has to learn
            // from the overlay that it is covered.
            Overlay::instance().sheet(QStringLiteral("Blatt"), new QWidget);
        }
        frames(2);
        QVERIFY(!view->wants_frames());
        // The clock as a whole must be idle too. The row with the sheet is left out of this check
        // and looks at the view's own wish only.
        QVERIFY(!FrameClock::instance().frames_wanted() || how == QLatin1String("sheet"));

        // Paused out of sight, it goes on where it was when seen again.
        const double clock = view->sim().phase_clock();
        const auto state = view->sim().state();
        frames(5);
        QCOMPARE(view->sim().phase_clock(), clock);
        QCOMPARE(view->sim().state(), state);
        // Each case is undone in its own way. A battle that has ended moves again only after a
        // restart.
        if (how == QLatin1String("hidden"))
            view->show();
        else if (how == QLatin1String("sheet"))
            Overlay::instance().close_all();
        else
            view->restart();
        frames(2);
        QVERIFY(view->wants_frames());
    }

    void view_draws_its_background_once_per_size()
    {
        BattleView view;
        view.resize(720, 900);
        view.setup(battle());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // Thirty frames at one size may build the background once. A second build here would mean
        // that it is redrawn while the battle plays.
        frames(30);
        QCOMPARE(view.backdrop_builds(), 1);
        view.resize(600, 900);
        frames(3);
        QCOMPARE(view.backdrop_builds(), 2);
        // The resize has to reach the sim as well, or the groups would keep their places for the
        // old width.
        QCOMPARE(view.sim().size(), QSizeF(600, 900));
        QVERIFY(view.testAttribute(Qt::WA_TransparentForMouseEvents));
        QCOMPARE(view.minimumHeight(), 900);
    }

    // The view repaints only what changed; the picture it keeps is the one a
    // full repaint draws at the same moment, through the intro, the rounds,
    // the verdict and a skip.
    void repaint_of_what_moved_equals_a_full_repaint_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("skipped");
        QTest::newRow("two rounds") << false << false;
        QTest::newRow("busy") << true << false;
        QTest::newRow("busy, skipped") << true << true;
    }
    void repaint_of_what_moved_equals_a_full_repaint()
    {
        QFETCH(bool, busy);
        QFETCH(bool, skipped);
        BattleView view;
        view.resize(720, 900);
        view.setup(busy ? busy_battle() : battle());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        // One frame before the filter goes in, so the first repaints after showing do not count.
        frames(1);
        PaintRegions painted;
        view.installEventFilter(&painted);
        QImage kept(view.size(), QImage::Format_ARGB32_Premultiplied);
        // Fills the whole picture once. From here on it changes only where the view itself asked
        // for a repaint.
        view.render(&kept);
        int compared = 0;
        for (int i = 1; i <= int(5.5 / FRAME); ++i) {
            // Skips about two seconds in, when many things change at once: beams vanish, numbers
            // jump and the verdict appears.
            if (skipped && i == int(2.0 / FRAME))
                view.skip();
            // Cleared right before the frame, because the render() calls below send paint events
            // to the view as well and the filter has added them.
            painted.region = QRegion();
            frames(1);
            // The frame's repaint, replayed into the picture kept so far.
            const QRegion region = painted.region;
            // render() puts the top left corner of the region at the given offset. Passing that
            // same corner keeps the part in its place, while the default offset would move it to
            // 0,0.
            if (!region.isEmpty())
                view.render(&kept, region.boundingRect().topLeft(), region);
            // A full picture every 20 frames keeps the test fast. An area that was missed stays
            // wrong in the kept picture until something repaints it, so it can still be found
            // later.
            if (i % 20 != 0)
                continue;
            QImage full(view.size(), QImage::Format_ARGB32_Premultiplied);
            view.render(&full);
            int wrong = 0;
            for (int y = 0; y < full.height(); ++y) {
                const auto* a = reinterpret_cast<const QRgb*>(full.constScanLine(y));
                const auto* b = reinterpret_cast<const QRgb*>(kept.constScanLine(y));
                // Adds 1 for each row with at least one differing pixel. No tolerance is given, so
                // the pictures must match exactly.
                wrong += int(std::mismatch(a, a + full.width(), b).first != a + full.width());
            }
            if (wrong != 0)
                QFAIL(qPrintable(QStringLiteral("frame %1 (%2): %3 rows differ").arg(i).arg(int(view.sim().state())).arg(wrong)));
            ++compared;
        }
        // About 330 frames give 16 comparisons, so this fails if the loop was cut short.
        QVERIFY(compared > 10);
    }

    // While a beam or two fly, a frame repaints a small share of the view.
    void a_frame_repaints_a_small_share_while_few_things_move()
    {
        // One shot a side gives the lowest rate of beams, and the units equal the start counts, so
        // no bursts enlarge the repainted area.
        const Json report = with(battle(), "rounds", json::parse(R"([{"attackerShots": 1, "defenderShots": 1,
            "attackerUnits": {"lightFighter": 100, "cruiser": 10},
            "defenderUnits": {"rocketLauncher": 50, "laserTurret": 20}}])"));
        BattleView view;
        view.resize(720, 900);
        view.setup(report);
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        frames(int(1.0 / FRAME));  // past the intro
        QCOMPARE(view.sim().state(), BattleSim::State::Fire);
        PaintRegions painted;
        view.installEventFilter(&painted);
        const double whole = double(view.width()) * view.height();
        int flying = 0;
        double busiest = 0.0;
        while (view.sim().state() != BattleSim::State::Done) {
            painted.region = QRegion();
            frames(1);
            // Looks after the step, so only frames that still show a beam are measured.
            if (view.sim().beams().empty())
                continue;
            ++flying;
            busiest = std::max(busiest, double(area_of(painted.region)) / whole);
        }
        // Makes sure that enough frames were measured before their maximum is trusted.
        QVERIFY(flying > 5);
        QVERIFY2(busiest < 0.25, qPrintable(QString::number(busiest)));
    }

    // ---- the sheet ----------------------------------------------------------------

    void sheet_buttons_set_speed_skip_and_replay()
    {
        QWidget window;
        window.resize(720, 1280);
        Overlay::instance().set_host(&window);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        BattlePlayback::open(battle());
        QWidget* layer = Overlay::instance().top_sheet();
        QVERIFY(layer);
        QCOMPARE(layer->findChild<QLabel*>("sheet_title")->text(), QStringLiteral("Kampf um Vesta"));
        // The parts are found by their object names, so these names must stay as they are in the
        // sheet.
        auto* view = layer->findChild<BattleView*>("battle_view");
        auto* faster = layer->findChild<Ui::Button*>("battle_faster");
        auto* to_end = layer->findChild<Ui::Button*>("battle_skip");
        auto* again = layer->findChild<Ui::Button*>("battle_again");
        QVERIFY(view && faster && to_end && again);
        QVERIFY(view->sim().report() == battle());
        QCOMPARE(faster->text(), QStringLiteral("Schneller"));

        // The label names what the next click does: at triple speed it offers the normal one, and
        // at normal speed the faster one.
        faster->click();
        QCOMPARE(view->speed(), 3.0);
        QCOMPARE(faster->text(), QStringLiteral("Normal"));
        faster->click();
        QCOMPARE(view->speed(), 1.0);
        QCOMPARE(faster->text(), QStringLiteral("Schneller"));

        faster->click();
        // 60 frames at triple speed are 3 seconds. The first round ends at 0.9 + 2.2 = 3.1, so the
        // index is still 0.
        frames(60);  // three seconds of the battle: in its first round
        QCOMPARE(view->sim().round_index(), 0);
        to_end->click();
        QCOMPARE(view->sim().state(), BattleSim::State::Done);
        // The replay button goes back to normal speed and resets the label, unlike restart() of
        // the sim, which keeps the speed.
        again->click();
        QCOMPARE(view->speed(), 1.0);
        QCOMPARE(faster->text(), QStringLiteral("Schneller"));
        QCOMPARE(view->sim().state(), BattleSim::State::Intro);
        frames(2);
        QVERIFY(view->wants_frames());
    }

    void sheet_of_a_report_without_planet_or_object()
    {
        QWidget window;
        window.resize(720, 1280);
        Overlay::instance().set_host(&window);
        window.show();
        // An array instead of an object: the sheet must open all the same, with an empty planet in
        // its title and an empty object as the report of the view.
        BattlePlayback::open(json::parse("[1]"));
        QWidget* layer = Overlay::instance().top_sheet();
        QVERIFY(layer);
        QCOMPARE(layer->findChild<QLabel*>("sheet_title")->text(), QStringLiteral("Kampf um "));
        QVERIFY(layer->findChild<BattleView*>("battle_view")->sim().report() == Json::object());
    }
};

// Provides main() with the application object the widgets need. The moc include has to follow
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(BattleViewTest)
#include "battle_view_test.moc"
