#pragma once
// The JSON API under /api/: a table of routes, each checking its input and
// calling the world or the accounts. Knows nothing of sockets; the server
// hands it a request and sends back what it answers. The table and its
// matching are in api_routes.cpp; each endpoint family adds its routes in its
// own file (auth_routes.cpp, universe_routes.cpp, planet_routes.cpp,
// player_routes.cpp, points_routes.cpp, chronicle_routes.cpp, fleet_routes.cpp,
// galaxy_routes.cpp, station_routes.cpp, message_routes.cpp, expedition_routes.cpp,
// admin_routes.cpp, event_routes.cpp, bounty_routes.cpp, alliance_routes.cpp,
// ranking_routes.cpp, market_routes.cpp, feedback_routes.cpp, profile_routes.cpp,
// techtree_routes.cpp).

#include "accounts.h"
#include "world/world.h"

#include "base/json.h"

#include <QStringList>
#include <QUrlQuery>

#include <functional>
#include <map>
#include <vector>

namespace standin {

struct ApiRequest {
    QString method; // "GET", "POST", "DELETE"
    QString path;   // below /api/, without the query: "planets/3/buildings/oreMine/upgrade"
    QUrlQuery query;
    QByteArray body;
    QString token;  // from "Authorization: Bearer ..."
};

struct ApiReply {
    int status = 200;
    Json body = Json::object();
};

class ApiRoutes {
public:
    ApiRoutes(World& world, Accounts& accounts);

    ApiReply handle(const ApiRequest& request);
    // Exchanges a one-time admin code (from admin/handoff) for the admin's address.
    ApiReply redeem_admin_code(const QString& code);

    // Called when a session ends, so its live connections can be closed.
    std::function<void(const QString& token)> on_logout;
    // Called when an account was created (address trimmed and lower-cased).
    std::function<void(int account_id, const QString& email)> on_registered;

private:
    struct Call {
        const ApiRequest& request;
        std::vector<int> ids;      // the numeric parts of the path, in order
        std::vector<QString> names; // the text parts marked "*"
        Json body;
        int account = 0;
    };
    using Handler = std::function<ApiReply(Call&)>;
    struct Route {
        QString method;
        QStringList pattern; // "#" an id, "*" a name
        bool needs_login = true;
        Handler handler;
    };
    void _add(const char* method, const char* pattern, bool needs_login, Handler handler);
    void _add_auth_routes();
    void _add_universe_routes();
    void _add_planet_routes();
    void _add_player_routes();    // vacation and tutorial
    void _add_points_routes();
    void _add_chronicle_routes();
    void _add_fleet_routes();
    void _add_galaxy_routes();
    void _add_station_routes();  // phalanx and jump gate
    void _add_message_routes();
    void _add_expedition_routes(); // expedition decisions
    void _add_admin_routes();
    void _add_event_routes();   // the universe's events
    void _add_bounty_routes();
    void _add_alliance_routes(); // founding, joining, leaving, members and projects
    void _add_ranking_routes();
    void _add_techtree_routes(); // the tech tree of an own planet
    void _add_profile_routes(); // honors: profile, worn emblem and title, hall of fame
    void _add_feedback_routes(); // feedback and the test notification
    void _add_market_routes();   // offers placed, withdrawn and accepted

    // The answer to an order on a planet: the new planet state or the refusal.
    ApiReply _planet_answer(Planet& p, const Outcome& outcome);
    Planet* _own_planet(const Call& call, int id);
    // The governor of the account in the first running universe, as routing picks it.
    Player* _active_player(int account_id);

    World& _world;
    Accounts& _accounts;
    std::vector<Route> _routes;
    struct AdminCode {
        int account = 0;
        Millis expires = 0;
    };
    std::map<QString, AdminCode> _admin_codes;
};

} // namespace standin
