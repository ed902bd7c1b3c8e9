#pragma once
// What every benchmark here shares: the fixtures and the "frame_ratio"
// counter, the time per iteration over one 16.7 ms frame.

#include "base/json.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/paint_setup.h"
#include "ui/ui.h"

#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <benchmark/benchmark.h>

#include <ctime>

namespace BenchSupport {

constexpr double FRAME_SECONDS = 1.0 / 60.0;

inline QByteArray fixture_bytes(const char* name = "planet_full.json")
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + QString::fromLatin1(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline Json fixture(const char* name = "planet_full.json")
{
    return json::parse_object(fixture_bytes(name));
}

// The full fixture applied to the store; without it the benchmark is skipped.
// The full fixture with the local clock pinned five seconds after its own
// moment, so what is counted forward is the same whatever the clock says.
inline Json fixture_at_rest()
{
    Json s = fixture();
    const double at = Api::parse_time(json::str(s, "serverTime"));
    Api::instance().set_local_clock([at] { return at + 5.0; });
    return s;
}

inline bool apply_fixture(benchmark::State& state)
{
    Json s = fixture();
    if (!PlanetState::is_planet_state(s)) {
        state.SkipWithError("fixture planet_full.json missing or not a planet state");
        return false;
    }
    Game::instance()._apply(std::move(s));
    return true;
}

// Printed above every run, so that a figure is never read as something else.
inline void name_what_is_counted()
{
    benchmark::AddCustomContext("frame_ratio",
                                "CPU time of the whole process (all threads) per iteration / 16.7 ms");
}

// The main of a benchmark of widgets: offscreen unless told otherwise, the
// shipped fonts, then the benchmarks the command line selects.
inline int run_widget_benchmarks(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // As the client paints: one raster thread, pictures in the heap (ui/paint_setup.h).
    Ui::setup_painting();
    Ui::load_fonts();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    name_what_is_counted();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// CPU time of the whole process, seconds, summed over all its threads: the
// UI thread and the ones it hands work to (Qt's raster pool fills large and
// antialiased areas on its own threads, the platform has its own). Idle
// waits are not counted. Counting only the UI thread hid what the pool did.
inline double process_cpu()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Counts the paint events of every widget (installed on the application).
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

// Everything the event loop would do before the next frame is on screen:
// layout requests level by level, deferred deletes, the repaint.
inline void settle()
{
    for (int i = 0; i < 4; ++i) {
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The process's CPU time of the measured part of each iteration, so the
// ratio can be written as a plain number even when an iteration does more
// than it measures.
class FrameShare {
public:
    void begin() { _start = process_cpu(); }
    void end() { _total += process_cpu() - _start; }
    void report(benchmark::State& state) const
    {
        if (state.iterations() == 0)
            return;
        state.counters["frame_ratio"] = _total / double(state.iterations()) / FRAME_SECONDS;
    }

private:
    double _start = 0.0;
    double _total = 0.0;
};

} // namespace BenchSupport
