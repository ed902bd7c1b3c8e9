// The stand-in server's galaxy and orbital station: a system as a governor
// sees it (and nothing private of others), the phalanx scan with its range
// and fee, the jump gate with its checks and its cooldown on both ends, and
// the demo's stations.

#include "demo_seed.h"
#include "http/game_server.h"
#include "time_text.h"
#include "world/planet_state.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <map>
#include <memory>
#include <set>

using namespace standin;

namespace {

// The status stays 0 when the reply carries no HTTP status, for instance after a timeout, so a
// comparison with an expected code fails instead of passing by accident.
struct Answer {
    int status = 0;
    Json body;
};

// Every test starts at this fixed time, and time passes in a test only through
// server->advance_clock. Expected timestamps can therefore be computed exactly, without a
// tolerance.
constexpr double START = 1'800'000'000.0;
constexpr int SECTOR = 2;

// A type missing from the object counts as 0, so a check for 0 passes whether the server leaves an
// emptied type out or writes it as zero.
int64_t count_in(const Json& units, const char* type) { return json::integer(units, type, 0); }

} // namespace

// The tests talk to a real server over HTTP, but prepare and inspect its World directly in the
// same process. Qt Test runs init() before and cleanup() after each test, so nothing done to a
// planet carries over. Private slots are run as tests and those ending in _data supply the rows;
// the helpers above them stay outside that section so that they are not run.
class GalaxyServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    // Read by the server through the lambda set in init(). The tests do not change it on the way;
    // they advance the server's own clock instead.
    double clock = START;
    QString token, enemy_token;
    // These pointers refer to objects inside the server's World and own nothing. They are kept
    // while further planets are added, so World must leave existing objects at their addresses.
    // After cleanup() they are invalid until the next init() sets them again.
    Player* me = nullptr;
    Player* enemy = nullptr;
    Planet* home = nullptr;  // position 1 of the shown system, a jump gate of its own
    Planet* watch = nullptr; // position 2: the station with phalanx and jump gate
    Planet* near = nullptr;  // the neighbour's planet at position 14
    Planet* far = nullptr;   // the neighbour's planet three systems on
    int system = 0;          // a system of SECTOR without any seeded planet

    World& world() { return server->world(); }

    // Makes an asynchronous request look synchronous by waiting in a local event loop for the
    // reply. An empty session sends no Authorization header at all, which is how the test without
    // a login asks.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& who)
    {
        // The path goes in last, so percent escapes in it, such as the %3C of the markup row, are
        // never taken for place markers by a later arg().
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!who.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + who.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The spy sees only signals sent after it was made. Waiting for a reply that has already
        // finished would use up the full 30 seconds, hence the check first.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        reply->deleteLater();
        return a;
    }
    Answer get(const QString& path, const QString& who) { return call("GET", path, {}, who); }
    Answer post(const QString& path, const Json& body, const QString& who)
    {
        return call("POST", path, json::dump(body), who);
    }
    // An empty session stands for my own token here, so this helper cannot ask anonymously; the
    // test for a missing login uses get() directly.
    Answer galaxy(int64_t sector, int64_t sys, const QString& who = {})
    {
        return get(QStringLiteral("/api/galaxy?sector=%1&system=%2").arg(sector).arg(sys), who.isEmpty() ? token : who);
    }
    Answer scan(const Planet& p, const Json& body) { return post(QStringLiteral("/api/planets/%1/phalanx").arg(p.id), body, token); }
    // Sends my token whoever owns the start planet, which is what lets a test try to jump from a
    // planet of the neighbour.
    Answer jump(const Planet& from, int64_t to, const Json& ships)
    {
        return post(QStringLiteral("/api/planets/%1/jump").arg(from.id), Json{{"targetPlanetId", to}, {"ships", ships}},
                    token);
    }

    // Registers the account only. It has a session but no governor and no planet until it joins a
    // universe, a state the galaxy answers with 404.
    QString new_account(const QString& email)
    {
        const Answer reg = call("POST", QStringLiteral("/api/auth/register"),
                                json::dump(Json{{"email", email.toStdString()}, {"password", "geheim123"}}), {});
        return json::str(reg.body, "token");
    }
    // Registers an account, joins the main universe and then moves the planet it was given to the
    // wanted place. join() returns something that counts as true when it refuses, so that branch
    // yields nullptr and init() stops on it.
    Player* governor(const QString& email, const char* name, QString* session, const Coords& at)
    {
        *session = new_account(email);
        int planet_id = 0;
        if (world().join(server->accounts().account_for_token(*session), World::MAIN_UNIVERSE, QString::fromUtf8(name),
                         &planet_id))
            return nullptr;
        move(*world().planet(planet_id), at);
        return world().player(world().planet(planet_id)->player_id);
    }
    Planet& planet_of(Player& owner, const char* name, const Coords& at)
    {
        Planet& p = world().add_planet(owner, QString::fromUtf8(name));
        move(p, at);
        return p;
    }
    // Overwrites the coordinates without checking that the place is free. Callers have to choose
    // an empty one, which is why init() first looks for a system without planets.
    static void move(Planet& p, const Coords& at)
    {
        p.sector = at.sector;
        p.system = at.system;
        p.position = at.position;
    }
    // Sets the module levels directly, past any building rules. Level 0 stands for a module that
    // is not there: the refusal tests expect such a station to be told it has no phalanx or no
    // gate.
    static void give_station(Planet& p, int phalanx, int gate)
    {
        p.station = true;
        p.levels[QStringLiteral("sensorPhalanx")] = phalanx;
        p.levels[QStringLiteral("jumpGate")] = gate;
    }
    // Looks for the first system of SECTOR in which positions 1 to 15 are all free. With 50
    // systems it tries 5 to 46, so that system - 4 and system + 4 still lie within 1 to 50 and a
    // scan there is refused for its range, not for a system that does not exist. Returns 0 when
    // there is none, which is never a valid system.
    int first_empty_system()
    {
        const Universe& u = *world().universe(World::MAIN_UNIVERSE);
        for (int s = 5; s + 4 <= u.systems; ++s) { // room for four systems on either side
            bool empty = true;
            for (int position = 1; position <= 15 && empty; ++position)
                empty = !world().planet_at(u.id, {SECTOR, s, position});
            if (empty)
                return s;
        }
        return 0;
    }
    // The offset counts systems from the shown one: at(14, 3) is position 14 three systems on, the
    // outermost one a level 2 phalanx at the shown system reaches.
    Coords at(int position, int offset = 0, int sector = SECTOR) const { return {sector, system + offset, position}; }
    // Builds the state straight from the world instead of over HTTP, so a test can also look at a
    // planet after a call without sending another request.
    Json state_of(Planet& p) { return PlanetState::build(world(), p); }

