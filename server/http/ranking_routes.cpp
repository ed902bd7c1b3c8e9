#include "http/api_routes.h"

#include "http/route_helpers.h"

namespace standin {

void ApiRoutes::_add_ranking_routes()
{
    _add("GET", "ranking", true, [this](Call& c) {
        const Player* me = _active_player(c.account);
        if (!me)
            return fail(404, QStringLiteral("Du hast in keinem laufenden Universum einen Gouverneur."));
        return ok(AllianceRecords::ranking(_world, *me));
    });
}

} // namespace standin
