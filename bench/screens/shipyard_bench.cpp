// What a new planet state and a tab switch cost on the shipyard screen, from
// the moment the state is applied (or the tab pressed) until the window has
// been painted, inside the game shell in a real (offscreen) window with its
// backing store, built from the full fixture (five queued jobs, fourteen
// ships, eight defences):
//
//   BM_numbers/0|1     a state with the same items and changed numbers
//                      (stock, counts, orderable numbers, a cost), portrait
//                      / landscape; every picker holds an amount of its own
//   BM_delivery/0      a unit delivered: the running job's count of finished
//                      units, and the unit's count and queue, one up
//   BM_tab_switch/0    the first build of the screen on a tab switch of the
//                      shell, until the first frame of the switch is painted;
//                      and the slowest of the switch's later frames
//   BM_defense_tab/0   pressing "Verteidigung" and "Schiffe" in turn: the
//                      other list's cards built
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
#include "screens/economy/shipyard.h"
#include "screens/screen_base.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <memory>

namespace {

using namespace BenchSupport;

class Other : public ScreenBase {};


// The same items with other numbers.
Json with_numbers(Json s, int round)
{
    for (const char* r : {"ore", "silicon", "helium"})
        s["resources"][r] = json::num(s["resources"], r) + 17.0 * round;
    for (const char* list : {"ships", "defense"})
        for (Json& u : s[list]) {
            if (!u.is_object())
                continue;
            u["count"] = json::num(u, "count") + round;
            u["canBuild"] = json::integer(u, "canBuild") + (round % 2 ? 1 : -1);
            if (u["cost"].is_object())
                u["cost"]["ore"] = json::num(u["cost"], "ore") + 11.0 * round;
        }
    return s;
}

// The first job's next unit delivered.
Json with_delivery(Json s)
{
    Json& queue = s["shipyardQueue"];
    if (!queue.is_array() || queue.empty() || !queue[0].is_object())
        return s;
    Json& job = queue[0];
    job["delivered"] = json::integer(job, "delivered") + 1;
    const QString unit = json::str(job, "unit");
    for (const char* list : {"ships", "defense"})
        for (Json& u : s[list])
            if (u.is_object() && json::str(u, "type") == unit) {
                u["count"] = json::num(u, "count") + 1;
                u["inQueue"] = json::integer(u, "inQueue") - 1;
            }
    return s;
}

struct Scene {
    explicit Scene(bool landscape)
    {
        size = landscape ? QSize(1600, 900) : QSize(540, 960);
        LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        shell = std::make_unique<Shell>(ScreenTable{{QStringLiteral("shipyard"), Screens::make<Shipyard>},
                                                    {QStringLiteral("other"), Screens::make<Other>}});
        shell->resize(size);
        shell->show();
        qApp->installEventFilter(&counter);
        shell->show_screen(QStringLiteral("shipyard"));
        // The switch's entry animation runs to its end.
        for (int i = 0; i < 60; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    ~Scene() { qApp->removeEventFilter(&counter); }
    ScreenBase* screen() const { return shell->screen(); }
    // Every picker at an amount of its own, as a player leaves them.
    void pick_amounts()
    {
        int n = 0;
        for (QAbstractButton* plus : screen()->findChildren<QAbstractButton*>(QStringLiteral("amount_plus")))
            for (int i = 0, times = 1 + n++ % 3; i < times; ++i)
                plus->click();
        settle();
    }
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

// The first steps warm the caches (fonts, glyphs, icons) and are not counted.
void measure(benchmark::State& state, Scene& scene, const std::function<void(int64_t)>& step)
{
    int64_t n = 0;
    for (int warm = 0; warm < 4; ++warm) {
        step(n++);
        settle();
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t counted = 0;
    for (auto _ : state) {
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
    scene.pick_amounts();
    const Json a = with_numbers(base, 1), b = with_numbers(base, 2);
    measure(state, scene, [&](int64_t i) { Game::instance()._apply(i % 2 ? a : b); });
}
BENCHMARK(BM_numbers)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_delivery(benchmark::State& state)
{
    const Json base = fixture_at_rest();
    Game::instance()._apply(base);
    Scene scene(false);
    scene.pick_amounts();
    const Json delivered = with_delivery(base);
    measure(state, scene, [&](int64_t i) { Game::instance()._apply(i % 2 ? base : delivered); });
}
BENCHMARK(BM_delivery)->Arg(0)->Unit(benchmark::kMillisecond);

// One frame of a tab switch (callgrind --toggle-collect='*switch_frame*').
[[gnu::noinline]] void switch_frame()
{
    FrameClock::instance().advance(1.0 / 60.0);
    settle();
}

// Its first frame, with the build (callgrind --toggle-collect='*switch_first*').
[[gnu::noinline]] void switch_first_frame(Shell& shell)
{
    shell.show_screen(QStringLiteral("shipyard"));
    switch_frame();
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
        for (int i = 0; i < 40; ++i)
            switch_frame();
    };
    const auto frame = [&](bool first) {
        const double t0 = process_cpu();
        if (first)
            switch_first_frame(*scene.shell);
        else
            switch_frame();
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

void BM_defense_tab(benchmark::State& state)
{
    Game::instance()._apply(fixture_at_rest());
    Scene scene(false);
    measure(state, scene, [&](int64_t i) {
        const QString tab = i % 2 ? QStringLiteral("tab_ship") : QStringLiteral("tab_defense");
        if (auto* b = scene.screen()->findChild<QAbstractButton*>(tab))
            b->click();
    });
    state.counters["cards"] = double(scene.screen()->cost_refs.size());
}
BENCHMARK(BM_defense_tab)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
