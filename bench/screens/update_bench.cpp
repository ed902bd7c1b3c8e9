// What a new planet state and the periodic ticks cost on the buildings screen,
// from the moment the state is applied until the window has been painted,
// inside the game shell in a real (offscreen) window with its backing store:
//
//   BM_numbers/0|1      a state with the same items and changed numbers
//                       (stock, costs, levels), portrait / landscape
//   BM_job_and_unlock/0 a state that adds a job to the queue and unlocks a
//                       card, alternating with the one before it
//   BM_tab_switch/0     the first build of the screen on a tab switch, until
//                       the first frame of the switch is painted; and the
//                       slowest of the switch's later frames
//   BM_slow_tick/0      one slow tick (cost lines and buttons of the cards)
//
// Each figure is the process's CPU time (all threads) per iteration over a 16.7 ms frame
// ("frame_ratio"); idle waits of the event loop are not counted. "paints"
// is how many paint events the window's widgets got per iteration, to show
// the work was really put on screen.

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "bench_support.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/ui.h"

#if __has_include("screens/economy/buildings.h")
#include "screens/economy/buildings.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#else
#include "screens/buildings.h"
#include "screens/screen_table.h"
#include "screens/shell.h"
#endif
#include "screens/screen_base.h"

#include <QApplication>
#include <QDateTime>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>

namespace {

using namespace BenchSupport;

class Other : public ScreenBase {};


// The same items with other numbers.
Json with_numbers(Json s, int round)
{
    for (const char* r : {"ore", "silicon", "helium"})
        s["resources"][r] = json::num(s["resources"], r) + 17.0 * round;
    for (Json& b : s["buildings"]) {
        if (!b.is_object())
            continue;
        b["level"] = json::integer(b, "level") + round;
        b["nextLevel"] = json::integer(b, "level") + 1;
        if (b["cost"].is_object())
            b["cost"]["ore"] = json::num(b["cost"], "ore") + 11.0 * round;
    }
    return s;
}

// One more job in the queue and a locked card unlocked.
Json with_job_and_unlock(Json s)
{
    Json& queue = s["buildQueue"];
    if (!queue.is_array())
        queue = Json::array();
    const std::string at = json::str(s, "serverTime").toStdString();
    queue.push_back({{"building", "oreStorage"}, {"level", 9}, {"startsAt", at}, {"finishesAt", at}});
    for (Json& b : s["buildings"])
        if (b.is_object() && b.contains("missing") && !json::arr(b, "missing").empty()) {
            b["missing"] = Json::array();
            break;
        }
    return s;
}

struct Scene {
    explicit Scene(bool landscape)
    {
        size = landscape ? QSize(1600, 900) : QSize(540, 960);
        LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        shell = std::make_unique<Shell>(ScreenTable{{QStringLiteral("buildings"), Screens::make<Buildings>},
                                                    {QStringLiteral("other"), Screens::make<Other>}});
        shell->resize(size);
        shell->show();
        qApp->installEventFilter(&counter);
        shell->show_screen(QStringLiteral("buildings"));
        // The switch's entry animation runs to its end.
        for (int i = 0; i < 60; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    ~Scene() { qApp->removeEventFilter(&counter); }
    QSize size;
    std::unique_ptr<Shell> shell;
    PaintCounter counter;
};

// One measured step and what follows it until the window is painted; a
// function of its own so that a profiler can be pointed at it
// (valgrind --tool=callgrind --toggle-collect='*timed_step*').
[[gnu::noinline]] void timed_step(const std::function<void(int64_t)>& step, int64_t n)
{
    step(n);
    settle();
}

// `prepare` (not counted) runs before each step. The first steps warm the
// caches (fonts, glyphs, icons) and are not counted either.
void measure(benchmark::State& state, Scene& scene, const std::function<void(int64_t)>& step,
             const std::function<void()>& prepare = {})
{
    int64_t n = 0;
    for (int warm = 0; warm < 4; ++warm) {
        if (prepare) {
            prepare();
            settle();
        }
        step(n++);
        settle();
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t counted = 0;
    for (auto _ : state) {
        if (prepare) {
            prepare();
            settle();
        }
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        timed_step(step, n++);
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++counted;
    }
    state.counters["frame_ratio"] = cpu / double(counted) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(counted);
}

void BM_numbers(benchmark::State& state)
{
    const Json base = fixture_at_rest();
    Game::instance()._apply(base);
    Scene scene(state.range(0) == 1);
    const Json a = with_numbers(base, 1), b = with_numbers(base, 2);
    measure(state, scene, [&](int64_t i) { Game::instance()._apply(i % 2 ? a : b); });
}
BENCHMARK(BM_numbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_job_and_unlock(benchmark::State& state)
{
    const Json base = fixture_at_rest();
    Game::instance()._apply(base);
    Scene scene(false);
    const Json more = with_job_and_unlock(base);
    measure(state, scene, [&](int64_t i) { Game::instance()._apply(i % 2 ? base : more); });
}
BENCHMARK(BM_job_and_unlock)->Arg(0)->Unit(benchmark::kMillisecond);

// One frame of a tab switch (callgrind --toggle-collect='*switch_frame*').
[[gnu::noinline]] void switch_frame(Shell& shell)
{
    FrameClock::instance().advance(1.0 / 60.0);
    settle();
}

// Its first frame, with the build (callgrind --toggle-collect='*switch_first*').
[[gnu::noinline]] void switch_first_frame(Shell& shell)
{
    shell.show_screen(QStringLiteral("buildings"));
    switch_frame(shell);
}

// The switch runs for a few frames (a fade and a slide); each is one frame's
// work: the build and layout fall into the first, whatever the transition
// does later into the others. Reported: the first frame and the slowest.
void BM_tab_switch(benchmark::State& state)
{
    Game::instance()._apply(fixture_at_rest());
    Scene scene(false);
    const auto away = [&] {
        scene.shell->show_screen(QStringLiteral("other"));
        for (int i = 0; i < 40; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    };
    const auto frame = [&](bool first) {
        const double t0 = process_cpu();
        if (first)
            switch_first_frame(*scene.shell);
        else
            switch_frame(*scene.shell);
        return process_cpu() - t0;
    };
    for (int warm = 0; warm < 3; ++warm) {
        away();
        for (int f = 0; f < 30; ++f)
            frame(f == 0);
    }
    double first = 0.0, slowest = 0.0;
    int64_t n = 0;
    for (auto _ : state) {
        away();
        first += frame(true);
        double worst = 0.0;
        for (int f = 1; f < 30; ++f)
            worst = std::max(worst, frame(false));
        slowest += worst;
        ++n;
    }
    state.counters["frame_ratio"] = first / double(n) / FRAME_SECONDS;
    state.counters["slowest_later_frame"] = slowest / double(n) / FRAME_SECONDS;
}
BENCHMARK(BM_tab_switch)->Arg(0)->Unit(benchmark::kMillisecond);

void BM_slow_tick(benchmark::State& state)
{
    Game::instance()._apply(fixture_at_rest());
    Scene scene(false);
    measure(state, scene, [&](int64_t) { FrameClock::instance().advance(ScreenBase::SLOW_TICK); });
}
BENCHMARK(BM_slow_tick)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
