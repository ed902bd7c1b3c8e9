// The alliance and ranking answers, as one governor sees them. Points are
// the ranked ones (refreshed once a minute), so both answers agree with the rank.

#include "world/alliances.h"

#include "world/world.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace AllianceRecords {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

// Sums the members' stored points anew on each call, since the alliance holds no total of its own.
// An id that no longer resolves to a player adds nothing, so an alliance without members comes out
// at 0.
double points_of(const World& world, const Alliance& a)
{
    double sum = 0;
    for (int id : a.members)
        if (const Player* p = world.player(id))
            sum += p->points;
    return sum;
}

bool all_on_vacation(const World& world, const Alliance& a)
{
    // The empty check matters because all_of is true for an empty list. A single id without a
    // player makes the whole answer false.
    return !a.members.empty() && std::all_of(a.members.begin(), a.members.end(), [&](int id) {
        const Player* p = world.player(id);
        return p && p->vacation_since;
    });
}

// Most points first; equal points go to the older alliance.
std::vector<const Alliance*> by_points(const World& world, int universe_id)
{
    std::vector<const Alliance*> list = world.alliances(universe_id);
    // The tie rule rests on the order in which World::alliances hands the list over: the stable
    // sort leaves equal sums as they came.
    std::stable_sort(list.begin(), list.end(), [&](const Alliance* a, const Alliance* b) {
        return points_of(world, *a) > points_of(world, *b);
    });
    return list;
}

// Pairs the fixed rule with one alliance's progress. A beacon at level 2 shows a cost of 80000 ore
// and 40000 silicon; at maxLevel the cost is null, which tells a finished project from one still
// open. Rounding funded affects the answer only, not the stored amount.
Json project_json(const ProjectRule& rule, const AllianceProject& project)
{
    const std::optional<Resources> cost = AllianceRules::next_cost(rule, project.level);
    return Json{{"type", s(rule.type)},
                {"level", project.level},
                {"maxLevel", rule.max_level},
                {"perLevel", rule.per_level},
                {"cost", cost ? cost->to_json() : Json(nullptr)},
                {"funded", project.funded.rounded().to_json()}};
}

// Returns the same five top-level keys as the list answer in view, with "alliances" left empty, so
// a client can read both alike. Members appear in the order they joined.
Json own_alliance(const World& world, const Alliance& a, const Player& viewer)
{
    Json members = Json::array();
    for (int id : a.members)
        if (const Player* p = world.player(id))
            members.push_back(
                Json{{"id", p->id}, {"name", s(p->name)}, {"points", std::round(p->points)}, {"me", p->id == viewer.id}});
    Json projects = Json::array();
    // Goes through the rules and not through a.projects, so the order is that of the rule table,
    // and a project without an entry still appears, at level 0 with nothing funded.
    for (const ProjectRule& rule : AllianceRules::projects()) {
        auto it = a.projects.find(rule.type);
        projects.push_back(project_json(rule, it == a.projects.end() ? AllianceProject{} : it->second));
    }
    // The map is ordered by player id, so it is copied into a vector to sort by amount. Equal
    // amounts stay in ascending id order.
    std::vector<std::pair<int, double>> given(a.donated.begin(), a.donated.end());
    std::stable_sort(given.begin(), given.end(), [](const auto& x, const auto& y) { return x.second > y.second; });
    Json donors = Json::array();
    for (const auto& [id, amount] : given) {
        const Player* p = world.player(id);
        // Skipped entries must not use up a place, so this test comes before the limit. Members
        // who left can still be listed, because _drop_member does not touch donated.
        if (!p || amount <= 0)
            continue;
        if (int(donors.size()) >= AllianceRules::DONORS_SHOWN)
            break;
        donors.push_back(Json{{"name", s(p->name)}, {"amount", std::round(amount)}});
    }
    return Json{{"alliance",
                 Json{{"id", a.id},
                      {"tag", s(a.tag)},
                      {"name", s(a.name)},
                      {"description", s(a.description)},
                      {"founderId", a.founder_id},
                      {"isFounder", a.founder_id == viewer.id}}},
                {"members", members},
                {"projects", projects},
                {"donors", donors},
                {"alliances", Json::array()}};
}

} // namespace

// alliance_of decides between the two answers: a member gets the details of the own alliance,
// anyone else the list of those in the same universe.
Json view(const World& world, const Player& viewer)
{
    if (const Alliance* a = world.alliance_of(viewer))
        return own_alliance(world, *a, viewer);
    Json list = Json::array();
    for (const Alliance* a : by_points(world, viewer.universe_id))
        list.push_back(Json{{"id", a->id},
                            {"tag", s(a->tag)},
                            {"name", s(a->name)},
                            {"members", a->members.size()},
                            {"points", std::round(points_of(world, *a))},
                            {"description", s(a->description)}});
    return Json{{"alliance", nullptr},
                {"members", Json::array()},
                {"projects", Json::array()},
                {"donors", Json::array()},
                {"alliances", list}};
}

Json ranking(const World& world, const Player& viewer)
{
    // The order of rank_of: most points first, equal points to who settled first.
    std::vector<const Player*> governors = world.players_in(viewer.universe_id);
    // The id settles ties, so no two governors compare equal and a plain sort gives the same order
    // each time.
    std::sort(governors.begin(), governors.end(), [](const Player* a, const Player* b) {
        return a->points != b->points ? a->points > b->points : a->id < b->id;
    });
    Json players = Json::array();
    int place = 0;
    for (const Player* p : governors) {
        const Alliance* a = world.alliance_of(*p);
        // Places are counted, not shared: points of 500, 500 and 300 give ranks 1, 2 and 3.
        players.push_back(Json{{"rank", ++place},
                               {"name", s(p->name)},
                               {"points", std::round(p->points)},
                               {"planets", p->planets.size()},
                               {"alliance", a ? Json(s(a->tag)) : Json(nullptr)},
                               {"emblem", nullptr},
                               {"title", nullptr},
                               {"vacation", p->vacation_since.has_value()},
                               {"me", p->id == viewer.id}});
    }
    Json alliances = Json::array();
    // Alliances are numbered from 1 again, with the same counter.
    place = 0;
    for (const Alliance* a : by_points(world, viewer.universe_id))
        alliances.push_back(Json{{"rank", ++place},
                                 {"tag", s(a->tag)},
                                 {"name", s(a->name)},
                                 {"points", std::round(points_of(world, *a))},
                                 {"members", a->members.size()},
                                 {"vacation", all_on_vacation(world, *a)},
                                 {"me", a->id == viewer.alliance_id}});
    return Json{{"players", players}, {"alliances", alliances}};
}

} // namespace AllianceRecords

} // namespace standin
