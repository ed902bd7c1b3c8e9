/*
 * Lists the running universes, lets an account join one, and lists the finished seasons.
 * World::ended splits the universes between the two lists, so a universe moves from the first to
 * the second once it has ended. Joining goes through the world, which reports the new home
 * planet's id.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "time_text.h"

#include <algorithm>

namespace standin {

void ApiRoutes::_add_universe_routes()
{
    _add("GET", "universes", true, [this](Call& c) {
        Json list = Json::array();
        for (const Universe* u : _world.universes()) {
            if (_world.ended(*u))
                continue;
            // The endsAt field is sent as null when no end is set, so the client finds the key
            // either way; joined tells whether this account has a governor there.
            list.push_back(Json{{"id", u->id},
                                {"name", s(u->name)},
                                {"isTest", u->is_test},
                                {"inviteOnly", u->invite_only},
                                {"endsAt", u->ends ? Json(TimeText::iso_std(*u->ends)) : Json(nullptr)},
                                {"speed", u->speed},
                                {"playerCount", _world.player_count(u->id)},
                                {"joined", _world.player_of(c.account, u->id) != nullptr}});
        }
        return ok(Json{{"universes", list}});
    });

    _add("POST", "universes/#/join", true, [this](Call& c) {
        Fields f(c.body);
        const auto name = f.text("playerName");
        if (f.error)
            return fail(*f.error);
        int home = 0;
        // The world writes the new planet's id into home; on a refusal the handler returns before
        // using it.
        if (Outcome no = _world.join(c.account, c.ids[0], *name, &home))
            return fail(*no);
        return ok(Json{{"universeId", c.ids[0]}, {"homePlanetId", home}});
    });

    _add("GET", "seasons", true, [this](Call&) {
        std::vector<const Universe*> over;
        for (const Universe* u : _world.universes())
            if (_world.ended(*u))
                over.push_back(u);
        // Sorts the latest end first. Both this comparison and endedAt below dereference ends, so
        // they rely on ended() holding only for universes with an end set.
        std::sort(over.begin(), over.end(), [](const Universe* a, const Universe* b) { return *a->ends > *b->ends; });
        Json seasons = Json::array();
        for (const Universe* u : over) {
            Json top = Json::array();
            for (const SeasonPlace& place : u->podium)
                top.push_back(Json{{"rank", place.rank}, {"name", s(place.name)}, {"points", place.points}});
            seasons.push_back(Json{{"id", u->id}, {"name", s(u->name)}, {"endedAt", TimeText::iso_std(*u->ends)},
                                   {"top", top}});
        }
        return ok(Json{{"seasons", seasons}});
    });
}

} // namespace standin
