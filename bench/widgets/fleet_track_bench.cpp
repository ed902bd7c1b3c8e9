// What a column of 20 fleet tracks costs per frame, each on a card panel over
// the starfield, in a shown portrait window (720×1280, offscreen, with its
// backing store), until painted:
//
//   BM_fleet_tracks_frame/flight_s:10800   flights of hours: the ships creep,
//                                          only the pulse shows (the usual
//                                          fleet screen)
//   BM_fleet_tracks_frame/flight_s:10      flights of seconds: every ship
//                                          moves about a pixel every frame
//   BM_fleet_tracks_whole_repaint   for comparison, the same column with
//                                   every track repainted whole each frame
//
// "frame_ratio" is the process's CPU time (all threads) per frame over 16.7 ms;
// "paints" the paint events per frame; "worst_ratio" the slowest frame.

#include "base/frame_clock.h"
#include "bench_support.h"
#include "game/api.h"
#include "ui/ui.h"
#include "widgets/fleet_track.h"
#include "widgets/starfield.h"

#include <QApplication>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

namespace {

using namespace BenchSupport;

constexpr int TRACKS = 20;
constexpr double START = 1'800'000'000.0;
// The clock goes back to START after this share of a flight, so that fast
// ships fly on however long the benchmark runs (one jump back per round).
constexpr double REWIND = 0.4;

double g_now = START;

struct Scene {
    explicit Scene(double flight) : _rewind(REWIND * flight)
    {
        g_now = START;
        Api::instance().set_local_clock([] { return g_now; });
        Ui::scale = 1.0;
        Ui::make_theme();
        const QSize size(720, 1280);
        window.resize(size);
        auto* stars = new Starfield(&window);
        stars->setGeometry(0, 0, size.width(), size.height());
        auto* column = new QWidget(&window);
        column->setGeometry(0, 0, size.width(), size.height());
        auto* list = Ui::vbox(6);
        list->setContentsMargins(Ui::px(20), Ui::px(10), Ui::px(20), Ui::px(10));
        column->setLayout(list);
        for (int i = 0; i < TRACKS; ++i) {
            Ui::Panel* card = Ui::panel(Ui::GLASS, 16, 8);
            auto* inside = Ui::vbox(0);
            card->setLayout(inside);
            auto* track = new FleetTrack;
            // Spread over the way, out and back, in both colours.
            const double share = 0.1 + 0.4 * i / TRACKS;
            const bool returning = i % 2 == 1;
            const double depart = returning ? START - flight - share * flight : START - share * flight;
            track->set(depart, depart + flight, depart + 2 * flight, returning, returning ? Ui::GOOD : Ui::ACCENT);
            inside->addWidget(track);
            list->addWidget(card);
            tracks.push_back(track);
        }
        list->addStretch();
        window.show();
        qApp->installEventFilter(&counter);
        for (int i = 0; i < 30; ++i)
            step();
    }
    ~Scene() { qApp->removeEventFilter(&counter); }

    // One frame (callgrind --toggle-collect='*Scene::step*').
    [[gnu::noinline]] void step()
    {
        ++_frames;
        g_now = START + std::fmod(_frames * FRAME_SECONDS, _rewind);
        FrameClock::instance().advance(FRAME_SECONDS);
        settle();
    }

    bool all_moving() const
    {
        return std::all_of(tracks.begin(), tracks.end(), [](const FleetTrack* t) { return t->wants_frames(); });
    }

    QWidget window;
    std::vector<FleetTrack*> tracks;
    PaintCounter counter;

private:
    double _rewind;
    int64_t _frames = 0;
};

void measure(benchmark::State& state, Scene& scene, bool whole)
{
    double cpu = 0.0, worst = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        if (whole)
            for (FleetTrack* t : scene.tracks)
                t->update();
        scene.step();
        const double spent = process_cpu() - t0;
        cpu += spent;
        worst = std::max(worst, spent);
        paints += scene.counter.paints - before;
        ++n;
    }
    if (!scene.all_moving())
        state.SkipWithError("a track stopped asking for frames");
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["worst_ratio"] = worst / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}

void BM_fleet_tracks_frame(benchmark::State& state)
{
    Scene scene(double(state.range(0)));
    if (!scene.all_moving()) {
        state.SkipWithError("the tracks do not animate");
        return;
    }
    measure(state, scene, false);
}
BENCHMARK(BM_fleet_tracks_frame)
    ->ArgName("flight_s")
    ->Arg(3 * 3600)
    ->Arg(10)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

void BM_fleet_tracks_whole_repaint(benchmark::State& state)
{
    Scene scene(3 * 3600);
    measure(state, scene, true);
}
BENCHMARK(BM_fleet_tracks_whole_repaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
