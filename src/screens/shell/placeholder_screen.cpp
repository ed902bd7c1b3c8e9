/*
 * Describes the column from the game singleton on each build and keeps no data of its own: a
 * header from the planet, then a row of the present resources.
 */
#include "screens/shell/placeholder_screen.h"

#include "core/game.h"
#include "core/planet_state.h"
#include "ui/ui.h"

PlaceholderScreen::PlaceholderScreen(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("placeholder_screen"));
}

void PlaceholderScreen::build()
{
    const Json& state = Game::instance().state;
    const PlanetState::Planet planet = PlanetState::planet(state);
    header(planet.name, QStringLiteral("[%1]").arg(planet.coords));
    add(Ui::cost_row(Game::instance().resources_now().to_json(), Json::object(), 22));
}
