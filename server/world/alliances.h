#pragma once
// Alliances of a universe: their members, the projects they fund together
// and the terms of founding one. The World functions that found, join, leave
// and fund are in alliances.cpp; the answer of the alliance endpoint as one
// governor sees it is AllianceRecords.

#include "world/resources.h"

#include "base/json.h"

#include <QString>

#include <map>
#include <optional>
#include <vector>

namespace standin {

class World;
struct Player;

// A project the members fund together; every level adds `per_level` to its bonus.
struct ProjectRule {
    QString type;
    QString title;     // as the chronicle names it
    int max_level = 5;
    double per_level = 0.05;
    Resources base;    // the cost of level 1; each further level doubles it
};

struct AllianceProject {
    int level = 0;
    Resources funded; // paid towards the next level
};

struct Alliance {
    int id = 0;
    int universe_id = 0;
    QString tag;
    QString name;
    QString description;
    int founder_id = 0;
    std::vector<int> members;                  // player ids, in the order they joined; the founder first
    std::map<QString, AllianceProject> projects; // by type, for every project rule
    std::map<int, double> donated;             // resources given by each player id
};

namespace AllianceRules {

constexpr int MIN_TAG = 2, MAX_TAG = 5;
constexpr int MIN_NAME = 3, MAX_NAME = 30;
constexpr int MAX_DESCRIPTION = 200;
constexpr int DONORS_SHOWN = 5;

// "beacon" (mine output), "drydock" (shipyard times), "navNet" (fleet speed).
const std::vector<ProjectRule>& projects();
const ProjectRule* project(const QString& type);
// What the next level costs; none once the project is fully built.
std::optional<Resources> next_cost(const ProjectRule& rule, int level);
// The bonus of a project at a level, as a fraction.
inline double bonus(const ProjectRule& rule, int level) { return rule.per_level * level; }

} // namespace AllianceRules

namespace AllianceRecords {

// GET alliance: the own alliance with members, projects and donors, or the
// alliances to join.
Json view(const World& world, const Player& viewer);
// GET ranking: the universe's governors and alliances by ranked points.
Json ranking(const World& world, const Player& viewer);

} // namespace AllianceRecords

} // namespace standin
