#pragma once
// The orbital station's tools: the sensor phalanx and the jump gate, each a
// sheet opened from the overview's station panel (and the phalanx also from
// the galaxy, for the system it shows).

#include <cstdint>
#include <optional>

class JumpSheet;
class PhalanxSheet;

namespace StationUi {

// Opens the sheet "Sensorphalanx" for the current planet with the spinner on
// `system` (none or 0: the home system), pulled into the phalanx's range.
// Without a phalanx on the current planet it opens nothing and says so in an
// error toast. Returns the sheet's content, or null.
PhalanxSheet* open_phalanx(std::optional<int64_t> system = std::nullopt);
// Opens the sheet "Sprungtor" for the current planet, or, without a jump
// gate there, says so in an error toast. Returns the sheet's content, or null.
JumpSheet* open_jump();

} // namespace StationUi
