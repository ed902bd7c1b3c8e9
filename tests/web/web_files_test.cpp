// The stand-in serving the browser build under /spielen/: content types,
// gzip (pre-compressed or packed on the way), revalidation, and nothing
// outside the folder, over real HTTP on loopback.

#include "http/game_server.h"
#include "http/web_files.h"
#include "server_options.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace standin;

namespace {

struct Fetched {
    int status = 0;
    QByteArray body;
    QByteArray type;
    QByteArray encoding;
    QByteArray etag;
    QByteArray location;
};

// Unpacks with the gzip program, so the server's packing is checked against an independent reader.
// Failures come back as text, which then shows up in the failed comparison.
QByteArray gunzip(const QByteArray& gz)
{
    QProcess p;
    p.start(QStringLiteral("gzip"), {QStringLiteral("-dc")});
    if (!p.waitForStarted(30'000))
        return "gzip did not start";
    p.write(gz);
    // gzip reads until its input ends; without closing the channel it would keep waiting and the
    // call below would run into its timeout.
    p.closeWriteChannel();
    p.waitForFinished(30'000);
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
        return "gzip refused: " + p.readAllStandardError();
    return p.readAllStandardOutput();
}

// A failed QVERIFY returns from this helper alone, though it marks the running test as failed. The
// file is closed, and so flushed, when the function returns.
void write_file(const QString& path, const QByteArray& data)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(data);
}

// Large enough that compression shows, varied enough that it is no trick.
QByteArray sample_script()
{
    // The factor runs through changing values, 0, 919, 838 and so on, so the lines are alike but
    // not equal.
    QByteArray out;
    for (int i = 0; i < 4000; ++i)
        out += "function f" + QByteArray::number(i) + "(a) { return a * " + QByteArray::number(i * 7919 % 1000) + "; }\n";
    return out;
}

} // namespace

class WebFilesTest : public QObject {
    Q_OBJECT

    QTemporaryDir dir;
    // Set in initTestCase to a folder inside the temporary one, which leaves room beside it for a
    // file that must not be served.
    QString web;
    std::unique_ptr<GameServer> server;
    std::unique_ptr<QNetworkAccessManager> net;
    QByteArray script = sample_script();
    // Filled in initTestCase and kept, so that bodies can be compared with it later.
    QByteArray wasm;

    // Setting Accept-Encoding by hand keeps the network manager from
    // unpacking the answer itself: the test sees the bytes on the wire.
    Fetched fetch(const QString& path, const QByteArray& accept = {}, const QByteArray& if_none_match = {},
                  const QByteArray& method = "GET")
    {
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server->port()).arg(path)));
        // The header is set even when the caller names no encoding; left out, the network manager
        // would add its own and unpack the answer.
        request.setRawHeader("Accept-Encoding", accept.isEmpty() ? QByteArray("identity") : accept);
        if (!if_none_match.isEmpty())
            request.setRawHeader("If-None-Match", if_none_match);
        // Redirects are left to the caller, so a 301 and its Location can be seen instead of the
        // page behind them.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
        QNetworkReply* reply = net->sendCustomRequest(request, method);
        QSignalSpy done(reply, &QNetworkReply::finished);
        // If the reply had already finished, the spy would have missed the signal and waited the
        // full 30 seconds for nothing.
        if (!reply->isFinished())
            done.wait(30'000);
        Fetched f;
        // Without an HTTP answer the attribute is empty and the status becomes 0, which matches
        // none of the expected codes.
        f.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        f.body = reply->readAll();
        f.type = reply->rawHeader("Content-Type");
        f.encoding = reply->rawHeader("Content-Encoding");
        f.etag = reply->rawHeader("ETag");
        f.location = reply->rawHeader("Location");
        reply->deleteLater();
        return f;
    }

