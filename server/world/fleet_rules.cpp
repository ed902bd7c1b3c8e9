/*
 * Computes what a flight needs from plain inputs and checks an order of ships against a planet.
 * The results build on each other: distance() and fleet_speed() supply the arguments of
 * flight_seconds(), and distance() also feeds fuel(). Speed and fuel share one table of drives,
 * while cargo room and base speed come from the unit rules. Nothing is stored and no random number
 * is drawn here; the expedition's roll is passed in.
 */
#include "world/fleet_rules.h"

#include "world/world_internal.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace standin {

namespace FleetRules {

namespace {

struct Drive {
    const char* type;
    const char* research;
    double per_level;   // speed gained per research level
    double consumption; // helium per ship and 25 000 units of distance
};

// Rows are found by type name, so their order doesn't matter. A type without a row flies at its
// base speed whatever the research, and adds nothing to the fuel.
const Drive DRIVES[] = {
    {"smallCargo", "combustionDrive", 0.1, 10},  {"largeCargo", "combustionDrive", 0.1, 50},
    {"lightFighter", "combustionDrive", 0.1, 20}, {"heavyFighter", "impulseDrive", 0.2, 75},
    {"cruiser", "impulseDrive", 0.2, 300},        {"battleship", "hyperDrive", 0.3, 500},
    {"colonyShip", "impulseDrive", 0.2, 1000},    {"recycler", "combustionDrive", 0.1, 300},
    {"probe", "combustionDrive", 0.1, 1},
};

// Null means the type has no row, which both callers must handle.
const Drive* drive_of(const QString& type)
{
    for (const Drive& d : DRIVES)
        if (type == QLatin1String(d.type))
            return &d;
    return nullptr;
}

} // namespace

const std::vector<QString>& missions()
{
    static const std::vector<QString> list = {"attack",   "transport", "deploy",     "espionage",
                                              "colonize", "recycle",   "expedition", "anomaly"};
    return list;
}

bool known_mission(const QString& mission)
{
    return std::find(missions().begin(), missions().end(), mission) != missions().end();
}

// Any other text counts as returning, even an unknown mission, so known_mission() has to be asked
// separately.
bool returns_home(const QString& mission)
{
    return mission != QLatin1String("deploy") && mission != QLatin1String("colonize");
}

// Refuses with 400 when the order itself is wrong and with 409 when the planet lacks the ships.
// The planet isn't changed, `chosen` is written only on success, and it may be null if just the
// check is wanted.
Outcome ships_from(const Planet& origin, const Ships& asked, Ships* chosen)
{
    Ships ships;
    for (const auto& [type, count] : asked) {
        const UnitRule* rule = Rules::unit(type);
        if (!rule)
            return refuse(400, "Diesen Schiffstyp gibt es nicht.");
        if (rule->defense)
            return refuse(400, "Verteidigungsanlagen können nicht fliegen.");
        if (count < 0)
            return refuse(400, "Die Zahl der Schiffe darf nicht negativ sein.");
        // Zeros are dropped, so an order made up of zeros is refused as empty, and 0 cruisers with
        // 3 probes becomes 3 probes.
        if (count > 0)
            ships[type] = count;
    }
    if (ships.empty())
        return refuse(400, "Wähle mindestens ein Schiff.");
    for (const auto& [type, count] : ships) {
        auto have = origin.units.find(type);
        if (have == origin.units.end() || have->second < count)
            return refuse(409, "So viele Schiffe liegen nicht auf diesem Planeten.");
    }
    if (chosen)
        *chosen = std::move(ships);
    return std::nullopt;
}

// Only the widest difference counts: two sectors apart is 40000 whatever the systems, ten systems
// apart is 3650, and positions 4 and 9 of one system are 1025 apart. Even the same position gives
// 1000, so the result is never zero.
double distance(const Coords& from, const Coords& to)
{
    if (from.sector != to.sector)
        return 20000.0 * std::abs(from.sector - to.sector);
    if (from.system != to.system)
        return 2700.0 + 95.0 * std::abs(from.system - to.system);
    return 1000.0 + 5.0 * std::abs(from.position - to.position);
}

double ship_speed(const UnitRule& rule, const Levels& research)
{
    const Drive* d = drive_of(rule.type);
    if (!d)
        return rule.speed;
    auto it = research.find(QString::fromLatin1(d->research));
    // Research not yet in the list counts as level 0. With 0.2 per level, level 5 doubles the base
    // speed.
    const int level = it == research.end() ? 0 : it->second;
    return rule.speed * (1.0 + d->per_level * level);
}

double fleet_speed(const Ships& ships, const Levels& research)
{
    double slowest = std::numeric_limits<double>::max();
    for (const auto& [type, count] : ships)
        if (const UnitRule* rule = Rules::unit(type); rule && count > 0)
            slowest = std::min(slowest, ship_speed(*rule, research));
    // The untouched start value means no known ship was counted; it becomes 0, for which
    // flight_seconds() returns 0.
    return slowest == std::numeric_limits<double>::max() ? 0.0 : slowest;
}

double flight_seconds(double distance, double speed, double universe_speed)
{
    if (speed <= 0 || universe_speed <= 0)
        return 0;
    // Distance 1000 at speed 10000 takes 30 + 2500 = 2530 seconds, or 1265 in a universe twice as
    // fast. The root makes four times the distance only double the 2500 part. A flight lasts at
    // least one second.
    return std::max(1.0, std::round((30.0 + 2500.0 * std::sqrt(10.0 * distance / speed)) / universe_speed));
}

double fuel(const Ships& ships, double distance)
{
    double sum = 0;
    for (const auto& [type, count] : ships)
        if (const Drive* d = drive_of(type))
            sum += double(count) * d->consumption * distance / 25000.0;
    // Rounded up once over the whole fleet, not per ship, plus a base of 1. Ten small cargos over
    // 20000 need 80 and so pay 81.
    return 1.0 + std::ceil(sum);
}

double cargo_capacity(const Ships& ships)
{
    double sum = 0;
    for (const auto& [type, count] : ships)
        if (const UnitRule* rule = Rules::unit(type); rule && rule->cargo > 0)
            sum += rule->cargo * double(count);
    return sum;
}

int espionage_depth(int64_t probes, int own_tech, int their_tech)
{
    // Capping the probes first keeps huge numbers within int. Five probes with research 6 against
    // 4 reach depth 7, which shows everything; three with 4 against 6 reach 1, below even the
    // ships.
    const int64_t depth = std::min<int64_t>(probes, 1000) + own_tech - their_tech;
    return int(std::max<int64_t>(1, depth));
}

// The bounds are cumulative, so the chances are 30, 20, 12, 23 and 15 percent in the order of the
// tests.
ExpeditionFind expedition_find(uint32_t roll)
{
    if (roll < 30)
        return ExpeditionFind::Resources;
    if (roll < 50)
        return ExpeditionFind::Ships;
    if (roll < 62)
        return ExpeditionFind::Losses;
    if (roll < 85)
        return ExpeditionFind::Nothing;
    return ExpeditionFind::Hold;
}

Resources expedition_resources(int64_t ships)
{
    // Ten ships find 11000, split into 6600, 3300 and 1100. Ships beyond 200 add nothing, which
    // caps the find at 163000.
    const double total = 3000.0 + 800.0 * double(std::min<int64_t>(ships, 200));
    return Resources{total * 0.6, total * 0.3, total * 0.1}.rounded();
}

// Two hours at speed 1, half an hour at speed 4, and never under a minute. The speed is expected
// to be above 0.
double hold_seconds(double universe_speed) { return std::max(60.0, 7200.0 / universe_speed); }

} // namespace FleetRules

} // namespace standin
