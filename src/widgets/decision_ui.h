#pragma once
// The sheet of an expedition decision: the situation, the deadline and the
// options, and the choice sent to the server.

#include "core/json.h"

#include <functional>

namespace DecisionUi {

// Shows the decision in a sheet; `done` runs once the choice was answered.
// The sheet itself is built together with the events and expeditions; until
// then this entry point opens nothing, as a goto of a screen that does not
// exist yet changes nothing.
void open(const Json& decision, std::function<void()> done = {});

} // namespace DecisionUi
