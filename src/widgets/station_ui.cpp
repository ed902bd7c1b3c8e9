#include "widgets/station_ui.h"

namespace StationUi {

void open_phalanx(std::optional<int64_t>) {}
void open_jump() {}

} // namespace StationUi
