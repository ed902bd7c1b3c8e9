/*
 * Lists buildings, then research, then units as one flat JSON array, as seen from a single planet.
 * Each entry carries its present level or count and its requirements, each with a flag saying
 * whether it is met.
 */
#include "world/techtree.h"

#include "world/world.h"

namespace standin {

namespace {

const char* kind_text(Requirement::Kind kind)
{
    switch (kind) {
    case Requirement::Kind::Building:
        return "building";
    case Requirement::Kind::Research:
        return "research";
    case Requirement::Kind::Station:
        return "station";
    }
    // Reached only by a value outside the enum; it keeps the function returning a valid string.
    return "building";
}

Json requirements(const World& world, const Planet& planet, const std::vector<Requirement>& needs)
{
    Json out = Json::array();
    // Each requirement is checked on its own, in a list of one, so that it gets its own flag.
    for (const Requirement& need : needs)
        out.push_back({{"kind", kind_text(need.kind)},
                       {"type", need.type.toStdString()},
                       {"level", need.level},
                       {"met", world.missing(planet, {need}).empty()}});
    return out;
}

Json node(const char* kind, const QString& type, int64_t level, Json needs)
{
    return {{"kind", kind}, {"type", type.toStdString()}, {"level", level}, {"requires", std::move(needs)}};
}

} // namespace

Json Techtree::nodes(const World& world, const Planet& planet)
{
    Json out = Json::array();
    // The owner may be null, in which case research shows level 0.
    const Player* owner = world.player(planet.player_id);
    for (const BuildingRule& rule : Rules::buildings())
        out.push_back(node("building", rule.type, planet.level(rule.type), requirements(world, planet, rule.needs)));
    for (const ResearchRule& rule : Rules::research())
        out.push_back(node("research", rule.type, owner ? owner->level(rule.type) : 0,
                           requirements(world, planet, rule.needs)));
    for (const UnitRule& rule : Rules::units()) {
        // For units the level field holds the number on this planet, 0 if there is no entry.
        const auto present = planet.units.find(rule.type);
        out.push_back(node(rule.defense ? "defense" : "ship", rule.type,
                           present == planet.units.end() ? 0 : present->second, requirements(world, planet, rule.needs)));
    }
    return out;
}

} // namespace standin
