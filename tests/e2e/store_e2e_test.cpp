// The store against the stand-in server over real HTTP and WebSocket: an
// order is paid and queued, finishes on the server clock, the live channel
// reports it and the refreshed state shows the new level; an order the stock
// cannot cover is refused with the server's German message.

#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"

#include "http/game_server.h"
#include "test_env.h"

#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <optional>

namespace {

constexpr double START = 1'800'000'000.0; // 2027-01-15T08:00:00Z

std::optional<PlanetState::Item> building(const Json& state, const QString& type)
{
    for (const auto& item : PlanetState::buildings(state)) {
        if (item.type == type)
            return item;
    }
    return std::nullopt;
}

} // namespace

class StoreE2eTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void upgrade_is_paid_finishes_and_shows_the_new_level();
    void unaffordable_upgrade_is_refused_in_german();

private:
    // A new account with a governor in the main universe, logged in through
    // Api; returns the home planet.
    int64_t new_governor(const QString& email);
    ApiResult post(const QString& path, const Json& body);
    // Runs frames until `done` holds, so the live channel is polled.
    bool frames_until(const std::function<bool()>& done, int timeout_ms = 5000);

    double server_clock = START;
    std::unique_ptr<GameServer> server;
};

void StoreE2eTest::init()
{
    TestEnv::reset_api(START);
    Game::instance().reset();
    server_clock = START;
    GameServer::Config config;
    config.password_iterations = 1000; // the test needs no strong derivation
    config.clock = [this] { return server_clock; };
    server = std::make_unique<GameServer>(config);
    QVERIFY(server->listen_local(0));
    const QString origin = QStringLiteral("http://127.0.0.1:%1").arg(server->port());
    Api::instance().base_url = origin;
    Api::instance().ws_url = QStringLiteral("ws://127.0.0.1:%1/ws").arg(server->port());
}

void StoreE2eTest::cleanup()
{
    Game::instance().stop();
    Game::instance().reset();
    Api::instance().reset();
    server.reset();
}

ApiResult StoreE2eTest::post(const QString& path, const Json& body)
{
    // Shared, so an answer that comes after the wait gave up lands safely.
    auto answer = std::make_shared<std::optional<ApiResult>>();
    Api::instance().api_post(path, body, nullptr, [answer](const ApiResult& r) { *answer = r; });
    if (!QTest::qWaitFor([answer] { return answer->has_value(); }, 5000))
        return ApiResult{};
    return **answer;
}

int64_t StoreE2eTest::new_governor(const QString& email)
{
    const ApiResult reg =
        post(QStringLiteral("/api/auth/register"), Json{{"email", email.toStdString()}, {"password", "geheim123"}});
    if (!reg.ok)
        return 0;
    Api::instance().save_token(json::str(reg.data, "token"));
    const ApiResult joined = post(QStringLiteral("/api/universes/1/join"), Json{{"playerName", "Baumeister"}});
    return json::integer(joined.data, "homePlanetId");
}

bool StoreE2eTest::frames_until(const std::function<bool()>& done, int timeout_ms)
{
    return QTest::qWaitFor(
        [&done] {
            FrameClock::instance().advance(0.05);
            return done();
        },
        timeout_ms);
}

void StoreE2eTest::upgrade_is_paid_finishes_and_shows_the_new_level()
{
    const int64_t home = new_governor(QStringLiteral("bau@example.org"));
    QVERIFY(home > 0);

    Game& game = Game::instance();
    QObject ctx;
    bool started = false;
    game.start(home, &ctx, [&started] { started = true; });
    QTRY_VERIFY(started);
    QVERIFY(game.has_state());
    QCOMPARE(game.planet_id, home);
    QTRY_COMPARE(server->live_connections(), 1);

    const auto mine = building(game.state, QStringLiteral("oreMine"));
    QVERIFY(mine.has_value());
    QCOMPARE(mine->level, 0);
    QVERIFY(!mine->locked());
    QVERIFY(game.can_afford(mine->cost));
    QVERIFY(mine->seconds >= 1.0);
    const double ore_before = PlanetState::resources(game.state).ore;

    QSignalSpy toasts(&game, &Game::toast);
    std::optional<bool> ordered;
    game.act(QStringLiteral("/api/planets/%1/buildings/oreMine/upgrade").arg(home), Json::object(),
             QStringLiteral("Ausbau gestartet"), &ctx, [&ordered](bool ok) { ordered = ok; });
    QTRY_VERIFY(ordered.has_value());
    QVERIFY(*ordered);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Ausbau gestartet"));

    // Queued and paid, taken over from the order's answer.
    const auto queue = PlanetState::build_queue(game.state);
    QCOMPARE(queue.size(), size_t(1));
    QCOMPARE(queue[0].building, QStringLiteral("oreMine"));
    QCOMPARE(queue[0].level, 1);
    QCOMPARE(PlanetState::resources(game.state).ore, ore_before - mine->cost.ore);
    QCOMPARE(building(game.state, QStringLiteral("oreMine"))->next_level, 2);
    QCOMPARE(game.next_due(), queue[0].finishes.at);

    // The job ends on the server clock; the live channel reports it.
    QSignalSpy changed(&game, &Game::changed);
    server->advance_clock(mine->seconds + 0.5);
    const QString done_text = QStringLiteral("%1 Stufe 1 fertig").arg(tr_key(QStringLiteral("B_oreMine")));
    QVERIFY(frames_until([&] {
        for (const auto& t : toasts) {
            if (t[0].toString() == done_text)
                return true;
        }
        return false;
    }));
    QCOMPARE(toasts.last()[1].toString(), QStringLiteral("good"));

    // The refresh that followed shows the new level and an empty queue.
    QVERIFY(frames_until([&] { return changed.count() >= 1 && PlanetState::level(game.state, "oreMine") == 1; }));
    QCOMPARE(building(game.state, QStringLiteral("oreMine"))->level, 1);
    QVERIFY(PlanetState::build_queue(game.state).empty());
    QCOMPARE(game.planet_id, home);
}

void StoreE2eTest::unaffordable_upgrade_is_refused_in_german()
{
    const int64_t home = new_governor(QStringLiteral("arm@example.org"));
    QVERIFY(home > 0);
    Game& game = Game::instance();
    QObject ctx;
    bool started = false;
    game.start(home, &ctx, [&started] { started = true; });
    QTRY_VERIFY(started);
    QVERIFY(game.has_state());

    // An unlocked building whose next level costs more than the stock.
    std::optional<PlanetState::Item> dear;
    for (const auto& item : PlanetState::buildings(game.state)) {
        if (!item.locked() && !game.can_afford(item.cost)) {
            dear = item;
            break;
        }
    }
    QVERIFY2(dear.has_value(), "a fresh colony can afford every building");

    const std::string before = game.state.dump();
    QSignalSpy toasts(&game, &Game::toast);
    QSignalSpy changed(&game, &Game::changed);
    std::optional<bool> ordered;
    game.act(QStringLiteral("/api/planets/%1/buildings/%2/upgrade").arg(home).arg(dear->type), Json::object(),
             QStringLiteral("Ausbau gestartet"), &ctx, [&ordered](bool ok) { ordered = ok; });
    QTRY_VERIFY(ordered.has_value());
    QVERIFY(!*ordered);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Nicht genug Rohstoffe für diesen Ausbau."));
    QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
    QCOMPARE(changed.count(), 0);
    QCOMPARE(game.state.dump(), before);
    QVERIFY(PlanetState::build_queue(game.state).empty());
}

QTEST_GUILESS_MAIN(StoreE2eTest)
#include "store_e2e_test.moc"
