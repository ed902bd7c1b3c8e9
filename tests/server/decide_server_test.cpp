// The stand-in server's expedition decisions: a governor's choice of a safe
// option, of a risky one (the world's seeded draw: a gain or a loss of ships),
// what it refuses, and the waiting fleet going home with the outcome and the
// notice that records it.

#include "http/game_server.h"
#include "world/fleet_rules.h"
#include "world/planet_state.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <vector>

using namespace standin;

namespace {

// A status of 0 means no HTTP answer arrived at all, since Qt then has no status attribute to
// convert, so a comparison with 200 or 404 fails on it.
struct Answer {
    int status = 0;
    Json body;
};

// Holds ids instead of pointers, so the account, player and home are looked up afresh in the world
// at each use. A player of 0 marks a governor that could not join.
struct Governor {
    QString token;
    int account = 0;
    int player = 0;
    int home = 0;
};

// Seconds, while the world counts in milliseconds. The clock handed to the server stays at this
// value; tests move time with advance_clock().
constexpr double START = 1'800'000'000.0;

// A world of its own on the same seed, so that two of them draw alike.
struct Setup {
    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    double clock = START;

    // The clock callback keeps the address of this Setup, so a Setup has to stay where it was
    // built. The tests hold it in a unique_ptr or as a local and never move it.
    Setup()
    {
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [this] { return clock; };
        server = std::make_unique<GameServer>(config);
        // Port 0 asks the system for a free port, and call() reads the chosen one back through
        // port(). init() checks that the port is not 0 before a test goes on.
        server->listen_local(0);
        net = std::make_unique<QNetworkAccessManager>();
    }

    World& world() { return server->world(); }

    // Sends one request and blocks until its answer is in. Waiting on the spy runs an event loop,
    // without which the reply could not be delivered. Refusals come back in the same way as
    // successes, since their body can be read too.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& token)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        // An empty token sends no Authorization header at all, which is how the tests act as
        // somebody who is not logged in.
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // A reply that has already finished will not signal again, so waiting for it would use up
        // the whole 30 seconds.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        reply->deleteLater();
        return a;
    }
    // Takes the raw body, so malformed JSON and missing fields can be sent as they are. Overload
    // choice matters: a QByteArray arrives here and goes out unchanged, whereas a plain C string
    // such as "course" goes to the next overload and is wrapped as {"choice":"course"}.
    Answer decide(int decision, const QByteArray& body, const QString& token)
    {
        return call("POST", QStringLiteral("/api/expeditions/%1/decide").arg(decision), body, token);
    }
    Answer decide(int decision, const char* choice, const QString& token)
    {
        return decide(decision, json::dump(Json{{"choice", choice}}), token);
    }

    // An account with a governor whose home world can send expeditions.
    Governor governor(const QString& email, const char* name)
    {
        Governor g;
        const Answer reg = call("POST", QStringLiteral("/api/auth/register"),
                                json::dump(Json{{"email", email.toStdString()}, {"password", "geheim123"}}), {});
        // The steps depend on one another: registering yields the token, the token leads to the
        // account, and the account joins the universe and gets a home planet. A join that returns
        // an error ends in an empty Governor.
        g.token = json::str(reg.body, "token");
        g.account = server->accounts().account_for_token(g.token);
        if (world().join(g.account, World::MAIN_UNIVERSE, QString::fromUtf8(name), &g.home))
            return {};
        g.player = world().planet(g.home)->player_id;
        Player& p = *world().player(g.player);
        // The loops below launch up to 16 expeditions without moving the clock, so earlier fleets
        // can still be on their way home when the next one starts. The level has to allow for that
        // many fleets at once.
        p.research[QStringLiteral("computerTech")] = 40;
        Planet& home = *world().planet(g.home);
        // Enough for the longest loop: 16 expeditions of 9 ships take 144 of the 200.
        home.units[QStringLiteral("smallCargo")] = 200;
        // Above the capacity, so the stock changes only by what arrives.
        home.stock = {50000, 50000, 50000};
        return g;
    }

