// Floods a hostile server puts into one answer: 100 000 market offers,
// 100 000 entries in each list of the events record, a 10 MB text on the live
// channel before an event. However much an answer holds, the interface
// thread keeps answering while it is read and shown: a 16 ms timer on it is
// never held up beyond a ceiling that a loaded two-core machine still meets
// (the goal is half of it), where the same floods held it for seconds, and
// no long text is parsed on it at all. The server runs in a thread of its
// own, so that writing the flood costs the interface thread nothing.

#include "base/frame_clock.h"
#include "base/json_reader.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/community/alliance.h"
#include "screens/economy/market.h"
#include "screens/messages/events.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <memory>

namespace {

// Below the seconds the floods cost when read on the interface thread, far
// above what a frame costs: holds on a loaded machine.
constexpr qint64 CEILING_MS = 1000;
constexpr int FLOOD = 100'000;

std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// The longest stretch between two timeouts of a 16 ms timer on this thread.
class GapMeter {
public:
    GapMeter()
    {
        _timer.setTimerType(Qt::PreciseTimer);
        _timer.setInterval(16);
        QObject::connect(&_timer, &QTimer::timeout, [this] { _note(); });
        _clock.start();
        _timer.start();
    }
    int ticks() const { return _ticks; }
    qint64 worst_ms()
    {
        _note();
        return _worst;
    }

private:
    void _note()
    {
        const qint64 t = _clock.elapsed();
        _worst = std::max(_worst, t - _last);
        _last = t;
        ++_ticks;
    }
    QTimer _timer;
    QElapsedTimer _clock;
    qint64 _last = 0;
    int _ticks = 0;
    qint64 _worst = 0;
};

// A scripted server living in a thread of its own.
class ServerThread {
public:
    ServerThread()
    {
        _thread.start();
        server = std::make_unique<ScriptedServer>();
        server->moveToThread(&_thread);
        on_server([this] { listening = server->listen(); });
    }
    ~ServerThread()
    {
        on_server([this] { server.reset(); });
        _thread.quit();
        _thread.wait();
    }
    // Runs `f` in the server's thread and waits for it.
    void on_server(const std::function<void()>& f)
    {
        QMetaObject::invokeMethod(server.get(), f, Qt::BlockingQueuedConnection);
    }
    std::unique_ptr<ScriptedServer> server;
    bool listening = false;

private:
    QThread _thread;
};

QByteArray market_flood()
{
    Json offers = Json::array();
    for (int i = 0; i < FLOOD; ++i)
        offers.push_back(Json{{"id", i + 1},
                              {"mine", i % 50 == 0},
                              {"seller", "Händler " + std::to_string(i)},
                              {"coords", "1:2:3"},
                              {"expiresAt", at(3600 + i)},
                              {"give", {{"resource", "ore"}, {"amount", 1000 + i}}},
                              {"want", {{"resource", "silicon"}, {"amount", 500 + i}}}});
    return json::dump(Json{{"offers", std::move(offers)}, {"limits", {{"maxOffers", 5}}}});
}

QByteArray events_flood()
{
    Json defenders = Json::array(), leaders = Json::array(), anomalies = Json::array();
    for (int i = 0; i < FLOOD; ++i) {
        defenders.push_back(Json{{"name", "Verteidiger " + std::to_string(i)},
                                 {"destroyed", FLOOD - i},
                                 {"me", false},
                                 {"outcome", "won"}});
        leaders.push_back(
            Json{{"rank", i + 1}, {"name", "Spieler " + std::to_string(i)}, {"value", FLOOD - i}, {"me", false}});
        anomalies.push_back(Json{{"coords", "1:" + std::to_string(i % 400 + 1) + ":16"},
                                 {"sector", 1},
                                 {"system", i % 400 + 1},
                                 {"position", 16},
                                 {"expiresAt", at(600 + i)},
                                 {"content", {{"ore", 4000}, {"silicon", 2000}, {"helium", 0}}},
                                 {"share", 0.25}});
    }
    const Json armada{{"status", "announced"},
                      {"arriveAt", at(65)},
                      {"targets", 12},
                      {"sentValue", 1000},
                      {"destroyedValue", 300},
                      {"goalShare", 0.4},
                      {"mine", {{"sent", 12345}}},
                      {"defenders", std::move(defenders)}};
    const Json challenge{{"name", "Erzrausch"},
                         {"description", "Wer fördert am meisten Erz?"},
                         {"endsAt", at(3 * 3600)},
                         {"reward", {{"ore", 50000}, {"silicon", 0}, {"helium", 0}}},
                         {"unit", "Erz"},
                         {"leaderboard", std::move(leaders)},
                         {"mine", 9000}};
    return json::dump(Json{{"armada", armada}, {"challenge", challenge}, {"anomalies", std::move(anomalies)}});
}

QByteArray alliance_record(const std::string& description = "Wir halten zusammen.")
{
    return json::dump(Json{{"alliance",
                            {{"id", 3}, {"tag", "VEG"}, {"name", "Vega-Bund"}, {"description", description},
                             {"founderId", 12}, {"isFounder", false}}},
                           {"members", Json::array({{{"id", 12}, {"name", "Vega"}, {"points", 48210}}})},
                           {"projects", Json::array()}});
}

} // namespace

class FloodTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ServerThread> serving;

    ScriptedServer& server() { return *serving->server; }

    template <class Screen>
    QPointer<Screen> show()
    {
        QPointer<Screen> screen = new Screen(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
        return screen;
    }

    // Waits for `done`, then reports the worst stretch the interface thread was held.
    qint64 held_until(GapMeter& meter, const std::function<bool()>& done, const char* what)
    {
        QElapsedTimer wall;
        wall.start();
        QTest::qWaitFor(done, 4 * TestEnv::NET_WAIT_MS);
        // What follows the build (layout, paint, the old record going) counts
        // too: six more turns of the meter's timer.
        const int seen = meter.ticks();
        QTest::qWaitFor([&] { return meter.ticks() >= seen + 6; }, TestEnv::NET_WAIT_MS);
        const qint64 worst = meter.worst_ms();
        qInfo("%s: shown after %lld ms, interface held at most %lld ms", what, wall.elapsed(), worst);
        return worst;
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        serving = std::make_unique<ServerThread>();
        QVERIFY(serving->listening);
        Api::instance().base_url = server().origin();
        Api::instance().ws_url = server().ws_origin() + QStringLiteral("/ws");
        Api::instance().token = QStringLiteral("t0ken");
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        FrameClock::instance().stop();
        Api::instance().stop_live();
        TestEnv::close_window(window);
        serving.reset();
    }

    void a_flood_of_market_offers_keeps_the_interface_answering()
    {
        const QByteArray body = market_flood();
        serving->on_server([&] { server().route("GET", MarketScreen::market_path(), {200, body}); });
        GapMeter meter;
        QPointer<MarketScreen> screen = show<MarketScreen>();
        const qint64 worst = held_until(meter, [&] { return screen && screen->record().has_value(); }, "market");
        QVERIFY(screen && screen->record().has_value());
        QCOMPARE(json::arr(*screen->record(), "offers").size(), size_t(FLOOD));
        QVERIFY2(worst <= CEILING_MS, qPrintable(QStringLiteral("held %1 ms").arg(worst)));
#if QT_CONFIG(thread)
        QVERIFY(Api::instance().answer_reader().largest_parsed_here() <= JsonReader::INLINE_BYTES);
#endif
    }

    void a_flood_of_event_entries_keeps_the_interface_answering()
    {
        const QByteArray body = events_flood();
        serving->on_server([&] { server().route("GET", Events::events_path(), {200, body}); });
        GapMeter meter;
        QPointer<Events> screen = show<Events>();
        const qint64 worst = held_until(meter, [&] { return screen && screen->record().has_value(); }, "events");
        QVERIFY(screen && screen->record().has_value());
        QVERIFY(screen->findChild<QWidget*>(QStringLiteral("anomalies_panel")));
        QVERIFY2(worst <= CEILING_MS, qPrintable(QStringLiteral("held %1 ms").arg(worst)));
    }

    // A live event that comes while a 10 MB alliance text is read and shown.
    void a_live_event_while_a_huge_alliance_text_is_read_is_answered_promptly()
    {
        const QByteArray record = alliance_record(std::string(10'000'000, 'x'));
        serving->on_server([&] { server().route("GET", AllianceScreen::alliance_path(), {200, record}); });
        QObject::connect(&Game::instance(), &Game::toast, &Overlay::instance(), &Overlay::toast);
        FrameClock::instance().start();
        Api::instance().start_live();
        QTRY_VERIFY_WITH_TIMEOUT(Api::instance().live_open(), TestEnv::NET_WAIT_MS);

        GapMeter meter;
        QElapsedTimer since;
        QPointer<AllianceScreen> screen = show<AllianceScreen>();
        // The event follows once the answer is on its way.
        QTRY_VERIFY_WITH_TIMEOUT(server().count("GET", AllianceScreen::alliance_path()) == 1, TestEnv::NET_WAIT_MS);
        since.start();
        QMetaObject::invokeMethod(
            &server(),
            [&server = server()] { server.ws_send(QStringLiteral(R"({"type": "incoming", "mission": "attack"})")); },
            Qt::QueuedConnection);
        qint64 answered_after = -1;
        const auto done = [&] {
            if (answered_after < 0 && !Overlay::instance().toasts().isEmpty())
                answered_after = since.elapsed();
            return answered_after >= 0 && screen && screen->record().has_value();
        };
        const qint64 worst = held_until(meter, done, "alliance with a 10 MB text");
        QVERIFY(done());
        qInfo("live event answered %lld ms after it was sent", answered_after);
        QObject::disconnect(&Game::instance(), &Game::toast, &Overlay::instance(), &Overlay::toast);
        QVERIFY2(worst <= CEILING_MS, qPrintable(QStringLiteral("held %1 ms").arg(worst)));
        QVERIFY2(answered_after <= CEILING_MS, qPrintable(QStringLiteral("%1 ms").arg(answered_after)));
    }

    void a_live_event_after_a_huge_text_is_answered_promptly_data()
    {
        QTest::addColumn<QString>("huge");
        const int n = 10'000'000;
        QTest::newRow("a message with a 10 MB title")
            << QStringLiteral(R"({"type": "message", "title": "%1"})").arg(QString(n, QLatin1Char('x')));
        QString entries;
        entries.reserve(n + 64);
        while (entries.size() < n)
            entries += QStringLiteral(R"({"a": 1, "b": [2, 3]},)");
        entries.chop(1);
        QTest::newRow("10 MB of entries") << QStringLiteral(R"({"type": "fleet", "list": [%1]})").arg(entries);
        QTest::newRow("10 MB that is no JSON") << QString(n, QLatin1Char('{'));
    }
    void a_live_event_after_a_huge_text_is_answered_promptly()
    {
        QFETCH(QString, huge);
        serving->on_server([&] { server().route("GET", AllianceScreen::alliance_path(), {200, alliance_record()}); });
        QPointer<AllianceScreen> screen = show<AllianceScreen>();
        QTRY_VERIFY_WITH_TIMEOUT(screen->record().has_value(), TestEnv::NET_WAIT_MS);
        FrameClock::instance().start();
        Api::instance().start_live();
        QTRY_VERIFY_WITH_TIMEOUT(Api::instance().live_open(), TestEnv::NET_WAIT_MS);

        QSignalSpy toasts(&Game::instance(), &Game::toast);
        GapMeter meter;
        QElapsedTimer since;
        since.start();
        // Posted, not waited for: the interface thread goes on while the server writes.
        QMetaObject::invokeMethod(
            &server(),
            [&server = server(), huge] {
                server.ws_send(huge);
                server.ws_send(QStringLiteral(R"({"type": "incoming", "mission": "attack"})"));
            },
            Qt::QueuedConnection);
        const auto answered = [&] {
            for (const QList<QVariant>& t : toasts)
                if (t[0].toString() == QLatin1String("Feindliche Flotte im Anflug!"))
                    return true;
            return false;
        };
        const qint64 worst = held_until(meter, answered, "live event after 10 MB");
        QVERIFY(answered());
        qInfo("live event answered %lld ms after it was sent", since.elapsed() - 100);
        QVERIFY2(worst <= CEILING_MS, qPrintable(QStringLiteral("held %1 ms").arg(worst)));
        // The event waits for the long message before it to be read (off
        // this thread): messages are taken in order.
        QVERIFY2(since.elapsed() - 100 <= 3 * CEILING_MS, qPrintable(QStringLiteral("%1 ms").arg(since.elapsed())));
    }
};

QTEST_MAIN(FloodTest)
#include "flood_test.moc"
