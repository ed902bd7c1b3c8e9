#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/planet_state.h"

#include <algorithm>
#include <iterator>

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
            // Entries are kept in the order of their moments, which ids need not
            // follow, so an older page starts after the named entry itself.
            auto from = all.rbegin();
            if (number) {
                auto held = std::find_if(all.begin(), all.end(), [&](const ChronicleEntry& e) { return e.id == before; });
                from = held == all.end() ? all.rend() : std::make_reverse_iterator(held);
            }
            for (auto it = from; it != all.rend() && entries.size() < 40; ++it)
                entries.push_back(PlanetState::chronicle_entry(*it));
        }
        return ok(Json{{"entries", entries}});
    });
}

} // namespace standin
