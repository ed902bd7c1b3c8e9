// The stand-in server behind the overview: specialization, the points
// record and ranking, tutorial rewards, pirate armadas, expedition decisions,
// the chronicle, the demo account and its options.

#include "demo_seed.h"
#include "http/game_server.h"
#include "server_options.h"
#include "time_text.h"
#include "world/planet_state.h"
#include "world/points.h"
#include "world/quests.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <array>
#include <memory>

using namespace standin;

namespace {

// A request that got no HTTP response leaves status at 0, which matches no code expected in these
// tests.
struct Answer {
    int status = 0;
    Json body;
};

// In this class a default-made value, with all ids 0, is what governor() returns when joining
// fails. The ids are used to look planets and players up in the world.
struct Governor {
    QString token;
    int account = 0;
    int player = 0;
    int home = 0;
};

constexpr double START = 1'800'000'000.0;
// The world and its time stamps count in milliseconds, the server's clock in seconds; keeping both
// forms avoids mixing the units in the checks.
constexpr Millis START_MS = Millis(START * 1000);
constexpr double DAY_SECONDS = 86400;

// Takes the array itself, not the object around it, and returns a reference into it, so the list
// must outlive the result. A missing type gives an empty object, which the number checks that
// follow then expose.
const Json& item(const Json& list, const char* type)
{
    for (const Json& entry : list)
        if (json::str(entry, "type") == QLatin1String(type))
            return entry;
    return json::empty_object();
}

// Counts from START, not from the current clock. A test that has moved the time must pass the full
// distance since the beginning.
QString stamp_after(double seconds) { return TimeText::iso(START_MS + Millis(seconds * 1000)); }

} // namespace

// Each test function and data row gets its own server from init(). Most tests shape planets
// directly in the world, send the request under test over HTTP, and then look at the reply and at
// the world again, so that a refusal can be shown to have changed nothing.
class OverviewServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    // Tests that continue with an HTTP request change this value directly; those that look at the
    // world right afterwards use advance_clock(), so that due events have been worked off by then.
    double clock = START;

    World& world() { return server->world(); }

    // Waits for the reply before returning, so the tests read as plain sequences of steps. The raw
    // body allows requests that are not valid for the route, and an empty token means a request
    // without a login.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& token)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // Running the event loop here is what lets the reply arrive. The check beforehand covers a
        // reply that is already finished, whose signal the spy would never see.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        // Deleted later by the event loop, once the data has been copied out, as is usual for an
        // object that has just sent a signal.
        reply->deleteLater();
        return a;
    }
    Answer get(const QString& path, const QString& token) { return call("GET", path, {}, token); }
    Answer post(const QString& path, const Json& body, const QString& token)
    {
        return call("POST", path, json::dump(body), token);
    }

    // An account with a governor in `universe`; the token is a real session.
    Governor governor(const QString& email, const char* name, int universe = World::MAIN_UNIVERSE)
    {
        Governor g;
        const Answer reg = post(QStringLiteral("/api/auth/register"),
                                Json{{"email", email.toStdString()}, {"password", "geheim123"}}, {});
        g.token = json::str(reg.body, "token");
        g.account = server->accounts().account_for_token(g.token);
        // join() returns an error if it fails; the caller then gets an empty governor instead of
        // one with a token but no planet.
        if (world().join(g.account, universe, QString::fromUtf8(name), &g.home))
            return {};
        g.player = world().planet(g.home)->player_id;
        return g;
    }
    // Builds the state straight from the world, without a request or a login. The tests use it for
    // governors whose token does not matter and to look at the result after the clock has moved.
    // The planet must exist.
    Json state_of(int planet_id) { return PlanetState::build(world(), *world().planet(planet_id)); }

