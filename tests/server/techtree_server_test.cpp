// The stand-in server's tech tree: only for a planet of the caller's own,
// every type of the rules once with its requirements, levels and units as
// the planet and its owner have them, and requirements marked met exactly
// when the planet (or the station, or the research) fulfils them.

#include "http/game_server.h"
#include "world/rules.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSet>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace standin;

namespace {

// Asks a GameServer in the same process for its tech tree over HTTP and compares the answer with
// the rule tables and with the planets in its World. init sets up two players, the caller and a
// rival, so that the tests can tell own planets from foreign ones. get sends a request, tree
// reduces the answer to its list of nodes, and node_of and requirement_of pick single entries from
// it. Changes are written directly to the world and become visible with the next request.
struct Answer {
    // Stays 0 when there was no HTTP answer at all.
    int status = 0;
    Json body;
};

// In seconds, as the server's clock expects.
constexpr double START = 1'800'000'000.0;

// Looks for kind and type together and gives an empty object when there is no such node. The
// result refers into nodes, so the list has to outlive it; the tests keep the list in a variable
// of their own.
const Json& node_of(const Json& nodes, const char* kind, const char* type)
{
    for (const Json& n : nodes)
        if (json::str(n, "kind") == QLatin1String(kind) && json::str(n, "type") == QLatin1String(type))
            return n;
    return json::empty_object();
}

// The same search among one node's requirements. A missing requirement gives an empty object,
// which is why checks for "not met" read it with true as the fallback.
const Json& requirement_of(const Json& node, const char* kind, const char* type)
{
    for (const Json& r : json::arr(node, "requires"))
        if (json::str(r, "kind") == QLatin1String(kind) && json::str(r, "type") == QLatin1String(type))
            return r;
    return json::empty_object();
}

} // namespace

// The two governors are rebuilt before each test. home and rival_home point into the server's
// world, so they end with the server in cleanup.
class TechtreeServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    QString token, rival_token;
    Planet* home = nullptr;
    Planet* rival_home = nullptr;

    World& world() { return server->world(); }

    // Sends a GET and waits for the answer. Without a token the Authorization header is left out.
    Answer get(const QString& path, const QString& who)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        if (!who.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + who.toLatin1());
        QNetworkReply* reply = net->get(request);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A reply that has already finished sends no second signal, and waiting for one would cost
        // the full 30 seconds.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        reply->deleteLater();
        return a;
    }
    // Returns a copy, because the answer it is taken from is a temporary. It always asks with the
    // first player's token, so it suits only that player's planets; the rival's tree is fetched
    // with get.
    Json tree(const Planet& p) { return json::arr(get(QStringLiteral("/api/techtree?planetId=%1").arg(p.id), token).body, "nodes"); }

    // Creates account, planet and token directly on the server, without HTTP. If registering or
    // joining is refused it returns nullptr and leaves the session empty, and init checks for
    // both.
    Planet* governor(const QString& email, const char* name, QString* session)
    {
        int account = 0;
        if (server->accounts().register_account(email, QStringLiteral("geheim123"), &account))
            return nullptr;
        int planet = 0;
        if (world().join(account, World::MAIN_UNIVERSE, QString::fromUtf8(name), &planet))
            return nullptr;
        *session = server->accounts().issue_token(account);
        return world().planet(planet);
    }

