// The stand-in server's fleets: the checks of an order (preview and launch
// alike), what a launch takes off the planet, flight times, recall, and what
// every mission does on arrival, with the reports it leaves.

#include "demo_seed.h"
#include "http/game_server.h"
#include "time_text.h"
#include "world/combat.h"
#include "world/fleet_rules.h"
#include "world/planet_state.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace standin;

namespace {

// Result of one HTTP call. The status stays 0 when no HTTP status came back, for instance after
// the wait ran out, so a comparison with an expected code fails instead of passing by accident.
struct Answer {
    int status = 0;
    Json body;
};

// The clock handed to the server is set to this value and nothing in the class moves it on. Time
// passes only through run(), so stocks and timestamps can be compared exactly.
constexpr double START = 1'800'000'000.0;

// Test planets sit where the seeding never puts one: positions 1, 2, 14 and 15.
const Coords HOME{2, 10, 1};
// The governor's second planet: the goal of deployments and the "own" planet which attack and
// espionage must refuse.
const Coords OUTPOST{2, 10, 2};
const Coords ENEMY{2, 10, 14};
// No planet is put here by init(), so this spot serves for founding a colony, for debris and for
// the refusals at an empty position.
const Coords FREE{2, 10, 15};
// Position 16 belongs to expeditions: the other missions are refused here, and expeditions are
// refused at a planet.
const Coords EXPANSES{2, 10, 16};

// Writes the target in the shape an order carries it, with the three numbers as separate fields.
// The server's own answers show coordinates as one text, which is what Coords::text() is compared
// with.
Json coords_json(const Coords& c) { return Json{{"sector", c.sector}, {"system", c.system}, {"position", c.position}}; }

// A type missing from the object counts as 0. The battle test relies on this for guards without
// losses or without any survivor.
int64_t count_in(const Json& units, const char* type) { return json::integer(units, type, 0); }

} // namespace

