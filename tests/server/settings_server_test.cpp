// The stand-in server's side of the settings: vacation mode only with every
// fleet at home and for twelve real hours at least (also in a fast
// universe), feedback checked and bounded and kept with the account, and the
// test notification only for an account with a registered device.

#include "http/game_server.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace standin;

namespace {

// Starts a GameServer inside the test process and talks to it over real HTTP on the local machine,
// while reaching into its World for setup and for checking what was stored. init builds a fresh
// server, network manager and governor for each test or data row, and cleanup takes them down.
// Requests go through call, with post and vacation as shorter forms of it. Time moves only through
// advance_clock, so twelve hours pass without waiting. A session token decides who is asking, and
// an empty one means nobody is logged in.
struct Answer {
    // Stays 0 when no HTTP answer arrived, because the missing attribute converts to 0. A failed
    // connection therefore cannot pass for a real status.
    int status = 0;
    Json body;
};

// The server's clock counts in seconds, but the world in milliseconds: 1.8e9 here is 1.8e12 there.
constexpr double START = 1.8e9;
constexpr double HOUR_S = 3600.0;

} // namespace

// server, net and me belong together. me points into the server's world and must not be used after
// cleanup or kept from one test to the next.
class SettingsServerTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    // What the server reads as the time of day. The tests leave it at START and move the server on
    // with advance_clock.
    double clock = START;
    QString token;
    Player* me = nullptr;

    World& world() { return server->world(); }

    // Sends one request and waits for its answer, so a test reads from top to bottom. An empty who
    // leaves out the Authorization header, which is how the tests ask without a login.
    Answer call(const QByteArray& method, const QString& path, const QByteArray& body, const QString& who)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        if (!who.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + who.toLatin1());
        QNetworkReply* reply = net->sendCustomRequest(request, method, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // The signal is not repeated, so waiting for it after the reply has finished would last
        // the full 30 seconds. Otherwise the wait runs the event loop, which the network needs to
        // make progress.
        if (!reply->isFinished())
            done.wait(30'000);
        Answer a;
        a.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        a.body = json::parse(reply->readAll());
        // The reply is released through the event loop and not deleted on the spot; its status and
        // body have been taken out before.
        reply->deleteLater();
        return a;
    }
    Answer post(const QString& path, const Json& body, const QString& who = {})
    {
        return call("POST", path, json::dump(body), who);
    }
    // The planet named here is the player's first; the planets list holds ids, not planets.
    Answer vacation(bool enable, const Player& p, const QString& who)
    {
        return post(QStringLiteral("/api/vacation"), Json{{"enable", enable}, {"planetId", p.planets.front()}}, who);
    }
    // Registers an account over HTTP, then joins the universe directly in the world. A refused
    // join gives nullptr, so callers check the result. The session token is written to the caller
    // in either case.
    Player* governor(const QString& email, int universe, const char* name, QString* session)
    {
        const Answer reg = call("POST", QStringLiteral("/api/auth/register"),
                                json::dump(Json{{"email", email.toStdString()}, {"password", "geheim123"}}), {});
        *session = json::str(reg.body, "token");
        int planet_id = 0;
        if (world().join(server->accounts().account_for_token(*session), universe, QString::fromUtf8(name), &planet_id))
            return nullptr;
        return world().player(world().planet(planet_id)->player_id);
    }
    static QString message(const Answer& a) { return json::str(a.body, "message"); }

private slots:
    // Qt Test calls this before each test function and each data row, so no account, fleet or
    // feedback carries over.
    void init()
    {
        clock = START;
        GameServer::Config config;
        config.password_iterations = 1000;
        // The server asks through this function each time, so it captures the test object and not
        // a value.
        config.clock = [this] { return clock; };
        server = std::make_unique<GameServer>(config);
        // Port 0 lets the system choose a free port; call reads the chosen one back from the
        // server.
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
        me = governor(QStringLiteral("einstellung@example.org"), World::MAIN_UNIVERSE, "Einsteller", &token);
        QVERIFY(me);
    }
    void cleanup()
    {
        // The client goes first, so its connections are closed while the server still exists.
        net.reset();
        server.reset();
    }

    // ---- vacation ---------------------------------------------------------------

    void vacation_starts_only_with_every_fleet_at_home()
    {
        Planet& home = *world().planet(me->planets.front());
        // Three ships, of which only one flies: the two left at home must not be enough to allow
        // the vacation.
        home.units[QStringLiteral("smallCargo")] = 3;
        home.stock.helium = 50000;
        int fleet_id = 0;
        QVERIFY(!world().launch_fleet(home, FleetOrder{QStringLiteral("expedition"), home.sector, home.system, 16,
                                                       {{QStringLiteral("smallCargo"), 1}}, {}},
                                      &fleet_id));

        const Answer away = vacation(true, *me, token);
        QCOMPARE(away.status, 409);
        QCOMPARE(message(away), QStringLiteral("Der Urlaubsmodus geht nur, wenn alle Flotten zu Hause sind."));
        // The refusal must leave no trace: the player is not on vacation afterwards.
        QVERIFY(!me->vacation_since);

        // Called back, it is home after as long as it had flown.
        server->advance_clock(60);
        // Recalled after 60 seconds, the fleet needs another 60 to return, so the hour that
        // follows is ample.
        QVERIFY(!world().recall_fleet(*world().fleet(fleet_id)));
        server->advance_clock(HOUR_S);
        QCOMPARE(world().fleets_used(*me), 0);
        const Answer home_again = vacation(true, *me, token);
        QCOMPARE(home_again.status, 200);
        QVERIFY(json::obj(home_again.body, "player")["vacationSince"].is_string());
    }

    // If the wait were divided by the universe's pace, pace 10 would allow the end after 1.2
    // hours, and the early attempt in that row would succeed.
    void vacation_ends_after_twelve_real_hours_also_in_a_fast_universe_data()
    {
        QTest::addColumn<int>("universe");
        QTest::newRow("pace 1") << World::MAIN_UNIVERSE;
        QTest::newRow("pace 10") << World::TEST_UNIVERSE;
    }
    void vacation_ends_after_twelve_real_hours_also_in_a_fast_universe()
    {
        QFETCH(int, universe);
        QString session;
        Player* p = governor(QStringLiteral("schnell@example.org"), universe, "Eiliger", &session);
        QVERIFY(p);
        QCOMPARE(vacation(true, *p, session).status, 200);
        // 12 * 3600 - 60 = 43140 seconds, one minute short, is refused. With the last 60 it is
        // exactly 43200, and that is already enough.
        server->advance_clock(12 * HOUR_S - 60);
        const Answer early = vacation(false, *p, session);
        QCOMPARE(early.status, 409);
        QCOMPARE(message(early), QStringLiteral("Der Urlaubsmodus kann frühestens nach 12 Stunden beendet werden."));
        server->advance_clock(60);
        const Answer ended = vacation(false, *p, session);
        QCOMPARE(ended.status, 200);
        // The field stays in the answer and turns to null, where it was a text during the
        // vacation.
        QVERIFY(json::obj(ended.body, "player")["vacationSince"].is_null());
    }

    // ---- feedback -----------------------------------------------------------------

    void feedback_is_checked_and_kept_with_the_account_data()
    {
        // Each row holds a finished request body, so wrong types and missing fields reach the
        // server as they are. message_part is only a piece of the expected text, and it is empty
        // for rows that succeed.
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message_part");
        const Json snapshot{{"version", "1.3.1"}, {"planet", {{"id", 1}}}};
        // The parameter type turns the braces into Json: pairs that begin with a text become an
        // object, while {1, 2} becomes an array, which is what the snapshot row needs.
        const auto body = [](Json j) { return json::dump(j); };
        QTest::newRow("a bug") << body({{"kind", "bug"}, {"text", "  Absturz beim Start \n"}, {"snapshot", snapshot}})
                               << 200 << QString();
        QTest::newRow("an idea without snapshot") << body({{"kind", "idea"}, {"text", "Monde"}}) << 200 << QString();
        QTest::newRow("unknown kind") << body({{"kind", "spam"}, {"text", "x"}, {"snapshot", snapshot}}) << 400
                                      << "„bug“ oder „idea“";
        QTest::newRow("kind missing") << body({{"text", "x"}}) << 400 << "„kind“ fehlt";
        QTest::newRow("text a number") << body({{"kind", "bug"}, {"text", 5}}) << 400 << "„text“ muss ein Text";
        // Spaces alone count as empty, because the text is trimmed before it is judged.
        QTest::newRow("empty text") << body({{"kind", "bug"}, {"text", "   "}}) << 400 << "beschreibe";
        QTest::newRow("text too long") << body({{"kind", "bug"}, {"text", std::string(4001, 'x')}}) << 400 << "zu lang";
        QTest::newRow("snapshot an array") << body({{"kind", "bug"}, {"text", "x"}, {"snapshot", {1, 2}}}) << 400
                                           << "„snapshot“";
        // 70 * 1024 = 71680 characters in the snapshot make the request too large as a whole. That
        // is answered with 413 instead of the 400 for bad content.
        QTest::newRow("body too large")
            << body({{"kind", "bug"}, {"text", "x"}, {"snapshot", {{"units", std::string(70 * 1024, 'u')}}}}) << 413
            << "zu umfangreich";
    }
    void feedback_is_checked_and_kept_with_the_account()
    {
        QFETCH(QByteArray, body);
        QFETCH(int, status);
        QFETCH(QString, message_part);
        const Answer a = call("POST", QStringLiteral("/api/feedback"), body, token);
        QCOMPARE(a.status, status);
        if (status != 200) {
            QVERIFY2(message(a).contains(message_part), qPrintable(message(a)));
            // A refused message must not be stored, not even in part.
            QVERIFY(world().feedback().empty());
            return;
        }
        QCOMPARE(world().feedback().size(), size_t(1));
        const World::Feedback& kept = world().feedback().front();
        QCOMPARE(kept.account_id, server->accounts().account_for_token(token));
        // The expected values are read back from the body that was sent, so the rows need no
        // columns of their own for them.
        const Json sent = json::parse(body);
        QCOMPARE(kept.kind, json::str(sent, "kind"));
        // The text is kept without the spaces and line break around it: "  Absturz beim Start \n"
        // becomes "Absturz beim Start".
        QCOMPARE(kept.text, json::str(sent, "text").trimmed());
        QVERIFY(kept.snapshot == json::obj(sent, "snapshot"));
        // The clock has not moved since init, so the time is START, turned from seconds into
        // milliseconds.
        QCOMPARE(kept.at, Millis(START * 1000));
    }

    void feedback_needs_a_login()
    {
        // The content is valid, so the 401 is due to the missing session alone.
        QCOMPARE(post(QStringLiteral("/api/feedback"), Json{{"kind", "bug"}, {"text", "x"}}).status, 401);
        QVERIFY(world().feedback().empty());
    }

    void only_the_newest_feedback_is_kept()
    {
        // Adds straight to the world, without a request for each entry, since only the trimming of
        // the list is tested.
        const int account = server->accounts().account_for_token(token);
        for (size_t i = 0; i < World::MAX_FEEDBACK_KEPT + 5; ++i)
            QVERIFY(!world().add_feedback(account, QStringLiteral("idea"), QString::number(i), Json::object()));
        // The numbers run from 0 to MAX_FEEDBACK_KEPT + 4. Five are too many, so 0 to 4 drop out
        // at the front, "5" is the oldest left and the last one added is at the back.
        QCOMPARE(world().feedback().size(), World::MAX_FEEDBACK_KEPT);
        QCOMPARE(world().feedback().front().text, QStringLiteral("5"));
        QCOMPARE(world().feedback().back().text, QString::number(World::MAX_FEEDBACK_KEPT + 4));
    }

    // ---- test notification ----------------------------------------------------------

    void the_test_notification_needs_a_registered_device()
    {
        // Logged in but without a device, the request conflicts with the account's state and gets
        // 409; without a login it is 401, as the last check shows.
        const Answer none = post(QStringLiteral("/api/push/test"), Json::object(), token);
        QCOMPARE(none.status, 409);
        QVERIFY(message(none).contains(QStringLiteral("kein Gerät")));
        // The token in this body names the device. The session token goes separately in the header
        // and ties the device to the account.
        QCOMPARE(post(QStringLiteral("/api/push/register"), Json{{"token", "geraet-1"}, {"platform", "android"}}, token)
                     .status,
                 200);
        QCOMPARE(post(QStringLiteral("/api/push/test"), Json::object(), token).status, 200);
        // Another account's device counts for nothing here.
        QString other;
        QVERIFY(governor(QStringLiteral("ohne@example.org"), World::MAIN_UNIVERSE, "Ohnegerät", &other));
        QCOMPARE(post(QStringLiteral("/api/push/test"), Json::object(), other).status, 409);
        QCOMPARE(post(QStringLiteral("/api/push/test"), Json::object()).status, 401);
    }
};

QTEST_MAIN(SettingsServerTest)
#include "settings_server_test.moc"
