#pragma once
// The tutorial missions: what each asks for and what it pays.

#include "world/resources.h"

#include <QString>

#include <vector>

namespace standin {

class World;
struct Player;

struct QuestRule {
    QString id;
    Resources reward;
    enum class Kind { Building, Research, Unit } kind = Kind::Building;
    QString type; // the building, research or unit the task is about
    int amount = 1; // level, or number of units
};

namespace Quests {

const std::vector<QuestRule>& all();
const QuestRule* find(const QString& id);
// True when the player's empire fulfils the task (on any planet).
bool done(const World& world, const Player& player, const QuestRule& quest);

} // namespace Quests

} // namespace standin
