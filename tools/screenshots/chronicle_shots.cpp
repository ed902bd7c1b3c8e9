// Screenshot pages of the chronicle screen, loaded through a scripted server,
// each in portrait (with the whole column) and landscape: a full first page
// over several days with "Ältere laden" under it, and the still universe.

#include "scripted_server.h"
#include "screen_stage.h"
#include "shots.h"

#include "screens/community/chronicle.h"
#include "ui/format.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// A full page, newest first: every 2 hours back from now, over four days.
Json news(double now)
{
    static const char* const kinds[] = {"combat", "colony", "alliance", "station", "armada", "challenge", "anomaly",
                                         "bounty", "achievement", "season", "trade", "project", "join", "expedition"};
    static const char* const texts[] = {
        "Sternenwacht hat die Flotte von Kalter Nebel bei [1:42:7] vernichtet.",
        "Aurelia hat eine neue Kolonie bei [2:13:9] gegründet.",
        "Die Allianz [ORB] Orbitwächter wurde gegründet.",
        "Nordlicht hat eine Orbitalstation über [1:8:4] errichtet.",
        "Eine Armada hat die Heimatwelt von Graufalke getroffen.",
        "Die Wochen-Herausforderung ist entschieden: Tiefenfeuer gewinnt.",
        "Eine Anomalie ist bei [3:21:11] aufgetaucht.",
        "Auf Schattenkralle ist ein Kopfgeld von 50.000 Erz ausgesetzt.",
        "Mondsichel hat die Ehrung „Erster Kontakt“ errungen.",
        "Die Saison „Quelle“ geht in ihre letzte Woche.",
        "Am Markt wurden 120.000 Silizium gehandelt.",
        "[ORB] hat das Projekt Leuchtfeuer vollendet.",
        "Neuling Kometenschweif hat sich in [4:2:6] niedergelassen.",
        "Eine Expedition von Sternenwacht kehrte mit reicher Beute zurück."};
    Json out = Json::array();
    for (int i = 0; i < int(ChronicleScreen::PAGE); ++i) {
        const double at = now - 7200.0 * i - 600.0;
        out.push_back({{"id", 500 - i},
                       {"kind", kinds[i % 14]},
                       {"text", texts[i % 14]},
                       {"at", QDateTime::fromSecsSinceEpoch(qint64(at), Qt::UTC).toString(Qt::ISODate).toStdString()}});
    }
    return out;
}

void shoot(const ShotContext& ctx, const QString& name, const Json& entries)
{
    ScriptedServer server;
    if (!server.listen())
        std::fprintf(stderr, "chronicle_shots: the scripted server could not listen\n");
    server.route("GET", ChronicleScreen::list_path(), {200, json::dump(Json{{"entries", entries}})});
    const QString was_url = Api::instance().base_url, was_token = Api::instance().token;
    Api::instance().base_url = server.origin();
    Api::instance().token = QStringLiteral("shots");
    const Json state = full_state();
    const double now = Api::parse_time(json::str(state, "serverTime"));
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ScreenStage<ChronicleScreen> stage(size);
        stage.host->setAttribute(Qt::WA_DontShowOnScreen);
        stage.host->resize(size);
        stage.host->show();
        if (!QTest::qWaitFor([&] { return stage.screen->entries().size() == entries.size(); }, 5000))
            std::fprintf(stderr, "chronicle_shots: the entries did not arrive\n");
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

SHOT_PAGE(chronicle)
{
    const double now = Api::parse_time(json::str(full_state(), "serverTime"));
    shoot(ctx, QStringLiteral("chronicle"), news(now));
    shoot(ctx, QStringLiteral("chronicle_empty"), Json::array());
}
