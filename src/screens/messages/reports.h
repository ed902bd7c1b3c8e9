#pragma once
// What a message carries in its `data`, shown inside the message's sheet:
// the notice content of fleet, expedition and system messages (cargo,
// rewards, the way to an open expedition decision), and the parts the
// combat and espionage report views share with it. The reports themselves
// are in combat_report.h and espionage_report.h.
//
// Everything here reads a record a server sent, so every field goes through
// the json readers and every list is cut to a count the sheet can show.

#include "base/json.h"

#include <QColor>
#include <QString>

#include <cstdint>
#include <functional>

class QWidget;

namespace Reports {

// Entries of one list of a report (unit types, buildings, rounds, …) shown
// before a "+N weitere" line: a hostile record could hold thousands.
constexpr int MAX_ENTRIES = 40;

// The translated name of a type under its prefix ("U_", "B_", "R_").
QString type_name(const QString& prefix, const QString& type);

// Ore + silicon (+ helium): a missing or non-numeric amount counts as 0.
double resource_sum(const Json& set, bool with_helium = true);

// A caption in `colour` over the set's resource row, or null when the set
// holds no positive amount (the row would be empty).
QWidget* resource_block(const QString& caption, const QColor& colour, const Json& set);

// "+N weitere …" after a cut list, muted; `one` and `many` are the words
// after the count ("weitere Runde", "weitere Runden").
QWidget* more_line(qsizetype more, const QString& one, const QString& many);

// The decision record in the planet state's `decisions` whose id is `id`,
// or null when there is none (decided, expired, or never there).
Json find_decision(const Json& state, int64_t id);

// The notice content: cargo, collected resources and a reward, each when it
// holds something, and "Jetzt entscheiden" when the notice names a decision
// that is still open in the store's planet state. That button closes the
// message's sheet and opens the decision sheet, which runs `decided` once
// the choice has been answered. Null when there is nothing to show.
QWidget* notice_view(const Json& data, std::function<void()> decided);

} // namespace Reports
