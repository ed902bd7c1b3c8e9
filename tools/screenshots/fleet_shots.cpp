// Screenshot pages of the fleet screen, each in portrait (with a tall "_all"
// picture) and landscape: "Dieser Planet" with incoming fleets and fleets
// outbound, returning and holding for a decision; the fleet manager; and an
// empty planet. Built from the full fixture state, cut to a few fleets.

#include "screen_stage.h"

#include "base/frame_clock.h"
#include "screens/fleet/fleet.h"

#include <QFile>

namespace {

Json full_fixture()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// Four fleets: outbound, returning, outbound without a return, holding.
Json few_fleets()
{
    Json s = full_fixture();
    Json& fleets = s["fleets"];
    Json kept = Json::array({fleets[0], fleets[1], fleets[4], fleets[6]});
    kept[3]["status"] = "holding";
    kept[2]["returnAt"] = nullptr;
    kept[1]["cargo"] = {{"ore", 12000}, {"silicon", 4000}, {"helium", 0}};
    fleets = kept;
    s["player"]["fleetsUsed"] = 4;
    s["decisions"][0]["fleetId"] = kept[3]["id"];
    return s;
}

void shoot_tab(const ShotContext& ctx, const QString& name, const Json& state, const QString& tab)
{
    const double now = Api::parse_time(json::str(state, "serverTime"));
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    Game::instance().planet_id = PlanetState::planet(state).id;
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ScreenStage<Fleet> stage(size);
        stage.screen->set_tab(tab);
        stage.host->resize(size);
        stage.host->show();
        // The countdowns written by the fast tick.
        FrameClock::instance().advance(Fleet::FAST_TICK);
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
        if (!landscape)
            save_whole(ctx, stage.host.get(), *stage.screen, name + "_all", size.width());
    }
    Game::instance().reset();
}

} // namespace

SHOT_PAGE(fleet_here)
{
    shoot_tab(ctx, QStringLiteral("fleet_here"), few_fleets(), QStringLiteral("here"));
}

SHOT_PAGE(fleet_manager)
{
    shoot_tab(ctx, QStringLiteral("fleet_manager"), few_fleets(), QStringLiteral("all"));
}

SHOT_PAGE(fleet_empty)
{
    Json s = full_fixture();
    s["shipsHere"] = Json::object();
    s["fleets"] = Json::array();
    s["incoming"] = Json::array();
    s["fleetOverview"] = Json::object();
    shoot_tab(ctx, QStringLiteral("fleet_empty"), s, QStringLiteral("here"));
}
