// What the fleet screen costs while it shows 20 fleets under way, in
// portrait (540×960, the desktop window) inside the game shell over the
// starfield:
//
//   BM_fleet_frame   one animated frame: the tracks in sight moving against
//                    the server clock, until painted
//   BM_fleet_state   a new planet state with the same values (a refresh)
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration; "worst_ratio" the slowest
// single frame.

#include "screens/fleet/fleet.h"
#include "shell_scene.h"

namespace {

using namespace BenchSupport;

// Twenty fleets, all under way at the fixture's moment.
void twenty_fleets(Json& s)
{
    Json& fleets = s["fleets"];
    while (fleets.size() > 20)
        fleets.erase(fleets.size() - 1);
}

void BM_fleet_frame(benchmark::State& state)
{
    ShellScene scene(QStringLiteral("fleet"), Screens::make<Fleet>, twenty_fleets);
    measure_frames(state, scene);
}
BENCHMARK(BM_fleet_frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_fleet_state(benchmark::State& state)
{
    ShellScene scene(QStringLiteral("fleet"), Screens::make<Fleet>, twenty_fleets);
    measure_refresh(state, scene);
}
BENCHMARK(BM_fleet_state)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
