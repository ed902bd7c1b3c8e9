// The orbital station's tools: the sensor phalanx, which sees fleet movements
// in nearby systems for a helium fee, and the jump gate, which moves ships
// between two gates at once and then rests.

#include "world/world.h"

#include "world/fleet_rules.h"
#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace standin {

namespace {

QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

const QString PHALANX = QStringLiteral("sensorPhalanx");
const QString GATE = QStringLiteral("jumpGate");

// When a fleet is next due: at its target, or home again; a holding one waits.
std::optional<Millis> due_of(const Fleet& f)
{
    switch (f.status) {
    case FleetStatus::Outbound: return f.arrives;
    case FleetStatus::Returning: return f.returns;
    case FleetStatus::Holding: return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

Outcome World::phalanx_scan(Planet& p, int64_t system, std::vector<const Fleet*>* found)
{
    if (Outcome no = _can_order(p))
        return no;
    if (!p.station)
        return refuse(409, "Dieser Planet hat keine Orbitalstation.");
    const int level = p.level(PHALANX);
    if (level <= 0)
        return refuse(409, "Die Orbitalstation dieses Planeten hat keine Sensorphalanx.");
    const Universe& u = universe_of(p);
    if (system < 1 || system > u.systems)
        return refuse(400, "Dieses System gibt es nicht.");
    const int range = Rules::phalanx_range(level);
    const int lowest = std::max(1, p.system - range);
    const int highest = std::min(u.systems, p.system + range);
    if (system < lowest || system > highest)
        return Refusal{409, QStringLiteral("Die Phalanx reicht nur von System %1 bis %2.").arg(lowest).arg(highest)};
    settle(p);
    if (p.stock.helium < Rules::PHALANX_COST)
        return Refusal{409, QStringLiteral("Nicht genug Helium-3: ein Scan kostet %1.").arg(whole(Rules::PHALANX_COST))};
    p.stock.helium -= Rules::PHALANX_COST;

    if (!found)
        return std::nullopt;
    auto lies_here = [&](const Coords& at) { return at.sector == p.sector && at.system == system; };
    found->clear();
    for (const auto& [id, f] : _fleets)
        if (f.universe_id == u.id && (lies_here(f.origin) || lies_here(f.target)))
            found->push_back(&f);
    // The next due first; a fleet waiting at its target has no moment and comes last.
    std::stable_sort(found->begin(), found->end(), [](const Fleet* a, const Fleet* b) {
        return due_of(*a).value_or(std::numeric_limits<Millis>::max())
               < due_of(*b).value_or(std::numeric_limits<Millis>::max());
    });
    return std::nullopt;
}

Outcome World::jump(Planet& from, int64_t target_planet, const Ships& ships)
{
    if (Outcome no = _can_order(from))
        return no;
    if (!from.station || from.level(GATE) <= 0)
        return refuse(409, "Dieser Planet hat kein Sprungtor.");
    // Another governor's planet is answered like one that does not exist.
    Planet* to = target_planet > 0 && target_planet <= std::numeric_limits<int>::max() ? planet(int(target_planet))
                                                                                         : nullptr;
    if (!to || to->player_id != from.player_id)
        return refuse(404, "Diesen Zielplaneten gibt es nicht.");
    if (to->id == from.id)
        return refuse(409, "Das Ziel ist der Startplanet.");
    if (!to->station || to->level(GATE) <= 0)
        return refuse(409, "Der Zielplanet hat kein Sprungtor.");
    if (from.jump_ready > _now)
        return refuse(409, "Das Sprungtor dieses Planeten lädt noch.");
    if (to->jump_ready > _now)
        return refuse(409, "Das Sprungtor des Zielplaneten lädt noch.");
    Ships moving;
    if (Outcome no = FleetRules::ships_from(from, ships, &moving))
        return no;

    for (const auto& [type, count] : moving) {
        from.units[type] -= count;
        to->units[type] += count;
    }
    const Millis ready = _now + to_millis(Rules::jump_cooldown_seconds(universe_of(from).speed));
    from.jump_ready = ready;
    to->jump_ready = ready;
    return std::nullopt;
}

} // namespace standin
