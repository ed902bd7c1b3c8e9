#pragma once
// The records the world keeps in memory. Times are Unix milliseconds of the
// server clock.

#include "world/resources.h"
#include "world/rules.h"

#include <QString>

#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace standin {

using Millis = int64_t;

struct BuildJob {
    QString building;
    int level = 0;
    Millis starts = 0;
    Millis finishes = 0;
    Resources paid;
};

struct ResearchJob {
    QString research;
    int level = 0;
    Millis starts = 0;
    Millis finishes = 0;
    int planet_id = 0; // the lab that runs it, and where a refund goes
    Resources paid;
};

struct ShipyardJob {
    QString unit;
    int64_t count = 0;
    int64_t delivered = 0;
    Millis starts = 0;
    Millis unit_ms = 1000;
    Resources unit_cost;
    Millis finishes() const { return starts + unit_ms * count; }
    Millis next_delivery() const { return starts + unit_ms * (delivered + 1); }
};

struct Incoming {
    int id = 0;
    QString mission; // "attack" or "espionage"
    QString owner;
    QString origin;
    int target_planet = 0;
    int64_t ship_count = 0;
    Millis arrives = 0;
};

struct Planet {
    int id = 0;
    int player_id = 0;
    QString name;
    int sector = 1, system = 1, position = 1;
    int temperature = 20;
    bool station = false;
    Levels levels;
    std::map<QString, int64_t> units;
    std::map<QString, int> power_percent;
    Resources stock;
    Millis settled = 0; // stock is valid at this moment
    std::deque<BuildJob> build_queue;
    std::deque<ShipyardJob> shipyard_queue;
    std::optional<QString> specialization;
    std::optional<Millis> specialization_ready;
    bool specialization_changed = false; // the first choice is free
    Millis jump_ready = 0;

    QString coords() const;
    int level(const QString& type) const;
};

struct Player {
    int id = 0;
    int account_id = 0; // 0 for a governor the world plays itself
    int universe_id = 0;
    QString name;
    Levels research;
    std::deque<ResearchJob> research_queue;
    double points = 0;
    std::optional<Millis> vacation_since;
    std::vector<int> planets; // home planet first
    std::set<QString> quests_claimed;
    int level(const QString& type) const;
};

struct SeasonPlace {
    int rank = 0;
    QString name;
    double points = 0;
};

struct ChronicleEntry {
    int id = 0;
    QString kind;
    QString text;
    Millis at = 0;
};

struct Universe {
    int id = 0;
    QString name;
    bool is_test = false;
    bool invite_only = false;
    std::optional<Millis> ends;
    double speed = 1.0; // already multiplied by the server's time factor
    int sectors = 4;
    int systems = 50;
    std::set<int> invited; // account ids
    std::vector<SeasonPlace> podium; // for a season that is over
    std::vector<ChronicleEntry> chronicle; // oldest first
};

} // namespace standin