    // A request as written, without a client that tidies the path first.
    // The server runs on this thread, so the socket is read by its signals.
    QByteArray raw_get(const QByteArray& target)
    {
        QTcpSocket s;
        // Both spies exist before the connection is started, so no signal can slip past them.
        QSignalSpy connected(&s, &QTcpSocket::connected);
        QSignalSpy arrived(&s, &QTcpSocket::readyRead);
        s.connectToHost(QStringLiteral("127.0.0.1"), server->port());
        if (!connected.wait(30'000))
            return {};
        s.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
        QByteArray all;
        QDeadlineTimer deadline(30'000);
        while (!deadline.hasExpired()) {
            // Reading comes before the check of the connection state below, so bytes that arrived
            // together with the close are still collected.
            all += s.readAll();
            const qsizetype head_end = all.indexOf("\r\n\r\n");
            if (head_end >= 0) {
                const QRegularExpressionMatch m =
                    QRegularExpression(QStringLiteral("\r\nContent-Length: *(\\d+)"), QRegularExpression::CaseInsensitiveOption)
                        .match(QString::fromLatin1(all.left(head_end)));
                // The body starts 4 bytes after head_end, behind the blank line. With head_end at
                // 100 and a Content-Length of 20 the answer is complete at 124 bytes.
                if (m.hasMatch() && all.size() - head_end - 4 >= m.captured(1).toLongLong())
                    break;
            }
            if (s.state() != QAbstractSocket::ConnectedState)
                break;
            // Waits at most a second at a time, running the event loop in which the server works;
            // the deadline bounds the whole loop.
            arrived.wait(1000);
        }
        return all;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        web = dir.filePath(QStringLiteral("web"));
        QVERIFY(QDir().mkpath(web));
        // Mixes runs of zeros with a short repeating pattern, so the data packs well. The content
        // is no real module, as the server is only asked to deliver it.
        for (int i = 0; i < 20000; ++i)
            wasm.append(char(i % 251 < 120 ? 0 : i % 7));
        write_file(web + QStringLiteral("/index.html"), "<!doctype html><title>Quelvarn</title>");
        write_file(web + QStringLiteral("/app.js"), script);
        write_file(web + QStringLiteral("/app.wasm"), wasm);
        write_file(web + QStringLiteral("/logo.png"), QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(3000, 'x'));
        // Lies beside the web folder, and the link made next points to it from inside. Its text is
        // what the tests look for in answers that must not contain it.
        write_file(dir.filePath(QStringLiteral("secret.txt")), "not for the browser");
        QFile::link(dir.filePath(QStringLiteral("secret.txt")), web + QStringLiteral("/escape.txt"));

        GameServer::Config config;
        config.password_iterations = 1;
        config.web_folder = web;
        server = std::make_unique<GameServer>(config);
        // No fixed port is asked for; requests read the actual one from server->port(), so
        // parallel runs do not collide.
        QVERIFY(server->listen_local(0));
        net = std::make_unique<QNetworkAccessManager>();
    }

    void cleanupTestCase()
    {
        // The client goes first, so its open connections are closed while the server still exists.
        net.reset();
        server.reset();
    }

    void each_kind_comes_with_its_content_type_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QByteArray>("type");
        // An address ending in a slash stands for the index.html in that folder.
        QTest::newRow("the page itself") << "/spielen/" << QByteArray("text/html; charset=utf-8");
        QTest::newRow("the page by name") << "/spielen/index.html" << QByteArray("text/html; charset=utf-8");
        QTest::newRow("script") << "/spielen/app.js" << QByteArray("text/javascript; charset=utf-8");
        QTest::newRow("wasm") << "/spielen/app.wasm" << QByteArray("application/wasm");
        QTest::newRow("picture") << "/spielen/logo.png" << QByteArray("image/png");
    }
    void each_kind_comes_with_its_content_type()
    {
        QFETCH(QString, path);
        QFETCH(QByteArray, type);
        const Fetched f = fetch(path);
        QCOMPARE(f.status, 200);
        QCOMPARE(f.type, type);
        QVERIFY(f.encoding.isEmpty());
        // mid(8) drops "/spielen", so "/spielen/app.js" becomes "/app.js" below the web folder.
        QFile file(web + (path.endsWith(QLatin1Char('/')) ? QStringLiteral("/index.html") : path.mid(8)));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(f.body, file.readAll());
    }

    void gzip_is_packed_on_the_way_when_the_browser_takes_it_data()
    {
        QTest::addColumn<QByteArray>("accept");
        QTest::addColumn<bool>("packed");
        QTest::newRow("browser's usual list") << QByteArray("gzip, deflate, br") << true;
        // Any weight above zero counts as acceptance, even when another encoding is preferred.
        QTest::newRow("with a weight") << QByteArray("br;q=1.0, gzip;q=0.5") << true;
        // In HTTP a weight of 0 means the encoding is not acceptable, so finding the word gzip in
        // the header is not enough.
        QTest::newRow("gzip refused") << QByteArray("gzip;q=0, br") << false;
        QTest::newRow("wildcard") << QByteArray("*") << true;
        // The entry naming gzip outweighs the wildcard, although the wildcard stands first.
        QTest::newRow("refused despite a wildcard") << QByteArray("*, gzip;q=0") << false;
        QTest::newRow("identity only") << QByteArray("identity") << false;
    }
    void gzip_is_packed_on_the_way_when_the_browser_takes_it()
    {
        QFETCH(QByteArray, accept);
        QFETCH(bool, packed);
        const Fetched f = fetch(QStringLiteral("/spielen/app.js"), accept);
        QCOMPARE(f.status, 200);
        QCOMPARE(f.type, QByteArray("text/javascript; charset=utf-8"));
        if (!packed) {
            QVERIFY(f.encoding.isEmpty());
            QCOMPARE(f.body, script);
            return;
        }
        QCOMPARE(f.encoding, QByteArray("gzip"));
        // The size check shows that the body really shrank; unpacking it then shows that nothing
        // was lost.
        QVERIFY2(f.body.size() < script.size() / 3, qPrintable(QString::number(f.body.size())));
        QCOMPARE(gunzip(f.body), script);
    }

    void a_precompressed_file_beside_it_is_sent_as_it_lies()
    {
        const QByteArray gz = WebFiles::gzip(wasm);
        write_file(web + QStringLiteral("/app.wasm.gz"), gz);
        const Fetched f = fetch(QStringLiteral("/spielen/app.wasm"), "gzip");
        // Removed before the checks, because a failing QCOMPARE leaves the function at once and
        // the packed file would stay for later tests.
        QFile::remove(web + QStringLiteral("/app.wasm.gz"));
        QCOMPARE(f.status, 200);
        QCOMPARE(f.type, QByteArray("application/wasm"));
        QCOMPARE(f.encoding, QByteArray("gzip"));
        QCOMPARE(f.body, gz);
        QCOMPARE(gunzip(f.body), wasm);
    }

    void a_stale_precompressed_file_is_passed_over()
    {
        // Left from an earlier build: older than the file it was packed from.
        const QString js = web + QStringLiteral("/stale.js");
        write_file(js + QStringLiteral(".gz"), WebFiles::gzip("old build"));
        QFile gz(js + QStringLiteral(".gz"));
        // ReadWrite keeps the content, where WriteOnly alone would empty the file. The time can be
        // changed only while the file is open.
        QVERIFY(gz.open(QIODevice::ReadWrite));
        // A whole hour makes the order of the two files clear even on file systems with coarse
        // time stamps.
        QVERIFY(gz.setFileTime(QDateTime::currentDateTime().addSecs(-3600), QFileDevice::FileModificationTime));
        gz.close();
        write_file(js, "new build");
        const Fetched f = fetch(QStringLiteral("/spielen/stale.js"), "gzip");
        // The answer is still packed, but from the current file: passing over the old .gz must not
        // mean falling back to it or to plain bytes.
        QCOMPARE(f.encoding, QByteArray("gzip"));
        QCOMPARE(gunzip(f.body), QByteArray("new build"));
    }

    void pictures_are_not_packed_again()
    {
        const Fetched f = fetch(QStringLiteral("/spielen/logo.png"), "gzip");
        QCOMPARE(f.status, 200);
        // The file is mostly one repeated letter and would pack very well, so its kind decides
        // here and not the possible gain.
        QVERIFY(f.encoding.isEmpty());
    }

    void a_reload_with_the_tag_fetches_nothing()
    {
        const Fetched first = fetch(QStringLiteral("/spielen/app.js"), "gzip");
        QVERIFY(!first.etag.isEmpty());
        const Fetched again = fetch(QStringLiteral("/spielen/app.js"), "gzip", first.etag);
        // 304 tells the browser to use its own copy, so the answer carries no body.
        QCOMPARE(again.status, 304);
        QVERIFY(again.body.isEmpty());
        // The packed and the plain answer are different bytes, so different tags.
        const Fetched plain = fetch(QStringLiteral("/spielen/app.js"), {}, first.etag);
        QCOMPARE(plain.status, 200);
        QCOMPARE(plain.body, script);
    }

    void the_bare_address_leads_to_the_folder()
    {
        const Fetched f = fetch(QStringLiteral("/spielen"));
        QCOMPARE(f.status, 301);
        // The closing slash matters for relative links: from /spielen/ a link to app.js leads to
        // /spielen/app.js, from /spielen it would lead to /app.js.
        QCOMPARE(f.location, QByteArray("/spielen/"));
    }

    void nothing_outside_the_folder_is_served_data()
    {
        QTest::addColumn<QByteArray>("target");
        QTest::newRow("dot-dot") << QByteArray("/spielen/../secret.txt");
        // %2e is an encoded dot, so this is the row above in another spelling and must be judged
        // after decoding.
        QTest::newRow("encoded dot-dot") << QByteArray("/spielen/%2e%2e/secret.txt");
        // The name itself lies inside the folder; only following the link shows that the file does
        // not.
        QTest::newRow("link out of the folder") << QByteArray("/spielen/escape.txt");
        QTest::newRow("missing file") << QByteArray("/spielen/nothing.js");
        QTest::newRow("sub folder without page") << QByteArray("/spielen/sub/");
    }
    void nothing_outside_the_folder_is_served()
    {
        QFETCH(QByteArray, target);
        // Sent over the bare socket, since a usual client would resolve the dots before sending
        // and the server would never see them.
        const QByteArray answer = raw_get(target);
        QVERIFY2(answer.startsWith("HTTP/1.1 404"), answer.left(200).constData());
        QVERIFY(!answer.contains("not for the browser"));
    }

    void only_get_is_answered()
    {
        const Fetched f = fetch(QStringLiteral("/spielen/app.js"), {}, {}, "POST");
        // 405 says that the address exists but not for this method, unlike the 404 for a missing
        // file.
        QCOMPARE(f.status, 405);
    }

    void without_a_folder_the_page_is_missing_and_the_api_stays()
    {
        // Built without a config, so no web folder is set.
        GameServer bare;
        QVERIFY(bare.listen_local(0));
        QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:%1/spielen/").arg(bare.port())));
        QNetworkReply* page = net->get(request);
        QSignalSpy page_done(page, &QNetworkReply::finished);
        QVERIFY(page->isFinished() || page_done.wait(30'000));
        QCOMPARE(page->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 404);
        page->deleteLater();
        // Without a token the API refuses, in its own words: it is still there.
        QNetworkReply* api = net->get(QNetworkRequest(QUrl(QStringLiteral("http://127.0.0.1:%1/api/universes").arg(bare.port()))));
        QSignalSpy api_done(api, &QNetworkReply::finished);
        QVERIFY(api->isFinished() || api_done.wait(30'000));
        QCOMPARE(api->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 401);
        // This field shows that the API itself wrote the refusal.
        QVERIFY(api->readAll().contains("serverTime"));
        api->deleteLater();
    }

    void the_option_wants_a_folder()
    {
        // The list begins with the program name, as a command line does, and the options follow.
        const ServerOptions ok = parse_server_options({QStringLiteral("quelvarn-server"), QStringLiteral("--web"), web});
        QVERIFY2(ok.error.isEmpty(), qPrintable(ok.error));
        QCOMPARE(ok.web_folder, web);
        // This folder was never created, so the parser has to look at the disk and report an error
        // instead of accepting any path.
        const ServerOptions bad = parse_server_options(
            {QStringLiteral("quelvarn-server"), QStringLiteral("--web"), dir.filePath(QStringLiteral("none"))});
        QVERIFY(!bad.error.isEmpty());
    }
};

// Needs no display: this macro creates just a QCoreApplication, which is enough for the event
// loop, sockets and processes.
QTEST_GUILESS_MAIN(WebFilesTest)
#include "web_files_test.moc"
