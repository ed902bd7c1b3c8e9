// What the fleet screen costs while it shows 20 fleets under way, in
// portrait (540×960, the desktop window) inside the game shell over the
// starfield, in a real (offscreen) window with its backing store:
//
//   BM_fleet_frame   one animated frame: the tracks in sight moving against
//                    the server clock, until painted
//   BM_fleet_state   a new planet state with the same values (a refresh)
//
// "frame_ratio" is the UI thread's CPU time per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration; "worst_ratio" the slowest
// single frame.

#include "core/api.h"
#include "core/frame_clock.h"
#include "core/game.h"
#include "core/layout_steps.h"
#include "screens/fleet/fleet.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "ui/ui.h"
#include "widgets/starfield.h"
#include "bench_support.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

using namespace BenchSupport;

// The window as the client has it: the starfield behind, the shell over it.
struct Scene {
    Scene()
    {
        Json s = fixture();
        // Twenty fleets, all under way at the fixture's moment.
        Json& fleets = s["fleets"];
        while (fleets.size() > 20)
            fleets.erase(fleets.size() - 1);
        const double at = Api::parse_time(json::str(s, "serverTime"));
        Api::instance().set_local_clock([at] { return at + 5.0; });
        state = s;
        Game::instance()._apply(s);
        const QSize size(540, 960);
        LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        window.resize(size);
        stars = new Starfield(&window);
        stars->setGeometry(0, 0, size.width(), size.height());
        shell = new Shell(ScreenTable{{QStringLiteral("fleet"), Screens::make<Fleet>}}, &window);
        shell->setGeometry(0, 0, size.width(), size.height());
        window.show();
        shell->show_screen(QStringLiteral("fleet"));
        qApp->installEventFilter(&counter);
        // The entry animation and the planet's first bake run to their end.
        for (int i = 0; i < 90; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    ~Scene() { qApp->removeEventFilter(&counter); }

    Json state;
    QWidget window;
    Starfield* stars = nullptr;
    Shell* shell = nullptr;
    PaintCounter counter;
};

// One frame (callgrind --toggle-collect='*fleet_frame*').
[[gnu::noinline]] void fleet_frame()
{
    FrameClock::instance().advance(1.0 / 60.0);
    settle();
}

void BM_fleet_frame(benchmark::State& state)
{
    Scene scene;
    if (!scene.shell->screen()) {
        state.SkipWithError("no fleet screen shown");
        return;
    }
    double cpu = 0.0, worst = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = thread_cpu();
        fleet_frame();
        const double spent = thread_cpu() - t0;
        cpu += spent;
        worst = std::max(worst, spent);
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["worst_ratio"] = worst / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_fleet_frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_fleet_state(benchmark::State& state)
{
    Scene scene;
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = thread_cpu();
        Game::instance()._apply(scene.state);
        settle();
        cpu += thread_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_fleet_state)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
