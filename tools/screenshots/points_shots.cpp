// Screenshot pages of the points breakdown sheet, loaded through a scripted
// server: one planet and two planets, in portrait (also scrolled to its
// end) and landscape, and a refused request.

#include "layout_scope.h"
#include "scripted_server.h"
#include "shots.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/points_menu.h"

#include <QCoreApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

const QString PATH = QStringLiteral("/api/points?universeId=3");

Json planet_state()
{
    return Json{{"planet", {{"id", 7}, {"name", "Heimatwelt"}, {"coords", "1:42:7"}}},
                {"player", {{"name", "Kommandantin Ilse"}, {"rank", 42}}},
                {"universe", {{"id", 3}, {"name", "Andromeda"}}}};
}

Json entry(const char* type, double points, const char* field, double amount)
{
    return Json{{"type", type}, {"points", points}, {field, amount}};
}

Json home_buildings()
{
    return Json::array({entry("oreMine", 41250.4, "level", 24), entry("siliconMine", 30120, "level", 21),
                        entry("heliumExtractor", 12874, "level", 17), entry("solarPlant", 9060, "level", 20),
                        entry("researchLab", 6400, "level", 10), entry("shipyard", 5120, "level", 9),
                        entry("oreStorage", 2100, "level", 8), entry("commandCenter", 0.3, "level", 1)});
}

Json record(bool two_planets)
{
    Json planets = Json::array({{{"name", "Heimatwelt"}, {"coords", "1:42:7"}, {"points", 106924.7},
                                 {"items", home_buildings()}}});
    double buildings = 106924.7;
    if (two_planets) {
        planets.push_back({{"name", "Kolonie Vesta mit einem sehr langen Namen"},
                           {"coords", "1:42:9"},
                           {"points", 18210},
                           {"items", Json::array({entry("oreMine", 9800, "level", 15),
                                                  entry("siliconMine", 6410, "level", 13),
                                                  entry("solarPlant", 2000, "level", 11)})}});
        buildings += 18210;
    }
    return Json{{"total", buildings + 48230 + 61455 + 0},
                {"ranked", two_planets ? buildings + 48230 + 61455 : 150000},
                {"buildings", buildings},
                {"research", 48230},
                {"ships", 61455},
                {"defense", 0},
                {"planets", planets},
                {"researchItems", Json::array({entry("energyTech", 21000, "level", 8),
                                               entry("laserTech", 15230, "level", 7),
                                               entry("combustionDrive", 12000, "level", 6)})},
                {"shipItems", Json::array({entry("lightFighter", 30100, "count", 1204),
                                           entry("largeCargo", 24355, "count", 310),
                                           entry("probe", 7000, "count", 56)})},
                {"defenseItems", Json::array()}};
}

// An empty window the overlay sits on, laid out as the root would lay out
// a window of `size`, with the game's state held and the server scripted.
struct Stage {
    LayoutScope layout;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QWidget> host;
    QString was_url = Api::instance().base_url;
    QString was_token = Api::instance().token;

    explicit Stage(QSize size) : layout(size)
    {
        server = std::make_unique<ScriptedServer>();
        if (!server->listen())
            std::fprintf(stderr, "points_shots: the scripted server could not listen\n");
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("shots");
        Game::instance()._apply(planet_state());
        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
    }
    ~Stage()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        Api::instance().base_url = was_url;
        Api::instance().token = was_token;
    }

    // Opens the sheet with the server answering `status` and `body`, waits
    // for the answer and lets the sheet slide in.
    void open(int status, const Json& body)
    {
        server->route("GET", PATH, ScriptedServer::Reply{status, json::dump(body)});
        PointsMenu::open();
        QWidget* layer = Overlay::instance().top_sheet();
        QWidget* view = layer ? layer->findChild<QWidget*>(QStringLiteral("points_menu")) : nullptr;
        if (!view || !QTest::qWaitFor([view] { return !view->findChild<QWidget*>("points_placeholder"); }, 5000))
            std::fprintf(stderr, "points_shots: no answer\n");
        for (double t = 0.0; t < 0.6; t += 1.0 / 60.0)
            FrameClock::instance().advance(1.0 / 60.0);
        QCoreApplication::processEvents();
    }

    void scroll_to_end()
    {
        QWidget* layer = Overlay::instance().top_sheet();
        if (auto* scroll = layer ? layer->findChild<QScrollArea*>(QStringLiteral("sheet_scroll")) : nullptr)
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
    }
};

void shoot(const ShotContext& ctx, const QString& name, const Json& body, bool with_end)
{
    for (const bool landscape : {false, true}) {
        const QSize size = landscape ? ctx.landscape : ctx.portrait;
        Stage stage(size);
        stage.open(200, body);
        const QString base = name + (landscape ? QStringLiteral("_landscape") : QStringLiteral("_portrait"));
        save_shot(ctx, stage.host.get(), base, size);
        if (with_end) {
            stage.scroll_to_end();
            save_shot(ctx, stage.host.get(), base + QStringLiteral("_end"), size);
        }
    }
}

} // namespace

SHOT_PAGE(points_shots)
{
    shoot(ctx, QStringLiteral("points_one_planet"), record(false), true);
    shoot(ctx, QStringLiteral("points_two_planets"), record(true), true);
    Stage stage(ctx.portrait);
    stage.open(503, Json{{"message", "Die Punkte werden gerade neu berechnet. Versuche es gleich noch einmal."}});
    save_shot(ctx, stage.host.get(), QStringLiteral("points_refused_portrait"), ctx.portrait);
}
