// Screenshot pages of the galaxy view, loaded through a scripted server,
// each in portrait and landscape: a system with every kind of row (own,
// foreign, computer's and protected planets, an anomaly, free positions,
// debris fields, markup and a long name), and the position sheet of an own
// planet, a foreign planet with debris, a free debris field, an empty
// position, an anomaly and a computer's planet; and where the expanses row
// leads, the dispatch form preset for an expedition. Built over the full
// fixture (home 1:10:4, a phalanx reaching system 10).

#include "layout_scope.h"
#include "scripted_server.h"
#include "shots.h"
#include "widget_probe.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/fleet/fleet_send.h"
#include "screens/fleet/galaxy.h"
#include "screens/fleet/slot_row.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// Takes pictures of a galaxy system, its position sheets and the preset dispatch form from canned
// data. For each picture size a page builds a new Stage, which applies the fixture state, puts the
// scripted server behind Api and waits until the screen holds its record. The page then opens a
// sheet or a form if it needs one and saves the window. Api, Game and Overlay are shared by the
// whole run, so a Stage must be gone before the next one is built; its destructor puts back Api's
// address and token and resets the other two.
Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    // A fixture that cannot be opened gives an empty object, so the run goes on without the
    // planet's data instead of stopping.
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

std::string stamp(double unix_seconds)
{
    // The cast drops fractions of a second, and UTC keeps the text independent of the machine's
    // time zone.
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Starts as a foreign player's planet without alliance or block. The entries of `extra` are
// written last, so they replace defaults such as "own" and add keys the defaults lack, such as
// "station" or "bounty".
Json planet(int id, const char* name, int temperature, const char* player, Json extra = Json::object())
{
    Json p{{"id", id},         {"name", name},        {"temperature", temperature}, {"own", false},
           {"npc", false},     {"player", player},    {"alliance", nullptr},        {"points", 48210},
           {"emblem", nullptr}, {"vacation", false},  {"inactive", false},          {"attackBlocked", nullptr},
           {"title", nullptr},  {"specialization", nullptr}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// Parts left out stay in the record as null, so a free position still has all four keys.
Json slot(int position, Json planet_record = nullptr, Json debris = nullptr, Json anomaly = nullptr)
{
    return Json{{"position", position}, {"planet", planet_record}, {"debris", debris}, {"anomaly", anomaly}};
}

// System 10 of sector 1 with a row of every kind.
Json system_record(double now)
{
    Json rows = Json::array();
    // Foreign planet and debris on one position, with the optional title, specialization, emblem
    // and bounty filled in.
    rows.push_back(slot(1,
                         planet(2201, "Nebelfeste", 60, "Kapitänin Rhea",
                                {{"alliance", "NOVA"}, {"points", 1253400}, {"station", true}, {"bounty", 50000},
                                 {"title", "Sternenjägerin"}, {"specialization", "mining"}, {"emblem", "nav_star"}}),
                         {{"ore", 12000}, {"silicon", 8000}}));
    rows.push_back(slot(2));
    rows.push_back(slot(3, planet(2203, "Piratennest", 130, "Korsaren", {{"npc", true}, {"points", 0}})));
    rows.push_back(slot(4, planet(101, "Kolonie Aurora", -120, "Ilse", {{"own", true}, {"alliance", "NOVA"},
                                                                         {"station", true}, {"points", 86420}})));
    // The anomaly is the fourth argument, so the empty debris must be spelled out. It expires 5400
    // s after `now`; as the clock stands still at the same `now`, 1 h 30 min remain in every run.
    rows.push_back(slot(5, nullptr, nullptr,
                         {{"ore", 300000}, {"silicon", 180000}, {"helium", 45000}, {"expiresAt", stamp(now + 5400)}}));
    rows.push_back(slot(6, nullptr, {{"ore", 4000}, {"silicon", 1500}}));
    rows.push_back(slot(7, planet(2207, "Frischer Boden", 20, "Neuling Tom",
                                   {{"attackBlocked", "newbie"}, {"points", 120}})));
    // Angle brackets in planet, player and alliance names show how the row treats text that looks
    // like markup.
    rows.push_back(slot(8, planet(2208, "<b>Ruhe</b>planet", -45, "Schläfer <i>Zzz</i>",
                                   {{"vacation", true}, {"inactive", true}, {"attackBlocked", "vacation"},
                                    {"alliance", "<DORM>"}})));
    rows.push_back(slot(9));
    // The widest content a row gets here: long names, nine-digit points and debris in the
    // millions.
    rows.push_back(slot(10, planet(2210, "Ein sehr langer Planetenname, der nicht in die Zeile passt", 200,
                                    "Heinz Maximilian von Sternenberg", {{"points", 999999999}}),
                         {{"ore", 2400000}, {"silicon", 900000}}));
    rows.push_back(slot(11));
    rows.push_back(slot(12, planet(2212, "Eisfeld", -80, "Ura", {{"alliance", "ICE"}, {"points", 5100}})));
    rows.push_back(slot(13));
    // Debris with one amount at zero, next to position 6 where both are above it.
    rows.push_back(slot(14, nullptr, {{"ore", 50}, {"silicon", 0}}));
    rows.push_back(slot(15));
    return Json{{"system", 10}, {"systems", 499}, {"slots", rows}};
}

using TestEnv::frames;

// The galaxy as the shell hosts it in a window of `size`, over the full
// fixture, answered by a scripted server, with the overlay on the window.
struct Stage {
    // Members are destroyed in reverse order, so the layout declared first outlives the server and
    // the window.
    LayoutScope layout;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QWidget> host;
    // Owned by `host` through its layout; it dangles once `host` is reset.
    Galaxy* screen = nullptr;
    // These initializers run before the constructor's body, so they hold the values from before it
    // overwrites them.
    QString was_url = Api::instance().base_url;
    QString was_token = Api::instance().token;

    // Routes, address, token and game state are set before the Galaxy is created, so its first
    // request finds them whenever it is sent.
    explicit Stage(QSize size) : layout(size)
    {
        const Json state = full_state();
        const double now = Api::parse_time(json::str(state, "serverTime"));
        Api::instance().set_local_clock([now] { return now; });
        server = std::make_unique<ScriptedServer>();
        // A failure is only reported; the wait below then runs into its limit and a picture is
        // still written.
        if (!server->listen())
            std::fprintf(stderr, "galaxy_shots: the scripted server could not listen\n");
        // Only sector 1, system 10 has an answer, so a page that moves to another system needs a
        // route of its own.
        server->route("GET", Galaxy::galaxy_path(1, 10), ScriptedServer::Reply{200, json::dump(system_record(now))});
        // Status 200 with "ok" false: the dispatch form's preview gets a normal answer that
        // carries a message, not a failed request.
        server->route("POST", FleetSend::preview_path(),
                      ScriptedServer::Reply{200, R"({"ok":false,"message":"Wähle mindestens ein Schiff."})"});
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("shots");
        Game::instance().reset();
        Game::instance()._apply(state);
        Game::instance().planet_id = PlanetState::planet(state).id;

        host = std::make_unique<QWidget>();
        // Lets show() run layout and polish without putting a window on the screen.
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        Ui::make_theme(host.get());
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(layout.steps().pad + 14);
        row->setContentsMargins(pad, Ui::px(8), pad, 0);
        screen = new Galaxy;
        row->addWidget(screen);
        host->show();
        // The overlay is one for the whole run: cleared first, then bound to this window, so that
        // sheets land inside the widget being painted.
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
        // Waits at most 5 s for the record. A timeout is reported and the stage is used as it is.
        if (!QTest::qWaitFor([this] { return screen->record().has_value(); }, 5000))
            std::fprintf(stderr, "galaxy_shots: no answer\n");
        frames(0.3);
    }
    ~Stage()
    {
        // The overlay lets go of the window before it is destroyed, as it would otherwise keep a
        // pointer to a dead widget.
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        // Objects given to deleteLater() wait for an event loop; sending their events here ends
        // them while the server and layout still exist.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        Api::instance().base_url = was_url;
        Api::instance().token = was_token;
    }

    // Clicks the row as a user would. If no row has the position, nothing opens and the picture
    // shows the bare system.
    void open_sheet(int position)
    {
        for (SlotRow* row : screen->findChildren<SlotRow*>())
            if (row->slot().position == position)
                row->click();
        frames(0.6);
    }
};

void shoot_sheet(const ShotContext& ctx, const QString& name, int position)
{
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        // Strictly wider than tall, so a square size counts as portrait.
        const bool landscape = size.width() > size.height();
        Stage stage(size);
        stage.open_sheet(position);
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : "_portrait"), size);
    }
}

} // namespace

