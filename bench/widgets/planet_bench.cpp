// What a planet costs per frame, as a share of a 60 Hz frame (16.7 ms):
// one 360-unit hero planet, and sixteen 76-unit planets as a galaxy row
// shows them. Also the one-off cost of a planet never painted before (its
// surface bake and disc map), which a frame does not pay.
//
// Counters: "frame_share" = the process's CPU time (all threads) per frame / 16.7 ms; "ns_per_px" = time per
// frame / disc pixels painted.

#include "ui/ui.h"
#include "widgets/planet_shader.h"
#include "widgets/planet_view.h"
#include "bench_support.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QPainter>

#include <memory>
#include <vector>

namespace {

using BenchSupport::FRAME_SECONDS;
using BenchSupport::process_cpu;

constexpr double FRAME_BUDGET = 0.0167;


const QStringList PARAMS = {"seed",      "color_low", "color_mid", "color_high",     "atmosphere", "sea_level",
                             "clouds",    "lava",      "bands",     "rotation_speed", "octaves"};

// A shader with the parameters a PlanetView of that kind, seed and size
// hands over.
std::unique_ptr<PlanetShader> planet(const QString& kind, double seed, double size)
{
    PlanetView view;
    // Fast enough that every frame moves the surface: the worst case.
    view.spin = 1.0;
    view.setup(40, seed, false, size);
    view.kind = kind;
    view.apply();
    auto shader = std::make_unique<PlanetShader>();
    for (const QString& name : PARAMS)
        shader->set_param(name, view.shader().param(name));
    return shader;
}

void report(benchmark::State& state, double seconds, long pixels)
{
    const double per_frame = seconds / double(state.iterations());
    state.counters["frame_share"] = per_frame / FRAME_BUDGET;
    state.counters["ns_per_px"] = per_frame / double(std::max(1L, pixels)) * 1e9;
    state.counters["disc_px"] = double(pixels);
}

void BM_frame_one_360(benchmark::State& state)
{
    const int side = Ui::px(360);
    auto view = planet(QStringLiteral("terran"), 3.0, 360);
    QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    {
        QPainter p(&target);
        view->paint(p, QRectF(0, 0, side, side));  // bake outside the timing
    }
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = process_cpu();
        view->advance(FRAME_SECONDS);
        QPainter p(&target);
        view->paint(p, QRectF(0, 0, side, side));
        p.end();
        seconds += process_cpu() - start;
    }
    benchmark::DoNotOptimize(target.constBits());
    report(state, seconds, view->disc_pixels());
}

void BM_frame_sixteen_76(benchmark::State& state)
{
    const int side = Ui::px(76);
    const QStringList kinds = {"lava", "desert", "terran", "ocean", "ice", "gas", "toxic", "terran"};
    std::vector<std::unique_ptr<PlanetShader>> views;
    for (int i = 0; i < 16; ++i)
        views.push_back(planet(kinds[i % kinds.size()], 1.0 + i, 76));
    QImage target(side * 4, side * 4, QImage::Format_ARGB32_Premultiplied);
    target.fill(Qt::transparent);
    auto paint_all = [&] {
        QPainter p(&target);
        for (int i = 0; i < 16; ++i)
            views[i]->paint(p, QRectF((i % 4) * side, (i / 4) * side, side, side));
    };
    paint_all();  // bake outside the timing
    long pixels = 0;
    for (const auto& v : views)
        pixels += v->disc_pixels();
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = process_cpu();
        for (const auto& v : views)
            v->advance(FRAME_SECONDS);
        paint_all();
        seconds += process_cpu() - start;
    }
    benchmark::DoNotOptimize(target.constBits());
    report(state, seconds, pixels);
}

// A planet painted for the first time: a seed never seen before, so its
// surface is baked and its disc mapped.
void BM_first_paint(benchmark::State& state)
{
    const double size = double(state.range(0));
    const int side = Ui::px(size);
    QImage target(side, side, QImage::Format_ARGB32_Premultiplied);
    double seed = 1000.0;
    double seconds = 0.0;
    for (auto _ : state) {
        const double start = process_cpu();
        auto view = planet(QStringLiteral("terran"), seed += 1.0, size);
        QPainter p(&target);
        view->paint(p, QRectF(0, 0, side, side));
        p.end();
        seconds += process_cpu() - start;
    }
    state.counters["frame_share"] = seconds / double(state.iterations()) / FRAME_BUDGET;
}

} // namespace

BENCHMARK(BM_frame_one_360)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_frame_sixteen_76)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_first_paint)->Arg(76)->Arg(200)->Arg(360)->Unit(benchmark::kMillisecond)->Iterations(6);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    BenchSupport::name_what_is_counted();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
