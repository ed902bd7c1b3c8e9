/*
 * Answers with the record of one star system, named by sector and system in the query, as the
 * account's active governor sees it.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/galaxy.h"

namespace standin {

void ApiRoutes::_add_galaxy_routes()
{
    _add("GET", "galaxy", true, [this](Call& c) {
        bool sector_ok = false, system_ok = false;
        const qlonglong sector = c.request.query.queryItemValue(QStringLiteral("sector")).toLongLong(&sector_ok);
        const qlonglong system = c.request.query.queryItemValue(QStringLiteral("system")).toLongLong(&system_ok);
        // A missing parameter reads as an empty text, which fails to convert, so it gets the same
        // 400 as a word or a fraction.
        if (!sector_ok || !system_ok)
            return fail(400, QStringLiteral("Bitte gib Sektor und System als ganze Zahlen an."));
        const Player* viewer = _active_player(c.account);
        if (!viewer)
            return fail(404, QStringLiteral("Du hast in keinem laufenden Universum einen Gouverneur."));
        Json record;
        if (Outcome refused = Galaxy::system_record(_world, *viewer, sector, system, &record))
            return fail(*refused);
        return ok(std::move(record));
    });
}

} // namespace standin
