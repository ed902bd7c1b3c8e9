// What the galaxy view costs while it shows, in portrait (540×960, the
// desktop window) inside the game shell over the starfield, in a real
// (offscreen) window with its backing store, the system answered by a
// scripted server:
//
//   BM_galaxy_frame   one animated frame: the sun pulsing, turning and
//                     flickering, the anomaly and the planets of the rows in
//                     view turning, until painted
//
// "frame_ratio" is the UI thread's CPU time per iteration over a 16.7 ms
// frame; "paints" the paint events per iteration; "sun_paints" those of the
// sun alone (below 1: frames in which it moved less than half a pixel leave
// it alone); "worst_ratio" the slowest single frame.

#include "core/api.h"
#include "core/frame_clock.h"
#include "core/game.h"
#include "core/layout_steps.h"
#include "scripted_server.h"
#include "screens/fleet/galaxy.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "ui/ui.h"
#include "widgets/starfield.h"
#include "widgets/sun.h"
#include "bench_support.h"

#include <QApplication>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>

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

// The window as the client has it: the starfield behind, the shell over it,
// showing the galaxy on the home system.
struct Scene {
    Scene()
    {
        Json s = fixture();
        const double at = Api::parse_time(json::str(s, "serverTime"));
        Api::instance().set_local_clock([at] { return at + 5.0; });
        const PlanetState::Planet home = PlanetState::planet(s);
        if (server.listen()) {
            server.route("GET", Galaxy::galaxy_path(int(home.sector), int(home.system)),
                         ScriptedServer::Reply{200, json::dump(system_record(int(home.system)))});
            Api::instance().base_url = server.origin();
            Api::instance().token = QStringLiteral("bench");
        }
        Game::instance()._apply(s);
        const QSize size(540, 960);
        LayoutSteps::apply_to_ui(size.width(), size.height());
        Ui::make_theme();
        window.resize(size);
        stars = new Starfield(&window);
        stars->setGeometry(0, 0, size.width(), size.height());
        shell = new Shell(ScreenTable{{QStringLiteral("galaxy"), Screens::make<Galaxy>}}, &window);
        shell->setGeometry(0, 0, size.width(), size.height());
        window.show();
        shell->show_screen(QStringLiteral("galaxy"));
        galaxy = qobject_cast<Galaxy*>(shell->screen());
        loaded = galaxy && QTest::qWaitFor([this] { return galaxy->record().has_value(); }, 5000);
        qApp->installEventFilter(&counter);
        // The entry animation and the planets' first bakes run to their end.
        for (int i = 0; i < 90; ++i) {
            FrameClock::instance().advance(1.0 / 60.0);
            settle();
        }
    }
    ~Scene() { qApp->removeEventFilter(&counter); }

    ScriptedServer server;
    QWidget window;
    Starfield* stars = nullptr;
    Shell* shell = nullptr;
    Galaxy* galaxy = nullptr;
    bool loaded = false;
    PaintCounter counter;
};

// One frame (callgrind --toggle-collect='*galaxy_frame*').
[[gnu::noinline]] void galaxy_frame()
{
    FrameClock::instance().advance(1.0 / 60.0);
    settle();
}

void BM_galaxy_frame(benchmark::State& state)
{
    Scene scene;
    if (!scene.loaded || !scene.galaxy->sun() || !scene.galaxy->sun()->wants_frames()) {
        state.SkipWithError("no galaxy with a moving sun shown");
        return;
    }
    PaintCounter sun_paints;
    scene.galaxy->sun()->installEventFilter(&sun_paints);
    double cpu = 0.0, worst = 0.0;
    int paints = 0;
    int64_t n = 0;
    for (auto _ : state) {
        const int before = scene.counter.paints;
        const double t0 = thread_cpu();
        galaxy_frame();
        const double spent = thread_cpu() - t0;
        cpu += spent;
        worst = std::max(worst, spent);
        paints += scene.counter.paints - before;
        ++n;
    }
    scene.galaxy->sun()->removeEventFilter(&sun_paints);
    state.counters["frame_ratio"] = cpu / double(n) / FRAME_SECONDS;
    state.counters["worst_ratio"] = worst / FRAME_SECONDS;
    state.counters["paints"] = double(paints) / double(n);
    state.counters["sun_paints"] = double(sun_paints.paints) / double(n);
}
BENCHMARK(BM_galaxy_frame)->Unit(benchmark::kMillisecond)->MinTime(2.0);

} // namespace

int main(int argc, char** argv) { return BenchSupport::run_widget_benchmarks(argc, argv); }
