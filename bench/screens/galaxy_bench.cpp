// What the galaxy view costs while it shows, in portrait (540×960, the
// desktop window) inside the game shell over the starfield, in a real
// (offscreen) window with its backing store, the system answered by a
// scripted server:
//
//   BM_galaxy_frame   one animated frame: the sun pulsing, turning and
//                     flickering, the anomaly and the planets of the rows in
//                     view turning, until painted
//
// "frame_ratio" is the process's CPU time (all threads) per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration; "sun_paints" those of the
// sun alone (below 1: frames in which it moved less than half a pixel leave
// it alone); "worst_ratio" the slowest single frame.

#include "scripted_server.h"
#include "screens/fleet/galaxy.h"
#include "widgets/sun.h"
#include "shell_scene.h"

namespace {

using namespace BenchSupport;

Json planet(int id, const char* name, int temperature, Json extra = Json::object())
{
    Json p{{"id", id}, {"name", name}, {"temperature", temperature}, {"player", "Rhea"}, {"points", 48210}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// A system with a row of every kind: planets (own, foreign, a computer's),
// an anomaly, free positions and debris fields.
Json system_record(int system)
{
    Json rows = Json::array();
    for (int position = 1; position <= 15; ++position) {
        Json slot{{"position", position}, {"planet", nullptr}, {"debris", nullptr}, {"anomaly", nullptr}};
        if (position % 3 == 1)
            slot["planet"] = planet(2000 + position, "Nebelfeste", -120 + 25 * position,
                                    {{"own", position == 4}, {"npc", position == 7}, {"station", position == 1}});
        if (position == 5)
            slot["anomaly"] = {{"ore", 300000}, {"silicon", 180000}, {"helium", 45000}, {"expiresAt", "2030-01-01T00:00:00Z"}};
        if (position % 4 == 2)
            slot["debris"] = {{"ore", 4000}, {"silicon", 1500}};
        rows.push_back(slot);
    }
    return Json{{"system", system}, {"systems", 499}, {"slots", rows}};
}

void BM_galaxy_frame(benchmark::State& state)
{
    // The home system answered by a scripted server, as the stand-in would.
    ScriptedServer server;
    const PlanetState::Planet home = PlanetState::planet(fixture());
    if (server.listen()) {
        server.route("GET", Galaxy::galaxy_path(int(home.sector), int(home.system)),
                     ScriptedServer::Reply{200, json::dump(system_record(int(home.system)))});
        Api::instance().base_url = server.origin();
        Api::instance().token = QStringLiteral("bench");
    }
    ShellScene scene(QStringLiteral("galaxy"), Screens::make<Galaxy>, {},
                     [](ScreenBase* s) { return qobject_cast<Galaxy*>(s)->record().has_value(); });
    auto* galaxy = qobject_cast<Galaxy*>(scene.shell->screen());
    if (!scene.loaded || !galaxy || !galaxy->sun() || !galaxy->sun()->wants_frames()) {
        state.SkipWithError("no galaxy with a moving sun shown");
        return;
    }
    PaintCounter sun_paints;
    galaxy->sun()->installEventFilter(&sun_paints);
    measure_frames(state, scene);
    galaxy->sun()->removeEventFilter(&sun_paints);
    if (state.iterations() > 0)
        state.counters["sun_paints"] = double(sun_paints.paints) / double(state.iterations());
}
BENCHMARK(BM_galaxy_frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
