#pragma once
// The game's rules in one place: the catalogue of buildings, research and
// units, their costs, times and requirements, and the planet economy
// (production, capacity, energy). Everything here is a pure function of its
// inputs; the world calls it and keeps the state.

#include "world/resources.h"

#include <QString>

#include <map>
#include <vector>

namespace standin {

using Levels = std::map<QString, int>;

struct Requirement {
    enum class Kind { Building, Research, Station };
    Kind kind = Kind::Building;
    QString type;
    int level = 0;
};

struct BuildingRule {
    QString type;
    Resources base_cost;
    double factor = 2.0;
    std::vector<Requirement> needs;
    bool station_module = false;
};

struct ResearchRule {
    QString type;
    Resources base_cost;
    double factor = 2.0;
    std::vector<Requirement> needs;
};

struct UnitRule {
    QString type;
    bool defense = false;
    Resources cost;
    double attack = 0, shield = 0, hull = 0;
    double cargo = -1; // below 0: carries nothing (defence)
    double speed = 0;
    std::vector<Requirement> needs;
    int max_count = 0; // 0: no limit
};

// One adjustable plant or mine of the power settings.
struct PowerItem {
    QString type;
    int level = 0;
    int percent = 100;
    double full_energy = 0; // at 100 %: positive produces, negative consumes
    Resources full_output;  // per hour at 100 %
};

// What the economy of a planet depends on.
struct EconomyInputs {
    Levels levels;
    std::map<QString, int> percent; // power setting per building, default 100
    int temperature = 20;
    int energy_tech = 0;
    double speed = 1.0;
    bool active = true;        // false in vacation mode
    double mine_bonus = 0.0;   // from the specialization, 0.2 = +20 %
};

struct Economy {
    Resources production; // net per hour
    Resources capacity;
    double produced = 0, consumed = 0, ratio = 1.0;
    double solar = 0;
    std::vector<PowerItem> power;
};

// The change one more level of a building brings, at full power.
struct BuildingEffect {
    Resources production;
    Resources capacity;
    double energy = 0;
    bool any() const;
};

struct SpecializationRule {
    QString type;
    std::map<QString, double> effect; // "mine", "defense", "bunker", "shipyardTime", "researchTime"
};

namespace Rules {

constexpr int BUILD_QUEUE_MAX = 5;
constexpr int RESEARCH_QUEUE_MAX = 5;
constexpr int SHIPYARD_QUEUE_MAX = 10;
constexpr int POWER_STEP = 10;
constexpr int SPECIALIZATION_COMMAND_CENTER = 4;
constexpr double SPECIALIZATION_WAIT_HOURS = 24.0;
// Most units one order may ask for; keeps totals far from overflow.
constexpr long long MAX_ORDER_UNITS = 100000;

const std::vector<BuildingRule>& buildings();
const std::vector<ResearchRule>& research();
const std::vector<UnitRule>& units(); // ships first, then defence
const std::vector<SpecializationRule>& specializations();
const BuildingRule* building(const QString& type);
const ResearchRule* research_rule(const QString& type);
const UnitRule* unit(const QString& type);
const SpecializationRule* specialization(const QString& type);

// Cost of building or researching `level` (1 = the first).
Resources level_cost(const Resources& base, double factor, int level);
Resources building_cost(const BuildingRule& rule, int level);
Resources research_cost(const ResearchRule& rule, int level);

double building_seconds(const Resources& cost, int command_center, double speed);
double research_seconds(const Resources& cost, int lab, double speed, double time_bonus = 0.0);
double unit_seconds(const Resources& cost, int shipyard, double speed, double time_bonus = 0.0);

Economy economy(const EconomyInputs& in);
// What raising `type` from `level` to `level + 1` changes.
BuildingEffect building_effect(const QString& type, int level, const EconomyInputs& in);

int max_planets(int astrophysics);
int max_fleets(int computer_tech);
// Combat values grow by a tenth per level of the matching research.
double combat_factor(int tech_level);
Resources specialization_change_cost();

// The orbital station's tools: the phalanx sees this many systems on either
// side of its own and charges helium per scan; a jump gate rests after a jump
// (both ends), in seconds of the server clock.
constexpr double PHALANX_COST = 5000;
int phalanx_range(int phalanx_level);
double jump_cooldown_seconds(double speed);

} // namespace Rules

} // namespace standin
