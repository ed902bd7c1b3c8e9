// The live channel under faults, against the real stand-in server: closed or
// dropped by the server, binary frames, text that is no JSON, ten megabytes
// at once, and the server restarted on the same port. Whatever comes, the
// client does not crash, says nothing about the fault itself, leaves the
// state it holds as it was, keeps delivering the events that follow, and
// has the channel open again within about five seconds of the server being
// there again. The clock is the test's: five seconds are five seconds of
// FrameClock time, not of waiting. The clock stands still while loopback
// work is on its way (a request, a handshake), which takes real time: a
// loaded machine then takes longer, but the client's own five seconds stay
// five.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "test_env.h"
#include "ui/overlay.h"

#include <QLabel>
#include <QSignalSpy>
#include <QWebSocket>
#include <QtTest>

#include <functional>
#include <memory>

namespace {

const QString EMAIL = QStringLiteral("funk@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
const QString PLAYER = QStringLiteral("Funkerin");
constexpr double STEP = 0.05; // seconds of frame time per step
// How long after the server is back the channel may take: its retry
// period, and a little for the handshake on loopback.
constexpr double BACK_WITHIN = Api::WS_RETRY_SECONDS + 0.3;

// One frame step, then the loopback work it set off, before the clock moves again.
void step()
{
    FrameClock::instance().advance(STEP);
    QCoreApplication::processEvents();
    TestEnv::settle();
}

// Moves the client's clock in frame steps until `done` holds or `seconds`
// have passed on it; gives the seconds it took, or -1.
double frames_until(const std::function<bool()>& done, double seconds)
{
    FrameClock& clock = FrameClock::instance();
    const double began = clock.monotonic();
    while (clock.monotonic() - began < seconds) {
        if (done())
            return clock.monotonic() - began;
        step();
    }
    return done() ? clock.monotonic() - began : -1.0;
}

// Frame steps until `done` holds, for what takes real time (a message of
// megabytes on its way), with a generous ceiling of real time.
bool steps_until(const std::function<bool()>& done)
{
    return QTest::qWaitFor([&] { return done() || (step(), done()); }, TestEnv::NET_WAIT_MS);
}

// The server's ends of the live connections.
QList<QWebSocket*> live_sockets(GameServer& server) { return server.findChildren<QWebSocket*>(); }

void send_text(GameServer& server, const QString& text)
{
    for (QWebSocket* s : live_sockets(server))
        s->sendTextMessage(text);
}

QByteArray mega_text(qsizetype bytes) { return QByteArray(bytes, 'x'); }

} // namespace

class LiveFaultsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<GameServer> server;
    std::unique_ptr<Root> root;
    int account = 0;
    int home = 0;
    quint16 port = 0;

    // A server on `port` (0: any) whose clock is the test's.
    std::unique_ptr<GameServer> start_server(quint16 on);

    // The held state and the screen's texts, which no fault may change.
    QString shown() const;

    // A valid event after the fault still reaches the store: it refreshes.
    void still_delivers();

private slots:
    void init();
    void cleanup();
    void a_fault_on_the_live_channel_changes_nothing_data();
    void a_fault_on_the_live_channel_changes_nothing();
    void the_channel_is_back_within_five_seconds_of_a_restarted_server();
    void a_restarted_server_that_forgot_the_session_ends_at_the_login();
};

std::unique_ptr<GameServer> LiveFaultsTest::start_server(quint16 on)
{
    GameServer::Config config;
    config.password_iterations = 1000;
    config.clock = [] { return TestEnv::now(); };
    auto s = std::make_unique<GameServer>(config);
    return s->listen_local(on) ? std::move(s) : nullptr;
}

QString LiveFaultsTest::shown() const
{
    QStringList out{QString::fromStdString(Game::instance().state.dump())};
    if (root->current())
        for (const QLabel* l : root->current()->findChildren<QLabel*>())
            if (l->isVisibleTo(root->current()))
                out << l->text();
    out.sort();
    return out.join(QLatin1Char('\n'));
}

void LiveFaultsTest::still_delivers()
{
    QSignalSpy changed(&Game::instance(), &Game::changed);
    send_text(*server, QStringLiteral(R"({"type":"fleet"})"));
    QVERIFY2(steps_until([&] { return changed.count() > 0; }), "no refresh after a fleet event");
}

