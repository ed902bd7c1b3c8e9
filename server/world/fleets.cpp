// Fleets: the checks of an order, the launch, the recall, and the flights
// there and back on the server clock. What a fleet does at its target is in
// missions.cpp; the rules of flying in fleet_rules.cpp.

#include "world/world.h"

#include "world/fleet_rules.h"
#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// Rounds to the nearest whole number, halves away from zero, and groups thousands the German way:
// 12345.6 becomes "12.346".
QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

bool is(const QString& mission, const char* id) { return mission == QLatin1String(id); }

// The ships of a pirate fleet: fighters with some cargo room for the loot, or probes.
Ships pirate_ships(const QString& mission, int64_t count)
{
    if (is(mission, "espionage"))
        return {{QStringLiteral("probe"), count}};
    Ships ships;
    // Integer division drops fractions and the light fighters take the remainder, so the parts add
    // up to count again: 10 gives 2 heavy, 2 cargo and 6 light, while 3 gives only 3 light. Types
    // that come to zero get no entry in the map.
    const int64_t heavy = count / 4, cargo = count / 5;
    ships[QStringLiteral("lightFighter")] = count - heavy - cargo;
    if (heavy > 0)
        ships[QStringLiteral("heavyFighter")] = heavy;
    if (cargo > 0)
        ships[QStringLiteral("smallCargo")] = cargo;
    return ships;
}

} // namespace

// Null for an unknown id. The pointer leads into _fleets, so it is valid only until that entry is
// erased, which both _fleet_arrives and _fleet_returns can do.
Fleet* World::fleet(int id)
{
    auto it = _fleets.find(id);
    return it == _fleets.end() ? nullptr : &it->second;
}

// Fleets in any status count, so a slot is freed only when the entry leaves _fleets, not when the
// fleet turns back.
int World::fleets_used(const Player& player) const
{
    return int(std::count_if(_fleets.begin(), _fleets.end(),
                             [&](const auto& e) { return e.second.player_id == player.id; }));
}

