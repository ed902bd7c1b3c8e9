// What the energy menu costs, with the full fixture held, in a shown
// (offscreen) 540×960 window the overlay sits on:
//
//   BM_energy_open     opening the sheet: building it from the state and its
//                      first frame, laid out and painted
//   BM_empty_sheet     the same for a sheet with nothing in it, the share
//                      of the overlay's own opening
//   BM_energy_preview  one move of a held slider by a step: the preview
//                      line and the percentage rewritten and repainted
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration.

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "bench_support.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/energy_menu.h"

#include <QApplication>
#include <QStyle>
#include <QTest>

#include <benchmark/benchmark.h>

#include <functional>

namespace {

using namespace BenchSupport;

struct Scene {
    Scene()
    {
        const QSize size(540, 960);
        LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        window.resize(size);
        window.show();
        Overlay::instance().reset();
        Overlay::instance().set_host(&window);
        Overlay::instance().set_theme();
        qApp->installEventFilter(&counter);
        settle();
    }
    ~Scene()
    {
        qApp->removeEventFilter(&counter);
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
    }
    static void frames(int n)
    {
        for (int i = 0; i < n; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    QWidget window;
    PaintCounter counter;
};

void measure_open(benchmark::State& state, const std::function<void()>& open)
{
    if (!apply_fixture(state))
        return;
    Scene scene;
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        open();
        Scene::frames(1);
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
        Overlay::instance().close_all();
        settle();
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}

void BM_energy_open(benchmark::State& state) { measure_open(state, [] { EnergyMenu::open(); }); }
BENCHMARK(BM_energy_open)->Unit(benchmark::kMillisecond);

void BM_empty_sheet(benchmark::State& state)
{
    measure_open(state, [] { Overlay::instance().sheet(QStringLiteral("Energieverwaltung"), new QWidget, true); });
}
BENCHMARK(BM_empty_sheet)->Unit(benchmark::kMillisecond);

void BM_energy_preview(benchmark::State& state)
{
    if (!apply_fixture(state))
        return;
    Scene scene;
    EnergyMenu::open();
    Scene::frames(40);  // the sheet slides in and rests
    Ui::Slider* slider = nullptr;
    if (QWidget* layer = Overlay::instance().top_sheet())
        for (QWidget* row : layer->findChildren<QWidget*>(QStringLiteral("energy_row")))
            if (row->property("power_type").toString() == QLatin1String("oreMine"))
                slider = row->findChild<Ui::Slider*>(QStringLiteral("energy_slider"));
    if (!slider) {
        state.SkipWithError("no ore mine slider in the sheet");
        return;
    }
    const int handle = slider->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, slider);
    auto at = [&](int v) {
        return QPoint(QStyle::sliderPositionFromValue(0, 100, v, slider->width() - handle) + handle / 2,
                      slider->height() / 2);
    };
    QTest::mousePress(slider, Qt::LeftButton, {}, at(slider->value()));
    settle();
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = process_cpu();
        QTest::mouseMove(slider, at(n % 2 ? 60 : 50));
        settle();
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
    }
    // Let go where it stood, so nothing is sent.
    QTest::mouseMove(slider, at(100));
    QTest::mouseRelease(slider, Qt::LeftButton, {}, at(100));
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_energy_preview)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
