// What taking over a planet state costs the process (CPU time, all threads): parsing the
// answer, applying it to the store, and the typed reads a screen rebuild
// does afterwards. The fixture is a full empire: 9 planets, 60 fleets and
// full queues. "frame_ratio" is that CPU time per iteration over a 16.7 ms frame.

#include "bench_support.h"
#include "game/game.h"
#include "game/planet_state.h"

#include <QCoreApplication>
#include <QFile>

#include <benchmark/benchmark.h>


namespace {

using namespace BenchSupport;

bool check_fixture(benchmark::State& state, const QByteArray& bytes)
{
    if (PlanetState::is_planet_state(json::parse(bytes)))
        return true;
    state.SkipWithError("fixture planet_full.json missing or not a planet state");
    return false;
}

void BM_parse(benchmark::State& state)
{
    const QByteArray bytes = fixture_bytes();
    if (!check_fixture(state, bytes))
        return;
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        Json record = json::parse(bytes);
        benchmark::DoNotOptimize(record);
        share.end();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * bytes.size());
    share.report(state);
}
BENCHMARK(BM_parse);

void BM_parse_and_apply(benchmark::State& state)
{
    const QByteArray bytes = fixture_bytes();
    if (!check_fixture(state, bytes))
        return;
    Game& game = Game::instance();
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        game._apply(json::parse(bytes));
        benchmark::DoNotOptimize(game.state);
        share.end();
    }
    share.report(state);
}
BENCHMARK(BM_parse_and_apply);

// Every section read once, as the overview, buildings, research, shipyard
// and fleet screens together would on one `changed`.
void BM_read_every_section(benchmark::State& state)
{
    const QByteArray bytes = fixture_bytes();
    if (!check_fixture(state, bytes))
        return;
    const Json s = json::parse(bytes);
    using namespace PlanetState;
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        benchmark::DoNotOptimize(planet(s));
        benchmark::DoNotOptimize(planets(s));
        benchmark::DoNotOptimize(player(s));
        benchmark::DoNotOptimize(universe(s));
        benchmark::DoNotOptimize(resources(s));
        benchmark::DoNotOptimize(energy(s));
        benchmark::DoNotOptimize(buildings(s));
        benchmark::DoNotOptimize(research_items(s));
        benchmark::DoNotOptimize(ships(s));
        benchmark::DoNotOptimize(defense(s));
        benchmark::DoNotOptimize(build_queue(s));
        benchmark::DoNotOptimize(research_queue(s));
        benchmark::DoNotOptimize(shipyard_queue(s));
        benchmark::DoNotOptimize(fleet_overview(s));
        benchmark::DoNotOptimize(fleets(s));
        benchmark::DoNotOptimize(incoming(s));
        benchmark::DoNotOptimize(station(s));
        benchmark::DoNotOptimize(armada(s));
        benchmark::DoNotOptimize(decisions(s));
        benchmark::DoNotOptimize(tutorial(s));
        benchmark::DoNotOptimize(specialization(s));
        benchmark::DoNotOptimize(power(s));
        benchmark::DoNotOptimize(chronicle(s));
        share.end();
    }
    share.report(state);
}
BENCHMARK(BM_read_every_section);

// The store's work once a second (due check) and a resource bar's per tick.
void BM_due_check_and_resources(benchmark::State& state)
{
    const QByteArray bytes = fixture_bytes();
    if (!check_fixture(state, bytes))
        return;
    Game& game = Game::instance();
    game._apply(json::parse(bytes));
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        benchmark::DoNotOptimize(game.next_due());
        benchmark::DoNotOptimize(game.resources_now());
        share.end();
    }
    share.report(state);
}
BENCHMARK(BM_due_check_and_resources);

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchSupport::name_what_is_counted();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
