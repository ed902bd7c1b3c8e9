// What a new planet state costs on the research screen, from the moment the
// state is applied until the window has been painted, inside the game shell
// in a real (offscreen) window (540×960 portrait, 1600×900 landscape):
//
//   BM_research_numbers/0|1  the same fields with other numbers (stock,
//                            levels, costs) and the queue moved on
//   BM_research_switch       the first build of the screen on a tab switch,
//                            until the switch's first frame is painted
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration.

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "bench_support.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/research.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "ui/ui.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace BenchSupport;

class Other : public ScreenBase {};


Json with_numbers(Json s, int round)
{
    for (const char* r : {"ore", "silicon", "helium"})
        s["resources"][r] = json::num(s["resources"], r) + 17.0 * round;
    for (Json& item : s["researchItems"]) {
        if (!item.is_object())
            continue;
        item["level"] = json::integer(item, "level") + round;
        item["nextLevel"] = json::integer(item, "level") + 1;
        if (item["cost"].is_object())
            item["cost"]["ore"] = json::num(item["cost"], "ore") + 11.0 * round;
    }
    return s;
}

struct Scene {
    explicit Scene(bool landscape)
    {
        const QSize size = landscape ? QSize(1600, 900) : QSize(540, 960);
        LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        shell = std::make_unique<Shell>(ScreenTable{{QStringLiteral("research"), Screens::make<Research>},
                                                    {QStringLiteral("other"), Screens::make<Other>}});
        shell->resize(size);
        shell->show();
        qApp->installEventFilter(&counter);
        shell->show_screen(QStringLiteral("research"));
        for (int i = 0; i < 60; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    ~Scene() { qApp->removeEventFilter(&counter); }
    std::unique_ptr<Shell> shell;
    PaintCounter counter;
};

void BM_research_numbers(benchmark::State& state)
{
    const Json base = fixture_at_rest();
    Game::instance()._apply(base);
    Scene scene(state.range(0) == 1);
    const Json a = with_numbers(base, 1), b = with_numbers(base, 2);
    for (int warm = 0; warm < 4; ++warm) {
        Game::instance()._apply(warm % 2 ? a : b);
        settle();
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        Game::instance()._apply(n % 2 ? a : b);
        settle();
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_research_numbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_research_switch(benchmark::State& state)
{
    Game::instance()._apply(fixture_at_rest());
    Scene scene(false);
    double cpu = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        // Away and back: the research screen is built anew, as a tab press does.
        scene.shell->show_screen(QStringLiteral("other"));
        for (int i = 0; i < 30; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
        const double t0 = process_cpu();
        scene.shell->show_screen(QStringLiteral("research"));
        FrameClock::instance().advance(1.0 / 60.0);
        settle();
        cpu += process_cpu() - t0;
        ++n;
        for (int i = 0; i < 30; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
}
BENCHMARK(BM_research_switch)->Unit(benchmark::kMillisecond)->Iterations(20);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
