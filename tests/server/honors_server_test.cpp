// The stand-in server's honors: achievements that belong to the account and
// count its governors in every universe, recorded once and kept; a won attack
// counting as a victory; wearing only an earned emblem or title, with bodies
// of exactly one key; the worn ones in the ranking and the galaxy; the hall
// of fame's records (open until a player holds them), collectors and the
// podiums of ended seasons.

#include "http/game_server.h"
#include "time_text.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <memory>

using namespace standin;

namespace {

// Status stays 0 when a reply carries no HTTP status, so a request that timed out fails the status
// comparison instead of looking like an answer.
struct Answer {
    int status = 0;
    Json body;
};

// Seconds, not milliseconds: the tests multiply by 1000 before building a Millis value.
constexpr double START = 1'800'000'000.0;

// Gives the first entry whose string under key equals value, or nullptr. The result points into
// list, so callers keep the parsed reply in a local for as long as they use the pointer.
const Json* find_by(const Json& list, const char* key, const QString& value)
{
    for (const Json& entry : list)
        if (json::str(entry, key) == value)
            return &entry;
    return nullptr;
}

} // namespace

// Each test plays two governors on separate accounts against a server living in the test process.
// State is set up directly on the world's objects, then checked through HTTP replies, so the tests
// cover both the bookkeeping and the JSON that clients see.
class HonorsServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    // Declared after the server, so it is also destroyed before it should cleanup() not have run.
    std::unique_ptr<QNetworkAccessManager> net;
    QString token, rival_token;
    // Borrowed from the server's world: both pointers dangle once cleanup() drops the server,
    // until init() sets them again.
    Player* me = nullptr;
    Player* rival = nullptr;

    // Reaches into the running server without a request, for states that would take long to play
    // out, such as 15 victories.
    World& world() { return server->world(); }

    // Sends one request and blocks until the reply is finished or 30 seconds have passed. An empty
    // who leaves out the Authorization header altogether, which is how the login test asks as a
    // stranger.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& who)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!who.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + who.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The spy sees only signals emitted after it was made, so waiting on a reply that had
        // already finished would sit out the full 30 seconds. The wait also runs the event loop
        // that the network classes need.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        // Frees the reply once control is back in the event loop; otherwise replies would pile up
        // on the manager until cleanup().
        reply->deleteLater();
        return a;
    }
    Answer get(const QString& path, const QString& who) { return call("GET", path, {}, who); }
    Answer wear(const QByteArray& body, const QString& who) { return call("POST", QStringLiteral("/api/profile"), body, who); }
    Json profile(const QString& who) { return get(QStringLiteral("/api/profile"), who).body; }
    Json hall() { return get(QStringLiteral("/api/halloffame"), token).body; }
    // Returns a copy, because the profile it was found in dies with this call. An unknown name
    // yields an empty object, so checks that something is not earned pass true as the fallback for
    // "earned" and fail when the entry is missing.
    Json achievement(const QString& who, const char* name)
    {
        const Json held = profile(who);
        const Json* a = find_by(json::arr(held, "achievements"), "name", QString::fromUtf8(name));
        return a ? *a : Json::object();
    }
    int account_of(const QString& session) { return server->accounts().account_for_token(session); }
    // Registers over HTTP, stores the token in *session and then joins the main universe directly.
    // A refused join comes back as nullptr, which init() checks.
    Player* governor(const QString& email, const char* name, QString* session)
    {
        const Answer reg = call("POST", QStringLiteral("/api/auth/register"),
                                json::dump(Json{{"email", email.toStdString()}, {"password", "geheim123"}}), {});
        *session = json::str(reg.body, "token");
        return join(*session, World::MAIN_UNIVERSE, name);
    }
    // World::join returns something that tests true when it refuses, hence nullptr in that branch.
    // On success it fills in the planet's id, and the player is found through that planet's owner.
    // Calling it with the same session and another universe gives the account a second governor.
    Player* join(const QString& session, int universe, const char* name)
    {
        int planet_id = 0;
        if (world().join(account_of(session), universe, QString::fromUtf8(name), &planet_id))
            return nullptr;
        return world().player(world().planet(planet_id)->player_id);
    }
    // Earns "Siedler" (colonyShip, "Siedler") for the governor's account.
    void colonise(Player& p) { world().add_planet(p, QStringLiteral("Kolonie")); }

