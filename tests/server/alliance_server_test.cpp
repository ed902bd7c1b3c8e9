// The stand-in server's alliances and ranking: founding with its rules and
// refusals, joining and leaving (the founder's role passes on, the last one
// out dissolves it), removal by the founder only, projects funded from a
// planet's stock whose bonus reaches every member's production, and the
// ranking of governors and alliances.

#include "http/game_server.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <cmath>
#include <memory>

using namespace standin;

namespace {

// The HTTP status and the parsed body of one reply. A status of 0 means no HTTP answer came at
// all, so a comparison with an expected code fails instead of passing by accident.
struct Answer {
    int status = 0;
    Json body;
};

// The clock value each test begins with; init() puts it back, so no test depends on how far an
// earlier one moved time.
constexpr double START = 1'800'000'000.0;

// The values are passed by position, so ore, silicon and helium must stay in the order in which
// Resources takes them.
Resources resources_of(const Json& j) { return {json::num(j, "ore"), json::num(j, "silicon"), json::num(j, "helium")}; }

// Compares each resource with an absolute tolerance, because stocks and costs are floating-point
// and the expected values come from subtractions.
bool same(const Resources& a, const Resources& b)
{
    return std::abs(a.ore - b.ore) < 1e-6 && std::abs(a.silicon - b.silicon) < 1e-6
           && std::abs(a.helium - b.helium) < 1e-6;
}

// Returns a pointer into the given list, or nullptr when nothing matches; with duplicates the
// first one wins. The list has to outlive the pointer, which is why callers first store the array
// in a local variable and never pass a temporary.
const Json* find_by(const Json& list, const char* key, const QString& value)
{
    for (const Json& entry : list)
        if (json::str(entry, key) == value)
            return &entry;
    return nullptr;
}

} // namespace

