#pragma once
// A governor's score: one point per 1,000 resources spent on what stands
// now (building levels, research levels, units), per category and item.

#include "base/json.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace standin {

class World;
struct Player;

struct PointsItem {
    QString type;
    int64_t amount = 0; // the level, or the number of units
    double points = 0;
};

struct PlanetPoints {
    int planet_id = 0;
    QString name;
    QString coords;
    double points = 0;
    std::vector<PointsItem> items; // building levels
};

struct PointsRecord {
    std::vector<PlanetPoints> planets;
    std::vector<PointsItem> research_items, ship_items, defense_items;
    double buildings = 0, research = 0, ships = 0, defense = 0;
    double total() const { return buildings + research + ships + defense; }
};

namespace Points {

constexpr double RESOURCES_PER_POINT = 1000.0;

PointsRecord of(const World& world, const Player& player);
// The answer of the points endpoint; `ranked` is what the ranking shows now.
Json record_json(const PointsRecord& record, double ranked);

} // namespace Points

} // namespace standin
