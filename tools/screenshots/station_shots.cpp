// Screenshot pages of the station tools, each in portrait and landscape,
// built from the full fixture: the phalanx sheet after a scan that found
// fleets (and one that found none), the jump gate with a target and ships
// chosen, the same while the gate charges, and a lone station that has no
// target (also while charging). Scans are answered by a scripted server.

#include "layout_scope.h"
#include "scripted_server.h"
#include "shots.h"
#include "widget_probe.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/jump_sheet.h"
#include "widgets/phalanx_sheet.h"
#include "widgets/station_ui.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QFile>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Puts the phalanx and jump gate sheets over a bare host window and saves each as pictures. A page
// hands both() a game state, a way to open its sheet and, for scans, the server's answer; both()
// then builds a fresh Stage for each window size, opens the sheet, lets frames run and saves. The
// Stage works through the Api, Game and Overlay singletons, so two of them must not be alive at
// once: each one's destructor detaches the overlay and gives back the server address and token it
// found.
Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

using TestEnv::frames;

// The time is a Json and not a string so that a caller can pass nullptr for a fleet without one,
// as the deploy entry of busy_scan() does.
Json fleet(const char* mission, const char* owner, const char* status, const char* origin, const char* target,
           int ships, const Json& at)
{
    return Json{{"mission", mission}, {"owner", owner},   {"status", status}, {"origin", origin},
                {"target", target},   {"shipCount", ships}, {"at", at}};
}

// What a scan of system 12 finds on a busy evening.
Json busy_scan()
{
    // Between them the entries cover outbound and returning fleets, a null time and a very long
    // owner name, so one picture shows how the rows take each of these.
    return Json{{"system", 12},
                {"fleets",
                 {fleet("attack", "Kommandant Vex", "outbound", "1:14:6", "1:12:3", 148, "2027-01-15T08:42:00.000Z"),
                  fleet("transport", "Ilse", "returning", "1:12:8", "1:9:2", 12, "2027-01-15T09:05:00.000Z"),
                  fleet("espionage", "Schattenbund", "outbound", "1:17:1", "1:12:8", 3, "2027-01-15T08:07:00.000Z"),
                  fleet("deploy", "Ilse", "outbound", "1:12:8", "1:12:9", 40, nullptr),
                  fleet("expedition", "Nordlicht mit einem sehr langen Namen", "outbound", "1:12:4", "1:12:16", 25,
                        "2027-01-15T11:30:00.000Z")}}};
}

// A window laid out as the root would lay out one of `size`, with `state`
// held, its clock at the state's server time, and a server that answers
// scans with `scan`.
struct Stage {
    // Declared first, so it is built before the other members and destroyed after them; the
    // widgets are created and torn down while it is still alive.
    LayoutScope layout;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QWidget> host;
    // These initialisers run before the constructor body, so they catch the address and token from
    // before the body replaces them.
    QString was_url = Api::instance().base_url;
    QString was_token = Api::instance().token;

    Stage(QSize size, const Json& state, const Json& scan = Json::object()) : layout(size)
    {
        const double now = Api::parse_time(json::str(state, "serverTime"));
        // The clock stands still at the state's server time, so remaining times come out the same
        // on each run. The lambda holds its own copy of the number and stays valid after this
        // constructor returns.
        Api::instance().set_local_clock([now] { return now; });
        server = std::make_unique<ScriptedServer>();
        if (!server->listen())
            std::fprintf(stderr, "station_shots: the scripted server could not listen\n");
        const int64_t id = json::integer(json::obj(state, "planet"), "id");
        server->route("POST", PhalanxSheet::scan_path(id), ScriptedServer::Reply{200, json::dump(scan)});
        // The planet itself is answered with the state already held, so a fetch of it while a
        // sheet is open changes nothing in the picture.
        server->route("GET", QStringLiteral("/api/planets/%1").arg(id), ScriptedServer::Reply{200, json::dump(state)});
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("shots");
        Game::instance().reset();
        Game::instance()._apply(state);

        host = std::make_unique<QWidget>();
        // Set before show(): the widget then counts as shown and is laid out, but no window
        // appears on the desktop.
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        Ui::make_theme(host.get());
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
    }
    ~Stage()
    {
        // The overlay outlives the stage, so it has to let go of the host before the host is
        // deleted. Widgets queued with deleteLater() are flushed next, because no event loop may
        // come round to do it before the next stage. The server is a member and goes only after
        // this body, when the Api no longer points at it.
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        Api::instance().base_url = was_url;
        Api::instance().token = was_token;
    }

