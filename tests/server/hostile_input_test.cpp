// The stand-in server against request bodies no client of ours sends: it
// answers them and goes on answering.

#include "http/game_server.h"

#include "base/json.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSignalSpy>
#include <QTest>

#include <memory>

using namespace standin;

// Sends login bodies nested 100,000 levels deep to a real GameServer on the loopback interface and
// expects a 400 with a message, then registers an account on that same server to show that it
// still works. Qt Test runs init() and cleanup() around each data row, so every row gets a server
// of its own and the address registered afterwards is new each time.
class HostileInputTest : public QObject {
    Q_OBJECT

    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;

    int post(const QString& path, const QByteArray& body, Json* answer = nullptr)
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
        QNetworkReply* reply = net->post(request, body);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // wait() runs the event loop until the reply ends or ten seconds pass. Without an answer
        // there is no status attribute, so toInt() gives 0 and the caller's comparison fails.
        if (!reply->isFinished())
            done.wait(10000);
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (answer)
            *answer = json::parse(reply->readAll());
        reply->deleteLater();
        return status;
    }

private slots:
    void init()
    {
        GameServer::Config config;
        config.password_iterations = 1000;
        config.clock = [] { return 1'800'000'000.0; };
        server = std::make_unique<GameServer>(config);
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
    }
    void cleanup()
    {
        // The client goes first, while the server it talks to still exists.
        net.reset();
        server.reset();
    }

    void deeply_nested_bodies_are_refused_and_the_server_goes_on_data()
    {
        QTest::addColumn<QByteArray>("body");
        const int depth = 100000; // 200 KB of brackets
        const QByteArray deep = QByteArray(depth, '[') + QByteArray(depth, ']');
        QTest::newRow("deep array") << deep;
        // The key after the deep value made the parser copy it, recursively.
        QTest::newRow("deep value before another key")
            << "{\"email\":" + deep + ",\"password\":\"geheim123\"}";
        // The openings, the 1 and the closing braces make 500,000 + 1 + 100,000 = 600,001 bytes of
        // balanced JSON.
        QTest::newRow("deep objects") << QByteArray("{\"a\":").repeated(depth) + "1" + QByteArray(depth, '}');
    }
    void deeply_nested_bodies_are_refused_and_the_server_goes_on()
    {
        QFETCH(QByteArray, body);
        Json answer;
        QCOMPARE(post(QStringLiteral("/api/auth/login"), body, &answer), 400);
        QVERIFY(!json::str(answer, "message").isEmpty());

        const QByteArray account = R"({"email":"neu@example.org","password":"geheim123"})";
        QCOMPARE(post(QStringLiteral("/api/auth/register"), account, &answer), 200);
        QVERIFY(!json::str(answer, "token").isEmpty());
    }
};

QTEST_GUILESS_MAIN(HostileInputTest)
#include "hostile_input_test.moc"
