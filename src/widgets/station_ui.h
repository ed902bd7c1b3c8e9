#pragma once
// The orbital station's tools: the sensor phalanx and the jump gate, each a
// sheet opened from the overview and the galaxy.

#include <cstdint>
#include <optional>

namespace StationUi {

// The sheets are built together with the galaxy; until then these entry
// points open nothing, as a goto of a screen that does not exist yet
// changes nothing.
void open_phalanx(std::optional<int64_t> system = std::nullopt);
void open_jump();

} // namespace StationUi
