// Screenshot pages of the tech tree, each in portrait and landscape, with
// the stand-in server's own tree for a planet some way into the game (its
// rules, levels, research and units) answered by a scripted server: the
// whole tree (and the whole column in portrait), the ship filter, a selected
// research with its chain both ways, and that research's details sheet.

#include "layout_scope.h"
#include "scripted_server.h"
#include "shots.h"
#include "widget_probe.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/techtree.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "world/techtree.h"
#include "world/world.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// A planet with mines, a lab and a small shipyard, early drives and a few ships.
Json stand_in_tree()
{
    // The world lives only for this call; what leaves it is the node list.
    standin::World world(standin::World::Config{});
    standin::Player& owner = world.add_player(0, standin::World::MAIN_UNIVERSE, QStringLiteral("Gärtnerin"));
    standin::Planet& p = world.add_planet(owner, QStringLiteral("Heimatwelt"));
    for (const auto& [type, level] : std::initializer_list<std::pair<const char*, int>>{
             {"oreMine", 9}, {"siliconMine", 7}, {"heliumExtractor", 5}, {"solarPlant", 10}, {"oreStorage", 2},
             {"commandCenter", 4}, {"researchLab", 3}, {"shipyard", 3}})
        p.levels[QString::fromLatin1(type)] = level;
    // Research belongs to the player while building levels and units belong to the planet, so both
    // objects are filled before the nodes are computed. Types not listed keep what add_player()
    // and add_planet() gave them.
    for (const auto& [type, level] : std::initializer_list<std::pair<const char*, int>>{
             {"energyTech", 3}, {"combustionDrive", 3}, {"laserTech", 1}, {"computerTech", 2}, {"armorTech", 1},
             {"espionageTech", 2}})
        owner.research[QString::fromLatin1(type)] = level;
    p.units[QStringLiteral("smallCargo")] = 12;
    p.units[QStringLiteral("lightFighter")] = 1450;
    p.units[QStringLiteral("probe")] = 6;
    p.units[QStringLiteral("rocketLauncher")] = 40;
    return standin::Techtree::nodes(world, p);
}

using TestEnv::frames;

// The screen as the shell hosts it in a window of `size`, with the overlay on the window.
struct Stage {
    // First member, so it outlives the host and its widgets during destruction.
    LayoutScope layout;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QWidget> host;
    TechTreeScreen* screen = nullptr;
    QString was_url = Api::instance().base_url;
    QString was_token = Api::instance().token;

    Stage(QSize size, const Json& nodes) : layout(size)
    {
        // The fixture supplies the game state only. The tree describes another planet, and the two
        // meet just in the planet id that goes into the route.
        const Json state = full_state();
        const double now = Api::parse_time(json::str(state, "serverTime"));
        Api::instance().set_local_clock([now] { return now; });
        Game::instance().reset();
        Game::instance()._apply(state);
        // Has to be set before the route below is registered, because tree_path() is built from
        // it.
        Game::instance().planet_id = PlanetState::planet(state).id;
        server = std::make_unique<ScriptedServer>();
        if (!server->listen())
            std::fprintf(stderr, "techtree_shots: the scripted server could not listen\n");
        server->route("GET", TechTreeScreen::tree_path(Game::instance().planet_id),
                      ScriptedServer::Reply{200, json::dump(Json{{"nodes", nodes}})});
        // Must come before the screen is created, or its request for the tree would go to the
        // previous address.
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("shots");

        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        Ui::make_theme(host.get());
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(layout.steps().pad + 14);
        row->setContentsMargins(pad, Ui::px(8), pad, 0);
        screen = new TechTreeScreen;
        row->addWidget(screen);
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
        // The canvas is null until the tree has arrived, and the reply needs a running event loop.
        // After five seconds without one a message is printed and the page carries on, which is
        // why scroll_to_selection() checks the canvas again.
        if (!QTest::qWaitFor([this] { return screen->canvas() != nullptr; }, 5000))
            std::fprintf(stderr, "techtree_shots: no tree arrived\n");
        frames(0.3);
    }
    ~Stage()
    {
        // Overlay first, then host, then the queued deletions, so that the singleton never points
        // at a deleted widget and the old screen is gone before the game state is reset.
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        Api::instance().base_url = was_url;
        Api::instance().token = was_token;
    }

    // The selected node's row in sight, a little below the top.
    void scroll_to_selection()
    {
        TreeCanvas* canvas = screen->canvas();
        if (!canvas || !canvas->highlighted().active())
            return;
        // The canvas's offset inside the scrolled content plus the node's top inside the canvas.
        // With the canvas at 300 and the node at 900, y is 1200; if px(420) gives 420, the bar
        // goes to 780 and the node sits 420 below the top edge. For a node near the start the
        // result is negative, and the scroll bar limits it to its minimum.
        const int y = canvas->mapTo(screen->scroll->widget(), QPoint(0, 0)).y() +
                      int(canvas->node_rect(canvas->highlighted().selected).top());
        screen->scroll->verticalScrollBar()->setValue(y - Ui::px(420));
        frames(0.1);
    }
};

// `prepare` sets the stage up (filter, selection); `sheet` keeps the details sheet open.
void shoot(const ShotContext& ctx, const QString& name, const std::function<void(Stage&)>& prepare, bool sheet,
           bool whole_column)
{
    // Computed once, so both sizes show the same tree.
    const Json nodes = stand_in_tree();
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        Stage stage(size, nodes);
        if (prepare)
            prepare(stage);
        // Closed before the frames run, so that the sheet a selection brings up has time to
        // disappear before the picture is taken.
        if (!sheet)
            Overlay::instance().close_all();
        frames(0.6);
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
        if (!landscape && whole_column) {
            // `prepare` may have scrolled the screen or left a sheet open; the whole column is
            // saved from the top with nothing above it.
            Overlay::instance().close_all();
            stage.screen->scroll->verticalScrollBar()->setValue(0);
            save_whole(ctx, stage.host.get(), *stage.screen, name + "_all", size.width());
        }
    }
}

const QString SELECTED = QStringLiteral("research:combustionDrive");

} // namespace

SHOT_PAGE(techtree)
{
    shoot(ctx, QStringLiteral("techtree"), {}, false, true);
}

SHOT_PAGE(techtree_ships)
{
    shoot(ctx, QStringLiteral("techtree_ships"), [](Stage& s) { s.screen->set_filter(QStringLiteral("ship")); }, false,
          true);
}

SHOT_PAGE(techtree_selected)
{
    shoot(ctx, QStringLiteral("techtree_selected"),
          [](Stage& s) {
              // The selection has to come first, since scroll_to_selection() does nothing without
              // an active highlight.
              s.screen->select(SELECTED);
              s.scroll_to_selection();
          },
          false, true);
}

SHOT_PAGE(techtree_details)
{
    // The sheet stays open here and no whole column is saved, as that step would close it.
    shoot(ctx, QStringLiteral("techtree_details"),
          [](Stage& s) {
              s.screen->select(SELECTED);
              s.scroll_to_selection();
          },
          true, false);
}
