#pragma once
// Planet specialization: the overview's panel that shows the planet's chosen
// specialization (or how to get one), the full-height sheet in which the
// player chooses or changes it, and the effect lines both show. The rules
// (effects, costs, waiting time, the command-centre level that unlocks it)
// are the server's; this shows its record and sends the choice.
//
// Orders go to the planet id the caller passes, the planet whose state the
// record came from: after a planet switch the store's current id may already
// name the next planet while the panel still shows this one.

#include "base/json.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace Specialization {

// The sheet shows a screenful of options; a record with more is hostile.
constexpr int MAX_OPTIONS = 20;

// The icon of a specialization type; "nav_planet" for any other and for none.
QString icon_for(const QString& type);

// The effect lines of an option's effect map, as a new widget: the gains in
// one wrapping line, the drawbacks in a second; a line without entries is
// left out. Anything that is not a map, and entries that are not numbers,
// show nothing.
QWidget* spec_effects(const Json& effect);

// The panel for the planet state's "specialization" record, or null when the
// record is missing, empty or not a map. A new widget on every call (made
// outside any screen's reuse pool); its button opens the sheet.
QWidget* panel(const Json& record, int64_t planet_id);

// Opens the sheet "Spezialisierung" (full height) for the record and returns
// its layer. A choice closes every sheet once the server took it and leaves
// the sheet open when it refused.
QWidget* open_sheet(const Json& record, int64_t planet_id);

QString choose_path(int64_t planet_id);

} // namespace Specialization
