/*
 * Answers API requests by matching them against a route table and running the handler found there.
 * The constructor fills the table; handle compares the path and method, resolves the session
 * token, parses the body and passes all of it to the handler as a Call. Handlers read the body
 * through Fields, let World or Accounts do the work and turn the result into an ApiReply. An
 * Outcome that holds a value is a refusal and becomes an error reply, while an empty one means
 * success. The only state kept here besides the routes is the table of one-time admin codes.
 */
#include "api_routes.h"

#include "planet_state.h"
#include "quests.h"
#include "time_text.h"

#include <QRandomGenerator>

#include <algorithm>
#include <cmath>
#include <limits>

namespace standin {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

ApiReply fail(int status, const QString& message)
{
    return {status, Json{{"message", s(message)}}};
}

ApiReply fail(const Refusal& r) { return fail(r.status, r.message); }

ApiReply ok(Json body = Json::object()) { return {200, std::move(body)}; }

// Strict readers for request bodies: a missing field is reported when it is
// required, a field of the wrong type always is.
class Fields {
public:
    // Keeps a reference, so the body must outlive the reader. It has to be a JSON object, which
    // handle makes sure of.
    explicit Fields(const Json& body) : _body(body) {}
    // Holds the first problem only. Once it is set, every later read returns nullopt, so a handler
    // can read all its fields, check error once and then dereference the required ones. An
    // optional field may still be empty without an error.
    std::optional<Refusal> error;

    std::optional<QString> text(const char* key, bool required = true)
    {
        const Json* v = _find(key, required);
        if (!v)
            return std::nullopt;
        if (!v->is_string())
            return _wrong(key, "ein Text");
        return json::as_str(*v);
    }

