// What the buildings screen costs the process (CPU time, all threads) when a new planet state
// arrives: the full rebuild of its column (queue panel, five progress rows,
// the four groups of cards) including disposing of the old column; the same
// until it is on screen (layout and repaint); and one paint alone. The state
// is a full empire (planet_full.json). "frame_ratio" is that CPU time per
// iteration over a 16.7 ms frame. Argument 0: portrait 720×1280, one column;
// 1: landscape 1600×900 in the wide layout, three columns.
//
// With --idle=SECONDS it instead shows the game shell with this screen for
// that long with nothing happening (the clock runs, so the queue's rows count
// down; no orders, no refresh falls due) and reports the process's CPU time
// over the wall time as "cpu_share" (1.0 = one core busy):
//     buildings_bench --idle=30

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "bench_support.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/economy/buildings.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "ui/ui.h"

#include <QApplication>
#include <QDateTime>
#include <QEventLoop>
#include <QTimer>
#include <QFile>
#include <QImage>
#include <QPainter>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

#include <chrono>
#include <cstring>
#include <string>

namespace {

using namespace BenchSupport;

// The layout the root would set for that window, and a screen shown in it.
struct Setup {
    explicit Setup(bool landscape)
    {
        size = landscape ? QSize(1600, 900) : QSize(720, 1280);
        LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        screen.setAttribute(Qt::WA_DontShowOnScreen, true);
        screen.resize(size);
        screen.show();
        QApplication::processEvents();
    }
    QSize size;
    Buildings screen;
};

void BM_buildings_rebuild(benchmark::State& state)
{
    if (!apply_fixture(state))
        return;
    Setup setup(state.range(0) == 1);
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        setup.screen.rebuild();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        share.end();
        // What the event loop does between frames (polish, layout requests),
        // left out of this figure; the next one counts it.
        QCoreApplication::sendPostedEvents();
    }
    state.counters["cards"] = double(setup.screen.cost_refs.size());
    share.report(state);
}
BENCHMARK(BM_buildings_rebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Until the new content is on screen: the rebuild, then what the event loop
// does before the next frame (disposing of the old column, polish, layout,
// and the repaint of the window).
void BM_buildings_rebuild_and_show(benchmark::State& state)
{
    if (!apply_fixture(state))
        return;
    Setup setup(state.range(0) == 1);
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        setup.screen.rebuild();
        QCoreApplication::sendPostedEvents();
        share.end();
    }
    share.report(state);
}
BENCHMARK(BM_buildings_rebuild_and_show)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// One paint of the built screen into an image, for comparison.
void BM_buildings_paint(benchmark::State& state)
{
    if (!apply_fixture(state))
        return;
    Setup setup(state.range(0) == 1);
    QCoreApplication::sendPostedEvents();
    QImage image(setup.size, QImage::Format_ARGB32_Premultiplied);
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        QPainter p(&image);
        setup.screen.render(&p);
        p.end();
        share.end();
    }
    share.report(state);
}
BENCHMARK(BM_buildings_paint)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

double cpu_seconds()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; };
    return seconds(use.ru_utime) + seconds(use.ru_stime);
}

void run_events_for(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

void BM_idle_shell(benchmark::State& state, double seconds)
{
    Json s = fixture();
    if (!PlanetState::is_planet_state(s)) {
        state.SkipWithError("fixture planet_full.json missing or not a planet state");
        return;
    }
    // The fixture's moments lie around "now", so its queue runs with the real clock.
    const double shift = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 -
                         Api::parse_time(json::str(s, "serverTime"));
    Api::instance().set_local_clock(
        [shift] { return double(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - shift; });
    Game::instance()._apply(s);

    const QSize size(720, 1280);
    LayoutSteps::apply_to_ui(size.width(), size.height());
    Ui::make_theme();
    Shell shell(ScreenTable{{QStringLiteral("buildings"), Screens::make<Buildings>}});
    shell.resize(size);
    shell.show();
    shell.show_screen(QStringLiteral("buildings"));
    FrameClock::instance().start();
    run_events_for(1.0); // the screen's entry animation
    for (auto _ : state) {
        const double cpu_before = cpu_seconds();
        const auto wall_before = std::chrono::steady_clock::now();
        run_events_for(seconds);
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_before).count();
        state.counters["cpu_share"] = (cpu_seconds() - cpu_before) / wall;
        state.counters["shown"] = shell.screen_name() == QLatin1String("buildings") ? 1 : 0;
    }
    FrameClock::instance().stop();
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // --idle=SECONDS: only the idle measurement (it takes that long).
    double idle = 0.0;
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--idle=", 7) == 0) {
            idle = std::atof(argv[i] + 7);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    QApplication app(argc, argv);
    Ui::load_fonts();
    if (idle > 0) {
        benchmark::ClearRegisteredBenchmarks();
        benchmark::RegisterBenchmark("BM_idle_shell", BM_idle_shell, idle)
            ->Iterations(1)
            ->Unit(benchmark::kSecond)
            ->UseRealTime();
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    BenchSupport::name_what_is_counted();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
