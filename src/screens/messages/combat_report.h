#pragma once
// The combat report view, built into a combat message's sheet from its
// `data`: who won, where and in how many rounds, both sides' units with
// their losses, the damage of each round on one scale, and what the battle
// left (a station, rebuilt defence, loot, bounty, a debris field). Its
// "Kampf abspielen" opens the battle playback with the same record.

#include "base/json.h"

#include <QColor>
#include <QString>

class QWidget;

namespace CombatReport {

struct Banner {
    QString text;
    QColor colour;
};
// "Sieg für <name>" (GOOD) when the attacker or the defender won, else
// "Unentschieden" (WARN) — also for a missing or unknown winner.
Banner banner(const Json& report);

// What one bar of the "Verlauf" block is filled to: the largest damage any
// side dealt in any round, at least 1. A damage that is negative or not a
// number counts as none, an infinite one as the largest finite number.
double damage_scale(const Json& rounds);
double damage(const Json& round, const char* key);

// The whole view (the caller's sheet takes it over).
QWidget* view(const Json& report);

} // namespace CombatReport
