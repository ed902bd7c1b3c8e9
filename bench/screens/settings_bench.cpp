// What a new planet state costs on the settings screen, from the moment the
// state is applied until the window has been painted, in portrait (540×960,
// the desktop window) inside the game shell over the starfield, with a
// feedback text typed into the form:
//
//   BM_settings_state/0  other numbers (stock, levels, units), nothing the
//                        screen shows changes: every card is kept
//   BM_settings_state/1  vacation mode on and off in turn: the vacation card
//                        is made anew, the form stays
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration.

#include "screens/shell/settings.h"
#include "shell_scene.h"

#include <QPlainTextEdit>

namespace {

using namespace BenchSupport;

Json with_numbers(Json s, int round, bool vacation)
{
    for (const char* r : {"ore", "silicon", "helium"})
        s["resources"][r] = json::num(s["resources"], r) + 17.0 * round;
    for (auto it = s["levels"].begin(); it != s["levels"].end(); ++it)
        *it = json::as_int(*it) + round;
    for (auto it = s["units"].begin(); it != s["units"].end(); ++it)
        *it = json::as_int(*it) + 3 * round;
    s["player"]["vacationSince"] = vacation ? Json(json::str(s, "serverTime").toStdString()) : Json(nullptr);
    return s;
}

void BM_settings_state(benchmark::State& state)
{
    ShellScene scene(QStringLiteral("settings"), Screens::make<SettingsScreen>);
    if (!scene.shell->screen()) {
        state.SkipWithError("the screen was not shown");
        return;
    }
    if (auto* text = scene.shell->screen()->findChild<QPlainTextEdit*>(QStringLiteral("feedback_text")))
        text->setPlainText(QStringLiteral("Die Flottenliste springt beim Aktualisieren nach oben."));
    const bool flip = state.range(0) == 1;
    const Json a = with_numbers(scene.state, 1, false), b = with_numbers(scene.state, 2, flip);
    for (int warm = 0; warm < 4; ++warm) {
        Game::instance()._apply(warm % 2 ? a : b);
        settle();
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        Game::instance()._apply(n % 2 ? a : b);
        settle();
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_settings_state)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
