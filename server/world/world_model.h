#pragma once
// The records the world keeps in memory. Times are Unix milliseconds of the
// server clock.

#include "world/resources.h"
#include "world/rules.h"

#include "base/json.h"

#include <QString>

#include <compare>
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
    Millis finishes() const { return starts + unit_ms * count; }
    Millis next_delivery() const { return starts + unit_ms * (delivered + 1); }
};

// A place in the galaxy of one universe; position 16 is the expanses.
struct Coords {
    int sector = 1, system = 1, position = 1;
    auto operator<=>(const Coords&) const = default;
    QString text() const;
};

using Ships = std::map<QString, int64_t>;
// Units as the client reads them: in the order of the catalogue, none of count 0.
Json units_json(const Ships& units);

// What a governor asks for when sending ships; read from the request as it
// came, so every range is checked by the world.
struct FleetOrder {
    QString mission;
    int64_t sector = 0, system = 0, position = 0;
    Ships ships; // as asked: counts may be negative or too many
    Resources cargo;
};

// What a flight would take, as the preview shows it.
struct FleetPlan {
    double flight_seconds = 0; // one way
    double speed = 0;
    double fuel = 0;           // helium for the whole trip, paid at the start
    Millis arrives = 0;
    std::optional<Millis> returns; // none for a fleet that stays at its target
};

enum class FleetStatus { Outbound, Returning, Holding };

// Ships under way: a governor's fleet, or a hostile one the world sends
// itself (player_id 0, no home to go back to).
struct Fleet {
    int id = 0;
    int player_id = 0;
    QString owner;         // the sender's name, as its target sees it
    QString mission;
    FleetStatus status = FleetStatus::Outbound;
    int origin_planet = 0; // 0 for a fleet of the world itself
    Coords origin;         // where it set out; a pirate's is made up
    int universe_id = 0;
    Coords target;
    int target_planet = 0; // the planet there at the start; 0 for none
    Millis departs = 0, arrives = 0;
    std::optional<Millis> returns;
    Ships ships;
    Resources cargo;

    int64_t ship_count() const;
    Millis flight() const { return arrives - departs; }
};

// A message in a governor's mailbox: a report or notice the world writes, or
// mail of another governor.
struct Report {
    int id = 0;
    QString kind; // "combat", "espionage", "fleet", "expedition", "system", "player", "alliance"
    QString title;
    QString body;
    Millis at = 0;
    Json data;     // the report's record; null for mail
    QString from;  // the sender's name; empty for what the world writes itself
    bool read = false;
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
    std::optional<QString> specialization; // the first choice is free, later ones cost
    std::optional<Millis> specialization_ready;
    Millis jump_ready = 0;

    QString coords() const;
    Coords at() const { return {sector, system, position}; }
    int level(const QString& type) const;
};

struct DecisionOption {
    QString id;
    QString label;
    bool risky = false;
    QString hint;
    Resources reward; // paid to the governor's home planet when this option is taken
};

// An expedition waiting for its owner to choose how to go on.
struct Decision {
    int id = 0;
    QString title;
    QString text;
    Millis deadline = 0;
    std::vector<DecisionOption> options; // the first applies when the deadline passes
    std::optional<QString> choice;       // the option taken, once decided
    std::optional<int> fleet_id;
    bool open() const { return !choice; }
};

struct Player {
    int id = 0;
    int account_id = 0; // 0 for a governor the world plays itself
    int universe_id = 0;
    QString name;
    Levels research;
    std::deque<ResearchJob> research_queue;
    double points = 0; // as the ranking shows them: refreshed once a minute, frozen when the season ends
    std::optional<Millis> vacation_since;
    std::vector<int> planets; // home planet first
    std::set<QString> quests_claimed;
    std::vector<Decision> decisions; // open and decided, oldest first
    std::vector<Report> reports;     // the mailbox, oldest first
    int alliance_id = 0;             // 0: in no alliance
    // Facts only the honors read: attacks won, the largest value destroyed in
    // one battle fought, expeditions that reached the expanses.
    int battles_won = 0;
    double largest_battle = 0;
    int expeditions = 0;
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

// A pirate armada on its way to the home worlds of a universe.
struct Armada {
    Millis arrives = 0;
    double strength = 0; // against the combined defence of the home worlds
    Resources reward;    // paid to every home world when it is fought off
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
    std::optional<Armada> armada;
    std::map<Coords, Resources> debris; // wreckage left by battles, ore and silicon
};

} // namespace standin