    // Clicks the sheet's own button and keeps events running for up to five seconds, since the
    // reply arrives through the event loop. A null sheet is skipped; a sheet passed in must hold a
    // button named phalanx_scan.
    void scan(PhalanxSheet* sheet)
    {
        if (!sheet)
            return;
        sheet->findChild<QAbstractButton*>(QStringLiteral("phalanx_scan"))->click();
        if (!QTest::qWaitFor([sheet] { return !sheet->scanning(); }, 5000))
            std::fprintf(stderr, "station_shots: no scan answer\n");
        frames(0.2);
    }
};

void both(const ShotContext& ctx, const QString& name, const std::function<void(Stage&)>& open, const Json& state,
          const Json& scan = Json::object())
{
    for (const auto& [suffix, size] : {std::pair{QStringLiteral("portrait"), ctx.portrait},
                                       std::pair{QStringLiteral("landscape"), ctx.landscape}}) {
        Stage stage(size, state, scan);
        open(stage);
        frames(0.6);
        save_shot(ctx, stage.host.get(), name + QLatin1Char('_') + suffix, size);
        // Where the sheet scrolls, its end too.
        QWidget* layer = Overlay::instance().top_sheet();
        auto* scroll = layer ? layer->findChild<QScrollArea*>(QStringLiteral("sheet_scroll")) : nullptr;
        // The maximum is 0 when the content fits, so an "_end" picture is written only for the
        // sizes at which the sheet really scrolls.
        if (scroll && scroll->verticalScrollBar()->maximum() > 0) {
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
            QCoreApplication::processEvents();
            save_shot(ctx, stage.host.get(), name + QLatin1Char('_') + suffix + QStringLiteral("_end"), size);
        }
    }
}

Json gate_state(bool charging, bool second_station)
{
    Json state = full_state();
    // Charging keeps the fixture's own jumpReadyAt; a null stands for a gate that is ready.
    if (!charging)
        state["station"]["jumpReadyAt"] = nullptr;
    // Planet 101 keeps the flag it has in the fixture and the others lose theirs. The loop takes
    // references, as edits to copies would not reach `state`.
    if (!second_station)
        for (Json& p : state["planets"])
            if (json::integer(p, "id") != 101)
                p["station"] = false;
    return state;
}

// A few ships chosen, so the rows show other values than their start.
void open_jump_with_ships(Stage&)
{
    JumpSheet* sheet = StationUi::open_jump();
    if (!sheet)
        return;
    // Only cruisers and large transporters are changed; spin boxes of other types stay at their
    // starting value.
    for (Ui::SpinBox* spin : sheet->findChildren<Ui::SpinBox*>(QStringLiteral("jump_ship_spin"))) {
        const QString type = spin->property("type").toString();
        if (type == QLatin1String("cruiser"))
            spin->set_value(24);
        else if (type == QLatin1String("largeCargo"))
            spin->set_value(spin->maximum());
    }
}

} // namespace

SHOT_PAGE(station_phalanx)
{
    both(
        ctx, QStringLiteral("station_phalanx"),
        [](Stage& stage) {
            // The same system that busy_scan() names in its answer.
            PhalanxSheet* sheet = StationUi::open_phalanx(12);
            frames(0.4);
            stage.scan(sheet);
        },
        full_state(), busy_scan());
    both(
        ctx, QStringLiteral("station_phalanx_quiet"),
        [](Stage& stage) {
            PhalanxSheet* sheet = StationUi::open_phalanx();
            frames(0.4);
            stage.scan(sheet);
        },
        full_state(), Json{{"system", 10}, {"fleets", Json::array()}});
}

SHOT_PAGE(station_jump)
{
    both(ctx, QStringLiteral("station_jump"), open_jump_with_ships, gate_state(false, true));
}

SHOT_PAGE(station_jump_charging)
{
    both(ctx, QStringLiteral("station_jump_charging"), open_jump_with_ships, gate_state(true, true));
}

SHOT_PAGE(station_jump_lone)
{
    both(ctx, QStringLiteral("station_jump_lone"), [](Stage&) { StationUi::open_jump(); }, gate_state(false, false));
    both(ctx, QStringLiteral("station_jump_lone_charging"), [](Stage&) { StationUi::open_jump(); },
         gate_state(true, false));
}
