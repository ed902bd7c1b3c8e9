#pragma once
// Typed readers of the planet state record. Every screen reads the record
// through these, so each field has one default and one way of being parsed.
// None of them throws: a missing key or a wrong type gives the field's
// default, optional lists and objects read as empty, and entries of a list
// that are not objects are skipped.

#include "base/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace PlanetState {

// Ore, silicon and helium (costs, stock, capacity, production, cargo).
struct ResourceSet {
    double ore = 0.0;
    double silicon = 0.0;
    double helium = 0.0;

    // By resource id ("ore", "silicon", "helium"); 0 for any other id.
    double value(std::string_view id) const;
    void set(std::string_view id, double amount);
    bool is_zero() const { return ore == 0.0 && silicon == 0.0 && helium == 0.0; }
    Json to_json() const;

    // Reads a resource set; a missing or non-numeric entry counts as 0.
    static ResourceSet from(const Json& set);
};

// A time stamp as it came and as Unix seconds; `at` is 0 when the text is
// missing, null or unreadable.
struct Stamp {
    QString text;
    double at = 0.0;
    bool valid() const { return at > 0.0; }
    static Stamp from(const Json& value);
};

// Type id → count, in the order the keys arrived.
struct UnitCounts {
    std::vector<std::pair<QString, int64_t>> entries;
    int64_t of(const QString& type) const;
    // Saturates instead of overflowing on absurd counts.
    int64_t total() const;
    bool empty() const { return entries.empty(); }
    static UnitCounts from(const Json& object);
};

struct Planet {
    int64_t id = 0;
    QString name;
    QString coords;
    int64_t sector = 0;
    int64_t system = 0;
    int64_t position = 0;
    int64_t temperature = 0;
};

struct PlanetSummary {
    int64_t id = 0;
    QString name;
    QString coords;
    int64_t temperature = 0;
    bool station = false;
};

struct Player {
    QString name;
    int64_t rank = 0;
    double points = 0.0;
    int64_t unread = 0;
    int64_t max_planets = 0;
    int64_t fleets_used = 0;
    int64_t max_fleets = 0;
    bool has_alliance = false;
    QString alliance_tag;
    // Vacation mode is on exactly when `vacationSince` holds a time stamp.
    bool on_vacation = false;
    Stamp vacation_since;
};

struct Universe {
    int64_t id = 0;
    QString name;
    double speed = 1.0;
    QString status;
    Stamp ends;
    int64_t sectors = 0;
    int64_t systems = 0;
    bool ended() const { return status == QLatin1String("ended"); }
};

struct Energy {
    double produced = 0.0;
    double consumed = 0.0;
    // Share of full output the mines run at, 0..1; a missing ratio means no shortage.
    double ratio = 1.0;
    double balance() const { return produced - consumed; }
};

struct Missing {
    QString kind; // "building", "research" or "station"
    QString type;
    int64_t level = 0;
};

struct Effect {
    ResourceSet production;
    ResourceSet capacity;
    double energy = 0.0;
};

// One entry of `buildings`, `researchItems`, `ships` or `defense`; the unit
// fields stay at their defaults for buildings and research.
struct Item {
    QString type;
    int64_t level = 0;
    int64_t next_level = 0;
    ResourceSet cost;
    double seconds = 0.0;
    std::vector<Missing> missing;
    std::optional<Effect> effect;

    double attack = 0.0;
    double shield = 0.0;
    double hull = 0.0;
    std::optional<double> cargo; // none for defence
    double speed = 0.0;
    double count = 0.0;
    int64_t in_queue = 0;
    int64_t can_build = 0;

    bool locked() const { return !missing.empty(); }
    static Item from(const Json& entry);
    // Whether the record would read as locked, without reading the rest of it.
    static bool locked_record(const Json& entry);
};

struct BuildJob {
    QString building;
    int64_t level = 0;
    Stamp starts;
    Stamp finishes;
};

struct ResearchJob {
    QString research;
    int64_t level = 0;
    Stamp starts;
    Stamp finishes;
    int64_t planet_id = 0; // 0 when not given
};

