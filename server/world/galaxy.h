#pragma once
// The galaxy as one governor sees it: a system's positions with the planets,
// their owners and the debris and anomalies there, and the fleet movements a
// phalanx scan found. Of another governor only what anyone may see is shown:
// names, points, the station, vacation mode and the bounty on their head;
// never stock, levels or ships.

#include "world/world.h"

#include "base/json.h"

#include <vector>

namespace standin {

namespace Galaxy {

// The positions 1 to 15 of a system (the expanses beyond have no slot: the
// client offers them itself). A system outside the sector is pulled to its
// nearer end, and `system` names the one shown; a sector outside the
// universe is refused.
Outcome system_record(const World& world, const Player& viewer, int64_t sector, int64_t system, Json* out);

// The phalanx's answer: the system scanned and what it saw of each fleet.
Json scan_record(int system, const std::vector<const Fleet*>& fleets);

} // namespace Galaxy

} // namespace standin
