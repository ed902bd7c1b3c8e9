/*
 * Exercises the Api singleton against a scripted server on loopback, from single requests and the
 * session token to long answers and the live channel. Before each case init resets the Api and
 * points it at a new server, where the case sets the replies it needs. Sockets run on real time
 * while limits and reconnects run on the FrameClock, which most cases advance by hand, so a limit
 * of 15 s passes in a moment. Replies can be held and released one by one, which lets a case fix
 * the order in which answers arrive. Checks that nothing happened come after a settle, a wait or a
 * later answer, so that a wrong event has had time to show.
 */
#include "base/frame_clock.h"
#include "base/json_reader.h"
#include "base/platform.h"
#include "base/tr.h"
#include "game/api.h"
#include "scripted_server.h"
#include "test_env.h"

#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

namespace {
// 200 KB of brackets: deep enough that copying the parsed value overflowed the stack.
QByteArray deep_array(int depth = 100000)
{
    return QByteArray(depth, '[') + QByteArray(depth, ']');
}

// Turns a call with a callback into one that returns its result. It turns the event loop until the
// callback has run or 20 s of real time are over, so it also works while the FrameClock stands
// still.
ApiResult wait_for(std::function<void(ApiCallback)> call)
{
    // Shared with the callback: an answer that comes after the wait gave up
    // must not write into a finished stack frame.
    struct Outcome {
        bool done = false;
        ApiResult result;
    };
    auto outcome = std::make_shared<Outcome>();
    // Stays -1 if no callback comes, which keeps a wait that gave up apart from status 0, the
    // result of a request that failed on the network.
    outcome->result.status = -1;
    call([outcome](const ApiResult& r) {
        outcome->result = r;
        outcome->done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!outcome->done && t.elapsed() < 20000)
        QTest::qWait(5);
    return outcome->result;
}
} // namespace

// The Api and the FrameClock are singletons that outlive a case, while the server lives for one
// case only. What a case leaves running in them has to be ended in cleanup.
class ApiTest : public QObject {
    Q_OBJECT
    ScriptedServer* server = nullptr;

private slots:
    // The addresses are read only after listen has succeeded, and the reset comes before them so
    // that it cannot undo them.
    void init()
    {
        TestEnv::reset_api();
        server = new ScriptedServer(this);
        QVERIFY(server->listen());
        Api::instance().base_url = server->origin();
        Api::instance().ws_url = server->ws_origin() + "/ws";
    }
    // The live channel is stopped before the server goes. Otherwise the closing socket would look
    // like a lost channel, and the Api would plan a reconnect to a server that no longer exists.
    void cleanup()
    {
        FrameClock::instance().stop();
        Api::instance().stop_live();
        delete server;
    }

    void parse_time_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("expected");
        const double base = 1767225600.0; // 2026-01-01T00:00:00Z
        QTest::newRow("whole second") << "2026-01-01T00:00:00Z" << base;
        QTest::newRow("half") << "2026-01-01T00:00:00.5Z" << base + 0.5;
        QTest::newRow("micro cut to milli") << "2026-01-01T00:00:00.123456Z" << base + 0.123;
        QTest::newRow("six nines cut") << "2026-01-01T00:00:00.999999Z" << base + 0.999;
        // The offset is dropped, not applied: midnight at +02:00 gives the same value as midnight
        // UTC, not one 7200 s earlier.
        QTest::newRow("zone ignored") << "2026-01-01T00:00:00+02:00" << base;
        QTest::newRow("fraction then zone") << "2026-01-01T00:00:01.25+02:00" << base + 1.25;
        // Text that is no time gives 0.0, so callers can tell it from a real stamp without a
        // separate flag.
        QTest::newRow("garbage") << "not a time" << 0.0;
        QTest::newRow("empty") << "" << 0.0;
    }
    void parse_time()
    {
        QFETCH(QString, text);
        QFETCH(double, expected);
        QCOMPARE(Api::parse_time(text), expected);
    }

    // Covers the order of precedence: an --api argument beats the page's origin, the last of
    // several arguments wins, and the built-in address is used only when there is neither. A slash
    // at the end is cut, or the paths appended later would begin with two.
    void resolves_server_from_page_and_last_api_argument()
    {
        Api& api = Api::instance();
        Platform::set_page_origin_for_tests("http://play.example.test:8080", true);
        api.resolve({});
        QCOMPARE(api.base_url, QString("http://play.example.test:8080"));
        QCOMPARE(api.ws_url, QString("ws://play.example.test:8080/ws"));
        api.resolve({"--api=https://a.test", "--other", "--api=https://b.test"});
        QCOMPARE(api.base_url, QString("https://b.test"));
        QCOMPARE(api.ws_url, QString("wss://b.test/ws"));
        api.resolve({"--api=http://c.test:9000/"});
        QCOMPARE(api.base_url, QString("http://c.test:9000"));
        QCOMPARE(api.ws_url, QString("ws://c.test:9000/ws"));
        // Takes the page origin away again, both for the check of the built-in address and because
        // this setting is global and would reach later cases.
        Platform::set_page_origin_for_tests("", false);
        api.resolve({});
        QCOMPARE(api.base_url, Api::BASE_URL());
        QVERIFY(api.base_url.startsWith("http://127.0.0.1:"));
    }

