/*
 * Lets a governor view, found, join and leave an alliance, remove a member and give resources to a
 * project. The contribution acts for the governor of the planet named in the body; the other
 * routes act for the one _active_player picks. Handlers only check that input is present and fits
 * its type, while the world decides whether the order is allowed and its refusal is passed on
 * unchanged.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"

#include <limits>

namespace standin {

namespace {

constexpr const char* NO_GOVERNOR = "Du hast in keinem laufenden Universum einen Gouverneur.";

} // namespace

// Every alliance call answers with the alliance record as the caller sees it
// afterwards, so the client may rebuild from it without another load.
void ApiRoutes::_add_alliance_routes()
{
    _add("GET", "alliance", true, [this](Call& c) {
        const Player* me = _active_player(c.account);
        // Null when the account has no governor with a planet in a universe that is still running.
        if (!me)
            return fail(404, QString::fromUtf8(NO_GOVERNOR));
        return ok(AllianceRecords::view(_world, *me));
    });

    _add("POST", "alliances", true, [this](Call& c) {
        Player* me = _active_player(c.account);
        if (!me)
            return fail(404, QString::fromUtf8(NO_GOVERNOR));
        Fields f(c.body);
        const auto tag = f.text("tag");
        const auto name = f.text("name");
        const auto description = f.text("description", false);
        if (f.error)
            return fail(*f.error);
        // The description is optional and reaches the world as an empty string when left out.
        if (Outcome no = _world.found_alliance(*me, *tag, *name, description.value_or(QString())))
            return fail(*no);
        return ok(AllianceRecords::view(_world, *me));
    });

    _add("POST", "alliances/#/join", true, [this](Call& c) {
        Player* me = _active_player(c.account);
        if (!me)
            return fail(404, QString::fromUtf8(NO_GOVERNOR));
        // ids[0] exists and is positive, because the "#" in the pattern matched before this
        // handler was called.
        if (Outcome no = _world.join_alliance(*me, c.ids[0]))
            return fail(*no);
        return ok(AllianceRecords::view(_world, *me));
    });

    _add("POST", "alliance/leave", true, [this](Call& c) {
        Player* me = _active_player(c.account);
        if (!me)
            return fail(404, QString::fromUtf8(NO_GOVERNOR));
        if (Outcome no = _world.leave_alliance(*me))
            return fail(*no);
        return ok(AllianceRecords::view(_world, *me));
    });

    _add("POST", "alliance/kick", true, [this](Call& c) {
        Player* me = _active_player(c.account);
        if (!me)
            return fail(404, QString::fromUtf8(NO_GOVERNOR));
        Fields f(c.body);
        const auto member = f.whole("playerId");
        if (f.error)
            return fail(*f.error);
        // An id that does not fit becomes 0 instead of wrapping: with a 32-bit int, 4294967298
        // would turn into 2 and name a different governor. Turning down the 0 is left to
        // remove_member.
        const int id = *member > 0 && *member <= std::numeric_limits<int>::max() ? int(*member) : 0;
        if (Outcome no = _world.remove_member(*me, id))
            return fail(*no);
        return ok(AllianceRecords::view(_world, *me));
    });

    // The donor is the governor of the named planet; amounts missing count as 0.
    _add("POST", "alliance/projects/*/contribute", true, [this](Call& c) {
        Fields f(c.body);
        const auto planet_id = f.whole("planetId");
        const auto ore = f.whole("ore", false);
        const auto silicon = f.whole("silicon", false);
        const auto helium = f.whole("helium", false);
        if (f.error)
            return fail(*f.error);
        // The lookup takes the caller's account as well as the id.
        Planet* from = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max() ? _own_planet(c, int(*planet_id))
                                                                                       : nullptr;
        if (!from)
            return fail(404, QString::fromUtf8(NO_PLANET));
        // Taken from the planet and not from _active_player, since an account can have governors
        // in several universes and the planet settles which one is giving.
        Player& donor = *_world.player(from->player_id);
        const Resources offer{double(ore.value_or(0)), double(silicon.value_or(0)), double(helium.value_or(0))};
        bool complete = false;
        Resources taken;
        // Both out parameters are read only after success. The answer reports what was taken,
        // which is kept apart from what was offered.
        if (Outcome no = _world.fund_project(donor, *from, c.names[0], offer, &complete, &taken))
            return fail(*no);
        // Built after the funding so that it shows the new state; the two extra keys are then
        // added to the same object.
        Json answer = AllianceRecords::view(_world, donor);
        answer["complete"] = complete;
        answer["taken"] = taken.rounded().to_json();
        return ok(std::move(answer));
    });
}

} // namespace standin
