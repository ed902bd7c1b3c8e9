// The stand-in game server over real HTTP and WebSocket on loopback.

#include "http/game_server.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QWebSocket>

#include <memory>

using namespace standin;

namespace {

// Status stays 0 when no HTTP answer arrived, because Qt then has no status attribute to convert.
// A comparison with a real code such as 200 or 404 therefore fails instead of passing by accident.
struct Answer {
    int status = 0;
    Json body;
};

// Seconds since the Unix epoch. This value is exactly 08:00:00 UTC on that day, and two tests
// compare timestamps written out in full against it, so changing it means changing them as well.
constexpr double START = 1'800'000'000.0; // 2027-01-15

} // namespace

// Test fixture in which server and HTTP client share one process. Qt Test runs init() and
// cleanup() around every test function, and around every row of a data-driven one, so accounts,
// planets and clock shifts do not carry over from one case to the next.
class GameServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    // The server's time source, read through the lambda set in init(). Tests leave it at START and
    // move time with server->advance_clock(), so no game time passes between two requests unless a
    // test asks for it.
    double clock = START;

    // Sends one request and blocks until it is answered. Waiting on the spy runs the event loop,
    // which the network classes need in order to make progress. Raw bytes are accepted as the
    // body, so tests can send broken JSON through here, which post() cannot do.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body = {}, const QString& token = {})
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // An empty token leaves the header out altogether, which is how the tests send a request
        // without a login. Any other text goes out as a bearer token, valid or not.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // If the reply were already finished, its signal would not come again and the wait would
        // use up its full 30 seconds.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        // Qt treats 4xx answers as network errors, but the status and the body remain readable.
        // Refusals can therefore be checked in the same way as successes.
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        // The caller of sendCustomRequest has to dispose of the reply. Status and body have been
        // copied out by now, and the deferred delete leaves the object alive until control is back
        // in the event loop.
        reply->deleteLater();
        return a;
    }
    Answer get(const QString& path, const QString& token = {}) { return call("GET", path, {}, token); }
    Answer post(const QString& path, const Json& body, const QString& token = {})
    {
        return call("POST", path, json::dump(body), token);
    }

    // Uses one fixed password, which the login tests repeat. The status is not checked here; a
    // test that depends on the registration itself checks that the returned token is not empty.
    QString register_account(const QString& email)
    {
        const Answer a = post(QStringLiteral("/api/auth/register"), Json{{"email", email.toStdString()}, {"password", "geheim123"}});
        return json::str(a.body, "token");
    }
    // A new account with a governor in the main universe; returns token and home planet.
    std::pair<QString, int> new_governor(const QString& email, const char* name)
    {
        const QString token = register_account(email);
        // Neither the registration nor the join is asserted here, so a failure in one of them
        // shows up in the calling test's own checks.
        const Answer joined = post(QStringLiteral("/api/universes/1/join"), Json{{"playerName", name}}, token);
        return {token, int(json::integer(joined.body, "homePlanetId"))};
    }
    // Drops the status and keeps the body. Use get() directly where a refusal is a possible
    // outcome.
    Json planet_state(int id, const QString& token) { return get(QStringLiteral("/api/planets/%1").arg(id), token).body; }
    // Finds the first entry with the given type and returns a reference into the list, or a shared
    // empty object if there is none. The list has to outlive the result: a reference into a
    // temporary answer would dangle after the statement.
    static const Json& item(const Json& list, const char* type)
    {
        for (const Json& entry : list)
            if (json::str(entry, "type") == QLatin1String(type))
                return entry;
        return json::empty_object();
    }
    // Checks that a non-empty message is present, not its language or wording. Tests that care
    // about the exact text compare it themselves.
    static bool german_message(const Answer& a) { return !json::str(a.body, "message").isEmpty(); }

