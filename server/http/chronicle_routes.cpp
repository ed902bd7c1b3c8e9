#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/planet_state.h"

namespace standin {

void ApiRoutes::_add_chronicle_routes()
{
    _add("GET", "chronicle", true, [this](Call& c) {
        Json entries = Json::array();
        const Player* player = _active_player(c.account);
        if (player) {
            bool number = false;
            const int before = c.request.query.queryItemValue(QStringLiteral("before")).toInt(&number);
            const auto& all = _world.universe(player->universe_id)->chronicle;
            for (auto it = all.rbegin(); it != all.rend() && entries.size() < 40; ++it)
                if (!number || it->id < before)
                    entries.push_back(PlanetState::chronicle_entry(*it));
        }
        return ok(Json{{"entries", entries}});
    });
}

} // namespace standin