// Changes nothing in the world: the first check that fails returns its refusal, and an empty
// Outcome means the order may fly. The plan is filled only after every check has passed, so after
// a refusal it holds nothing usable.
Outcome World::plan_fleet(const Planet& origin, const FleetOrder& order, FleetPlan* plan) const
{
    const QString& mission = order.mission;
    if (!FleetRules::known_mission(mission))
        return refuse(400, "Diesen Auftrag gibt es nicht.");
    if (Outcome no = _can_order(origin))
        return no;
    const Player& owner = _players.at(origin.player_id);
    const Universe& u = universe_of(origin);

    Ships ships;
    if (Outcome no = FleetRules::ships_from(origin, order.ships, &ships))
        return no;

    // The bounds are tested on the order's own numbers, before the casts to int below, so that an
    // oversized value cannot shrink into a valid coordinate.
    if (order.sector < 1 || order.sector > u.sectors || order.system < 1 || order.system > u.systems
        || order.position < 1 || order.position > FleetRules::EXPANSES)
        return refuse(400, "Das Ziel liegt außerhalb des Universums.");
    const Coords target{int(order.sector), int(order.system), int(order.position)};
    const bool expedition = is(mission, "expedition");
    // This check and the next tie the expanses and expeditions together in both directions; past
    // them, one never occurs without the other.
    if (target.position == FleetRules::EXPANSES && !expedition)
        return refuse(409, "In die unbekannten Weiten (Position 16) fliegen nur Expeditionen.");
    if (expedition && target.position != FleetRules::EXPANSES)
        return refuse(409, "Expeditionen fliegen nur in die unbekannten Weiten (Position 16).");
    if (is(mission, "anomaly") && !anomaly_at(u.id, target))
        return refuse(409, "An diesem Ziel ist keine Anomalie. Die aktiven Anomalien stehen unter „Ereignisse“.");

    // Null when the position is empty. own is then false, which lets the deploy check below cover
    // an empty position as well.
    const Planet* there = planet_at(u.id, target);
    const bool own = there && there->player_id == owner.id;
    if (there && there->id == origin.id)
        return refuse(409, "Das Ziel ist der Startplanet.");
    // True when the fleet consists of this single type; probes with one fighter among them make
    // two entries and fail.
    auto only = [&ships](const char* type) { return ships.size() == 1 && ships.count(QString::fromLatin1(type)); };
    // The attack branch below reads there->player_id without testing there, so it depends on this
    // check coming first.
    if (is(mission, "attack") || is(mission, "espionage") || is(mission, "transport")) {
        if (!there)
            return refuse(409, "An diesem Ziel gibt es keinen Planeten.");
    }
    if (is(mission, "attack")) {
        if (own)
            return refuse(409, "Eigene Planeten kannst du nicht angreifen.");
        if (_players.at(there->player_id).vacation_since)
            return refuse(409, "Dieser Gouverneur ist im Urlaubsmodus und kann nicht angegriffen werden.");
        // The first half matters: without it, two governors who both have no alliance would
        // compare as equal and count as allies.
        if (owner.alliance_id && owner.alliance_id == _players.at(there->player_id).alliance_id)
            return refuse(409, "Mitglieder deiner Allianz kannst du nicht angreifen.");
    } else if (is(mission, "espionage")) {
        if (own)
            return refuse(409, "Eigene Planeten musst du nicht ausspionieren.");
        if (!only("probe"))
            return refuse(409, "Zum Spionieren fliegen nur Spionagesonden.");
    } else if (is(mission, "deploy")) {
        if (!own)
            return refuse(409, "Stationieren kannst du Schiffe nur auf eigenen Planeten.");
    } else if (is(mission, "colonize")) {
        if (there)
            return refuse(409, "Diese Position ist schon besiedelt.");
        if (!ships.count(QStringLiteral("colonyShip")))
            return refuse(409, "Zum Kolonisieren braucht die Flotte ein Kolonieschiff.");
        // Colony ships still on their way out reserve a place under the planet limit. With a limit
        // of 3, two planets and one such fleet give 2 + 1 >= 3, so another is refused; otherwise
        // several launched together could overshoot the limit.
        const int64_t settling = std::count_if(_fleets.begin(), _fleets.end(), [&](const auto& e) {
            return e.second.player_id == owner.id && is(e.second.mission, "colonize")
                   && e.second.status == FleetStatus::Outbound;
        });
        if (int64_t(owner.planets.size()) + settling >= Rules::max_planets(owner.level(QStringLiteral("astrophysics"))))
            return refuse(409, "Für einen weiteren Planeten fehlt dir Astrophysik.");
    } else if (is(mission, "recycle")) {
        if (!only("recycler"))
            return refuse(409, "Zum Bergen fliegen nur Recycler.");
        if (!u.debris.count(target))
            return refuse(409, "An diesem Ziel gibt es kein Wrackfeld.");
    }

    const Resources& cargo = order.cargo;
    // launch_fleet subtracts the cargo from the stock, so a negative load would add resources to
    // the planet.
    if (cargo.ore < 0 || cargo.silicon < 0 || cargo.helium < 0)
        return refuse(400, "Die Ladung darf nicht negativ sein.");
    const double capacity = FleetRules::cargo_capacity(ships);
    if (cargo.total() > capacity)
        return Refusal{409, QStringLiteral("Die Ladung passt nicht in die Schiffe (Laderaum %1).").arg(whole(capacity))};
    const double distance = FleetRules::distance(origin.at(), target);
    // The bonus is a share on top of the base speed: 0.1 makes the fleet 1.1 times as fast. It
    // shortens the flight but leaves the fuel alone, which is worked out from ships and distance.
    const double speed = FleetRules::fleet_speed(ships, owner.research) * (1.0 + project_bonus(owner, QStringLiteral("navNet")));
    const double seconds = FleetRules::flight_seconds(distance, speed, u.speed);
    const double fuel = FleetRules::fuel(ships, distance);
    // The planet is const here and cannot be settled, so its stock is worked out for the current
    // moment instead of being read from origin.stock.
    const Resources stock = stock_at(origin, _now);
    if (cargo.ore > stock.ore || cargo.silicon > stock.silicon || cargo.helium > stock.helium)
        return refuse(409, "Für diese Ladung reichen die Rohstoffe auf dem Planeten nicht.");
    // Cargo and fuel draw on the same helium. With 1000 in stock, a cargo of 900 passes the check
    // above, but a fuel need of 150 brings the sum to 1050 and the order is refused.
    if (cargo.helium + fuel > stock.helium)
        return Refusal{409, QStringLiteral("Nicht genug Helium-3: der Flug braucht %1 als Treibstoff.").arg(whole(fuel))};
    if (fleets_used(owner) >= Rules::max_fleets(owner.level(QStringLiteral("computerTech"))))
        return refuse(409, "Alle Flottenslots sind belegt. Mehr Slots gibt es mit Computertechnik.");

    // A caller who only wants to know whether the order is allowed can pass null.
    if (plan) {
        plan->flight_seconds = seconds;
        plan->speed = speed;
        plan->fuel = fuel;
        plan->arrives = _now + to_millis(seconds);
        // The way back is planned as long as the way out, with no time spent at the target. A
        // mission that does not return home gets no return time.
        plan->returns = FleetRules::returns_home(mission) ? std::optional<Millis>(plan->arrives + to_millis(seconds))
                                                          : std::nullopt;
    }
    return std::nullopt;
}

