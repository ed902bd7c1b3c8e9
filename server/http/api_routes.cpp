/*
 * Holds the route table and finds the handler for a request. The constructor fills the table
 * through one method per endpoint family, and handle walks it in that order, so the first route
 * fitting both path and method wins. Login and body are checked once here, before the handler
 * runs, which leaves handlers with only their own fields to check. The helpers at the end are
 * shared by the families.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/planet_state.h"

namespace standin {

// Both references must outlive this object. Handlers capture this, so a copied or moved ApiRoutes
// would still run them on the old object.
ApiRoutes::ApiRoutes(World& world, Accounts& accounts) : _world(world), _accounts(accounts)
{
    _add_auth_routes();
    _add_universe_routes();
    _add_planet_routes();
    _add_player_routes();
    _add_points_routes();
    _add_chronicle_routes();
    _add_fleet_routes();
    _add_galaxy_routes();
    _add_station_routes();
    _add_message_routes();
    _add_expedition_routes();
    _add_admin_routes();
    _add_event_routes();
    _add_bounty_routes();
    _add_alliance_routes();
    _add_ranking_routes();
    _add_techtree_routes();
    _add_profile_routes();
    _add_feedback_routes();
    _add_market_routes();
}

void ApiRoutes::_add(const char* method, const char* pattern, bool needs_login, Handler handler)
{
    // "alliances/#/join" is stored as three parts. Empty parts are kept here but dropped from
    // requests, so a pattern with a leading or trailing slash would never match.
    _routes.push_back({QString::fromLatin1(method), QString::fromLatin1(pattern).split(QLatin1Char('/')), needs_login,
                       std::move(handler)});
}

ApiReply ApiRoutes::handle(const ApiRequest& request)
{
    const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool path_known = false;
    for (const Route& route : _routes) {
        if (route.pattern.size() != parts.size())
            continue;
        std::vector<int> ids;
        std::vector<QString> names;
        bool match = true;
        for (qsizetype i = 0; i < parts.size() && match; ++i) {
            const QString& want = route.pattern[i];
            if (want == QLatin1String("#")) {
                bool number = false;
                const int id = parts[i].toInt(&number);
                // "alliances/7/join" yields the id 7, while 0, -3 or "x" in that place make the
                // route not match, which ends in 404 if no other route fits.
                match = number && id > 0;
                ids.push_back(id);
            } else if (want == QLatin1String("*")) {
                names.push_back(parts[i]);
            } else {
                match = want == parts[i];
            }
        }
        if (!match)
            continue;
        // Remembers that the path exists under some method, so that a wrong method gets 405 and
        // not 404.
        path_known = true;
        if (route.method != request.method)
            continue;

        Call call{request, std::move(ids), std::move(names), Json::object(), 0};
        if (route.needs_login) {
            // Account 0 means the token belongs to no session. This runs before the body is
            // parsed, so a caller without a session gets 401 even for a malformed body.
            call.account = _accounts.account_for_token(request.token);
            if (call.account == 0)
                return fail(401, request.token.isEmpty()
                                     ? QStringLiteral("Bitte melde dich an.")
                                     : QStringLiteral("Deine Sitzung ist abgelaufen. Bitte melde dich erneut an."));
        }
        // An empty POST body leaves the empty object in place, so handlers can always read fields
        // from it. Bodies of other methods are ignored.
        if (request.method == QLatin1String("POST") && !request.body.trimmed().isEmpty()) {
            call.body = json::parse(request.body);
            if (!call.body.is_object())
                return fail(400, QStringLiteral("Die Anfrage muss ein JSON-Objekt sein."));
        }
        return route.handler(call);
    }
    if (path_known)
        return fail(405, QStringLiteral("Diese Anfrageart ist hier nicht erlaubt."));
    return fail(404, QStringLiteral("Diese Schnittstelle gibt es nicht."));
}

Planet* ApiRoutes::_own_planet(const Call& call, int id) { return _world.owned_planet(call.account, id); }

ApiReply ApiRoutes::_planet_answer(Planet& p, const Outcome& outcome)
{
    if (outcome)
        return fail(*outcome);
    return ok(PlanetState::build(_world, p));
}

Player* ApiRoutes::_active_player(int account_id)
{
    for (const Player* p : _world.players_of_account(account_id)) {
        const Universe* u = _world.universe(p->universe_id);
        // A governor without planets is passed over as well. The list holds const pointers, so the
        // player is fetched again by id to get one that can be changed.
        if (u && !_world.ended(*u) && !p->planets.empty())
            return _world.player(p->id);
    }
    return nullptr;
}

} // namespace standin