    // Accepts 3 and also 3.0, since some clients write whole numbers as floats, but refuses 3.5
    // and the text "3".
    std::optional<int64_t> whole(const char* key, bool required = true)
    {
        const Json* v = _find(key, required);
        if (!v)
            return std::nullopt;
        if (v->is_number_integer())
            return v->get<int64_t>();
        if (v->is_number_unsigned() && v->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
            return int64_t(v->get<uint64_t>());
        if (v->is_number_float()) {
            const double d = v->get<double>();
            // The bound lies just below 2^53 (about 9.007e15), beyond which a double can no longer
            // represent each whole number exactly.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
                return int64_t(d);
        }
        return _wrong(key, "eine ganze Zahl");
    }

    std::optional<double> number(const char* key, bool required = true)
    {
        const Json* v = _find(key, required);
        if (!v)
            return std::nullopt;
        // Integers count as numbers too. Only finite values get through, so callers can compare
        // ranges without a NaN slipping past both bounds.
        if (v->is_number() && std::isfinite(v->get<double>()))
            return v->get<double>();
        return _wrong(key, "eine Zahl");
    }

    std::optional<bool> flag(const char* key, bool required = true)
    {
        const Json* v = _find(key, required);
        if (!v)
            return std::nullopt;
        // Only true and false are taken; 0, 1 and "true" are refused.
        if (!v->is_boolean())
            return _wrong(key, "wahr oder falsch");
        return v->get<bool>();
    }

private:
    const Json* _find(const char* key, bool required)
    {
        if (error)
            return nullptr;
        auto it = _body.find(key);
        // An explicit null counts as absent for an optional field. For a required one it is
        // returned as found, so the type check reports a wrong type instead of a missing field.
        if (it == _body.end() || (it->is_null() && !required)) {
            if (required)
                error = Refusal{400, QStringLiteral("Das Feld „%1“ fehlt.").arg(QLatin1String(key))};
            return nullptr;
        }
        return &*it;
    }

    // Returns nullopt_t so that each reader can pass the result on, whatever type its optional
    // holds.
    std::nullopt_t _wrong(const char* key, const char* what)
    {
        error = Refusal{400, QStringLiteral("Das Feld „%1“ muss %2 sein.").arg(QLatin1String(key), QString::fromUtf8(what))};
        return std::nullopt;
    }

    const Json& _body;
};

QString random_code()
{
    // 24 bytes make exactly 32 Base64 characters, and the URL alphabet lets the code travel in a
    // link without escaping.
    QByteArray bytes(24, Qt::Uninitialized);
    for (auto& b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

constexpr Millis ADMIN_CODE_MILLIS = 60 * 1000;

} // namespace

// The handlers capture this, so the object must stay at its address once it is built.
ApiRoutes::ApiRoutes(World& world, Accounts& accounts) : _world(world), _accounts(accounts)
{
    _add_auth_routes();
    _add_universe_routes();
    _add_planet_routes();
    _add_misc_routes();
}

// Patterns are written without a leading slash: the split here keeps empty parts while handle
// drops them, so "/me" would never match. In a pattern "#" takes a positive number, "*" takes any
// one segment, and everything else must be equal.
void ApiRoutes::_add(const char* method, const char* pattern, bool needs_login, Handler handler)
{
    _routes.push_back({QString::fromLatin1(method), QString::fromLatin1(pattern).split(QLatin1Char('/')), needs_login,
                       std::move(handler)});
}

// The first route that fits in path and method wins, so a new literal route that overlaps a "*"
// route must be added before it. For "planets/7/buildings/oreMine/upgrade" the handler receives
// ids {7} and names {"oreMine"}.
ApiReply ApiRoutes::handle(const ApiRequest& request)
{
    const QStringList parts = request.path.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    bool path_known = false;
    for (const Route& route : _routes) {
        // Equal lengths also make it valid to index the pattern with the position in the path
        // below.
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
                // Text, zero, negative numbers and values too large for an int all fail the match,
                // so "planets/0" ends as an unknown path and handlers can rely on positive ids.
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
        // Set before the method is compared, so that a known path with the wrong method ends in
        // 405 and not 404. The search goes on because another route may offer the same path with
        // the right method.
        path_known = true;
        if (route.method != request.method)
            continue;

        Call call{request, std::move(ids), std::move(names), Json::object(), 0};
        // The login is checked before the body is parsed, so a request with both a bad token and a
        // bad body gets 401. On routes without login call.account stays 0, even if a token was
        // sent.
        if (route.needs_login) {
            call.account = _accounts.account_for_token(request.token);
            if (call.account == 0)
                return fail(401, request.token.isEmpty()
                                     ? QStringLiteral("Bitte melde dich an.")
                                     : QStringLiteral("Deine Sitzung ist abgelaufen. Bitte melde dich erneut an."));
        }
        // A blank body leaves the empty object in place; required fields are then reported as
        // missing by Fields.
        if (request.method == QLatin1String("POST") && !request.body.trimmed().isEmpty()) {
            call.body = json::parse(request.body);
            // An array or a bare value is refused here because Fields and the power route look
            // entries up by key.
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

// The order has already run when this is called, so the state built here includes its effect.
ApiReply ApiRoutes::_planet_answer(Planet& p, const Outcome& outcome)
{
    if (outcome)
        return fail(*outcome);
    return ok(PlanetState::build(_world, p));
}

// Picks the account's first player whose universe is still running and who owns a planet. Players
// of ended seasons and those without planets are passed over; null means none is left.
Player* ApiRoutes::_active_player(int account_id)
{
    for (const Player* p : _world.players_of_account(account_id)) {
        const Universe* u = _world.universe(p->universe_id);
        // Callers may rely on these checks: the universe exists and planets is not empty.
        if (u && !_world.ended(*u) && !p->planets.empty())
            return _world.player(p->id);
    }
    return nullptr;
}

static const char* NO_PLANET = "Diesen Planeten gibt es nicht.";

// ---------------------------------------------------------------- auth and account

void ApiRoutes::_add_auth_routes()
{
    // Shared by registration and login, which differ only in the Accounts call. Both answer with a
    // fresh token, so a new user need not log in separately.
    auto credentials = [this](Call& c, bool create) -> ApiReply {
        Fields f(c.body);
        const auto email = f.text("email");
        const auto password = f.text("password");
        if (f.error)
            return fail(*f.error);
        int account = 0;
        const Outcome outcome = create ? _accounts.register_account(*email, *password, &account)
                                       : _accounts.login(*email, *password, &account);
        if (outcome)
            return fail(*outcome);
        // Runs only after a successful registration and before the token is issued. The address
        // passed on is the normalized one from the account, not the text the client sent.
        if (create && on_registered)
            on_registered(account, _accounts.account(account)->email);
        return ok(Json{{"token", s(_accounts.issue_token(account))},
                       {"user", Json{{"id", account}, {"email", s(_accounts.account(account)->email)},
                                     {"isAdmin", _accounts.is_admin(account)}}}});
    };
    _add("POST", "auth/register", false, [credentials](Call& c) { return credentials(c, true); });
    _add("POST", "auth/login", false, [credentials](Call& c) { return credentials(c, false); });

    _add("POST", "auth/logout", true, [this](Call& c) {
        Fields f(c.body);
        const auto push = f.text("pushToken", false);
        if (f.error)
            return fail(*f.error);
        // The push token is optional; without it, the account keeps the push tokens it has.
        if (push)
            _accounts.remove_push_token(c.account, *push);
        // The session is revoked before the hook runs, so a lookup of this token inside on_logout
        // already yields 0.
        _accounts.revoke(c.request.token);
        if (on_logout)
            on_logout(c.request.token);
        return ok();
    });

    _add("GET", "me", true, [this](Call& c) {
        // Used without a null check: the id comes from a session, and Accounts offers no way to
        // delete an account.
        const Account* a = _accounts.account(c.account);
        Json players = Json::array();
        for (const Player* p : _world.players_of_account(c.account)) {
            const Universe* u = _world.universe(p->universe_id);
            // Players of ended universes are listed too, marked by their status. A player without
            // planets gets null as homePlanetId, otherwise the first planet in the list is the
            // home.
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
        if (token->isEmpty() || token->size() > 4096)
            return fail(400, QStringLiteral("Das Push-Token ist ungültig."));
        // Only the token is stored, in a set, so registering it again adds nothing. The platform
        // is merely echoed in the answer.
        _accounts.add_push_token(c.account, *token);
        return ok(Json{{"registered", true}, {"platform", s(platform.value_or(QStringLiteral("android")))}});
    });
}

// ---------------------------------------------------------------- universes

void ApiRoutes::_add_universe_routes()
{
    _add("GET", "universes", true, [this](Call& c) {
        Json list = Json::array();
        for (const Universe* u : _world.universes()) {
            if (_world.ended(*u))
                continue;
            // A universe without an end date sends null for endsAt, and joined tells whether this
            // account already has a player there.
            list.push_back(Json{{"id", u->id},
                                {"name", s(u->name)},
                                {"isTest", u->is_test},
                                {"inviteOnly", u->invite_only},
                                {"endsAt", u->ends ? Json(TimeText::iso_std(*u->ends)) : Json(nullptr)},
                                {"speed", u->speed},
                                {"playerCount", _world.player_count(u->id)},
                                {"joined", _world.player_of(c.account, u->id) != nullptr}});
        }
        return ok(Json{{"universes", list}});
    });

    _add("POST", "universes/#/join", true, [this](Call& c) {
        Fields f(c.body);
        const auto name = f.text("playerName");
        if (f.error)
            return fail(*f.error);
        int home = 0;
        // The condition is true when join refuses; home is only used after it has succeeded.
        if (Outcome no = _world.join(c.account, c.ids[0], *name, &home))
            return fail(*no);
        return ok(Json{{"universeId", c.ids[0]}, {"homePlanetId", home}});
    });

    _add("GET", "seasons", true, [this](Call&) {
        std::vector<const Universe*> over;
        for (const Universe* u : _world.universes())
            if (_world.ended(*u))
                over.push_back(u);
        // Latest end first. Dereferencing ends relies on every ended universe having an end date.
        std::sort(over.begin(), over.end(), [](const Universe* a, const Universe* b) { return *a->ends > *b->ends; });
        Json seasons = Json::array();
        for (const Universe* u : over) {
            Json top = Json::array();
            for (const SeasonPlace& place : u->podium)
                top.push_back(Json{{"rank", place.rank}, {"name", s(place.name)}, {"points", place.points}});
            seasons.push_back(Json{{"id", u->id}, {"name", s(u->name)}, {"endedAt", TimeText::iso_std(*u->ends)},
                                   {"top", top}});
        }
        return ok(Json{{"seasons", seasons}});
    });
}

// ---------------------------------------------------------------- planets

void ApiRoutes::_add_planet_routes()
{
    _add("GET", "planets/#", true, [this](Call& c) {
        Planet* p = _own_planet(c, c.ids[0]);
        return p ? ok(PlanetState::build(_world, *p)) : fail(404, QString::fromUtf8(NO_PLANET));
    });

    // Every order on a planet: find it among the caller's, run, answer with the new state.
    auto order = [this](const char* method, const char* pattern, std::function<Outcome(Call&, Planet&)> run) {
        // Wraps an order so that run gets a planet already known to be the caller's. Each pattern
        // must therefore have the planet id as its first "#", because ids[0] is read before run is
        // called.
        _add(method, pattern, true, [this, run](Call& c) {
            Planet* p = _own_planet(c, c.ids[0]);
            if (!p)
                return fail(404, QString::fromUtf8(NO_PLANET));
            return _planet_answer(*p, run(c, *p));
        });
    };

    order("POST", "planets/#/rename", [this](Call& c, Planet& p) -> Outcome {
        Fields f(c.body);
        const auto name = f.text("name");
        if (f.error)
            return f.error;
        return _world.rename(p, *name);
    });
    order("POST", "planets/#/buildings/*/upgrade",
          [this](Call& c, Planet& p) { return _world.upgrade(p, c.names[0]); });
    order("POST", "planets/#/buildings/cancel", [this](Call&, Planet& p) { return _world.cancel_build(p); });
    order("POST", "planets/#/research/*", [this](Call& c, Planet& p) { return _world.start_research(p, c.names[0]); });
    // A segment of its own, because "planets/#/research/cancel" would also fit the route above,
    // with "cancel" taken as the name of a research.
    order("POST", "planets/#/research-cancel", [this](Call&, Planet& p) { return _world.cancel_research(p); });
    order("POST", "planets/#/shipyard", [this](Call& c, Planet& p) -> Outcome {
        Fields f(c.body);
        const auto type = f.text("type");
        const auto count = f.whole("count");
        if (f.error)
            return f.error;
        // The count goes on as read, zero and negative numbers included; the Outcome of
        // order_units decides the answer.
        return _world.order_units(p, *type, *count);
    });
    order("POST", "planets/#/specialization", [this](Call& c, Planet& p) -> Outcome {
        Fields f(c.body);
        const auto type = f.text("type");
        if (f.error)
            return f.error;
        return _world.choose_specialization(p, *type);
    });
    order("POST", "planets/#/power", [this](Call& c, Planet& p) -> Outcome {
        // {"oreMine": 50, ...}: one entry per slider, or all of them.
        std::map<QString, int> percent;
        // The keys are data here, so each entry of the body is read as a whole number under its
        // own name. Everything is collected first, and a single bad entry returns before set_power
        // has changed anything.
        for (auto it = c.body.begin(); it != c.body.end(); ++it) {
            Fields f(c.body);
            const auto value = f.whole(it.key().c_str());
            if (f.error)
                return f.error;
            // Guards only the cast to int below: 3000000000 is refused here, while 150 passes and
            // is handed to set_power.
            if (*value < std::numeric_limits<int>::min() || *value > std::numeric_limits<int>::max())
                return Refusal{400, QStringLiteral("Die Leistung muss zwischen 0 und 100 % liegen.")};
            percent[QString::fromStdString(it.key())] = int(*value);
        }
        // Reached with an empty object or a blank body, where the loop had nothing to read.
        if (percent.empty())
            return Refusal{400, QStringLiteral("Es wurde keine Leistung angegeben.")};
        return _world.set_power(p, percent);
    });
}

// ---------------------------------------------------------------- everything else

void ApiRoutes::_add_misc_routes()
{
    _add("POST", "vacation", true, [this](Call& c) {
        Fields f(c.body);
        const auto enable = f.flag("enable");
        const auto planet_id = f.whole("planetId");
        if (f.error)
            return fail(*f.error);
        // The range is checked before the cast, since 4294967297 cut to 32 bits would become
        // planet 1. An id out of range is answered like an unknown planet.
        Planet* p = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max()
                        ? _own_planet(c, int(*planet_id)) : nullptr;
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        // The planet only identifies the player, and with it the universe, because an account can
        // have one player in each of several universes.
        return _planet_answer(*p, _world.set_vacation(*_world.player(p->player_id), *enable));
    });

    _add("GET", "tutorial", true, [this](Call& c) {
        Player* player = _active_player(c.account);
        Json quests = Json::array();
        // Without an active player the quest list stays empty and the reply is still a success.
        if (player)
            for (const QuestRule& q : Quests::all())
                quests.push_back(Json{{"id", s(q.id)},
                                      {"done", Quests::done(_world, *player, q)},
                                      {"claimed", player->quests_claimed.count(q.id) > 0},
                                      {"reward", q.reward.to_json()}});
        return ok(Json{{"quests", quests}});
    });

    _add("POST", "tutorial/*/claim", true, [this](Call& c) {
        Fields f(c.body);
        const auto planet_id = f.whole("planetId");
        if (f.error)
            return fail(*f.error);
        Planet* p = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max()
                        ? _own_planet(c, int(*planet_id)) : nullptr;
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        // The player is taken from the planet, not from _active_player, so the claim counts for
        // the universe the planet lies in.
        return _planet_answer(*p, _world.claim_quest(*_world.player(p->player_id), *p, c.names[0]));
    });

    _add("GET", "chronicle", true, [this](Call& c) {
        Json entries = Json::array();
        const Player* player = _active_player(c.account);
        if (player) {
            bool number = false;
            // A missing or unreadable value leaves number false, and the list then starts at the
            // newest entry.
            const int before = c.request.query.queryItemValue(QStringLiteral("before")).toInt(&number);
            const auto& all = _world.universe(player->universe_id)->chronicle;
            // Walks from the back for at most 40 entries. With ids 1 to 100 in ascending order,
            // before=61 gives 60 down to 21, and the client asks for the next page with before=21.
            for (auto it = all.rbegin(); it != all.rend() && entries.size() < 40; ++it)
                if (!number || it->id < before)
                    entries.push_back(PlanetState::chronicle_entry(*it));
        }
        return ok(Json{{"entries", entries}});
    });

    _add("POST", "admin/handoff", true, [this](Call& c) {
        if (!_accounts.is_admin(c.account))
            return fail(403, QStringLiteral("Kein Zugriff auf den Admin-Bereich."));
        // One-time codes that expire soon; old ones are dropped on the way.
        for (auto it = _admin_codes.begin(); it != _admin_codes.end();)
            it = it->second.expires <= _world.now() ? _admin_codes.erase(it) : std::next(it);
        const QString code = random_code();
        // The code is bound to the admin's account and runs out after 60000 ms; at exactly that
        // moment it already counts as expired.
        _admin_codes[code] = {c.account, _world.now() + ADMIN_CODE_MILLIS};
        return ok(Json{{"code", s(code)}});
    });

    // Needs no login because the code itself proves who asked for it.
    _add("POST", "admin/redeem", false, [this](Call& c) {
        Fields f(c.body);
        const auto code = f.text("code");
        if (f.error)
            return fail(*f.error);
        return redeem_admin_code(*code);
    });

    // Lets an admin send a hostile fleet towards any planet, so alerts can be seen.
    _add("POST", "admin/incoming", true, [this](Call& c) {
        if (!_accounts.is_admin(c.account))
            return fail(403, QStringLiteral("Kein Zugriff auf den Admin-Bereich."));
        Fields f(c.body);
        const auto planet_id = f.whole("planetId");
        const auto mission = f.text("mission", false);
        const auto seconds = f.number("seconds", false);
        const auto ships = f.whole("ships", false);
        if (f.error)
            return fail(*f.error);
        // Looks the planet up directly and not through _own_planet, since the target may belong to
        // anyone.
        Planet* p = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max() ? _world.planet(int(*planet_id))
                                                                                    : nullptr;
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        const QString kind = mission.value_or(QStringLiteral("attack"));
        if (kind != QLatin1String("attack") && kind != QLatin1String("espionage"))
            return fail(400, QStringLiteral("Die Mission muss „attack“ oder „espionage“ sein."));
        const double wait = seconds.value_or(600.0);
        // The upper bound is 604800 seconds. Fractions such as 1.5 are allowed, and without a
        // value the fleet takes ten minutes.
        if (wait < 1.0 || wait > 7 * 86400.0)
            return fail(400, QStringLiteral("Die Flugzeit muss zwischen 1 Sekunde und 7 Tagen liegen."));
        // The default depends on the mission: 40 ships for an attack, 3 for espionage.
        const int64_t count = ships.value_or(kind == QLatin1String("attack") ? 40 : 3);
        if (count < 1 || count > 1000000)
            return fail(400, QStringLiteral("Die Zahl der Schiffe muss zwischen 1 und 1000000 liegen."));
        _world.schedule_incoming(*p, kind, QStringLiteral("Piratenfürst Skarn"), count, wait);
        return ok(Json{{"scheduled", true}});
    });
}

// An expired code is removed on the attempt and gets the same answer as an unknown one.
ApiReply ApiRoutes::redeem_admin_code(const QString& code)
{
    auto it = _admin_codes.find(code);
    if (it == _admin_codes.end() || it->second.expires <= _world.now()) {
        if (it != _admin_codes.end())
            _admin_codes.erase(it);
        return fail(403, QStringLiteral("Der Code ist ungültig oder abgelaufen."));
    }
    // Copied out first, because erasing the entry invalidates the iterator.
    const int account = it->second.account;
    _admin_codes.erase(it); // each code opens the area once
    const Account* a = _accounts.account(account);
    return ok(Json{{"email", a ? s(a->email) : std::string()}});
}

} // namespace standin
