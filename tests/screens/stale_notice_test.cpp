// The shell's stale-state line against a scripted server: it appears once the
// live channel has been down, or the refreshes have failed, for more than a
// minute, names the time of the last good state, and goes by itself when
// the channel is back and a state came through. It floats over the bottom of
// the content area and lets presses through.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/screen_base.h"
#include "screens/shell/resource_chip.h"
#include "screens/shell/shell.h"
#include "screens/shell/stale_notice.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

constexpr double NOW = 1'800'000'000.0; // 2027-01-15 08:00:00 UTC
constexpr int NET_WAIT_MS = 15000;
const QString PLANET_PATH = QStringLiteral("/api/planets/5");
const QString LINE = QStringLiteral("Verbindung unterbrochen – Stand von 08:00");

QByteArray planet_body()
{
    const Json s = {{"serverTime", "2027-01-15T08:00:00.000Z"},
                    {"planet", {{"id", 5}, {"name", "Aurora"}, {"coords", "1:2:3"}}},
                    {"resources", {{"ore", 1000}, {"silicon", 0}, {"helium", 0}}},
                    {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                    {"production", {{"ore", 3600}, {"silicon", 0}, {"helium", 0}}}};
    return json::dump(s);
}

ScreenTable stub_table()
{
    ScreenTable table;
    for (const char* name : {"overview", "fleet"}) {
        const QString n = QString::fromLatin1(name);
        table.push_back({n, [n]() -> ScreenBase* {
                             auto* s = new ScreenBase;
                             s->setObjectName(n);
                             return s;
                         }});
    }
    return table;
}

// `seconds` of the player's time, a second at a time: the clocks move, the
// tickers fire, and before the next second the answers and channel attempts
// that set off are through (on real time, which the moved clock must not
// outrun: a request's limit runs on it). False when they did not come.
[[nodiscard]] bool pass(double seconds)
{
    for (double t = 0; t < seconds - 1e-9; t += 1.0) {
        TestEnv::set_now(TestEnv::now() + 1.0);
        FrameClock::instance().advance(1.0);
        QCoreApplication::processEvents();
        if (!TestEnv::settle())
            return false;
    }
    return true;
}

} // namespace

class StaleNoticeTest : public QObject {
    Q_OBJECT
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<Shell> shell;

    StaleNotice* notice() const { return shell->findChild<StaleNotice*>(QStringLiteral("stale_notice")); }
    QString shown() const { return notice()->text(); }

