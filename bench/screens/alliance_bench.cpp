// What a new alliance record costs on the alliance screen, from the moment
// the record is taken until the window has been painted, in portrait
// (540×960, the desktop window) inside the game shell over the starfield, in
// a real (offscreen) window with its backing store. The record is a full
// one: 40 members as the founder sees them (a removal button on each row but
// the own), three projects with their bars, five donors.
//
//   BM_alliance_record/0   the same record again (the reload after an
//                          action that changed nothing)
//   BM_alliance_record/1   other numbers each time: points, funding, the
//                          donors' amounts (the reload after a donation)
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration.

#include "scripted_server.h"
#include "screens/community/alliance.h"
#include "shell_scene.h"

namespace {

using namespace BenchSupport;

Json res(double ore, double silicon, double helium)
{
    return Json{{"ore", ore}, {"silicon", silicon}, {"helium", helium}};
}

Json record(int round)
{
    Json members = Json::array();
    for (int i = 0; i < 40; ++i)
        members.push_back(Json{{"id", 100 + i},
                               {"name", "Gouverneur " + std::to_string(i + 1)},
                               {"points", 50000 - 1000 * i + 7 * round},
                               {"me", i == 3}});
    Json projects = Json::array({Json{{"type", "beacon"}, {"level", 2}, {"maxLevel", 5}, {"perLevel", 0.05},
                                      {"cost", res(80000, 40000, 0)}, {"funded", res(52000 + 100 * round, 40000, 0)}},
                                 Json{{"type", "drydock"}, {"level", 0}, {"maxLevel", 5}, {"perLevel", 0.04},
                                      {"cost", res(15000, 15000, 5000)}, {"funded", res(1200, 300 * round, 0)}},
                                 Json{{"type", "navNet"}, {"level", 5}, {"maxLevel", 5}, {"perLevel", 0.05},
                                      {"cost", nullptr}, {"funded", res(0, 0, 0)}}});
    Json donors = Json::array();
    for (int i = 0; i < 5; ++i)
        donors.push_back(Json{{"name", "Gouverneur " + std::to_string(i + 1)}, {"amount", 400000 / (i + 1) + round}});
    return Json{{"alliance",
                 {{"id", 3},
                  {"tag", "ORB"},
                  {"name", "Orbitwacht"},
                  {"description", "Wir wachen über den Sektor 1 und teilen jede Beute gerecht."},
                  {"founderId", 103},
                  {"isFounder", true}}},
                {"members", members},
                {"projects", projects},
                {"donors", donors},
                {"alliances", Json::array()}};
}

void BM_alliance_record(benchmark::State& state)
{
    // The first record answered by a scripted server, as the stand-in would.
    ScriptedServer server;
    if (server.listen()) {
        server.route("GET", AllianceScreen::alliance_path(), ScriptedServer::Reply{200, json::dump(record(0))});
        Api::instance().base_url = server.origin();
        Api::instance().token = QStringLiteral("bench");
    }
    ShellScene scene(QStringLiteral("alliance"), Screens::make<AllianceScreen>, {},
                     [](ScreenBase* s) { return qobject_cast<AllianceScreen*>(s)->record().has_value(); });
    auto* screen = qobject_cast<AllianceScreen*>(scene.shell->screen());
    if (!scene.loaded || !screen || screen->findChildren<QWidget*>(QStringLiteral("member_row")).size() != 40) {
        state.SkipWithError("no alliance with 40 members shown");
        return;
    }
    const bool changing = state.range(0) == 1;
    const Json a = record(changing ? 1 : 0), b = record(changing ? 2 : 0);
    for (int warm = 0; warm < 4; ++warm) {
        screen->take_record(warm % 2 ? a : b);
        settle();
    }
    double cpu = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        Json next = n % 2 ? a : b;
        const double t0 = process_cpu();
        screen->take_record(std::move(next));
        settle();
        cpu += process_cpu() - t0;
        paints += scene.counter.paints - before;
        ++n;
    }
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
}
BENCHMARK(BM_alliance_record)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
