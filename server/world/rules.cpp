/*
 * Holds the static catalogues and the formulas that turn levels into costs, times and yields.
 * Lookups hand out pointers into the catalogues. One function gives a building's output at full
 * power, and both the planet economy and the preview of the next level build on it, so a changed
 * formula reaches both. The economy works in two passes: it first sums energy over all plants and
 * mines, then uses the resulting ratio to slow the consumers.
 */
#include "world/rules.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

Requirement B(const char* type, int level) { return {Requirement::Kind::Building, QString::fromLatin1(type), level}; }
Requirement R(const char* type, int level) { return {Requirement::Kind::Research, QString::fromLatin1(type), level}; }
Requirement STATION() { return {Requirement::Kind::Station, QStringLiteral("orbitalStation"), 1}; }

// A building missing from the map counts as level 0, that is, not built.
int level_of(const Levels& levels, const QString& type)
{
    auto it = levels.find(type);
    return it == levels.end() ? 0 : it->second;
}

// Growth is slightly more than linear: level 1 gives 1.1, level 2 gives 2.42 and level 10 about
// 25.9.
double grow(int level) { return level * std::pow(1.1, level); }

// Full-power output of one building at a level: energy (signed), production
// and capacity per hour, before the energy ratio and the power setting.
struct RawOutput {
    double energy = 0;
    Resources production;
    Resources capacity;
};

RawOutput raw_output(const QString& type, int level, const EconomyInputs& in)
{
    // Level 0 and types without a branch below return all zeros, so callers can pass in any
    // building type.
    RawOutput o;
    if (level <= 0)
        return o;
    // Bonus and universe speed multiply: a bonus of 0.2 at speed 2 gives 2.4. Energy use below
    // doesn't take this factor, so faster universes need no extra power.
    const double mine = (1.0 + in.mine_bonus) * in.speed;
    if (type == QLatin1String("oreMine")) {
        o.production.ore = 30.0 * grow(level) * mine;
        o.energy = -10.0 * grow(level);
    } else if (type == QLatin1String("siliconMine")) {
        o.production.silicon = 20.0 * grow(level) * mine;
        o.energy = -10.0 * grow(level);
    } else if (type == QLatin1String("heliumExtractor")) {
        // Colder worlds hold more helium.
        const double climate = std::max(0.2, 1.36 - 0.004 * in.temperature);
        // At 20 degrees the climate factor is 1.28, so level 1 yields 10 * 1.1 * 1.28 = 14.08 per
        // hour at normal speed. The lower bound of 0.2 takes hold from 290 degrees up.
        o.production.helium = 10.0 * grow(level) * climate * mine;
        o.energy = -20.0 * grow(level);
    } else if (type == QLatin1String("solarPlant")) {
        o.energy = 20.0 * grow(level);
    } else if (type == QLatin1String("fusionReactor")) {
        // Energy research raises the base of the power, so it pays off more at higher levels.
        // Level 5 with research 3 gives 150 * 1.08^5, about 220.
        o.energy = 30.0 * level * std::pow(1.05 + 0.01 * in.energy_tech, level);
        // Negative production is fuel burnt. It follows the universe speed but not the mine bonus,
        // which would otherwise raise the fuel use too.
        o.production.helium = -10.0 * grow(level) * in.speed;
    } else if (type == QLatin1String("oreStorage")) {
        // Only the room above the basic 10,000 is returned, because the economy adds that base
        // once itself. Level 1 gives 15,000 - 10,000 = 5,000 extra.
        o.capacity.ore = std::round(10000.0 * std::pow(1.5, level)) - 10000.0;
    } else if (type == QLatin1String("siliconStorage")) {
        o.capacity.silicon = std::round(10000.0 * std::pow(1.5, level)) - 10000.0;
    } else if (type == QLatin1String("heliumStorage")) {
        o.capacity.helium = std::round(10000.0 * std::pow(1.5, level)) - 10000.0;
    }
    return o;
}

// These buildings take a power setting, and their order here is the order of the power list in the
// economy. The solar plant is left out because it is added separately at full output.
const char* const ADJUSTABLE[] = {"oreMine", "siliconMine", "heliumExtractor", "fusionReactor"};

} // namespace

bool BuildingEffect::any() const
{
    return energy != 0.0 || production.ore != 0.0 || production.silicon != 0.0 || production.helium != 0.0
           || capacity.ore != 0.0 || capacity.silicon != 0.0 || capacity.helium != 0.0;
}

