// What the market screen costs with a full record (60 offers of others, 5
// own), inside the game shell over the starfield in a real (offscreen)
// 540×960 window, the record answered by a scripted server:
//
//   BM_market_rebuild/0  a rebuild from the same record at the same moment,
//                        until painted (every card is kept)
//   BM_market_rebuild/1  the same a second later: every card's time left
//                        is rewritten on the card as it stands
//   BM_market_reload     a new record taken, in which the first offer is
//                        gone or back again, from the answer until painted
//                        (what the reload after an order costs)
//   BM_market_relayout   a new layout: every card made anew, until painted
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration.

#include "scripted_server.h"
#include "screens/economy/market.h"
#include "shell_scene.h"

#include <QDateTime>

#include <memory>

namespace {

using namespace BenchSupport;

Json record(double now)
{
    static const char* const resources[] = {"ore", "silicon", "helium"};
    const auto stamp = [now](double ahead) {
        return QDateTime::fromSecsSinceEpoch(qint64(now + ahead), Qt::UTC).toString(Qt::ISODate).toStdString();
    };
    Json offers = Json::array();
    for (int i = 0; i < 65; ++i) {
        const bool mine = i % 13 == 0;
        offers.push_back({{"id", 1000 - i},
                          {"mine", mine},
                          {"seller", mine ? "Kommandantin Ilse" : "Gouverneur " + std::to_string(i + 1)},
                          {"coords", "1:" + std::to_string(10 + i) + ":4"},
                          {"expiresAt", stamp(3600.0 * (i + 1) + 17)},
                          {"give", {{"resource", resources[i % 3]}, {"amount", 1000.0 * (1 + i % 40)}}},
                          {"want", {{"resource", resources[(i + 1) % 3]}, {"amount", 2500.0 * (1 + i % 7)}}}});
    }
    return Json{{"offers", offers}, {"maxOpen", 5}, {"minAmount", 500}, {"maxRatio", 10}};
}

struct Scene {
    explicit Scene(bool alternate = false)
    {
        const double at = Api::parse_time(json::str(fixture(), "serverTime"));
        full = json::dump(record(at));
        Json less = record(at);
        less["offers"].erase(less["offers"].begin());
        fewer = json::dump(less);
        if (server.listen()) {
            // Every other answer lacks the first offer, as after it was taken.
            server.set_handler([this, alternate](const ScriptedServer::Request&) {
                const bool odd = alternate && answers++ % 2 == 1;
                return ScriptedServer::Reply{200, odd ? fewer : full};
            });
            Api::instance().base_url = server.origin();
            Api::instance().token = QStringLiteral("bench");
        }
        shell = std::make_unique<ShellScene>(
            QStringLiteral("market"), Screens::make<MarketScreen>, nullptr,
            [](ScreenBase* s) { return qobject_cast<MarketScreen*>(s)->record().has_value(); });
        moment = at + 5.0;
        Api::instance().set_local_clock([this] { return moment; });
    }
    ~Scene() { Api::instance().set_local_clock({}); }
    MarketScreen* screen() const
    {
        auto* s = shell->loaded ? qobject_cast<MarketScreen*>(shell->shell->screen()) : nullptr;
        return s && s->findChildren<QWidget*>(QStringLiteral("market_offer")).size() == 65 ? s : nullptr;
    }
    static size_t offers_held(const MarketScreen* s) { return json::arr(*s->record(), "offers").size(); }

    ScriptedServer server;
    QByteArray full, fewer;
    int answers = 0;
    double moment = 0.0;
    std::unique_ptr<ShellScene> shell;
};

template <typename Step>
void measure(benchmark::State& state, Scene& scene, Step&& step)
{
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.shell->counter.paints;
        const double t0 = process_cpu();
        step();
        settle();
        cpu += process_cpu() - t0;
        paints += scene.shell->counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}

void BM_market_rebuild(benchmark::State& state)
{
    Scene scene;
    MarketScreen* screen = scene.screen();
    if (!screen) {
        state.SkipWithError("the market was not shown with its 65 offers");
        return;
    }
    const bool later = state.range(0) == 1;
    measure(state, scene, [&] {
        if (later)
            scene.moment += 1.0;
        screen->rebuild();
    });
}
BENCHMARK(BM_market_rebuild)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_market_reload(benchmark::State& state)
{
    Scene scene(true);
    MarketScreen* screen = scene.screen();
    if (!screen) {
        state.SkipWithError("the market was not shown with its 65 offers");
        return;
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        // The request and the wait for its answer are not the screen's cost.
        const size_t held = Scene::offers_held(screen);
        screen->load();
        const int before = scene.shell->counter.paints;
        const double t0 = process_cpu();
        if (!QTest::qWaitFor([&] { return Scene::offers_held(screen) != held; }, 5000)) {
            state.SkipWithError("no new record arrived");
            return;
        }
        settle();
        cpu += process_cpu() - t0;
        paints += scene.shell->counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_market_reload)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_market_relayout(benchmark::State& state)
{
    Scene scene;
    if (!scene.screen()) {
        state.SkipWithError("the market was not shown with its 65 offers");
        return;
    }
    measure(state, scene, [] { emit Game::instance().layout_changed(); });
}
BENCHMARK(BM_market_relayout)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
