/*
 * Creates accounts, opens and closes sessions, tells a client who it is and stores push tokens.
 * Registering and logging in share one lambda and both end by issuing a token, which
 * ApiRoutes::handle turns back into the account on later requests. Logging out undoes this in
 * order: push token, session, then the hook for live connections.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"

namespace standin {

void ApiRoutes::_add_auth_routes()
{
    auto credentials = [this](Call& c, bool create) -> ApiReply {
        Fields f(c.body);
        const auto email = f.text("email");
        const auto password = f.text("password");
        if (f.error)
            return fail(*f.error);
        int account = 0;
        // The two calls have the same shape: they fill account on success and return a refusal
        // otherwise, so account may be used only after the check below.
        const Outcome outcome = create ? _accounts.register_account(*email, *password, &account)
                                       : _accounts.login(*email, *password, &account);
        if (outcome)
            return fail(*outcome);
        // The hook may be unset. It gets the address as stored in the account, not as typed by the
        // user.
        if (create && on_registered)
            on_registered(account, _accounts.account(account)->email);
        return ok(Json{{"token", s(_accounts.issue_token(account))},
                       {"user", Json{{"id", account}, {"email", s(_accounts.account(account)->email)},
                                     {"isAdmin", _accounts.is_admin(account)}}}});
    };
    // The lambda is captured by value because the local variable is gone by the time a request
    // arrives.
    _add("POST", "auth/register", false, [credentials](Call& c) { return credentials(c, true); });
    _add("POST", "auth/login", false, [credentials](Call& c) { return credentials(c, false); });

    _add("POST", "auth/logout", true, [this](Call& c) {
        Fields f(c.body);
        const auto push = f.text("pushToken", false);
        if (f.error)
            return fail(*f.error);
        // Without a pushToken in the body, the account's push tokens are left as they are.
        if (push)
            _accounts.remove_push_token(c.account, *push);
        _accounts.revoke(c.request.token);
        // The token is already revoked when the hook runs.
        if (on_logout)
            on_logout(c.request.token);
        return ok();
    });

    _add("GET", "me", true, [this](Call& c) {
        const Account* a = _accounts.account(c.account);
        Json players = Json::array();
        for (const Player* p : _world.players_of_account(c.account)) {
            const Universe* u = _world.universe(p->universe_id);
            // Governors in ended universes are listed too, unlike in _active_player, and told
            // apart by universeStatus. The first planet in the list counts as the home planet; a
            // governor without planets gets null there.
            players.push_back(Json{{"id", p->id},
                                   {"name", s(p->name)},
                                   {"universeId", p->universe_id},
                                   {"universeName", u ? s(u->name) : std::string()},
                                   {"universeStatus", u && _world.ended(*u) ? "ended" : "running"},
                                   {"homePlanetId", p->planets.empty() ? Json(nullptr) : Json(p->planets.front())}});
        }
        return ok(Json{{"user", Json{{"id", a->id}, {"email", s(a->email)}, {"isAdmin", _accounts.is_admin(a->id)}}},
                       {"players", players}});
    });

    _add("POST", "push/register", true, [this](Call& c) {
        Fields f(c.body);
        const auto token = f.text("token");
        const auto platform = f.text("platform", false);
        if (f.error)
            return fail(*f.error);
        // Accepts 1 to 4096 characters.
        if (token->isEmpty() || token->size() > 4096)
            return fail(400, QStringLiteral("Das Push-Token ist ungültig."));
        _accounts.add_push_token(c.account, *token);
        // The platform is only echoed back, with "android" as default; it is not passed to the
        // accounts.
        return ok(Json{{"registered", true}, {"platform", s(platform.value_or(QStringLiteral("android")))}});
    });
}

} // namespace standin
