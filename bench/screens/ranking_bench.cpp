// What the ranking screen costs with a full record (200 governors, 40
// alliances), inside the game shell over the starfield in a real (offscreen)
// 540×960 window, the record answered by a scripted server:
//
//   BM_ranking_tab       back to the players tab from the alliances tab: the
//                        podium and 200 rows built from the record held, until
//                        painted (what a tap on "Spieler" costs)
//   BM_ranking_rebuild   a rebuild from the same record, until painted (the
//                        rows are kept, nothing changes)
//   BM_ranking_rows/N    N governors (100, 10 000, 100 000), the record handed
//                        to the screen already read (reading the answer's text
//                        is not counted here):
//                          shown_ratio   a new record (other points) taken and its
//                                        first frame painted (rows beyond the first
//                                        screens are read in later slices)
//                          slice_ratio   the costliest of those later frames
//                          update_ratio  a rebuild from the same record, until painted
//                          reload_ratio  the same record answered again, first frame
//                          scroll_ratio  one frame of a scroll by 40 pixels, until painted
//                          ui_*_ratio    the same, the interface thread's own CPU time
//                                        (the process's includes the worker threads
//                                        that free the last answer meanwhile)
//                          heap_mb, rss_mb  memory in use with the N rows shown, over
//                                        the same screen with none
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "build_ratio" the part of it spent in the build itself, before
// layout and paint; "paints" the paint events per iteration.

#include "scripted_server.h"
#include "screens/community/ranking.h"
#include "shell_scene.h"

#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QThreadPool>

#include <malloc.h>

namespace {

using namespace BenchSupport;

Json record(int governors = 200, double shift = 0.0)
{
    static const char* const titles[] = {"Eroberer der Leere", "Händlerfürstin", "Kometenjäger", nullptr};
    static const char* const emblems[] = {"nav_trophy", "nav_honor", nullptr, "nav_star", "weaponsTech"};
    Json players = Json::array();
    for (int i = 0; i < governors; ++i) {
        const char* title = titles[i % 4];
        const char* emblem = emblems[i % 5];
        players.push_back({{"rank", i + 1},
                           {"name", "Gouverneur " + std::to_string(i + 1)},
                           {"points", 250000.0 - 1117.0 * i + shift},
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
    if (!screen || screen->players().rows.size() != 200) {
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
    if (!screen || screen->players().rows.size() != 200) {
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

// CPU time of the calling thread, seconds.
double thread_cpu()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Bytes the allocator has handed out and not got back.
double heap_in_use_mb()
{
    return double(mallinfo2().uordblks) / (1024.0 * 1024.0);
}

double rss_mb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0.0;
}

// Waits for the records freed on worker threads, so memory counts only what lives.
void freed()
{
    QThreadPool::globalInstance()->waitForDone();
    settle();
}

// The next frame without the event loop's timers: layout, deferred deletes
// and the window painted.
void first_frame(QWidget* window)
{
    for (int level = 0; level < 3; ++level)
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    window->repaint();
}

// The frames that read the rest, one pass of the event loop each; the
// costliest one's CPU time, of the process and of the interface thread.
std::pair<double, double> read_rest(RankingScreen* screen)
{
    double worst = 0.0, worst_ui = 0.0;
    while (!screen->read()) {
        const double t0 = process_cpu(), u0 = thread_cpu();
        QCoreApplication::processEvents();
        worst = std::max(worst, process_cpu() - t0);
        worst_ui = std::max(worst_ui, thread_cpu() - u0);
    }
    return {worst, worst_ui};
}

void BM_ranking_rows(benchmark::State& state)
{
    Scene scene;
    RankingScreen* screen = scene.screen();
    if (!screen) {
        state.SkipWithError("the ranking was not shown");
        return;
    }
    const int n = int(state.range(0));
    const Json a = record(n), b = record(n, 1000.0);
    screen->show_record(Json{{"players", Json::array()}, {"alliances", Json::array()}});
    freed();
    const double heap_rest = heap_in_use_mb(), rss_rest = rss_mb();
    QScrollBar* bar = screen->scroll->verticalScrollBar();
    double shown = 0, ui_shown = 0, update = 0, reload = 0, scroll = 0, heap = 0, rss = 0, slice = 0, ui_slice = 0, ui_reload = 0;
    int scrolls = 0, shown_paints = 0, update_paints = 0;
    for (auto _ : state) {
        Json copy = b;
        screen->show_record(std::move(copy));
        read_rest(screen);
        freed();
        copy = a;
        const int before_shown = scene.shell->counter.paints;
        double t0 = process_cpu(), u0 = thread_cpu();
        screen->show_record(std::move(copy));
        first_frame(&scene.shell->window);
        shown += process_cpu() - t0;
        ui_shown += thread_cpu() - u0;
        shown_paints += scene.shell->counter.paints - before_shown;
        const auto [worst, worst_ui] = read_rest(screen);
        slice = std::max(slice, worst);
        ui_slice = std::max(ui_slice, worst_ui);
        freed();
        heap = heap_in_use_mb() - heap_rest;
        rss = rss_mb() - rss_rest;

        const int before_update = scene.shell->counter.paints;
        t0 = process_cpu();
        screen->rebuild();
        settle();
        update += process_cpu() - t0;
        update_paints += scene.shell->counter.paints - before_update;

        copy = a;
        t0 = process_cpu();
        u0 = thread_cpu();
        screen->show_record(std::move(copy));
        first_frame(&scene.shell->window);
        reload += process_cpu() - t0;
        ui_reload += thread_cpu() - u0;
        const auto [worst_again, worst_ui_again] = read_rest(screen);
        slice = std::max(slice, worst_again);
        ui_slice = std::max(ui_slice, worst_ui_again);
        freed();

        bar->setValue(bar->maximum() / 3);
        settle();
        for (int f = 0; f < 30; ++f) {
            t0 = process_cpu();
            bar->setValue(bar->value() + (f < 15 ? 40 : -40));
            settle();
            scroll += process_cpu() - t0;
            ++scrolls;
        }
        bar->setValue(0);
        settle();
    }
    const double its = double(state.iterations());
    state.counters["shown_ratio"] = shown / its / FRAME_SECONDS;
    state.counters["ui_shown_ratio"] = ui_shown / its / FRAME_SECONDS;
    state.counters["ui_slice_ratio"] = ui_slice / FRAME_SECONDS;
    state.counters["ui_reload_ratio"] = ui_reload / its / FRAME_SECONDS;
    state.counters["shown_paints"] = shown_paints / its;
    state.counters["update_paints"] = update_paints / its;
    state.counters["slice_ratio"] = slice / FRAME_SECONDS;
    state.counters["update_ratio"] = update / its / FRAME_SECONDS;
    state.counters["reload_ratio"] = reload / its / FRAME_SECONDS;
    state.counters["scroll_ratio"] = scroll / double(std::max(1, scrolls)) / FRAME_SECONDS;
    state.counters["heap_mb"] = heap;
    state.counters["rss_mb"] = rss;
}
BENCHMARK(BM_ranking_rows)->Arg(100)->Arg(10000)->Arg(100000)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