private slots:
    void init()
    {
        clock = START;
        GameServer::Config config;
        config.password_iterations = 1000; // the derivation itself is Qt's; tests need no strength
        // Captures the fixture and not a value, so the server sees the current content of the
        // member on each call. The fixture outlives the server, which cleanup() destroys after
        // each case.
        config.clock = [this] { return clock; };
        // Written in lower case, while one test registers the same address in mixed case and still
        // expects admin rights. The match therefore has to ignore case.
        config.admins = {QStringLiteral("chef@example.org")};
        server = std::make_unique<GameServer>(config);
        // Port 0 asks the system for any free port, so parallel runs do not collide. This is why
        // each URL in the tests is built from server->port().
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup()
    {
        // The client goes first, so its replies and connections are gone before the server they
        // talk to is destroyed.
        net.reset();
        server.reset();
    }

    // Walks the path of a new player: register, log in, list universes, join, read the planet. The
    // long key lists pin down the shape of the state answer, so a field that is renamed or dropped
    // fails here with its name in the output.
    void account_flow_reaches_a_full_planet_state()
    {
        const QString token = register_account(QStringLiteral("neu@example.org"));
        QVERIFY(!token.isEmpty());
        // The address differs from the registered one in case and in the spaces around it, yet has
        // to reach the same account.
        const Answer login = post(QStringLiteral("/api/auth/login"),
                                  Json{{"email", " Neu@Example.org "}, {"password", "geheim123"}});
        QCOMPARE(login.status, 200);
        const QString session = json::str(login.body, "token");
        QCOMPARE(session.size(), 64);
        // Logging in has to issue a token of its own and not hand back the one from the
        // registration.
        QVERIFY(session != token);

        Answer me = get(QStringLiteral("/api/me"), session);
        QCOMPARE(me.status, 200);
        // The true passed as the last argument is the value for a missing field, so an answer
        // without isAdmin fails the test and does not count as false.
        QCOMPARE(json::boolean(json::obj(me.body, "user"), "isAdmin", true), false);
        QVERIFY(json::arr(me.body, "players").empty());

        const Answer universes = get(QStringLiteral("/api/universes"), session);
        const Json& list = json::arr(universes.body, "universes");
        QVERIFY(list.size() >= 3);
        for (const Json& u : list)
            for (const char* key : {"id", "name", "isTest", "inviteOnly", "endsAt", "speed", "playerCount", "joined"})
                QVERIFY2(u.contains(key), key);

        // The spaces around the name are deliberate: the state further down has to report plain
        // "Vega".
        const Answer joined = post(QStringLiteral("/api/universes/1/join"), Json{{"playerName", "  Vega  "}}, session);
        QCOMPARE(joined.status, 200);
        const int home = int(json::integer(joined.body, "homePlanetId"));
        QVERIFY(home > 0);

        // Fetched again because the first answer predates the join. The players reference is taken
        // after this assignment, since one into the old body would no longer be valid.
        me = get(QStringLiteral("/api/me"), session);
        const Json& players = json::arr(me.body, "players");
        QCOMPARE(players.size(), size_t(1));
        QCOMPARE(json::integer(players[0], "homePlanetId"), int64_t(home));
        QCOMPARE(json::str(players[0], "universeStatus"), QStringLiteral("running"));

        const Answer state = get(QStringLiteral("/api/planets/%1").arg(home), session);
        QCOMPARE(state.status, 200);
        const Json& s = state.body;
        // Every field the client reads, with its type.
        for (const char* key : {"planet", "player", "universe", "resources", "capacity", "production", "energy",
                                "levels", "research", "units", "tutorial", "specialization", "power", "fleetOverview",
                                "shipsHere"})
            QVERIFY2(s.contains(key) && s[key].is_object(), key);
        for (const char* key : {"planets", "buildings", "researchItems", "ships", "defense", "buildQueue",
                                "researchQueue", "shipyardQueue", "fleets", "incoming", "decisions", "chronicle"})
            QVERIFY2(s.contains(key) && s[key].is_array(), key);
        // Checked for presence alone, as these may be null. For example, currentResearch is null
        // while no research is running, but the key still has to be there.
        for (const char* key : {"currentResearch", "station", "armada"})
            QVERIFY2(s.contains(key), key);
        QVERIFY(s["active"].is_boolean());
        QVERIFY(s["buildQueueMax"].is_number_integer() && s["researchQueueMax"].is_number_integer());
        const Json& planet = s["planet"];
        QCOMPARE(json::integer(planet, "id"), int64_t(home));
        // The text form has to agree with the three separate numbers: sector 1, system 2, position
        // 3 gives "1:2:3".
        QCOMPARE(json::str(planet, "coords"), QStringLiteral("%1:%2:%3")
                                                  .arg(json::integer(planet, "sector"))
                                                  .arg(json::integer(planet, "system"))
                                                  .arg(json::integer(planet, "position")));
        QCOMPARE(json::str(s["player"], "name"), QStringLiteral("Vega"));
        // Null means that the player is not on vacation; once vacation mode is on, the field holds
        // a text instead.
        QVERIFY(s["player"]["vacationSince"].is_null());
        for (const char* key : {"rank", "points", "unread", "maxPlanets", "fleetsUsed", "maxFleets"})
            QVERIFY2(s["player"][key].is_number(), key);
        for (const char* key : {"produced", "consumed", "ratio"})
            QVERIFY2(s["energy"][key].is_number(), key);
        // The state lists each known building, even those at level 0, so this number has to change
        // when a building type is added or removed. The same goes for the research count below.
        QCOMPARE(s["buildings"].size(), size_t(14));
        for (const Json& b : s["buildings"])
            for (const char* key : {"type", "level", "nextLevel", "cost", "seconds", "missing", "effect"})
                QVERIFY2(b.contains(key), key);
        QCOMPARE(s["researchItems"].size(), size_t(13));
        for (const Json& u : s["ships"])
            for (const char* key : {"type", "attack", "shield", "hull", "cargo", "speed", "count", "inQueue",
                                    "canBuild", "cost", "seconds", "missing"})
                QVERIFY2(u.contains(key), key);
        // Defence units report null for cargo, not 0, so a reader of this field has to accept both
        // null and a number.
        QVERIFY(item(s["defense"], "rocketLauncher")["cargo"].is_null());
        // Keyed by planet id. JSON object keys are texts, hence the conversion of the number.
        QVERIFY(s["fleetOverview"].contains(std::to_string(home)));
        // A fresh colony: no lab, so research is locked behind it.
        QCOMPARE(json::str(json::arr(item(s["researchItems"], "energyTech"), "missing")[0], "type"),
                 QStringLiteral("researchLab"));

        // UTC in ISO 8601 form with exactly three digits of milliseconds, as in
        // 2027-01-15T08:00:00.000Z. Static, so the pattern is built once.
        static const QRegularExpression stamp(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d\\.\\d{3}Z$"));
        // Pointers avoid copying the bodies. At this point me holds the second answer, the one
        // fetched after the join.
        for (const Answer* a : std::initializer_list<const Answer*>{&login, &me, &universes, &joined, &state})
            QVERIFY(stamp.match(json::str(a->body, "serverTime")).hasMatch());
        // Holds to the millisecond because nothing in this test advances the clock, so the server
        // still stands at START.
        QCOMPARE(json::str(s, "serverTime"), QStringLiteral("2027-01-15T08:00:00.000Z"));
    }

    void missing_or_unknown_token_gets_401_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("token");
        // The empty last column makes call() leave out the Authorization header, while rows such
        // as "abc" send one that belongs to no session. Both cases have to end in the same status.
        QTest::newRow("me without token") << QByteArray("GET") << "/api/me" << "";
        QTest::newRow("me with unknown token") << QByteArray("GET") << "/api/me" << "abc";
        QTest::newRow("planet without token") << QByteArray("GET") << "/api/planets/1" << "";
        QTest::newRow("order with unknown token") << QByteArray("POST") << "/api/planets/1/buildings/oreMine/upgrade"
                                                  << "0000";
        QTest::newRow("join without token") << QByteArray("POST") << "/api/universes/1/join" << "";
    }
    void missing_or_unknown_token_gets_401()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(QString, token);
        // POST rows carry a well-formed empty object, so the missing or unknown token is what gets
        // refused and not the body.
        const Answer a = call(method, path, method == "POST" ? QByteArray("{}") : QByteArray(), token);
        QCOMPARE(a.status, 401);
        QVERIFY(german_message(a));
        // Refusals carry the server time too, just like successful answers.
        QVERIFY(a.body.contains("serverTime"));
    }

    void logout_ends_the_session()
    {
        const QString token = register_account(QStringLiteral("weg@example.org"));
        // Shows that the token works before the logout, so the 401 at the end can be put down to
        // the logout and not to a token that was bad from the start.
        QCOMPARE(get(QStringLiteral("/api/me"), token).status, 200);
        QCOMPARE(post(QStringLiteral("/api/auth/logout"), Json{{"pushToken", "geraet-1"}}, token).status, 200);
        QCOMPARE(get(QStringLiteral("/api/me"), token).status, 401);
    }

    // Expects 404 and not 403, the same answer as for a planet id that does not exist. A player
    // therefore cannot tell from the status whether a foreign planet is there.
    void another_players_planet_is_refused()
    {
        const auto [owner, home] = new_governor(QStringLiteral("a@example.org"), "Orion");
        const auto [other, other_home] = new_governor(QStringLiteral("b@example.org"), "Lyra");
        QVERIFY(home != other_home);
        const Answer read = get(QStringLiteral("/api/planets/%1").arg(home), other);
        QCOMPARE(read.status, 404);
        QVERIFY(german_message(read));
        const Answer order = post(QStringLiteral("/api/planets/%1/buildings/oreMine/upgrade").arg(home), Json::object(), other);
        QCOMPARE(order.status, 404);
        // Read with the owner's token, because the other player cannot see the queue. It proves
        // that the refused order left no trace.
        QVERIFY(json::arr(planet_state(home, owner), "buildQueue").empty());
    }

    void registration_refusals_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        // Differs in case alone from the address registered at the start of each row, so the
        // uniqueness check has to ignore case. A conflict gives 409, while unusable input in the
        // other rows gives 400.
        QTest::newRow("taken e-mail, other case") << QByteArray(R"({"email":"DA@example.org","password":"geheim123"})") << 409;
        QTest::newRow("seven characters") << QByteArray(R"({"email":"x@example.org","password":"1234567"})") << 400;
        QTest::newRow("no at sign") << QByteArray(R"({"email":"example.org","password":"geheim123"})") << 400;
        QTest::newRow("e-mail not a text") << QByteArray(R"({"email":42,"password":"geheim123"})") << 400;
        QTest::newRow("password missing") << QByteArray(R"({"email":"y@example.org"})") << 400;
        QTest::newRow("body not an object") << QByteArray("[1,2]") << 400;
        QTest::newRow("body not JSON") << QByteArray("email=x") << 400;
    }
    void registration_refusals()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        // init() has started a fresh server for this row, so the address has to be taken again
        // each time.
        QVERIFY(!register_account(QStringLiteral("da@example.org")).isEmpty());
        const Answer a = call("POST", QStringLiteral("/api/auth/register"), body);
        QCOMPARE(a.status, status);
        QVERIFY(german_message(a));
        QVERIFY(!a.body.contains("token"));
    }

    void wrong_password_is_refused()
    {
        register_account(QStringLiteral("pw@example.org"));
        // The registered password without its last character, so a comparison that stopped early
        // would let it through. Wrong credentials give 403; the tests expect 401 for a missing or
        // unknown token.
        const Answer a = post(QStringLiteral("/api/auth/login"), Json{{"email", "pw@example.org"}, {"password", "geheim12"}});
        QCOMPARE(a.status, 403);
        QCOMPARE(json::str(a.body, "message"), QStringLiteral("E-Mail oder Passwort ist falsch."));
        QVERIFY(!a.body.contains("token"));
    }

    void joining_is_refused_where_it_must_be_data()
    {
        QTest::addColumn<int>("universe");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("invitation only") << 3 << QByteArray(R"({"playerName":"Nova"})") << 403;
        QTest::newRow("season over") << 4 << QByteArray(R"({"playerName":"Nova"})") << 409;
        QTest::newRow("unknown universe") << 99 << QByteArray(R"({"playerName":"Nova"})") << 404;
        // Four characters as sent but two after trimming, which shows that the length is measured
        // on the trimmed name.
        QTest::newRow("name too short") << 1 << QByteArray(R"({"playerName":" No "})") << 400;
        // The letters a to u are 21 characters, which is over the limit.
        QTest::newRow("name too long") << 1 << QByteArray(R"({"playerName":"abcdefghijklmnopqrstu"})") << 400;
        QTest::newRow("name not a text") << 1 << QByteArray(R"({"playerName":7})") << 400;
        // No test creates this governor, so the world has to contain one of that name from the
        // start.
        QTest::newRow("name of another governor") << 1 << QByteArray(R"({"playerName":"kael varro"})") << 409;
    }
    void joining_is_refused_where_it_must_be()
    {
        QFETCH(int, universe);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const QString token = register_account(QStringLiteral("j@example.org"));
        const Answer a = call("POST", QStringLiteral("/api/universes/%1/join").arg(universe), body, token);
        QCOMPARE(a.status, status);
        QVERIFY(german_message(a));
        // A refused join must not leave a half-made player behind in the account.
        QVERIFY(json::arr(get(QStringLiteral("/api/me"), token).body, "players").empty());
    }

    void seasons_show_the_podium_of_ended_universes()
    {
        const QString token = register_account(QStringLiteral("s@example.org"));
        // A copy and not a reference, because the answer it comes from is a temporary that is gone
        // after this statement. References into the copy, such as top below, stay valid.
        const Json seasons = json::arr(get(QStringLiteral("/api/seasons"), token).body, "seasons");
        QVERIFY(!seasons.empty());
        const Json& top = json::arr(seasons[0], "top");
        QCOMPARE(top.size(), size_t(3));
        QCOMPARE(json::integer(top[0], "rank"), int64_t(1));
        QVERIFY(json::num(top[0], "points") > json::num(top[2], "points"));
        const Json universes = json::arr(get(QStringLiteral("/api/universes"), token).body, "universes");
        for (const Json& u : universes)
            QVERIFY(json::integer(u, "id") != 4); // a season that is over is not offered
    }

    // Follows one building order through payment, waiting time, completion and push message. A
    // second player is connected all along to show that the message reaches its addressee and
    // nobody else.
    void upgrade_is_paid_finishes_on_the_server_clock_and_pushes_event_done()
    {
        const auto [token, home] = new_governor(QStringLiteral("bau@example.org"), "Baumeister");
        const auto [stranger, stranger_home] = new_governor(QStringLiteral("fremd@example.org"), "Fremder");
        Q_UNUSED(stranger_home);
        QWebSocket live, other_live;
        // The live channel takes the session token in the query string, unlike the HTTP calls,
        // which send it in a header.
        live.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?token=%2").arg(server->port()).arg(token)));
        other_live.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?token=%2").arg(server->port()).arg(stranger)));
        QTRY_COMPARE_WITH_TIMEOUT(live.state(), QAbstractSocket::ConnectedState, 5000);
        QTRY_COMPARE_WITH_TIMEOUT(other_live.state(), QAbstractSocket::ConnectedState, 5000);
        // A client can consider itself connected before the server has registered the socket.
        // Waiting for the server's own count makes sure that an event pushed later has both
        // receivers to choose from.
        QTRY_COMPARE_WITH_TIMEOUT(server->live_connections(), 2, 5000);
        QSignalSpy messages(&live, &QWebSocket::textMessageReceived);
        QSignalSpy other_messages(&other_live, &QWebSocket::textMessageReceived);

        const Json before = planet_state(home, token);
        const Json& mine = item(before["buildings"], "oreMine");
        const double cost_ore = json::num(json::obj(mine, "cost"), "ore");
        const double seconds = json::num(mine, "seconds");
        // The lower bound also keeps the advance by seconds - 1 further down from going negative.
        QVERIFY(cost_ore > 0 && seconds >= 1);

        const Answer order = post(QStringLiteral("/api/planets/%1/buildings/oreMine/upgrade").arg(home), Json::object(), token);
        QCOMPARE(order.status, 200);
        const Json& queue = json::arr(order.body, "buildQueue");
        QCOMPARE(queue.size(), size_t(1));
        QCOMPARE(json::str(queue[0], "building"), QStringLiteral("oreMine"));
        QCOMPARE(json::integer(queue[0], "level"), int64_t(1));
        // nextLevel counts what is queued: the mine stands at level 0, level 1 is in the queue, so
        // the next order would be for level 2.
        QCOMPARE(json::integer(item(order.body["buildings"], "oreMine"), "nextLevel"), int64_t(2));
        // Matches without any allowance for production because the clock stands still between the
        // two reads.
        QCOMPARE(json::num(json::obj(order.body, "resources"), "ore"),
                 json::num(json::obj(before, "resources"), "ore") - cost_ore);

        // Stops one second short of completion, then goes half a second past it. With a building
        // time of 60 seconds these are 59 and 60.5. The short wait gives a message sent too early
        // the time to come through the socket and be noticed.
        server->advance_clock(seconds - 1);
        QTest::qWait(50);
        QCOMPARE(messages.size(), 0);
        server->advance_clock(1.5);
        QVERIFY(messages.wait(30'000));
        const Json event = json::parse(messages.takeFirst().at(0).toString().toUtf8());
        QCOMPARE(json::str(event, "type"), QStringLiteral("event_done"));
        QCOMPARE(json::str(event, "building"), QStringLiteral("oreMine"));
        QCOMPARE(json::integer(event, "level"), int64_t(1));

        const Json after = planet_state(home, token);
        QCOMPARE(json::integer(json::obj(after, "levels"), "oreMine"), int64_t(1));
        QVERIFY(json::arr(after, "buildQueue").empty());
        // Without a power plant the new mine only draws energy.
        QVERIFY(json::num(json::obj(after, "energy"), "consumed") > json::num(json::obj(before, "energy"), "consumed"));
        QCOMPARE(other_messages.size(), 0); // pushed to that player only
    }

    void unaffordable_upgrade_is_refused_and_changes_nothing()
    {
        const auto [token, home] = new_governor(QStringLiteral("arm@example.org"), "Sparsam");
        const Json before = planet_state(home, token);
        // Its helium cost is above a fresh colony's stock.
        QVERIFY(json::num(json::obj(item(before["buildings"], "commandCenter"), "cost"), "helium")
                > json::num(json::obj(before, "resources"), "helium"));
        // The price check has to refuse the order before anything is taken from the stock, even
        // for the resources that would have sufficed.
        const Answer a = post(QStringLiteral("/api/planets/%1/buildings/commandCenter/upgrade").arg(home), Json::object(), token);
        QCOMPARE(a.status, 409);
        QCOMPARE(json::str(a.body, "message"), QStringLiteral("Nicht genug Rohstoffe für diesen Ausbau."));
        const Json after = planet_state(home, token);
        QVERIFY(json::arr(after, "buildQueue").empty());
        QVERIFY(after["resources"] == before["resources"]);
    }

    void queued_levels_follow_each_other_and_cancel_refunds_the_last()
    {
        const auto [token, home] = new_governor(QStringLiteral("q@example.org"), "Planer");
        const QString upgrade = QStringLiteral("/api/planets/%1/buildings/oreMine/upgrade").arg(home);
        QCOMPARE(post(upgrade, Json::object(), token).status, 200);
        // The stock with the first level paid and the second not yet ordered. Cancelling the
        // second has to lead back to exactly this.
        const Json paid_once = planet_state(home, token);
        const Answer second = post(upgrade, Json::object(), token);
        QCOMPARE(second.status, 200);
        const Json& queue = json::arr(second.body, "buildQueue");
        QCOMPARE(queue.size(), size_t(2));
        QCOMPARE(json::integer(queue[1], "level"), int64_t(2));
        // The levels are built one after the other, so the second starts at the moment the first
        // is finished.
        QCOMPARE(json::str(queue[1], "startsAt"), json::str(queue[0], "finishesAt"));
        QCOMPARE(json::integer(item(second.body["buildings"], "oreMine"), "nextLevel"), int64_t(3));

        const Answer cancel = post(QStringLiteral("/api/planets/%1/buildings/cancel").arg(home), Json::object(), token);
        QCOMPARE(cancel.status, 200);
        QCOMPARE(json::arr(cancel.body, "buildQueue").size(), size_t(1));
        // Equality of the whole object proves a full refund of the second level and none for the
        // first. It relies on the clock standing still, since production would otherwise change
        // the stock.
        QVERIFY(cancel.body["resources"] == paid_once["resources"]);
        QCOMPARE(json::integer(item(cancel.body["buildings"], "oreMine"), "nextLevel"), int64_t(2));

        // Fill the queue to its limit with cheap levels; one more is refused.
        Planet* p = server->world().planet(home);
        p->stock = {1e6, 1e6, 1e6};
        // One level of the ore mine is still queued after the cancel. Four solar plants bring the
        // queue to five, and the sixth order has to be refused.
        for (int i = 1; i < 5; ++i)
            QCOMPARE(post(QStringLiteral("/api/planets/%1/buildings/solarPlant/upgrade").arg(home), Json::object(), token).status, 200);
        const Answer full = post(upgrade, Json::object(), token);
        QCOMPARE(full.status, 409);
        QCOMPARE(json::str(full.body, "message"), QStringLiteral("Die Bauliste ist voll."));
    }

    void research_and_shipyard_orders_finish_in_turn()
    {
        const auto [token, home] = new_governor(QStringLiteral("lab@example.org"), "Forscher");
        const Answer no_lab = post(QStringLiteral("/api/planets/%1/research/energyTech").arg(home), Json::object(), token);
        QCOMPARE(no_lab.status, 409);
        QVERIFY(german_message(no_lab));

        Planet* p = server->world().planet(home);
        // Setting the levels directly meets the requirements without playing through the
        // construction. The refusal above was checked first, while the lab was still missing.
        p->levels[QStringLiteral("researchLab")] = 1;
        p->levels[QStringLiteral("shipyard")] = 1;
        p->stock = {20000, 20000, 20000};

        const Answer research = post(QStringLiteral("/api/planets/%1/research/energyTech").arg(home), Json::object(), token);
        QCOMPARE(research.status, 200);
        const Json current = research.body["currentResearch"];
        QCOMPARE(json::str(current, "research"), QStringLiteral("energyTech"));
        QCOMPARE(json::integer(current, "planetId"), int64_t(home));

        const Answer units = post(QStringLiteral("/api/planets/%1/shipyard").arg(home),
                                  Json{{"type", "rocketLauncher"}, {"count", 3}}, token);
        QCOMPARE(units.status, 200);
        const Json job = json::arr(units.body, "shipyardQueue")[0];
        const double unit_seconds = json::num(job, "unitSeconds");
        QCOMPARE(json::integer(job, "count"), int64_t(3));
        QCOMPARE(json::integer(item(units.body["defense"], "rocketLauncher"), "inQueue"), int64_t(3));

        // Listens to the server's own signal instead of opening a WebSocket. The second argument
        // of each emission is the event as JSON.
        QSignalSpy pushed(server.get(), &GameServer::pushed);
        // Just past the first unit: with 30 seconds per unit the clock stands at 30.01, so one of
        // three is delivered and the job stays in the queue for the other two.
        server->advance_clock(unit_seconds + 0.01);
        Json state = planet_state(home, token);
        QCOMPARE(json::integer(json::arr(state, "shipyardQueue")[0], "delivered"), int64_t(1));
        QCOMPARE(json::integer(item(state["defense"], "rocketLauncher"), "count"), int64_t(1));

        // One day is long enough for the remaining units and the research to finish, in a single
        // jump that has to deliver everything due in between.
        server->advance_clock(24 * 3600);
        state = planet_state(home, token);
        QVERIFY(json::arr(state, "shipyardQueue").empty());
        QCOMPARE(json::integer(item(state["defense"], "rocketLauncher"), "count"), int64_t(3));
        QCOMPARE(json::integer(json::obj(state, "research"), "energyTech"), int64_t(1));
        QVERIFY(state["currentResearch"].is_null());
        QStringList done;
        // An event names a unit or a research, and the missing field reads as an empty text.
        // Joining the two gives whichever name is there.
        for (const QList<QVariant>& args : pushed)
            done << json::str(args.at(1).value<Json>(), "unit") + json::str(args.at(1).value<Json>(), "research");
        QVERIFY(done.contains(QStringLiteral("rocketLauncher")));
        QVERIFY(done.contains(QStringLiteral("energyTech")));
    }

    void bad_order_input_is_refused_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::newRow("count as text") << "shipyard" << QByteArray(R"({"type":"rocketLauncher","count":"3"})") << 400;
        // Far beyond the range of any built-in integer type, so the value has to be rejected
        // before it is converted.
        QTest::newRow("count huge") << "shipyard" << QByteArray(R"({"type":"rocketLauncher","count":1e30})") << 400;
        QTest::newRow("count zero") << "shipyard" << QByteArray(R"({"type":"rocketLauncher","count":0})") << 400;
        // An unknown unit or building counts as not found and gives 404, while a value of the
        // wrong type or out of range gives 400.
        QTest::newRow("unit unknown") << "shipyard" << QByteArray(R"({"type":"deathStar","count":1})") << 404;
        QTest::newRow("building unknown") << "buildings/<b>x</b>/upgrade" << QByteArray("{}") << 404;
        QTest::newRow("body not JSON") << "buildings/oreMine/upgrade" << QByteArray("{oops") << 400;
        QTest::newRow("rename too long") << "rename" << QByteArray(R"({"name":"abcdefghijklmnopqrstu"})") << 400;
        QTest::newRow("rename empty") << "rename" << QByteArray(R"({"name":"   "})") << 400;
        QTest::newRow("rename not a text") << "rename" << QByteArray(R"({"name":null})") << 400;
        QTest::newRow("power out of range") << "power" << QByteArray(R"({"oreMine":150})") << 400;
    }
    void bad_order_input_is_refused()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        const auto [token, home] = new_governor(QStringLiteral("bad@example.org"), "Chaot");
        // With shipyard and mine in place, the refusal has to come from the bad input and not from
        // a missing building.
        server->world().planet(home)->levels[QStringLiteral("shipyard")] = 1;
        server->world().planet(home)->levels[QStringLiteral("oreMine")] = 1;
        const Answer a = call("POST", QStringLiteral("/api/planets/%1/%2").arg(home).arg(path), body, token);
        QCOMPARE(a.status, status);
        QVERIFY(german_message(a));
        // This id does not fit into 32 bits. It has to be answered as unknown and must not wrap
        // around to the number of another planet.
        QCOMPARE(get(QStringLiteral("/api/planets/99999999999"), token).status, 404);
    }

    void rename_trims_and_answers_with_the_state()
    {
        const auto [token, home] = new_governor(QStringLiteral("name@example.org"), "Taufpate");
        // Trimming takes off the outer spaces and nothing else. The markup is stored and returned
        // as it was typed, so whoever displays a name has to treat it as plain text. The new name
        // has to appear both in the planet itself and in the planet list.
        const Answer a = post(QStringLiteral("/api/planets/%1/rename").arg(home), Json{{"name", "  <b>Neu</b>  "}}, token);
        QCOMPARE(a.status, 200);
        QCOMPARE(json::str(json::obj(a.body, "planet"), "name"), QStringLiteral("<b>Neu</b>"));
        QCOMPARE(json::str(json::arr(a.body, "planets")[0], "name"), QStringLiteral("<b>Neu</b>"));
    }

    void vacation_blocks_orders_but_not_cancel()
    {
        const auto [token, home] = new_governor(QStringLiteral("urlaub@example.org"), "Ruhig");
        // Queued before the vacation starts, so that the cancel further down has something to
        // remove.
        QCOMPARE(post(QStringLiteral("/api/planets/%1/buildings/oreMine/upgrade").arg(home), Json::object(), token).status, 200);
        const Answer on = post(QStringLiteral("/api/vacation"), Json{{"enable", true}, {"planetId", home}}, token);
        QCOMPARE(on.status, 200);
        QVERIFY(json::obj(on.body, "player")["vacationSince"].is_string());
        QCOMPARE(json::boolean(on.body, "active", true), false);
        QCOMPARE(json::num(json::obj(on.body, "production"), "ore"), 0.0);

        const Answer order = post(QStringLiteral("/api/planets/%1/buildings/solarPlant/upgrade").arg(home), Json::object(), token);
        QCOMPARE(order.status, 409);
        QCOMPARE(json::str(order.body, "message"), QStringLiteral("Im Urlaubsmodus sind keine Aufträge möglich."));
        QCOMPARE(post(QStringLiteral("/api/planets/%1/buildings/cancel").arg(home), Json::object(), token).status, 200);

        // Vacation cannot be ended right after it began. Twelve hours later the same request is
        // accepted, so the minimum stay is at most that long.
        const Answer early_end = post(QStringLiteral("/api/vacation"), Json{{"enable", false}, {"planetId", home}}, token);
        QCOMPARE(early_end.status, 409);
        server->advance_clock(12 * 3600);
        QCOMPARE(post(QStringLiteral("/api/vacation"), Json{{"enable", false}, {"planetId", home}}, token).status, 200);
    }

    void live_channel_refuses_an_unknown_token()
    {
        QWebSocket live;
        // Set up before open(), so the closing of the connection cannot be missed.
        QSignalSpy closed(&live, &QWebSocket::disconnected);
        live.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/ws?token=falsch").arg(server->port())));
        QVERIFY(closed.wait(30'000));
        QCOMPARE(server->live_connections(), 0);
    }

    void admin_handoff_only_for_admins_and_codes_work_once()
    {
        const QString player = register_account(QStringLiteral("spieler@example.org"));
        QCOMPARE(post(QStringLiteral("/api/admin/handoff"), Json::object(), player).status, 403);
        const QString admin = register_account(QStringLiteral("Chef@Example.org"));
        const Answer handoff = post(QStringLiteral("/api/admin/handoff"), Json::object(), admin);
        QCOMPARE(handoff.status, 200);
        const QString code = json::str(handoff.body, "code");
        QVERIFY(code.size() >= 16);
        QVERIFY(json::boolean(json::obj(get(QStringLiteral("/api/me"), admin).body, "user"), "isAdmin"));
        // Sent without a session token: the code alone is the proof. The same code a second time
        // has to give 403.
        QCOMPARE(post(QStringLiteral("/api/admin/redeem"), Json{{"code", code.toStdString()}}).status, 200);
        QCOMPARE(post(QStringLiteral("/api/admin/redeem"), Json{{"code", code.toStdString()}}).status, 403);
        QCOMPARE(post(QStringLiteral("/api/push/register"), Json{{"token", "geraet"}, {"platform", "android"}}, player).status, 200);
    }

    void scheduled_attack_shows_as_incoming_until_it_arrives()
    {
        const auto [token, home] = new_governor(QStringLiteral("ziel@example.org"), "Zielscheibe");
        const QString admin = register_account(QStringLiteral("chef@example.org"));
        // Attached before the order. The push is then already recorded when the HTTP answer is
        // back, which is why the first entry is read without waiting.
        QSignalSpy pushed(server.get(), &GameServer::pushed);
        QCOMPARE(post(QStringLiteral("/api/admin/incoming"), Json{{"planetId", home}, {"mission", "attack"}, {"seconds", 60}}, admin).status, 200);
        QCOMPARE(json::str(pushed.at(0).at(1).value<Json>(), "type"), QStringLiteral("incoming"));
        const Json incoming = json::arr(planet_state(home, token), "incoming");
        QCOMPARE(incoming.size(), size_t(1));
        QCOMPARE(json::str(incoming[0], "mission"), QStringLiteral("attack"));
        // START is 08:00:00 and the attack was ordered with 60 seconds of flight, which gives
        // 08:01:00. The advance by 61 seconds then ends one second after the arrival.
        QCOMPARE(json::str(incoming[0], "arriveAt"), QStringLiteral("2027-01-15T08:01:00.000Z"));
        server->advance_clock(61);
        QVERIFY(json::arr(planet_state(home, token), "incoming").empty());
    }
};

// Supplies main() with an application object that needs no display, enough for network and event
// loop. The moc include after it is required because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(GameServerTest)
#include "game_server_test.moc"
