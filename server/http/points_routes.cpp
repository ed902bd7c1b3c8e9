/*
 * Answers with the points record of the caller's governor in the universe named by the query's
 * universeId.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/points.h"

namespace standin {

void ApiRoutes::_add_points_routes()
{
    _add("GET", "points", true, [this](Call& c) {
        bool number = false;
        // A missing or non-numeric universeId leaves number false, so it gets the 400; a
        // well-formed id of an unknown universe gets the 404.
        const int id = c.request.query.queryItemValue(QStringLiteral("universeId")).toInt(&number);
        if (!number || id <= 0)
            return fail(400, QStringLiteral("Bitte gib ein gültiges Universum an."));
        if (!_world.universe(id))
            return fail(404, QStringLiteral("Dieses Universum gibt es nicht."));
        const Player* player = _world.player_of(c.account, id);
        if (!player)
            return fail(404, QStringLiteral("In diesem Universum hast du keinen Gouverneur."));
        return ok(Points::record_json(Points::of(_world, *player), player->points));
    });
}

} // namespace standin
