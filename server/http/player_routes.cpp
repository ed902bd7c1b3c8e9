/*
 * Registers the routes on the caller's governor: vacation mode and the tutorial's quests. Both
 * POST routes take a planetId in the body and reach the governor through that planet's player_id,
 * which settles which of an account's governors is meant. The quest list uses _active_player
 * instead.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/quests.h"

#include <limits>

namespace standin {

void ApiRoutes::_add_player_routes()
{
    _add("POST", "vacation", true, [this](Call& c) {
        Fields f(c.body);
        const auto enable = f.flag("enable");
        const auto planet_id = f.whole("planetId");
        if (f.error)
            return fail(*f.error);
        // The range is tested before the cast, since 4294967297 would otherwise become planet 1.
        // An id outside it ends in the same 404 as an unknown planet.
        Planet* p = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max()
                        ? _own_planet(c, int(*planet_id)) : nullptr;
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        return _planet_answer(*p, _world.set_vacation(*_world.player(p->player_id), *enable));
    });

    _add("GET", "tutorial", true, [this](Call& c) {
        Player* player = _active_player(c.account);
        Json quests = Json::array();
        // Without an active governor the answer is still a 200, with an empty list.
        if (player)
            for (const QuestRule& q : Quests::all())
                quests.push_back(Json{{"id", s(q.id)},
                                      {"done", Quests::done(_world, *player, q)},
                                      {"claimed", player->quests_claimed.count(q.id) > 0},
                                      {"reward", q.reward.to_json()}});
        return ok(Json{{"quests", quests}});
    });

    _add("POST", "tutorial/*/claim", true, [this](Call& c) {
        Fields f(c.body);
        const auto planet_id = f.whole("planetId");
        if (f.error)
            return fail(*f.error);
        Planet* p = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max()
                        ? _own_planet(c, int(*planet_id)) : nullptr;
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        return _planet_answer(*p, _world.claim_quest(*_world.player(p->player_id), *p, c.names[0]));
    });
}

} // namespace standin
