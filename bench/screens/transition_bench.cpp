// What a sheet opening over the buildings screen costs per frame, painting
// included. The window is built the way the root builds it (the starfield
// behind, the game shell with the buildings screen of a full empire, the
// overlay on top) at 540×960 pixels: the portrait canvas of 720×1280 units at
// the desktop's scale of 0.75.
//
// One iteration opens a sheet and runs frames of 1/60 s until its animation
// has ended (plus a few still frames). A frame is what the event loop does
// for it: the clock's frame, then every posted event — layouts, and the
// window's update request, which repaints the dirty parts into the window's
// backing store and flushes it (the offscreen platform keeps a real raster
// backing store, so this is the paint the app does, dirty regions and all).
// The iteration's time is its slowest frame. The first frame is the one
// that opens the sheet: it includes building the sheet's content and
// whatever the transition does at its start.
//
// Counters (the process's CPU time, all threads, over a 16.7 ms frame):
// "frame_ratio" the slowest frame, "open_ratio" the opening frame, "move_ratio" the slowest frame after it;
// "widget_paints" the paint events all widgets got in one opening.
// Argument: which sheet (SHEETS below, in that order): the menu (a
// full-height sheet), a confirmation (partial), and every other sheet the
// player opens from the shell and its screens; the benchmark's label names it.
//     transition_bench --benchmark_repetitions=5

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "bench_support.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/economy/buildings.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "screens/fleet/fleet_send.h"
#include "screens/messages/compose_sheet.h"
#include "screens/shell/planet_chooser.h"
#include "screens/shell/rename_sheet.h"
#include "screens/shell/season_end_sheet.h"
#include "screens/shell/shell_menu.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/energy_menu.h"
#include "widgets/jump_sheet.h"
#include "widgets/phalanx_sheet.h"
#include "widgets/points_menu.h"
#include "widgets/starfield.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <iterator>
#include <memory>

namespace {

using namespace BenchSupport;

constexpr QSize WINDOW(540, 960);
constexpr double STEP = 1.0 / 60.0;
// Longer than any sheet animation (slide 0.3 s) with some still frames after.
constexpr int FRAMES = 30;

// Counts the paint events of every widget: a frame that paints nothing
// measured nothing.
class PaintCount : public QObject {
public:
    PaintCount() { qApp->installEventFilter(this); }
    ~PaintCount() override { qApp->removeEventFilter(this); }
    long n = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        n += event->type() == QEvent::Paint ? 1 : 0;
        return false;
    }
};

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::sendPostedEvents();
}

// The root's arrangement: starfield at the window's size, the shell over it,
// the overlay above both.
struct Window {
    Window()
    {
        LayoutSteps::apply_to_ui(WINDOW.width(), WINDOW.height());
        Ui::make_theme(&top);
        top.resize(WINDOW);
        stars = new Starfield(&top);
        stars->setGeometry(top.rect());
        stars->set_param(QStringLiteral("resolution"), QSizeF(WINDOW) / Ui::scale);
        shell = new Shell(ScreenTable{{QStringLiteral("overview"), Screens::make<Buildings>},
                                      {QStringLiteral("buildings"), Screens::make<Buildings>}},
                          &top);
        shell->setGeometry(top.rect());
        Overlay::instance().set_host(&top);
        Overlay::instance().set_theme();
        top.show();
        (void)QTest::qWaitForWindowExposed(&top);
        shell->show_screen(QStringLiteral("buildings"));
        for (int i = 0; i < 60; ++i) {
            FrameClock::instance().advance(STEP);
            settle();
        }
    }
    ~Window()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        settle();
    }
    QWidget top;
    Starfield* stars = nullptr;
    Shell* shell = nullptr;
};

struct Sheet {
    const char* name;
    void (*open)(Shell* shell);
};

const Sheet SHEETS[] = {
    {"menu", [](Shell* shell) { ShellMenu::open(shell); }},
    {"confirmation",
     [](Shell* shell) {
         Overlay::instance().confirm(QStringLiteral("Ausbau von Erzmine auf Stufe 12 abbrechen?"),
                                     QStringLiteral("Abbrechen"), QStringLiteral("danger"), shell, [](bool) {});
     }},
    {"planet_chooser", [](Shell* shell) { PlanetChooser::open(shell); }},
    {"rename", [](Shell*) { RenameSheet::open(); }},
    {"season_end", [](Shell* shell) { SeasonEndSheet::open(shell); }},
    {"energy_menu", [](Shell*) { EnergyMenu::open(); }},
    {"points_menu", [](Shell*) { PointsMenu::open(); }},
    {"jump", [](Shell*) { JumpSheet::open(); }},
    {"phalanx", [](Shell*) { PhalanxSheet::open(); }},
    {"compose", [](Shell*) { ComposeSheet::open(QStringLiteral("Kommandant"), QStringLiteral("Handel")); }},
    {"fleet_send", [](Shell*) { FleetSend::open(); }},
};
constexpr int SHEET_COUNT = int(std::size(SHEETS));

void open_sheet(int kind, Shell* shell) { SHEETS[kind].open(shell); }

void BM_sheet_opening(benchmark::State& state)
{
    if (!apply_fixture(state))
        return;
    Window window;
    const int kind = int(state.range(0));
    state.SetLabel(SHEETS[kind].name);
    if (window.shell->screen_name() != QLatin1String("buildings")) {
        state.SkipWithError("the buildings screen is not shown");
        return;
    }

    auto one_opening = [&](double* open, double* move) {
        const double t0 = process_cpu();
        open_sheet(kind, window.shell);
        settle();
        *open = process_cpu() - t0;
        *move = 0.0;
        for (int i = 0; i < FRAMES; ++i) {
            const double f0 = process_cpu();
            FrameClock::instance().advance(STEP);
            QCoreApplication::sendPostedEvents();
            *move = std::max(*move, process_cpu() - f0);
        }
        Overlay::instance().close_all();
        settle();
    };

    // Once unmeasured: first-use caches (glyphs, icons, shadows) are not a transition's cost.
    double open = 0.0, move = 0.0;
    one_opening(&open, &move);

    double open_sum = 0.0, move_sum = 0.0, slowest_sum = 0.0;
    const PaintCount paints;
    for (auto _ : state) {
        one_opening(&open, &move);
        const double slowest = std::max(open, move);
        state.SetIterationTime(slowest);
        open_sum += open;
        move_sum += move;
        slowest_sum += slowest;
    }
    const double n = double(std::max<benchmark::IterationCount>(1, state.iterations()));
    state.counters["frame_ratio"] = slowest_sum / n / FRAME_SECONDS;
    state.counters["open_ratio"] = open_sum / n / FRAME_SECONDS;
    state.counters["move_ratio"] = move_sum / n / FRAME_SECONDS;
    state.counters["widget_paints"] = double(paints.n) / n;
}
BENCHMARK(BM_sheet_opening)->DenseRange(0, SHEET_COUNT - 1)->UseManualTime()->Unit(benchmark::kMillisecond);

// For comparison: one full paint of the window into a picture, what a
// snapshot of everything below a sheet costs once.
void BM_window_grab(benchmark::State& state)
{
    if (!apply_fixture(state))
        return;
    Window window;
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        const QPixmap picture = window.top.grab();
        benchmark::DoNotOptimize(picture.cacheKey());
        share.end();
    }
    share.report(state);
}
BENCHMARK(BM_window_grab)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
