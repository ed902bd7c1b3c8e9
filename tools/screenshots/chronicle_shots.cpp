// Screenshot pages of the chronicle screen, loaded through a scripted server,
// each in portrait (with the whole column) and landscape: a full first page
// over several days with "Ältere laden" under it, and the still universe.

#include "screen_stage.h"
#include "scripted_server.h"
#include "shots.h"

#include "base/format.h"
#include "screens/community/chronicle.h"

#include <QDateTime>
#include <QFile>
#include <QTest>

#include <cmath>
#include <cstdio>

namespace {

// An unreadable fixture gives an empty object, so callers get a Json object either way and each
// field lookup has to cope with a missing key.
Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// A full page, newest first: every 2 hours back from now, over four days.
Json news(double now)
{
    // The two arrays run in parallel and are read with the same index, so a kind and its text must
    // keep the same place, 14 entries in each.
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
        // The newest entry lies ten minutes before now and each further one two hours earlier:
        // entry 1 is 2 h 10 min old, entry 12 is 24 h 10 min old.
        const double at = now - 7200.0 * i - 600.0;
        // Ids fall from 500 as the times go back, so both orders agree. Past the 14th entry the
        // kinds and texts start over, while id and time stay distinct.
        out.push_back({{"id", 500 - i},
                       {"kind", kinds[i % 14]},
                       {"text", texts[i % 14]},
                       {"at", QDateTime::fromSecsSinceEpoch(qint64(at), Qt::UTC).toString(Qt::ISODate).toStdString()}});
    }
    return out;
}

void shoot(const ShotContext& ctx, const QString& name, const Json& entries)
{
    StageScript script;
    script.planet = full_state();
    // The script's clock stands at the fixture's own server time, the same moment the entries are
    // dated back from, so their ages do not depend on the day of the run.
    script.now = Api::parse_time(json::str(script.planet, "serverTime"));
    script.routes = [&](ScriptedServer& server) {
        server.route("GET", ChronicleScreen::list_path(), {200, json::dump(Json{{"entries", entries}})});
    };
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        ServedStage<ChronicleScreen> stage(size, "chronicle_shots", script);
        // Loading is asynchronous; the picture waits until the screen holds as many entries as
        // were served.
        stage.settle([&] { return stage.screen->entries().size() == entries.size(); }, "the entries did not arrive", 0.05);
        save_stage(ctx, stage, name, size);
    }
}

} // namespace

SHOT_PAGE(chronicle)
{
    const double now = Api::parse_time(json::str(full_state(), "serverTime"));
    shoot(ctx, QStringLiteral("chronicle"), news(now));
    shoot(ctx, QStringLiteral("chronicle_empty"), Json::array());
}
