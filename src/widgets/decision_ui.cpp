#include "widgets/decision_ui.h"

namespace DecisionUi {

void open(const Json&, std::function<void()>) {}

} // namespace DecisionUi