// Runs all of plan_fleet's checks first, so a refused order leaves planet and fleets untouched.
// After that nothing can refuse any more: ships, cargo and fuel leave the planet and the fleet is
// entered in _fleets. fleet_id may be null.
Outcome World::launch_fleet(Planet& origin, const FleetOrder& order, int* fleet_id)
{
    FleetPlan plan;
    if (Outcome no = plan_fleet(origin, order, &plan))
        return no;
    const Player& owner = _players.at(origin.player_id);
    // Brings the stored stock up to the current time before anything is taken from it; the plan
    // was checked against that same moment.
    settle(origin);
    Fleet f;
    f.id = _next_fleet++;
    f.player_id = owner.id;
    f.owner = owner.name;
    f.mission = order.mission;
    f.origin_planet = origin.id;
    f.origin = origin.at();
    f.universe_id = owner.universe_id;
    f.target = {int(order.sector), int(order.system), int(order.position)};
    const Planet* there = planet_at(f.universe_id, f.target);
    // 0 stands for a target without a planet, as when colonizing.
    f.target_planet = there ? there->id : 0;
    f.departs = _now;
    f.arrives = plan.arrives;
    f.returns = plan.returns;
    // Entries of zero or less are skipped, so they neither enter the fleet nor change the planet's
    // units.
    for (const auto& [type, count] : order.ships)
        if (count > 0) {
            f.ships[type] = count;
            origin.units[type] -= count;
        }
    f.cargo = order.cargo;
    origin.stock -= order.cargo;
    // The fuel for the whole flight is paid at launch and is not part of the cargo, so no later
    // step gives it back.
    origin.stock.helium -= plan.fuel;
    _fleets[f.id] = f;
    if (fleet_id)
        *fleet_id = f.id;
    // The client's incoming alert speaks of attackers and probes; a delivery
    // only needs the target's view refreshed.
    if (there && there->player_id != owner.id) {
        if (is(f.mission, "attack") || is(f.mission, "espionage"))
            _push(there->player_id,
                  Json{{"type", "incoming"}, {"mission", f.mission.toStdString()}, {"planetId", there->id}});
        else
            _push(there->player_id, Json{{"type", "fleet"}, {"planetId", there->id}});
    }
    return std::nullopt;
}

Outcome World::recall_fleet(Fleet& fleet)
{
    // A fleet whose arrival time has come counts as arrived even if its arrival has not been
    // handled yet. Origin 0 means there is no planet to fly back to.
    if (fleet.status != FleetStatus::Outbound || fleet.arrives <= _now || fleet.origin_planet == 0)
        return refuse(409, "Eine Flotte kann nur auf dem Hinflug zurückgerufen werden.");
    // The fuel is spent; the way back takes as long as the way out so far.
    const Millis flown = _now - fleet.departs;
    fleet.status = FleetStatus::Returning;
    fleet.arrives = _now; // the turning point, where the track starts back
    fleet.returns = _now + flown;
    if (const Planet* there = planet(fleet.target_planet); there && there->player_id != fleet.player_id)
        _push(there->player_id, Json{{"type", "fleet"}, {"planetId", there->id}});
    return std::nullopt;
}

