// What the overview costs while it shows, in portrait (540×960, the desktop
// window) inside the game shell over the starfield:
//
//   BM_overview_frame   one animated frame: the 360-unit planet turning, the
//                       body moving along both orbit rings, until painted
//   BM_overview_state   a new planet state with the same values (a refresh):
//                       every panel is kept, until painted
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration; "worst_ratio" the slowest
// single frame.

#include "screens/economy/overview.h"
#include "shell_scene.h"

namespace {

using namespace BenchSupport;

void BM_overview_frame(benchmark::State& state)
{
    ShellScene scene(QStringLiteral("overview"), Screens::make<Overview>);
    measure_frames(state, scene);
}
BENCHMARK(BM_overview_frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_overview_state(benchmark::State& state)
{
    ShellScene scene(QStringLiteral("overview"), Screens::make<Overview>);
    measure_refresh(state, scene);
}
BENCHMARK(BM_overview_state)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