    void live_channel_url_changes_only_the_scheme_data()
    {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("ws");
        QTest::newRow("http") << "http://a.test:9000" << "ws://a.test:9000/ws";
        QTest::newRow("https") << "https://a.test" << "wss://a.test/ws";
        QTest::newRow("host holding http") << "http://httpd.example.test" << "ws://httpd.example.test/ws";
        QTest::newRow("host holding https") << "https://my-https-http.test" << "wss://my-https-http.test/ws";
    }
    void live_channel_url_changes_only_the_scheme()
    {
        QFETCH(QString, origin);
        QFETCH(QString, ws);
        Api& api = Api::instance();
        api.resolve({"--api=" + origin});
        QCOMPARE(api.base_url, origin);
        QCOMPARE(api.ws_url, ws);
        Platform::set_page_origin_for_tests(origin, true);
        api.resolve({});
        // Put back before the comparison, since a failing QCOMPARE leaves the function at once and
        // the origin would stay set for later cases.
        Platform::set_page_origin_for_tests("", false);
        QCOMPARE(api.ws_url, ws);
    }

    void token_survives_in_owner_only_session_file()
    {
        Api& api = Api::instance();
        // The token contains "=", which also separates key and value in an ini file, so it comes
        // back whole only if reading and writing agree on it.
        api.save_token("abc=/+");
        QFile f(TestEnv::session_file());
        QVERIFY(f.exists());
        QCOMPARE(f.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
                 QFile::Permissions());
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("[session]"));
        // With the copy in memory gone, resolve can only get the token from the session file.
        api.token.clear();
        api.resolve({});
        QCOMPARE(api.token, QString("abc=/+"));
        api.clear_session();
        // Resolving again shows that the session was cleared in the file too; had only the member
        // been emptied, the old token would return here.
        api.resolve({});
        QCOMPARE(api.token, QString());
    }

    // Each call is waited for before the next starts, so the places in the server's log match the
    // order of the calls. The token is saved after the second, which makes the first two the
    // requests without authorization.
    void headers_and_bodies_per_method()
    {
        Api& api = Api::instance();
        wait_for([&](ApiCallback cb) { api.api_get("/api/a", nullptr, cb); });
        wait_for([&](ApiCallback cb) { api.api_post("/api/b", Json(), nullptr, cb); });
        api.save_token("tok");
        wait_for([&](ApiCallback cb) { api.api_post("/api/c", Json{{"x", 1}}, nullptr, cb); });
        wait_for([&](ApiCallback cb) { api.api_delete("/api/d", nullptr, cb); });
        QCOMPARE(server->requests.size(), 4);
        const auto& get = server->requests[0];
        QCOMPARE(get.method, QByteArray("GET"));
        QCOMPARE(get.headers.value("accept"), QByteArray("application/json"));
        QVERIFY(!get.headers.contains("authorization"));
        QVERIFY(!get.headers.contains("content-type"));
        QVERIFY(get.body.isEmpty());
        const auto& empty_post = server->requests[1];
        QCOMPARE(empty_post.headers.value("content-type"), QByteArray("application/json"));
        // A null Json is sent as an empty object, so the body agrees with the JSON content type
        // even when the caller has nothing to say.
        QCOMPARE(empty_post.body, QByteArray("{}"));
        QVERIFY(!empty_post.headers.contains("authorization"));
        const auto& post = server->requests[2];
        QCOMPARE(post.headers.value("authorization"), QByteArray("Bearer tok"));
        QCOMPARE(post.body, QByteArray(R"({"x":1})"));
        const auto& del = server->requests[3];
        QCOMPARE(del.method, QByteArray("DELETE"));
        QVERIFY(!del.headers.contains("content-type"));
        QVERIFY(del.body.isEmpty());
        QCOMPARE(del.headers.value("authorization"), QByteArray("Bearer tok"));
    }

    void result_envelope_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("data");
        QTest::newRow("2xx object") << 201 << QByteArray(R"({"a":1})") << true << "" << QByteArray(R"({"a":1})");
        // A 2xx answer counts as a success even when its body is no object. The data is then an
        // empty object, so a caller can look up fields without checking the type first.
        QTest::newRow("2xx array") << 200 << QByteArray("[1,2]") << true << "" << QByteArray("{}");
        QTest::newRow("2xx not json") << 200 << QByteArray("<html>") << true << "" << QByteArray("{}");
        QTest::newRow("4xx message") << 400 << QByteArray(R"({"message":"Zu wenig Erz","need":5})") << false
                                     << "Zu wenig Erz" << QByteArray(R"({"message":"Zu wenig Erz","need":5})");
        // Without a usable message the caller gets the general error text, but the fields of the
        // answer are still handed on.
        QTest::newRow("4xx without message") << 409 << QByteArray(R"({"x":1})") << false
                                             << tr_key("ERR_UNKNOWN") << QByteArray(R"({"x":1})");
        QTest::newRow("5xx not json") << 502 << QByteArray("Bad Gateway") << false << tr_key("ERR_UNKNOWN")
                                      << QByteArray("{}");
        QTest::newRow("message of wrong type") << 400 << QByteArray(R"({"message":{"a":1}})") << false
                                               << tr_key("ERR_UNKNOWN") << QByteArray(R"({"message":{"a":1}})");
        // Nested too deep to read: no answer data, as for text that is no JSON.
        QTest::newRow("2xx too deep") << 200 << QByteArray("{\"planet\":" + deep_array() + "}") << true << ""
                                      << QByteArray("{}");
        // The message stands in the readable beginning of the body, yet it is not used: a body
        // nested too deep is dropped as a whole.
        QTest::newRow("4xx too deep") << 400 << QByteArray("{\"message\":\"Zu tief\",\"x\":" + deep_array() + "}")
                                      << false << tr_key("ERR_UNKNOWN") << QByteArray("{}");
    }
    void result_envelope()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(bool, ok);
        QFETCH(QString, message);
        QFETCH(QByteArray, data);
        server->route("GET", "/api/x", {status, body});
        const ApiResult r = wait_for([](ApiCallback cb) { Api::instance().api_get("/api/x", nullptr, cb); });
        QCOMPARE(r.ok, ok);
        QCOMPARE(r.status, status);
        QCOMPARE(r.message, message);
        // Compared as dumped text, which tells an empty object from null and shows that no field
        // was added or lost.
        QCOMPARE(json::dump(r.data), data);
    }

    // Listening and closing again yields a port on which nobody answers, so the connection is
    // refused at once instead of running into a time limit.
    void no_answer_gives_status_zero_and_network_text()
    {
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost, 0));
        const quint16 dead_port = closed.serverPort();
        closed.close();
        Api::instance().base_url = QString("http://127.0.0.1:%1").arg(dead_port);
        const ApiResult r = wait_for([](ApiCallback cb) { Api::instance().api_get("/api/me", nullptr, cb); });
        QCOMPARE(r.ok, false);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.message, tr_key("ERR_NETWORK"));
        // The text must be a translation; if the bare key came back on both sides, the comparison
        // above would still pass.
        QVERIFY(r.message != "ERR_NETWORK");
        QVERIFY(r.data.is_object() && r.data.empty());
    }

    void broken_transport_is_no_answer_data()
    {
        QTest::addColumn<QByteArray>("raw");
        // A status line came, but the body was cut off by a closed connection.
        QTest::newRow("body cut short")
            << QByteArray("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 200\r\n\r\n"
                          R"({"planet":{"id":7},)");
        // The token must not follow a redirect to another origin (%1 is the scripted server).
        QTest::newRow("redirect off the origin")
            << QByteArray("HTTP/1.1 302 Found\r\nLocation: %1/api/x\r\nContent-Length: 0\r\n\r\n");
    }
    // A plain QTcpServer sends the raw bytes as they stand and then hangs up. That gives an answer
    // whose declared length is never reached, or a redirect that the scripted server had no part
    // in.
    void broken_transport_is_no_answer()
    {
        QFETCH(QByteArray, raw);
        // Only the redirect row has a placeholder. The scripted server listens on another port
        // than the peer, and that alone makes it another origin.
        raw.replace("%1", server->origin().toUtf8());
        QTcpServer peer;
        QVERIFY(peer.listen(QHostAddress::LocalHost, 0));
        connect(&peer, &QTcpServer::newConnection, &peer, [&] {
            QTcpSocket* s = peer.nextPendingConnection();
            connect(s, &QTcpSocket::readyRead, s, [s, raw] {
                s->readAll();
                s->write(raw);
                s->disconnectFromHost();
            });
        });
        Api& api = Api::instance();
        api.base_url = QString("http://127.0.0.1:%1").arg(peer.serverPort());
        api.save_token("tok");
        const ApiResult r = wait_for([&](ApiCallback cb) { api.api_get("/api/x", nullptr, cb); });
        QCOMPARE(r.ok, false);
        QCOMPARE(r.status, 0);
        QCOMPARE(r.message, tr_key("ERR_NETWORK"));
        QVERIFY(r.data.empty());
        // The scripted server is where the redirect points, so an empty log means that neither the
        // request nor its token was sent on.
        QCOMPARE(server->requests.size(), 0);
    }

    void whole_request_is_limited_to_fifteen_seconds_data()
    {
        QTest::addColumn<int>("trickle_ms");
        QTest::addColumn<bool>("hang");
        QTest::newRow("no answer") << 0 << true;
        // Every byte would restart a time-out that only measures silence.
        QTest::newRow("answer trickling in") << 100 << false;
    }
    // Both rows must end at the same moment: the limit counts from the start of the request,
    // whether no byte has come or bytes keep coming.
    void whole_request_is_limited_to_fifteen_seconds()
    {
        QFETCH(int, trickle_ms);
        QFETCH(bool, hang);
        ScriptedServer::Reply slow{200, QByteArray("{\"pad\":\"") + QByteArray(400, 'x') + "\"}", 0, false, hang};
        slow.trickle_ms = trickle_ms;
        server->route("GET", "/api/slow", slow);
        FrameClock& clock = FrameClock::instance();
        ApiResult result;
        bool done = false;
        // Declared after result and done and therefore destroyed before them, so the callback is
        // cut off while the variables it writes to still exist.
        QObject alive; // an answer after this test is over reaches nobody
        Api::instance().api_get("/api/slow", &alive, [&](const ApiResult& r) {
            result = r;
            done = true;
        });
        QTRY_COMPARE(server->count("GET", "/api/slow"), 1);
        QTest::qWait(300); // some bytes are on their way
        // The two steps bracket the limit: at 14.9 s the request must still be open, at 15.1 s it
        // must have failed. The wait in between gives an early failure time to show.
        clock.advance(14.9);
        QTest::qWait(300);
        QVERIFY(!done);
        clock.advance(0.2);
        QTRY_VERIFY(done);
        QCOMPARE(result.status, 0);
        QCOMPARE(result.message, tr_key("ERR_NETWORK"));
        QVERIFY(result.data.empty());
    }

    void header_lines_beyond_the_readers_limit_end_the_request_data()
    {
        QTest::addColumn<int>("extra_headers");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("message");
        QTest::newRow("ninety lines are read") << 90 << 200 << "";
        // Qt's reader keeps no header at all past 100 lines, Content-Length included.
        QTest::newRow("a hundred and fifty lines") << 150 << 0 << tr_key("ERR_NETWORK");
    }
    void header_lines_beyond_the_readers_limit_end_the_request()
    {
        QFETCH(int, extra_headers);
        QFETCH(int, status);
        QFETCH(QString, message);
        ScriptedServer::Reply flood{200, R"({"n":1})"};
        flood.extra_headers = extra_headers;
        server->route("GET", "/api/flood", flood);
        QElapsedTimer t;
        t.start();
        const ApiResult r = wait_for([](ApiCallback cb) { Api::instance().api_get("/api/flood", nullptr, cb); });
        // The request has to fail on its own and soon. The FrameClock stands still here, so a
        // request that hung would not meet the 15 s limit and would end only when wait_for gave up
        // after 20 s.
        QVERIFY2(t.elapsed() < 3000, qPrintable(QString::number(t.elapsed())));
        QCOMPARE(r.status, status);
        QCOMPARE(r.message, message);
        QCOMPARE(json::integer(r.data, "n"), status == 200 ? 1 : 0);
    }

    // An error answer moves the clock just as a success does, so the client's time stays right
    // even while the server refuses its requests.
    void server_time_of_an_error_moves_the_clock()
    {
        // local now is 1'800'000'000 = 2027-01-15T08:00:00Z
        server->route("GET", "/api/x", {500, R"({"serverTime":"2027-01-15T08:00:10.000Z"})"});
        wait_for([](ApiCallback cb) { Api::instance().api_get("/api/x", nullptr, cb); });
        QCOMPARE(Api::instance().server_now(), 1'800'000'010.0);
        TestEnv::set_now(1'800'000'100.0);
        // The stamp is kept as a difference from the local clock, here 10 s. When local time moves
        // on by 100 s, the server's time moves with it, to 1'800'000'110.
        QCOMPARE(Api::instance().server_now(), 1'800'000'110.0);
        // A stamp that is no time leaves the clock where it was.
        for (const char* body : {R"({"serverTime":1800000500})", R"({"serverTime":"bald"})"}) {
            server->route("GET", "/api/x", {200, body});
            wait_for([](ApiCallback cb) { Api::instance().api_get("/api/x", nullptr, cb); });
            QCOMPARE(Api::instance().server_now(), 1'800'000'110.0);
        }
    }

    // A 401 ends a session only if there was one. The same answer is therefore asked for twice,
    // first without a token and then with one.
    void unauthorized_with_token_clears_session_once()
    {
        Api& api = Api::instance();
        server->route("GET", "/api/me", {401, R"({"message":"Bitte neu anmelden"})"});
        QSignalSpy expired(&api, &Api::session_expired);
        ApiResult r = wait_for([&](ApiCallback cb) { api.api_get("/api/me", nullptr, cb); });
        QCOMPARE(r.status, 401);
        QCOMPARE(expired.count(), 0); // no token: only a failure

        api.save_token("old");
        // Starts the live channel so that the check below can see the lost session turn it off.
        api.start_live();
        r = wait_for([&](ApiCallback cb) { api.api_get("/api/me", nullptr, cb); });
        QCOMPARE(r.message, QString("Bitte neu anmelden"));
        QCOMPARE(expired.count(), 1);
        QCOMPARE(api.token, QString());
        QVERIFY(!api.live_wanted());
        // Reads the session file again, which shows that the refused token was removed there as
        // well and will not return at the next start.
        api.resolve({});
        QCOMPARE(api.token, QString());
    }

    void only_the_refused_token_is_cleared()
    {
        Api& api = Api::instance();
        QSignalSpy expired(&api, &Api::session_expired);
        // The last field holds the reply back until release is called, so the test can change the
        // token while the request is on its way.
        server->route("GET", "/api/me", ScriptedServer::Reply{401, "{}", 0, true});
        // A 401 for the old session arrives after a new login: the new token stays.
        api.save_token("old");
        api.api_get("/api/me", nullptr, {});
        QTRY_COMPARE(server->held(), 1);
        api.save_token("new");
        // This request went out with the old token, so its refusal says nothing about the one
        // saved since.
        server->release(0);
        QVERIFY(TestEnv::settle());
        QCOMPARE(expired.count(), 0);
        QCOMPARE(api.token, QString("new"));
        // Two requests refused together end the session once.
        api.api_get("/api/me", nullptr, {});
        api.api_get("/api/me", nullptr, {});
        QTRY_COMPARE(server->held(), 2);
        server->release(0);
        server->release(0);
        QTRY_COMPARE(expired.count(), 1);
        // The first signal is already there; settling gives the second refusal time to arrive, so
        // that a second signal would be counted.
        QVERIFY(TestEnv::settle());
        QCOMPARE(expired.count(), 1);
        QCOMPARE(api.token, QString());
    }

    // Both answers are held and then released in the opposite order of the calls. Each callback
    // must get the answer to its own request, whichever arrives first.
    void answers_in_the_other_order_reach_their_callers()
    {
        server->route("GET", "/api/first", ScriptedServer::Reply{200, R"({"n":1})", 0, true});
        server->route("GET", "/api/second", ScriptedServer::Reply{200, R"({"n":2})", 0, true});
        QList<int> order;
        Api::instance().api_get("/api/first", nullptr, [&](const ApiResult& r) { order << int(json::integer(r.data, "n")); });
        Api::instance().api_get("/api/second", nullptr, [&](const ApiResult& r) { order << int(json::integer(r.data, "n")); });
        QTRY_COMPARE(server->held(), 2);
        // The two requests may reach the server in either order, so the second is found by its
        // path and not by its place.
        const int second = server->requests[0].path == "/api/second" ? 0 : 1;
        server->release(second);
        QTRY_COMPARE(order.size(), 1);
        // The released reply has left the list of held ones, so the remaining one is now at 0,
        // whichever place it had before.
        server->release(0);
        QTRY_COMPARE(order, (QList<int>{2, 1}));
    }

    // What one test left on its way must not reach the next: after a reset
    // a late answer moves neither the clock nor anybody's callback.
    void an_answer_on_its_way_at_a_reset_reaches_nobody()
    {
        server->route("GET", "/api/late", ScriptedServer::Reply{200, R"({"serverTime":"2027-01-15T08:00:11Z"})", 0, true});
        bool called = false;
        Api::instance().api_get("/api/late", nullptr, [&](const ApiResult&) { called = true; });
        QTRY_COMPARE(server->held(), 1);
        QCOMPARE(Api::instance().requests_in_flight(), 1);
        TestEnv::reset_api();
        // Points the Api at this case's server again after the reset, so that the request that
        // follows can be answered.
        Api::instance().base_url = server->origin();
        server->release(0);
        // A request that still gets an answer shows the late one had its chance.
        server->route("GET", "/api/next", ScriptedServer::Reply{200, "{}"});
        bool next = false;
        Api::instance().api_get("/api/next", nullptr, [&](const ApiResult&) { next = true; });
        QTRY_VERIFY_WITH_TIMEOUT(next, TestEnv::NET_WAIT_MS);
        QVERIFY(TestEnv::settle());
        QVERIFY(!called);
        // The late answer carried 1'800'000'011. Had it been taken in, the server's time would be
        // 11 s ahead of the local clock.
        QCOMPARE(Api::instance().server_now(), TestEnv::now());
    }

    // The caller passed with the request bounds the life of its callback: once that object is
    // deleted, the answer is still read, but the callback no longer runs.
    void answer_for_destroyed_caller_is_dropped()
    {
        server->route("GET", "/api/x", ScriptedServer::Reply{200, R"({"serverTime":"2027-01-15T08:00:05Z"})", 0, true});
        auto* caller = new QObject;
        bool called = false;
        Api::instance().api_get("/api/x", caller, [&](const ApiResult&) { called = true; });
        QTRY_COMPARE(server->held(), 1);
        delete caller;
        server->release(0);
        // The clock still follows the answer even though nobody hears it.
        QTRY_COMPARE(Api::instance().server_now(), 1'800'000'005.0);
        // By now the clock has moved, so the answer has been handled and a callback would have had
        // its turn.
        QVERIFY(!called);
    }

    // ---- long answers ------------------------------------------------------------------

    void an_answer_beyond_the_limit_fails_and_says_so_data()
    {
        QTest::addColumn<int>("limit");
        QTest::addColumn<int>("size");
        QTest::addColumn<bool>("ok");
        QTest::newRow("beyond the limit") << 1000 << 5000 << false;
        // The limit itself is still allowed; only an answer longer than it fails.
        QTest::newRow("just at the limit") << 5000 << 5000 << true;
        QTest::newRow("far beyond it, as a flood") << 100'000 << 3'000'000 << false;
    }
    void an_answer_beyond_the_limit_fails_and_says_so()
    {
        QFETCH(int, limit);
        QFETCH(int, size);
        QFETCH(bool, ok);
        // An object of exactly `size` bytes.
        const QByteArray body = "{\"x\":\"" + QByteArray(size - 8, 'a') + "\"}";
        // The quotes, braces and name around the letters take eight bytes, so a size of 5000 means
        // 4992 letters. The exact length matters for the row that sits right at the limit.
        QCOMPARE(body.size(), size);
        server->route("GET", "/api/big", ScriptedServer::Reply{200, body});
        Api::instance().answer_limit = limit;
        QSignalSpy told(&Api::instance(), &Api::answer_too_large);
        const ApiResult r = wait_for([](ApiCallback cb) { Api::instance().api_get("/api/big", nullptr, cb); });
        QCOMPARE(r.ok, ok);
        QCOMPARE(told.count(), ok ? 0 : 1);
        if (ok) {
            QCOMPARE(r.status, 200);
            QCOMPARE(json::str(r.data, "x").size(), size - 8);
        } else {
            // The server did send 200, but the result is the one of a request without an answer,
            // with its own text in place of the network text.
            QCOMPARE(r.status, 0);
            QCOMPARE(r.message, Api::ANSWER_TOO_LARGE_TEXT());
            // The signal carries the same text as the result, so whoever listens to it can show
            // the reason even if the caller ignores the failure.
            QCOMPARE(told[0][0].toString(), Api::ANSWER_TOO_LARGE_TEXT());
            QVERIFY(r.data.is_object() && r.data.empty());
        }
    }

    // A long answer is read off the interface thread; a short one that
    // comes while it is read still waits for it, as it would have waited for
    // a parse in place.
    void a_long_answer_is_read_elsewhere_and_keeps_its_place()
    {
        // Each entry is 18 bytes, so the list comes to about 5.4 MB, far more than the short
        // answer it has to stay ahead of.
        QByteArray entries;
        for (int i = 0; i < 300'000; ++i)
            entries += R"({"a":1,"b":[2,3]},)";
        entries.chop(1);
        server->route("GET", "/api/long", ScriptedServer::Reply{200, R"({"n":1,"list":[)" + entries + "]}", 0, true});
        server->route("GET", "/api/short", ScriptedServer::Reply{200, R"({"n":2})", 0, true});
        QList<int> order;
        Api& api = Api::instance();
        api.api_get("/api/long", nullptr, [&](const ApiResult& r) {
            order << int(json::integer(r.data, "n"));
            QCOMPARE(json::arr(r.data, "list").size(), size_t(300'000));
        });
        api.api_get("/api/short", nullptr, [&](const ApiResult& r) { order << int(json::integer(r.data, "n")); });
        QTRY_COMPARE(server->held(), 2);
        const int long_one = server->requests[0].path == "/api/long" ? 0 : 1;
        server->release(long_one);
        // The short answer is released only once the long one has arrived and is being read. A
        // reader that finishes between two polls is covered by the second condition, which keeps
        // the wait from running out on a fast machine.
        QTRY_VERIFY_WITH_TIMEOUT(api.answer_reader().waiting() == 1 || !order.isEmpty(), TestEnv::NET_WAIT_MS);
        server->release(0);
        QTRY_COMPARE_WITH_TIMEOUT(order.size(), 2, TestEnv::NET_WAIT_MS);
        QCOMPARE(order, (QList<int>{1, 2}));
#if QT_CONFIG(thread)
        // With threads, no text above the inline size may have been parsed on this thread, which
        // shows that the long answer went elsewhere. A build without threads has no other place to
        // parse, so the check is left out there.
        QVERIFY(api.answer_reader().largest_parsed_here() <= JsonReader::INLINE_BYTES);
#endif
        QCOMPARE(api.requests_in_flight(), 0);
    }

    // The body is about 8 MB, to keep its parse running long enough for the reset to fall in the
    // middle of it.
    void a_long_answer_being_read_at_a_reset_reaches_nobody()
    {
        QByteArray entries;
        for (int i = 0; i < 1'000'000; ++i)
            entries += R"({"a":1},)";
        entries.chop(1);
        const QByteArray body = R"({"serverTime":"2027-01-15T08:00:11Z","list":[)" + entries + "]}";
        server->route("GET", "/api/long", ScriptedServer::Reply{200, body});
        bool called = false;
        Api::instance().api_get("/api/long", nullptr, [&](const ApiResult&) { called = true; });
        QTRY_VERIFY_WITH_TIMEOUT(Api::instance().answer_reader().waiting() == 1 || called, TestEnv::NET_WAIT_MS);
        // If the parse wins the race, the case would prove nothing, so it fails with a reason
        // instead of passing by luck.
        QVERIFY2(!called, "the answer was read before the test could reset");
        TestEnv::reset_api();
        Api::instance().base_url = server->origin();
        // The reader works its texts in order: once the next long one is
        // there, the first one's parse is over, and it went nowhere.
        bool next = false;
        Api::instance().api_get("/api/long", nullptr, [&](const ApiResult&) { next = true; });
        QTRY_VERIFY_WITH_TIMEOUT(next, TestEnv::NET_WAIT_MS);
        QVERIFY(TestEnv::settle());
        QVERIFY(!called);
    }

    // The first message is too long to be parsed inline, the other two are not. Without a common
    // queue the short ones would overtake it.
    void a_long_live_message_keeps_its_place()
    {
        Api& api = Api::instance();
        FrameClock& clock = FrameClock::instance();
        api.save_token("tok");
        QSignalSpy events(&api, &Api::live_event);
        api.start_live();
        QTRY_VERIFY(api.live_open());
        const auto message = [](const char* type, qsizetype padding) {
            return QStringLiteral(R"({"type":"%1","pad":"%2"})").arg(QLatin1String(type), QString(padding, 'p'));
        };
        server->ws_send(message("long", 4 * JsonReader::INLINE_BYTES));
        server->ws_send(message("short", 10));
        server->ws_send(message("last", 10));
        // Live messages are handed out by frames, so each poll advances the clock by one frame
        // before it counts. Waiting alone would not deliver them, as nothing else moves the clock
        // here.
        QTRY_VERIFY_WITH_TIMEOUT((clock.advance(0.016), events.count() == 3), TestEnv::NET_WAIT_MS);
        QStringList types;
        for (const QList<QVariant>& e : events)
            types << json::str(e[0].value<Json>(), "type");
        QCOMPARE(types, (QStringList{"long", "short", "last"}));
        // The whole padding has to arrive, so the message was neither cut nor replaced on its way
        // through the reader.
        QCOMPARE(json::str(events[0][0].value<Json>(), "pad").size(), 4 * JsonReader::INLINE_BYTES);
    }

    // Beyond the limit a live message is not taken in: the channel closes
    // and is opened again as after any close.
    void a_live_message_beyond_the_limit_closes_the_channel()
    {
        Api& api = Api::instance();
        // The limit for answers holds for live messages too. It is set before the channel opens,
        // so it applies from the first message on.
        api.answer_limit = 100'000;
        api.save_token("tok");
        QSignalSpy events(&api, &Api::live_event);
        api.start_live();
        QTRY_VERIFY(api.live_open());
        server->ws_send(QStringLiteral(R"({"type":"fleet","pad":"%1"})").arg(QString(200'000, 'p')));
        QTRY_VERIFY_WITH_TIMEOUT(!api.live_open(), TestEnv::NET_WAIT_MS);
        FrameClock::instance().advance(0.016);
        QCOMPARE(events.count(), 0);
        // The channel is closed but still wanted, and that is what makes the Api open it again
        // later.
        QVERIFY(api.live_wanted());
    }

    void live_channel_delivers_objects_and_reconnects()
    {
        Api& api = Api::instance();
        FrameClock& clock = FrameClock::instance();
        api.start_live(); // no token: nothing opens
        clock.advance(0.1);
        QVERIFY(TestEnv::settle());
        // Wanting a live channel is not enough: without a token no connection is even tried,
        // however far the clock moves.
        QCOMPARE(server->ws_urls.size(), 0);
        api.stop_live();

        api.save_token("a b&c");
        QSignalSpy events(&api, &Api::live_event);
        api.start_live();
        QTRY_COMPARE(server->ws_clients(), 1);
        // The token is percent-encoded in the address. Left as it is, its "&" would end the token
        // after "a b" and begin another parameter.
        QCOMPARE(server->ws_urls.last(), server->ws_origin() + "/ws?token=a%20b%26c");
        QTRY_VERIFY(api.live_open());

        server->ws_send(R"({"type":"fleet"})");
        server->ws_send("[1,2]");
        server->ws_send("not json");
        server->ws_send(QString::fromLatin1("{\"type\":\"deep\",\"x\":" + deep_array() + "}"));
        server->ws_send(R"({"type":"message","title":"Hallo"})");
        // Of the five messages two are delivered. The array, the text that is no JSON and the one
        // nested too deep are dropped without a signal, and the channel stays open for the message
        // after them.
        QTRY_VERIFY_WITH_TIMEOUT((clock.advance(0.016), events.count() == 2), TestEnv::NET_WAIT_MS);
        QCOMPARE(json::str(events[0][0].value<Json>(), "type"), QString("fleet"));
        QCOMPARE(json::str(events[1][0].value<Json>(), "title"), QString("Hallo"));

        server->ws_close_all();
        QTRY_VERIFY(!api.live_open());
        // Closed: a reconnection is planned 5 s ahead, not earlier.
        clock.advance(0.016);
        // The steps add up to about 4.9 s, just short of the reconnect; the 0.2 s further down
        // carry the clock past 5 s.
        clock.advance(4.9);
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->ws_urls.size(), 1);
        clock.advance(0.2);
        QTRY_COMPARE(server->ws_urls.size(), 2);
        QTRY_COMPARE(server->ws_clients(), 1);

        api.stop_live();
        QTRY_COMPARE(server->ws_clients(), 0);
        // Twenty seconds would be enough for several reconnects, so an unchanged number of
        // addresses shows that stopping also cancels what was planned.
        clock.advance(10.0);
        clock.advance(10.0);
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->ws_urls.size(), 2);
    }

    // An open channel must not keep the frame loop awake, yet a message has to be delivered
    // without anybody advancing the clock. The arrival itself therefore has to ask for a frame.
    void open_live_channel_lets_frames_sleep_and_still_delivers_at_once()
    {
        Api& api = Api::instance();
        FrameClock& clock = FrameClock::instance();
        QSignalSpy events(&api, &Api::live_event);
        api.save_token("tok");
        api.start_live();
        QTRY_VERIFY(api.live_open());
        QVERIFY(!clock.frames_wanted());

        // On real time now: no advance by the test, the arrival asks for a frame.
        clock.start();
        server->ws_send(R"({"type":"fleet"})");
        server->ws_send(R"({"type":"message"})");
        QTRY_COMPARE(events.count(), 2);
        QCOMPARE(json::str(events[1][0].value<Json>(), "type"), QString("message"));
        // Once both messages are delivered no more frames are wanted, and the loop goes back to
        // sleep.
        QTRY_VERIFY(!clock.frames_running());
        clock.stop();
    }

    void live_channel_retries_after_a_handshake_that_does_not_complete_data()
    {
        QTest::addColumn<int>("handshake");
        QTest::newRow("wrong accept key") << int(ScriptedServer::Handshake::WrongAccept);
        QTest::newRow("101 without upgrade headers") << int(ScriptedServer::Handshake::NoUpgrade);
        QTest::newRow("no answer") << int(ScriptedServer::Handshake::Silent);
    }
    // Whatever goes wrong in the handshake, there must be exactly one further attempt, and not
    // before the wait for a reconnect is over. The rows differ in when that wait begins: soon
    // after a botched answer, or at the handshake limit when none comes.
    void live_channel_retries_after_a_handshake_that_does_not_complete()
    {
        QFETCH(int, handshake);
        Api& api = Api::instance();
        FrameClock& clock = FrameClock::instance();
        server->set_ws_handshake(ScriptedServer::Handshake(handshake));
        api.save_token("tok");
        api.start_live();
        QTRY_COMPARE(server->ws_attempts, 1);
        // A botched answer is refused at once; no answer keeps the attempt
        // on its way until the handshake limit.
        if (ScriptedServer::Handshake(handshake) != ScriptedServer::Handshake::Silent)
            QTRY_VERIFY_WITH_TIMEOUT(!api.live_connecting(), TestEnv::NET_WAIT_MS);
        QVERIFY(!api.live_open());
        const double began = clock.monotonic();
        clock.advance(4.9);
        QTest::qWait(200);
        // At 4.9 s no row may have tried again: the botched ones are still waiting for their
        // reconnect, and the silent one has not yet been given up.
        QCOMPARE(server->ws_attempts, 1);

        // At the latest 5 s to give the handshake up, then the 5 s of every reconnect.
        server->set_ws_handshake(ScriptedServer::Handshake::Normal);
        // Covers the slowest row, 5 s for the handshake and 5 s for the reconnect. The clock moves
        // in small steps with real waits between them, so that the sockets can act on each stage
        // before the next one is due.
        while (clock.monotonic() - began < 10.05) {
            clock.advance(0.1);
            QTest::qWait(20);
        }
        QTRY_COMPARE_WITH_TIMEOUT(server->ws_attempts, 2, TestEnv::NET_WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(api.live_open(), TestEnv::NET_WAIT_MS);
        // A channel that is open is not given up by the handshake limit.
        clock.advance(6.0);
        QTest::qWait(200);
        // Six seconds are more than the handshake limit, so a limit left running after a
        // successful handshake would have closed the channel by now.
        QVERIFY(api.live_open());
        QCOMPARE(server->ws_attempts, 2);
    }
};

QTEST_MAIN(ApiTest)
#include "api_test.moc"
