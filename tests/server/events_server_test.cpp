// The stand-in server's events and bounties: the armada with the defenders'
// shared goal and reward, the weekly challenge and its prize, anomalies in
// the events, in the galaxy and under the first fleet to reach them, and
// bounties put up, refused, collected in battle and given back.

#include "demo_seed.h"
#include "http/game_server.h"
#include "time_text.h"
#include "world/points.h"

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

// As the status starts at 0, a request that got no HTTP answer cannot pass for any expected code.
struct Answer {
    int status = 0;
    Json body;
};

constexpr double START = 1'800'000'000.0;
// The same moment in the world's unit, milliseconds, for times that are compared with or written
// into the world.
constexpr Millis START_MS = Millis(START * 1000);
constexpr double DAY_SECONDS = 86400;
constexpr int SECTOR = 2;
// Above the capacity a stock neither grows nor shrinks, so it changes only by what is paid in or out.
const Resources RICH{500000, 500000, 500000};

// Counts from START and not from the present moment, so after a week has passed the end of the
// next one is stamp_after(14 days).
QString stamp_after(double seconds) { return TimeText::iso(START_MS + Millis(seconds * 1000)); }

Json coords_json(const Coords& c) { return Json{{"sector", c.sector}, {"system", c.system}, {"position", c.position}}; }

// Amounts are doubles and pass through sums and JSON, so each kind may differ by less than a
// millionth.
bool same(const Resources& a, const Resources& b)
{
    return std::abs(a.ore - b.ore) < 1e-6 && std::abs(a.silicon - b.silicon) < 1e-6
           && std::abs(a.helium - b.helium) < 1e-6;
}

Resources resources_of(const Json& j) { return {json::num(j, "ore"), json::num(j, "silicon"), json::num(j, "helium")}; }

// Gives the first entry whose text under `key` equals `value`, or null. The pointer reaches into
// `list`, so it is good only as long as that list lives.
const Json* find_by(const Json& list, const char* key, const QString& value)
{
    for (const Json& entry : list)
        if (json::str(entry, key) == value)
            return &entry;
    return nullptr;
}

} // namespace

// Each test gets its own server, world and three governors from init(). The raw pointers lead into
// that world and are stale once cleanup() has run; init() sets them all again.
class EventsServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    // Read by the server through a callback that holds this object's address. It stays at START
    // within a test, and time passes by advance_clock() alone.
    double clock = START;
    int system = 0; // a system of SECTOR where the seeding put no planet
    QString token, rival_token, sponsor_token;
    Player* me = nullptr;      // "Kopfjägerin", home at position 1
    Player* rival = nullptr;   // "Rivalin", home at position 14
    Player* sponsor = nullptr; // "Gönner", home at position 2
    Planet* home = nullptr;
    Planet* rival_home = nullptr;
    Planet* sponsor_home = nullptr;

    World& world() { return server->world(); }
    Universe& main_universe() { return *world().universe(World::MAIN_UNIVERSE); }

    // Blocks in an event loop for up to 30 seconds until the reply is finished. An empty `who`
    // leaves the Authorization header out and so sends the request without a login.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& who)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!who.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + who.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The signal of a reply that is already finished has passed, and waiting for another would
        // last the full 30 seconds.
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
    // This and bounties() drop the status, so a refused request shows up as missing fields in the
    // body.
    Json events(const QString& who) { return get(QStringLiteral("/api/events"), who).body; }
    Json bounties(const QString& who) { return get(QStringLiteral("/api/bounties"), who).body; }
    Json slot(const Coords& at, const QString& who)
    {
        const Json rows = json::arr(
            get(QStringLiteral("/api/galaxy?sector=%1&system=%2").arg(at.sector).arg(at.system), who).body, "slots");
        // Positions count from 1 and the rows from 0, so position 14 is rows[13]. A position
        // outside the rows gives a null value.
        return at.position >= 1 && at.position <= int(rows.size()) ? rows[size_t(at.position - 1)] : Json();
    }
    // Puts the stake in as whole units, since the casts to int64_t cut off any fraction; the tests
    // use whole amounts.
    Answer put_up(const QString& who, const Planet& from, const QString& target, const Resources& stake)
    {
        return post(QStringLiteral("/api/bounties"),
                    Json{{"target", target.toStdString()}, {"planetId", from.id}, {"ore", int64_t(stake.ore)},
                         {"silicon", int64_t(stake.silicon)}, {"helium", int64_t(stake.helium)}},
                    who);
    }
    // The same body serves the preview and the launch, so a test can ask for the flight time and
    // then send exactly that order.
    Json order(const char* mission, const Coords& to, Json ships) const
    {
        return Json{{"originPlanetId", home->id},
                    {"mission", mission},
                    {"target", coords_json(to)},
                    {"ships", std::move(ships)}};
    }
    const Report* latest(const Player& p, const char* kind)
    {
        // Reports are appended, so the search runs from the back to find the newest. Going by kind
        // matters because one event can be followed by reports of another kind; null means there
        // is none of this kind.
        for (auto it = p.reports.rbegin(); it != p.reports.rend(); ++it)
            if (it->kind == QLatin1String(kind))
                return &*it;
        return nullptr;
    }
    // Counts entries of one kind whose text contains `part`. An empty `part` is contained in any
    // text and so counts the whole kind.
    int chronicle_count(const char* kind, const QString& part)
    {
        int n = 0;
        for (const ChronicleEntry& e : main_universe().chronicle)
            n += e.kind == QLatin1String(kind) && e.text.contains(part) ? 1 : 0;
        return n;
    }

    Coords at(int position) const { return {SECTOR, system, position}; }
    // A free position of the test system where no anomaly is.
    Coords quiet_spot()
    {
        // Starts at 15 and stops at 3, as positions 1 and 2 are the homes of the first governor
        // and the sponsor. While 15 has no anomaly, the result is 15.
        for (int position = 15; position >= 3; --position)
            if (!world().anomaly_at(World::MAIN_UNIVERSE, at(position)))
                return at(position);
        return {};
    }
    // Registers and joins, then moves the new home planet into the test system by overwriting its
    // coordinates. `system` must be set before the first call, and each governor needs a position
    // of their own. Null means that the join was refused.
    Player* governor(const QString& email, const char* name, QString* session, int position)
    {
        const Answer reg = call("POST", QStringLiteral("/api/auth/register"),
                                json::dump(Json{{"email", email.toStdString()}, {"password", "geheim123"}}), {});
        *session = json::str(reg.body, "token");
        int planet_id = 0;
        if (world().join(server->accounts().account_for_token(*session), World::MAIN_UNIVERSE, QString::fromUtf8(name),
                         &planet_id))
            return nullptr;
        Planet& p = *world().planet(planet_id);
        p.sector = SECTOR;
        p.system = system;
        p.position = position;
        p.stock = RICH;
        return world().player(p.player_id);
    }
    // Without planets and anomalies, so the test's planets cover none.
    int first_empty_system()
    {
        // Goes through the systems of SECTOR from 1 upwards and leaves a system at the first
        // planet or anomaly found in positions 1 to 15. A result of 0 means that none is empty,
        // which init() treats as a failure.
        for (int s = 1; s <= main_universe().systems; ++s) {
            bool empty = true;
            for (int position = 1; position <= 15 && empty; ++position)
                empty = !world().planet_at(World::MAIN_UNIVERSE, {SECTOR, s, position})
                        && !world().anomaly_at(World::MAIN_UNIVERSE, {SECTOR, s, position});
            if (empty)
                return s;
        }
        return 0;
    }

