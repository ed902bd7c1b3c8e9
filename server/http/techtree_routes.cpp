#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/techtree.h"

namespace standin {

void ApiRoutes::_add_techtree_routes()
{
    _add("GET", "techtree", true, [this](Call& c) {
        bool number = false;
        const int id = c.request.query.queryItemValue(QStringLiteral("planetId")).toInt(&number);
        if (!number || id <= 0)
            return fail(400, QStringLiteral("Bitte gib einen gültigen Planeten an."));
        // Only the caller's own planets: the tree tells their levels and units.
        const Planet* planet = _own_planet(c, id);
        if (!planet)
            return fail(404, QString::fromUtf8(NO_PLANET));
        return ok(Json{{"nodes", Techtree::nodes(_world, *planet)}});
    });
}

} // namespace standin