    // An expedition of `ships` small cargo ships that waits at the expanses
    // for a decision bound to it, as an expedition that holds does.
    Fleet* holding(const Governor& g, int64_t ships, int* decision_id)
    {
        Planet& home = *world().planet(g.home);
        FleetOrder order;
        order.mission = QStringLiteral("expedition");
        order.sector = home.sector;
        order.system = home.system;
        order.position = 16;
        order.ships = {{QStringLiteral("smallCargo"), ships}};
        int id = 0;
        // launch_fleet() returns something truthy when it refuses. No decision has been added by
        // then, so a null result leaves decision_id untouched.
        if (world().launch_fleet(home, order, &id))
            return nullptr;
        Fleet& f = *world().fleet(id);
        // Both ends of the outward flight are shifted together: departs becomes now minus the
        // flight time and arrives becomes now. The fleet has thus just arrived, and its flight
        // still lasts as long as before.
        const Millis flight = f.flight();
        f.departs = world().now() - flight;
        f.arrives = world().now();
        Decision& d = world().add_decision(*world().player(g.player), 600);
        // This link is what sets the decision apart from one made by free_decision(): its outcome
        // goes to the waiting fleet instead of straight to the home world.
        d.fleet_id = id;
        f.status = FleetStatus::Holding;
        // The return as it stands while nobody decides: the 600 seconds to the deadline, then the
        // flight. Deciding earlier must replace it, which the test of the homecoming checks.
        f.returns = d.deadline + flight;
        *decision_id = d.id;
        return &f;
    }
    // A decision without a fleet, so a reward is paid into the home world's stock at once.
    int free_decision(const Governor& g, double seconds = 600)
    {
        return world().add_decision(*world().player(g.player), seconds).id;
    }
    Json state_of(const Governor& g) { return PlanetState::build(world(), *world().planet(g.home)); }
};

// The id must be one the player's list still holds; decided and expired decisions are found as
// well. The result refers into that list, so callers copy an option they want to use after
// deciding.
const Decision& decision_of(const Player& p, int id)
{
    return *std::find_if(p.decisions.begin(), p.decisions.end(), [id](const Decision& d) { return d.id == id; });
}

// The risky option of every decision in turn, each with a fleet of 9 ships
// waiting: whether each paid off.
std::vector<bool> risky_outcomes(Setup& s, const Governor& g, int n)
{
    std::vector<bool> out;
    for (int i = 0; i < n; ++i) {
        int id = 0;
        // An empty vector stands for failure, both here and on a status other than 200. The caller
        // checks for 8 entries before it reads the outcomes.
        if (!s.holding(g, 9, &id))
            return {};
        const Decision& d = decision_of(*s.world().player(g.player), id);
        // Option 1 is the risky one and option 0 the safe one, which is also what the deadline
        // applies. The id is copied before the request changes the decision.
        const QString risky = d.options[1].id;
        const Answer a = s.decide(id, json::dump(Json{{"choice", risky.toStdString()}}), g.token);
        if (a.status != 200)
            return {};
        out.push_back(json::boolean(a.body, "gain"));
    }
    return out;
}

} // namespace

// Qt Test runs init() and cleanup() around every test function and every data row, so each starts
// in a fresh world with two governors and no decisions.
class DecideServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<Setup> s;
    Governor me, other;

    // These look things up anew on each call, so a test sees the state after a request and not an
    // older reference.
    World& world() { return s->world(); }
    Player& player(const Governor& g) { return *world().player(g.player); }
    Planet& home(const Governor& g) { return *world().planet(g.home); }

