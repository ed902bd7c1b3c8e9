#pragma once
// The energy menu: a full bottom sheet "Energieverwaltung" with the current
// planet's energy balance and one slider per adjustable power plant and
// mine. A slider previews its building's energy and output while it moves
// and sends the setting when it is let go; "Alles auf 100 %" puts every
// building back to full power. The sheet follows every new planet state in
// place, but never while a slider is held. The shell's energy chip opens it.

#include "base/json.h"
#include "game/planet_state.h"

#include <QString>

#include <cstdint>
#include <string_view>
#include <vector>

namespace EnergyMenu {

// A hostile state could list any number of power items; the menu reads
// (shows and resets) this many.
constexpr int MAX_ITEMS = 40;
constexpr int DEFAULT_STEP = 10;

QString power_path(int64_t planet_id);
// The slider's step in whole percent, 1 to 100; a step that is not a usable
// number gives DEFAULT_STEP.
int slider_step(double step);
// A building's output of one resource per hour at `setting` percent: its
// full output scaled, and for a mine (energy below 0) also by the ratio.
double output_at(const PlanetState::PowerItem& item, std::string_view resource, int setting, double ratio);
// The muted line under a slider: the energy at `setting`, then each
// resource the building makes or burns, joined by " · ".
QString info_text(const PlanetState::PowerItem& item, int setting, double ratio);
// {type: 100} for every item.
Json full_power_order(const std::vector<PlanetState::PowerItem>& items);

// Opens the sheet for the current planet.
void open();

} // namespace EnergyMenu
