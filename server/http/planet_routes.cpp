/*
 * Registers the routes on one planet: reading its state and giving it orders. The path's first id
 * is looked up with _own_planet, so a planet that isn't found among the caller's gets a 404 before
 * the body is looked at. An order then reads its fields, runs one World call and hands the Outcome
 * to _planet_answer. A malformed body is refused before that World call.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/planet_state.h"

#include <limits>
#include <map>

namespace standin {

void ApiRoutes::_add_planet_routes()
{
    _add("GET", "planets/#", true, [this](Call& c) {
        Planet* p = _own_planet(c, c.ids[0]);
        return p ? ok(PlanetState::build(_world, *p)) : fail(404, QString::fromUtf8(NO_PLANET));
    });

    // Every order on a planet: find it among the caller's, run, answer with the new state.
    auto order = [this](const char* method, const char* pattern, std::function<Outcome(Call&, Planet&)> run) {
        // The stored handler runs long after this function has returned, so run is copied into it;
        // a reference would dangle.
        _add(method, pattern, true, [this, run](Call& c) {
            Planet* p = _own_planet(c, c.ids[0]);
            if (!p)
                return fail(404, QString::fromUtf8(NO_PLANET));
            return _planet_answer(*p, run(c, *p));
        });
    };

    order("POST", "planets/#/rename", [this](Call& c, Planet& p) -> Outcome {
        Fields f(c.body);
        const auto name = f.text("name");
        if (f.error)
            return f.error;
        return _world.rename(p, *name);
    });
    order("POST", "planets/#/buildings/*/upgrade",
          [this](Call& c, Planet& p) { return _world.upgrade(p, c.names[0]); });
    order("POST", "planets/#/buildings/cancel", [this](Call&, Planet& p) { return _world.cancel_build(p); });
    order("POST", "planets/#/research/*", [this](Call& c, Planet& p) { return _world.start_research(p, c.names[0]); });
    order("POST", "planets/#/research-cancel", [this](Call&, Planet& p) { return _world.cancel_research(p); });
    order("POST", "planets/#/shipyard", [this](Call& c, Planet& p) -> Outcome {
        Fields f(c.body);
        const auto type = f.text("type");
        const auto count = f.whole("count");
        // One check covers both reads: Fields keeps the first error and yields nothing after it,
        // so without an error type and count are both filled.
        if (f.error)
            return f.error;
        return _world.order_units(p, *type, *count);
    });
    order("POST", "planets/#/specialization", [this](Call& c, Planet& p) -> Outcome {
        Fields f(c.body);
        const auto type = f.text("type");
        if (f.error)
            return f.error;
        return _world.choose_specialization(p, *type);
    });
    order("POST", "planets/#/power", [this](Call& c, Planet& p) -> Outcome {
        // {"oreMine": 50, ...}: one entry per slider, or all of them.
        std::map<QString, int> percent;
        for (auto it = c.body.begin(); it != c.body.end(); ++it) {
            Fields f(c.body);
            const auto value = f.whole(it.key().c_str());
            if (f.error)
                return f.error;
            // The test guards the narrowing to int: 4294967346 would otherwise arrive as 50. A
            // value such as -5 or 150 passes here and goes on to set_power.
            if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
                return Refusal{400, QStringLiteral("Die Leistung muss zwischen 0 und 100 % liegen.")};
            percent[QString::fromStdString(it.key())] = int(*value);
        }
        // An empty body object runs the loop zero times and is refused here rather than sent on as
        // an order without sliders.
        if (percent.empty())
            return Refusal{400, QStringLiteral("Es wurde keine Leistung angegeben.")};
        return _world.set_power(p, percent);
    });
}

} // namespace standin
