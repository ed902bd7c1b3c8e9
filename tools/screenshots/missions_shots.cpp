// Screenshot pages of the missions screen, loaded through a scripted server,
// each in portrait (with the whole column) and landscape: quests collected,
// done and waiting, and still to do; and the empty list.

#include "scripted_server.h"
#include "screen_stage.h"
#include "shots.h"

#include "screens/community/missions.h"

#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

// Pictures of the missions screen are made from a planet fixture read from disk and a quest list
// built in code. The shoot function puts both into one script, then for each window size builds a
// new stage from it, waits until the screen holds as many quests as were served, and saves. A
// fixture that cannot be opened yields an empty object instead of stopping the run.
Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// The two flags give the three states: claimed, done but unclaimed, and not done. In this data a
// claimed quest is also done.
Json quest(const char* id, bool done, bool claimed, double ore, double silicon, double helium = 0)
{
    return Json{{"id", id},
                {"done", done},
                {"claimed", claimed},
                {"reward", {{"ore", ore}, {"silicon", silicon}, {"helium", helium}}}};
}

// Nine quests: three collected, two waiting to be claimed and four still to do.
Json quests()
{
    return Json::array({quest("firstOreMine", true, true, 300, 100), quest("firstSolarPlant", true, true, 400, 200),
                        quest("firstSiliconMine", true, true, 500, 300), quest("oreMineLevel4", true, false, 1500, 800),
                        quest("commandCenter", true, false, 2000, 1000, 200), quest("researchLab", false, false, 2500, 1500, 500),
                        quest("energyTech", false, false, 3000, 2000, 800), quest("shipyard", false, false, 4000, 2500, 1000),
                        quest("firstFighter", false, false, 5000, 3000, 1500)});
}

void shoot(const ShotContext& ctx, const QString& name, const Json& list)
{
    StageScript script;
    script.planet = full_state();
    // Takes the clock from the fixture itself, so times in the fixture keep their distance from
    // now.
    script.now = Api::parse_time(json::str(script.planet, "serverTime"));
    // Holds the list by reference, which works because the caller's list outlives both stages
    // built in the loop.
    script.routes = [&](ScriptedServer& server) {
        server.route("GET", Missions::list_path(), {200, json::dump(Json{{"quests", list}})});
    };
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        ServedStage<Missions> stage(size, "missions_shots", script);
        stage.settle([&] { return stage.screen->quests().size() == list.size(); }, "the list did not arrive", 0.05);
        save_stage(ctx, stage, name, size);
    }
}

} // namespace

SHOT_PAGE(missions)
{
    shoot(ctx, QStringLiteral("missions"), quests());
    shoot(ctx, QStringLiteral("missions_empty"), Json::array());
}
