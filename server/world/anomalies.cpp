// Anomalies: vortices of resources on free positions of a running universe.
// The world keeps a few in each; one that dies out or is tapped is replaced
// at another place. The first fleet on an "anomaly" mission to reach one
// loads what fits, and the vortex collapses; a later one finds nothing.

#include "world/world.h"

#include "world/fleet_rules.h"
#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

constexpr size_t ACTIVE = 3;            // per running universe
constexpr double MIN_HOURS = 12.0;      // of game time, divided by the universe speed
constexpr double MAX_HOURS = 24.0;
constexpr double MIN_SECONDS = 60.0;    // so that even a very fast universe gives a fleet a chance
constexpr int ATTEMPTS = 1000;          // a crowded universe may have no free position left
constexpr int LAST_PLANET_POSITION = FleetRules::EXPANSES - 1;

QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

} // namespace

const Anomaly* World::add_anomaly(int universe_id, const Coords& at, const Resources& content, double seconds)
{
    const Universe* u = universe(universe_id);
    if (!u || at.sector < 1 || at.sector > u->sectors || at.system < 1 || at.system > u->systems || at.position < 1
        || at.position > LAST_PLANET_POSITION)
        return nullptr;
    if (planet_at(universe_id, at) || anomaly_at(universe_id, at))
        return nullptr;
    Anomaly a;
    a.id = _next_anomaly++;
    a.at = at;
    a.content = content.rounded();
    a.appears = _now;
    a.expires = _now + to_millis(std::max(1.0, seconds));
    std::vector<Anomaly>& list = _events[universe_id].anomalies;
    list.push_back(a);
    return &list.back();
}

const Anomaly* World::anomaly_at(int universe_id, const Coords& at) const
{
    auto it = _events.find(universe_id);
    if (it == _events.end())
        return nullptr;
    for (const Anomaly& a : it->second.anomalies)
        if (a.at == at && a.expires > _now)
            // A planet settled there since has scattered the vortex.
            return planet_at(universe_id, at) ? nullptr : &a;
    return nullptr;
}

void World::_spawn_anomalies(Universe& u)
{
    if (ended(u))
        return;
    std::vector<Anomaly>& list = _events[u.id].anomalies;
    // A planet settled on one has scattered it; another takes its place.
    std::erase_if(list, [&](const Anomaly& a) { return planet_at(u.id, a.at) != nullptr; });
    auto roll = [this](int lo, int hi) { return lo + int(_event_rng() % uint32_t(hi - lo + 1)); };
    for (int attempt = 0; list.size() < ACTIVE && attempt < ATTEMPTS; ++attempt) {
        const Coords at{roll(1, u.sectors), roll(1, u.systems), roll(1, LAST_PLANET_POSITION)};
        const double hours = MIN_HOURS + (MAX_HOURS - MIN_HOURS) * double(roll(0, 100)) / 100.0;
        const Resources content{100.0 * roll(30, 120), 100.0 * roll(20, 80), 100.0 * roll(5, 30)};
        add_anomaly(u.id, at, content, std::max(MIN_SECONDS, hours * 3600.0 / u.speed));
    }
}

World::Next World::_anomaly(Fleet& fleet)
{
    Universe& u = _universes.at(fleet.universe_id);
    const QString where = fleet.target.text();
    const Anomaly* found = anomaly_at(u.id, fleet.target);
    if (!found) {
        notify(fleet.player_id, QStringLiteral("fleet"), QStringLiteral("Anomalie bei [%1] erloschen").arg(where),
               QStringLiteral("Als die Flotte ankam, war die Anomalie schon fort. Sie kehrt zurück."),
               Json{{"collected", Resources{}.to_json()}});
        return Next::Home;
    }
    const double room = std::max(0.0, FleetRules::cargo_capacity(fleet.ships) - fleet.cargo.total());
    const Resources held = found->content;
    const Resources loaded = held.fitted(room);
    const int id = found->id;
    fleet.cargo += loaded;
    std::erase_if(_events[u.id].anomalies, [id](const Anomaly& a) { return a.id == id; });

    const QString name = fleet.owner;
    add_chronicle(u, QStringLiteral("anomaly"),
                  QStringLiteral("%1 hat bei [%2] eine Anomalie angezapft und %3 Rohstoffe geborgen.")
                      .arg(name, where, whole(loaded.total())));
    const QString body =
        loaded.total() >= held.total()
            ? QStringLiteral("Die Flotte hat den ganzen Wirbel geladen und kehrt heim.")
            : QStringLiteral("Die Flotte hat geladen, was Platz hatte (%1 von %2 Rohstoffen); der Rest ist verweht.")
                  .arg(whole(loaded.total()), whole(held.total()));
    notify(fleet.player_id, QStringLiteral("fleet"), QStringLiteral("Anomalie bei [%1] angezapft").arg(where), body,
           Json{{"collected", loaded.to_json()}});
    _spawn_anomalies(u);
    return Next::Home;
}

} // namespace standin
