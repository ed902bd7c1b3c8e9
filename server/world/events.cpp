// The clock of the universe's events: what is due next among anomalies dying
// out, bounties running out and the week's end, and running all of it in
// the world's order of events. The rules themselves are in anomalies.cpp,
// challenge.cpp and bounties.cpp.

#include "world/world.h"

#include <algorithm>
#include <limits>

namespace standin {

namespace {

// Any fixed value: the events draw from a generator of their own.
constexpr uint32_t EVENT_SEED_MIX = 0x9e3779b9u;

} // namespace

const UniverseEvents& World::events_of(int universe_id) const
{
    static const UniverseEvents none;
    auto it = _events.find(universe_id);
    return it == _events.end() ? none : it->second;
}

void World::_start_events()
{
    _event_rng.seed(_config.seed ^ EVENT_SEED_MIX);
    for (auto& [id, u] : _universes) {
        _events[id]; // a season that is over keeps an empty record
        if (_seasons_closed.count(id) || ended(u))
            continue;
        _start_challenge_week(u, _now);
        _spawn_anomalies(u);
    }
}

Millis World::_events_due() const
{
    Millis due = std::numeric_limits<Millis>::max();
    for (const auto& [id, events] : _events) {
        for (const Anomaly& a : events.anomalies)
            due = std::min(due, a.expires);
        for (const Bounty& b : events.bounties)
            due = std::min(due, b.expires);
        if (events.challenge.open)
            due = std::min(due, challenge_end(events.challenge, _universes.at(id)));
    }
    return due;
}

void World::_run_events()
{
    for (auto& [id, events] : _events) {
        Universe& u = _universes.at(id);
        const auto gone = std::erase_if(events.anomalies, [this](const Anomaly& a) { return a.expires <= _now; });
        if (gone > 0)
            _spawn_anomalies(u);

        std::vector<Bounty> expired;
        for (const Bounty& b : events.bounties)
            if (b.expires <= _now)
                expired.push_back(b);
        std::erase_if(events.bounties, [this](const Bounty& b) { return b.expires <= _now; });
        for (const Bounty& b : expired)
            _bounty_expires(b);

        if (events.challenge.open && challenge_end(events.challenge, u) <= _now)
            _end_challenge_week(u);
    }
}

} // namespace standin
