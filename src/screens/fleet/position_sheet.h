#pragma once
// The sheet of one position of the galaxy: what lies there, and a button for
// each fleet mission that fits it, which leads to the fleet screen's
// dispatch form with that target and mission. An own planet's sheet also
// switches to it; another player's leads to writing to the owner and to
// placing a bounty on them.

#include "screens/fleet/galaxy_record.h"

#include <QString>

class QWidget;

namespace PositionSheet {

// The sheet's content for the slot at sector:system (its position is the slot's).
QWidget* content(int sector, int system, const GalaxySlot& slot);
// Opens the partial sheet "Position %d:%d:%d" and returns its content.
QWidget* open(int sector, int system, const GalaxySlot& slot);
// Closes every sheet and asks for the fleet screen with this target and mission.
void send(int sector, int system, int position, const QString& mission);

} // namespace PositionSheet
