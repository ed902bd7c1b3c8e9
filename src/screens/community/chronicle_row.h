#pragma once
// One entry of the universe's chronicle as a panel: the icon of what
// happened, the sentence and the time of day. The chronicle screen lists
// them by day; the overview shows the latest few.

#include "base/json.h"

#include <QString>

class QWidget;

namespace Chronicle {

// The icon of an entry's kind ("nav_star" for a kind without one).
QString icon_for(const QString& kind);
// A new panel for the entry.
QWidget* row(const Json& entry);

} // namespace Chronicle
