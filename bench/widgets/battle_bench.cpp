// What the battle playback costs while it plays, in its full sheet in the
// desktop window (540×960, portrait) in a real (offscreen) window with its
// backing store:
//
//   BM_battle_frame   one frame in mid-battle: beams flying both ways at the
//                     highest rate, losses bursting, counts running down, the
//                     stars twinkling, until painted
//
// The battle has ten groups a side and as many rounds as the benchmark
// needs frames, so every measured frame is one of the battle (fire and
// resolve states alike), never the still verdict.
//
// "frame_ratio" is the process's CPU time (all threads) per frame over a 16.7 ms frame;
// "worst_ratio" the slowest single frame; "paints" the paint events per
// frame; "beams" the beams in flight on average.

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "bench_support.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/battle_playback.h"
#include "widgets/battle_view.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

namespace {

using namespace BenchSupport;

const char* const SHIPS[] = {"lightFighter", "heavyFighter", "cruiser", "battleship", "bomber",
                             "destroyer", "battlecruiser", "smallCargo", "largeCargo", "recycler"};
const char* const DEFENCE[] = {"rocketLauncher", "laserTurret", "heavyLaser", "gaussCannon", "ionCannon",
                               "plasmaTurret", "smallShield", "largeShield", "cruiser", "lightFighter"};
constexpr int ROUNDS = 2000;

// Every round fires at the highest rate and costs each group a little.
Json long_battle()
{
    Json attacker = Json::object(), defender = Json::object();
    for (int i = 0; i < 10; ++i) {
        attacker[SHIPS[i]] = 1'000'000 - 50'000 * i;
        defender[DEFENCE[i]] = 2'000'000 - 100'000 * i;
    }
    Json rounds = Json::array();
    Json a = attacker, d = defender;
    for (int r = 0; r < ROUNDS; ++r) {
        for (auto& [key, value] : a.items())
            value = std::max<int64_t>(1, value.get<int64_t>() - 300);
        for (auto& [key, value] : d.items())
            value = std::max<int64_t>(1, value.get<int64_t>() - 500);
        rounds.push_back(Json{{"attackerShots", 5000}, {"defenderShots", 5000}, {"attackerUnits", a},
                              {"defenderUnits", d}});
    }
    return Json{{"winner", "attacker"}, {"attacker", "Kommandantin Ilse"}, {"defender", "Bruno"},
                {"planet", "Vesta"},    {"coords", "1:42:7"},             {"attackerStart", attacker},
                {"defenderStart", defender}, {"rounds", rounds}};
}

struct Scene {
    Scene()
    {
        const QSize size(540, 960);
        const LayoutSteps steps = LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        window.resize(size);
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(&window);
        overlay.set_theme();
        overlay.set_insets(steps.sheet_pad, steps.sheet_pad);
        window.show();
        BattlePlayback::open(long_battle());
        QWidget* layer = overlay.top_sheet();
        view = layer ? layer->findChild<BattleView*>(QStringLiteral("battle_view")) : nullptr;
        qApp->installEventFilter(&counter);
        // The sheet slides in, the intro passes, the first round is under way.
        for (int i = 0; i < 120; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    ~Scene()
    {
        qApp->removeEventFilter(&counter);
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
    }

    QWidget window;
    BattleView* view = nullptr;
    PaintCounter counter;
};

// One frame (callgrind --toggle-collect='*battle_frame*').
[[gnu::noinline]] void battle_frame()
{
    FrameClock::instance().advance(1.0 / 60.0);
    settle();
}

void BM_battle_frame(benchmark::State& state)
{
    Scene scene;
    if (!scene.view || scene.view->sim().state() == BattleSim::State::Intro) {
        state.SkipWithError("no battle playing");
        return;
    }
    double cpu = 0.0, worst = 0.0, beams = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        battle_frame();
        const double spent = process_cpu() - t0;
        cpu += spent;
        worst = std::max(worst, spent);
        paints += scene.counter.paints - before;
        beams += double(scene.view->sim().beams().size());
        ++n;
    }
    if (scene.view->sim().state() == BattleSim::State::Done)
        state.SkipWithError("the battle ended before the measurement did");
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["worst_ratio"] = worst / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
    state.counters["beams"] = beams / double(n);
}
BENCHMARK(BM_battle_frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
