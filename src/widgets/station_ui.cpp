#include "widgets/station_ui.h"

#include "game/game.h"
#include "game/planet_state.h"
#include "ui/overlay.h"
#include "widgets/jump_sheet.h"
#include "widgets/phalanx_sheet.h"

namespace StationUi {

namespace {

std::optional<PlanetState::Station> current_station()
{
    return PlanetState::station(Game::instance().state);
}

} // namespace

PhalanxSheet* open_phalanx(std::optional<int64_t> system)
{
    // The buttons that lead here are shown only with a phalanx; a state that
    // changed under them must not open a sheet that scans nothing.
    const std::optional<PlanetState::Station> station = current_station();
    if (!station || station->phalanx_level <= 0) {
        Overlay::instance().toast(QStringLiteral("Dieser Planet hat keine Sensorphalanx."), QStringLiteral("error"));
        return nullptr;
    }
    return PhalanxSheet::open(system);
}

JumpSheet* open_jump()
{
    const std::optional<PlanetState::Station> station = current_station();
    if (!station || station->jump_gate_level <= 0) {
        Overlay::instance().toast(QStringLiteral("Dieser Planet hat kein Sprungtor."), QStringLiteral("error"));
        return nullptr;
    }
    return JumpSheet::open();
}

} // namespace StationUi
