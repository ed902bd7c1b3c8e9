// Fleets on their way to a planet: hostile fleets announced, and their arrival.

#include "world/world.h"

#include "world/world_internal.h"

#include <algorithm>

namespace standin {

void World::schedule_incoming(Planet& target, const QString& mission, const QString& owner, int64_t ships,
                              double seconds)
{
    const Universe& u = universe_of(target);
    Incoming fleet;
    fleet.id = _next_incoming++;
    fleet.mission = mission;
    fleet.owner = owner;
    fleet.origin = QStringLiteral("%1:%2:%3").arg(1 + target.sector % u.sectors).arg(1 + (target.system * 7) % u.systems).arg(8);
    fleet.target_planet = target.id;
    fleet.ship_count = ships;
    fleet.arrives = _now + to_millis(std::max(1.0, seconds));
    _incoming.push_back(fleet);
    _push(target.player_id, Json{{"type", "incoming"}, {"mission", mission.toStdString()}, {"planetId", target.id}});
}

void World::_land_incoming(size_t index)
{
    // The stand-in has no combat: the fleet reaches its target, finds it
    // guarded and turns away. The player's view refreshes on the event.
    const Incoming fleet = _incoming[index];
    _incoming.erase(_incoming.begin() + std::ptrdiff_t(index));
    if (const Planet* target = planet(fleet.target_planet))
        _push(target->player_id, Json{{"type", "fleet"}, {"planetId", target->id}});
}

} // namespace standin
