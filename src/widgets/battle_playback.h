#pragma once
// The battle playback: a combat report's rounds replayed in a sheet, drawn
// by the client from the report alone (it simulates nothing).

#include "base/json.h"

#include <QString>

namespace BattlePlayback {

constexpr double FAST = 3.0;
constexpr double NORMAL = 1.0;

// Opens a full sheet "Kampf um <planet>" over whatever is open (closing it
// returns there) with the playback of a combat report (the "data" of a
// combat message) and under it "Schneller" / "Normal", "Zum Ende" and
// "Nochmal". Anything but an object plays as an empty report.
void open(const Json& report);

// The faster button's text for a speed.
QString speed_text(double speed);

} // namespace BattlePlayback
