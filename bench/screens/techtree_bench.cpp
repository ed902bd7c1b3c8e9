// What the tech tree costs inside the game shell over the starfield, in a
// shown 540×960 (offscreen) window with its backing store, the stand-in
// server's whole tree (its rules for a planet some way into the game)
// answered by a scripted server:
//
//   BM_techtree_build      the screen built from scratch from the full tree
//                          (header, filters, legend, the canvas laid out,
//                          its tiles and node pictures drawn), until painted
//   BM_techtree_select     a tap on a node: the screen's selection (rebuild,
//                          highlight, the details sheet built) until the
//                          next frame is painted
//   BM_techtree_highlight  the canvas's part of it alone: another node
//                          highlighted, until painted
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration.

#include "screens/economy/techtree.h"
#include "scripted_server.h"
#include "shell_scene.h"
#include "ui/overlay.h"
#include "world/techtree.h"
#include "world/world.h"

namespace {

using namespace BenchSupport;

Json stand_in_tree()
{
    standin::World world(standin::World::Config{});
    standin::Player& owner = world.add_player(0, standin::World::MAIN_UNIVERSE, QStringLiteral("Gärtnerin"));
    standin::Planet& p = world.add_planet(owner, QStringLiteral("Heimatwelt"));
    for (const char* type : {"oreMine", "siliconMine", "heliumExtractor", "solarPlant", "commandCenter"})
        p.levels[QString::fromLatin1(type)] = 5;
    p.levels[QStringLiteral("researchLab")] = 3;
    p.levels[QStringLiteral("shipyard")] = 3;
    owner.research[QStringLiteral("energyTech")] = 3;
    owner.research[QStringLiteral("combustionDrive")] = 3;
    p.units[QStringLiteral("smallCargo")] = 12;
    return standin::Techtree::nodes(world, p);
}

// The scripted server answering the tree, the shell showing it.
struct Scene {
    ScriptedServer server;
    std::unique_ptr<ShellScene> shell;
    TechTreeScreen* screen = nullptr;

    Scene()
    {
        if (!server.listen())
            return;
        const int64_t planet = PlanetState::planet(fixture()).id;
        server.route("GET", TechTreeScreen::tree_path(planet),
                     ScriptedServer::Reply{200, json::dump(Json{{"nodes", stand_in_tree()}})});
        Api::instance().base_url = server.origin();
        Api::instance().token = QStringLiteral("bench");
        shell = std::make_unique<ShellScene>(QStringLiteral("techtree"), Screens::make<TechTreeScreen>, nullptr,
                                             [](ScreenBase* s) { return qobject_cast<TechTreeScreen*>(s)->canvas(); });
        if (shell->loaded)
            screen = qobject_cast<TechTreeScreen*>(shell->shell->screen());
        // The details sheet opens over the window, as the root puts it there.
        Overlay::instance().set_host(&shell->window);
    }
    ~Scene()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
    }
};

void report(benchmark::State& state, double cpu, int paints, int64_t n)
{
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}

void BM_techtree_build(benchmark::State& state)
{
    Scene scene;
    if (!scene.screen || scene.screen->nodes().size() < 30) {
        state.SkipWithError("the stand-in tree was not shown");
        return;
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.shell->counter.paints;
        const double t0 = process_cpu();
        // A new layout: nothing of the last build is kept.
        emit Game::instance().layout_changed();
        settle();
        cpu += process_cpu() - t0;
        paints += scene.shell->counter.paints - before;
        ++n;
    }
    report(state, cpu, paints, n);
}
BENCHMARK(BM_techtree_build)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// Two nodes with long chains, taken in turn.
const QString FIRST = QStringLiteral("building:researchLab");
const QString SECOND = QStringLiteral("research:combustionDrive");

void BM_techtree_select(benchmark::State& state)
{
    Scene scene;
    if (!scene.screen) {
        state.SkipWithError("the stand-in tree was not shown");
        return;
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.shell->counter.paints;
        const double t0 = process_cpu();
        scene.screen->select(n % 2 ? FIRST : SECOND);
        animated_frame();
        cpu += process_cpu() - t0;
        paints += scene.shell->counter.paints - before;
        ++n;
        state.PauseTiming();
        Overlay::instance().close_all();
        settle();
        state.ResumeTiming();
    }
    report(state, cpu, paints, n);
}
BENCHMARK(BM_techtree_select)->Unit(benchmark::kMillisecond)->MinTime(1.0);

void BM_techtree_highlight(benchmark::State& state)
{
    Scene scene;
    TreeCanvas* canvas = scene.screen ? scene.screen->canvas() : nullptr;
    if (!canvas) {
        state.SkipWithError("the stand-in tree was not shown");
        return;
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.shell->counter.paints;
        const double t0 = process_cpu();
        canvas->select(n % 2 ? FIRST : SECOND);
        settle();
        cpu += process_cpu() - t0;
        paints += scene.shell->counter.paints - before;
        ++n;
    }
    report(state, cpu, paints, n);
}
BENCHMARK(BM_techtree_highlight)->Unit(benchmark::kMillisecond)->MinTime(1.0);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
