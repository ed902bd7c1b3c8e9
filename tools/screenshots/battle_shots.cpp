// Screenshot pages of the battle playback in its sheet: a three-round
// battle at its start (the fleets lining up), just after its first round
// (the losses bursting while the last beams land), in mid-battle and at its
// verdict, in portrait and landscape; and a hostile report (thousands of
// unit types, huge counts, a long name) bursting and at its verdict.

#include "layout_scope.h"
#include "shots.h"

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/battle_playback.h"
#include "widgets/battle_view.h"

#include <QCoreApplication>
#include <QWidget>

#include <memory>

namespace {

constexpr double FRAME = 1.0 / 60.0;

Json units(int fighters, int cruisers, int battleships, int bombers, int probes)
{
    Json out = Json::object();
    auto put = [&](const char* type, int n) {
        if (n > 0)
            out[type] = n;
    };
    put("lightFighter", fighters);
    put("cruiser", cruisers);
    put("battleship", battleships);
    put("bomber", bombers);
    put("probe", probes);
    return out;
}

Json defence(int launchers, int lasers, int ions, int shields, int fighters)
{
    Json out = Json::object();
    auto put = [&](const char* type, int n) {
        if (n > 0)
            out[type] = n;
    };
    put("rocketLauncher", launchers);
    put("laserTurret", lasers);
    put("ionCannon", ions);
    put("smallShield", shields);
    put("heavyFighter", fighters);
    return out;
}

Json round(int a_shots, int d_shots, Json attacker, Json defender)
{
    return Json{{"attackerShots", a_shots}, {"defenderShots", d_shots},
                {"attackerUnits", std::move(attacker)}, {"defenderUnits", std::move(defender)}};
}

Json battle()
{
    return Json{{"winner", "attacker"},
                {"attacker", "Kommandantin Ilse"},
                {"defender", "Bruno der Zweite"},
                {"planet", "Vesta"},
                {"coords", "1:42:7"},
                {"attackerStart", units(420, 60, 12, 8, 3)},
                {"defenderStart", defence(300, 120, 24, 1, 40)},
                {"rounds", Json::array({round(540, 470, units(388, 58, 12, 8, 0), defence(190, 96, 22, 1, 25)),
                                        round(480, 320, units(361, 55, 11, 7, 0), defence(72, 61, 17, 0, 9)),
                                        round(430, 140, units(350, 54, 11, 7, 0), defence(0, 18, 6, 0, 0))})}};
}

// A server gone wrong: 5 000 unit types a side, counts beyond any double's
// whole numbers, a name far too long for the line.
Json hostile()
{
    Json attacker = Json::object(), defender = Json::object();
    for (int i = 0; i < 5000; ++i) {
        attacker["type" + std::to_string(i)] = 1e308;
        defender["kind" + std::to_string(i)] = 5000 - i;
    }
    attacker["cruiser"] = 7;
    Json left = defender;
    left["kind0"] = 1;
    return Json{{"winner", "defender"},
                {"attacker", "<b>Piraten</b>"},
                {"defender", std::string(300, 'W') + " der Lange"},
                {"planet", "<i>Nirgendwo</i>"},
                {"attackerStart", attacker},
                {"defenderStart", defender},
                {"rounds", Json::array({round(1 << 30, 1 << 30, attacker, left)})}};
}

// An empty window the overlay sits on, laid out as the root would lay out
// a window of `size`.
struct Stage {
    LayoutScope layout;
    std::unique_ptr<QWidget> host;

    explicit Stage(QSize size) : layout(size)
    {
        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
    }
    ~Stage()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Frames for `seconds`, as the clock would give them.
    static void play(double seconds)
    {
        for (double t = 0.0; t < seconds; t += FRAME) {
            FrameClock::instance().advance(FRAME);
            QCoreApplication::processEvents();
        }
    }

    // Frames until the playback is at `state` of round `round` (at most a
    // minute's worth).
    static void play_until(BattleSim::State state, int round)
    {
        const BattleView* view = shown_view();
        for (int i = 0; view && i < 3600 && !(view->sim().state() == state && view->sim().round_index() == round); ++i)
            play(FRAME);
    }

    static const BattleView* shown_view()
    {
        QWidget* layer = Overlay::instance().top_sheet();
        return layer ? layer->findChild<BattleView*>(QStringLiteral("battle_view")) : nullptr;
    }
};

void shoot(const ShotContext& ctx, bool landscape)
{
    const QSize size = landscape ? ctx.landscape : ctx.portrait;
    const QString suffix = landscape ? QStringLiteral("_landscape") : QStringLiteral("_portrait");
    Stage stage(size);
    BattlePlayback::open(battle());
    // The sheet slides in; the fleets line up for 0.9 s.
    Stage::play(0.5);
    save_shot(ctx, stage.host.get(), QStringLiteral("battle_start") + suffix, size);
    // Just after the first round: its losses burst while its last beams land.
    Stage::play_until(BattleSim::State::Resolve, 0);
    Stage::play(0.12);
    save_shot(ctx, stage.host.get(), QStringLiteral("battle_bursts") + suffix, size);
    // The second round's fire, half way.
    Stage::play_until(BattleSim::State::Fire, 1);
    Stage::play(0.7);
    save_shot(ctx, stage.host.get(), QStringLiteral("battle_mid") + suffix, size);
    Stage::play_until(BattleSim::State::Done, 3);
    Stage::play(1.0);
    save_shot(ctx, stage.host.get(), QStringLiteral("battle_verdict") + suffix, size);
}

} // namespace

SHOT_PAGE(battle_shots)
{
    shoot(ctx, false);
    shoot(ctx, true);
    Stage stage(ctx.portrait);
    BattlePlayback::open(hostile());
    Stage::play_until(BattleSim::State::Resolve, 0);
    Stage::play(0.12);
    save_shot(ctx, stage.host.get(), QStringLiteral("battle_hostile_bursts_portrait"), ctx.portrait);
    Stage::play(2.0);
    save_shot(ctx, stage.host.get(), QStringLiteral("battle_hostile_verdict_portrait"), ctx.portrait);
}