// Enters a fleet flying at the target without the checks of plan_fleet and without taking ships
// from any planet. Returns the new fleet's id.
int World::schedule_incoming(Planet& target, const QString& mission, const QString& owner, int64_t ships,
                             double seconds)
{
    const Universe& u = universe_of(target);
    Fleet f;
    f.id = _next_fleet++;
    f.owner = owner;
    f.mission = mission;
    // The starting point is derived from the target, and the remainders keep it inside the
    // universe: with 9 sectors and 100 systems, a target at 9 and 20 gives sector 1 and system 41.
    // Nothing requires a planet to be there.
    f.origin = {1 + target.sector % u.sectors, 1 + (target.system * 7) % u.systems, 8};
    f.universe_id = u.id;
    f.target = target.at();
    f.target_planet = target.id;
    f.departs = _now;
    // At least one second, so that the arrival lies after the departure even for zero or negative
    // input.
    f.arrives = _now + to_millis(std::max(1.0, seconds));
    f.ships = pirate_ships(mission, ships);
    _fleets[f.id] = f;
    _push(target.player_id, Json{{"type", "incoming"}, {"mission", mission.toStdString()}, {"planetId", target.id}});
    return f.id;
}

// Ends the current leg at once, through the same handlers as a regular arrival or return. An
// unknown id or a fleet in another status is left alone.
void World::arrive_now(int fleet_id)
{
    Fleet* f = fleet(fleet_id);
    if (!f)
        return;
    if (f->status == FleetStatus::Outbound) {
        // Read before the times move. Departure and arrival shift together, so the flight keeps
        // its length and _fly_home still gets the full time for the way back.
        const Millis flight = f->flight();
        f->departs = _now - flight;
        f->arrives = _now;
        if (f->returns)
            f->returns = _now + flight;
        // The handler may erase the fleet, so f must not be used after this call.
        _fleet_arrives(*f);
    } else if (f->status == FleetStatus::Returning) {
        f->returns = _now;
        _fleet_returns(*f);
    }
}

void World::_fly_home(Fleet& fleet)
{
    // Counted from the current moment, not from the planned return, so time spent holding or a
    // late arrival does not shorten the way home.
    fleet.status = FleetStatus::Returning;
    fleet.returns = _now + fleet.flight();
}

void World::_fleet_arrives(Fleet& fleet)
{
    // Copied because the fleet may be erased further down, after which the reference is dead while
    // id, owner and origin are still needed.
    const QString mission = fleet.mission;
    const int id = fleet.id;
    const int owner = fleet.player_id;
    const int origin = fleet.origin_planet;
    // Looked up by coordinates on arrival, since the position may have been settled or emptied
    // during the flight. It can be null, and the mission handlers receive it as such.
    Planet* there = planet_at(fleet.universe_id, fleet.target);
    if (there)
        settle(*there);
    // A mission that none of the branches knows simply turns back.
    Next next = Next::Home;
    if (is(mission, "attack"))
        next = _attack(fleet, there);
    else if (is(mission, "espionage"))
        next = _spy(fleet, there);
    else if (is(mission, "transport"))
        next = _transport(fleet, there);
    else if (is(mission, "deploy"))
        next = _deploy(fleet, there);
    else if (is(mission, "colonize"))
        next = _colonize(fleet, there);
    else if (is(mission, "recycle"))
        next = _recycle(fleet);
    else if (is(mission, "expedition"))
        next = _expedition(fleet);
    else if (is(mission, "anomaly"))
        next = _anomaly(fleet);

    // Home sends the fleet back only if it has an origin and ships left; otherwise its entry is
    // erased, as it is for any other result except Hold. On Hold the entry stays in _fleets as the
    // handler left it.
    if (next == Next::Home && origin != 0 && fleet.ship_count() > 0)
        _fly_home(fleet);
    else if (next != Next::Hold)
        _fleets.erase(id);
    if (there && there->player_id != owner)
        _push(there->player_id, Json{{"type", "fleet"}, {"planetId", there->id}});
    if (origin != 0)
        _push(owner, Json{{"type", "fleet"}, {"planetId", origin}});
}

void World::_fleet_returns(Fleet& fleet)
{
    // The reference points into _fleets and dies with the erase, so the rest works on a copy.
    const Fleet back = fleet;
    _fleets.erase(fleet.id);
    Planet* home = planet(back.origin_planet);
    // The entry is already gone at this point: if the home planet no longer exists, ships and
    // cargo are lost with it.
    if (!home)
        return;
    // Settled before ships and cargo are added, so that the time up to now is reckoned with what
    // the planet had until then.
    settle(*home);
    for (const auto& [type, count] : back.ships)
        home->units[type] += count;
    home->stock += back.cargo;
    _push(back.player_id, Json{{"type", "fleet"}, {"planetId", home->id}});
}

} // namespace standin