void LiveFaultsTest::init()
{
    TestEnv::reset_api();
    Game::instance().reset();
    Overlay::instance().reset();
    server = start_server(0);
    QVERIFY(server);
    port = server->port();
    QVERIFY(!server->accounts().register_account(EMAIL, PASSWORD, &account));
    QVERIFY(!server->world().join(account, standin::World::MAIN_UNIVERSE, PLAYER, &home));
    Api& api = Api::instance();
    api.base_url = QStringLiteral("http://127.0.0.1:%1").arg(port);
    api.ws_url = QStringLiteral("ws://127.0.0.1:%1/ws").arg(port);
    api.save_token(server->accounts().issue_token(account));
    root = std::make_unique<Root>();
    root->resize(540, 960);
    root->show();
    root->begin();
    QVERIFY(frames_until([&] { return root->current_name() == QLatin1String("shell") && Game::instance().has_state()
                                      && api.live_open() && server->live_connections() == 1; },
                         5.0) >= 0);
    // Whatever the start had to say has faded.
    QVERIFY(frames_until([] { return Overlay::instance().toasts().isEmpty(); }, 10.0) >= 0);
}

void LiveFaultsTest::cleanup()
{
    Overlay::instance().close_all();
    Overlay::instance().set_host(nullptr);
    root.reset();
    Game::instance().reset();
    Api::instance().reset();
    server.reset();
}

void LiveFaultsTest::a_fault_on_the_live_channel_changes_nothing_data()
{
    QTest::addColumn<QString>("fault");
    // What the client may say: only a readable event's own toast.
    QTest::addColumn<QString>("toast");
    QTest::newRow("closed by the server") << "close" << "";
    QTest::newRow("dropped without a close frame") << "abort" << "";
    QTest::newRow("binary frame holding an event") << "binary event" << "Funkspruch";
    QTest::newRow("binary frame of bytes") << "binary bytes" << "";
    QTest::newRow("text that is no JSON") << "not json" << "";
    QTest::newRow("10 MB of text") << "10 MB text" << "";
    QTest::newRow("10 MB event") << "10 MB event" << "";
    QTest::newRow("10 MB message title") << "10 MB title" << "10 MB";
}

void LiveFaultsTest::a_fault_on_the_live_channel_changes_nothing()
{
    QFETCH(QString, fault);
    QFETCH(QString, toast);
    Api& api = Api::instance();
    const QString before = shown();
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    QSignalSpy expired(&api, &Api::session_expired);
    const QByteArray mega = mega_text(10 << 20);

    const double cpu_before = TestEnv::thread_seconds();
    if (fault == QLatin1String("close")) {
        for (QWebSocket* s : live_sockets(*server))
            s->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Wartung"));
    } else if (fault == QLatin1String("abort")) {
        for (QWebSocket* s : live_sockets(*server))
            s->abort();
    } else if (fault == QLatin1String("binary event")) {
        // A message of the kind the store toasts, but as a binary frame.
        for (QWebSocket* s : live_sockets(*server))
            s->sendBinaryMessage(R"({"type":"message","title":"Funkspruch"})");
    } else if (fault == QLatin1String("binary bytes")) {
        for (QWebSocket* s : live_sockets(*server))
            s->sendBinaryMessage(QByteArray("\x00\xff\xfe{\x80\"type\"", 11));
    } else if (fault == QLatin1String("not json")) {
        for (const char* text : {"<html><body>502</body></html>", "[1,2,3]", "null", "{\"type\":", "\"message\""})
            send_text(*server, QString::fromLatin1(text));
    } else if (fault == QLatin1String("10 MB text")) {
        send_text(*server, QString::fromLatin1(mega));
    } else if (fault == QLatin1String("10 MB event")) {
        // Readable, of a kind that makes no toast, with a huge field.
        send_text(*server, QStringLiteral(R"({"type":"fleet","pad":")") + QString::fromLatin1(mega) +
                               QStringLiteral("\"}"));
    } else if (fault == QLatin1String("10 MB title")) {
        send_text(*server, QStringLiteral(R"({"type":"message","title":")") + QString::fromLatin1(mega) +
                               QStringLiteral("\"}"));
    }

    if (fault == QLatin1String("close") || fault == QLatin1String("abort")) {
        QVERIFY(steps_until([&] { return !api.live_open(); }));
        // The server never left: the channel is back within one retry.
        const double back = frames_until([&] { return api.live_open() && server->live_connections() == 1; },
                                         2 * BACK_WITHIN);
        QVERIFY2(back >= 0 && back <= BACK_WITHIN, qPrintable(QStringLiteral("back after %1 s").arg(back)));
    }
    // Messages come in order: once this one is through, the fault was taken.
    still_delivers();
    if (QTest::currentTestFailed())
        return;
    // The client's own work for it, whatever else the machine does meanwhile.
    const double spent = TestEnv::thread_seconds() - cpu_before;
    QVERIFY2(spent < 15.0, qPrintable(QStringLiteral("held up %1 s").arg(spent)));
    QVERIFY(api.live_open());
    QCOMPARE(expired.count(), 0);
    QCOMPARE(toasts.count(), toast.isEmpty() ? 0 : 1);
    if (!toast.isEmpty())
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("info"));
    if (toast == QLatin1String("10 MB")) {
        QCOMPARE(toasts[0][0].toString().size(), mega.size());
        // Shown cut to a few lines: ten megabytes would take the layout minutes.
        QCOMPARE(Overlay::instance().toasts().size(), 1);
        const QLabel* text = Overlay::instance().toasts()[0]->findChild<QLabel*>();
        QVERIFY(text && text->text().size() < 1000);
    }
    else if (!toast.isEmpty())
        QCOMPARE(toasts[0][0].toString(), toast);
    // The same world gives the same state, however often it is fetched.
    QCOMPARE(shown(), before);
}