private slots:
    void init()
    {
        clock = START;
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [this] { return clock; };
        server = std::make_unique<GameServer>(config);
        // Port 0 lets the operating system pick a free port, so parallel runs do not collide;
        // call() asks the server which one it got.
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();

        // Has to run before the governors are placed, since their planets would make the system
        // count as taken. A failed check in init() makes Qt Test skip the test function, so the
        // tests can rely on all the pointers being set.
        system = first_empty_system();
        QVERIFY(system > 0);
        me = governor(QStringLiteral("wacht@example.org"), "Sternwacht", &token, at(1));
        enemy = governor(QStringLiteral("nachbar@example.org"), "Nachbarin", &enemy_token, at(14));
        QVERIFY(me && enemy);
        home = world().planet(me->planets.front());
        near = world().planet(enemy->planets.front());
        watch = &planet_of(*me, "Wacht", at(2));
        far = &planet_of(*enemy, "Ferne", at(14, 3));
        // Level 2 reaches three systems to either side. My home gets a gate but no phalanx, so a
        // jump between the two has a gate at both ends.
        give_station(*watch, 2, 1);
        give_station(*home, 0, 1);
        me->research[QStringLiteral("computerTech")] = 3;
        enemy->research[QStringLiteral("computerTech")] = 3;
        // The refusal rows depend on these counts: 21 fighters is one more than stand here, and
        // the launchers are present so that sending one is refused for being defence and not for
        // being absent.
        home->units = {{QStringLiteral("smallCargo"), 10}, {QStringLiteral("lightFighter"), 20},
                       {QStringLiteral("rocketLauncher"), 5}};
        watch->units = {{QStringLiteral("probe"), 2}};
        home->stock = {50000, 50000, 50000};
        // No helium output of its own, so only a scan changes it.
        watch->stock = {1000, 1000, 20000};
        // The amounts are unusual on purpose of the galaxy test, which searches the whole answer
        // for these digits; a round number could turn up there for another reason.
        near->stock = {123457, 65432, 9876};
        near->levels[QStringLiteral("oreMine")] = 9;
        near->units = {{QStringLiteral("lightFighter"), 40}};
        far->units = {{QStringLiteral("lightFighter"), 40}};
        far->stock = {50000, 50000, 50000};
        // Levels and units were written past the game's own actions, so the points have to be
        // worked out again after them. The galaxy test needs the neighbour's points to be above
        // zero.
        world().refresh_ranking();
    }
    void cleanup()
    {
        // The client goes before the server it talks to, so no connection outlives the other end
        // during the teardown.
        net.reset();
        server.reset();
    }

    // ------------------------------------------------------------ galaxy

    void galaxy_shows_planets_debris_and_free_positions()
    {
        near->specialization = QStringLiteral("mining");
        auto& debris = world().universe(World::MAIN_UNIVERSE)->debris;
        // The fraction is there to show that the answer gives whole amounts: 1200.4 is expected as
        // 1200.
        debris[at(14)] = {1200.4, 800, 0};
        debris[at(15)] = {300, 200, 0};
        debris[at(15, 0, SECTOR + 1)] = {999, 999, 0}; // the same system number in another sector

        const Answer a = galaxy(SECTOR, system);
        QCOMPARE(a.status, 200);
        QVERIFY(a.body.contains("serverTime"));
        QCOMPARE(json::integer(a.body, "system"), int64_t(system));
        QCOMPARE(json::integer(a.body, "systems"), int64_t(50));
        const Json& rows = json::arr(a.body, "slots");
        QCOMPARE(rows.size(), size_t(15)); // the expanses have no slot
        for (size_t i = 0; i < rows.size(); ++i) {
            const Json& slot = rows[i];
            QCOMPARE(json::integer(slot, "position"), int64_t(i + 1));
            // The key has to be present with the value null. Checking contains() first makes a
            // missing key fail instead of being read as null.
            QVERIFY(slot.contains("anomaly") && slot["anomaly"].is_null());
            // Positions 1, 2 and 14 hold planets, 14 and 15 hold debris. Position 14 thus shows
            // both at once and 15 shows debris in a free place, so neither may depend on the
            // other.
            const bool taken = i + 1 == 1 || i + 1 == 2 || i + 1 == 14;
            const bool wreck = i + 1 == 14 || i + 1 == 15;
            QVERIFY2(slot["planet"].is_object() == taken && slot["planet"].is_null() == !taken, qPrintable(QString::number(i + 1)));
            QVERIFY2(slot["debris"].is_object() == wreck && slot["debris"].is_null() == !wreck, qPrintable(QString::number(i + 1)));
        }

        const Json& mine = rows[0]["planet"];
        QCOMPARE(json::integer(mine, "id"), int64_t(home->id));
        QCOMPARE(json::str(mine, "name"), home->name);
        QCOMPARE(json::integer(mine, "temperature"), int64_t(home->temperature));
        QCOMPARE(json::boolean(mine, "own"), true);
        QCOMPARE(json::str(mine, "player"), QStringLiteral("Sternwacht"));
        QCOMPARE(json::boolean(rows[1]["planet"], "station"), true);
        QCOMPARE(json::boolean(rows[1]["planet"], "own"), true);

        const Json& theirs = rows[13]["planet"];
        QCOMPARE(json::integer(theirs, "id"), int64_t(near->id));
        // Where false is expected, the fallback is true, so a key missing from the answer fails
        // the check instead of passing as false.
        QCOMPARE(json::boolean(theirs, "own", true), false);
        QCOMPARE(json::boolean(theirs, "npc", true), false);
        QCOMPARE(json::str(theirs, "player"), QStringLiteral("Nachbarin"));
        QCOMPARE(json::num(theirs, "points"), std::round(enemy->points));
        QVERIFY(json::num(theirs, "points") > 0);
        QCOMPARE(json::boolean(theirs, "station", true), false);
        QCOMPARE(json::boolean(theirs, "vacation", true), false);
        QCOMPARE(json::str(theirs, "specialization"), QStringLiteral("mining"));
        for (const char* key : {"alliance", "emblem", "title", "attackBlocked"})
            QVERIFY2(theirs.contains(key) && theirs[key].is_null(), key);
        QCOMPARE(json::num(rows[13]["debris"], "ore"), 1200.0);
        QCOMPARE(json::num(rows[13]["debris"], "silicon"), 800.0);
        QCOMPARE(json::num(rows[14]["debris"], "ore"), 300.0);

        // Of others only what anyone may see: no stock, levels or ships.
        const std::set<std::string> shown{"id",       "name",          "temperature", "own",   "npc",
                                          "player",   "alliance",      "points",      "emblem", "station",
                                          "vacation", "inactive",      "attackBlocked", "bounty", "title",
                                          "specialization"};
        // Works as a list of permitted keys: a new key in a planet's row fails here until it is
        // added to the set. That keeps anything private from slipping into the answer unnoticed.
        for (const Json& slot : rows)
            if (slot["planet"].is_object())
                for (auto it = slot["planet"].begin(); it != slot["planet"].end(); ++it)
                    QVERIFY2(shown.count(it.key()), it.key().c_str());
        // Searches the text of the whole answer, so a private value is also found outside the
        // planet objects or under a key with a harmless name.
        const QByteArray text = json::dump(a.body);
        for (const char* secret : {"123457", "65432", "9876", "oreMine", "lightFighter", "resources"})
            QVERIFY2(!text.contains(secret), secret);

        // A governor in vacation mode cannot be attacked, and the row says why; one's own never is blocked.
        enemy->vacation_since = world().now();
        // Both governors go on vacation, so the two rows differ only in whose they are: the
        // neighbour's gives a reason for the block while mine stays null.
        me->vacation_since = world().now();
        // A copy, not a reference: the Answer is a temporary that is gone at the end of this
        // statement, and a reference into its body could dangle.
        const Json again = json::arr(galaxy(SECTOR, system).body, "slots");
        QCOMPARE(json::boolean(again[13]["planet"], "vacation"), true);
        QCOMPARE(json::str(again[13]["planet"], "attackBlocked"), QStringLiteral("vacation"));
        QCOMPARE(json::boolean(again[0]["planet"], "vacation"), true);
        QVERIFY(again[0]["planet"]["attackBlocked"].is_null());

        // The neighbour sees the same system with the roles turned.
        const Json theirs_view = json::arr(galaxy(SECTOR, system, enemy_token).body, "slots");
        QCOMPARE(json::boolean(theirs_view[13]["planet"], "own"), true);
        QCOMPARE(json::boolean(theirs_view[0]["planet"], "own", true), false);
    }

    // A system number outside the universe is moved to the nearest valid one, 51 to 50 and -3 to
    // 1, whereas a sector outside it is refused. Values that are missing or not whole numbers are
    // refused for both.
    void galaxy_parameters_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("shown"); // the system answered, for a 200
        QTest::addColumn<QString>("message");
        QTest::newRow("last system") << "sector=2&system=50" << 200 << 50 << "";
        QTest::newRow("beyond the last system") << "sector=2&system=51" << 200 << 50 << "";
        // This number does not fit into 32 bits, so it has to be limited before it is narrowed;
        // cut down first, it could end up as any system.
        QTest::newRow("far beyond") << "sector=2&system=99999999999" << 200 << 50 << "";
        QTest::newRow("system 0") << "sector=2&system=0" << 200 << 1 << "";
        QTest::newRow("negative system") << "sector=2&system=-3" << 200 << 1 << "";
        QTest::newRow("sector 0") << "sector=0&system=3" << 400 << 0 << "Sektor";
        QTest::newRow("sector beyond the universe") << "sector=5&system=3" << 400 << 0 << "Sektoren 1 bis 4";
        QTest::newRow("sector missing") << "system=3" << 400 << 0 << "ganze Zahlen";
        QTest::newRow("system missing") << "sector=2" << 400 << 0 << "ganze Zahlen";
        QTest::newRow("system as a word") << "sector=2&system=drei" << 400 << 0 << "ganze Zahlen";
        // A fraction is refused rather than cut to 2.
        QTest::newRow("system as a fraction") << "sector=2&system=2.5" << 400 << 0 << "ganze Zahlen";
        QTest::newRow("markup") << "sector=%3Cb%3E&system=1" << 400 << 0 << "ganze Zahlen";
    }
    void galaxy_parameters()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        QFETCH(int, shown);
        QFETCH(QString, message);
        const Answer a = get(QStringLiteral("/api/galaxy?") + query, token);
        QCOMPARE(a.status, status);
        if (status == 200) {
            QCOMPARE(json::integer(a.body, "system"), int64_t(shown));
            QCOMPARE(json::arr(a.body, "slots").size(), size_t(15));
        } else {
            QVERIFY2(json::str(a.body, "message").contains(message), qPrintable(json::str(a.body, "message")));
        }
    }

    void galaxy_needs_a_login_and_a_governor()
    {
        // Two different refusals: without a session the answer is 401, while a valid session whose
        // account has not joined as a governor gets 404 with a message.
        QCOMPARE(get(QStringLiteral("/api/galaxy?sector=1&system=1"), {}).status, 401);
        const QString newcomer = new_account(QStringLiteral("neu@example.org"));
        const Answer a = get(QStringLiteral("/api/galaxy?sector=1&system=1"), newcomer);
        QCOMPARE(a.status, 404);
        QVERIFY(!json::str(a.body, "message").isEmpty());
    }

    // ------------------------------------------------------------ station record

    void state_carries_the_station_of_every_planet()
    {
        const Json s = state_of(*watch);
        const Json& station = json::obj(s, "station");
        QCOMPARE(json::integer(station, "phalanxLevel"), int64_t(2));
        QCOMPARE(json::integer(station, "phalanxRange"), int64_t(3));
        QCOMPARE(json::num(station, "phalanxCost"), 5000.0);
        QCOMPARE(json::integer(station, "jumpGateLevel"), int64_t(1));
        // Null stands for a gate that is ready now; a time appears only while it recharges.
        QVERIFY(station.contains("jumpReadyAt") && station["jumpReadyAt"].is_null());
        QCOMPARE(json::num(station, "jumpCooldown"), 3600.0);
        std::map<int64_t, bool> stations;
        for (const Json& p : json::arr(s, "planets"))
            stations[json::integer(p, "id")] = json::boolean(p, "station");
        // Compares the whole map, so it also fails when a planet is missing from the list or one
        // of the neighbour's gets into it.
        QVERIFY(stations == (std::map<int64_t, bool>{{home->id, true}, {watch->id, true}}));

        // Without a station the record itself is null, not an object with zero levels.
        home->station = false;
        QVERIFY(state_of(*home)["station"].is_null());
        // However fast a universe runs, a gate still rests after a jump.
        QCOMPARE(Rules::jump_cooldown_seconds(1e7), 1.0);
        // Range 0 still covers the station's own system, so a level 1 phalanx can scan there but
        // is refused one system further on.
        QCOMPARE(Rules::phalanx_range(1), 0);
    }

    // ------------------------------------------------------------ phalanx

    void phalanx_pays_and_sees_the_fleets_of_a_system()
    {
        // My transport to the neighbour, on its way back by now.
        QVERIFY(!world().launch_fleet(*home, FleetOrder{QStringLiteral("transport"), SECTOR, system, 14,
                                                        {{QStringLiteral("smallCargo"), 2}}, {}}));
        // The fleets are ordered by key and the one just launched is taken from the end. This is a
        // copy, so its planned times stay available for the checks after the clock has moved on.
        const Fleet back = world().fleets().rbegin()->second;
        // World time is in milliseconds and advance_clock takes seconds. The extra second puts the
        // clock just past the arrival, so the transport has turned back by the time of the scan.
        server->advance_clock(double(back.arrives - world().now()) / 1000.0 + 1);
        // The neighbour attacks my home from three systems on.
        QVERIFY(!world().launch_fleet(*far, FleetOrder{QStringLiteral("attack"), SECTOR, system, 1,
                                                       {{QStringLiteral("lightFighter"), 7}}, {}}));
        // Nothing of this system: a deploy in another sector with the same system number.
        Planet& other_sector = planet_of(*enemy, "Drüben", at(14, 0, SECTOR + 1));
        planet_of(*enemy, "Drüben 2", at(15, 0, SECTOR + 1));
        other_sector.units = {{QStringLiteral("lightFighter"), 3}};
        other_sector.stock = {0, 0, 5000};
        QVERIFY(!world().launch_fleet(other_sector, FleetOrder{QStringLiteral("deploy"), SECTOR + 1, system, 15,
                                                               {{QStringLiteral("lightFighter"), 3}}, {}}));
        // Pirate probes on their way to the far planet.
        world().schedule_incoming(*far, QStringLiteral("espionage"), QStringLiteral("Piraten"), 4, 600);

        // Read only after the clock was advanced and the fleets were launched, so that the price
        // of the scans is the only thing that can change it.
        const double helium = watch->stock.helium;
        const Answer a = scan(*watch, Json{{"system", system}});
        QCOMPARE(a.status, 200);
        QCOMPARE(watch->stock.helium, helium - 5000);
        QCOMPARE(json::integer(a.body, "system"), int64_t(system));
        const Json& fleets = json::arr(a.body, "fleets");
        // Four movements are under way, but only the returning transport and the attack touch this
        // system. The deploy runs in another sector and the probes are bound for a system three
        // further on.
        QCOMPARE(fleets.size(), size_t(2));
        std::map<QString, Json> by_mission;
        for (const Json& f : fleets)
            by_mission[json::str(f, "mission")] = f;
        const Json& raid = by_mission["attack"];
        QCOMPARE(json::str(raid, "owner"), QStringLiteral("Nachbarin"));
        QCOMPARE(json::str(raid, "status"), QStringLiteral("outbound"));
        QCOMPARE(json::str(raid, "origin"), far->coords());
        QCOMPARE(json::str(raid, "target"), home->coords());
        QCOMPARE(json::integer(raid, "shipCount"), int64_t(7));
        const Json incoming = json::arr(state_of(*home), "incoming");
        QCOMPARE(incoming.size(), size_t(1));
        // The scan has to give the same arrival time that the attacked planet sees in its own list
        // of incoming fleets.
        QCOMPARE(json::str(raid, "at"), json::str(incoming[0], "arriveAt"));
        const Json& mine = by_mission["transport"];
        QCOMPARE(json::str(mine, "owner"), QStringLiteral("Sternwacht"));
        // On the way back origin and target keep their places from the launch; only the status
        // changes, and the time is now that of the return home.
        QCOMPARE(json::str(mine, "status"), QStringLiteral("returning"));
        QCOMPARE(json::str(mine, "origin"), home->coords());
        QCOMPARE(json::str(mine, "target"), near->coords());
        QCOMPARE(json::str(mine, "at"), QString::fromStdString(TimeText::iso_std(*back.returns)));
        // The timestamps share one ISO format, so comparing them as text compares them as times.
        QVERIFY(json::str(fleets[0], "at") <= json::str(fleets[1], "at")); // the next due first
        for (const Json& f : fleets)
            QVERIFY(!f.contains("ships") && !f.contains("cargo"));

        // Three systems on: the attack that sets out there and the probes headed there.
        const Answer there = scan(*watch, Json{{"system", system + 3}});
        QCOMPARE(there.status, 200);
        QCOMPARE(watch->stock.helium, helium - 10000);
        QStringList missions;
        for (const Json& f : json::arr(there.body, "fleets"))
            missions << json::str(f, "mission") + QLatin1Char(' ') + json::str(f, "owner");
        // The scan lists fleets by time due, so sorting makes the comparison independent of flight
        // durations.
        missions.sort();
        QCOMPARE(missions, (QStringList{QStringLiteral("attack Nachbarin"), QStringLiteral("espionage Piraten")}));

        // A quiet system costs the same and finds nothing.
        const Answer quiet = scan(*watch, Json{{"system", system - 3}});
        QCOMPARE(quiet.status, 200);
        QVERIFY(json::arr(quiet.body, "fleets").empty());
        QCOMPARE(watch->stock.helium, helium - 15000);
    }

    // Each row breaks one condition and expects the status and part of the message. A malformed or
    // impossible request gets 400, one the current state forbids gets 409, and a planet of
    // somebody else gets 404.
    void phalanx_refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QByteArray>("body"); // "%S" is the station's system
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("no station") << "no station" << QByteArray(R"({"system":%S})") << 409 << "Orbitalstation";
        QTest::newRow("no phalanx module") << "no phalanx" << QByteArray(R"({"system":%S})") << 409 << "Sensorphalanx";
        QTest::newRow("one beyond the range") << "" << QByteArray(R"({"system":%S+4})") << 409 << "reicht nur von System";
        QTest::newRow("one below the range") << "" << QByteArray(R"({"system":%S-4})") << 409 << "reicht nur von System";
        QTest::newRow("level 1 sees only its own system") << "level 1" << QByteArray(R"({"system":%S+1})") << 409
                                                          << "reicht nur";
        // System 51 is out of reach as well, yet 400 is expected and not 409: whether the system
        // exists has to be checked before the range.
        QTest::newRow("outside the universe") << "" << QByteArray(R"({"system":51})") << 400 << "System gibt es nicht";
        // The setup leaves 4,999 helium, one less than the price, and the message has to name that
        // price in German notation.
        QTest::newRow("short of helium") << "little helium" << QByteArray(R"({"system":%S})") << 409 << "5.000";
        QTest::newRow("system missing") << "" << QByteArray("{}") << 400 << "system";
        QTest::newRow("system as text") << "" << QByteArray(R"({"system":"%S"})") << 400 << "ganze Zahl";
        QTest::newRow("vacation") << "vacation" << QByteArray(R"({"system":%S})") << 409 << "Urlaubsmodus";
        QTest::newRow("another's planet") << "foreign" << QByteArray(R"({"system":%S})") << 404 << "Planeten gibt es nicht";
    }
    void phalanx_refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        if (setup == QLatin1String("no station"))
            watch->station = false;
        if (setup == QLatin1String("no phalanx"))
            watch->levels[QStringLiteral("sensorPhalanx")] = 0;
        if (setup == QLatin1String("level 1"))
            watch->levels[QStringLiteral("sensorPhalanx")] = 1;
        if (setup == QLatin1String("little helium"))
            watch->stock.helium = 4999;
        if (setup == QLatin1String("vacation"))
            me->vacation_since = world().now();
        Planet* scanned = watch;
        if (setup == QLatin1String("foreign")) {
            scanned = near;
            // The neighbour's planet gets a working phalanx, so ownership is the only thing left
            // that can cause the refusal.
            give_station(*near, 2, 0);
        }
        // The longer markers have to be replaced before the bare %S. Otherwise, in system 7,
        // "%S+4" would turn into "7+4", which is not valid JSON, instead of 11.
        body.replace("%S+4", QByteArray::number(system + 4))
            .replace("%S-4", QByteArray::number(system - 4))
            .replace("%S+1", QByteArray::number(system + 1))
            .replace("%S", QByteArray::number(system));
        const double helium = scanned->stock.helium;
        const Answer a = call("POST", QStringLiteral("/api/planets/%1/phalanx").arg(scanned->id), body, token);
        QCOMPARE(a.status, status);
        QVERIFY2(json::str(a.body, "message").contains(message), qPrintable(json::str(a.body, "message")));
        QVERIFY(!a.body.contains("fleets"));
        // A refused scan must not cost anything.
        QCOMPARE(scanned->stock.helium, helium);
    }

    // ------------------------------------------------------------ jump gate

    void jump_moves_ships_at_once_and_both_gates_rest()
    {
        Planet& third = planet_of(*me, "Tor Drei", at(15, 20));
        give_station(third, 0, 1);
        third.units = {{QStringLiteral("smallCargo"), 1}};

        // A count of zero is accepted beside real ones, although no probes stand on my home; only
        // a choice without a single ship is refused.
        const Answer a = jump(*home, watch->id, Json{{"lightFighter", 5}, {"smallCargo", 10}, {"probe", 0}});
        QCOMPARE(a.status, 200);
        const Json& s = a.body;
        QCOMPARE(json::integer(json::obj(s, "planet"), "id"), int64_t(home->id));
        QCOMPARE(count_in(json::obj(s, "shipsHere"), "lightFighter"), int64_t(15));
        QCOMPARE(count_in(json::obj(s, "shipsHere"), "smallCargo"), int64_t(0));
        const Json& there = json::obj(json::obj(s, "fleetOverview"), std::to_string(watch->id));
        QCOMPARE(count_in(there, "lightFighter"), int64_t(5));
        QCOMPARE(count_in(there, "smallCargo"), int64_t(10));
        QCOMPARE(count_in(there, "probe"), int64_t(2));
        QVERIFY(json::arr(s, "fleets").empty()); // no flight, no fleet slot
        QCOMPARE(json::integer(json::obj(s, "player"), "fleetsUsed"), int64_t(0));
        // The clock stands still between calls, so now() still gives the moment of the jump and
        // the expected time matches to the millisecond.
        const QString ready = QString::fromStdString(TimeText::iso_std(world().now() + 3600 * 1000));
        QCOMPARE(json::str(json::obj(s, "station"), "jumpReadyAt"), ready);
        QCOMPARE(json::str(json::obj(state_of(*watch), "station"), "jumpReadyAt"), ready);
        // The cooldown belongs to the two gates that took part, not to the governor: a third gate
        // of the same player stays ready.
        QVERIFY(state_of(third)["station"]["jumpReadyAt"].is_null());

        // While either end charges, no jump touches it.
        const Answer back = jump(*watch, home->id, Json{{"lightFighter", 1}});
        QCOMPARE(back.status, 409);
        QVERIFY(json::str(back.body, "message").contains(QStringLiteral("dieses Planeten lädt noch")));
        const Answer in = jump(third, home->id, Json{{"smallCargo", 1}});
        QCOMPARE(in.status, 409);
        QVERIFY(json::str(in.body, "message").contains(QStringLiteral("Zielplaneten lädt noch")));
        QCOMPARE(third.units[QStringLiteral("smallCargo")], int64_t(1));

        // Tests the limit from both sides: after 3,599 seconds the gate still rests, and after
        // exactly 3,600 it is ready.
        server->advance_clock(3599);
        QCOMPARE(jump(*watch, home->id, Json{{"lightFighter", 1}}).status, 409);
        server->advance_clock(1);
        QCOMPARE(jump(third, home->id, Json{{"smallCargo", 1}}).status, 200);
        QCOMPARE(home->units[QStringLiteral("smallCargo")], int64_t(1));
        // The gate that rested is charged again, the one just used rests anew.
        QVERIFY(state_of(*watch)["station"]["jumpReadyAt"].is_null());
        // The start gate is charged here, but the target was used again a moment ago, and one
        // resting end is enough to refuse.
        QCOMPARE(jump(*watch, home->id, Json{{"lightFighter", 1}}).status, 409);
    }

    // Ships are given as raw JSON so that rows can send wrong types and shapes. As with the
    // phalanx, 400 is for a faulty request, 409 for a state that forbids the jump and 404 for a
    // target that is not the player's own planet in this universe.
    void jump_refusals_data()
    {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<QString>("target"); // "watch", "home", "enemy", "unknown", "other universe", "text"
        QTest::addColumn<QByteArray>("ships");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QByteArray five = R"({"lightFighter":5})";
        QTest::newRow("no gate here") << "no gate here" << "watch" << five << 409 << "Dieser Planet hat kein Sprungtor";
        // The gate's level stays at 1 here; without the station it still does not count.
        QTest::newRow("no station here") << "no station here" << "watch" << five << 409 << "Dieser Planet hat kein Sprungtor";
        QTest::newRow("no gate there") << "no gate there" << "watch" << five << 409 << "Zielplanet hat kein Sprungtor";
        QTest::newRow("no station there") << "no station there" << "watch" << five << 409 << "Zielplanet hat kein Sprungtor";
        QTest::newRow("another's gate") << "" << "enemy" << five << 404 << "Zielplaneten gibt es nicht";
        QTest::newRow("unknown target") << "" << "unknown" << five << 404 << "Zielplaneten gibt es nicht";
        QTest::newRow("own gate in another universe") << "" << "other universe" << five << 404
                                                      << "Zielplaneten gibt es nicht";
        QTest::newRow("the start itself") << "" << "home" << five << 409 << "Startplanet";
        QTest::newRow("no ships chosen") << "" << "watch" << QByteArray("{}") << 400 << "mindestens ein Schiff";
        QTest::newRow("all counts zero") << "" << "watch" << QByteArray(R"({"lightFighter":0})") << 400
                                         << "mindestens ein Schiff";
        QTest::newRow("more than stand there") << "" << "watch" << QByteArray(R"({"lightFighter":21})") << 409
                                               << "So viele Schiffe";
        QTest::newRow("a type not on the planet") << "" << "watch" << QByteArray(R"({"cruiser":1})") << 409
                                                  << "So viele Schiffe";
        // The valid second entry makes sure that one negative count refuses the whole jump and is
        // not simply dropped or added up to a positive total.
        QTest::newRow("negative count") << "" << "watch" << QByteArray(R"({"lightFighter":-1,"smallCargo":2})") << 400
                                        << "negativ";
        QTest::newRow("defence") << "" << "watch" << QByteArray(R"({"rocketLauncher":1})") << 400
                                 << "Verteidigungsanlagen";
        QTest::newRow("unknown ship") << "" << "watch" << QByteArray(R"({"<b>x</b>":1})") << 400 << "Schiffstyp";
        QTest::newRow("count as text") << "" << "watch" << QByteArray(R"({"lightFighter":"5"})") << 400
                                       << "lightFighter";
        QTest::newRow("ships not an object") << "" << "watch" << QByteArray("[5]") << 400 << "ships";
        QTest::newRow("target as text") << "" << "text" << five << 400 << "targetPlanetId";
        QTest::newRow("vacation") << "vacation" << "watch" << five << 409 << "Urlaubsmodus";
        QTest::newRow("season over") << "season over" << "watch" << five << 409 << "Saison";
    }
    void jump_refusals()
    {
        QFETCH(QString, setup);
        QFETCH(QString, target);
        QFETCH(QByteArray, ships);
        QFETCH(int, status);
        QFETCH(QString, message);
        if (setup == QLatin1String("no gate here"))
            home->levels[QStringLiteral("jumpGate")] = 0;
        if (setup == QLatin1String("no station here"))
            home->station = false;
        if (setup == QLatin1String("no gate there"))
            watch->levels[QStringLiteral("jumpGate")] = 0;
        if (setup == QLatin1String("no station there"))
            watch->station = false;
        if (setup == QLatin1String("vacation"))
            me->vacation_since = world().now();
        if (setup == QLatin1String("season over"))
            world().universe(World::MAIN_UNIVERSE)->ends = world().now();
        // Done for every row, so that the neighbour's gate is usable in itself and the 404 can
        // only come from whose planet it is.
        give_station(*near, 0, 1);
        int other_universe = 0;
        // The same account joins a second universe and gets a planet with a gate there. Ownership
        // and gate are then both in order, and only the universe can be the reason for the
        // refusal.
        QVERIFY(!world().join(me->account_id, World::TEST_UNIVERSE, QStringLiteral("Sternwacht"), &other_universe));
        give_station(*world().planet(other_universe), 0, 1);
        // The values are pieces of JSON, not plain ids: the "text" entry carries its own quotes
        // and so reaches the server as a string. A row naming an unknown target makes at() throw
        // instead of testing the wrong thing.
        const std::map<QString, QByteArray> targets{{"watch", QByteArray::number(watch->id)},
                                                    {"home", QByteArray::number(home->id)},
                                                    {"enemy", QByteArray::number(near->id)},
                                                    {"unknown", "999999"},
                                                    {"other universe", QByteArray::number(other_universe)},
                                                    {"text", QByteArray("\"") + QByteArray::number(watch->id) + "\""}};

        // Copies taken before the call, compared afterwards to prove that a refusal moves no ships
        // at either end, not even part of them.
        const auto units_here = home->units;
        const auto units_there = watch->units;
        const QByteArray body = "{\"targetPlanetId\":" + targets.at(target) + ",\"ships\":" + ships + "}";
        const Answer a = call("POST", QStringLiteral("/api/planets/%1/jump").arg(home->id), body, token);
        QCOMPARE(a.status, status);
        QVERIFY2(json::str(a.body, "message").contains(message), qPrintable(json::str(a.body, "message")));
        QVERIFY(!a.body.contains("planet"));
        QVERIFY(home->units == units_here);
        QVERIFY(watch->units == units_there);
        // Zero is the value of a gate that has not been used, so a refused jump must not start the
        // cooldown on either side.
        QCOMPARE(home->jump_ready, Millis(0));
        QCOMPARE(watch->jump_ready, Millis(0));
    }

    // Both planets belong to the neighbour and have gates, so the jump would be in order for their
    // owner. Only the session asking is wrong, and the answer is 404 as if the planet did not
    // exist.
    void jump_from_another_governors_planet_is_not_found()
    {
        give_station(*near, 0, 1);
        give_station(*far, 0, 1);
        const Answer a = jump(*near, far->id, Json{{"lightFighter", 5}});
        QCOMPARE(a.status, 404);
        QCOMPARE(near->units[QStringLiteral("lightFighter")], int64_t(40));
    }

    // ------------------------------------------------------------ demo

    void demo_has_two_gates_and_a_phalanx_that_sees_its_neighbour()
    {
        DemoAccount demo;
        // seed() returns something that counts as true on failure, like join() and launch_fleet().
        // The demo is added to the world that init() has already filled.
        QVERIFY(!DemoSeed::seed(*server, QStringLiteral("demo@quelvarn.test"), QStringLiteral("demo-passwort"), &demo));
        const QString session = json::str(post(QStringLiteral("/api/auth/login"),
                                               Json{{"email", "demo@quelvarn.test"}, {"password", "demo-passwort"}}, {})
                                              .body,
                                          "token");
        const Json home_state = get(QStringLiteral("/api/planets/%1").arg(demo.home_planet), session).body;
        int gates = 0;
        for (const Json& p : json::arr(home_state, "planets"))
            gates += json::boolean(p, "station") ? 1 : 0;
        QCOMPARE(gates, 2);
        QCOMPARE(json::integer(json::obj(home_state, "station"), "jumpGateLevel"), int64_t(1));

        const Planet& frost = *world().planet(demo.station_planet);
        const Json station = json::obj(get(QStringLiteral("/api/planets/%1").arg(frost.id), session).body, "station");
        const int range = int(json::integer(station, "phalanxRange"));
        QVERIFY(range > 0);
        QVERIFY(json::integer(station, "jumpGateLevel") > 0);

        // Within the phalanx's reach lies a neighbour's planet with a debris field, and the raid on it shows.
        bool neighbour_seen = false;
        // The lower limit matters because the galaxy answers a system below 1 with system 1:
        // without it the rows would belong to one system and the scan would ask for another.
        for (int s = std::max(1, frost.system - range); s <= frost.system + range && !neighbour_seen; ++s) {
            const Json rows = json::arr(galaxy(frost.sector, s, session).body, "slots");
            for (const Json& slot : rows)
                if (slot["planet"].is_object() && !json::boolean(slot["planet"], "own") && slot["debris"].is_object()) {
                    // Each slot that matches pays for a scan, so the demo station needs enough
                    // helium for those made until the raid is found.
                    const Answer seen = post(QStringLiteral("/api/planets/%1/phalanx").arg(frost.id),
                                             Json{{"system", s}}, session);
                    QCOMPARE(seen.status, 200);
                    const Json& fleets = json::arr(seen.body, "fleets");
                    // The raid has to be on its way back: the debris field comes from a fight that
                    // is already over, and the returning attackers are still visible to the
                    // phalanx.
                    neighbour_seen = std::any_of(fleets.begin(), fleets.end(), [](const Json& f) {
                        return json::str(f, "mission") == QLatin1String("attack")
                               && json::str(f, "status") == QLatin1String("returning");
                    });
                }
        }
        QVERIFY(neighbour_seen);

        // Succeeds only if the demo leaves both gates charged and at least three cruisers on the
        // home planet.
        const Answer jumped = post(QStringLiteral("/api/planets/%1/jump").arg(demo.home_planet),
                                   Json{{"targetPlanetId", frost.id}, {"ships", Json{{"cruiser", 3}}}}, session);
        QCOMPARE(jumped.status, 200);
    }
};

// Runs the tests with an event loop but no graphical interface; the network calls and the waiting
// in call() depend on that loop.
QTEST_GUILESS_MAIN(GalaxyServerTest)
#include "galaxy_server_test.moc"