private slots:
    void init()
    {
        clock = START;
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [this] { return clock; };
        server = std::make_unique<GameServer>(config);
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();

        // Has to come before the governors are made: it looks at the world as seeded, and
        // governor() places the homes in the system found here.
        system = first_empty_system();
        QVERIFY(system > 0);
        me = governor(QStringLiteral("jaeger@example.org"), "Kopfjägerin", &token, 1);
        rival = governor(QStringLiteral("rivalin@example.org"), "Rivalin", &rival_token, 14);
        sponsor = governor(QStringLiteral("goenner@example.org"), "Gönner", &sponsor_token, 2);
        QVERIFY(me && rival && sponsor);
        // A governor who has just joined has their home as the first planet of the list.
        home = world().planet(me->planets.front());
        rival_home = world().planet(rival->planets.front());
        sponsor_home = world().planet(sponsor->planets.front());
        // Replaces whatever a new home comes with, so the numbers of ships are known. The 400
        // fighters cover the largest attack below, which sends 300.
        home->units = {{QStringLiteral("smallCargo"), 10}, {QStringLiteral("lightFighter"), 400}};
        me->research[QStringLiteral("computerTech")] = 4; // fleet slots
    }
    void cleanup()
    {
        // The client goes before the server it is connected to.
        net.reset();
        server.reset();
    }

    // ------------------------------------------------------------ events

    void events_need_a_governor_in_a_running_universe()
    {
        // Registered but never joined: the login is valid, yet there is no governor in a universe,
        // so the answer is 404. Without any login it is 401.
        const QString stranger = json::str(
            call("POST", QStringLiteral("/api/auth/register"),
                 json::dump(Json{{"email", "fremd@example.org"}, {"password", "geheim123"}}), {})
                .body,
            "token");
        QCOMPARE(get(QStringLiteral("/api/events"), stranger).status, 404);
        QCOMPARE(get(QStringLiteral("/api/bounties"), stranger).status, 404);
        QCOMPARE(get(QStringLiteral("/api/events"), {}).status, 401);
    }

    void without_an_armada_the_events_hold_the_challenge_and_the_seeded_anomalies()
    {
        const Answer a = get(QStringLiteral("/api/events"), token);
        QCOMPARE(a.status, 200);
        QVERIFY(a.body.contains("serverTime"));
        // The field must be there and be null; a missing field would fail as well.
        QVERIFY(a.body.contains("armada") && a.body["armada"].is_null());

        const Json challenge = json::obj(a.body, "challenge");
        QVERIFY(!json::str(challenge, "name").isEmpty() && !json::str(challenge, "description").isEmpty());
        QCOMPARE(json::str(challenge, "unit"), QStringLiteral("Punkte"));
        // The first week starts with the world at START, so it ends seven days later.
        QCOMPARE(json::str(challenge, "endsAt"), stamp_after(7 * DAY_SECONDS));
        QVERIFY(resources_of(json::obj(challenge, "reward")).total() > 0);
        QVERIFY(json::arr(challenge, "leaderboard").empty()); // nobody has gained anything yet
        // The fallback of -1 makes a missing "mine" fail, as it could otherwise pass for a score
        // of 0.
        QCOMPARE(json::num(challenge, "mine", -1), 0.0);
        QVERIFY(challenge.contains("last") && challenge["last"].is_null());

        // A few anomalies, each on a free position, with its end and what it holds, also in the galaxy.
        const Json anomalies = json::arr(a.body, "anomalies");
        QCOMPARE(anomalies.size(), size_t(3));
        QString previous;
        for (const Json& an : anomalies) {
            // The position is built again from the three numbers, which also shows that the text
            // in "coords" agrees with them.
            const Coords c{int(json::integer(an, "sector")), int(json::integer(an, "system")),
                           int(json::integer(an, "position"))};
            QCOMPARE(json::str(an, "coords"), c.text());
            QVERIFY(c.position >= 1 && c.position <= 15);
            QVERIFY(!world().planet_at(World::MAIN_UNIVERSE, c));
            const QString expires = json::str(an, "expiresAt");
            // Times in one ISO format sort as text in the order of time, so plain string
            // comparison is enough. Equal ends are accepted.
            QVERIFY(expires > TimeText::iso(world().now()) && expires >= previous); // the next to die out first
            previous = expires;
            QVERIFY(resources_of(json::obj(an, "content")).total() > 0);
            const double share = json::num(an, "share", -1);
            QVERIFY(share > 0 && share <= 1);

            // The galaxy puts the amounts directly on the anomaly, whereas the events keep them
            // under "content". Both must describe the same anomaly.
            const Json in_galaxy = json::obj(slot(c, token), "anomaly");
            QCOMPARE(json::str(in_galaxy, "expiresAt"), expires);
            QVERIFY(same(resources_of(in_galaxy), resources_of(json::obj(an, "content"))));
        }

        // When the first dies out, another takes its place elsewhere.
        const auto& held = world().events_of(World::MAIN_UNIVERSE).anomalies;
        const auto soonest = std::min_element(held.begin(), held.end(),
                                              [](const Anomaly& a, const Anomaly& b) { return a.expires < b.expires; });
        // The text is copied before time moves on, because the anomaly and the iterator to it do
        // not outlast its end.
        const QString first = soonest->at.text();
        QCOMPARE(json::str(anomalies[0], "coords"), first);
        // The rest of its life is turned from milliseconds into seconds, plus one second to be
        // past the end.
        server->advance_clock(double(soonest->expires - world().now()) / 1000.0 + 1);
        const Json later = json::arr(events(token), "anomalies");
        QCOMPARE(later.size(), size_t(3));
        // There are three again, but none at the old place, so a new anomaly was added and the old
        // one not merely prolonged.
        QVERIFY(!find_by(later, "coords", first));
        for (const Json& an : later)
            QVERIFY(json::str(an, "expiresAt") > TimeText::iso(world().now()));
    }

    void armada_shows_the_shared_goal_and_pays_the_defenders_data()
    {
        QTest::addColumn<double>("share"); // of the home worlds' defence
        QTest::addColumn<bool>("beaten");
        // An armada of half the defence must be fought off and one of twice the defence must break
        // through. Both lie well away from the point where the two are equal.
        QTest::newRow("fought off") << 0.5 << true;
        QTest::newRow("breaks through") << 2.0 << false;
    }
    void armada_shows_the_shared_goal_and_pays_the_defenders()
    {
        QFETCH(double, share);
        QFETCH(bool, beaten);
        // Set before the defence is measured, as both the armada's size and the expected losses
        // are derived from that figure.
        home->units[QStringLiteral("rocketLauncher")] = 50;
        const double defense = world().home_defense(World::MAIN_UNIVERSE);
        const size_t worlds = world().armada_defenders(World::MAIN_UNIVERSE).size();
        // schedule_armada() returns something truthy on refusal, hence the negation. The armada is
        // due 120 seconds from now.
        QVERIFY(!world().schedule_armada(World::MAIN_UNIVERSE, 120, defense * share));
        // Copied while the armada is still announced, so it can be compared with what is paid
        // after the strike.
        const Resources reward = main_universe().armada->reward;
        QVERIFY(reward.total() > 0);

        const Json on_its_way = json::obj(events(token), "armada");
        const double sent = json::num(on_its_way, "sentValue");
        QCOMPARE(json::str(on_its_way, "status"), QStringLiteral("announced"));
        QCOMPARE(json::str(on_its_way, "arriveAt"), stamp_after(120));
        QCOMPARE(json::integer(on_its_way, "targets"), int64_t(worlds));
        // The value goes through the same conversion as on the server, so the two can be compared
        // exactly.
        QCOMPARE(sent, World::armada_value(defense * share));
        QCOMPARE(json::num(on_its_way, "destroyedValue", -1), 0.0);
        QCOMPARE(json::num(on_its_way, "goalShare"), 1.0);
        // What was sent is divided evenly among the worlds under attack, and the viewer sees the
        // share of one world, rounded.
        QCOMPARE(json::num(json::obj(on_its_way, "mine"), "sent"), std::round(sent / double(worlds)));
        const Json* mine = find_by(json::arr(on_its_way, "defenders"), "name", me->name);
        // An outcome belongs to a strike that has happened, so before the arrival the field must
        // be absent.
        QVERIFY(mine && json::boolean(*mine, "me") && !mine->contains("outcome"));

        server->advance_clock(121);
        const Json struck = json::obj(events(token), "armada");
        QCOMPARE(json::str(struck, "status"), QStringLiteral("struck"));
        // The fallback is the opposite of what is expected, so a missing "success" fails in both
        // rows.
        QCOMPARE(json::boolean(struck, "success", !beaten), beaten);
        QCOMPARE(json::num(struck, "sentValue"), sent);
        // Together the defenders destroy their defence's worth, never more than was sent (each rounded).
        const double destroyed = json::num(struck, "destroyedValue");
        // With half the defence sent, all of it is destroyed and the limit is what was sent. With
        // twice the defence sent, the limit is the defence's own worth, about half of the armada.
        // Rounding per world can add up, so one unit of difference is allowed for each.
        const double expected = std::min(sent, World::armada_value(defense));
        QVERIFY2(std::abs(destroyed - expected) <= double(worlds), qPrintable(QString::number(destroyed)));
        double listed = 0;
        for (const Json& d : json::arr(struck, "defenders")) {
            QCOMPARE(json::str(d, "outcome"), beaten ? QStringLiteral("won") : QStringLiteral("lost"));
            listed += json::num(d, "destroyed");
        }
        // The total must be the sum of the rounded figures in the list, so this comparison is
        // exact.
        QCOMPARE(listed, destroyed);

        const Json my_part = json::obj(struck, "mine");
        const Report* told = latest(*me, "system");
        QVERIFY(told);
        if (beaten) {
            QVERIFY(same(resources_of(json::obj(my_part, "reward")), reward));
            // The stock does not change by itself above the capacity, so the reward is the whole
            // difference.
            QVERIFY(same(home->stock, RICH + reward));
            QVERIFY(same(resources_of(json::obj(told->data, "reward")), reward));
            QVERIFY(same(rival_home->stock, RICH + reward)); // every home world, not only the viewer's
        } else {
            // In a defeat the field is left out altogether, both in the answer and in the report,
            // and the stock stays as it was.
            QVERIFY(!my_part.contains("reward"));
            QVERIFY(same(home->stock, RICH));
            QVERIFY(!told->data.contains("reward"));
        }
    }

    void challenge_ranks_the_week_s_gains_and_pays_the_winner_at_its_end()
    {
        // Different mine levels give the two governors different gains, with the first ahead of
        // the rival.
        home->levels[QStringLiteral("oreMine")] = 10;
        rival_home->levels[QStringLiteral("oreMine")] = 4;
        // The levels were written straight into the planets, so the ranking has to be worked out
        // again before the challenge can see the points.
        world().refresh_ranking();
        // The board shows rounded values, so the expected ones are rounded as well.
        const double mine = std::round(Points::of(world(), *me).total());
        const double theirs = std::round(Points::of(world(), *rival).total());
        QVERIFY(mine > theirs && theirs > 0);

        // Asked for by the rival, so the entry marked "me" is the second one and the leader's must
        // not be marked.
        const Json challenge = json::obj(events(rival_token), "challenge");
        const Json board = json::arr(challenge, "leaderboard");
        QCOMPARE(board.size(), size_t(2)); // the seeded governors gained nothing
        QCOMPARE(json::integer(board[0], "rank"), int64_t(1));
        QCOMPARE(json::str(board[0], "name"), me->name);
        QCOMPARE(json::num(board[0], "value"), mine);
        QCOMPARE(json::boolean(board[0], "me", true), false);
        QCOMPARE(json::str(board[1], "name"), rival->name);
        QCOMPARE(json::boolean(board[1], "me"), true);
        QCOMPARE(json::num(challenge, "mine"), theirs);
        // Read before the week ends, since the answer afterwards describes the next challenge.
        const Resources prize = resources_of(json::obj(challenge, "reward"));

        // One second before the end nothing is paid yet. The single second added next reaches the
        // end exactly, and that is already enough.
        server->advance_clock(7 * DAY_SECONDS - 1);
        QVERIFY(json::obj(events(token), "challenge")["last"].is_null());
        QVERIFY(same(home->stock, RICH));
        server->advance_clock(1);

        QVERIFY(same(home->stock, RICH + prize));
        QVERIFY(same(rival_home->stock, RICH));
        const Report* told = latest(*me, "system");
        QVERIFY(told && told->title.contains(QStringLiteral("Wochen-Herausforderung")));
        QVERIFY(same(resources_of(json::obj(told->data, "reward")), prize));
        // The entry on the winner is the newest one in the chronicle at this moment.
        QCOMPARE(main_universe().chronicle.back().kind, QStringLiteral("challenge"));
        QVERIFY(main_universe().chronicle.back().text.contains(me->name));

        // A new week begins from the points as they stand.
        const Json next = json::obj(events(token), "challenge");
        QCOMPARE(json::str(next, "endsAt"), stamp_after(14 * DAY_SECONDS));
        // Gains are measured from the start of the week, so the mines that won the last one count
        // for nothing now.
        QVERIFY(json::arr(next, "leaderboard").empty());
        QCOMPARE(json::num(next, "mine", -1), 0.0);
        const Json last = json::obj(next, "last");
        QCOMPARE(json::str(last, "winner"), me->name);
        QCOMPARE(json::num(last, "value"), mine);
        QCOMPARE(json::str(last, "unit"), QStringLiteral("Punkte"));

        // A week without gains has no winner and pays nobody.
        server->advance_clock(7 * DAY_SECONDS);
        // The finished week is still shown as "last", but with a null winner.
        QVERIFY(json::obj(json::obj(events(token), "challenge"), "last")["winner"].is_null());
        QVERIFY(same(home->stock, RICH + prize));
        // One entry from the first week; the week without gains must not name the governor again.
        QCOMPARE(chronicle_count("challenge", me->name), 1);
    }

    void season_end_cuts_the_week_short_and_pays_nobody()
    {
        home->levels[QStringLiteral("oreMine")] = 10;
        world().refresh_ranking();
        // The week would end after 7 days and the season now ends after 3, so the challenge has to
        // show the earlier of the two.
        main_universe().ends = START_MS + Millis(3 * DAY_SECONDS * 1000); // moved after the week began
        QCOMPARE(json::str(json::obj(events(token), "challenge"), "endsAt"), stamp_after(3 * DAY_SECONDS));

        // Eight days lie past both the season's end and the week's regular end, so neither may
        // have paid the leader.
        server->advance_clock(8 * DAY_SECONDS);
        QVERIFY(same(home->stock, RICH));
        // The empty text matches any entry, so this says that the chronicle has no challenge entry
        // whatever.
        QCOMPARE(chronicle_count("challenge", QString()), 0);
        QVERIFY(!world().events_of(World::MAIN_UNIVERSE).challenge.open);
    }

    // ------------------------------------------------------------ anomalies

    void first_fleet_taps_the_anomaly_and_the_next_finds_it_gone_data()
    {
        QTest::addColumn<int>("cargo_ships"); // small cargo ships of 5 000 each
        QTest::addColumn<double>("loaded");
        // The anomaly holds 6000 + 3000 + 1000 = 10000. Three ships have room for 15000 and take
        // it all; one ship takes 5000, and the rest is not left for others.
        QTest::newRow("room for all of it") << 3 << 10000.0;
        QTest::newRow("room for part of it") << 1 << 5000.0;
    }
    void first_fleet_taps_the_anomaly_and_the_next_finds_it_gone()
    {
        QFETCH(int, cargo_ships);
        QFETCH(double, loaded);
        const Coords spot = quiet_spot();
        // Unlike the launch and the armada, add_anomaly() returns something truthy on success. The
        // anomaly lasts six hours, so it is tapped here well before it would die out.
        QVERIFY(world().add_anomaly(World::MAIN_UNIVERSE, spot, {6000, 3000, 1000}, 6 * 3600));
        QVERIFY(find_by(json::arr(events(token), "anomalies"), "coords", spot.text()));
        QCOMPARE(json::num(json::obj(slot(spot, token), "anomaly"), "ore"), 6000.0);

        // The mission is allowed only where an anomaly is.
        const Answer elsewhere = post(QStringLiteral("/api/fleets/preview"),
                                      order("anomaly", quiet_spot(), Json{{"smallCargo", 1}}), token);
        QCOMPARE(json::boolean(elsewhere.body, "ok", true), false);
        QVERIFY(json::str(elsewhere.body, "message").contains(QStringLiteral("Anomalie")));

        const Json first = order("anomaly", spot, Json{{"smallCargo", cargo_ships}});
        QCOMPARE(post(QStringLiteral("/api/fleets"), first, token).status, 200);
        // The gap of ten seconds between the launches becomes the gap between the arrivals.
        server->advance_clock(10);
        const Json second = order("anomaly", spot, Json{{"smallCargo", 1}}); // as fast, so it comes second
        const Answer late = post(QStringLiteral("/api/fleets/preview"), second, token);
        QVERIFY(json::boolean(late.body, "ok"));
        QCOMPARE(post(QStringLiteral("/api/fleets"), second, token).status, 200);
        // With a flight of F seconds the first fleet arrives at F and the second at F + 10. The
        // clock stands at 10, so advancing by F - 9 brings it to F + 1, between the two.
        server->advance_clock(json::num(late.body, "flightSeconds") - 9); // the first is there, the second not yet

        QVERIFY(!world().anomaly_at(World::MAIN_UNIVERSE, spot));
        QVERIFY(!find_by(json::arr(events(token), "anomalies"), "coords", spot.text()));
        // The field stays in the slot and becomes null.
        QVERIFY(slot(spot, token)["anomaly"].is_null());
        const Report* tapped = latest(*me, "fleet");
        QVERIFY(tapped && tapped->title.contains(QStringLiteral("angezapft")));
        const Resources collected = resources_of(json::obj(tapped->data, "collected"));
        QCOMPARE(collected.total(), loaded);
        QCOMPARE(chronicle_count("anomaly", me->name), 1);
        const Fleet* going_home = nullptr;
        // The second fleet is still on its way out, so the status Returning picks out the first
        // one.
        for (const auto& [id, f] : world().fleets())
            if (f.player_id == me->id && f.status == FleetStatus::Returning)
                going_home = &f;
        QVERIFY(going_home && going_home->ship_count() == cargo_ships);
        QVERIFY(same(going_home->cargo, collected));

        // Now F + 11, one second after the second fleet's arrival.
        server->advance_clock(10);
        const Report* empty = latest(*me, "fleet");
        QVERIFY(empty && empty->title.contains(QStringLiteral("erloschen")));
        QCOMPARE(resources_of(json::obj(empty->data, "collected")).total(), 0.0);
        // Still the one entry, as arriving at a place already emptied is not news for the
        // chronicle.
        QCOMPARE(chronicle_count("anomaly", me->name), 1);

        // Taken while both fleets are away and their launches already paid, so what is still to
        // come is the cargo.
        const Resources before = home->stock;
        // The second fleet is the last one home, at 2F + 10. Two more flights after F + 11 give 3F
        // + 11, which is later for any F.
        server->advance_clock(2 * json::num(late.body, "flightSeconds"));
        QVERIFY(std::none_of(world().fleets().begin(), world().fleets().end(),
                             [&](const auto& e) { return e.second.player_id == me->id; }));
        QVERIFY(same(home->stock, before + collected));
    }

    // ------------------------------------------------------------ bounties

    void bounty_is_put_up_from_the_planet_s_stock_and_listed()
    {
        // Spaces around the name and its case are ignored: this finds "Rivalin".
        const Answer a = put_up(token, *home, QStringLiteral("  rivalin "), {4000, 2000, 0});
        QCOMPARE(a.status, 200);
        QVERIFY(same(home->stock, RICH - Resources{4000, 2000, 0}));
        // A success carries no message; that field is what the refusals are read by.
        QVERIFY(!a.body.contains("message"));
        QCOMPARE(put_up(sponsor_token, *sponsor_home, QStringLiteral("Rivalin"), {0, 0, 5000}).status, 200);
        QCOMPARE(put_up(rival_token, *rival_home, QStringLiteral("Gönner"), {5000, 0, 0}).status, 200);

        const Json seen = bounties(token);
        QCOMPARE(json::num(seen, "claimShare"), 0.25);
        QCOMPARE(json::num(seen, "minTotal"), 5000.0);
        QCOMPARE(json::integer(seen, "days"), int64_t(3));
        const Json list = json::arr(seen, "bounties");
        // Three stakes but two heads, as the two on Rivalin are put together.
        QCOMPARE(list.size(), size_t(2));
        const Json& top = list[0]; // the highest total first, stakes on one head together
        QCOMPARE(json::str(top, "target"), QStringLiteral("Rivalin"));
        // 4000 + 2000 from the first governor and 5000 from the sponsor.
        QCOMPARE(json::num(top, "total"), 11000.0);
        QStringList sponsors;
        for (const Json& name : json::arr(top, "sponsors"))
            sponsors << json::as_str(name);
        // Sponsors are listed in the order in which they put up their stakes.
        QCOMPARE(sponsors, (QStringList{QStringLiteral("Kopfjägerin"), QStringLiteral("Gönner")}));
        QCOMPARE(json::boolean(top, "isMe", true), false);
        QCOMPARE(json::num(top, "points"), std::round(rival->points));
        QCOMPARE(json::str(top, "expiresAt"), stamp_after(3 * DAY_SECONDS));
        QCOMPARE(json::str(list[1], "target"), QStringLiteral("Gönner"));

        // The order of the list is the same for each viewer; for the rival the first entry is
        // their own.
        QCOMPARE(json::boolean(json::arr(bounties(rival_token), "bounties")[0], "isMe"), true);
        QCOMPARE(json::num(json::obj(slot(at(14), token), "planet"), "bounty"), 11000.0);
        // The governor at position 1 has no price on their head, and the field says so with 0. The
        // fallback of -1 would give away a missing one.
        QCOMPARE(json::num(json::obj(slot(at(1), token), "planet"), "bounty", -1), 0.0);
        // Each stake has its own entry, although the list shows them as one bounty.
        QCOMPARE(chronicle_count("bounty", QStringLiteral("auf Rivalin")), 2);
        const Report* warned = latest(*rival, "system");
        QVERIFY(warned && warned->title.contains(QStringLiteral("Kopfgeld")));
    }

    void bounty_refusals_take_nothing_data()
    {
        QTest::addColumn<QByteArray>("body"); // "$home" and "$rival" stand for planet ids
        QTest::addColumn<QString>("setup");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // part of it
        QTest::newRow("unknown rival") << QByteArray(R"({"target":"Niemand","planetId":$home,"ore":5000})") << "" << 404
                                       << "Gouverneur dieses Namens";
        // The comparison without case must also cover the umlaut, Ä against ä.
        QTest::newRow("oneself, in any case") << QByteArray(R"({"target":" kopfJÄGERIN ","planetId":$home,"ore":5000})")
                                              << "" << 409 << "selbst";
        // One unit more than the 500000 ore in stock.
        QTest::newRow("stake above the stock")
            << QByteArray(R"({"target":"Rivalin","planetId":$home,"ore":500001})") << "" << 409 << "liegen auf";
        // 2000 + 2000 + 999 = 4999, one unit below the minimum of 5000 for the three kinds
        // together.
        QTest::newRow("below the minimum")
            << QByteArray(R"({"target":"Rivalin","planetId":$home,"ore":2000,"silicon":2000,"helium":999})") << "" << 409
            << "mindestens 5.000";
        // The sum of 8999 is above the minimum, so the refusal can come only from the sign of one
        // amount.
        QTest::newRow("negative") << QByteArray(R"({"target":"Rivalin","planetId":$home,"ore":-1,"silicon":9000})") << ""
                                  << 400 << "negativ";
        QTest::newRow("blank name") << QByteArray(R"({"target":"   ","planetId":$home,"ore":5000})") << "" << 400 << "Namen";
        QTest::newRow("no name") << QByteArray(R"({"planetId":$home,"ore":5000})") << "" << 400 << "target";
        QTest::newRow("amount as text") << QByteArray(R"({"target":"Rivalin","planetId":$home,"ore":"5000"})") << "" << 400
                                        << "ore";
        // A planet of somebody else is answered like one that does not exist, with 404.
        QTest::newRow("another's planet") << QByteArray(R"({"target":"Gönner","planetId":$rival,"ore":5000})") << "" << 404
                                          << "Planeten";
        QTest::newRow("in vacation mode") << QByteArray(R"({"target":"Rivalin","planetId":$home,"ore":5000})")
                                          << "vacation" << 409 << "Urlaubsmodus";
        QTest::newRow("season over") << QByteArray(R"({"target":"Rivalin","planetId":$home,"ore":5000})") << "season over"
                                     << 409 << "Saison";
    }
    void bounty_refusals_take_nothing()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, setup);
        QFETCH(int, status);
        QFETCH(QString, message);
        // The preparation writes directly into the world: the vacation starts now, or the season
        // ends now, and no time passes before the request.
        if (setup == QLatin1String("vacation"))
            me->vacation_since = world().now();
        if (setup == QLatin1String("season over"))
            main_universe().ends = world().now();
        // The ids are known only once init() has made the planets, so the data rows carry
        // placeholders.
        body.replace("$home", QByteArray::number(home->id)).replace("$rival", QByteArray::number(rival_home->id));
        // Counted after the preparation, so any new entry comes from the refused request.
        const size_t news = main_universe().chronicle.size();

        const Answer a = call("POST", QStringLiteral("/api/bounties"), body, token);
        QCOMPARE(a.status, status);
        QVERIFY2(json::str(a.body, "message").contains(message), qPrintable(json::str(a.body, "message")));
        QVERIFY(same(home->stock, RICH));
        QVERIFY(same(rival_home->stock, RICH));
        QVERIFY(world().events_of(World::MAIN_UNIVERSE).bounties.empty());
        QCOMPARE(main_universe().chronicle.size(), news);
    }

    void bounty_goes_to_the_victor_who_destroys_enough_data()
    {
        QTest::addColumn<QByteArray>("ships");
        QTest::addColumn<QByteArray>("guards");
        QTest::addColumn<QString>("winner");
        QTest::addColumn<bool>("paid");
        // Beating ten launchers with 300 fighters destroys enough of value for the bounty to be
        // paid.
        QTest::newRow("victory over the defence") << QByteArray(R"({"lightFighter":300})")
                                                  << QByteArray(R"({"rocketLauncher":10})") << "attacker" << true;
        // An undefended planet is a victory as well, but nothing is destroyed, so the bounty stays
        // where it is.
        QTest::newRow("victory with nothing destroyed") << QByteArray(R"({"lightFighter":10})") << QByteArray("{}")
                                                        << "attacker" << false;
        QTest::newRow("defeat") << QByteArray(R"({"lightFighter":1})") << QByteArray(R"({"rocketLauncher":200})")
                                << "defender" << false;
    }
    void bounty_goes_to_the_victor_who_destroys_enough()
    {
        QFETCH(QByteArray, ships);
        QFETCH(QByteArray, guards);
        QFETCH(QString, winner);
        QFETCH(bool, paid);
        // The rival's home gets exactly the row's guards and nothing it started with, otherwise
        // the battle would not be the one described.
        rival_home->units.clear();
        const Json defence = json::parse(guards);
        for (auto it = defence.begin(); it != defence.end(); ++it)
            rival_home->units[QString::fromStdString(it.key())] = json::as_int(*it);
        const Resources stake{4000, 2000, 0};
        QCOMPARE(put_up(sponsor_token, *sponsor_home, QStringLiteral("Rivalin"), stake).status, 200);

        const Json attack = order("attack", at(14), json::parse(ships));
        // Asked first for its flight time, which says how far the clock must move for the battle
        // to happen.
        const Answer seen = post(QStringLiteral("/api/fleets/preview"), attack, token);
        QCOMPARE(post(QStringLiteral("/api/fleets"), attack, token).status, 200);
        const Resources launched = home->stock; // fuel paid; above the capacity nothing else moves it
        server->advance_clock(json::num(seen.body, "flightSeconds") + 1);

        const Report* report = latest(*me, "combat");
        QVERIFY(report);
        QCOMPARE(json::str(report->data, "winner"), winner);
        const Resources bounty = resources_of(json::obj(report->data, "bounty"));
        // Attacker and defender must be told the same about the bounty, whether it was paid or
        // not.
        QVERIFY(json::obj(latest(*rival, "combat")->data, "bounty") == json::obj(report->data, "bounty"));
        const Json wanted = json::arr(bounties(token), "bounties");
        if (paid) {
            QVERIFY(same(bounty, stake));
            QVERIFY(same(home->stock, launched + stake)); // at once, to the planet the fleet flew from
            // A collected bounty is gone from the list, and the galaxy shows 0 for the rival's
            // planet.
            QVERIFY(wanted.empty());
            QCOMPARE(json::num(json::obj(slot(at(14), token), "planet"), "bounty", -1), 0.0);
            QCOMPARE(chronicle_count("bounty", QStringLiteral("kassiert")), 1);
            const Report* told = latest(*sponsor, "system");
            QVERIFY(told && told->title.contains(QStringLiteral("kassiert")));
        } else {
            QCOMPARE(bounty.total(), 0.0);
            QVERIFY(same(home->stock, launched));
            // The bounty is still on offer with its full stake, so another fleet can try for it.
            QCOMPARE(wanted.size(), size_t(1));
            QCOMPARE(json::num(wanted[0], "total"), stake.total());
        }
        QVERIFY(same(sponsor_home->stock, RICH - stake)); // a stake won or still held never goes back here
    }

    void bounty_nobody_collects_goes_back_when_its_time_runs_out()
    {
        const Resources stake{0, 6000, 1000};
        QCOMPARE(put_up(sponsor_token, *sponsor_home, QStringLiteral("Rivalin"), stake).status, 200);
        QVERIFY(same(sponsor_home->stock, RICH - stake));

        // One second before the three days are over the bounty still stands. The two seconds added
        // next take the clock one second past the end.
        server->advance_clock(3 * DAY_SECONDS - 1);
        QCOMPARE(json::arr(bounties(token), "bounties").size(), size_t(1));
        server->advance_clock(2);
        QVERIFY(json::arr(bounties(token), "bounties").empty());
        // The stake comes back whole to the planet it was taken from, without any deduction.
        QVERIFY(same(sponsor_home->stock, RICH));
        const Report* told = latest(*sponsor, "system");
        QVERIFY(told && told->title.contains(QStringLiteral("verfallen")));
        QVERIFY(same(resources_of(json::obj(told->data, "reward")), stake));
        QCOMPARE(chronicle_count("bounty", QStringLiteral("verfallen")), 1);
    }

    // ------------------------------------------------------------ demo

    void demo_shows_an_anomaly_at_home_and_bounties_at_once()
    {
        DemoAccount demo;
        // seed() returns something truthy when it fails, hence the negation. On success it fills
        // `demo` with the home planet's id used below.
        QVERIFY(!DemoSeed::seed(*server, QStringLiteral("demo@quelvarn.test"), QStringLiteral("demo-passwort"), &demo));
        // The demo account exists already, so it logs in where the other tests register.
        const QString session = json::str(post(QStringLiteral("/api/auth/login"),
                                               Json{{"email", "demo@quelvarn.test"}, {"password", "demo-passwort"}}, {})
                                              .body,
                                          "token");
        const Planet& demo_home = *world().planet(demo.home_planet);
        const Json seen = events(session);
        bool at_home = false;
        // It is enough that one anomaly shares the sector and system of the demo home; its
        // position does not matter.
        for (const Json& an : json::arr(seen, "anomalies"))
            at_home = at_home || (json::integer(an, "sector") == demo_home.sector
                                  && json::integer(an, "system") == demo_home.system);
        QVERIFY(at_home);
        const Json list = json::arr(bounties(session), "bounties");
        QCOMPARE(list.size(), size_t(2));
        // Of the two bounties exactly one is on the demo governor, in either order.
        QVERIFY(json::boolean(list[0], "isMe") != json::boolean(list[1], "isMe"));
    }
};

QTEST_GUILESS_MAIN(EventsServerTest)
#include "events_server_test.moc"
