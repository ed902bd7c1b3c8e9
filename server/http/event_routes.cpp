/*
 * Answers with the events as seen by the account's active governor, or with 404 when the account
 * has none in a running universe.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/event_records.h"

namespace standin {

void ApiRoutes::_add_event_routes()
{
    _add("GET", "events", true, [this](Call& c) {
        const Player* viewer = _active_player(c.account);
        if (!viewer)
            return fail(404, QStringLiteral("Du hast in keinem laufenden Universum einen Gouverneur."));
        return ok(EventRecords::events(_world, *viewer));
    });
}

} // namespace standin