// Every test slot gets its own server, network manager and three governors from init(). Tests
// arrange the situation partly through requests and partly by writing into the world, then check
// what the HTTP answers and the world show. Qt Test runs argument-free private slots as tests, so
// helpers belong above that section.
class AllianceServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    // The server reads this through the lambda set in init(), so it sees the value at the time of
    // each call.
    double clock = START;
    // Session tokens belonging to me, rival and third, in that order. A request acts as whichever
    // governor's token it carries.
    QString token, rival_token, third_token;
    // These three point into the world of the current server. They are set anew in init() and must
    // not be used once cleanup() has destroyed that server.
    Player* me = nullptr;
    Player* rival = nullptr;
    Player* third = nullptr;

    // Direct access to the game state behind the HTTP interface, used to set levels, units and
    // stock that would otherwise take many requests, and to check results at the source.
    World& world() { return server->world(); }

    // Sends one real HTTP request over the loopback and blocks until it is answered. An empty
    // token leaves the Authorization header out, which is how a request without a login is made.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& who)
    {
        // The path is filled in last, so percent signs inside it cannot be taken for placeholders
        // of the port.
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!who.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + who.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The spy only counts signals sent after it was attached. If the reply had already
        // finished, waiting would sit out the full 30 seconds for a signal that is not coming. The
        // wait itself keeps the event loop running, which the network code needs.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        // Without a status attribute, as after a timeout or a failed connection, the conversion
        // yields 0.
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
    // Keeps only the body. For someone in no alliance its "alliance" object is empty, while
    // "alliances" still lists those that can be joined.
    Json alliance_view(const QString& who) { return get(QStringLiteral("/api/alliance"), who).body; }
    // Reads the governor's first planet. The player picks the planet and the token picks who asks,
    // so both should belong to the same governor.
    Json state_of(const Player& p, const QString& who)
    {
        return get(QStringLiteral("/api/planets/%1").arg(p.planets.front()), who).body;
    }
    // Follows player, alliance and tag in the planet state. The result is empty for a governor
    // without an alliance, and the tests use that as proof of not being a member.
    QString tag_in_state(const Player& p, const QString& who)
    {
        return json::str(json::obj(json::obj(state_of(p, who), "player"), "alliance"), "tag");
    }
    Answer found(const QString& who, const char* tag, const char* name, const char* description = "")
    {
        return post(QStringLiteral("/api/alliances"), Json{{"tag", tag}, {"name", name}, {"description", description}},
                    who);
    }
    // Returns 0 when founding is refused, so tests that need the id check that it is above 0
    // before going on.
    int found_id(const QString& who, const char* tag, const char* name)
    {
        const Answer a = found(who, tag, name);
        return a.status == 200 ? int(json::integer(json::obj(a.body, "alliance"), "id")) : 0;
    }
    Answer join(const QString& who, int alliance_id)
    {
        return post(QStringLiteral("/api/alliances/%1/join").arg(alliance_id), Json::object(), who);
    }
    // The project type becomes part of the path and the amounts part of the body. Amounts are cut
    // to whole numbers but keep their sign, so an offer of -500 does reach the server.
    Answer contribute(const QString& who, const char* type, const Planet& from, const Resources& offer)
    {
        return post(QStringLiteral("/api/alliance/projects/%1/contribute").arg(QLatin1String(type)),
                    Json{{"planetId", from.id},
                         {"ore", int64_t(offer.ore)},
                         {"silicon", int64_t(offer.silicon)},
                         {"helium", int64_t(offer.helium)}},
                    who);
    }
    // Registers an account over HTTP, then joins the universe directly through the world. A true
    // result from that join counts as a refusal and gives nullptr; the token has been written to
    // *session by then. The player is found through the planet that the join reports back.
    Player* governor(const QString& email, const char* name, QString* session)
    {
        const Answer reg = call("POST", QStringLiteral("/api/auth/register"),
                                json::dump(Json{{"email", email.toStdString()}, {"password", "geheim123"}}), {});
        *session = json::str(reg.body, "token");
        int planet_id = 0;
        if (world().join(server->accounts().account_for_token(*session), World::MAIN_UNIVERSE, QString::fromUtf8(name),
                         &planet_id))
            return nullptr;
        return world().player(world().planet(planet_id)->player_id);
    }
    // Counts entries whose kind matches exactly and whose text contains the given part, so a test
    // can tell that an event was recorded once and not twice.
    int chronicle_count(const char* kind, const QString& part)
    {
        int n = 0;
        for (const ChronicleEntry& e : world().universe(World::MAIN_UNIVERSE)->chronicle)
            n += e.kind == QLatin1String(kind) && e.text.contains(part) ? 1 : 0;
        return n;
    }
    // Searches from the back, so the match nearest the end of the list is returned, or nullptr if
    // there is none. The pointer leads into the player's own list; tests therefore call this again
    // after each request instead of keeping the result.
    const Report* latest(const Player& p, const char* kind)
    {
        for (auto it = p.reports.rbegin(); it != p.reports.rend(); ++it)
            if (it->kind == QLatin1String(kind))
                return &*it;
        return nullptr;
    }

private slots:
    // Qt Test calls this before every test function and, for data-driven ones, before every row,
    // so each row meets an empty world too.
    void init()
    {
        clock = START;
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [this] { return clock; };
        server = std::make_unique<GameServer>(config);
        // Port 0 lets the system choose a free port, so parallel runs do not collide; call() asks
        // the server which one it became.
        QVERIFY(server->listen_local(0));
        // Has to exist before the governors are made, because their registration already goes
        // through call().
        net = std::make_unique<QNetworkAccessManager>();
        me = governor(QStringLiteral("gruenderin@example.org"), "Gründerin", &token);
        rival = governor(QStringLiteral("rivale@example.org"), "Rivale", &rival_token);
        third = governor(QStringLiteral("dritte@example.org"), "Dritte", &third_token);
        // A failure here makes Qt Test skip the test function, so the tests can use the three
        // pointers without checking them.
        QVERIFY(me && rival && third);
    }
    // Takes things down in the reverse order of init(): the client with its connections first,
    // then the server they lead to.
    void cleanup()
    {
        net.reset();
        server.reset();
    }

    // ------------------------------------------------------------ founding

    void founding_checks_tag_name_and_description_data()
    {
        // Column names and types must match the QFETCH lines of the test function. Each row also
        // meets the alliance NOVA, "Sternenbund", which the test founds beforehand.
        QTest::addColumn<QByteArray>("tag");
        QTest::addColumn<QByteArray>("name");
        QTest::addColumn<QByteArray>("description");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("shown_tag"); // after trimming; empty when refused

        // The raw tag has six characters, as many as the refused "ABCDEF", yet it passes: the
        // length is judged after trimming, when three are left.
        QTest::newRow("valid, trimmed") << QByteArray("  ORB ") << QByteArray(" Orbitwacht ") << QByteArray("Wir wachen.")
                                        << 200 << QStringLiteral("ORB");
        // Five letters but ten bytes in UTF-8. It is accepted while six plain letters are refused,
        // so the limit counts characters and not bytes.
        QTest::newRow("umlauts count as one") << QByteArray("ÄÖÜßä") << QByteArray("Umlautbund") << QByteArray()
                                              << 200 << QStringLiteral("ÄÖÜßä");
        QTest::newRow("tag too short") << QByteArray("A") << QByteArray("Einsam") << QByteArray() << 400 << QString();
        QTest::newRow("tag too long") << QByteArray("ABCDEF") << QByteArray("Sechser") << QByteArray() << 400 << QString();
        QTest::newRow("tag with a mark") << QByteArray("A#B") << QByteArray("Raute") << QByteArray() << 400 << QString();
        // Five blanks are as long as the accepted five-letter tag, so a check of the raw length
        // alone would let them through.
        QTest::newRow("only blanks in the tag") << QByteArray("     ") << QByteArray("Leere") << QByteArray() << 400
                                                << QString();
        QTest::newRow("name too short") << QByteArray("KURZ") << QByteArray("Ab") << QByteArray() << 400 << QString();
        QTest::newRow("markup in the name") << QByteArray("HTML") << QByteArray("<b>Fett</b>") << QByteArray() << 400
                                            << QString();
        // Tag and name are valid here, so the refusal can only come from the 201 characters of
        // description.
        QTest::newRow("description too long") << QByteArray("LANG") << QByteArray("Langatmig") << QByteArray(201, 'x')
                                              << 400 << QString();
        // Only the tag clashes with NOVA, as the name is new; the next row turns this round. A
        // clash gives 409, while a malformed value gives 400.
        QTest::newRow("tag taken, other case") << QByteArray("nova") << QByteArray("Andere Nova") << QByteArray() << 409
                                               << QString();
        QTest::newRow("name taken, other case") << QByteArray("NEU") << QByteArray("sternenbund") << QByteArray() << 409
                                                << QString();
    }
    void founding_checks_tag_name_and_description()
    {
        QFETCH(QByteArray, tag);
        QFETCH(QByteArray, name);
        QFETCH(QByteArray, description);
        QFETCH(int, status);
        QFETCH(QString, shown_tag);
        // Founded by the rival in every row, so that the two "taken" rows have something to clash
        // with.
        QCOMPARE(found(rival_token, "NOVA", "Sternenbund").status, 200);

        const Answer a = found(token, tag.constData(), name.constData(), description.constData());
        QCOMPARE(a.status, status);
        if (status != 200) {
            // A refusal has to come with a message and leave no trace: no membership, no tag in
            // the planet state, and the rival's alliance still the only one.
            QVERIFY(!json::str(a.body, "message").isEmpty());
            QVERIFY(json::obj(alliance_view(token), "alliance").empty());
            QVERIFY(tag_in_state(*me, token).isEmpty());
            QCOMPARE(int(world().alliances(World::MAIN_UNIVERSE).size()), 1);
            return;
        }
        const Json mine = json::obj(a.body, "alliance");
        QCOMPARE(json::str(mine, "tag"), shown_tag);
        QCOMPARE(json::integer(mine, "founderId"), int64_t(me->id));
        QVERIFY(json::boolean(mine, "isFounder"));
        QCOMPARE(tag_in_state(*me, token), shown_tag);
        // Looks for the tag as stored, after trimming, and expects a single entry for this
        // founding.
        QCOMPARE(chronicle_count("alliance", shown_tag), 1);
        // Founding once is enough: a member cannot found a second one.
        QCOMPARE(found(token, "ZWEI", "Zweitbund").status, 409);
    }

    void a_field_of_the_wrong_type_is_refused()
    {
        // First a number where text is expected, then a missing name. Both count as malformed
        // requests, and neither may leave an alliance behind.
        QCOMPARE(post(QStringLiteral("/api/alliances"), Json{{"tag", 5}, {"name", "Zahlenbund"}}, token).status, 400);
        QCOMPARE(post(QStringLiteral("/api/alliances"), Json{{"tag", "OK"}}, token).status, 400);
        QVERIFY(world().alliances(World::MAIN_UNIVERSE).empty());
    }

    // ------------------------------------------------------------ joining and leaving

    void joining_and_leaving_pass_the_founder_role_on()
    {
        const int id = found_id(token, "ORB", "Orbitwacht");
        QVERIFY(id > 0);
        // The rival is not a member yet, so this is the list an outsider sees. It is kept in a
        // local variable because entry points into it.
        const Json list = json::arr(alliance_view(rival_token), "alliances");
        const Json* entry = find_by(list, "tag", QStringLiteral("ORB"));
        QVERIFY(entry);
        QCOMPARE(json::integer(*entry, "members"), int64_t(1));

        // Only one alliance exists and it has another id, so this one is unknown (404). Joining
        // one's own alliance again, further down, is a conflict instead (409).
        QCOMPARE(join(rival_token, 999).status, 404);
        const Answer joined = join(rival_token, id);
        QCOMPARE(joined.status, 200);
        QCOMPARE(json::str(json::obj(joined.body, "alliance"), "tag"), QStringLiteral("ORB"));
        QVERIFY(!json::boolean(json::obj(joined.body, "alliance"), "isFounder"));
        QCOMPARE(json::arr(joined.body, "members").size(), size_t(2));
        QCOMPARE(tag_in_state(*rival, rival_token), QStringLiteral("ORB"));
        QCOMPARE(join(rival_token, id).status, 409);
        QVERIFY(latest(*me, "alliance") && latest(*me, "alliance")->title.contains(QStringLiteral("Rivale")));

        // Alliance mail reaches the members now, and members cannot attack each other.
        const Answer mail = post(QStringLiteral("/api/messages/send"),
                                 Json{{"toAlliance", true}, {"title", "Treffen"}, {"body", "Heute Abend"}}, token);
        QCOMPARE(mail.status, 200);
        // Two members, but one copy sent: the sender does not get their own mail.
        QCOMPARE(json::integer(mail.body, "sent"), int64_t(1));
        QVERIFY(latest(*rival, "alliance") && latest(*rival, "alliance")->title == QStringLiteral("Treffen"));

        // The founder leaves: the longest member takes over, the alliance stays.
        QCOMPARE(post(QStringLiteral("/api/alliance/leave"), Json::object(), token).status, 200);
        QVERIFY(tag_in_state(*me, token).isEmpty());
        const Json after = json::obj(alliance_view(rival_token), "alliance");
        QCOMPARE(json::integer(after, "founderId"), int64_t(rival->id));
        QVERIFY(json::boolean(after, "isFounder"));

        // The last one out dissolves it.
        QCOMPARE(post(QStringLiteral("/api/alliance/leave"), Json::object(), rival_token).status, 200);
        QVERIFY(json::arr(alliance_view(token), "alliances").empty());
        QCOMPARE(chronicle_count("alliance", QStringLiteral("aufgelöst")), 1);
        // Whoever is in no alliance has nothing to leave, which is a conflict. The dissolved
        // alliance's id is no longer found either, so nobody can join it afterwards.
        QCOMPARE(post(QStringLiteral("/api/alliance/leave"), Json::object(), rival_token).status, 409);
        QCOMPARE(join(token, id).status, 404);
    }

    // Previews the very same order before and after the rival joins. As the first preview is
    // allowed, the later refusal can only be due to the shared alliance and not to ships, fuel or
    // target.
    void members_cannot_attack_each_other()
    {
        const int id = found_id(token, "ORB", "Orbitwacht");
        Planet& home = *world().planet(me->planets.front());
        home.units[QStringLiteral("lightFighter")] = 5;
        home.stock = {10000, 10000, 10000}; // fuel for the flight
        const Planet& target = *world().planet(rival->planets.front());
        const Json order{{"originPlanetId", home.id},
                         {"mission", "attack"},
                         {"target", {{"sector", target.sector}, {"system", target.system}, {"position", target.position}}},
                         {"ships", {{"lightFighter", 5}}}};
        const Answer allowed = post(QStringLiteral("/api/fleets/preview"), order, token);
        // Prints the server's message on failure, which tells at once which condition the order
        // did not meet.
        QVERIFY2(json::boolean(allowed.body, "ok"), qPrintable(json::str(allowed.body, "message")));
        QCOMPARE(join(rival_token, id).status, 200);
        const Answer refused = post(QStringLiteral("/api/fleets/preview"), order, token);
        // The fallback of true makes a missing "ok" field fail the check, so an unexpected body
        // cannot pass for a refusal.
        QVERIFY(!json::boolean(refused.body, "ok", true));
        QVERIFY(json::str(refused.body, "message").contains(QStringLiteral("Allianz")));
        // The preview reports the refusal inside its body, whereas actually sending the fleet is
        // answered with 409.
        QCOMPARE(post(QStringLiteral("/api/fleets"), order, token).status, 409);
        const Json system = json::arr(
            get(QStringLiteral("/api/galaxy?sector=%1&system=%2").arg(target.sector).arg(target.system), token).body,
            "slots");
        QVERIFY(int(system.size()) >= target.position);
        // Positions count from 1 and slots from 0, so position 4 is found at index 3. The size
        // check above keeps the index within the array.
        const Json seen = json::obj(system[size_t(target.position - 1)], "planet");
        QCOMPARE(json::str(seen, "alliance"), QStringLiteral("ORB"));
        QCOMPARE(json::str(seen, "attackBlocked"), QStringLiteral("alliance"));
    }

    void only_the_founder_removes_members_and_never_themself()
    {
        const int id = found_id(token, "ORB", "Orbitwacht");
        QCOMPARE(join(rival_token, id).status, 200);
        QCOMPARE(join(third_token, id).status, 200);
        const QString kick = QStringLiteral("/api/alliance/kick");

        // The right to remove is checked for the caller, whoever the target is: a plain member
        // gets 403 for a fellow member and for the founder alike. The founder may remove others
        // but not themself (409).
        QCOMPARE(post(kick, Json{{"playerId", third->id}}, rival_token).status, 403);
        QCOMPARE(post(kick, Json{{"playerId", me->id}}, rival_token).status, 403);
        QCOMPARE(post(kick, Json{{"playerId", me->id}}, token).status, 409);
        QCOMPARE(post(kick, Json{{"playerId", "drei"}}, token).status, 400);
        // After four refusals all three members must still be there.
        QCOMPARE(json::arr(alliance_view(token), "members").size(), size_t(3));

        const Answer removed = post(kick, Json{{"playerId", third->id}}, token);
        QCOMPARE(removed.status, 200);
        QCOMPARE(json::arr(removed.body, "members").size(), size_t(2));
        const Json members = json::arr(removed.body, "members");
        QVERIFY(!find_by(members, "name", third->name));
        QVERIFY(tag_in_state(*third, third_token).isEmpty());
        QVERIFY(latest(*third, "alliance") && latest(*third, "alliance")->title.contains(QStringLiteral("ORB")));
        // The same request that just succeeded now gives 404, because the target is no longer a
        // member.
        QCOMPARE(post(kick, Json{{"playerId", third->id}}, token).status, 404);
        QCOMPARE(post(kick, Json{{"playerId", me->id}}, third_token).status, 409); // no longer in any alliance
    }

    // ------------------------------------------------------------ projects

    void a_project_is_funded_from_stock_and_raises_every_members_production()
    {
        const int id = found_id(token, "ORB", "Orbitwacht");
        QCOMPARE(join(rival_token, id).status, 200);
        Planet& home = *world().planet(me->planets.front());
        Planet& rival_home = *world().planet(rival->planets.front());
        // Both planets get the same mine and power plant, so that there is ore production for the
        // bonus to raise.
        for (Planet* p : {&home, &rival_home}) {
            p->levels[QStringLiteral("oreMine")] = 8;
            p->levels[QStringLiteral("solarPlant")] = 10;
        }
        // The first donation of 5000 leaves 20000 ore, exactly what the second one offers, so that
        // offer stays within the stock while still being more than the project lacks.
        home.stock = {25000, 12000, 300};
        const double before = json::num(json::obj(state_of(*me, token), "production"), "ore");
        const double rival_before = json::num(json::obj(state_of(*rival, rival_token), "production"), "ore");
        // The expected value comes from the game's own economy rules, with 0.05 added to the mine
        // bonus for one beacon level, so the test does not repeat the production formula.
        EconomyInputs boosted = world().inputs_of(home);
        boosted.mine_bonus += 0.05;
        const double expected = Rules::economy(boosted).production.ore;
        // Makes sure the bonus changes anything at all; otherwise the later comparison would also
        // hold without it.
        QVERIFY(expected > before);

        // Part of the cost: the level is not reached yet, the donor is listed.
        Answer part = contribute(token, "beacon", home, {5000, 0, 0});
        QCOMPARE(part.status, 200);
        QVERIFY(!json::boolean(part.body, "complete", true));
        const Json part_projects = json::arr(part.body, "projects");
        const Json* beacon = find_by(part_projects, "type", QStringLiteral("beacon"));
        QVERIFY(beacon);
        QCOMPARE(json::integer(*beacon, "level"), int64_t(0));
        QCOMPARE(json::num(json::obj(*beacon, "funded"), "ore"), 5000.0);
        QCOMPARE(json::num(json::obj(*beacon, "cost"), "helium"), 0.0);
        QCOMPARE(json::str(json::arr(part.body, "donors").at(0), "name"), me->name);

        // More than is lacking: only the rest is taken, helium (which it does not need) not at all.
        const Resources stock = home.stock;
        // Worked out from the first answer, before beacon is pointed at the entry in the second
        // one.
        const Resources lacking = resources_of(json::obj(*beacon, "cost")) - resources_of(json::obj(*beacon, "funded"));
        const Answer done = contribute(token, "beacon", home, {20000, 12000, 300});
        QCOMPARE(done.status, 200);
        QVERIFY(json::boolean(done.body, "complete"));
        QVERIFY(same(resources_of(json::obj(done.body, "taken")), lacking));
        // home refers to the live planet, so its stock has changed with the request, while stock
        // is the copy taken before.
        QVERIFY(same(home.stock, stock - lacking));
        const Json done_projects = json::arr(done.body, "projects");
        beacon = find_by(done_projects, "type", QStringLiteral("beacon"));
        QCOMPARE(json::integer(*beacon, "level"), int64_t(1));
        // Reaching a level empties the fund, so the next level starts from zero.
        QVERIFY(same(resources_of(json::obj(*beacon, "funded")), {}));
        QCOMPARE(chronicle_count("project", QStringLiteral("[ORB]")), 1);

        QCOMPARE(json::num(json::obj(state_of(*me, token), "production"), "ore"), expected);
        QVERIFY(json::num(json::obj(state_of(*rival, rival_token), "production"), "ore") > rival_before);
        // Who leaves loses the bonus.
        QCOMPARE(post(QStringLiteral("/api/alliance/leave"), Json::object(), rival_token).status, 200);
        // The alliance keeps its beacon level, but the rival's production falls back to the value
        // from before the project.
        QCOMPARE(json::num(json::obj(state_of(*rival, rival_token), "production"), "ore"), rival_before);
    }

    // Runs through the reasons for refusal one by one and only then checks that the stock, the
    // fund and the donor list are untouched by any of them.
    void donations_that_cannot_be_taken_are_refused_and_take_nothing()
    {
        Planet& home = *world().planet(me->planets.front());
        home.stock = {1000, 1000, 1000};
        QCOMPARE(contribute(token, "beacon", home, {500, 0, 0}).status, 409); // in no alliance yet
        found_id(token, "ORB", "Orbitwacht");
        const Planet& other = *world().planet(rival->planets.front());

        // A planet of another governor is answered like one that does not exist, and so is an
        // unknown project type in the next line.
        QCOMPARE(contribute(token, "beacon", other, {500, 0, 0}).status, 404);
        QCOMPARE(contribute(token, "warpGate", home, {500, 0, 0}).status, 404);
        QCOMPARE(contribute(token, "beacon", home, {-500, 0, 0}).status, 400);
        // The beacon could take all 5000 ore at this level, but the planet holds only 1000. The
        // offer is refused as a whole and not cut down to the 1000.
        QCOMPARE(contribute(token, "beacon", home, {5000, 0, 0}).status, 409); // more than the planet holds
        QCOMPARE(contribute(token, "beacon", home, {0, 0, 500}).status, 409);  // helium it does not need
        QCOMPARE(post(QStringLiteral("/api/alliance/projects/beacon/contribute"),
                      Json{{"planetId", home.id}, {"ore", "viel"}}, token)
                     .status,
                 400);
        QVERIFY(same(home.stock, {1000, 1000, 1000}));
        const Json projects = json::arr(alliance_view(token), "projects");
        const Json* beacon = find_by(projects, "type", QStringLiteral("beacon"));
        QVERIFY(beacon && same(resources_of(json::obj(*beacon, "funded")), {}));
        QVERIFY(json::arr(alliance_view(token), "donors").empty());
    }

    void a_fully_built_project_has_no_cost_and_takes_nothing_more()
    {
        found_id(token, "ORB", "Orbitwacht");
        Planet& home = *world().planet(me->planets.front());
        home.stock = {5e6, 5e6, 5e6};
        int levels = 0;
        // Each round offers more than a level costs, so each accepted donation completes one. The
        // loop ends at the first refusal, and the bound of 10 keeps it from running on if none
        // comes. The stock must cover all levels together, or it would stop too early.
        for (; levels < 10; ++levels) {
            const Answer a = contribute(token, "navNet", home, {1e6, 1e6, 1e6});
            if (a.status != 200)
                break;
            QVERIFY(json::boolean(a.body, "complete"));
        }
        const Json projects = json::arr(alliance_view(token), "projects");
        const Json* net_project = find_by(projects, "type", QStringLiteral("navNet"));
        QVERIFY(net_project);
        // The number of accepted donations must equal the maximum level the server itself reports,
        // so the test needs no fixed number of its own.
        QCOMPARE(levels, int(json::integer(*net_project, "maxLevel")));
        QVERIFY(net_project->at("cost").is_null());
        const Resources stock = home.stock;
        QCOMPARE(contribute(token, "navNet", home, {1000, 1000, 1000}).status, 409);
        QVERIFY(same(home.stock, stock));
    }

    void the_dry_dock_and_the_nav_net_reach_shipyard_times_and_fleet_speed()
    {
        found_id(token, "ORB", "Orbitwacht");
        Planet& home = *world().planet(me->planets.front());
        home.levels[QStringLiteral("shipyard")] = 2;
        home.units[QStringLiteral("smallCargo")] = 2;
        home.stock = {1e6, 1e6, 1e6};
        const Planet& target = *world().planet(rival->planets.front());
        const Json order{{"originPlanetId", home.id},
                         {"mission", "transport"},
                         {"target", {{"sector", target.sector}, {"system", target.system}, {"position", target.position}}},
                         {"ships", {{"smallCargo", 2}}}};
        // Gives -1 when the cruiser is not listed, which the check for more than 100 seconds then
        // catches.
        auto cruiser_seconds = [&] {
            const Json units = json::arr(state_of(*me, token), "ships");
            const Json* row = find_by(units, "type", QStringLiteral("cruiser"));
            return row ? json::num(*row, "seconds") : -1.0;
        };
        const double seconds = cruiser_seconds();
        const double speed = json::num(post(QStringLiteral("/api/fleets/preview"), order, token).body, "speed");
        // Above 100 seconds, a cut of 4 percent is more than 4 seconds and so stands out clearly
        // from the tolerance of 1 used below.
        QVERIFY(seconds > 100 && speed > 0);

        QVERIFY(json::boolean(contribute(token, "drydock", home, {1e6, 1e6, 1e6}).body, "complete"));
        // The dry dock has already used part of the stock, so this offer is higher than what is
        // left. It still goes through, because only what the project lacks has to be there.
        QVERIFY(json::boolean(contribute(token, "navNet", home, {1e6, 1e6, 1e6}).body, "complete"));
        // One level shortens the time by 4 percent: 1000 seconds would become 960, and 959 to 961
        // would pass, which leaves room for rounding to whole seconds.
        QVERIFY(std::abs(cruiser_seconds() - seconds * (1 - 0.04)) <= 1);
        QCOMPARE(json::num(post(QStringLiteral("/api/fleets/preview"), order, token).body, "speed"), speed * 1.05);
    }

    // ------------------------------------------------------------ ranking

    void the_ranking_orders_governors_and_alliances_by_ranked_points()
    {
        // Different mine levels put the rival ahead of the third governor. They are set before the
        // clock moves on, and the ranking is read only after that.
        world().planet(rival->planets.front())->levels[QStringLiteral("oreMine")] = 12;
        world().planet(third->planets.front())->levels[QStringLiteral("oreMine")] = 6;
        server->advance_clock(61);

        Json ranking = get(QStringLiteral("/api/ranking"), token).body;
        const Json players = json::arr(ranking, "players");
        // Asks the world for the number instead of assuming three, so the test holds whoever else
        // lives in the universe.
        QCOMPARE(int(players.size()), world().player_count(World::MAIN_UNIVERSE));
        for (size_t i = 0; i < players.size(); ++i) {
            QCOMPARE(json::integer(players[i], "rank"), int64_t(i + 1));
            // Equal points are allowed next to each other; only a rise from one row to the next
            // would be wrong.
            if (i > 0)
                QVERIFY(json::num(players[i - 1], "points") >= json::num(players[i], "points"));
            QVERIFY(players[i].at("alliance").is_null());
        }
        const Json* mine = find_by(players, "name", me->name);
        QVERIFY(mine && json::boolean(*mine, "me"));
        QCOMPARE(json::integer(*mine, "rank"), int64_t(world().rank_of(*me)));
        QCOMPARE(json::integer(*mine, "planets"), int64_t(1));
        QVERIFY(json::arr(ranking, "alliances").empty());

        const int small = found_id(token, "KLEIN", "Kleinbund");
        const int big = found_id(rival_token, "GROSS", "Großbund");
        QCOMPARE(join(third_token, big).status, 200);
        QVERIFY(small > 0);
        ranking = get(QStringLiteral("/api/ranking"), token).body;
        const Json alliances = json::arr(ranking, "alliances");
        QCOMPARE(alliances.size(), size_t(2));
        // GROSS was founded after KLEIN and still comes first, so the order follows the points and
        // not the founding.
        QCOMPARE(json::str(alliances[0], "tag"), QStringLiteral("GROSS"));
        QCOMPARE(json::integer(alliances[0], "rank"), int64_t(1));
        QCOMPARE(json::integer(alliances[0], "members"), int64_t(2));
        // Each member's points are rounded before adding. With 10.4 and 10.4 this gives 20, while
        // rounding the sum of 20.8 would give 21.
        QCOMPARE(json::num(alliances[0], "points"), std::round(rival->points) + std::round(third->points));
        QVERIFY(!json::boolean(alliances[0], "me", true));
        QCOMPARE(json::str(alliances[1], "tag"), QStringLiteral("KLEIN"));
        QVERIFY(json::boolean(alliances[1], "me"));
        const Json ranked = json::arr(ranking, "players");
        const Json* third_row = find_by(ranked, "name", third->name);
        QVERIFY(third_row);
        QCOMPARE(json::str(*third_row, "alliance"), QStringLiteral("GROSS"));
    }

    void ranking_needs_a_governor_in_a_running_universe()
    {
        // Registers an account but never joins the universe, unlike governor(). The token is
        // therefore valid, yet no governor belongs to it, which gives 404; a request without a
        // token gives 401.
        const QString stranger = json::str(
            call("POST", QStringLiteral("/api/auth/register"),
                 json::dump(Json{{"email", "fremd@example.org"}, {"password", "geheim123"}}), {})
                .body,
            "token");
        QCOMPARE(get(QStringLiteral("/api/ranking"), stranger).status, 404);
        QCOMPARE(get(QStringLiteral("/api/alliance"), stranger).status, 404);
        QCOMPARE(get(QStringLiteral("/api/ranking"), QString()).status, 401);
    }
};

// Supplies main() with an application object, which the event loop and the network classes need.
// The .moc file has to be included after it because the Q_OBJECT class is declared in this source
// file and not in a header.
QTEST_MAIN(AllianceServerTest)
#include "alliance_server_test.moc"
