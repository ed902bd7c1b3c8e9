#include "http/api_routes.h"

#include "http/route_helpers.h"

namespace standin {

namespace {

// The worn emblem and title beside each governor's row. Rows come in the
// order of rank_of, so a governor's row is the one at its rank.
void wear_honors(const World& world, const Player& viewer, Json& ranking)
{
    Json& rows = ranking["players"];
    for (const Player* p : world.players_in(viewer.universe_id)) {
        const size_t at = size_t(world.rank_of(*p) - 1);
        if (at >= rows.size() || json::str(rows[at], "name") != p->name)
            continue;
        rows[at]["emblem"] = Honors::worn_emblem(world, *p);
        rows[at]["title"] = Honors::worn_title(world, *p);
    }
}

} // namespace

void ApiRoutes::_add_ranking_routes()
{
    _add("GET", "ranking", true, [this](Call& c) {
        const Player* me = _active_player(c.account);
        if (!me)
            return fail(404, QStringLiteral("Du hast in keinem laufenden Universum einen Gouverneur."));
        Json ranking = AllianceRecords::ranking(_world, *me);
        wear_honors(_world, *me, ranking);
        return ok(std::move(ranking));
    });
}

} // namespace standin
