/*
 * Settles a pending decision of one of the account's governors and reports what came of it. The id
 * in the path picks the governor first, then the choice is read from the body and handed to the
 * world.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/planet_state.h"

#include <algorithm>

namespace standin {

void ApiRoutes::_add_expedition_routes()
{
    _add("POST", "expeditions/#/decide", true, [this](Call& c) {
        // Decision ids run over the whole world: only one of the account's own governors may hold it.
        Player* owner = nullptr;
        // This list gives read-only players, so the match is fetched again through _world.player()
        // for decide() to change.
        for (const Player* p : _world.players_of_account(c.account))
            for (const Decision& d : p->decisions)
                if (d.id == c.ids[0])
                    owner = _world.player(p->id);
        if (!owner)
            return fail(404, QStringLiteral("Diese Entscheidung gibt es nicht."));
        Fields f(c.body);
        const auto choice = f.text("choice");
        if (f.error)
            return fail(*f.error);
        World::DecisionOutcome outcome;
        if (Outcome refused = _world.decide(*owner, c.ids[0], *choice, &outcome))
            return fail(*refused);
        // Looked up after decide() so that the record shows the decided state. The dereference
        // relies on the decision still being in the owner's list.
        const Decision& decided = *std::find_if(owner->decisions.begin(), owner->decisions.end(),
                                                [&c](const Decision& d) { return d.id == c.ids[0]; });
        return ok(Json{{"title", s(outcome.title)},
                       {"gain", outcome.gain},
                       {"reward", outcome.reward.to_json()},
                       {"shipsLost", outcome.ships_lost},
                       {"decision", PlanetState::decision_record(decided)}});
    });
}

} // namespace standin