void LiveFaultsTest::the_channel_is_back_within_five_seconds_of_a_restarted_server()
{
    Api& api = Api::instance();
    const standin::Accounts accounts = server->accounts(); // the sessions outlive the restart
    const QString before = shown();
    QSignalSpy expired(&api, &Api::session_expired);
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    server.reset();
    QVERIFY(steps_until([&] { return !api.live_open(); }));
    // Down for longer than one retry, so an attempt has failed meanwhile.
    frames_until([] { return false; }, Api::WS_RETRY_SECONDS + 0.5);
    QVERIFY(!api.live_open());

    server = start_server(port);
    QVERIFY2(server, "the port could not be taken again");
    server->accounts() = accounts;
    int again = 0;
    QVERIFY(!server->world().join(account, standin::World::MAIN_UNIVERSE, PLAYER, &again));
    QCOMPARE(again, home);
    const double back =
        frames_until([&] { return api.live_open() && server->live_connections() == 1; }, 2 * BACK_WITHIN);
    QVERIFY2(back >= 0 && back <= BACK_WITHIN, qPrintable(QStringLiteral("back after %1 s").arg(back)));
    QCOMPARE(expired.count(), 0);
    QCOMPARE(toasts.count(), 0);
    QCOMPARE(root->current_name(), QStringLiteral("shell"));
    still_delivers();
    // The restarted world is seeded alike: the refreshed state reads the same.
    QCOMPARE(shown(), before);
}

void LiveFaultsTest::a_restarted_server_that_forgot_the_session_ends_at_the_login()
{
    Api& api = Api::instance();
    server.reset();
    QVERIFY(steps_until([&] { return !api.live_open(); }));
    server = start_server(port);
    QVERIFY(server);
    // The channel is refused now (the token is unknown); the next refresh
    // hears 401, which ends the session without a toast.
    frames_until([] { return false; }, Api::WS_RETRY_SECONDS + 0.5);
    QVERIFY(!api.live_open());
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    Game::instance().refresh();
    QVERIFY(frames_until([&] { return root->current_name() == QLatin1String("login"); }, 5.0) >= 0);
    QVERIFY(api.token.isEmpty());
    QVERIFY(!api.live_wanted());
    QCOMPARE(toasts.count(), 0);
}

QTEST_MAIN(LiveFaultsTest)
#include "live_faults_test.moc"
