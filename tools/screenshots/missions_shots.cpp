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

Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

Json quest(const char* id, bool done, bool claimed, double ore, double silicon, double helium = 0)
{
    return Json{{"id", id},
                {"done", done},
                {"claimed", claimed},
                {"reward", {{"ore", ore}, {"silicon", silicon}, {"helium", helium}}}};
}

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
    ScriptedServer server;
    if (!server.listen())
        std::fprintf(stderr, "missions_shots: the scripted server could not listen\n");
    server.route("GET", Missions::list_path(), {200, json::dump(Json{{"quests", list}})});
    const QString was_url = Api::instance().base_url, was_token = Api::instance().token;
    Api::instance().base_url = server.origin();
    Api::instance().token = QStringLiteral("shots");
    const Json state = full_state();
    const double now = Api::parse_time(json::str(state, "serverTime"));
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ScreenStage<Missions> stage(size);
        stage.host->setAttribute(Qt::WA_DontShowOnScreen);
        stage.host->resize(size);
        stage.host->show();
        if (!QTest::qWaitFor([&] { return stage.screen->quests().size() == list.size(); }, 5000))
            std::fprintf(stderr, "missions_shots: the list did not arrive\n");
        QTest::qWait(50);
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
        if (!landscape) {
            const int tall = stage.screen->scroll->widget()->sizeHint().height() + Ui::px(8);
            save_shot(ctx, stage.host.get(), name + "_all", QSize(size.width(), std::max(tall, size.height())));
        }
    }
    Game::instance().reset();
    Api::instance().base_url = was_url;
    Api::instance().token = was_token;
}

} // namespace

SHOT_PAGE(missions)
{
    shoot(ctx, QStringLiteral("missions"), quests());
    shoot(ctx, QStringLiteral("missions_empty"), Json::array());
}
