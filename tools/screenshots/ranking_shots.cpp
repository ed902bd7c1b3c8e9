// Screenshot pages of the ranking screen, loaded through a scripted server,
// each in portrait (with the whole column) and landscape: the players tab
// with the podium, titles, emblems, alliance tags, vacation and the own row;
// the alliances tab; a universe of only two governors.

#include "scripted_server.h"
#include "screen_stage.h"
#include "shots.h"

#include "screens/community/ranking.h"

#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

Json governor(int rank, const char* name, double points, int planets, Json alliance, Json title, Json emblem,
              bool vacation = false, bool me = false)
{
    return Json{{"rank", rank},    {"name", name},   {"points", points}, {"planets", planets},
                {"alliance", alliance}, {"emblem", emblem}, {"title", title}, {"vacation", vacation},
                {"me", me}};
}

Json governors()
{
    const Json none = nullptr;
    return Json::array({
        governor(1, "Sternenwacht", 48210, 7, "ORB", "Eroberer der Leere", "nav_trophy"),
        governor(2, "Aurelia von Kalter Nebel", 41377, 6, "NEB", "Händlerfürstin", "nav_market"),
        governor(3, "Tiefenfeuer", 39002, 5, none, none, "weaponsTech"),
        governor(4, "Nordlicht", 27450, 4, "ORB", "Kometenjäger", none),
        governor(5, "Rhea", 21980, 3, "ORB", "Erster Kontakt", "nav_honor", false, true),
        governor(6, "Graufalke", 18004, 3, "NEB", none, none, true),
        governor(7, "Mondsichel", 12770, 2, none, "Sammlerin", "nav_star"),
        governor(8, "Schattenkralle mit einem sehr langen Gouverneursnamen", 9021, 2, "DUST", none, none),
        governor(9, "Kometenschweif", 2140, 1, none, none, none),
    });
}

Json alliances()
{
    return Json::array({
        Json{{"rank", 1}, {"tag", "ORB"}, {"name", "Orbitwächter"}, {"points", 97640}, {"members", 3}, {"me", true}},
        Json{{"rank", 2}, {"tag", "NEB"}, {"name", "Kalter Nebel"}, {"points", 59381}, {"members", 2}},
        Json{{"rank", 3}, {"tag", "DUST"}, {"name", "Sternenstaub & Söhne"}, {"points", 9021}, {"members", 1},
             {"vacation", true}},
    });
}

void shoot(const ShotContext& ctx, const QString& name, const Json& record, const QString& tab)
{
    ScriptedServer server;
    if (!server.listen())
        std::fprintf(stderr, "ranking_shots: the scripted server could not listen\n");
    server.route("GET", RankingScreen::list_path(), {200, json::dump(record)});
    const QString was_url = Api::instance().base_url, was_token = Api::instance().token;
    Api::instance().base_url = server.origin();
    Api::instance().token = QStringLiteral("shots");
    const Json state = full_state();
    const double now = Api::parse_time(json::str(state, "serverTime"));
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ScreenStage<RankingScreen> stage(size);
        stage.host->setAttribute(Qt::WA_DontShowOnScreen);
        stage.host->resize(size);
        stage.host->show();
        if (!QTest::qWaitFor([&] { return stage.screen->loaded(); }, 5000))
            std::fprintf(stderr, "ranking_shots: the ranking did not arrive\n");
        stage.screen->show_tab(tab);
        QTest::qWait(50);
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
        if (!landscape)
            save_whole(ctx, stage.host.get(), *stage.screen, name + "_all", size.width(), size.height());
    }
    Game::instance().reset();
    Api::instance().base_url = was_url;
    Api::instance().token = was_token;
}

} // namespace

SHOT_PAGE(ranking)
{
    const Json record{{"players", governors()}, {"alliances", alliances()}};
    shoot(ctx, QStringLiteral("ranking"), record, RankingScreen::PLAYERS);
    shoot(ctx, QStringLiteral("ranking_alliances"), record, RankingScreen::ALLIANCES);
    Json two = Json::array({governors()[0], governors()[4]});
    two[1]["rank"] = 2;
    shoot(ctx, QStringLiteral("ranking_few"), Json{{"players", two}, {"alliances", Json::array()}},
          RankingScreen::PLAYERS);
}
