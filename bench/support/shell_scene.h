#pragma once
// A screen as the player sees it for the frame benchmarks: the starfield
// behind, the game shell over it, in a shown 540×960 (offscreen) window with
// its backing store; and the two measurements every animated screen gets —
// one animated frame until painted, and a refresh with equal values.

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "bench_support.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "ui/ui.h"
#include "widgets/starfield.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace BenchSupport {

struct ShellScene {
    // `shape` changes the full fixture before it is applied; `ready` (when
    // given) is waited for before the first frames run, e.g. a screen's own
    // records arriving.
    ShellScene(const QString& name, std::function<ScreenBase*()> make, const std::function<void(Json&)>& shape = {},
               const std::function<bool(ScreenBase*)>& ready = {})
    {
        Json s = fixture();
        if (shape)
            shape(s);
        const double at = Api::parse_time(json::str(s, "serverTime"));
        Api::instance().set_local_clock([at] { return at + 5.0; });
        state = s;
        Game::instance()._apply(s);
        Game::instance().planet_id = PlanetState::planet(s).id;
        const QSize size(540, 960);
        LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        window.resize(size);
        stars = new Starfield(&window);
        stars->setGeometry(0, 0, size.width(), size.height());
        shell = new Shell(ScreenTable{{name, std::move(make)}}, &window);
        shell->setGeometry(0, 0, size.width(), size.height());
        window.show();
        shell->show_screen(name);
        if (ready)
            loaded = QTest::qWaitFor([this, &ready] { return shell->screen() && ready(shell->screen()); }, 5000);
        qApp->installEventFilter(&counter);
        // Entry animations and first bakes run to their end.
        for (int i = 0; i < 90; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    ~ShellScene() { qApp->removeEventFilter(&counter); }

    Json state;
    QWidget window;
    Starfield* stars = nullptr;
    Shell* shell = nullptr;
    bool loaded = true;
    PaintCounter counter;
};

// One frame (callgrind --toggle-collect='*animated_frame*').
[[gnu::noinline]] inline void animated_frame()
{
    FrameClock::instance().advance(1.0 / 60.0);
    settle();
}

// "frame_ratio" and "worst_ratio" of one animated frame, "paints" per frame.
inline void measure_frames(benchmark::State& state, ShellScene& scene)
{
    if (!scene.shell->screen()) {
        state.SkipWithError("the screen was not shown");
        return;
    }
    double cpu = 0.0, worst = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        animated_frame();
        const double spent = process_cpu() - t0;
        cpu += spent;
        worst = std::max(worst, spent);
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["worst_ratio"] = worst / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}

// The scene's state applied again (a refresh that brings nothing new), until painted.
inline void measure_refresh(benchmark::State& state, ShellScene& scene)
{
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        Game::instance()._apply(scene.state);
        settle();
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}

} // namespace BenchSupport
