// What the ranking screen costs with a full record (200 governors, 40
// alliances), inside the game shell over the starfield in a real (offscreen)
// 540×960 window, the record answered by a scripted server:
//
//   BM_ranking_tab       back to the players tab from the alliances tab: the
//                        podium and 200 rows built from the record held, until
//                        painted (what a tap on "Spieler" costs)
//   BM_ranking_rebuild   a rebuild from the same record, until painted (the
//                        rows are kept, nothing changes)
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "build_ratio" the part of it spent in the build itself, before
// layout and paint; "paints" the paint events per iteration.

#include "scripted_server.h"
#include "screens/community/ranking.h"
#include "shell_scene.h"

namespace {

using namespace BenchSupport;

Json record()
{
    static const char* const titles[] = {"Eroberer der Leere", "Händlerfürstin", "Kometenjäger", nullptr};
    static const char* const emblems[] = {"nav_trophy", "nav_honor", nullptr, "nav_star", "weaponsTech"};
    Json players = Json::array();
    for (int i = 0; i < 200; ++i) {
        const char* title = titles[i % 4];
        const char* emblem = emblems[i % 5];
        players.push_back({{"rank", i + 1},
                           {"name", "Gouverneur " + std::to_string(i + 1)},
                           {"points", 250000.0 - 1117.0 * i},
                           {"planets", 1 + i % 9},
                           {"alliance", i % 3 ? Json("ORB") : Json(nullptr)},
                           {"emblem", emblem ? Json(emblem) : Json(nullptr)},
                           {"title", title ? Json(title) : Json(nullptr)},
                           {"vacation", i % 17 == 0},
                           {"me", i == 41}});
    }
    Json alliances = Json::array();
    for (int i = 0; i < 40; ++i)
        alliances.push_back({{"rank", i + 1},
                             {"tag", "A" + std::to_string(i)},
                             {"name", "Allianz " + std::to_string(i + 1)},
                             {"points", 900000.0 - 9001.0 * i},
                             {"members", 2 + i % 7},
                             {"me", i == 3}});
    return Json{{"players", players}, {"alliances", alliances}};
}

struct Scene {
    Scene()
    {
        if (server.listen()) {
            server.route("GET", RankingScreen::list_path(), ScriptedServer::Reply{200, json::dump(record())});
            Api::instance().base_url = server.origin();
            Api::instance().token = QStringLiteral("bench");
        }
        shell = std::make_unique<ShellScene>(QStringLiteral("ranking"), Screens::make<RankingScreen>, nullptr,
                                             [](ScreenBase* s) { return qobject_cast<RankingScreen*>(s)->loaded(); });
    }
    RankingScreen* screen() const
    {
        return shell->loaded ? qobject_cast<RankingScreen*>(shell->shell->screen()) : nullptr;
    }
    ScriptedServer server;
    std::unique_ptr<ShellScene> shell;
};

void BM_ranking_tab(benchmark::State& state)
{
    Scene scene;
    RankingScreen* screen = scene.screen();
    if (!screen || screen->players().top.size() != 200) {
        state.SkipWithError("the ranking was not shown with its 200 governors");
        return;
    }
    double cpu = 0.0, build = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        screen->show_tab(RankingScreen::ALLIANCES);
        settle();
        const int before = scene.shell->counter.paints;
        const double t0 = process_cpu();
        screen->show_tab(RankingScreen::PLAYERS);
        const double t1 = process_cpu();
        settle();
        cpu += process_cpu() - t0;
        build += t1 - t0;
        paints += scene.shell->counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["build_ratio"] = build / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_ranking_tab)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_ranking_rebuild(benchmark::State& state)
{
    Scene scene;
    RankingScreen* screen = scene.screen();
    if (!screen || screen->players().top.size() != 200) {
        state.SkipWithError("the ranking was not shown with its 200 governors");
        return;
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.shell->counter.paints;
        const double t0 = process_cpu();
        screen->rebuild();
        settle();
        cpu += process_cpu() - t0;
        paints += scene.shell->counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_ranking_rebuild)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
