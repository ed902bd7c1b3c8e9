// What the honors screen's achievements tab costs, in portrait (540×960, the
// desktop window) inside the game shell over the starfield, in a real
// (offscreen) window with its backing store, the records answered by a
// scripted server:
//
//   BM_honors_rebuild/N  a rebuild from the same full profile (N
//                        achievements, about half earned), until painted
//   BM_honors_tab/N      the tab built anew: back from the style tab to the
//                        achievements, until the switch is painted
//
// N is 11 (the stand-in server's achievements) and 200 (the most a profile
// may show). "frame_ratio" is the process's CPU time (all threads) per iteration over a
// 16.7 ms frame; "paints" the paint events per iteration.

#include "scripted_server.h"
#include "screens/community/honors.h"
#include "shell_scene.h"

namespace {

using namespace BenchSupport;

Json full_profile(int count)
{
    static const char* const EMBLEMS[] = {"colonyShip", "nav_planet",   "lightFighter", "battleship",
                                          "researchLab", "commandCenter", "nav_star",    "orbitalStation",
                                          "nav_alliance", "pathfinder",   "nav_trophy"};
    Json list = Json::array();
    for (int i = 0; i < count; ++i) {
        const bool earned = i % 2 == 0;
        const std::string n = std::to_string(i + 1);
        list.push_back(Json{{"name", "Errungenschaft " + n},
                            {"description", "Erreiche in einer Saison das Ziel Nummer " + n + "."},
                            {"emblem", EMBLEMS[i % 11]},
                            {"title", "Titel " + n},
                            {"earned", earned},
                            {"earnedAt", earned ? Json("2027-01-05T21:07:00Z") : Json(nullptr)},
                            {"universe", earned ? Json("Andromeda") : Json(nullptr)},
                            {"progress", earned ? Json(nullptr) : Json{{"value", 3 * i}, {"goal", 10 * i + 10}}}});
    }
    return Json{{"achievements", list}, {"emblem", "nav_star"}, {"title", "Titel 1"}};
}

struct Served {
    explicit Served(int count)
    {
        if (!server.listen())
            return;
        server.route("GET", HonorsScreen::profile_path(), {200, json::dump(full_profile(count))});
        server.route("GET", HonorsScreen::hall_path(),
                     {200, json::dump(Json{{"records", Json::array()},
                                           {"collectors", Json::array()},
                                           {"totalAchievements", count},
                                           {"seasons", Json::array()}})});
        Api::instance().base_url = server.origin();
        Api::instance().token = QStringLiteral("bench");
    }
    ScriptedServer server;
};

bool loaded(ScreenBase* s)
{
    auto* honors = qobject_cast<HonorsScreen*>(s);
    return honors && honors->profile() && honors->hall();
}

void BM_honors_rebuild(benchmark::State& state)
{
    Served served(int(state.range(0)));
    ShellScene scene(QStringLiteral("honors"), Screens::make<HonorsScreen>, {}, loaded);
    auto* honors = qobject_cast<HonorsScreen*>(scene.shell->screen());
    if (!scene.loaded || !honors || honors->findChildren<QWidget*>("achievement").size() != state.range(0)) {
        state.SkipWithError("no achievements shown");
        return;
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        honors->rebuild();
        settle();
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_honors_rebuild)->Arg(11)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_honors_tab(benchmark::State& state)
{
    Served served(int(state.range(0)));
    ShellScene scene(QStringLiteral("honors"), Screens::make<HonorsScreen>, {}, loaded);
    auto* honors = qobject_cast<HonorsScreen*>(scene.shell->screen());
    if (!scene.loaded || !honors) {
        state.SkipWithError("the honors screen did not load");
        return;
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        honors->show_tab(HonorsScreen::STYLE);
        settle();
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        honors->show_tab(HonorsScreen::ACHIEVEMENTS);
        settle();
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_honors_tab)->Arg(11)->Arg(200)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
