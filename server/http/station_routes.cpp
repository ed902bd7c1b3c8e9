/*
 * Registers the two station orders of a planet, the phalanx scan and the jump. Both look up the
 * caller's planet first, then read the body, then ask the world, and the first failure is the
 * answer.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/galaxy.h"

namespace standin {

void ApiRoutes::_add_station_routes()
{
    // The scan's answer is the record of what it saw; the client fetches the
    // planet state (with the fee paid) itself.
    _add("POST", "planets/#/phalanx", true, [this](Call& c) {
        Planet* p = _own_planet(c, c.ids[0]);
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        Fields f(c.body);
        const auto system = f.whole("system");
        if (f.error)
            return fail(*f.error);
        std::vector<const Fleet*> found;
        // The scan hands its fleets back through found, which is read only when no refusal came
        // back.
        if (Outcome refused = _world.phalanx_scan(*p, *system, &found))
            return fail(*refused);
        return ok(Galaxy::scan_record(int(*system), found));
    });

    _add("POST", "planets/#/jump", true, [this](Call& c) {
        Planet* p = _own_planet(c, c.ids[0]);
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        Fields f(c.body);
        const auto target = f.whole("targetPlanetId");
        if (f.error)
            return fail(*f.error);
        Ships ships;
        // The ships are read in full before the jump, so one bad count stops the whole order.
        if (auto bad = read_ships(c.body, ships))
            return fail(*bad);
        // The state sent back is that of the planet in the path, not of the target.
        return _planet_answer(*p, _world.jump(*p, *target, ships));
    });
}

} // namespace standin
