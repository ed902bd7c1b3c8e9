#pragma once
// The events and bounties answers as one governor sees them: the universe's
// armada with the defenders' shared goal, the weekly challenge with its
// leaderboard, the active anomalies, and the wanted list with its terms.

#include "world/world.h"

#include "base/json.h"

namespace standin {

namespace EventRecords {

// {"armada", "challenge", "anomalies"} of the viewer's universe.
Json events(const World& world, const Player& viewer);
// {"bounties", "claimShare", "minTotal", "days"}: one record per wanted governor, the highest total first.
Json bounties(const World& world, const Player& viewer);
// An anomaly as a galaxy slot shows it: what it holds and when it dies out.
Json anomaly_slot(const Anomaly& a);

} // namespace EventRecords

} // namespace standin
