// Screenshot pages of the buildings screen, each in portrait and landscape
// (several card columns): an empty queue, a full queue (every upgrade button
// disabled), a planet with an orbital station, and a locked card. Built from
// the full fixture state with the parts each page is about changed. Portrait
// pages also come as one tall "_all" picture of the whole column.

#include "screen_stage.h"

#include "app/layout_steps.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/buildings.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

#include <functional>
#include <memory>

namespace {

Json full_fixture()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

Json& record_of(Json& state, const char* type)
{
    for (Json& b : state["buildings"])
        if (b["type"] == type)
            return b;
    state["buildings"].push_back({{"type", type}});
    return state["buildings"].back();
}

// The fixture with every building of the screen present and buildable, an
// empty queue, no station and the stock of a well-run planet.
Json base_state()
{
    Json s = full_fixture();
    Json& bunker = record_of(s, "bunker");
    bunker = {{"type", "bunker"},    {"level", 4}, {"nextLevel", 5}, {"cost", {{"ore", 6000}, {"silicon", 2500}}},
              {"seconds", 2400.0}, {"missing", Json::array()}};
    for (const char* module : {"sensorPhalanx", "jumpGate"})
        record_of(s, module)["missing"] = Json::array();
    s["buildQueue"] = Json::array();
    s["station"] = nullptr;
    s["resources"] = {{"ore", 210000}, {"silicon", 60000}, {"helium", 20000}};
    for (Json& b : s["buildings"])
        b["nextLevel"] = json::integer(b, "level") + 1;
    return s;
}

// A job of `seconds` after the one before it (or running since 10 minutes).
void queue_job(Json& s, const char* building, int64_t level, double seconds)
{
    Json& q = s["buildQueue"];
    const QString starts = q.empty() ? QStringLiteral("2027-01-15T07:50:00Z")
                                     : json::str(q.back(), "finishesAt");
    const double at = Api::parse_time(starts) + seconds;
    const QString finishes = QDateTime::fromMSecsSinceEpoch(qint64(at * 1000), Qt::UTC).toString(Qt::ISODate);
    q.push_back({{"building", building},
                 {"level", level},
                 {"startsAt", starts.toStdString()},
                 {"finishesAt", finishes.toStdString()}});
    Json& record = record_of(s, building);
    record["nextLevel"] = std::max(json::integer(record, "nextLevel"), level + 1);
}

void shoot(const ShotContext& ctx, const char* name, const Json& state)
{
    shoot_screen<Buildings>(ctx, QString::fromLatin1(name), state);
}

} // namespace

SHOT_PAGE(buildings_empty_queue)
{
    shoot(ctx, "buildings_empty_queue", base_state());
}

SHOT_PAGE(buildings_full_queue)
{
    Json s = base_state();
    queue_job(s, "oreMine", 19, 900);
    queue_job(s, "oreMine", 20, 1350);
    queue_job(s, "siliconMine", 18, 1800);
    queue_job(s, "researchLab", 10, 2250);
    queue_job(s, "shipyard", 9, 2700);
    s["buildQueueMax"] = 5;
    shoot(ctx, "buildings_full_queue", s);
}

SHOT_PAGE(buildings_station)
{
    Json s = base_state();
    s["station"] = full_fixture()["station"];
    queue_job(s, "sensorPhalanx", 4, 1200);
    queue_job(s, "heliumStorage", 12, 1800);
    shoot(ctx, "buildings_station", s);
}

SHOT_PAGE(buildings_locked)
{
    Json s = base_state();
    record_of(s, "siliconMine")["missing"] = {{{"kind", "research"}, {"type", "energyTech"}, {"level", 3}},
                                              {{"kind", "building"}, {"type", "oreMine"}, {"level", 25}}};
    record_of(s, "heliumExtractor")["missing"] = {{{"kind", "station"}, {"type", "orbitalStation"}, {"level", 1}}};
    // A smaller stock, so some cards show costs they cannot pay.
    s["resources"] = {{"ore", 60000}, {"silicon", 15000}, {"helium", 4000}};
    shoot(ctx, "buildings_locked", s);
}
