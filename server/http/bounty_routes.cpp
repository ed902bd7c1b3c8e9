/*
 * Answers with the bounty list as one governor sees it and places new bounties. Both routes end in
 * EventRecords::bounties, so after placing one the caller gets the fresh list without a second
 * request. The POST route reads the body, finds the planet and only then hands the stake to the
 * world, whose refusal is passed on.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/event_records.h"

#include <limits>

namespace standin {

void ApiRoutes::_add_bounty_routes()
{
    _add("GET", "bounties", true, [this](Call& c) {
        const Player* viewer = _active_player(c.account);
        if (!viewer)
            return fail(404, QStringLiteral("Du hast in keinem laufenden Universum einen Gouverneur."));
        return ok(EventRecords::bounties(_world, *viewer));
    });

    // The stake comes off the named planet; the sponsor is its governor.
    _add("POST", "bounties", true, [this](Call& c) {
        Fields f(c.body);
        const auto target = f.text("target");
        const auto planet_id = f.whole("planetId");
        const auto ore = f.whole("ore", false);
        const auto silicon = f.whole("silicon", false);
        const auto helium = f.whole("helium", false);
        if (f.error)
            return fail(*f.error);
        // The range is tested before the cast: 4294967297 would otherwise narrow to 1 and name a
        // different planet.
        Planet* from = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max() ? _own_planet(c, int(*planet_id))
                                                                                       : nullptr;
        if (!from)
            return fail(404, QString::fromUtf8(NO_PLANET));
        Player& sponsor = *_world.player(from->player_id);
        // An amount left out counts as 0, so a body with only ore 500 gives the stake {500, 0, 0}.
        const Resources stake{double(ore.value_or(0)), double(silicon.value_or(0)), double(helium.value_or(0))};
        if (Outcome no = _world.place_bounty(sponsor, *from, *target, stake))
            return fail(*no);
        return ok(EventRecords::bounties(_world, sponsor));
    });
}

} // namespace standin
