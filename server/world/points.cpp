/*
 * Values a player's current holdings and turns the result into JSON. The first function walks the
 * player's planets once, pricing building levels on the spot but only gathering unit counts.
 * Research follows, then ships in the player's fleets join the same counts, and units are priced
 * last from the sum. The record keeps full precision; rounding happens only when the JSON is
 * built.
 */
#include "world/points.h"

#include "world/world.h"

#include <cmath>

namespace standin {

namespace Points {

namespace {

// What the levels 1 to `level` cost, as they were paid.
double levels_points(const Resources& base, double factor, int level)
{
    // Prices come from the same rule that sets the cost of a level, so its rounding is included.
    // An ore mine at level 2 cost 75 and then 90 + 23 = 113, together 188 resources or 0.188
    // points.
    double spent = 0;
    for (int n = 1; n <= level; ++n)
        spent += Rules::level_cost(base, factor, n).total();
    return spent / RESOURCES_PER_POINT;
}

// Small items are worth fractions of a point; three decimals keep them apart.
double rounded(double points) { return std::round(points * 1000.0) / 1000.0; }

// The caller picks the key for the amount: "level" for buildings and research, "count" for units.
Json items_json(const std::vector<PointsItem>& items, const char* amount_key)
{
    Json out = Json::array();
    for (const PointsItem& item : items)
        out.push_back(Json{{"type", item.type.toStdString()}, {amount_key, item.amount}, {"points", rounded(item.points)}});
    return out;
}

} // namespace

PointsRecord of(const World& world, const Player& player)
{
    PointsRecord r;
    std::map<QString, int64_t> units;
    for (int id : player.planets) {
        const Planet* p = world.planet(id);
        // An id the world doesn't know adds nothing to the score.
        if (!p)
            continue;
        PlanetPoints planet{p->id, p->name, p->coords(), 0, {}};
        for (const BuildingRule& rule : Rules::buildings()) {
            const int level = p->level(rule.type);
            if (level <= 0)
                continue;
            const double points = levels_points(rule.base_cost, rule.factor, level);
            planet.items.push_back({rule.type, level, points});
            planet.points += points;
        }
        r.buildings += planet.points;
        r.planets.push_back(std::move(planet));
        // Units are only counted here; the same type may stand on several planets and fly in
        // fleets, and it should end up as one item.
        for (const auto& [type, count] : p->units)
            units[type] += count;
    }
    for (const ResearchRule& rule : Rules::research()) {
        const int level = player.level(rule.type);
        if (level <= 0)
            continue;
        const double points = levels_points(rule.base_cost, rule.factor, level);
        r.research_items.push_back({rule.type, level, points});
        r.research += points;
    }
    // Ships under way count as much as those at home.
    for (const auto& [id, fleet] : world.fleets())
        if (fleet.player_id == player.id)
            for (const auto& [type, count] : fleet.ships)
                units[type] += count;
    // Walking the catalogue rather than the map gives the items catalogue order and leaves out
    // types without a rule.
    for (const UnitRule& rule : Rules::units()) {
        auto it = units.find(rule.type);
        if (it == units.end() || it->second <= 0)
            continue;
        // Ten light fighters at 4,000 resources each give 40 points.
        const double points = rule.cost.total() * double(it->second) / RESOURCES_PER_POINT;
        (rule.defense ? r.defense_items : r.ship_items).push_back({rule.type, it->second, points});
        (rule.defense ? r.defense : r.ships) += points;
    }
    return r;
}

// Totals and parts are rounded separately, so the shown parts may differ from the shown total in
// the last decimal.
Json record_json(const PointsRecord& r, double ranked)
{
    Json planets = Json::array();
    for (const PlanetPoints& p : r.planets)
        planets.push_back(Json{{"id", p.planet_id},
                               {"name", p.name.toStdString()},
                               {"coords", p.coords.toStdString()},
                               {"points", rounded(p.points)},
                               {"items", items_json(p.items, "level")}});
    return Json{{"total", rounded(r.total())},
                {"ranked", rounded(ranked)},
                {"buildings", rounded(r.buildings)},
                {"research", rounded(r.research)},
                {"ships", rounded(r.ships)},
                {"defense", rounded(r.defense)},
                {"planets", planets},
                {"researchItems", items_json(r.research_items, "level")},
                {"shipItems", items_json(r.ship_items, "count")},
                {"defenseItems", items_json(r.defense_items, "count")}};
}

} // namespace Points

} // namespace standin
