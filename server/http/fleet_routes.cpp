/*
 * Previews, launches and recalls fleets. Preview and launch share read_order, which turns the body
 * into a planet id and a FleetOrder, and both then look up the origin among the caller's planets
 * before asking the world. They differ in the last step, plan_fleet or launch_fleet, and in how a
 * refusal is sent.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "time_text.h"
#include "world/planet_state.h"

#include <limits>

namespace standin {

namespace {

// The planet id stays outside the order because the routes must first resolve it to a planet of
// the caller.
struct ReadOrder {
    int planet_id = 0;
    FleetOrder order;
};

// The fleet order of the dispatch form; ranges are the world's to check.
std::optional<Refusal> read_order(const Json& body, ReadOrder& out)
{
    Fields f(body);
    const auto origin = f.whole("originPlanetId");
    const auto mission = f.text("mission");
    if (f.error)
        return f.error;
    // An id outside the int range becomes 0 and not a wrapped number: 4294967297 would otherwise
    // turn into 1.
    out.planet_id = *origin > 0 && *origin <= std::numeric_limits<int>::max() ? int(*origin) : 0;
    out.order.mission = *mission;

    // Gives null for a missing key and for a value of another type alike. The pointer leads into
    // body, so it must not outlive it.
    auto object = [&body](const char* key) -> const Json* {
        auto it = body.find(key);
        return it != body.end() && it->is_object() ? &*it : nullptr;
    };
    const Json* target = object("target");
    if (!target)
        return Refusal{400, QStringLiteral("Das Feld „target“ muss ein Objekt mit sector, system und position sein.")};
    Fields t(*target);
    const auto sector = t.whole("sector");
    const auto system = t.whole("system");
    const auto position = t.whole("position");
    if (t.error)
        return t.error;
    out.order.sector = *sector;
    out.order.system = *system;
    out.order.position = *position;

    if (auto bad = read_ships(body, out.order.ships))
        return bad;

    // Missing or null cargo leaves the order's default. contains() has to come first, as [] on a
    // const object must not be used with an absent key.
    if (body.contains("cargo") && !body["cargo"].is_null()) {
        const Json* cargo = object("cargo");
        if (!cargo)
            return Refusal{400, QStringLiteral("Das Feld „cargo“ muss ein Objekt sein.")};
        Fields c(*cargo);
        const auto ore = c.whole("ore", false);
        const auto silicon = c.whole("silicon", false);
        const auto helium = c.whole("helium", false);
        if (c.error)
            return c.error;
        // With only ore 100 given, the cargo is {100, 0, 0}.
        out.order.cargo = {double(ore.value_or(0)), double(silicon.value_or(0)), double(helium.value_or(0))};
    }
    return std::nullopt;
}

} // namespace

void ApiRoutes::_add_fleet_routes()
{
    // The preview answers every refusal with 200 and "ok": false, as the
    // dispatch form reads its reason from the answer's data.
    _add("POST", "fleets/preview", true, [this](Call& c) {
        // Only the message survives here; the refusal's own status, such as 404, is dropped.
        auto no = [](const Refusal& r) { return ok(Json{{"ok", false}, {"message", s(r.message)}}); };
        ReadOrder read;
        if (auto bad = read_order(c.body, read))
            return no(*bad);
        Planet* origin = _own_planet(c, read.planet_id);
        if (!origin)
            return no(Refusal{404, QString::fromUtf8(NO_PLANET)});
        FleetPlan plan;
        if (Outcome refused = _world.plan_fleet(*origin, read.order, &plan))
            return no(*refused);
        return ok(Json{{"ok", true},
                       {"flightSeconds", plan.flight_seconds},
                       {"arriveAt", TimeText::iso_std(plan.arrives)},
                       {"returnAt", plan.returns ? Json(TimeText::iso_std(*plan.returns)) : Json(nullptr)},
                       {"fuel", plan.fuel},
                       {"speed", plan.speed}});
    });

    _add("POST", "fleets", true, [this](Call& c) {
        ReadOrder read;
        if (auto bad = read_order(c.body, read))
            return fail(*bad);
        Planet* origin = _own_planet(c, read.planet_id);
        if (!origin)
            return fail(404, QString::fromUtf8(NO_PLANET));
        // The launch runs before _planet_answer is entered, which receives its outcome and so
        // deals with a refusal too.
        return _planet_answer(*origin, _world.launch_fleet(*origin, read.order));
    });

    _add("POST", "fleets/#/recall", true, [this](Call& c) {
        // A fleet counts as the caller's when it started from one of the caller's planets.
        Fleet* fleet = _world.fleet(c.ids[0]);
        // An unknown fleet and one from a foreign planet both end as a null origin, so the caller
        // gets the same 404 for either.
        Planet* origin = fleet ? _own_planet(c, fleet->origin_planet) : nullptr;
        if (!origin)
            return fail(404, QStringLiteral("Diese Flotte gibt es nicht."));
        return _planet_answer(*origin, _world.recall_fleet(*fleet));
    });
}

} // namespace standin
