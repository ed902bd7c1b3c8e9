#pragma once
// The sheet of an expedition decision: the situation, the deadline and the
// options, and the choice sent to the server. It keeps nothing between
// openings; it shows the record as it was given, and what changes after a
// choice comes with the refreshed planet state.

#include "base/json.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace DecisionUi {

// A hostile record could list thousands of options; the sheet shows this many.
constexpr int MAX_OPTIONS = 20;

QString decide_path(int64_t decision_id);

// Shows the decision in a full sheet. A tap on an option sends it once —
// every option is locked from then on — and when the answer is in, the
// sheet closes, the outcome (or the refusal) is toasted, the planet state
// refreshed and `done` run.
void open(const Json& decision, std::function<void()> done = {});

} // namespace DecisionUi