// Orders go through real HTTP requests, while setups and checks reach straight into the World of
// the same process. Each test function and each data row gets a new server from init(), so no test
// sees the fleets or reports of another. Q_OBJECT stands in a .cpp file here, which is why the
// .moc file is included at the very end.
class FleetsServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    // The server reads this through the lambda in init(), so the member has to outlive the server.
    double clock = START;
    QString token, enemy_token;
    // These pointers lead into the world the server owns. They are set by init() and dangle once
    // cleanup() has dropped the server. They are also kept while planets are added, so the code
    // counts on the world not relocating its players and planets.
    Player* me = nullptr;
    Player* enemy = nullptr;
    Planet* home = nullptr;
    Planet* outpost = nullptr;
    Planet* target = nullptr;

    World& world() { return server->world(); }

    // Sends one request and blocks until the reply is there, for at most 30 seconds. Waiting runs
    // the event loop, so reply and server, both created in this thread, can do their work
    // meanwhile.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& who)
    {
        // The port is asked for on every call because the server listens on port 0, which leaves
        // the choice of a free port to the system.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // Registration has no session yet and passes an empty token; then no Authorization header
        // is sent at all.
        if (!who.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + who.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        // The spy has to exist before the event loop runs, or the signal could pass unnoticed.
        // With a reply that has already finished, wait() would sit out its whole time for a second
        // signal, hence the check.
        QSignalSpy done(reply, &QNetworkReply::finished);
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        // Deletion is left to the event loop, since deleting a reply directly while its signals
        // are still being handled is not allowed in Qt.
        reply->deleteLater();
        return a;
    }
    // An empty token means the main governor's, so this helper cannot send a request without a
    // session. That is why governor() uses call() directly.
    Answer post(const QString& path, const Json& body, const QString& who = {})
    {
        return call("POST", path, json::dump(body), who.isEmpty() ? token : who);
    }
    // Preview and launch take the same body, so a test can ask first and then send exactly what it
    // asked about.
    Answer preview(const Json& order) { return post(QStringLiteral("/api/fleets/preview"), order); }
    Answer launch(const Json& order) { return post(QStringLiteral("/api/fleets"), order); }
    // Goes out under the main governor's token unless another is given; the recall test passes the
    // enemy's to show that a foreign fleet is out of reach.
    Answer recall(int64_t id, const QString& who = {})
    {
        return post(QStringLiteral("/api/fleets/%1/recall").arg(id), Json::object(), who);
    }

    // The origin is the home planet in every order built here. A test that needs another one
    // overwrites originPlanetId in the result.
    Json order(const char* mission, const Coords& to, Json ships, Json cargo = Json::object()) const
    {
        return Json{{"originPlanetId", home->id}, {"mission", mission}, {"target", coords_json(to)},
                    {"ships", std::move(ships)},  {"cargo", std::move(cargo)}};
    }

    // Registers an account over HTTP, lets it join the main universe directly in the world and
    // moves its first planet to the given place. The session token goes out through the pointer;
    // the result is null when joining is refused, which init() checks.
    Player* governor(const QString& email, const char* name, QString* session, const Coords& at)
    {
        const Answer reg = call("POST", QStringLiteral("/api/auth/register"),
                                json::dump(Json{{"email", email.toStdString()}, {"password", "geheim123"}}), {});
        *session = json::str(reg.body, "token");
        int planet_id = 0;
        // join() gives back something true on refusal, so the success path is the one that falls
        // through. The planet id it fills in then leads to the player.
        if (world().join(server->accounts().account_for_token(*session), World::MAIN_UNIVERSE, QString::fromUtf8(name),
                         &planet_id))
            return nullptr;
        move(*world().planet(planet_id), at);
        return world().player(world().planet(planet_id)->player_id);
    }
    // Writes the coordinates without checking whether the place is taken; the caller has to pick a
    // free one.
    static void move(Planet& p, const Coords& at)
    {
        p.sector = at.sector;
        p.system = at.system;
        p.position = at.position;
    }
    // Builds the state a governor would see at this planet without a request, so a test can read
    // the enemy's view as easily as its own.
    Json state_of(Planet& p) { return PlanetState::build(world(), p); }
    // The governor's one fleet under way; null for none or several.
    const Fleet* only_fleet_of(const Player& p)
    {
        // All fleets are gone through even after a hit, because a second one must turn the answer
        // into null. The pointer is good only as long as that fleet exists; a landing ends it.
        const Fleet* found = nullptr;
        int n = 0;
        for (const auto& [id, f] : world().fleets())
            if (f.player_id == p.id) {
                found = &f;
                ++n;
            }
        return n == 1 ? found : nullptr;
    }
    // Everything that falls due in the span must be done when this returns: the tests read stocks,
    // reports and fleets right after it. An event due exactly at the end of the span is included,
    // so run(flight) is enough for an arrival.
    void run(double seconds) { server->advance_clock(seconds); }
    // Asks the preview and launches nothing, so no ships or fuel are used. It does not look at
    // "ok", so the order has to be a valid one.
    double flight_of(const Json& an_order)
    {
        const Answer a = preview(an_order);
        return json::num(a.body, "flightSeconds");
    }

private slots:
    // Qt Test calls this before every test function and every data row. A failed check here keeps
    // that test from running on a half-built world.
    void init()
    {
        clock = START;
        GameServer::Config config;
        // Every test registers two accounts anew; a low iteration count keeps the password hashing
        // from dominating the run.
        config.password_iterations = 1000;
        config.clock = [this] { return clock; };
        server = std::make_unique<GameServer>(config);
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();

        me = governor(QStringLiteral("flotte@example.org"), "Admiralin", &token, HOME);
        enemy = governor(QStringLiteral("ziel@example.org"), "Nachbar", &enemy_token, ENEMY);
        QVERIFY(me && enemy);
        // Both governors have just joined and own one planet each, so front() is the one that
        // governor() has moved into place.
        home = world().planet(me->planets.front());
        target = world().planet(enemy->planets.front());
        // Founded directly in the world, without a colony ship. The main governor thus starts with
        // two planets, which the astrophysics cases below count on.
        outpost = &world().add_planet(*me, QStringLiteral("Außenposten"));
        move(*outpost, OUTPOST);
        // Levels the expected numbers rest on: combustionDrive 2 gives speed 5000 * 1.2,
        // computerTech 1 gives two fleet slots, and astrophysics 3 leaves room for a third planet.
        me->research = {{QStringLiteral("combustionDrive"), 2}, {QStringLiteral("impulseDrive"), 1},
                        {QStringLiteral("computerTech"), 1}, {QStringLiteral("astrophysics"), 3},
                        {QStringLiteral("espionageTech"), 2}};
        // Equal to the main governor's level, so by default neither side has an edge in espionage.
        enemy->research = {{QStringLiteral("espionageTech"), 2}};
        // The largest orders fit in here: the battle sends all 20 fighters, the espionage rows up
        // to 7 of the 8 probes. The rocket launchers are only there to be refused as ships.
        home->units = {{QStringLiteral("smallCargo"), 10}, {QStringLiteral("lightFighter"), 20},
                       {QStringLiteral("probe"), 8},       {QStringLiteral("colonyShip"), 1},
                       {QStringLiteral("recycler"), 2},    {QStringLiteral("rocketLauncher"), 10}};
        // Above the capacity, so the stock only changes by what fleets do.
        home->stock = {50000, 50000, 50000};
        // 60,000 in all, so the half that a raid may take is 30,000, more than the attackers in
        // the battle test can carry.
        target->stock = {20000, 20000, 20000};
        outpost->stock = {20000, 20000, 20000};
    }
    void cleanup()
    {
        // The client goes first, so its connections close while the server still exists.
        net.reset();
        server.reset();
    }

    // ------------------------------------------------------------ checks

    void refused_orders_change_nothing_data()
    {
        // The values of each row are streamed in the order of these columns and must match their
        // types, which is why the byte arrays are spelled out.
        QTest::addColumn<QString>("mission");
        QTest::addColumn<QString>("to"); // "enemy", "own", "free", "expanses", "home" or s:s:p
        QTest::addColumn<QByteArray>("ships");
        QTest::addColumn<QByteArray>("cargo");
        // Names a change made to the world before the order is sent; empty leaves it as init()
        // built it.
        QTest::addColumn<QString>("setup");
        // The status expected from the launch. The preview answers 200 even when it refuses.
        QTest::addColumn<int>("status");
        // Only a fragment of the message, searched for in the answer, so the rest of the wording
        // may change.
        QTest::addColumn<QString>("message");
        // Five small cargo ships hold 5,000 each, 25,000 together. The cargo rows are built around
        // that limit.
        const QByteArray cargo5 = R"({"smallCargo":5})";
        const QByteArray none = "{}";
        // In these rows 400 marks an order wrong in itself, such as bad types or coordinates off
        // the map, 409 one that the state of the game or the rules of the mission forbid, and 404
        // an origin that is not the caller's.
        QTest::newRow("no ships") << "transport" << "enemy" << none << none << "" << 400 << "mindestens ein Schiff";
        QTest::newRow("all counts zero") << "transport" << "enemy" << QByteArray(R"({"smallCargo":0})") << none << "" << 400
                                         << "mindestens ein Schiff";
        // One more than the 10 standing on the home planet.
        QTest::newRow("too few ships") << "transport" << "enemy" << QByteArray(R"({"smallCargo":11})") << none << "" << 409
                                       << "So viele Schiffe";
        QTest::newRow("unknown ship") << "transport" << "enemy" << QByteArray(R"({"<b>x</b>":1})") << none << "" << 400
                                      << "Schiffstyp";
        QTest::newRow("defence cannot fly") << "attack" << "enemy" << QByteArray(R"({"rocketLauncher":1})") << none << ""
                                            << 400 << "Verteidigungsanlagen";
        QTest::newRow("ships not an object") << "transport" << "enemy" << QByteArray("[1]") << none << "" << 400 << "ships";
        QTest::newRow("count as text") << "transport" << "enemy" << QByteArray(R"({"smallCargo":"5"})") << none << "" << 400
                                       << "smallCargo";
        QTest::newRow("not enough fuel") << "transport" << "enemy" << cargo5 << none << "low helium" << 409 << "Treibstoff";
        // The helium fits into the hold (20,000 of 25,000) and equals the stock, so each demand
        // alone could be met. Only the sum of cargo and fuel exceeds the 20,000.
        QTest::newRow("fuel and helium cargo above stock")
            << "transport" << "enemy" << cargo5 << QByteArray(R"({"helium":20000})") << "helium 20000" << 409 << "Treibstoff";
        // One unit over the hold of five ships, while the stock of 50,000 would suffice, so it is
        // the capacity that refuses. The message writes the number with a German thousands point.
        QTest::newRow("cargo over capacity") << "transport" << "enemy" << cargo5 << QByteArray(R"({"ore":25001})") << "" << 409
                                             << "Laderaum 25.000";
        // The reverse case: 5,000 fits into the hold, but the setup leaves only 100 ore on the
        // planet.
        QTest::newRow("cargo over stock") << "transport" << "enemy" << cargo5 << QByteArray(R"({"ore":5000})") << "little ore"
                                          << 409 << "reichen die Rohstoffe";
        // Taking a negative amount off the stock would add to it, so the sign has to be checked
        // before anything is subtracted.
        QTest::newRow("negative cargo") << "transport" << "enemy" << cargo5 << QByteArray(R"({"ore":-1})") << "" << 400
                                        << "negativ";
        QTest::newRow("slots used") << "transport" << "enemy" << cargo5 << none << "slots used" << 409 << "Flottenslots";
        QTest::newRow("sector outside") << "transport" << "5:10:1" << cargo5 << none << "" << 400 << "außerhalb";
        QTest::newRow("system outside") << "transport" << "2:51:1" << cargo5 << none << "" << 400 << "außerhalb";
        // Also pins the order of the checks: an expedition to any place but position 16 is a 409
        // of its own, yet coordinates off the map are refused first, with 400.
        QTest::newRow("position 17") << "expedition" << "2:10:17" << cargo5 << none << "" << 400 << "außerhalb";
        QTest::newRow("position 0") << "transport" << "2:10:0" << cargo5 << none << "" << 400 << "außerhalb";
        QTest::newRow("attack on an own planet") << "attack" << "own" << cargo5 << none << "" << 409 << "Eigene Planeten";
        QTest::newRow("espionage of an own planet") << "espionage" << "own" << QByteArray(R"({"probe":1})") << none << ""
                                                    << 409 << "Eigene Planeten";
        // One ship of another type is enough to refuse the whole fleet, even though a probe is in
        // it.
        QTest::newRow("espionage with cargo ships") << "espionage" << "enemy" << QByteArray(R"({"probe":1,"smallCargo":1})")
                                                    << none << "" << 409 << "Spionagesonden";
        QTest::newRow("attack on an empty position") << "attack" << "free" << cargo5 << none << "" << 409 << "keinen Planeten";
        QTest::newRow("transport to position 16") << "transport" << "expanses" << cargo5 << none << "" << 409
                                                  << "nur Expeditionen";
        QTest::newRow("expedition to a planet") << "expedition" << "enemy" << cargo5 << none << "" << 409 << "Position 16";
        QTest::newRow("deploy to a foreign planet") << "deploy" << "enemy" << cargo5 << none << "" << 409 << "eigenen Planeten";
        QTest::newRow("transport to the start") << "transport" << "home" << cargo5 << none << "" << 409 << "Startplanet";
        QTest::newRow("colonize an occupied position") << "colonize" << "enemy" << QByteArray(R"({"colonyShip":1})") << none
                                                       << "" << 409 << "schon besiedelt";
        // The home planet does own a colony ship; what counts is that none flies in this fleet.
        QTest::newRow("colonize without colony ship") << "colonize" << "free" << cargo5 << none << "" << 409
                                                      << "Kolonieschiff";
        // The right ship and a free position, but with astrophysics at 0 the two planets already
        // owned leave no room for another.
        QTest::newRow("colonize without a free planet slot") << "colonize" << "free" << QByteArray(R"({"colonyShip":1})")
                                                             << none << "no planet slot" << 409 << "Astrophysik";
        QTest::newRow("recycle without debris") << "recycle" << "free" << QByteArray(R"({"recycler":1})") << none << "" << 409
                                                << "Wrackfeld";
        // There is no debris at this place either, yet the message is about the ships: they are
        // checked before the field.
        QTest::newRow("recycle with fighters") << "recycle" << "free" << QByteArray(R"({"lightFighter":1})") << none << ""
                                               << 409 << "Recycler";
        // A mission the server knows but does not accept here, hence 409, unlike the unknown name
        // in the next row.
        QTest::newRow("anomaly") << "anomaly" << "free" << cargo5 << none << "" << 409 << "Anomalien";
        QTest::newRow("unknown mission") << "<script>" << "enemy" << cargo5 << none << "" << 400 << "Auftrag";
        QTest::newRow("attack on a governor in vacation") << "attack" << "enemy" << cargo5 << none << "enemy vacation" << 409
                                                          << "Urlaubsmodus";
        QTest::newRow("own vacation") << "transport" << "enemy" << cargo5 << none << "vacation" << 409 << "Urlaubsmodus";
        // The setup ends the season at the present moment, so the end time itself already counts
        // as over.
        QTest::newRow("season over") << "transport" << "enemy" << cargo5 << none << "season over" << 409 << "Saison";
        // The planet exists but belongs to the enemy; the answer is the same kind as for a planet
        // that is not there.
        QTest::newRow("another's planet as origin") << "transport" << "enemy" << cargo5 << none << "foreign origin" << 404
                                                    << "Planeten gibt es nicht";
    }
    // Brings the world into the state the row asks for, notes what the planet holds, then sends
    // the same order as preview and as launch. Both must refuse with the same message, and the
    // launch must leave ships, stock and fleets as they were.
    void refused_orders_change_nothing()
    {
        QFETCH(QString, mission);
        QFETCH(QString, to);
        QFETCH(QByteArray, ships);
        QFETCH(QByteArray, cargo);
        QFETCH(QString, setup);
        QFETCH(int, status);
        QFETCH(QString, message);
        if (setup == QLatin1String("low helium"))
            home->stock.helium = 1;
        if (setup == QLatin1String("helium 20000"))
            home->stock.helium = 20000;
        if (setup == QLatin1String("little ore"))
            home->stock.ore = 100;
        if (setup == QLatin1String("slots used")) {
            // With one slot left, a lone fighter on its way to the outpost fills it.
            // launch_fleet() gives back something true on refusal, hence the negation.
            me->research[QStringLiteral("computerTech")] = 0; // one slot
            QVERIFY(!world().launch_fleet(*home, FleetOrder{QStringLiteral("deploy"), OUTPOST.sector, OUTPOST.system,
                                                            OUTPOST.position, {{QStringLiteral("lightFighter"), 1}}, {}}));
        }
        if (setup == QLatin1String("no planet slot"))
            me->research[QStringLiteral("astrophysics")] = 0;
        if (setup == QLatin1String("enemy vacation"))
            enemy->vacation_since = world().now();
        if (setup == QLatin1String("vacation"))
            me->vacation_since = world().now();
        if (setup == QLatin1String("season over"))
            world().universe(World::MAIN_UNIVERSE)->ends = world().now();
        const std::map<QString, Coords> places{{"enemy", ENEMY}, {"own", OUTPOST}, {"free", FREE},
                                               {"expanses", EXPANSES}, {"home", HOME}};
        Coords at;
        if (places.count(to)) {
            at = places.at(to);
        } else {
            // Places without a name are written as three numbers, "5:10:1" becoming sector 5,
            // system 10, position 1. A row with fewer parts would index past the end of the list.
            const QStringList parts = to.split(QLatin1Char(':'));
            at = {parts[0].toInt(), parts[1].toInt(), parts[2].toInt()};
        }
        // order() wants a C string while the row holds a QString, so "transport" is only a
        // placeholder that the next line replaces.
        Json body = order("transport", at, json::parse(ships), json::parse(cargo));
        body["mission"] = mission.toStdString();
        if (setup == QLatin1String("foreign origin"))
            body["originPlanetId"] = target->id;

        // Taken after the setup, because the "slots used" case itself sends a ship off and adds a
        // fleet. The clock stands still from here to the end, so nothing but the order could
        // change these values.
        const Resources stock = home->stock;
        const auto units = home->units;
        const size_t fleets = world().fleets().size();
        const Answer seen = preview(body);
        QCOMPARE(seen.status, 200);
        QCOMPARE(json::boolean(seen.body, "ok", true), false);
        QVERIFY2(json::str(seen.body, "message").contains(message), qPrintable(json::str(seen.body, "message")));

        const Answer sent = launch(body);
        QCOMPARE(sent.status, status);
        // The launch must give the same reason as the preview, or a player would be told two
        // different things about one order.
        QCOMPARE(json::str(sent.body, "message"), json::str(seen.body, "message"));
        // A successful launch answers with the whole state, including "planet"; a refusal must not
        // carry it.
        QVERIFY(!sent.body.contains("planet"));
        QCOMPARE(world().fleets().size(), fleets);
        QVERIFY(home->units == units);
        QCOMPARE(home->stock.ore, stock.ore);
        QCOMPARE(home->stock.helium, stock.helium);
    }

    // ------------------------------------------------------------ launch, flight, recall

    void launch_takes_ships_fuel_and_cargo_off_the_planet()
    {
        // Read before the launch, to be compared with the score once ten ships are in the air.
        const double points = json::num(state_of(*home)["player"], "points");
        // Has to be set up before the launch, since it records only the pushes sent from now on.
        // Each carries the account id and the message.
        QSignalSpy pushed(server.get(), &GameServer::pushed);
        const Json body = order("attack", ENEMY, Json{{"smallCargo", 4}, {"lightFighter", 6}},
                                Json{{"ore", 1000}, {"silicon", 500}, {"helium", 200}});
        const Answer seen = preview(body);
        QVERIFY(json::boolean(seen.body, "ok"));
        const double fuel = json::num(seen.body, "fuel");
        const double flight = json::num(seen.body, "flightSeconds");
        QVERIFY(fuel >= 1 && flight >= 1);
        // Combustion drive 2 adds 20 percent: 5000 * 1.2 = 6000.
        QCOMPARE(json::num(seen.body, "speed"), 5000 * 1.2); // the cargo ships are slower than the fighters
        // Comparing the texts works because ISO timestamps of the same form sort in the order of
        // time.
        QVERIFY(json::str(seen.body, "returnAt") > json::str(seen.body, "arriveAt"));

        const Answer sent = launch(body);
        QCOMPARE(sent.status, 200);
        const Json& s = sent.body;
        QCOMPARE(json::integer(json::obj(s, "planet"), "id"), int64_t(home->id));
        // 10 - 4 cargo ships and 20 - 6 fighters stay behind.
        QCOMPARE(count_in(json::obj(s, "shipsHere"), "smallCargo"), int64_t(6));
        QCOMPARE(count_in(json::obj(s, "shipsHere"), "lightFighter"), int64_t(14));
        // The overview is keyed by the planet id written as text.
        QCOMPARE(count_in(json::obj(json::obj(s, "fleetOverview"), std::to_string(home->id)), "lightFighter"), int64_t(14));
        QCOMPARE(json::num(json::obj(s, "resources"), "ore"), 49000.0);
        QCOMPARE(json::num(json::obj(s, "resources"), "silicon"), 49500.0);
        // Helium pays twice, for the 200 in the hold and for the fuel, which the preview has
        // named.
        QCOMPARE(json::num(json::obj(s, "resources"), "helium"), 50000.0 - 200 - fuel);
        QCOMPARE(json::integer(json::obj(s, "player"), "fleetsUsed"), int64_t(1));
        QCOMPARE(json::integer(json::obj(s, "player"), "maxFleets"), int64_t(2));
        // Ships in flight still count for the score.
        QCOMPARE(json::num(json::obj(s, "player"), "points"), points);

        // A reference into the answer, so the answer has to stay alive as long as the fleet is
        // read from it.
        const Json& fleets = json::arr(s, "fleets");
        QCOMPARE(fleets.size(), size_t(1));
        const Json& f = fleets[0];
        QCOMPARE(json::str(f, "status"), QStringLiteral("outbound"));
        QCOMPARE(json::str(f, "mission"), QStringLiteral("attack"));
        QCOMPARE(json::str(json::obj(f, "origin"), "coords"), HOME.text());
        QCOMPARE(json::str(f, "target"), ENEMY.text());
        QCOMPARE(json::str(f, "departAt"), json::str(s, "serverTime"));
        // The launch must keep the times the preview promised; this holds exactly because the
        // clock has not moved in between.
        QCOMPARE(json::str(f, "arriveAt"), json::str(seen.body, "arriveAt"));
        QCOMPARE(json::str(f, "returnAt"), json::str(seen.body, "returnAt"));
        QVERIFY(json::obj(f, "ships") == Json({{"smallCargo", 4}, {"lightFighter", 6}}));
        QCOMPARE(json::num(json::obj(f, "cargo"), "silicon"), 500.0);

        // The target sees it coming and was alerted.
        const Json incoming = json::arr(state_of(*target), "incoming");
        QCOMPARE(incoming.size(), size_t(1));
        QCOMPARE(json::str(incoming[0], "mission"), QStringLiteral("attack"));
        QCOMPARE(json::str(incoming[0], "owner"), QStringLiteral("Admiralin"));
        QCOMPARE(json::str(incoming[0], "origin"), HOME.text());
        // 4 cargo ships and 6 fighters, told to the target as one sum.
        QCOMPARE(json::integer(incoming[0], "shipCount"), int64_t(10));
        QCOMPARE(json::str(incoming[0], "arriveAt"), json::str(f, "arriveAt"));
        QVERIFY(json::arr(state_of(*home), "incoming").empty());
        // Exactly one push: the sender learns of the launch through the answer to the request and
        // gets none.
        QCOMPARE(pushed.size(), 1);
        // Pushes are addressed by account id, not by player id.
        QCOMPARE(pushed[0].at(0).toInt(), enemy->account_id);
        QCOMPARE(json::str(pushed[0].at(1).value<Json>(), "type"), QStringLiteral("incoming"));
    }

    void flight_time_grows_with_distance_and_falls_with_speed()
    {
        const Json cargo_ships{{"smallCargo", 2}};
        double previous = 0;
        // Each place is farther than the one before: the same system, the next system, thirty
        // systems away, another sector.
        for (const Coords& at : {Coords{2, 10, 14}, Coords{2, 11, 14}, Coords{2, 40, 14}, Coords{4, 10, 14}}) {
            // The target planet travels along, because a transport to a place without a planet
            // would be refused.
            move(*target, at);
            const double seconds = flight_of(order("transport", at, cargo_ships));
            QVERIFY2(seconds > previous, qPrintable(at.text()));
            previous = seconds;
        }
        // Back to its usual place before the speeds are compared, so that all of these flights
        // cover the same distance.
        move(*target, ENEMY);
        const double cargo = flight_of(order("transport", ENEMY, cargo_ships));
        const double fighters = flight_of(order("transport", ENEMY, Json{{"lightFighter", 2}}));
        const double mixed = flight_of(order("transport", ENEMY, Json{{"lightFighter", 2}, {"smallCargo", 1}}));
        QVERIFY(fighters < cargo);
        QCOMPARE(mixed, cargo); // the slowest ship sets the pace
        // From level 2 to 8, which must shorten the same flight.
        me->research[QStringLiteral("combustionDrive")] = 8;
        QVERIFY(flight_of(order("transport", ENEMY, cargo_ships)) < cargo);
        // A universe ten times as fast flies ten times as fast.
        const double distance = FleetRules::distance(HOME, ENEMY);
        // A rounding difference of one second in the fast flight becomes ten once multiplied,
        // hence the tolerance.
        QVERIFY(qAbs(FleetRules::flight_seconds(distance, 6000, 10) * 10 - FleetRules::flight_seconds(distance, 6000, 1))
                <= 10);
        // Fuel grows with the distance too.
        QVERIFY(FleetRules::fuel({{QStringLiteral("smallCargo"), 2}}, FleetRules::distance(HOME, {4, 10, 14}))
                > FleetRules::fuel({{QStringLiteral("smallCargo"), 2}}, distance));
    }

    // The way home lasts as long as the fleet had been flying. Recalled after 100 seconds, it must
    // be under way at 99 and landed at 100. Ships and cargo come back whole, the fuel does not.
    void recall_only_while_outbound_and_home_after_the_time_flown()
    {
        const double helium = home->stock.helium;
        const Answer sent = launch(order("transport", ENEMY, Json{{"smallCargo", 3}}, Json{{"ore", 900}}));
        QCOMPARE(sent.status, 200);
        const Json& f = json::arr(sent.body, "fleets")[0];
        const int64_t id = json::integer(f, "id");
        // No helium is loaded, so the whole drop in the stock is fuel.
        const double fuel = helium - home->stock.helium;

        // A foreign fleet and one that does not exist get the same answer.
        QCOMPARE(recall(id, enemy_token).status, 404); // not theirs
        QCOMPARE(recall(id + 100).status, 404);
        run(100);
        const Answer back = recall(id);
        QCOMPARE(back.status, 200);
        const Json& r = json::arr(back.body, "fleets")[0];
        QCOMPARE(json::str(r, "status"), QStringLiteral("returning"));
        // The world counts time in milliseconds, while run() takes seconds: 100 seconds flown are
        // 100,000 here.
        QCOMPARE(json::str(r, "returnAt"), QString::fromStdString(TimeText::iso_std(world().now() + 100'000)));
        QVERIFY(json::arr(state_of(*target), "incoming").empty());
        // The fleet is already on its way home, so a second recall is refused with a reason and
        // does not turn it around.
        const Answer again = recall(id);
        QCOMPARE(again.status, 409);
        QVERIFY(!json::str(again.body, "message").isEmpty());

        // One second before the end the fleet must still exist; the next second lands it.
        run(99);
        QVERIFY(world().fleet(int(id)));
        run(1);
        QVERIFY(!world().fleet(int(id)));
        QCOMPARE(home->units[QStringLiteral("smallCargo")], int64_t(10));
        // The 900 ore were taken off at the launch and unloaded again at home, although the stock
        // lies above the storage capacity.
        QCOMPARE(home->stock.ore, 50000.0);
        QCOMPARE(home->stock.helium, helium - fuel); // the fuel is spent
        QVERIFY(target->stock.ore == 20000.0);
    }

    void recall_after_arrival_is_refused()
    {
        const Answer sent = launch(order("transport", ENEMY, Json{{"smallCargo", 1}}));
        const int64_t id = json::integer(json::arr(sent.body, "fleets")[0], "id");
        // The same order is previewed once more while the first fleet flies, which the second slot
        // allows. One second past the arrival the fleet is on its way back, far from landed.
        run(flight_of(order("transport", ENEMY, Json{{"smallCargo", 1}})) + 1);
        QCOMPARE(world().fleet(int(id))->status, FleetStatus::Returning);
        QCOMPARE(recall(id).status, 409);
    }

    // ------------------------------------------------------------ missions

    void transport_unloads_at_the_target_and_returns()
    {
        QSignalSpy pushed(server.get(), &GameServer::pushed);
        const Json body = order("transport", ENEMY, Json{{"smallCargo", 2}}, Json{{"ore", 6000}, {"silicon", 3000}});
        // Asked for before the launch and used for both legs, since the way back takes as long as
        // the way out.
        const double flight = flight_of(body);
        QCOMPARE(launch(body).status, 200);
        QCOMPARE(json::str(json::arr(state_of(*target), "incoming")[0], "mission"), QStringLiteral("transport"));

        run(flight);
        // 20,000 + 6,000 ore, and 20,000 + 3,000 silicon.
        QCOMPARE(target->stock.ore, 26000.0);
        QCOMPARE(target->stock.silicon, 23000.0);
        const Fleet* f = only_fleet_of(*me);
        QVERIFY(f);
        QCOMPARE(f->status, FleetStatus::Returning);
        // The hold must be empty after unloading, or the same goods would reach the home planet a
        // second time.
        QCOMPARE(f->cargo.total(), 0.0);
        QVERIFY(json::arr(state_of(*target), "incoming").empty());
        // Sender and receiver each get one report of the delivery, both naming the cargo.
        for (const Player* p : {me, enemy}) {
            QCOMPARE(p->reports.size(), size_t(1));
            QCOMPARE(p->reports[0].kind, QStringLiteral("fleet"));
            QCOMPARE(json::num(json::obj(p->reports[0].data, "cargo"), "ore"), 6000.0);
        }

        run(flight);
        QVERIFY(!only_fleet_of(*me));
        QCOMPARE(home->units[QStringLiteral("smallCargo")], int64_t(10));
        // 50,000 - 6,000: the delivered ore stays away.
        QCOMPARE(home->stock.ore, 44000.0);
        // A delivery is no alarm: the target is told to look again; the owner on arrival and return.
        QStringList to_me, to_enemy;
        for (const QList<QVariant>& args : pushed)
            (args.at(0).toInt() == me->account_id ? to_me : to_enemy) << json::str(args.at(1).value<Json>(), "type");
        // The order matters: the notice of the launch comes first, then at the arrival the message
        // for the report and the change of the fleets.
        QCOMPARE(to_enemy, QStringList({"fleet", "message", "fleet"}));
        QCOMPARE(to_me, QStringList({"message", "fleet", "fleet"}));
    }

    // A deployment is a one-way flight, so both preview and launch give null for the return. On
    // arrival the fleet dissolves into the planet's units and stock and frees its slot.
    void deploy_stations_ships_and_cargo()
    {
        const Json body = order("deploy", OUTPOST, Json{{"lightFighter", 5}, {"smallCargo", 1}}, Json{{"silicon", 4000}});
        const Answer seen = preview(body);
        QVERIFY(json::boolean(seen.body, "ok"));
        QVERIFY(seen.body["returnAt"].is_null());
        const Answer sent = launch(body);
        QVERIFY(json::arr(sent.body, "fleets")[0]["returnAt"].is_null());

        run(json::num(seen.body, "flightSeconds"));
        QVERIFY(!only_fleet_of(*me));
        QCOMPARE(outpost->units[QStringLiteral("lightFighter")], int64_t(5));
        QCOMPARE(outpost->units[QStringLiteral("smallCargo")], int64_t(1));
        QCOMPARE(outpost->stock.silicon, 24000.0);
        QCOMPARE(json::integer(json::obj(state_of(*home), "player"), "fleetsUsed"), int64_t(0));
        // The ships now show up under the outpost, even when the state is built for the home
        // planet.
        QCOMPARE(count_in(json::obj(json::obj(state_of(*home), "fleetOverview"), std::to_string(outpost->id)),
                          "lightFighter"),
                 int64_t(5));
    }

    void attack_fights_round_by_round_data()
    {
        QTest::addColumn<QByteArray>("attackers");
        QTest::addColumn<QByteArray>("guards");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<bool>("comes_back");
        QTest::newRow("attacker wins and loots") << QByteArray(R"({"smallCargo":5,"lightFighter":20})")
                                                 << QByteArray(R"({"rocketLauncher":3,"lightFighter":2})") << "attacker"
                                                 << true;
        QTest::newRow("defender wipes the attacker out") << QByteArray(R"({"lightFighter":2})")
                                                         << QByteArray(R"({"rocketLauncher":60})") << "defender" << false;
        // Neither side can bring the other down, so the battle runs to the round limit and the
        // probes fly home unharmed.
        QTest::newRow("nobody falls in six rounds") << QByteArray(R"({"probe":3})") << QByteArray(R"({"smallShield":1})")
                                                    << "draw" << true;
    }
    // Replaces the guards, lets the fleet arrive and then checks the report against the world:
    // rounds, losses, rebuilt defence, loot and debris must all agree with what planet, fleet and
    // universe really hold.
    void attack_fights_round_by_round()
    {
        QFETCH(QByteArray, attackers);
        QFETCH(QByteArray, guards);
        QFETCH(QString, winner);
        QFETCH(bool, comes_back);
        target->units.clear();
        const Json g = json::parse(guards);
        for (auto it = g.begin(); it != g.end(); ++it)
            target->units[QString::fromStdString(it.key())] = it->get<int64_t>();
        // A copy, because the battle changes the units on the planet and the losses are measured
        // against the count before it.
        const auto guards_before = target->units;
        const Json body = order("attack", ENEMY, json::parse(attackers));
        const double flight = flight_of(body);
        QCOMPARE(launch(body).status, 200);
        run(flight);

        QCOMPARE(me->reports.size(), size_t(1));
        QCOMPARE(enemy->reports.size(), size_t(1));
        const Json& report = me->reports[0].data;
        QCOMPARE(me->reports[0].kind, QStringLiteral("combat"));
        QVERIFY(enemy->reports[0].data == report); // both sides read the same battle
        QCOMPARE(json::str(report, "winner"), winner);
        QCOMPARE(json::str(report, "attacker"), QStringLiteral("Admiralin"));
        QCOMPARE(json::str(report, "defender"), QStringLiteral("Nachbar"));
        QCOMPARE(json::str(report, "coords"), ENEMY.text());
        QVERIFY(json::obj(report, "attackerStart") == json::parse(attackers));
        const Json& rounds = json::arr(report, "rounds");
        QVERIFY(!rounds.empty() && rounds.size() <= size_t(Combat::MAX_ROUNDS));
        // A draw exists only when the last round is reached with both sides still standing.
        if (winner == QLatin1String("draw"))
            QCOMPARE(rounds.size(), size_t(Combat::MAX_ROUNDS));
        for (const char* key : {"attackerDamage", "defenderDamage", "attackerShots", "defenderShots"})
            QVERIFY2(rounds[0][key].is_number(), key);
        QVERIFY(json::num(rounds[0], "defenderShots") > 0);
        // The last round shows what is left; the losses are the rest.
        const Json& last = rounds.back();
        // Losses are counted before any defence is rebuilt. If 1 of 3 launchers survives and 1 is
        // rebuilt, left is 1, losses are 2, and the planet ends up with 2.
        const Json& losses = json::obj(report, "defenderLosses");
        const Json& rebuilt = json::obj(report, "defenseRebuilt");
        for (const auto& [type, count] : guards_before) {
            const int64_t left = count_in(json::obj(last, "defenderUnits"), type.toStdString().c_str());
            QCOMPARE(left + count_in(losses, type.toStdString().c_str()), count);
            QCOMPARE(target->units[type], left + count_in(rebuilt, type.toStdString().c_str()));
        }

        const Json& loot = json::obj(report, "loot");
        const double looted = json::num(loot, "ore") + json::num(loot, "silicon") + json::num(loot, "helium");
        const Fleet* f = only_fleet_of(*me);
        // A wiped-out fleet is removed from the world. The pointer is therefore null in the row
        // the defender wins, and only the attacker's branch follows it.
        QCOMPARE(f != nullptr, comes_back);
        if (winner == QLatin1String("attacker")) {
            // Half the stock would be 30 000; the room of the survivors is less.
            const double room = FleetRules::cargo_capacity(f->ships);
            // Each of the three resources may lose a fraction to rounding down, together less than
            // 3, so the hold counts as full within that margin.
            QVERIFY(looted > room - 3 && looted <= room);
            QCOMPARE(f->cargo.total(), looted);
            QCOMPARE(target->stock.ore, 20000 - json::num(loot, "ore"));
        } else {
            QCOMPARE(looted, 0.0);
            QCOMPARE(target->stock.ore, 20000.0);
        }
        // Wreckage of the ships destroyed on either side, none of defence.
        Ships destroyed;
        // The losses of both sides are added up by type, and Combat::debris() turns the sum into
        // the wreckage the report and the universe have to show.
        for (const Json* side : {&json::obj(report, "attackerLosses"), &losses})
            for (auto it = side->begin(); it != side->end(); ++it)
                destroyed[QString::fromStdString(it.key())] += it->get<int64_t>();
        const Resources debris = Combat::debris(destroyed);
        QCOMPARE(json::num(json::obj(report, "debris"), "ore"), debris.ore);
        const auto& fields = world().universe(World::MAIN_UNIVERSE)->debris;
        // A field exists only where something was left over; the draw, where nothing is destroyed,
        // must not create an empty one.
        QCOMPARE(fields.count(ENEMY) > 0, debris.total() > 0);
        if (debris.total() > 0)
            QCOMPARE(fields.at(ENEMY).silicon, debris.silicon);

        if (comes_back) {
            // The loot is added to the home stock only when the fleet lands, not at the moment of
            // the battle.
            run(flight);
            QCOMPARE(home->stock.ore, 50000 + json::num(loot, "ore"));
        }
    }

    // Incoming fleets without a player behind them: 40 ships arrive after 60 seconds, 3 after 90.
    // They fight and spy under the given name, and they vanish after arrival because there is no
    // return leg.
    void pirates_attack_and_spy_with_ships_of_their_own()
    {
        target->units = {{QStringLiteral("rocketLauncher"), 2}};
        world().schedule_incoming(*target, QStringLiteral("attack"), QStringLiteral("Piratenfürst Skarn"), 40, 60);
        world().schedule_incoming(*target, QStringLiteral("espionage"), QStringLiteral("Kael Varro"), 3, 90);
        const Json incoming = json::arr(state_of(*target), "incoming");
        QCOMPARE(incoming.size(), size_t(2));
        QCOMPARE(json::integer(incoming[0], "shipCount"), int64_t(40));
        // Past the attack at 60 and before the probes at 90, so only the battle report may be
        // there yet.
        run(61);
        QCOMPARE(enemy->reports.size(), size_t(1));
        const Json& report = enemy->reports[0].data;
        QCOMPARE(json::str(report, "attacker"), QStringLiteral("Piratenfürst Skarn"));
        QCOMPARE(json::str(report, "winner"), QStringLiteral("attacker"));
        QVERIFY(json::num(json::obj(report, "loot"), "ore") > 0);
        QVERIFY(target->stock.ore < 20000);
        // 61 + 30 = 91 seconds, just past the second arrival.
        run(30);
        QVERIFY(json::arr(state_of(*target), "incoming").empty());
        QVERIFY(world().fleets().empty()); // pirates have no home to fly back to
        QCOMPARE(enemy->reports.size(), size_t(2));
        QCOMPARE(enemy->reports[1].kind, QStringLiteral("fleet")); // told of the probes
    }

    void espionage_sees_more_with_more_probes_data()
    {
        QTest::addColumn<int>("probes");
        QTest::addColumn<int>("their_tech"); // ours is 2
        QTest::addColumn<QStringList>("seen");
        // The rows agree with a strength of probes plus own level minus theirs: ships show from 2,
        // defence from 3, buildings from 5, research from 7.
        QTest::newRow("one probe, equal tech") << 1 << 2 << QStringList{};
        QTest::newRow("two probes") << 2 << 2 << QStringList{"ships"};
        QTest::newRow("three probes") << 3 << 2 << QStringList{"ships", "defense"};
        QTest::newRow("five probes") << 5 << 2 << QStringList{"ships", "defense", "buildings"};
        QTest::newRow("seven probes") << 7 << 2 << QStringList{"ships", "defense", "buildings", "research"};
        // 3 + 2 - 5 = 0, so three probes see none of the four sections.
        QTest::newRow("better defender tech") << 3 << 5 << QStringList{};
        // 1 + 2 - 0 = 3, as much as three probes see at equal levels.
        QTest::newRow("better own tech") << 1 << 0 << QStringList{"ships", "defense"};
    }
    void espionage_sees_more_with_more_probes()
    {
        QFETCH(int, probes);
        QFETCH(int, their_tech);
        QFETCH(QStringList, seen);
        enemy->research[QStringLiteral("espionageTech")] = their_tech;
        target->levels[QStringLiteral("oreMine")] = 4;
        target->units = {{QStringLiteral("lightFighter"), 3}, {QStringLiteral("rocketLauncher"), 5}};
        const Json body = order("espionage", ENEMY, Json{{"probe", probes}});
        const double flight = flight_of(body);
        QCOMPARE(launch(body).status, 200);
        run(flight);

        QCOMPARE(me->reports.size(), size_t(1));
        QCOMPARE(me->reports[0].kind, QStringLiteral("espionage"));
        const Json& data = me->reports[0].data;
        QCOMPARE(json::str(data, "owner"), QStringLiteral("Nachbar"));
        QCOMPARE(json::str(data, "coords"), ENEMY.text());
        const Json& report = json::obj(data, "report");
        // The resources are reported in every row, even when no other section is.
        QCOMPARE(json::num(json::obj(report, "resources"), "ore"), 20000.0);
        // Checks both directions: a section that was earned must be there, and one that was not
        // must be missing, not merely empty.
        for (const char* key : {"ships", "defense", "buildings", "research"})
            QVERIFY2(report.contains(key) == seen.contains(QLatin1String(key)), key);
        // Only the fighters; the five rocket launchers belong to the defence section.
        if (seen.contains(QStringLiteral("ships")))
            QVERIFY(json::obj(report, "ships") == Json({{"lightFighter", 3}}));
        if (seen.contains(QStringLiteral("buildings")))
            QCOMPARE(json::integer(json::obj(report, "buildings"), "oreMine"), int64_t(4));
        QCOMPARE(only_fleet_of(*me)->status, FleetStatus::Returning);
    }

    void colonize_founds_a_planet_with_the_colony_ship()
    {
        const Json body = order("colonize", FREE, Json{{"colonyShip", 1}, {"smallCargo", 1}}, Json{{"ore", 3000}});
        const Answer seen = preview(body);
        QVERIFY(json::boolean(seen.body, "ok"));
        // The fleet stays as the new colony, so there is no return to announce, though a cargo
        // ship flies along.
        QVERIFY(seen.body["returnAt"].is_null());
        QCOMPARE(launch(body).status, 200);
        run(json::num(seen.body, "flightSeconds"));

        // Home, outpost and the colony.
        QCOMPARE(me->planets.size(), size_t(3));
        Planet* colony = world().planet_at(World::MAIN_UNIVERSE, FREE);
        QVERIFY(colony);
        QCOMPARE(colony->player_id, me->id);
        // The colony begins with just the cargo that was brought, without a stock of its own.
        QCOMPARE(colony->stock.ore, 3000.0);
        QCOMPARE(colony->units[QStringLiteral("smallCargo")], int64_t(1));
        QCOMPARE(colony->units.count(QStringLiteral("colonyShip")), size_t(0)); // used up
        QCOMPARE(home->units[QStringLiteral("colonyShip")], int64_t(0));
        QVERIFY(!only_fleet_of(*me));
        const Json state = state_of(*home);
        // The new planet comes last in the list, after the two owned before.
        QCOMPARE(json::str(json::arr(state, "planets")[2], "coords"), FREE.text());
        QCOMPARE(json::str(json::arr(state, "chronicle")[0], "kind"), QStringLiteral("colony"));
    }

    void recycle_gathers_debris_into_the_cargo()
    {
        auto& fields = world().universe(World::MAIN_UNIVERSE)->debris;
        // Laid down by hand, without a battle. The field is keyed by coordinates and needs no
        // planet at the place.
        fields[FREE] = {30000, 20000, 0};
        const Json body = order("recycle", FREE, Json{{"recycler", 2}});
        const double flight = flight_of(body);
        QCOMPARE(launch(body).status, 200);
        run(flight);

        // Two recyclers hold 40 000 of the 50 000, shared out evenly.
        const Fleet* f = only_fleet_of(*me);
        // The hold takes 40,000 / 50,000 = 0.8 of each resource: 24,000 of 30,000 ore and 16,000
        // of 20,000 silicon. The rest stays in the field.
        QCOMPARE(f->cargo.ore, 24000.0);
        QCOMPARE(f->cargo.silicon, 16000.0);
        QCOMPARE(fields.at(FREE).ore, 6000.0);
        QCOMPARE(fields.at(FREE).silicon, 4000.0);
        QCOMPARE(me->reports.back().kind, QStringLiteral("fleet"));
        QCOMPARE(json::num(json::obj(me->reports.back().data, "collected"), "ore"), 24000.0);
        run(flight);
        // 50,000 + 16,000 brought home.
        QCOMPARE(home->stock.silicon, 66000.0);
    }

    void expedition_holds_for_a_decision_bound_to_the_fleet()
    {
        // Many small expeditions, so the seeded draws include one that waits.
        me->research[QStringLiteral("computerTech")] = 40;
        // One ship for each of the thirty launches below; the raised computerTech gives them all a
        // slot at the same time.
        home->units[QStringLiteral("smallCargo")] = 30;
        const Json body = order("expedition", EXPANSES, Json{{"smallCargo", 1}});
        const Answer seen = preview(body);
        QVERIFY(json::boolean(seen.body, "ok"));
        QVERIFY(seen.body["returnAt"].is_string());
        for (int i = 0; i < 30; ++i)
            QCOMPARE(launch(body).status, 200);
        // The clock does not move between the launches, so all thirty arrive at the same moment.
        run(json::num(seen.body, "flightSeconds"));

        QCOMPARE(me->reports.size(), size_t(30)); // one outcome for each
        const Json state = state_of(*home);
        const Json* holding = nullptr;
        // The pointer leads into the state built above, which must not be changed or dropped while
        // it is in use.
        for (const Json& f : json::arr(state, "fleets"))
            if (json::str(f, "status") == QLatin1String("holding"))
                holding = &f;
        QVERIFY(holding);
        const int64_t id = json::integer(*holding, "id");
        const Json* decision = nullptr;
        // A decision without a fleet reads as -1, which matches no fleet id.
        for (const Json& d : json::arr(state, "decisions"))
            if (json::integer(d, "fleetId", -1) == id)
                decision = &d;
        QVERIFY(decision);
        QCOMPARE(recall(id).status, 409);

        // The deadline applies the first option: the reward goes into the hold and the fleet flies home.
        Fleet& waiting = *world().fleet(int(id));
        // The entry is known to exist, since the state has just shown it. The reference is read
        // again after the clock has moved, so the decision has to remain in the list once it is
        // closed.
        const Decision& d = *std::find_if(me->decisions.begin(), me->decisions.end(),
                                          [&](const Decision& x) { return x.fleet_id == int(id); });
        const double cargo_before = waiting.cargo.total();
        // The deadline is in milliseconds and run() takes seconds. The extra hundredth makes sure
        // that rounding does not stop just short of it.
        run(double(d.deadline - world().now()) / 1000.0 + 0.01);
        QCOMPARE(waiting.status, FleetStatus::Returning);
        QVERIFY(!d.open());
        // 5,000 is the hold of the one small cargo ship; whatever the reward exceeds it by is
        // lost.
        QCOMPARE(waiting.cargo.total(), std::min(cargo_before + d.options[0].reward.total(), 5000.0));
        // The way home is counted from the deadline, not from the arrival, because the fleet has
        // waited until then.
        QCOMPARE(*waiting.returns, d.deadline + waiting.flight());
    }

    // ------------------------------------------------------------ demo

    void demo_shows_a_delivery_and_a_returning_raid()
    {
        DemoAccount demo;
        QVERIFY(!DemoSeed::seed(*server, QStringLiteral("demo@quelvarn.test"), QStringLiteral("demo-passwort"), &demo));
        const Json state = PlanetState::build(world(), *world().planet(demo.home_planet));
        const Json& fleets = json::arr(state, "fleets");
        QCOMPARE(fleets.size(), size_t(2));
        QCOMPARE(json::str(fleets[0], "mission"), QStringLiteral("transport"));
        QCOMPARE(json::str(fleets[0], "target"), world().planet(demo.station_planet)->coords());
        QCOMPARE(json::str(fleets[1], "status"), QStringLiteral("returning"));
        // The raid is already over, so its loot must be on board.
        QVERIFY(json::num(json::obj(fleets[1], "cargo"), "ore") > 0);
        QCOMPARE(json::integer(json::obj(state, "player"), "fleetsUsed"), int64_t(2));
    }
};

// Runs with a core application only: network and signals need an event loop, but no window system.
QTEST_GUILESS_MAIN(FleetsServerTest)
#include "fleets_server_test.moc"