struct ShipyardJob {
    QString unit;
    int64_t count = 0;
    int64_t delivered = 0;
    Stamp starts;
    Stamp finishes;
    double unit_seconds = 0.0;
    // When the next unit is due, in Unix seconds (0 without a start).
    double next_unit_at() const;
};

struct Fleet {
    int64_t id = 0;
    QString status; // "outbound", "returning" or "holding"
    QString mission;
    QString origin_coords; // empty when there is no origin
    QString target;
    Stamp departs;
    Stamp arrives;
    Stamp returns; // invalid when there is no return flight
    UnitCounts ships;
    ResourceSet cargo;

    // The moment the fleet's flight ends: its return, or its arrival without one.
    const Stamp& ends() const { return returns.valid() ? returns : arrives; }
    // The moment the held state expects it to change: arrival while
    // outbound, else the return.
    const Stamp& due() const;
};

struct Incoming {
    QString mission;
    QString owner;
    QString origin;
    QString target;
    int64_t ship_count = 0;
    Stamp arrives;
    bool hostile() const;
};

struct Station {
    int64_t phalanx_level = 0;
    int64_t phalanx_range = 0;
    double phalanx_cost = 0.0;
    int64_t jump_gate_level = 0;
    Stamp jump_ready;
    double jump_cooldown = 0.0;
};

struct Armada {
    Stamp arrives;
};

struct TutorialMission {
    QString id;
    ResourceSet reward;
    bool done = false;
};

struct Tutorial {
    int64_t claimed = 0;
    int64_t total = 0;
    std::optional<TutorialMission> next;
};

struct SpecializationOption {
    QString type;
    Json effect = Json::object(); // fractions under "mine", "defense", …
};

struct Specialization {
    bool present = false; // an empty or missing record hides the section
    QString current; // empty when none is chosen
    bool available = false;
    int64_t requires_command_center = 0;
    std::vector<SpecializationOption> options;
    std::optional<ResourceSet> change_cost; // none while the first choice is free
    Stamp ready;

    // Reads the record itself (the state's `specialization`); anything that
    // is not an object reads as no record.
    static Specialization from(const Json& record);
};

struct PowerItem {
    QString type;
    int64_t level = 0;
    int64_t percent = 100; // clamped to 0..100
    double full_energy = 0.0;
    ResourceSet full_output;
};

struct Power {
    std::vector<PowerItem> items;
    double solar = 0.0;
    double step = 10.0;
};

// A record is a planet state exactly when it carries a `planet` object.
bool is_planet_state(const Json& record);

Stamp server_time(const Json& state);
Planet planet(const Json& state);
std::vector<PlanetSummary> planets(const Json& state);
Player player(const Json& state);
Universe universe(const Json& state);

ResourceSet resources(const Json& state);
ResourceSet capacity(const Json& state);
ResourceSet production(const Json& state);
Energy energy(const Json& state);
bool active(const Json& state);
// The level of a building type on this planet, 0 when not listed.
int64_t level(const Json& state, std::string_view building_type);

std::vector<Item> buildings(const Json& state);
std::vector<Item> research_items(const Json& state);
std::vector<Item> ships(const Json& state);
std::vector<Item> defense(const Json& state);

std::vector<BuildJob> build_queue(const Json& state);
int64_t build_queue_max(const Json& state);
std::optional<ResearchJob> current_research(const Json& state);
std::vector<ResearchJob> research_queue(const Json& state);
int64_t research_queue_max(const Json& state);
std::vector<ShipyardJob> shipyard_queue(const Json& state);

UnitCounts ships_here(const Json& state);
// Planet id → stationed ships, in the order received. The record keys it by
// the id written as decimal text; keys that are not such text are skipped.
std::vector<std::pair<int64_t, UnitCounts>> fleet_overview(const Json& state);
UnitCounts ships_on(const Json& state, int64_t planet_id);
std::vector<Fleet> fleets(const Json& state);
std::vector<Incoming> incoming(const Json& state);

std::optional<Station> station(const Json& state);
std::optional<Armada> armada(const Json& state);
std::vector<Json> decisions(const Json& state);
Tutorial tutorial(const Json& state);
Specialization specialization(const Json& state);
Power power(const Json& state);
std::vector<Json> chronicle(const Json& state);

} // namespace PlanetState