    void make_shell()
    {
        shell = std::make_unique<Shell>(stub_table());
        shell->resize(720, 1280);
        Overlay::instance().set_host(shell.get());
        shell->show();
        QVERIFY(pass(1));
    }
    // A game on planet 5 with the live channel open.
    void start_game()
    {
        Api::instance().token = QStringLiteral("geheim");
        server->route("GET", PLANET_PATH, {200, planet_body()});
        QSignalSpy connected(server.get(), &ScriptedServer::ws_connected);
        Game::instance().start(5);
        QTRY_VERIFY_WITH_TIMEOUT(Game::instance().has_state() && Api::instance().live_open(), NET_WAIT_MS);
        make_shell();
    }
    // The server goes on refusing the channel (each attempt fails at once,
    // so no attempt is left on its way when the clock moves).
    void drop_channel()
    {
        server->set_ws_handshake(ScriptedServer::Handshake::WrongAccept);
        server->ws_close_all();
        QTRY_VERIFY_WITH_TIMEOUT(!Api::instance().live_open(), NET_WAIT_MS);
    }
    // Back within the next retry.
    void restore_channel()
    {
        server->set_ws_handshake(ScriptedServer::Handshake::Normal);
        for (int second = 0; second <= Api::WS_RETRY_SECONDS && !Api::instance().live_open(); ++second)
            QVERIFY(pass(1));
        QVERIFY(Api::instance().live_open());
    }

private slots:
    void init()
    {
        TestEnv::reset_api(NOW);
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::set_utc_offset_for_tests(0);
        server = std::make_unique<ScriptedServer>();
        QVERIFY(server->listen());
        Api::instance().base_url = server->origin();
        Api::instance().ws_url = server->ws_origin() + QStringLiteral("/ws");
    }
    void cleanup()
    {
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        shell.reset();
        Game::instance().reset();
        Api::instance().reset();
        server.reset();
        Ui::clear_utc_offset_for_tests();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void line_appears_after_a_minute_without_channel_and_goes_when_it_is_back()
    {
        start_game();
        QVERIFY(pass(90));
        QCOMPARE(shown(), QString());

        // A drop shorter than a minute shows nothing, and the minute starts
        // again with the next one.
        drop_channel();
        QVERIFY(pass(40));
        QCOMPARE(shown(), QString());
        restore_channel();
        QVERIFY(pass(1));
        drop_channel();
        QVERIFY(pass(59));
        QCOMPARE(shown(), QString());
        QVERIFY(pass(3));
        QCOMPARE(shown(), LINE);
        QVERIFY(notice()->isVisible());
        // Looked at once a second on the store's time, never by frames.
        QVERIFY(!FrameClock::instance().frames_wanted());

        // The stock keeps counting on the server clock meanwhile.
        ResourceChip* ore = shell->findChild<ResourceChip*>(QStringLiteral("chip_ore"));
        const QString before = ore->value_label()->text();
        QVERIFY(pass(10));
        QVERIFY(ore->value_label()->text() != before);
        QCOMPARE(shown(), LINE);

        restore_channel();
        QVERIFY(pass(1));
        QCOMPARE(shown(), QString());
        QVERIFY(notice()->isHidden());
    }

    void failed_refreshes_show_the_line_until_a_state_comes_through()
    {
        start_game();
        server->route("GET", PLANET_PATH, {500, R"({"message":"Wartung"})"});
        Game::instance().refresh();
        QTRY_VERIFY_WITH_TIMEOUT(Game::instance().refresh_failed(), NET_WAIT_MS);
        QVERIFY(pass(62)); // the timed refresh in between fails as well
        QCOMPARE(shown(), LINE);

        server->route("GET", PLANET_PATH, {200, planet_body()});
        QSignalSpy changed(&Game::instance(), &Game::changed);
        Game::instance().refresh();
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 1, NET_WAIT_MS);
        QVERIFY(pass(1));
        QCOMPARE(shown(), QString());
    }

    void line_floats_over_the_content_bottom_and_lets_presses_through()
    {
        // No token: the wanted channel never opens.
        Game::instance()._apply(json::parse_object(planet_body()));
        Api::instance().start_live();
        make_shell();
        QVERIFY(pass(62));
        QCOMPARE(shown(), LINE);

        const auto check_place = [this] {
            QWidget* content = shell->findChild<QWidget*>(QStringLiteral("shell_content"));
            const QRect area(content->mapTo(shell.get(), QPoint()), content->size());
            const QRect at = notice()->geometry();
            QVERIFY2(area.contains(at), qPrintable(QStringLiteral("%1,%2 %3x%4").arg(at.x()).arg(at.y()).arg(at.width()).arg(at.height())));
            QVERIFY(at.bottom() > area.center().y()); // the lower half, clear of the screen's title
            QVERIFY(notice()->findChild<QLabel*>()->sizeHint().width() <= at.width() - 2 * 14 + 1);
            // Above everything of the frame, yet a press there reaches what lies below.
            QCOMPARE(shell->children().last(), notice());
            QWidget* hit = shell->childAt(at.center());
            QVERIFY(hit && hit != notice() && !notice()->isAncestorOf(hit));
        };
        check_place();

        // A new scale builds the frame anew: the line comes back on top, in its place.
        shell->relayout();
        QCoreApplication::processEvents();
        check_place();
        shell->resize(1100, 700);
        QCoreApplication::processEvents();
        check_place();
    }
};

QTEST_MAIN(StaleNoticeTest)
#include "stale_notice_test.moc"
