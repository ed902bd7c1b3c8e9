// What a screen rebuild costs the process (CPU time, all threads), from a full planet state,
// through the screen base: clearing the column, building a card (with its
// effect row and cost line) for every building of the fixture, and the
// layout pass and disposal of the old column that follow before the next
// frame can be painted. Also the once-a-second affordability check over all
// those cards. "frame_ratio" is that CPU time per iteration over a 16.7 ms frame.
//
// Until a real economy screen exists, the screen here is a ScreenBase that
// builds what the buildings screen will: a header, a grid and one card per
// building.

#include "base/frame_clock.h"
#include "bench_support.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QApplication>
#include <QFile>

#include <benchmark/benchmark.h>


namespace {

using namespace BenchSupport;

// The fixture's own serverTime, so the stock is counted forward from zero.
constexpr double FIXTURE_NOW = 1'800'000'000.0;

class BuildingCards : public ScreenBase {
protected:
    void build() override
    {
        const Json& state = Game::instance().state;
        header(QStringLiteral("Gebäude"), QStringLiteral("Bauliste 3/5"));
        QWidget* g = grid();
        for (const Json& entry : json::arr(state, "buildings")) {
            const PlanetState::Item item = PlanetState::Item::from(entry);
            Cards::Card card = Cards::item_card(item.type, item.type, QStringLiteral("Stufe %1").arg(item.level),
                                                item.type, entry, QStringLiteral("Ausbauen auf %1").arg(item.next_level),
                                                [] {}, Cards::effect_row(item.effect, item.next_level));
            grid_add(g, card->panel);
            if (card->button)
                cost_refs.push_back(card);
        }
    }
};

// A shown screen of the given layout, built once from the full state.
struct Scene {
    explicit Scene(bool wide)
    {
        Ui::wide = wide;
        Ui::content_width = wide ? 1572.0 : 692.0;
        screen.resize(int(Ui::content_width), wide ? 650 : 1100);
        screen.show();
        QCoreApplication::processEvents();
    }
    ~Scene()
    {
        Ui::wide = false;
        Ui::content_width = 720.0;
    }
    BuildingCards screen;
};

bool ready(benchmark::State& state)
{
    if (Game::instance().has_state() && !json::arr(Game::instance().state, "buildings").empty())
        return true;
    state.SkipWithError("fixture planet_full.json missing or without buildings");
    return false;
}

void BM_rebuild(benchmark::State& state)
{
    if (!ready(state))
        return;
    Scene scene(state.range(0) != 0);
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        scene.screen.rebuild();
        share.end();
        // Not part of this figure: layout and disposal (see BM_rebuild_laid_out).
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    state.counters["cards"] = double(scene.screen.cost_refs.size());
    share.report(state);
}

void BM_rebuild_laid_out(benchmark::State& state)
{
    if (!ready(state))
        return;
    Scene scene(state.range(0) != 0);
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        scene.screen.rebuild();
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        share.end();
    }
    share.report(state);
}

void BM_affordability_tick(benchmark::State& state)
{
    if (!ready(state))
        return;
    Scene scene(false);
    FrameShare share;
    for (auto _ : state) {
        share.begin();
        // One second of frames: exactly one slow tick refreshes every card.
        FrameClock::instance().advance(ScreenBase::SLOW_TICK);
        share.end();
    }
    share.report(state);
}

} // namespace

BENCHMARK(BM_rebuild)->Arg(0)->Arg(1)->ArgName("wide")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_rebuild_laid_out)->Arg(0)->Arg(1)->ArgName("wide")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_affordability_tick)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    Ui::load_fonts();
    Ui::make_theme();
    Api::instance().set_local_clock([] { return FIXTURE_NOW; });
    Game::instance()._apply(fixture());

    benchmark::Initialize(&argc, argv);
    BenchSupport::name_what_is_counted();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
