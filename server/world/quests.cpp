/*
 * Holds the fixed list of missions and tests a player's present state against one of them. Nothing
 * is stored about progress here: the check reads levels and unit counts afresh on each call, so
 * its answer can change back when units leave a planet.
 */
#include "world/quests.h"

#include "world/world.h"

#include <algorithm>

namespace standin {

namespace Quests {

const std::vector<QuestRule>& all()
{
    using K = QuestRule::Kind;
    static const std::vector<QuestRule> list = {
        {"firstOreMine", {150, 50, 0}, K::Building, "oreMine", 1},
        {"firstSolarPlant", {100, 100, 0}, K::Building, "solarPlant", 1},
        {"firstSiliconMine", {200, 100, 0}, K::Building, "siliconMine", 1},
        {"oreMineLevel4", {500, 250, 50}, K::Building, "oreMine", 4},
        {"commandCenter", {600, 300, 200}, K::Building, "commandCenter", 1},
        {"researchLab", {800, 800, 400}, K::Building, "researchLab", 1},
        {"energyTech", {1000, 1000, 500}, K::Research, "energyTech", 1},
        {"shipyard", {1500, 1000, 500}, K::Building, "shipyard", 1},
        {"firstFighter", {3000, 1000, 500}, K::Unit, "lightFighter", 1},
    };
    return list;
}

// The pointer leads into the static list and stays valid for the life of the program; an unknown
// id gives null.
const QuestRule* find(const QString& id)
{
    const auto& list = all();
    auto it = std::find_if(list.begin(), list.end(), [&](const QuestRule& q) { return q.id == id; });
    return it == list.end() ? nullptr : &*it;
}

bool done(const World& world, const Player& player, const QuestRule& quest)
{
    if (quest.kind == QuestRule::Kind::Research)
        return player.level(quest.type) >= quest.amount;
    // One planet alone must reach the amount, as levels and units aren't added up across planets.
    // Ships in fleets don't count.
    for (int id : player.planets) {
        const Planet* p = world.planet(id);
        if (!p)
            continue;
        if (quest.kind == QuestRule::Kind::Building && p->level(quest.type) >= quest.amount)
            return true;
        if (quest.kind == QuestRule::Kind::Unit) {
            auto it = p->units.find(quest.type);
            if (it != p->units.end() && it->second >= quest.amount)
                return true;
        }
    }
    return false;
}

} // namespace Quests

} // namespace standin