private slots:
    void init()
    {
        s = std::make_unique<Setup>();
        QVERIFY(s->server->port() != 0);
        // The order of the two registrations is part of the world's history. The test that replays
        // the draws repeats it with the same addresses and names.
        me = s->governor(QStringLiteral("entdecker@example.org"), "Entdeckerin");
        other = s->governor(QStringLiteral("fremd@example.org"), "Fremder");
        QVERIFY(me.player && other.player);
    }
    void cleanup() { s.reset(); }

    void a_safe_choice_pays_its_reward_to_the_home_world()
    {
        const int id = s->free_decision(me);
        // A copy, because the decision is changed by the request while its label and reward are
        // still needed afterwards.
        const DecisionOption safe = decision_of(player(me), id).options[0];
        QVERIFY(!safe.risky);
        QCOMPARE(json::arr(s->state_of(me), "decisions").size(), size_t(1));

        const Answer a = s->decide(id, safe.id.toUtf8().constData(), me.token);
        QCOMPARE(a.status, 200);
        QCOMPARE(json::str(a.body, "title"), QStringLiteral("Unterwegs Erz und Silizium eingesammelt"));
        QVERIFY(json::boolean(a.body, "gain"));
        QCOMPARE(json::str(json::obj(a.body, "decision"), "status"), QStringLiteral("decided"));
        QCOMPARE(json::str(json::obj(a.body, "decision"), "choice"), safe.id);
        // The stock began at exactly 50000 and does not grow by itself, so the difference is the
        // reward and can be compared exactly.
        QCOMPARE(home(me).stock.ore, 50000 + safe.reward.ore);
        QCOMPARE(home(me).stock.silicon, 50000 + safe.reward.silicon);
        QVERIFY(json::arr(s->state_of(me), "decisions").empty());

        const Report& notice = player(me).reports.back();
        QCOMPARE(notice.kind, QStringLiteral("expedition"));
        QCOMPARE(notice.title, json::str(a.body, "title"));
        QVERIFY(notice.body.contains(safe.label));
        QCOMPARE(json::num(json::obj(notice.data, "reward"), "ore"), safe.reward.ore);

        // The deadline passing later changes nothing more.
        s->server->advance_clock(601);
        QCOMPARE(home(me).stock.ore, 50000 + safe.reward.ore);
        // One report in all: the notice of the choice. A deadline that still took effect on a
        // decided matter would add a second.
        QCOMPARE(player(me).reports.size(), size_t(1));
    }

    void risky_choices_draw_a_gain_or_a_loss_from_the_seed()
    {
        const std::vector<bool> first = risky_outcomes(*s, me, 8);
        // Checked before the counts, so that a failed launch or request is not mistaken for a run
        // without gains.
        QCOMPARE(first.size(), size_t(8));
        // Both outcomes have to turn up within eight draws. The seed is fixed, so the result does
        // not vary from run to run, but a change to the number or order of draws in the world can
        // shift it.
        QVERIFY(std::count(first.begin(), first.end(), true) > 0);
        QVERIFY(std::count(first.begin(), first.end(), false) > 0);

        // The same seed and the same history draw the same outcomes.
        Setup again;
        // The first world's steps are repeated in the same order, the second governor included,
        // although that one takes no part in the draws.
        const Governor g1 = again.governor(QStringLiteral("entdecker@example.org"), "Entdeckerin");
        again.governor(QStringLiteral("fremd@example.org"), "Fremder");
        QCOMPARE(risky_outcomes(again, g1, 8), first);
    }

    void a_risky_choice_that_goes_wrong_costs_ships()
    {
        // Draw until a loss: each outcome is checked as it falls.
        bool lost_once = false;
        for (int i = 0; i < 16 && !lost_once; ++i) {
            int id = 0;
            Fleet* f = s->holding(me, 9, &id);
            QVERIFY(f);
            const int fleet_id = f->id;
            const DecisionOption risky = decision_of(player(me), id).options[1];
            QVERIFY(risky.risky);
            const Answer a = s->decide(id, risky.id.toUtf8().constData(), me.token);
            QCOMPARE(a.status, 200);
            // The fleet is looked up again by its id after the decision, since a decision may
            // remove a fleet from the world and the old pointer must not be relied on.
            f = world().fleet(fleet_id);
            QVERIFY(f);
            QCOMPARE(f->status, FleetStatus::Returning);
            if (json::boolean(a.body, "gain")) {
                QCOMPARE(f->ship_count(), int64_t(9));
                QVERIFY(f->cargo.total() > 0);
                continue;
            }
            lost_once = true;
            // Of nine ships three are lost and six fly home, with an empty hold. The answer, the
            // fleet and the text of the notice must agree on that number.
            QCOMPARE(json::integer(a.body, "shipsLost"), int64_t(3));
            QCOMPARE(f->ship_count(), int64_t(6));
            QCOMPARE(f->cargo.total(), 0.0);
            const Report& notice = player(me).reports.back();
            QCOMPARE(notice.kind, QStringLiteral("expedition"));
            QCOMPARE(notice.title, json::str(a.body, "title"));
            QVERIFY(notice.body.contains(QStringLiteral("3 Schiffe gingen verloren")));
        }
        // Fails if all 16 draws were gains, as the checks of a loss would then never have run.
        QVERIFY(lost_once);
    }

    void a_lone_ship_lost_ends_the_fleet()
    {
        for (int i = 0; i < 16; ++i) {
            int id = 0;
            Fleet* f = s->holding(me, 1, &id);
            QVERIFY(f);
            const int fleet_id = f->id;
            const Answer a = s->decide(id, decision_of(player(me), id).options[1].id.toUtf8().constData(), me.token);
            QCOMPARE(a.status, 200);
            if (json::boolean(a.body, "gain"))
                continue;
            // The only ship is gone, so no fleet is left to return and the lookup by id gives
            // null. One such loss is enough, and the test ends there.
            QVERIFY(!world().fleet(fleet_id));
            QVERIFY(player(me).reports.back().body.contains(QStringLiteral("Keines der Schiffe")));
            return;
        }
        QFAIL("no risky choice went wrong");
    }

    void refusals_change_nothing_data()
    {
        QTest::addColumn<QString>("who");   // "me", "other", "none"
        QTest::addColumn<QString>("which"); // "open", "unknown", "decided", "expired"
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message"); // part of it
        // "course" is a real option of the decision, so the rows that use it are refused because
        // of who asks or which decision is named, not because of the choice.
        const QByteArray course = R"({"choice":"course"})";
        QTest::newRow("another governor's decision") << "other" << "open" << course << 404 << "gibt es nicht";
        QTest::newRow("an unknown decision") << "me" << "unknown" << course << 404 << "gibt es nicht";
        QTest::newRow("no login") << "none" << "open" << course << 401 << "melde dich an";
        QTest::newRow("an unknown choice") << "me" << "open" << QByteArray(R"({"choice":"<b>flee</b>"})") << 400
                                           << "Möglichkeit";
        QTest::newRow("no choice") << "me" << "open" << QByteArray("{}") << 400 << "choice";
        QTest::newRow("choice as a number") << "me" << "open" << QByteArray(R"({"choice":1})") << 400 << "choice";
        QTest::newRow("not an object") << "me" << "open" << QByteArray("[1]") << 400 << "JSON-Objekt";
        // The decision already stands at "course". Asking for a different choice would show if a
        // late request could still replace it.
        QTest::newRow("decided already") << "me" << "decided" << QByteArray(R"({"choice":"signal"})") << 409
                                         << "bereits gefallen";
        QTest::newRow("past its deadline") << "me" << "expired" << QByteArray(R"({"choice":"signal"})") << 409
                                           << "bereits gefallen";
    }
    void refusals_change_nothing()
    {
        QFETCH(QString, who);
        QFETCH(QString, which);
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message);
        int fleet_id = 0;
        int id = 0;
        // Every row starts from a waiting fleet of nine ships. The rows "decided" and "expired"
        // then bring the decision to its end before the refused request is sent.
        Fleet* f = s->holding(me, 9, &id);
        QVERIFY(f);
        fleet_id = f->id;
        QCOMPARE(decision_of(player(me), id).options[0].id, QStringLiteral("course"));
        if (which == QLatin1String("decided"))
            QCOMPARE(s->decide(id, "course", me.token).status, 200);
        if (which == QLatin1String("expired"))
            s->server->advance_clock(601);
        // Taken after the row's preparation, so the outcome of an earlier choice or of the
        // deadline is already included and the comparison below covers the refused request alone.
        // The fleet is copied by value for the same reason.
        const Resources stock = home(me).stock;
        const Fleet before = *world().fleet(fleet_id);
        const size_t reports = player(me).reports.size();
        const QString token = who == QLatin1String("me") ? me.token : who == QLatin1String("other") ? other.token : QString();

        // A single decision has been made in this world, so an id 100 higher belongs to none.
        const Answer a = s->decide(which == QLatin1String("unknown") ? id + 100 : id, body, token);
        QCOMPARE(a.status, status);
        QVERIFY2(json::str(a.body, "message").contains(message), qPrintable(json::str(a.body, "message")));
        QCOMPARE(home(me).stock.ore, stock.ore);
        QCOMPARE(player(me).reports.size(), reports);
        const Fleet& after = *world().fleet(fleet_id);
        QCOMPARE(after.status, before.status);
        QCOMPARE(after.ship_count(), before.ship_count());
        QCOMPARE(after.cargo.total(), before.cargo.total());
        const Decision& d = decision_of(player(me), id);
        // After the other two preparations the decision is closed already, so openness is checked
        // just for these.
        if (which == QLatin1String("open") || which == QLatin1String("unknown"))
            QVERIFY(d.open());
        // The deadline's own rule: the first option applied, not the late choice.
        if (which == QLatin1String("expired")) {
            QCOMPARE(d.choice.value_or(QString()), QStringLiteral("course"));
            QCOMPARE(after.status, FleetStatus::Returning);
            QVERIFY(player(me).reports.back().title.startsWith(QStringLiteral("Frist abgelaufen")));
        }
    }

    void the_waiting_fleet_comes_home_with_the_outcome()
    {
        int id = 0;
        Fleet* f = s->holding(me, 2, &id); // room for 10 000
        QVERIFY(f);
        const int fleet_id = f->id;
        const Millis flight = f->flight();
        // Counted after the launch: 198 of the 200 ships are at home, and the two that return must
        // bring it back to 200.
        const int64_t at_home = home(me).units[QStringLiteral("smallCargo")];
        const DecisionOption safe = decision_of(player(me), id).options[0];
        // Created after the launch and before the decision, so it records what deciding pushes and
        // nothing from the preparation.
        QSignalSpy pushed(s->server.get(), &GameServer::pushed);

        const Answer a = s->decide(id, safe.id.toUtf8().constData(), me.token);
        QCOMPARE(a.status, 200);
        f = world().fleet(fleet_id);
        QCOMPARE(f->status, FleetStatus::Returning);
        QCOMPARE(*f->returns, world().now() + flight); // from now, not from the deadline
        QCOMPARE(f->cargo.ore, safe.reward.ore);
        QCOMPARE(f->cargo.silicon, safe.reward.silicon);
        QCOMPARE(json::num(json::obj(a.body, "reward"), "ore"), safe.reward.ore);
        QCOMPARE(home(me).stock.ore, 50000.0); // the hold has it, not the home world yet

        // The planet state shows it returning; the notice and a fleet event were pushed.
        const Json state = s->state_of(me);
        QVERIFY(json::arr(state, "decisions").empty());
        QCOMPARE(json::str(json::arr(state, "fleets")[0], "status"), QStringLiteral("returning"));
        QStringList types;
        // Each push carries the account it is meant for and then the message. Pushes to other
        // accounts are skipped.
        for (const QList<QVariant>& args : pushed)
            if (args.at(0).toInt() == me.account)
                types << json::str(args.at(1).value<Json>(), "type");
        QVERIFY2(types.contains(QStringLiteral("fleet")) && types.contains(QStringLiteral("message")),
                 qPrintable(types.join(',')));
        const Report& notice = player(me).reports.back();
        QCOMPARE(notice.kind, QStringLiteral("expedition"));
        QCOMPARE(notice.title, json::str(a.body, "title"));
        QVERIFY(notice.body.contains(QStringLiteral("fliegt nach Hause")));

        // The flight is in milliseconds and the clock advances in seconds; the extra second puts
        // the time safely past the arrival.
        s->server->advance_clock(double(flight) / 1000.0 + 1);
        QVERIFY(!world().fleet(fleet_id));
        QCOMPARE(home(me).stock.ore, 50000 + safe.reward.ore);
        QCOMPARE(home(me).units[QStringLiteral("smallCargo")], at_home + 2);
    }

    void a_full_hold_takes_only_what_fits()
    {
        int id = 0;
        Fleet* f = s->holding(me, 1, &id);
        QVERIFY(f);
        const int fleet_id = f->id;
        f->cargo = {4000, 0, 0}; // 1 000 of 5 000 left for the 3 500 of "course"
        const Answer a = s->decide(id, "course", me.token);
        QCOMPARE(a.status, 200);
        f = world().fleet(fleet_id);
        // Whole units, shared out evenly: the last unit or two may stay free.
        const double room = FleetRules::cargo_capacity(f->ships);
        // For one ship the capacity is 5000, so the total must lie between 4998 and 5000.
        QVERIFY(f->cargo.total() <= room && f->cargo.total() >= room - 2);
        const Json& reward = json::obj(a.body, "reward");
        // The answer has to name what was really loaded, about 1000 here, and not the 3500 the
        // option promises.
        QCOMPARE(json::num(reward, "ore") + json::num(reward, "silicon"), f->cargo.total() - 4000);
    }
};

// Runs the tests under a QCoreApplication, which provides the event loop for the network without
// needing a display. The .moc include below is required because the Q_OBJECT class is defined in a
// .cpp file.
QTEST_GUILESS_MAIN(DecideServerTest)
#include "decide_server_test.moc"