private slots:
    // Qt Test runs this before every test function and every data row, so no achievement or worn
    // title carries over from one to the next.
    void init()
    {
        GameServer::Config config;
        // Two accounts are registered for every test and row, so a costly password hash would be
        // paid again and again.
        config.password_iterations = 1000;
        // The clock stands still unless a test calls advance_clock, which lets timestamps be
        // compared exactly.
        config.clock = [] { return START; };
        server = std::make_unique<GameServer>(config);
        // Port 0 lets the system pick a free port; call() asks the server which one it got.
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
        me = governor(QStringLiteral("ehre@example.org"), "Ruhmreich", &token);
        rival = governor(QStringLiteral("rivale@example.org"), "Rivale", &rival_token);
        QVERIFY(me && rival);
    }
    void cleanup()
    {
        // The manager goes first, taking its replies and connections with it while the server
        // still exists.
        net.reset();
        server.reset();
    }

    // ------------------------------------------------------------ achievements

    void achievements_count_every_universe_of_the_account_and_stay_earned()
    {
        const Json fresh = profile(token);
        const Json list = json::arr(fresh, "achievements");
        // A range rather than an exact count, so an achievement can be added without touching this
        // test.
        QVERIFY(list.size() >= 8 && list.size() <= 12);
        QVERIFY(fresh["emblem"].is_null() && fresh["title"].is_null());
        for (const Json& a : list) {
            QVERIFY(!json::boolean(a, "earned", true));
            QVERIFY(a["earnedAt"].is_null() && a["universe"].is_null());
            QVERIFY(!json::str(a, "name").isEmpty() && !json::str(a, "title").isEmpty());
            // An open achievement carries its progress with a goal above zero; an earned one has
            // null there, as checked for "Siedler" below.
            QVERIFY(json::num(json::obj(a, "progress"), "goal") > 0);
        }
        QCOMPARE(json::num(json::obj(achievement(token, "Veteran"), "progress"), "value"), 0.0);

        // A second governor of the same account, in another universe.
        Player* second = join(token, World::TEST_UNIVERSE, "Zweitling");
        QVERIFY(second);
        // 10 + 14 = 24 victories are one short. The fifteenth win of the second governor makes 25
        // and earns "Veteran".
        me->battles_won = 10;
        second->battles_won = 14;
        QCOMPARE(json::num(json::obj(achievement(token, "Veteran"), "progress"), "value"), 24.0);
        // Moved on before the colony is founded, so that the expected earnedAt differs from the
        // server's start time.
        server->advance_clock(3600);
        const std::string then = TimeText::iso_std(Millis((START + 3600) * 1000));
        colonise(*second);
        second->battles_won = 15;

        const Json settler = achievement(token, "Siedler");
        QVERIFY(json::boolean(settler, "earned"));
        QCOMPARE(json::str(settler, "earnedAt").toStdString(), then);
        QCOMPARE(json::str(settler, "universe"), QStringLiteral("Testgelände"));
        QVERIFY(settler["progress"].is_null());
        // Victories add up over the universes; credited where most were won.
        const Json veteran = achievement(token, "Veteran");
        // The second governor holds 15 of the 25 wins against 10 in the main universe, so the
        // credit goes to the test universe.
        QVERIFY(json::boolean(veteran, "earned"));
        QCOMPARE(json::str(veteran, "universe"), QStringLiteral("Testgelände"));
        QVERIFY(!json::boolean(achievement(rival_token, "Siedler"), "earned", true));
        const auto& news = world().universe(World::TEST_UNIVERSE)->chronicle;
        const auto told = std::count_if(news.begin(), news.end(), [](const ChronicleEntry& e) {
            return e.kind == QLatin1String("achievement")
                   && e.text == QStringLiteral("Zweitling hat die Errungenschaft „Siedler“ errungen.");
        });
        // The profile has been read more than once since the colony was founded, so a count of one
        // also shows that reading again does not announce it again.
        QCOMPARE(int(told), 1);

        // Once earned, always earned, with the moment it was first seen.
        second->battles_won = 0;
        me->battles_won = 0;
        // Another hour passes so that an achievement recorded afresh would show a later earnedAt
        // than the one kept.
        server->advance_clock(3600);
        QVERIFY(json::boolean(achievement(token, "Veteran"), "earned"));
        QCOMPARE(json::str(achievement(token, "Siedler"), "earnedAt").toStdString(), then);
    }

    void a_won_attack_counts_as_a_victory_and_sets_the_battle_record()
    {
        Planet& home = *world().planet(me->planets.front());
        // Forty ships against two launchers make the attacker's win certain enough to assert.
        home.units[QStringLiteral("lightFighter")] = 40;
        home.stock = {10000, 10000, 10000};
        Planet& target = *world().planet(rival->planets.front());
        target.units[QStringLiteral("rocketLauncher")] = 2;
        int fleet = 0;
        // An Outcome that tests true is a refusal with a message; an empty one means the fleet is
        // on its way and its id has been written to fleet.
        const Outcome sent = world().launch_fleet(
            home, FleetOrder{QStringLiteral("attack"), target.sector, target.system, target.position,
                             {{QStringLiteral("lightFighter"), 40}}, {}},
            &fleet);
        QVERIFY2(!sent, sent ? qPrintable(sent->message) : "");
        // Brings the fleet to its target at once, so the battle is settled without advancing the
        // clock.
        world().arrive_now(fleet);

        QCOMPARE(me->battles_won, 1);
        QVERIFY(me->largest_battle > 0);
        QCOMPARE(rival->battles_won, 0);
        // The victory goes to the winner alone, but the size of the battle is noted for both
        // sides. The record is therefore a tie, and the hall is expected to name the attacker.
        QCOMPARE(rival->largest_battle, me->largest_battle);
        QVERIFY(json::boolean(achievement(token, "Erster Sieg"), "earned"));
        const Json fame = hall();
        const Json* battle = find_by(json::arr(fame, "records"), "label", QStringLiteral("Größte Schlacht"));
        QVERIFY(battle);
        QCOMPARE(json::str(*battle, "name"), QStringLiteral("Ruhmreich"));
        // The governor keeps the unrounded size, while the hall gives it as a whole number.
        QCOMPARE(json::num(*battle, "value"), std::round(me->largest_battle));
    }

    // ------------------------------------------------------------ wearing

    void only_an_earned_emblem_or_title_is_worn_data()
    {
        // The last two columns hold what is worn after the request. The test puts on colonyShip
        // and "Siedler" first, so a refused row must leave exactly these two in place.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("emblem"); // worn afterwards; empty for none
        QTest::addColumn<QString>("title");

        const QString ship = QStringLiteral("colonyShip"), settler = QStringLiteral("Siedler");
        // The 403 rows are well-formed requests, one known key with a string, that name something
        // this account may not wear. The 400 rows further down have the wrong shape.
        QTest::newRow("an emblem not earned") << QByteArray(R"({"emblem":"battleship"})") << 403 << ship << settler;
        QTest::newRow("a title not earned") << QByteArray(R"({"title":"Veteran"})") << 403 << ship << settler;
        // "Siedler" is earned, but as a title: a name earned for one key does not count for the
        // other.
        QTest::newRow("a title as the emblem") << QByteArray(R"({"emblem":"Siedler"})") << 403 << ship << settler;
        QTest::newRow("a path as the emblem") << QByteArray(R"({"emblem":"../colonyShip"})") << 403 << ship << settler;
        // An empty string is not the same as null: it names a title nobody has earned, and does
        // not take the current one off.
        QTest::newRow("an empty title") << QByteArray(R"({"title":""})") << 403 << ship << settler;
        // Either key with null would be accepted alone; together they are refused and neither is
        // taken off.
        QTest::newRow("both keys") << QByteArray(R"({"emblem":null,"title":null})") << 400 << ship << settler;
        QTest::newRow("no key") << QByteArray("{}") << 400 << ship << settler;
        QTest::newRow("another key") << QByteArray(R"({"badge":"colonyShip"})") << 400 << ship << settler;
        QTest::newRow("a number") << QByteArray(R"({"emblem":5})") << 400 << ship << settler;
        // The title inside the list is earned, so it is the list itself that is turned down.
        QTest::newRow("a list") << QByteArray(R"({"title":["Siedler"]})") << 400 << ship << settler;
        QTest::newRow("not an object") << QByteArray(R"(["emblem"])") << 400 << ship << settler;
        QTest::newRow("null takes the emblem off") << QByteArray(R"({"emblem":null})") << 200 << QString() << settler;
        QTest::newRow("null takes the title off") << QByteArray(R"({"title":null})") << 200 << ship << QString();
    }
    void only_an_earned_emblem_or_title_is_worn()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, emblem);
        QFETCH(QString, title);
        // The same request is sent before and after the colony, so the change from 403 to 200 can
        // only come from the achievement.
        QCOMPARE(wear(R"({"emblem":"colonyShip"})", token).status, 403);
        colonise(*me);
        QCOMPARE(wear(R"({"emblem":"colonyShip"})", token).status, 200);
        const Answer titled = wear(R"({"title":"Siedler"})", token);
        QCOMPARE(titled.status, 200);
        QCOMPARE(json::str(titled.body, "title"), QStringLiteral("Siedler"));

        const Answer a = wear(body, token);
        QCOMPARE(a.status, status);
        if (status != 200)
            QVERIFY(!json::str(a.body, "message").isEmpty());
        // Reads the profile again, to check what the server kept rather than what it answered.
        const Json now = profile(token);
        QCOMPARE(json::str(now, "emblem"), emblem);
        // json::str gives an empty string for null as well, so this second check tells a missing
        // emblem from an empty one.
        QCOMPARE(now["emblem"].is_null(), emblem.isEmpty());
        QCOMPARE(json::str(now, "title"), title);
        QCOMPARE(now["title"].is_null(), title.isEmpty());
        // What one account wears is its own.
        QVERIFY(profile(rival_token)["emblem"].is_null());
    }

    void the_ranking_and_the_galaxy_show_what_is_worn()
    {
        colonise(*me);
        QCOMPARE(wear(R"({"emblem":"colonyShip"})", token).status, 200);
        QCOMPARE(wear(R"({"title":"Siedler"})", token).status, 200);
        // Asks with the rival's token, so what is checked is what other players get to see. The
        // row is fetched anew on every call and copied out before the reply goes away.
        auto row_of = [this](const Player& p) {
            const Json ranking = get(QStringLiteral("/api/ranking"), rival_token).body;
            const Json* row = find_by(json::arr(ranking, "players"), "name", p.name);
            return row ? *row : Json::object();
        };
        const Planet& home = *world().planet(me->planets.front());
        auto slot_of = [&] {
            const Json rows = json::arr(
                get(QStringLiteral("/api/galaxy?sector=%1&system=%2").arg(home.sector).arg(home.system), rival_token)
                    .body,
                "slots");
            // Positions count from 1 and the array from 0: position 4 is read from rows[3]. A list
            // that is too short gives an empty object instead of reading past its end.
            return int(rows.size()) >= home.position ? json::obj(rows[size_t(home.position - 1)], "planet")
                                                      : Json::object();
        };

        QCOMPARE(json::str(row_of(*me), "emblem"), QStringLiteral("colonyShip"));
        QCOMPARE(json::str(row_of(*me), "title"), QStringLiteral("Siedler"));
        QVERIFY(row_of(*rival)["title"].is_null() && row_of(*rival)["emblem"].is_null());
        QCOMPARE(json::str(slot_of(), "emblem"), QStringLiteral("colonyShip"));
        QCOMPARE(json::str(slot_of(), "title"), QStringLiteral("Siedler"));

        QCOMPARE(wear(R"({"title":null})", token).status, 200);
        QVERIFY(row_of(*me)["title"].is_null());
        QVERIFY(slot_of()["title"].is_null());
        // Taking the title off must leave the emblem alone, since the two are worn independently.
        QCOMPARE(json::str(slot_of(), "emblem"), QStringLiteral("colonyShip"));
    }

    // ------------------------------------------------------------ hall of fame

    void records_stay_open_until_a_player_holds_them()
    {
        // The governors the world plays itself have points and planets, but hold no record.
        const Json first = hall();
        const Json records = json::arr(first, "records");
        QVERIFY(records.size() >= 3);
        for (const Json& r : records) {
            QVERIFY(!json::str(r, "label").isEmpty());
            QVERIFY(r["value"].is_null() && r["name"].is_null() && r["universe"].is_null());
        }
        QVERIFY(json::arr(first, "collectors").empty());
        // The hall's total is the number of achievements there are, earned or not, and so matches
        // the length of the profile's list.
        QCOMPARE(json::integer(first, "totalAchievements"), int64_t(json::arr(profile(token), "achievements").size()));

        colonise(*rival);
        const Json after = hall();
        const Json* realm = find_by(json::arr(after, "records"), "label", QStringLiteral("Größtes Reich"));
        QVERIFY(realm);
        // The home planet and the new colony make two. Founding one is what turns a governor's
        // realm into a record.
        QCOMPARE(json::num(*realm, "value"), 2.0);
        QCOMPARE(json::str(*realm, "name"), QStringLiteral("Rivale"));
        QCOMPARE(json::str(*realm, "universe"), QStringLiteral("Andromeda"));
        const Json* points = find_by(json::arr(after, "records"), "label", QStringLiteral("Höchste Punktzahl einer Saison"));
        // Still open although the hall already lists ended seasons with points on their podiums: a
        // larger realm fills its own record and not this one.
        QVERIFY(points && (*points)["value"].is_null());
    }

    void collectors_come_by_their_count_with_what_they_wear()
    {
        colonise(*rival);
        // Without this the two achievements might be recorded in either order. With the rival
        // first, only the higher count can put the other account on top.
        hall(); // the rival's colony is seen first
        colonise(*me);
        // The colony and this one victory make two achievements against the rival's one.
        me->battles_won = 1;
        // No profile is read between the victory and this request, yet the new title must already
        // be wearable.
        QCOMPARE(wear(R"({"title":"Draufgänger"})", token).status, 200);
        const Json collectors = json::arr(hall(), "collectors");
        QCOMPARE(collectors.size(), size_t(2));
        QCOMPARE(json::str(collectors[0], "name"), QStringLiteral("Ruhmreich"));
        QCOMPARE(json::integer(collectors[0], "count"), int64_t(2));
        QCOMPARE(json::str(collectors[0], "title"), QStringLiteral("Draufgänger"));
        // The colony earned this account an emblem, but it was never put on: the list shows what
        // is worn, not what could be.
        QVERIFY(collectors[0]["emblem"].is_null());
        QCOMPARE(json::str(collectors[1], "name"), QStringLiteral("Rivale"));
        QCOMPARE(json::integer(collectors[1], "count"), int64_t(1));
    }

    void ended_seasons_show_their_podiums_newest_first()
    {
        const Json seasons = json::arr(hall(), "seasons");
        // A new server already comes with two ended seasons, which gives the order something to
        // show before the running one ends.
        QCOMPARE(seasons.size(), size_t(2));
        QCOMPARE(json::str(seasons[0], "name"), QStringLiteral("Orion"));
        QCOMPARE(json::str(seasons[1], "name"), QStringLiteral("Lyra"));
        QCOMPARE(json::str(seasons[0], "endedAt").toStdString(),
                 TimeText::iso_std(*world().universe(World::ENDED_UNIVERSE)->ends));
        const Json podium = json::arr(seasons[0], "podium");
        QCOMPARE(podium.size(), size_t(3));
        QCOMPARE(json::integer(podium[0], "rank"), int64_t(1));
        QCOMPARE(json::str(podium[0], "name"), QStringLiteral("Kael Varro"));
        QCOMPARE(json::num(podium[0], "points"), 48210.0);
        QVERIFY(podium[0]["alliance"].is_null());

        // The running season ends with this account on top, in an alliance.
        Planet& home = *world().planet(me->planets.front());
        // High building levels lift this governor's points above everyone else's, including the
        // governors the world plays itself.
        for (const char* type : {"oreMine", "siliconMine", "solarPlant", "researchLab", "shipyard"})
            home.levels[QString::fromLatin1(type)] = 25;
        // Founded before the season ends, so that the tag is there when the podium is drawn up. As
        // with launch_fleet, a result that tests true would be a refusal.
        QVERIFY(!world().found_alliance(*me, QStringLiteral("RUHM"), QStringLiteral("Ruhmesbund"), QString()));
        // World time is in milliseconds and advance_clock takes seconds: the season ends 1 second
        // from now and the clock moves on by 2.
        world().universe(World::MAIN_UNIVERSE)->ends = world().now() + 1000;
        server->advance_clock(2);

        const Json later = json::arr(hall(), "seasons");
        QCOMPARE(later.size(), size_t(3));
        // The season that has just ended moves ahead of Orion and Lyra.
        QCOMPARE(json::str(later[0], "name"), QStringLiteral("Andromeda"));
        const Json top = json::arr(later[0], "podium");
        QVERIFY(!top.empty());
        QCOMPARE(json::str(top[0], "name"), QStringLiteral("Ruhmreich"));
        QCOMPARE(json::str(top[0], "alliance"), QStringLiteral("RUHM"));
        // The podium place counts as an achievement too, credited to the universe whose season
        // ended.
        const Json finished = achievement(token, "Siegertreppchen");
        QVERIFY(json::boolean(finished, "earned"));
        QCOMPARE(json::str(finished, "universe"), QStringLiteral("Andromeda"));
    }

    void honors_need_a_login()
    {
        QCOMPARE(get(QStringLiteral("/api/profile"), {}).status, 401);
        QCOMPARE(get(QStringLiteral("/api/halloffame"), {}).status, 401);
        // The body would be valid with a login, so the 401 is down to the unknown token.
        QCOMPARE(wear(R"({"emblem":null})", QStringLiteral("falsch")).status, 401);
    }
};

// Supplies main() with the application object that the event loop in call() depends on. The moc
// file is included below because the Q_OBJECT class is defined in this source file and not in a
// header.
QTEST_MAIN(HonorsServerTest)
#include "honors_server_test.moc"