private slots:
    void init()
    {
        clock = START;
        GameServer::Config config;
        config.password_iterations = 1000;
        // Evaluated each time the server asks for the time, so a change to `clock` takes effect
        // without telling the server.
        config.clock = [this] { return clock; };
        config.admins = {QStringLiteral("chef@example.org")};
        server = std::make_unique<GameServer>(config);
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup()
    {
        // Client before server, so that no connection is left open to a server that has been
        // destroyed.
        net.reset();
        server.reset();
    }

    // ------------------------------------------------------------ specialization

    void first_specialization_is_free_and_later_changes_cost_and_wait()
    {
        const Governor g = governor(QStringLiteral("spez@example.org"), "Planerin");
        Planet& home = *world().planet(g.home);
        // Set to exactly the required level, so the test also shows that the limit itself is high
        // enough.
        home.levels[QStringLiteral("commandCenter")] = Rules::SPECIALIZATION_COMMAND_CENTER;
        // Above the capacity the stock neither grows nor shrinks, so it shows only what was paid.
        home.stock = {50000, 50000, 50000};
        const QString path = QStringLiteral("/api/planets/%1/specialization").arg(g.home);

        const Answer first = post(path, Json{{"type", "mining"}}, g.token);
        QCOMPARE(first.status, 200);
        Json spec = json::obj(first.body, "specialization");
        QCOMPARE(json::str(spec, "current"), QStringLiteral("mining"));
        // The stock is untouched after the first choice, which proves that it was free.
        QCOMPARE(json::num(json::obj(first.body, "resources"), "ore"), 50000.0);
        QCOMPARE(json::str(spec, "readyAt"), stamp_after(DAY_SECONDS));
        // Taken from the reply to the first choice, since there is no price before that. It is
        // compared below with what the second change really takes.
        const Json cost = json::obj(spec, "changeCost");
        QVERIFY(json::num(cost, "ore") > 0);

        // The clock has not moved, so the full day of waiting is still ahead.
        const Answer early = post(path, Json{{"type", "research"}}, g.token);
        QCOMPARE(early.status, 409);
        QVERIFY(!json::str(early.body, "message").isEmpty());

        // Exactly one day, not a second more: the change has to be allowed at the very moment that
        // readyAt names.
        clock += DAY_SECONDS;
        const Answer second = post(path, Json{{"type", "research"}}, g.token);
        QCOMPARE(second.status, 200);
        spec = json::obj(second.body, "specialization");
        QCOMPARE(json::str(spec, "current"), QStringLiteral("research"));
        // The new waiting time starts with the second change. That was one day after START, so it
        // ends two days after it.
        QCOMPARE(json::str(spec, "readyAt"), stamp_after(2 * DAY_SECONDS));
        // The exact comparison works because stock above the capacity does not grow during the
        // day; 50000 minus the price is all that can be left.
        for (const char* r : {"ore", "silicon", "helium"})
            QCOMPARE(json::num(json::obj(second.body, "resources"), r), 50000.0 - json::num(cost, r));
    }

    void waiting_time_is_game_time()
    {
        // A world of its own without a server, because the speed is fixed when it is built. The
        // first value, 10, is the factor by which the waiting time must shrink.
        World fast(World::Config{10.0, 7, START_MS});
        int home_id = 0;
        QVERIFY(!fast.join(1, World::MAIN_UNIVERSE, QStringLiteral("Eilig"), &home_id));
        Planet& home = *fast.planet(home_id);
        home.levels[QStringLiteral("commandCenter")] = Rules::SPECIALIZATION_COMMAND_CENTER;
        QVERIFY(!fast.choose_specialization(home, QStringLiteral("shipyard")));
        // One day is 86,400,000 ms; at ten times the speed that leaves 8,640,000 ms, or 2.4 hours
        // of real time.
        QCOMPARE(*home.specialization_ready, START_MS + Millis(DAY_SECONDS * 1000 / 10));
    }

    void specialization_refusals_change_nothing_data()
    {
        QTest::addColumn<int>("command_center");
        QTest::addColumn<QString>("current");
        QTest::addColumn<double>("ready_in"); // seconds until a change is allowed
        QTest::addColumn<double>("stock");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("foreign");
        QTest::addColumn<int>("status");
        // Level 3 is one too low. The other rows use 4 so that they get past this check and are
        // refused for the reason that their name gives.
        QTest::newRow("command centre too low") << 3 << "" << 0.0 << 1e5 << QByteArray(R"({"type":"mining"})") << false << 409;
        QTest::newRow("unknown type") << 4 << "" << 0.0 << 1e5 << QByteArray(R"({"type":"<b>casino</b>"})") << false << 400;
        QTest::newRow("type not a text") << 4 << "" << 0.0 << 1e5 << QByteArray(R"({"type":3})") << false << 400;
        // A ready_in of -1 puts the end of the waiting time one second into the past, so the
        // refusal cannot be due to the wait.
        QTest::newRow("the current type again") << 4 << "mining" << -1.0 << 1e5 << QByteArray(R"({"type":"mining"})") << false << 409;
        QTest::newRow("waiting time not over") << 4 << "mining" << 3600.0 << 1e5 << QByteArray(R"({"type":"fortress"})") << false << 409;
        // The waiting time is over here as well, which leaves the stock of 100 as the one reason
        // to refuse.
        QTest::newRow("stock does not cover the change") << 4 << "mining" << -1.0 << 100.0 << QByteArray(R"({"type":"fortress"})") << false << 409;
        // The request would succeed for the owner. With the other governor's token the planet is
        // treated as if it did not exist.
        QTest::newRow("someone else's planet") << 4 << "" << 0.0 << 1e5 << QByteArray(R"({"type":"mining"})") << true << 404;
    }
    void specialization_refusals_change_nothing()
    {
        QFETCH(int, command_center);
        QFETCH(QString, current);
        QFETCH(double, ready_in);
        QFETCH(double, stock);
        QFETCH(QByteArray, body);
        QFETCH(bool, foreign);
        QFETCH(int, status);
        const Governor owner = governor(QStringLiteral("besitz@example.org"), "Besitzerin");
        const Governor other = governor(QStringLiteral("fremd@example.org"), "Fremder");
        Planet& home = *world().planet(owner.home);
        home.levels[QStringLiteral("commandCenter")] = command_center;
        home.stock = {stock, stock, stock};
        // Rows without a current type leave both fields unset, as on a planet that has never
        // chosen.
        if (!current.isEmpty()) {
            home.specialization = current;
            home.specialization_ready = START_MS + Millis(ready_in * 1000);
        }
        const Answer a = call("POST", QStringLiteral("/api/planets/%1/specialization").arg(owner.home), body,
                              foreign ? other.token : owner.token);
        QCOMPARE(a.status, status);
        QVERIFY(!json::str(a.body, "message").isEmpty());
        // A successful reply contains the planet's state; a refusal must carry the message without
        // it.
        QVERIFY(!a.body.contains("planet"));
        QCOMPARE(home.specialization.value_or(QString()), current);
        // The clock stands still during the test, so even the small stock of 100, which could
        // otherwise grow, must be exactly the same.
        QCOMPARE(home.stock.ore, stock);
        // A governor whose command centre is too low has to be told which level is needed, so the
        // number must appear in the text.
        if (command_center < Rules::SPECIALIZATION_COMMAND_CENTER)
            QVERIFY(json::str(a.body, "message").contains(QString::number(Rules::SPECIALIZATION_COMMAND_CENTER)));
    }

    void specialization_acts_on_mines_times_and_defence_data()
    {
        // A factor of 1.0 means that the type must leave the value alone, so each row checks the
        // side effects as well as the benefit. For times a smaller factor is better: 0.75 makes
        // ships a quarter faster to build in seconds.
        QTest::addColumn<QString>("type");
        QTest::addColumn<double>("mine");     // factors against no specialization
        QTest::addColumn<double>("research");
        QTest::addColumn<double>("shipyard");
        QTest::addColumn<double>("guards");   // defence units; ships are not affected
        QTest::newRow("mining") << "mining" << 1.2 << 1.0 << 1.0 << 0.9;
        QTest::newRow("shipyard") << "shipyard" << 0.9 << 1.0 << 0.75 << 1.0;
        QTest::newRow("fortress") << "fortress" << 0.9 << 1.0 << 1.0 << 1.25;
        QTest::newRow("research") << "research" << 1.0 << 0.8 << 1.1 << 1.0;
    }
    void specialization_acts_on_mines_times_and_defence()
    {
        QFETCH(QString, type);
        QFETCH(double, mine);
        QFETCH(double, research);
        QFETCH(double, shipyard);
        QFETCH(double, guards);
        const Governor g = governor(QStringLiteral("wirkung@example.org"), "Wirkerin");
        Planet& home = *world().planet(g.home);
        // The whole map is replaced. The command centre allows the specialization, and laboratory
        // and shipyard are there for the two times that are measured.
        home.levels = {{QStringLiteral("oreMine"), 5}, {QStringLiteral("solarPlant"), 10},
                       {QStringLiteral("commandCenter"), 4}, {QStringLiteral("researchLab"), 1},
                       {QStringLiteral("shipyard"), 1}};
        home.units = {{QStringLiteral("lightFighter"), 10}, {QStringLiteral("rocketLauncher"), 10}};
        const double base_yield = 30; // the yield that needs no mine
        // The mine must have all the energy it needs. With a shortage, the yield would shrink by a
        // second factor and the comparison below would no longer show the specialization alone.
        QCOMPARE(world().economy_of(home).ratio, 1.0);
        // Returns mine yield, research time, ship building time and defence, in this order; the
        // indexes 0 to 3 below depend on it. The basic yield is subtracted because the factor
        // applies to the mine's part alone.
        auto measure = [&] {
            const Json s = state_of(g.home);
            return std::array<double, 4>{json::num(s["production"], "ore") - base_yield,
                                         json::num(item(s["researchItems"], "energyTech"), "seconds"),
                                         json::num(item(s["ships"], "lightFighter"), "seconds"),
                                         world().defense_of(home)};
        };
        const auto plain = measure();
        // The first choice costs nothing and changes no level or unit, so the difference between
        // the two measurements comes from the specialization.
        QVERIFY(!world().choose_specialization(home, type));
        const auto now = measure();
        const double ships = 10 * 50.0; // ten fighters of attack 50
        QVERIFY(qAbs(now[0] - plain[0] * mine) < 1e-6);
        // The state reports whole seconds, so the expected value is rounded in the same way before
        // the comparison.
        QCOMPARE(now[1], std::round(plain[1] * research));
        QCOMPARE(now[2], std::round(plain[2] * shipyard));
        // The ships' 500 are taken out before the factor is applied and added again afterwards.
        // For "fortress", launchers worth 800 would count 1000, for a total of 1500.
        QVERIFY(qAbs(now[3] - (ships + (plain[3] - ships) * guards)) < 1e-6);
    }

    // ------------------------------------------------------------ points and ranking

    void points_count_what_stands_on_every_planet_data()
    {
        QTest::addColumn<bool>("two_planets");
        QTest::newRow("one planet") << false;
        QTest::newRow("two planets") << true;
    }
    void points_count_what_stands_on_every_planet()
    {
        QFETCH(bool, two_planets);
        const Governor g = governor(QStringLiteral("punkte@example.org"), "Zählerin");
        Player& player = *world().player(g.player);
        Planet& home = *world().planet(g.home);
        // Together 5040 units of resources. The expected 5.04 points follow from one point for
        // each 1000 spent, and the 3600 for research below likewise give 3.6.
        home.levels[QStringLiteral("commandCenter")] = 3; // 720 + 1440 + 2880
        player.research[QStringLiteral("energyTech")] = 2; // 1200 + 2400
        home.units = {{QStringLiteral("smallCargo"), 2}, {QStringLiteral("rocketLauncher"), 10}};
        // Pays for the mine that is queued next. The stock must not count towards the points, or
        // the totals would be far off.
        home.stock = {1e6, 1e6, 1e6};
        // A level that is paid but still in the queue is not built yet.
        QVERIFY(!world().upgrade(home, QStringLiteral("oreMine")));
        if (two_planets) {
            // `home` is read again after this call, so the test relies on add_planet() leaving
            // references to existing planets valid.
            Planet& second = world().add_planet(player, QStringLiteral("Zweitwelt"));
            second.levels[QStringLiteral("oreStorage")] = 1; // 1000
            second.units[QStringLiteral("smallCargo")] = 3;
        }

        const Answer a = get(QStringLiteral("/api/points?universeId=1"), g.token);
        QCOMPARE(a.status, 200);
        const Json& r = a.body;
        // The storage on the second planet cost 1000 and adds one point to the 5.04 of the home
        // planet.
        const double buildings = two_planets ? 6.04 : 5.04;
        // Four points for each small cargo ship: two give 8, and the five on both planets together
        // give 20.
        const double ships = (two_planets ? 5 : 2) * 4.0;
        QCOMPARE(json::num(r, "buildings"), buildings);
        QCOMPARE(json::num(r, "research"), 3.6);
        QCOMPARE(json::num(r, "ships"), ships);
        QCOMPARE(json::num(r, "defense"), 20.0);
        // With one planet 5.04 + 3.6 + 8 + 20 = 36.64, with two 6.04 + 3.6 + 20 + 20 = 49.64.
        QCOMPARE(json::num(r, "total"), buildings + 3.6 + ships + 20.0);

        const Json& planets = json::arr(r, "planets");
        QCOMPARE(planets.size(), size_t(two_planets ? 2 : 1));
        QCOMPARE(json::str(planets[0], "name"), home.name);
        QCOMPARE(json::str(planets[0], "coords"), home.coords());
        QCOMPARE(json::num(planets[0], "points"), 5.04);
        const Json& items = json::arr(planets[0], "items");
        // The command centre is the one entry. The ore mine is still in the queue, so it must be
        // missing here and not appear with level 0.
        QCOMPARE(items.size(), size_t(1));
        QCOMPARE(json::integer(items[0], "level"), int64_t(3));
        if (two_planets)
            QCOMPARE(json::num(planets[1], "points"), 1.0);
        QCOMPARE(json::integer(json::arr(r, "researchItems")[0], "level"), int64_t(2));
        // Units are added up over all planets into one entry for each type, unlike the buildings,
        // which are listed planet by planet.
        QCOMPARE(json::integer(item(json::arr(r, "shipItems"), "smallCargo"), "count"), int64_t(two_planets ? 5 : 2));
        QCOMPARE(json::num(item(json::arr(r, "defenseItems"), "rocketLauncher"), "points"), 20.0);
        // The state shows a whole number: 36.64 becomes 37 and 49.64 becomes 50.
        QCOMPARE(json::num(json::obj(state_of(g.home), "player"), "points"), std::round(json::num(r, "total")));
    }

    void ranking_shows_the_points_of_the_last_minute()
    {
        const Governor g = governor(QStringLiteral("rang@example.org"), "Aufsteigerin");
        Planet& home = *world().planet(g.home);
        const int rank_before = int(json::integer(json::obj(state_of(g.home), "player"), "rank"));
        // The rise to first place can be seen only if the governor does not hold it from the
        // start.
        QVERIFY(rank_before > 1);
        home.levels[QStringLiteral("jumpGate")] = 1; // worth more than any seeded empire
        const QString path = QStringLiteral("/api/points?universeId=1");

        // One second short of a minute. The own total is already worked out afresh, while the
        // ranked points and the rank still come from the earlier count.
        clock += 59;
        Answer a = get(path, g.token);
        QCOMPARE(json::num(a.body, "total"), 8000.0);
        QCOMPARE(json::num(a.body, "ranked"), 0.0);
        Json player = json::obj(state_of(g.home), "player");
        QCOMPARE(json::num(player, "points"), 8000.0);
        QCOMPARE(int(json::integer(player, "rank")), rank_before);

        // Completes the 60 seconds, the first moment at which the ranking has to take over the new
        // points.
        clock += 1;
        a = get(path, g.token);
        QCOMPARE(json::num(a.body, "ranked"), 8000.0);
        QCOMPARE(json::integer(json::obj(state_of(g.home), "player"), "rank"), int64_t(1));
    }

    void points_refusals_data()
    {
        // An id that is missing, not a number or zero is a bad request with 400. A proper number
        // that leads to no governor of this account gives 404, whether the universe is unknown or
        // just not joined.
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("status");
        QTest::newRow("no universe") << "" << 400;
        QTest::newRow("not a number") << "?universeId=eins" << 400;
        QTest::newRow("zero") << "?universeId=0" << 400;
        QTest::newRow("unknown universe") << "?universeId=99" << 404;
        QTest::newRow("universe not joined") << "?universeId=2" << 404;
    }
    void points_refusals()
    {
        QFETCH(QString, query);
        QFETCH(int, status);
        const Governor g = governor(QStringLiteral("frage@example.org"), "Fragende");
        const Answer a = get(QStringLiteral("/api/points") + query, g.token);
        QCOMPARE(a.status, status);
        QVERIFY(!json::str(a.body, "message").isEmpty());
        // A refusal must not carry a points record along with its message.
        QVERIFY(!a.body.contains("total"));
    }

    // ------------------------------------------------------------ tutorial rewards

    void claim_pays_into_the_named_own_planet()
    {
        const Governor g = governor(QStringLiteral("lohn@example.org"), "Sammlerin");
        Planet& home = *world().planet(g.home);
        Planet& second = world().add_planet(*world().player(g.player), QStringLiteral("Zweitwelt"));
        // The mission is fulfilled on the home planet while the reward goes to the second one, so
        // the two are shown to be independent.
        home.levels[QStringLiteral("oreMine")] = 1;
        // Copies, not references: they have to keep the amounts from before the claim for the
        // comparison.
        const Resources home_before = home.stock;
        const Resources second_before = second.stock;
        const Resources reward = Quests::find(QStringLiteral("firstOreMine"))->reward;

        const Answer a = post(QStringLiteral("/api/tutorial/firstOreMine/claim"), Json{{"planetId", second.id}}, g.token);
        QCOMPARE(a.status, 200);
        QCOMPARE(json::integer(json::obj(a.body, "planet"), "id"), int64_t(second.id));
        // The reply describes the planet that was paid. As the clock stands still, nothing is
        // produced in between and the sum fits exactly.
        QCOMPARE(json::num(json::obj(a.body, "resources"), "ore"), second_before.ore + reward.ore);
        QCOMPARE(home.stock.ore, home_before.ore);
        const Json tutorial = json::obj(a.body, "tutorial");
        QCOMPARE(json::integer(tutorial, "claimed"), int64_t(1));
        QCOMPARE(json::integer(tutorial, "total"), int64_t(Quests::all().size()));
        // Once a reward is claimed, `next` moves on to the following mission, even though that one
        // is not done yet.
        QCOMPARE(json::str(json::obj(tutorial, "next"), "id"), QStringLiteral("firstSolarPlant"));
        QCOMPARE(json::boolean(json::obj(tutorial, "next"), "done", true), false);

        const Json quests = json::arr(get(QStringLiteral("/api/tutorial"), g.token).body, "quests");
        QCOMPARE(json::str(quests[0], "id"), QStringLiteral("firstOreMine"));
        QVERIFY(json::boolean(quests[0], "claimed"));
        QVERIFY(!json::boolean(quests[1], "done", true));
    }

    void claim_refusals_pay_nothing_data()
    {
        QTest::addColumn<QString>("quest");
        QTest::addColumn<bool>("foreign_planet");
        QTest::addColumn<bool>("claimed_before");
        QTest::addColumn<int>("status");
        // The mission is done and the reward still open, so the foreign planet is the one reason
        // to refuse.
        QTest::newRow("someone else's planet") << "firstOreMine" << true << false << 404;
        QTest::newRow("mission not done") << "firstSolarPlant" << false << false << 409;
        QTest::newRow("already claimed") << "firstOreMine" << false << true << 409;
        QTest::newRow("unknown mission") << "noSuchQuest" << false << false << 404;
    }
    void claim_refusals_pay_nothing()
    {
        QFETCH(QString, quest);
        QFETCH(bool, foreign_planet);
        QFETCH(bool, claimed_before);
        QFETCH(int, status);
        const Governor g = governor(QStringLiteral("gier@example.org"), "Gierige");
        const Governor other = governor(QStringLiteral("opfer@example.org"), "Nachbar");
        // Fulfils "firstOreMine" for every row; "firstSolarPlant" remains undone, which its row
        // needs.
        world().planet(g.home)->levels[QStringLiteral("oreMine")] = 1;
        if (claimed_before)
            QCOMPARE(post(QStringLiteral("/api/tutorial/firstOreMine/claim"), Json{{"planetId", g.home}}, g.token).status, 200);
        // Read after the earlier claim, if there was one, so that its payment is already included
        // and a second one would be noticed.
        const Resources mine = world().planet(g.home)->stock;
        const Resources theirs = world().planet(other.home)->stock;

        const Answer a = post(QStringLiteral("/api/tutorial/%1/claim").arg(quest),
                              Json{{"planetId", foreign_planet ? other.home : g.home}}, g.token);
        QCOMPARE(a.status, status);
        QVERIFY(!json::str(a.body, "message").isEmpty());
        QCOMPARE(world().planet(g.home)->stock.ore, mine.ore);
        QCOMPARE(world().planet(other.home)->stock.ore, theirs.ore);
        // The number of claimed missions must not grow either: a refused claim that was still
        // recorded would cost the governor the reward later.
        QCOMPARE(world().player(g.player)->quests_claimed.size(), size_t(claimed_before ? 1 : 0));
    }

    // ------------------------------------------------------------ armada

    void armada_is_announced_fought_and_told_data()
    {
        // Half the defence must lose and twice the defence must win. Both are well away from the
        // limit, so the outcome does not hang on rounding.
        QTest::addColumn<double>("share"); // of the home worlds' defence
        QTest::addColumn<QString>("outcome");
        QTest::newRow("weaker than the defence") << 0.5 << "zurückgeschlagen";
        QTest::newRow("stronger than the defence") << 2.0 << "durchbrochen";
    }
    void armada_is_announced_fought_and_told()
    {
        QFETCH(double, share);
        QFETCH(QString, outcome);
        const Governor g = governor(QStringLiteral("wache@example.org"), "Wächterin");
        // Lives in another universe, to show that neither the armada nor its messages reach beyond
        // the one where it was scheduled.
        const Governor elsewhere = governor(QStringLiteral("weit@example.org"), "Fernab", World::TEST_UNIVERSE);
        const double defense = world().home_defense(World::MAIN_UNIVERSE);
        QVERIFY(defense > 0);
        // Has to be attached before the armada is scheduled, because the warning is pushed
        // straight away.
        QSignalSpy pushed(server.get(), &GameServer::pushed);

        QVERIFY(!world().schedule_armada(World::MAIN_UNIVERSE, 120, defense * share));
        const Answer a = get(QStringLiteral("/api/planets/%1").arg(g.home), g.token);
        const Json armada = json::obj(a.body, "armada");
        QCOMPARE(json::str(armada, "arriveAt"), stamp_after(120));
        QCOMPARE(json::num(armada, "strength"), std::round(defense * share));
        QCOMPARE(json::num(armada, "defense"), std::round(defense));
        QVERIFY(state_of(elsewhere.home)["armada"].is_null());
        // A second armada is refused with an error while the first is under way, and the state
        // must go on showing the first.
        QVERIFY(world().schedule_armada(World::MAIN_UNIVERSE, 60).has_value()); // one at a time

        // One second before the arrival at 120 the armada must still be shown; the next step goes
        // to 121, by when it has been fought.
        server->advance_clock(119);
        QVERIFY(state_of(g.home)["armada"].is_object());
        server->advance_clock(2);
        const Json state = state_of(g.home);
        QVERIFY(state["armada"].is_null());
        // The chronicle is newest first, so the outcome just written must be entry 0.
        const Json& news = json::arr(state, "chronicle")[0];
        QCOMPARE(json::str(news, "kind"), QStringLiteral("armada"));
        QVERIFY2(json::str(news, "text").contains(outcome), qPrintable(json::str(news, "text")));

        QStringList titles;
        for (const QList<QVariant>& args : pushed) {
            QCOMPARE(args.at(0).toInt(), g.account); // the other universe hears nothing
            const Json message = args.at(1).value<Json>();
            QCOMPARE(json::str(message, "type"), QStringLiteral("message"));
            titles << json::str(message, "title");
        }
        // Also guards the access to titles[1] below. The pushes are in the order in which they
        // were sent, so the outcome comes second.
        QCOMPARE(titles.size(), 2); // the warning and the outcome
        QVERIFY(titles[1].contains(outcome));
    }

    void armada_without_strength_is_a_tenth_above_the_defence()
    {
        QVERIFY(!world().schedule_armada(World::MAIN_UNIVERSE, 60));
        const double defense = world().home_defense(World::MAIN_UNIVERSE);
        // With a defence of 1000 the armada would come with 1100. The stored strength is already
        // rounded to a whole number.
        QCOMPARE(world().universe(World::MAIN_UNIVERSE)->armada->strength, std::round(defense * 1.1));
        // A universe whose season has ended exists but takes no armada, hence 409; an unknown id
        // gives 404.
        QCOMPARE(world().schedule_armada(World::ENDED_UNIVERSE, 60)->status, 409);
        QCOMPARE(world().schedule_armada(99, 60)->status, 404);
    }

    // ------------------------------------------------------------ decisions

    void open_decision_is_listed_until_its_deadline_applies_the_first_option()
    {
        const Governor g = governor(QStringLiteral("expedition@example.org"), "Entdeckerin");
        Player& player = *world().player(g.player);
        Planet& home = *world().planet(g.home);
        home.stock = {20000, 20000, 20000}; // above the capacity: only the reward changes it
        world().add_decision(player, 30);
        // Attached after the decision was added, so that the single push counted at the end
        // belongs to the deadline.
        QSignalSpy pushed(server.get(), &GameServer::pushed);

        // Stored as a copy, because the reply is a temporary; the references taken below lead into
        // this variable and not into the answer.
        const Json listed = json::arr(get(QStringLiteral("/api/planets/%1").arg(g.home), g.token).body, "decisions");
        QCOMPARE(listed.size(), size_t(1));
        const Json& d = listed[0];
        QVERIFY(json::integer(d, "id") > 0);
        QVERIFY(!json::str(d, "title").isEmpty() && !json::str(d, "text").isEmpty());
        QCOMPARE(json::str(d, "deadline"), stamp_after(30));
        QCOMPARE(json::str(d, "status"), QStringLiteral("open"));
        // Nothing has been chosen yet, and this decision, which was added directly, belongs to no
        // fleet.
        QVERIFY(d["choice"].is_null() && d["fleetId"].is_null());
        const Json& options = json::arr(d, "options");
        QVERIFY(options.size() >= 2);
        // The options are for the governor to weigh, so at least one of them must be marked as a
        // risk.
        bool any_risky = false;
        for (const Json& o : options) {
            QVERIFY(!json::str(o, "id").isEmpty() && !json::str(o, "label").isEmpty() && !json::str(o, "hint").isEmpty());
            any_risky = any_risky || json::boolean(o, "risky");
        }
        QVERIFY(any_risky);

        // At 29 seconds the decision is still open. One more second reaches the deadline exactly,
        // and that must be enough to close it.
        server->advance_clock(29);
        QCOMPARE(json::arr(state_of(g.home), "decisions").size(), size_t(1));
        server->advance_clock(1);
        const Json state = state_of(g.home);
        QVERIFY(json::arr(state, "decisions").empty());
        // A decision that is over disappears from the state, but stays with the player together
        // with its choice, which is why it can still be read here.
        const DecisionOption& first = player.decisions[0].options[0];
        QCOMPARE(json::str(options[0], "id"), first.id);
        QCOMPARE(player.decisions[0].choice.value_or(QString()), first.id);
        // Holds exactly because the stock lies above the capacity: no production is added during
        // the 30 seconds, so the difference is the reward.
        QCOMPARE(home.stock.ore, 20000 + first.reward.ore);
        const Json& news = json::arr(state, "chronicle")[0];
        QCOMPARE(json::str(news, "kind"), QStringLiteral("expedition"));
        QVERIFY(json::str(news, "text").contains(first.label));
        QCOMPARE(pushed.size(), 1);
        QCOMPARE(pushed[0].at(0).toInt(), g.account);
    }

    // ------------------------------------------------------------ chronicle

    void chronicle_keeps_time_order_and_pages_past_a_back_dated_entry()
    {
        const Governor g = governor(QStringLiteral("chronist@example.org"), "Chronistin");
        Universe& u = *world().universe(World::MAIN_UNIVERSE);
        // The clock stands still, so all 40 entries have the same time. Their order then depends
        // on the sequence of writing, and "Handel 39" must be the newest.
        for (int i = 0; i < 40; ++i)
            world().add_chronicle(u, QStringLiteral("trade"), QStringLiteral("Handel %1").arg(i));
        // Written last but dated 30 days back, so it has the newest id and a very old time.
        // Sorting or paging by id alone would put it in the wrong place.
        world().add_chronicle(u, QStringLiteral("anomaly"), QStringLiteral("Uralt"), START_MS - 30 * Millis(DAY_SECONDS * 1000));

        const Json latest = json::arr(state_of(g.home), "chronicle");
        QCOMPARE(latest.size(), size_t(5));
        QCOMPARE(json::str(latest[0], "text"), QStringLiteral("Handel 39"));

        const Json first = json::arr(get(QStringLiteral("/api/chronicle"), g.token).body, "entries");
        // A page holds 40 entries, while the state above shows just the latest five.
        QCOMPARE(first.size(), size_t(40));
        // The last entry of the first page marks where the next one begins. `before` therefore has
        // to mean its place in the order of time, not a smaller id, or the back-dated entry would
        // be skipped.
        const Json older = json::arr(
            get(QStringLiteral("/api/chronicle?before=%1").arg(json::integer(first.back(), "id")), g.token).body, "entries");
        QVERIFY(!older.empty());
        QCOMPARE(json::str(older.back(), "text"), QStringLiteral("Uralt"));
        // Gathers the ids of both pages and compares their number with the whole chronicle. Two
        // pages are read, so the check holds as long as the chronicle fits into two.
        QSet<int64_t> seen;
        for (const Json* page : {&first, &older})
            for (const Json& e : *page)
                seen.insert(json::integer(e, "id"));
        QCOMPARE(seen.size(), qsizetype(u.chronicle.size())); // every entry once, none lost
    }

    // ------------------------------------------------------------ demo

    void demo_home_offers_a_claim_a_specialization_and_news()
    {
        DemoAccount demo;
        QVERIFY(!DemoSeed::seed(*server, QStringLiteral("demo@quelvarn.test"), QStringLiteral("demo-passwort"), &demo));
        const Answer login = post(QStringLiteral("/api/auth/login"),
                                  Json{{"email", "demo@quelvarn.test"}, {"password", "demo-passwort"}}, {});
        const QString token = json::str(login.body, "token");
        const Json state = get(QStringLiteral("/api/planets/%1").arg(demo.home_planet), token).body;

        const Json next = json::obj(json::obj(state, "tutorial"), "next");
        // The demo must leave a mission that is done but not yet claimed, which the end of this
        // test then claims.
        QVERIFY(json::boolean(next, "done"));
        const Json spec = json::obj(state, "specialization");
        QVERIFY(json::boolean(spec, "available"));
        // No type has been chosen, so there is no current one, and no price for a change either,
        // as the first choice is free.
        QVERIFY(spec["current"].is_null() && spec["changeCost"].is_null());
        const Json& news = json::arr(state, "chronicle");
        QStringList kinds;
        for (const Json& e : news)
            kinds << json::str(e, "kind");
        // The state carries only the latest entries, so these two kinds must be recent enough to
        // be among them.
        QVERIFY2(kinds.contains(QStringLiteral("station")) && kinds.contains(QStringLiteral("colony")),
                 qPrintable(kinds.join(QLatin1Char(' '))));
        // Compares each entry with the one before it, starting at 1. ISO times of one format can
        // be compared as text, and equal times are allowed.
        for (size_t i = 1; i < news.size(); ++i)
            QVERIFY(json::str(news[i - 1], "at") >= json::str(news[i], "at"));

        const Json points = get(QStringLiteral("/api/points?universeId=1"), token).body;
        // The ranking has to be counted again after the demo is built up; otherwise it would show
        // the points from before until the next minute.
        QCOMPARE(json::num(points, "ranked"), json::num(points, "total"));
        QCOMPARE(json::num(json::obj(state, "player"), "points"), std::round(json::num(points, "total")));

        // Uses the id from the state instead of a fixed one, so the test follows the demo if its
        // progress through the missions is changed.
        const Answer claim = post(QStringLiteral("/api/tutorial/%1/claim").arg(json::str(next, "id")),
                                  Json{{"planetId", demo.home_planet}}, token);
        QCOMPARE(claim.status, 200);
    }

    void demo_event_options_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<double>("armada");
        QTest::addColumn<int>("decisions");
        QTest::addColumn<bool>("refused");
        // An option given twice is collected, not overwritten, so two --decision values give two
        // decisions.
        QTest::newRow("armada and two decisions")
            << QStringList{"--demo", "--armada", "90", "--decision", "30", "--decision", "600"} << 90.0 << 2 << false;
        QTest::newRow("armada needs the demo") << QStringList{"--armada", "90"} << 0.0 << 0 << true;
        QTest::newRow("decision needs the demo") << QStringList{"--decision", "30"} << 0.0 << 0 << true;
        // Zero seconds is refused like a text that is no number: the event needs a time that lies
        // ahead.
        QTest::newRow("no time") << QStringList{"--demo", "--decision", "0"} << 0.0 << 0 << true;
        QTest::newRow("not a number") << QStringList{"--demo", "--armada", "bald"} << 0.0 << 0 << true;
    }
    void demo_event_options()
    {
        QFETCH(QStringList, arguments);
        QFETCH(double, armada);
        QFETCH(int, decisions);
        QFETCH(bool, refused);
        // The first entry stands for the program's name, as on a real command line, so the options
        // begin after it.
        const ServerOptions o = parse_server_options(QStringList{QStringLiteral("quelvarn-server")} + arguments);
        // A non-empty error text is the sign of a refusal. The other fields are not looked at in
        // that case, so they may hold anything.
        QCOMPARE(!o.error.isEmpty(), refused);
        if (refused)
            return;
        QCOMPARE(o.armada, armada);
        QCOMPARE(int(o.decisions.size()), decisions);
    }
};

// Defines main(), so this file has to be built as a test program of its own, apart from other test
// files that do the same. No display is needed, just the event loop.
QTEST_GUILESS_MAIN(OverviewServerTest)
#include "overview_server_test.moc"