namespace Rules {

const std::vector<BuildingRule>& buildings()
{
    // Built on first use and never changed, which keeps pointers to its entries valid. The scores
    // and the tech tree list buildings in this order.
    static const std::vector<BuildingRule> list = {
        {"sensorPhalanx", {20000, 40000, 20000}, 2.0, {STATION()}, true},
        {"jumpGate", {2000000, 4000000, 2000000}, 2.0, {STATION(), R("hyperDrive", 7)}, true},
        {"oreMine", {60, 15, 0}, 1.5, {}, false},
        {"siliconMine", {48, 24, 0}, 1.6, {}, false},
        {"heliumExtractor", {225, 75, 0}, 1.5, {}, false},
        {"solarPlant", {75, 30, 0}, 1.5, {}, false},
        {"fusionReactor", {900, 360, 180}, 1.8, {B("heliumExtractor", 5), R("energyTech", 3)}, false},
        {"oreStorage", {1000, 0, 0}, 2.0, {}, false},
        {"siliconStorage", {1000, 500, 0}, 2.0, {}, false},
        {"heliumStorage", {1000, 1000, 0}, 2.0, {}, false},
        {"commandCenter", {400, 120, 200}, 2.0, {}, false},
        {"researchLab", {200, 400, 200}, 2.0, {B("commandCenter", 1)}, false},
        {"shipyard", {400, 200, 100}, 2.0, {B("commandCenter", 2)}, false},
        {"bunker", {2000, 2000, 500}, 2.0, {B("commandCenter", 3), R("armorTech", 1)}, false},
    };
    return list;
}

const std::vector<ResearchRule>& research()
{
    static const std::vector<ResearchRule> list = {
        {"energyTech", {0, 800, 400}, 2.0, {B("researchLab", 1)}},
        {"laserTech", {200, 100, 0}, 2.0, {B("researchLab", 1), R("energyTech", 2)}},
        {"ionTech", {1000, 300, 100}, 2.0, {B("researchLab", 4), R("laserTech", 5), R("energyTech", 4)}},
        {"plasmaTech", {2000, 4000, 1000}, 2.0,
         {B("researchLab", 4), R("energyTech", 8), R("laserTech", 10), R("ionTech", 5)}},
        {"combustionDrive", {400, 0, 600}, 2.0, {B("researchLab", 1), R("energyTech", 1)}},
        {"impulseDrive", {2000, 4000, 600}, 2.0, {B("researchLab", 2), R("energyTech", 1)}},
        {"hyperDrive", {10000, 20000, 6000}, 2.0, {B("researchLab", 7), R("energyTech", 5), R("shieldTech", 5)}},
        {"weaponsTech", {800, 200, 0}, 2.0, {B("researchLab", 4)}},
        {"shieldTech", {200, 600, 0}, 2.0, {B("researchLab", 6), R("energyTech", 3)}},
        {"armorTech", {1000, 0, 0}, 2.0, {B("researchLab", 2)}},
        {"espionageTech", {200, 1000, 200}, 2.0, {B("researchLab", 3)}},
        {"computerTech", {0, 400, 600}, 2.0, {B("researchLab", 1)}},
        {"astrophysics", {4000, 8000, 4000}, 1.75, {B("researchLab", 3), R("espionageTech", 4), R("impulseDrive", 3)}},
    };
    return list;
}

const std::vector<UnitRule>& units()
{
    // Fields after the cost are attack, shield, hull, cargo, speed and needs. The last one, the
    // maximum count, is given only for the small shield; the others keep the default of no limit.
    static const std::vector<UnitRule> list = {
        {"smallCargo", false, {2000, 2000, 0}, 5, 10, 400, 5000, 5000, {B("shipyard", 2), R("combustionDrive", 2)}},
        {"largeCargo", false, {6000, 6000, 0}, 5, 25, 1200, 25000, 7500, {B("shipyard", 4), R("combustionDrive", 6)}},
        {"lightFighter", false, {3000, 1000, 0}, 50, 10, 400, 50, 12500, {B("shipyard", 1), R("combustionDrive", 1)}},
        {"heavyFighter", false, {6000, 4000, 0}, 150, 25, 1000, 100, 10000,
         {B("shipyard", 3), R("armorTech", 2), R("impulseDrive", 2)}},
        {"cruiser", false, {20000, 7000, 2000}, 400, 50, 2700, 800, 15000,
         {B("shipyard", 5), R("impulseDrive", 4), R("ionTech", 2)}},
        {"battleship", false, {45000, 15000, 0}, 1000, 200, 6000, 1500, 10000, {B("shipyard", 7), R("hyperDrive", 4)}},
        {"colonyShip", false, {10000, 20000, 10000}, 50, 100, 3000, 7500, 2500, {B("shipyard", 4), R("impulseDrive", 3)}},
        {"recycler", false, {10000, 6000, 2000}, 1, 10, 1600, 20000, 2000,
         {B("shipyard", 4), R("combustionDrive", 6), R("shieldTech", 2)}},
        {"probe", false, {0, 1000, 0}, 0, 0, 100, 5, 100000000, {B("shipyard", 3), R("combustionDrive", 3), R("espionageTech", 2)}},
        {"rocketLauncher", true, {2000, 0, 0}, 80, 20, 200, -1, 0, {B("shipyard", 1)}},
        {"laserTurret", true, {1500, 500, 0}, 100, 25, 200, -1, 0, {B("shipyard", 2), R("energyTech", 1), R("laserTech", 3)}},
        {"ionCannon", true, {2000, 6000, 0}, 150, 500, 800, -1, 0, {B("shipyard", 4), R("ionTech", 4)}},
        {"plasmaCannon", true, {50000, 50000, 30000}, 3000, 300, 10000, -1, 0, {B("shipyard", 8), R("plasmaTech", 7)}},
        {"smallShield", true, {10000, 10000, 0}, 1, 2000, 2000, -1, 0, {B("shipyard", 1), R("shieldTech", 2)}, 1},
    };
    return list;
}

const std::vector<SpecializationRule>& specializations()
{
    // Effects are signed fractions: -0.25 on a time means a quarter less, 0.2 on mines a fifth
    // more.
    static const std::vector<SpecializationRule> list = {
        {"mining", {{"mine", 0.2}, {"defense", -0.1}}},
        {"shipyard", {{"shipyardTime", -0.25}, {"mine", -0.1}}},
        {"fortress", {{"defense", 0.25}, {"bunker", 0.5}, {"mine", -0.1}}},
        {"research", {{"researchTime", -0.2}, {"shipyardTime", 0.1}}},
    };
    return list;
}

template <typename T>
static const T* find_rule(const std::vector<T>& list, const QString& type)
{
    // The result points into the list passed in, so that list must outlive it; the static
    // catalogues do. An unknown type gives null, which callers have to check.
    auto it = std::find_if(list.begin(), list.end(), [&](const T& r) { return r.type == type; });
    return it == list.end() ? nullptr : &*it;
}

const BuildingRule* building(const QString& type) { return find_rule(buildings(), type); }
const ResearchRule* research_rule(const QString& type) { return find_rule(research(), type); }
const UnitRule* unit(const QString& type) { return find_rule(units(), type); }
const SpecializationRule* specialization(const QString& type) { return find_rule(specializations(), type); }

Resources level_cost(const Resources& base, double factor, int level)
{
    // Level 1 costs the base price and each further level multiplies it once more. An ore mine at
    // level 3 costs 60 * 2.25 = 135 ore and 33.75, rounded to 34, silicon. Level 0 or below is
    // priced like level 1.
    return (base * std::pow(factor, std::max(0, level - 1))).rounded();
}

Resources building_cost(const BuildingRule& rule, int level) { return level_cost(rule.base_cost, rule.factor, level); }
Resources research_cost(const ResearchRule& rule, int level) { return level_cost(rule.base_cost, rule.factor, level); }

// Whole seconds and at least one, so that high speeds or free items never give a duration of zero.
static double at_least_one(double seconds) { return std::max(1.0, std::round(seconds)); }

double building_seconds(const Resources& cost, int command_center, double speed)
{
    // Helium doesn't lengthen the work, only ore and silicon do. The first ore mine costs 75, so
    // without a command center it takes 75 / 2500 * 3600 = 108 seconds at speed 1, and 54 with
    // level 1. The speed must not be zero.
    return at_least_one((cost.ore + cost.silicon) / (2500.0 * (1 + command_center)) * 3600.0 / speed);
}

double research_seconds(const Resources& cost, int lab, double speed, double time_bonus)
{
    // The bonus is a signed fraction applied before rounding. Energy research at 800 silicon in a
    // level 1 lab takes 1,440 seconds, or 1,152 with a bonus of -0.2.
    return at_least_one((cost.ore + cost.silicon) / (1000.0 * (1 + lab)) * 3600.0 / speed * (1.0 + time_bonus));
}

double unit_seconds(const Resources& cost, int shipyard, double speed, double time_bonus)
{
    // The time is for the cost passed in: one light fighter at 4,000 in a level 1 shipyard takes
    // 2,880 seconds at speed 1.
    return at_least_one((cost.ore + cost.silicon) / (2500.0 * (1 + shipyard)) * 3600.0 / speed * (1.0 + time_bonus));
}

Economy economy(const EconomyInputs& in)
{
    Economy e;
    // Room a planet has without any storage building; the storages add to it.
    e.capacity = {10000, 10000, 10000};
    for (const char* storage : {"oreStorage", "siliconStorage", "heliumStorage"})
        e.capacity += raw_output(QString::fromLatin1(storage), level_of(in.levels, QString::fromLatin1(storage)), in).capacity;

    const int solar_level = level_of(in.levels, QStringLiteral("solarPlant"));
    e.solar = raw_output(QStringLiteral("solarPlant"), solar_level, in).energy;
    e.produced = e.solar;

    struct Running {
        RawOutput full;
        double share;
    };
    // Keeps full output and share from the first pass, since the ratio isn't known until all
    // consumers have been summed.
    std::vector<Running> running;
    for (const char* t : ADJUSTABLE) {
        const QString type = QString::fromLatin1(t);
        const int level = level_of(in.levels, type);
        if (level <= 0)
            continue;
        // A building without a stored setting runs at 100 %.
        auto pit = in.percent.find(type);
        const int percent = pit == in.percent.end() ? 100 : pit->second;
        const RawOutput full = raw_output(type, level, in);
        e.power.push_back({type, level, percent, full.energy, full.production});
        const double share = percent / 100.0;
        running.push_back({full, share});
        // The sign of the energy sorts producers from consumers. Consumption is stored as a
        // positive number so that the ratio below can divide by it.
        if (full.energy > 0)
            e.produced += full.energy * share;
        else
            e.consumed += -full.energy * share;
    }
    // Without consumers the ratio is 1, which also avoids dividing by zero. Surplus energy never
    // speeds mines up. A level 1 solar plant gives 22; with both level 1 mines and a level 1
    // extractor using 44, the ratio is 0.5.
    e.ratio = e.consumed <= 0.0 ? 1.0 : std::min(1.0, e.produced / e.consumed);

    // Only production stops here. Capacity, energy and the power list are already filled in and
    // are still returned.
    if (!in.active) {
        e.production = {};
        return e;
    }
    // A small yield that needs no mine keeps a fresh colony going.
    e.production = Resources{30, 15, 0} * in.speed;
    for (const Running& r : running) {
        // Mines slow down with too little energy; the reactor burns helium regardless.
        Resources out = r.full.production * r.share;
        // A consumer thus pays for its setting and for the shortage: at 50 % power and a ratio of
        // 0.5 it yields a quarter.
        if (r.full.energy < 0)
            out = out * e.ratio;
        e.production += out;
    }
    return e;
}

BuildingEffect building_effect(const QString& type, int level, const EconomyInputs& in)
{
    // Level 0 yields zeros, so the first level shows its full output. For an ore storage going
    // from 1 to 2 the change is 12,500 - 5,000 = 7,500.
    const RawOutput now = raw_output(type, level, in);
    const RawOutput next = raw_output(type, level + 1, in);
    BuildingEffect effect;
    // The difference is rounded, not the two values, so the shown change is off by at most a half.
    // A building that uses power gives a negative number.
    effect.energy = std::round(next.energy - now.energy);
    effect.production = (next.production - now.production).rounded();
    effect.capacity = (next.capacity - now.capacity).rounded();
    return effect;
}

// Integer division means a new planet comes with each odd level: 0 gives 1, 1 and 2 give 2, 3
// gives 3. The limit of 9 is reached at level 15.
int max_planets(int astrophysics) { return std::min(9, 1 + (astrophysics + 1) / 2); }
int max_fleets(int computer_tech) { return 1 + computer_tech; }
double combat_factor(int tech_level) { return 1.0 + 0.1 * tech_level; }
Resources specialization_change_cost() { return {20000, 20000, 10000}; }

// Levels 1, 2 and 3 reach 0, 3 and 8 systems. Since level 1 and no phalanx both give 0, a caller
// must check the level itself, as the scan does.
int phalanx_range(int phalanx_level) { return phalanx_level > 0 ? phalanx_level * phalanx_level - 1 : 0; }

// An hour of game time, and never none: a fast universe would otherwise round it away.
double jump_cooldown_seconds(double speed) { return std::max(1.0, std::round(3600.0 / speed)); }

} // namespace Rules

} // namespace standin