private slots:
    void init()
    {
        GameServer::Config config;
        config.password_iterations = 1000;
        // The time stands still at START, so nothing in the world moves on between two requests.
        config.clock = [] { return START; };
        server = std::make_unique<GameServer>(config);
        // With port 0 the system picks a free port, and get asks the server which one it is.
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
        home = governor(QStringLiteral("baum@quelvarn.test"), "Gärtnerin", &token);
        rival_home = governor(QStringLiteral("rivale@quelvarn.test"), "Rivale", &rival_token);
        QVERIFY(home && rival_home);
        QVERIFY(!token.isEmpty() && !rival_token.isEmpty());
    }
    void cleanup()
    {
        // The client is taken down before the server it is connected to.
        net.reset();
        server.reset();
    }

    // Qt Test fills the rows before init runs, so the planets' ids are not known yet. The words
    // own and rival stand in their place until the test replaces them.
    void only_an_own_planet_has_a_tree_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("signed_in");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        const QString bad = QStringLiteral("Bitte gib einen gültigen Planeten an.");
        // A planet that would be allowed with a session, so the 401 comes from the missing login
        // alone.
        QTest::newRow("no session") << QStringLiteral("?planetId=own") << false << 401 << QStringLiteral("Bitte melde dich an.");
        QTest::newRow("no planet named") << QString() << true << 400 << bad;
        QTest::newRow("not a number") << QStringLiteral("?planetId=eins") << true << 400 << bad;
        QTest::newRow("zero") << QStringLiteral("?planetId=0") << true << 400 << bad;
        QTest::newRow("nobody's") << QStringLiteral("?planetId=99999") << true << 404
                                  << QStringLiteral("Diesen Planeten gibt es nicht.");
        // The same status and text as for a planet that does not exist, so the answer does not
        // reveal that the rival's planet is there.
        QTest::newRow("the rival's") << QStringLiteral("?planetId=rival") << true << 404
                                     << QStringLiteral("Diesen Planeten gibt es nicht.");
    }
    void only_an_own_planet_has_a_tree()
    {
        QFETCH(QString, query);
        QFETCH(bool, signed_in);
        QFETCH(int, status);
        QFETCH(QString, message);
        // Replaces the word wherever it occurs in the query, so a new row must not contain own or
        // rival with another meaning.
        query.replace(QStringLiteral("own"), QString::number(home->id));
        query.replace(QStringLiteral("rival"), QString::number(rival_home->id));
        const Answer a = get(QStringLiteral("/api/techtree") + query, signed_in ? token : QString());
        QCOMPARE(a.status, status);
        QCOMPARE(json::str(a.body, "message"), message);
        // A refusal carries only its message and no part of a tree.
        QVERIFY(!json::has(a.body, "nodes"));
    }

    void every_type_of_the_rules_is_a_node_once()
    {
        const Json nodes = tree(*home);
        // Ships and defense come from the one table of units, so three tables give the full number
        // of nodes.
        const size_t expected = Rules::buildings().size() + Rules::research().size() + Rules::units().size();
        QCOMPARE(nodes.size(), expected);
        QSet<QString> keys;
        for (const Json& n : nodes) {
            const QString kind = json::str(n, "kind");
            // Requirements call both sorts "unit", so a node such as ship:probe is entered as
            // unit:probe. This lets the same set serve the lookup of requirements below.
            keys.insert((kind == QLatin1String("ship") || kind == QLatin1String("defense") ? QStringLiteral("unit")
                                                                                            : kind)
                        + QLatin1Char(':') + json::str(n, "type"));
        }
        // A set drops duplicates, so an equal size means that no type appears twice.
        QCOMPARE(size_t(keys.size()), expected);
        // The order of the rules: buildings, research, then units.
        QCOMPARE(json::str(nodes[0], "kind"), QStringLiteral("building"));
        // Counting from 0, the number of buildings is the index of the first research.
        QCOMPARE(json::str(nodes[Rules::buildings().size()], "kind"), QStringLiteral("research"));
        QCOMPARE(json::str(node_of(nodes, "defense", "rocketLauncher"), "type"), QStringLiteral("rocketLauncher"));
        QCOMPARE(json::str(node_of(nodes, "ship", "probe"), "type"), QStringLiteral("probe"));
        // Every requirement names a node of the tree, but the station.
        for (const Json& n : nodes)
            for (const Json& r : json::arr(n, "requires")) {
                const QString kind = json::str(r, "kind");
                // For example, the lab's requirement becomes building:commandCenter, which has to
                // be among the keys; otherwise a client would be pointed to a node that is not in
                // the tree.
                QVERIFY2(kind == QLatin1String("station") || keys.contains(kind + QLatin1Char(':') + json::str(r, "type")),
                         qPrintable(json::str(r, "type")));
            }
    }

    void levels_units_and_met_follow_the_planet_and_its_owner()
    {
        Player& owner = *world().player(home->player_id);
        const Json before = tree(*home);
        // Refers into before, which is therefore kept in a variable until the checks on the lab
        // are done.
        const Json& lab = node_of(before, "building", "researchLab");
        QCOMPARE(json::integer(lab, "level"), int64_t(0));
        QCOMPARE(json::integer(requirement_of(lab, "building", "commandCenter"), "level"), int64_t(1));
        // The fallback is true although false is expected: if the requirement or its mark were
        // missing, the check would fail instead of passing by accident.
        QCOMPARE(json::boolean(requirement_of(lab, "building", "commandCenter"), "met", true), false);
        QCOMPARE(json::boolean(requirement_of(node_of(before, "building", "sensorPhalanx"), "station", "orbitalStation"),
                               "met", true),
                 false);
        // A building without requirements still has its node, with an empty list.
        QVERIFY(json::arr(node_of(before, "building", "oreMine"), "requires").empty());

        home->levels[QStringLiteral("commandCenter")] = 2;
        home->levels[QStringLiteral("researchLab")] = 3;
        // Research is stored with the player, while levels, units and the station are stored with
        // the planet.
        owner.research[QStringLiteral("energyTech")] = 4;
        home->units[QStringLiteral("rocketLauncher")] = 12;
        home->station = true;
        // Research counts for every planet of the owner; levels and units only here.
        const Json after = tree(*home);
        QCOMPARE(json::integer(node_of(after, "building", "researchLab"), "level"), int64_t(3));
        QCOMPARE(json::integer(node_of(after, "research", "energyTech"), "level"), int64_t(4));
        // For units the level field holds the number standing on the planet, here 12.
        QCOMPARE(json::integer(node_of(after, "defense", "rocketLauncher"), "level"), int64_t(12));
        QCOMPARE(json::boolean(requirement_of(node_of(after, "building", "researchLab"), "building", "commandCenter"),
                               "met"),
                 true);
        QCOMPARE(json::boolean(requirement_of(node_of(after, "building", "sensorPhalanx"), "station", "orbitalStation"),
                               "met"),
                 true);
        // The owner's research decides this requirement, so energyTech at level 4 meets it without
        // anything on the planet.
        const Json& laser = node_of(after, "research", "laserTech");
        QCOMPARE(json::boolean(requirement_of(laser, "research", "energyTech"), "met"), true);
        // Level 3 of the lab is not the 4 the ion research needs.
        QCOMPARE(json::boolean(requirement_of(node_of(after, "research", "ionTech"), "building", "researchLab"), "met", true),
                 false);
        // Asked with the rival's own token, since with the first player's the planet would be
        // answered with 404.
        const Json rival = json::arr(get(QStringLiteral("/api/techtree?planetId=%1").arg(rival_home->id), rival_token).body,
                                     "nodes");
        // The rival must see none of the first player's research or units, although both live in
        // the same world.
        QCOMPARE(json::integer(node_of(rival, "research", "energyTech"), "level"), int64_t(0));
        QCOMPARE(json::integer(node_of(rival, "defense", "rocketLauncher"), "level"), int64_t(0));
    }
};

QTEST_MAIN(TechtreeServerTest)
#include "techtree_server_test.moc"