SHOT_PAGE(galaxy_system)
{
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        Stage stage(size);
        save_shot(ctx, stage.host.get(), landscape ? "galaxy_system_landscape" : "galaxy_system", size);
        // Taken last, because save_whole() resizes the window to the full column.
        if (!landscape)
            save_whole(ctx, stage.host.get(), *stage.screen, "galaxy_system_all", size.width());
    }
}

SHOT_PAGE(galaxy_sheets)
{
    // The numbers are positions in system_record(). Moving a row there changes what these pictures
    // show without any error.
    shoot_sheet(ctx, QStringLiteral("galaxy_sheet_own"), 4);
    shoot_sheet(ctx, QStringLiteral("galaxy_sheet_foreign"), 1);
    shoot_sheet(ctx, QStringLiteral("galaxy_sheet_debris"), 6);
    shoot_sheet(ctx, QStringLiteral("galaxy_sheet_empty"), 2);
    shoot_sheet(ctx, QStringLiteral("galaxy_sheet_anomaly"), 5);
    shoot_sheet(ctx, QStringLiteral("galaxy_sheet_npc"), 3);
    shoot_sheet(ctx, QStringLiteral("galaxy_sheet_newbie"), 7);
}

// The expanses have no sheet: their row leads straight to the dispatch form
// preset for an expedition, as the fleet screen opens it.
SHOT_PAGE(galaxy_expanses)
{
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        Stage stage(size);
        // Opened directly rather than by a click, with the target and mission the expanses row
        // would hand over.
        FleetSend* form = FleetSend::open(
            Json{{"target", {{"sector", 1}, {"system", 10}, {"position", Galaxy::EXPANSE_POSITION}}},
                 {"mission", "expedition"}});
        frames(0.6);
        // The target and the missions in view.
        QWidget* layer = Overlay::instance().top_sheet();
        auto* scroll = layer ? layer->findChild<QScrollArea*>(QStringLiteral("sheet_scroll")) : nullptr;
        // Puts the sector field 120 units below the top of the view: at a scale of 1, a field at y
        // = 500 scrolls to 380. The scroll bar clamps to its range, so a field nearer the top
        // gives 0. Without a sheet or field the view stays where it is.
        if (auto* target = form->findChild<QWidget*>(QStringLiteral("sector_spin")); scroll && target)
            scroll->verticalScrollBar()->setValue(target->mapTo(scroll->widget(), QPoint(0, 0)).y() - Ui::px(120));
        QCoreApplication::processEvents();
        save_shot(ctx, stage.host.get(), landscape ? "galaxy_expanses_landscape" : "galaxy_expanses_portrait", size);
    }
}
