// The game state store against a scripted server: refresh coalescing, the
// timers, orders, live events, planet switches, push and the admin hand-off,
// plus the numbers it computes from the held state.

#include "base/frame_clock.h"
#include "base/platform.h"
#include "base/push_plugin.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"

#include "scripted_server.h"
#include "test_env.h"

#include <QDateTime>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

// The literal stamps in the tables below are written relative to this moment, so changing it means
// changing them too.
constexpr double NOW = 1'800'000'000.0; // 2027-01-15T08:00:00Z
// Round trips over loopback; generous so that a loaded machine does not fail them.
constexpr int NET_WAIT_MS = 15000;

// Keeps milliseconds, so quarter and half seconds survive the trip through text: NOW - 0.5 becomes
// 2027-01-15T07:59:59.500Z.
QString stamp(double unix_seconds)
{
    return QDateTime::fromMSecsSinceEpoch(qint64(unix_seconds * 1000.0), Qt::UTC)
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzzZ"));
}

// A planet state of planet `id` made at `server_time`, with `extra` merged in.
Json planet_state(int64_t id, double server_time, const Json& extra = Json::object())
{
    // The defaults are deliberately quiet: nothing queued, no fleets and no production. Requests
    // therefore come only from what a test adds or triggers, or from the 45 s period.
    Json s = Json::object();
    s["serverTime"] = stamp(server_time).toStdString();
    s["planet"] = {{"id", id}, {"name", "Planet " + std::to_string(id)}, {"coords", "1:1:1"}};
    // The list names planets 5 and 6 whatever `id` is, so a state of another planet has no entry
    // for itself here.
    s["planets"] = Json::array({{{"id", 5}, {"name", "Fünf"}, {"coords", "1:2:3"}},
                                {{"id", 6}, {"name", "Sechs"}, {"coords", "1:2:4"}, {"station", true}}});
    // A stock of 500 also serves as a fingerprint: tests that expect an answer to be ignored check
    // that ore is still 500.
    s["resources"] = {{"ore", 500}, {"silicon", 500}, {"helium", 500}};
    s["capacity"] = {{"ore", 10000}, {"silicon", 10000}, {"helium", 10000}};
    s["production"] = {{"ore", 0}, {"silicon", 0}, {"helium", 0}};
    // The merge goes one level deep: a key in `extra` replaces the whole default value. An extra
    // of {"resources": {"ore": 1}} thus leaves no silicon or helium entry behind.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        s[it.key()] = it.value();
    return s;
}

QByteArray body_of(const Json& j) { return json::dump(j); }

QString path_of(int64_t id) { return QStringLiteral("/api/planets/%1").arg(id); }

// Runs frames of `step` seconds with the clock moving along, up to `until`.
void run_until(double until, double step = 0.25)
{
    // Stops at the last full step that fits and never runs past `until`. Steps of 0.25 and 1.0 are
    // exact in binary, so the clock meets the moments the tests name without drift.
    while (TestEnv::now() + step <= until + 1e-9) {
        // The clock moves first, so whatever the frame sets off already reads the new time.
        TestEnv::set_now(TestEnv::now() + step);
        FrameClock::instance().advance(step);
    }
}

// Counts what the store asks of the plugin and answers nothing by itself. A token arrives only
// when the test emits token_received, which leaves the moment of delivery to the test.
class FakePush : public PushPlugin {
public:
    void requestPermission() override { ++permission_asks; }
    void fetchToken() override { ++token_asks; }
    bool hasPermission() const override { return permission_asks > 0; }
    int permission_asks = 0;
    int token_asks = 0;
};

} // namespace

// Game, Api and FrameClock are shared by all tests through instance(), so each test has to start
// from a reset and leave nothing behind. The usual course is: put a state in with use_state(),
// script the server's answers, trigger something by a call, a signal or frames, then wait with
// QTRY for what must happen. Where something must not happen, settle() comes before the count is
// checked, so that a wrongly sent request would have shown up.
class GameTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void refresh_coalesces_live_events_into_one_more_request();
    void due_check_refreshes_once_the_due_moment_is_a_second_past_data();
    void due_check_refreshes_once_the_due_moment_is_a_second_past();
    void due_refreshes_repeat_while_the_server_still_lists_the_job();
    void timed_refresh_fires_once_per_period_and_retries_after_failure();
    void timers_keep_real_time_when_frames_come_rarely();
    void due_check_does_not_read_the_state_again();
    void refresh_failure_toasts_except_on_401();
    void next_due_takes_the_earliest_moment_data();
    void next_due_takes_the_earliest_moment();
    void resources_now_counts_forward_data();
    void resources_now_counts_forward();
    void can_afford_compares_every_resource_data();
    void can_afford_compares_every_resource();
    void progress_of_data();
    void progress_of();
    void live_events_toast_and_refresh_data();
    void live_events_toast_and_refresh();
    void live_event_arrives_over_the_channel();
    void act_applies_and_toasts_data();
    void act_applies_and_toasts();
    void switch_during_refresh_ends_on_the_chosen_planet();
    void order_answer_for_the_planet_left_behind_is_not_applied();
    void order_sent_while_a_switch_is_on_its_way_keeps_the_switch();
    void stop_ignores_answers_still_on_the_way();
    void start_finishes_after_its_first_refresh();
    void apply_ignores_records_without_planet();
    void hostile_state_gives_sane_numbers();
    void planet_info_and_goto();
    void push_setup_registers_the_token_once();
    void open_admin_opens_the_browser_with_the_code();

private:
    void use_state(const Json& s);
    // Made anew for every test, so `requests` and the counts start at zero.
    std::unique_ptr<ScriptedServer> server;
};

// Runs before each test and each table row. Should a check in here fail, Qt Test skips the test
// function itself.
void GameTest::init()
{
    // run_until() starts from the clock found at TestEnv::now(), and the tests count on that being
    // NOW.
    TestEnv::reset_api(NOW);
    Game::instance().reset();
    // The push and admin tests install their own plugin and URL opener; clearing both here keeps
    // them from leaking into whichever test runs next.
    PushPlugin::set_instance(nullptr);
    Platform::set_url_opener(nullptr);
    server = std::make_unique<ScriptedServer>();
    QVERIFY(server->listen());
    // The origin belongs to the server just made, so both addresses have to be set again for every
    // test, and only once listen() has succeeded.
    Api::instance().base_url = server->origin();
    Api::instance().ws_url = server->ws_origin() + QStringLiteral("/ws");
}

// The store goes first, then the connection layer, and the server last, so that neither of the two
// is still working against a server that is gone.
void GameTest::cleanup()
{
    Game::instance().reset();
    Api::instance().reset();
    server.reset();
}

// Hands a state to the store without any request. Applying a valid one emits changed, which is why
// the tests create their spies after this call.
void GameTest::use_state(const Json& s) { Game::instance()._apply(s); }

// Three events lead to two requests: the first event starts one, and the two that arrive while it
// is in flight share a single follow-up.
void GameTest::refresh_coalesces_live_events_into_one_more_request()
{
    use_state(planet_state(5, NOW));
    // The last field makes the server hold the answer until release(), which keeps the request in
    // flight for as long as the test needs.
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW)), 0, true});
    QSignalSpy changed(&Game::instance(), &Game::changed);

    const Json event = {{"type", "fleet"}};
    // Emitting the signal directly leaves the live channel out of the test;
    // live_event_arrives_over_the_channel covers that way in.
    emit Api::instance().live_event(event);
    // Without this wait the next two events might be sent before the first request has reached the
    // server, and the order the test is about would not be certain.
    QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, NET_WAIT_MS);
    emit Api::instance().live_event(event);
    emit Api::instance().live_event(event);
    server->release(0);
    QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, NET_WAIT_MS); // the one follow-up
    server->release(0);
    // Both answers are applied, each with its own change signal; the merged events do not cost an
    // update.
    QTRY_COMPARE_WITH_TIMEOUT(changed.count(), 2, NET_WAIT_MS);
    // Gives a third request, if one were sent, the time to arrive before the total is taken.
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->count("GET", path_of(5)), 2);
}

// The check runs on whole seconds and needs two things: the due moment at least one second past,
// and a held state older than 2 s. The third column is the first second at which both are true.
void GameTest::due_check_refreshes_once_the_due_moment_is_a_second_past_data()
{
    QTest::addColumn<QString>("extra"); // $D is replaced by the due moment
    QTest::addColumn<double>("due_in"); // seconds after the state's serverTime
    QTest::addColumn<double>("first_refresh"); // seconds after applying

    // Due at 10 s, plus the one second of grace, makes 11. The job's start lies an hour back and
    // has no influence.
    QTest::newRow("build job in 10 s") << R"({"buildQueue": [{"building": "oreMine", "level": 2,
        "startsAt": "2027-01-15T07:00:00Z", "finishesAt": "$D"}]})" << 10.0 << 11.0;
    // The grace has long run out, so only the state's age counts: at 1 s and 2 s it is not yet
    // older than 2 s, at 3 s it is.
    QTest::newRow("job already past, state must be older than 2 s")
        << R"({"buildQueue": [{"building": "oreMine", "level": 2, "finishesAt": "$D"}]})" << -5.0 << 3.0;
    QTest::newRow("current research in 4 s")
        << R"({"currentResearch": {"research": "energyTech", "level": 3, "finishesAt": "$D"}})" << 4.0 << 5.0;
    // The arrival an hour ago would make this fleet due at once if it were read; the first request
    // at 7 s shows that the return at 6 s is what counts.
    QTest::newRow("holding fleet is due at its return")
        << R"({"fleets": [{"id": 1, "status": "holding", "arriveAt": "2027-01-15T07:00:00Z",
              "returnAt": "$D"}]})" << 6.0 << 7.0;
    // The counterpart: the arrival at 8 s decides and the return an hour later is left aside.
    QTest::newRow("outbound fleet is due at its arrival")
        << R"({"fleets": [{"id": 1, "status": "outbound", "arriveAt": "$D",
              "returnAt": "2027-01-15T09:00:00Z"}]})" << 8.0 << 9.0;
}

void GameTest::due_check_refreshes_once_the_due_moment_is_a_second_past()
{
    QFETCH(QString, extra);
    QFETCH(double, due_in);
    QFETCH(double, first_refresh);

    // The moment is filled in before parsing, so the table can hold plain JSON text while the due
    // time still follows from `due_in`.
    const QString filled = QString(extra).replace(QStringLiteral("$D"), stamp(NOW + due_in));
    use_state(planet_state(5, NOW, Json::parse(filled.toStdString())));
    // The answer lists nothing due any more, so exactly one request is expected.
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW + first_refresh))});

    // One frame before the expected moment nothing may have been sent, which pins the refresh to a
    // quarter of a second.
    run_until(NOW + first_refresh - 0.25);
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->count("GET", path_of(5)), 0);
    run_until(NOW + first_refresh);
    QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), 1, NET_WAIT_MS);
}

// A server that is slow to finish a job must be asked again and again, but not on every check.
void GameTest::due_refreshes_repeat_while_the_server_still_lists_the_job()
{
    const Json job = Json::parse(R"({"buildQueue": [{"building": "oreMine", "level": 2,
        "finishesAt": "2027-01-15T07:59:00Z"}]})");
    use_state(planet_state(5, NOW, job));
    // A handler instead of a fixed route, because each answer must carry the clock at the time of
    // the request. With a fixed serverTime the state would count as old at once and the interval
    // would shrink.
    server->set_handler([job](const ScriptedServer::Request&) {
        return ScriptedServer::Reply{200, body_of(planet_state(5, TestEnv::now(), job))};
    });
    QSignalSpy changed(&Game::instance(), &Game::changed);

    // Each answer still lists the finished job. The check runs every second
    // but needs a state older than 2 s: with the answers landing right on a
    // check, that is every third second.
    for (int i = 1; i <= 3; ++i) {
        // Each answer is stamped with the moment it was asked for, so the age starts again from
        // zero and the requests fall at 3, 6 and 9 s.
        const double moment = NOW + 3.0 * i;
        run_until(moment - 0.25);
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", path_of(5)), i - 1);
        run_until(moment);
        QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), i, NET_WAIT_MS);
        // The new state must be in place before the clock moves on; otherwise the next check would
        // still judge the age of the previous one.
        QTRY_COMPARE_WITH_TIMEOUT(changed.count(), i, NET_WAIT_MS);
    }
}

void GameTest::timers_keep_real_time_when_frames_come_rarely()
{
    // A job due in 3 s; then one single step of 3 s (a hidden window's one
    // wake) must do what many small frames do.
    const QString job = QStringLiteral(R"({"buildQueue": [{"building": "oreMine", "level": 2,
        "startsAt": "2027-01-15T07:00:00Z", "finishesAt": "%1"}]})").arg(stamp(NOW + 2.0));
    // The job ends at 2 s, so with the second of grace the refresh is due at 3 s, where the state
    // is also older than 2 s.
    use_state(planet_state(5, NOW, Json::parse(job.toStdString())));
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW + 3.0))});
    // The store needs no frames for its timers.
    QVERIFY(!FrameClock::instance().wants_frames(&Game::instance()));
    QVERIFY(!FrameClock::instance().frames_wanted());

    // Clock and frame advance by the same 3 s. The checks of the seconds in between fall into this
    // one frame and must still give just one request.
    TestEnv::set_now(NOW + 3.0);
    FrameClock::instance().advance(3.0);
    QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), 1, NET_WAIT_MS);
    // The state it brings is applied before the clock moves on.
    QVERIFY(TestEnv::settle());

    // The 45 s refresh counts from that state, also in one step.
    FrameClock::instance().advance(44.9);
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->count("GET", path_of(5)), 1);
    // The missing tenth completes the 45 s.
    FrameClock::instance().advance(0.1);
    QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), 2, NET_WAIT_MS);
}

void GameTest::due_check_does_not_read_the_state_again()
{
    // Ten thousand fleets under way, none due soon: the check that runs every
    // second costs next to nothing, less than reading them a few times.
    Json fleets = Json::array();
    // The earliest arrival is an hour away, so the ten seconds simulated below come nowhere near a
    // due moment.
    for (int i = 0; i < 10000; ++i)
        fleets.push_back({{"id", i + 1}, {"status", "outbound"}, {"mission", "transport"},
                          {"arriveAt", stamp(NOW + 3600 + i).toStdString()},
                          {"returnAt", stamp(NOW + 7200 + i).toStdString()},
                          {"ships", {{"lightCargo", 3}}}});
    use_state(planet_state(5, NOW, Json{{"fleets", fleets}}));
    // On this thread's processor time: a busy machine may take the processor
    // away in either part, which costs neither anything.
    const double reading = TestEnv::thread_seconds();
    // next_due() goes through the held state each time it is called. Its cost is the yardstick,
    // which spares the test a fixed time limit that would depend on the machine.
    for (int i = 0; i < 3; ++i)
        QVERIFY(Game::instance().next_due() > 0.0);
    const double three_reads = TestEnv::thread_seconds() - reading;

    const double checking = TestEnv::thread_seconds();
    // Ten frames of one second each bring ten checks. If a check read all fleets, ten of them
    // would cost more than the three reads above and the comparison would fail.
    for (int i = 0; i < 10; ++i)
        FrameClock::instance().advance(1.0);
    const double ten_checks = TestEnv::thread_seconds() - checking;
    QVERIFY2(ten_checks < three_reads,
             qPrintable(QStringLiteral("%1 s for ten checks, %2 s for three reads").arg(ten_checks).arg(three_reads)));
    QCOMPARE(server->count("GET", path_of(5)), 0);
}

// With nothing queued, the 45 s period is the only source of requests. The test follows it through
// two failures at 45 s and 90 s and a third request at 135 s.
void GameTest::timed_refresh_fires_once_per_period_and_retries_after_failure()
{
    use_state(planet_state(5, NOW));
    server->route("GET", path_of(5), {500, R"({"message":"Wartungsarbeiten"})"});
    QSignalSpy toasts(&Game::instance(), &Game::toast);

    // Stops one frame short of the period, so that a timer running early would be caught.
    run_until(NOW + 44.75, 0.25);
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->count("GET", path_of(5)), 0);
    run_until(NOW + 45.0, 0.25);
    QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), 1, NET_WAIT_MS);
    QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 1, NET_WAIT_MS);
    // The text comes from the server's message, not from a wording of the store's own.
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Wartungsarbeiten"));
    QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));

    // A failure brings no quick retry: the next request waits a full period, until 90 s.
    run_until(NOW + 89.75, 0.25);
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->count("GET", path_of(5)), 1);
    run_until(NOW + 90.0, 0.25);
    QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), 2, NET_WAIT_MS);

    // A timed request still in flight at the next period is not doubled.
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW)), 0, true});
    // 135 s is the third period. Steps of a whole second are enough here, since only the total is
    // checked.
    run_until(NOW + 135.0, 1.0);
    QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, NET_WAIT_MS);
    run_until(NOW + 170.0, 1.0);
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->count("GET", path_of(5)), 3);
    server->release(0);
}

// An expired session is reported through Api's session_expired, so a toast from refresh() would
// say it twice. Orders behave differently: the table for act() expects a toast on 401 as well.
void GameTest::refresh_failure_toasts_except_on_401()
{
    use_state(planet_state(5, NOW));
    Api::instance().token = QStringLiteral("abc");
    server->route("GET", path_of(5), {401, R"({"message":"Sitzung abgelaufen"})"});
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    QSignalSpy expired(&Api::instance(), &Api::session_expired);
    QSignalSpy changed(&Game::instance(), &Game::changed);
    Game::instance().refresh();
    QTRY_COMPARE_WITH_TIMEOUT(expired.count(), 1, NET_WAIT_MS);
    // The signal alone does not prove that the store has dealt with the failure; only after
    // settling do the two zeros mean something.
    QVERIFY(TestEnv::settle());
    QCOMPARE(toasts.count(), 0);
    QCOMPARE(changed.count(), 0);
    QCOMPARE(PlanetState::planet(Game::instance().state).id, 5); // the old state stays

    // A 2xx answer without a planet state changes nothing either.
    server->route("GET", path_of(5), {200, R"({"serverTime":"2027-01-15T08:00:00Z"})"});
    Game::instance().refresh();
    QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), 2, NET_WAIT_MS);
    QVERIFY(TestEnv::settle());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(toasts.count(), 0);
}

// The due moment is the earliest of build jobs, research, the next shipyard unit and fleets,
// whatever order they are listed in. An empty `due` stands for none.
void GameTest::next_due_takes_the_earliest_moment_data()
{
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QString>("due"); // "" for none

    QTest::newRow("nothing queued") << "{}" << "";
    // The earlier job is second in the list, so taking the head of the queue would fail.
    QTest::newRow("earliest build job")
        << R"({"buildQueue": [{"finishesAt": "2027-01-15T09:00:00Z"}, {"finishesAt": "2027-01-15T08:30:00Z"}]})"
        << "2027-01-15T08:30:00Z";
    // Two units are delivered, so the third is next: 08:00 plus 3 times 60 s is 08:03, long before
    // the whole order ends at 10:00.
    QTest::newRow("next shipyard unit, not the whole order")
        << R"({"shipyardQueue": [{"startsAt": "2027-01-15T08:00:00Z", "finishesAt": "2027-01-15T10:00:00Z",
              "unitSeconds": 60, "delivered": 2, "count": 100}]})"
        << "2027-01-15T08:03:00Z";
    QTest::newRow("null research counts as none")
        << R"({"currentResearch": null, "buildQueue": [{"finishesAt": "2027-01-15T09:00:00Z"}]})"
        << "2027-01-15T09:00:00Z";
    // 08:10 would be the earliest stamp, but it is the arrival of a fleet already on its way back,
    // so it is ignored. The return at 08:20 beats the research at 08:40.
    QTest::newRow("returning fleet by its return")
        << R"({"fleets": [{"status": "returning", "arriveAt": "2027-01-15T08:10:00Z",
              "returnAt": "2027-01-15T08:20:00Z"}], "currentResearch": {"finishesAt": "2027-01-15T08:40:00Z"}})"
        << "2027-01-15T08:20:00Z";
    // A number, a word that is no date and a text in place of the list: each is passed over, and
    // what remains is no due moment rather than an error.
    QTest::newRow("unreadable stamps are skipped")
        << R"({"buildQueue": [{"finishesAt": 5}, {"finishesAt": "bald"}], "fleets": "keine"})" << "";
}

void GameTest::next_due_takes_the_earliest_moment()
{
    QFETCH(QString, extra);
    QFETCH(QString, due);
    use_state(planet_state(5, NOW, Json::parse(extra.toStdString())));
    // No due moment is reported as 0.0, so callers must not take 0 for a moment long past.
    QCOMPARE(Game::instance().next_due(), due.isEmpty() ? 0.0 : Api::parse_time(due));
}

// The stock moves by rate / 3600 for each second since the state's serverTime, held between zero
// and the capacity, except that a stock already above the capacity is not cut down to it.
void GameTest::resources_now_counts_forward_data()
{
    QTest::addColumn<double>("stock");
    QTest::addColumn<double>("cap");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("elapsed");
    QTest::addColumn<double>("expected");

    // 3600 per hour is one per second, so 60 s turn 900 into 960.
    QTest::newRow("grows by the hour") << 900.0 << 1000.0 << 3600.0 << 60.0 << 960.0;
    // 900 + 200 would be 1100; the capacity holds it at 1000.
    QTest::newRow("stops at the cap") << 900.0 << 1000.0 << 3600.0 << 200.0 << 1000.0;
    QTest::newRow("above the cap stays") << 1200.0 << 1000.0 << 3600.0 << 100.0 << 1200.0;
    QTest::newRow("above the cap with no production") << 1200.0 << 1000.0 << 0.0 << 100.0 << 1200.0;
    // -360 per hour takes 0.1 each second: 10 - 50 * 0.1 = 5.
    QTest::newRow("falls with negative production") << 10.0 << 1000.0 << -360.0 << 50.0 << 5.0;
    QTest::newRow("never below zero") << 10.0 << 1000.0 << -360.0 << 100.0 << 0.0;
    // The plain sum would be 10 - 500; it must not go negative however long the state is held.
    QTest::newRow("long after, still zero") << 10.0 << 1000.0 << -360.0 << 5000.0 << 0.0;
    // A clock 30 s behind the state counts as no time elapsed; otherwise the stock would run back
    // to 870.
    QTest::newRow("server clock behind the state") << 900.0 << 1000.0 << 3600.0 << -30.0 << 900.0;
}

void GameTest::resources_now_counts_forward()
{
    QFETCH(double, stock);
    QFETCH(double, cap);
    QFETCH(double, rate);
    QFETCH(double, elapsed);
    QFETCH(double, expected);

    // Must come before use_state(): it shows that an empty store gives zeros instead of failing.
    QVERIFY(Game::instance().resources_now().is_zero()); // no state held

    Json extra = Json::object();
    // All three resources get the same figures, so one expected value checks them all.
    for (const char* r : {"ore", "silicon", "helium"}) {
        extra["resources"][r] = stock;
        extra["capacity"][r] = cap;
        extra["production"][r] = rate;
    }
    use_state(planet_state(5, NOW, extra));
    TestEnv::set_now(NOW + elapsed);
    const PlanetState::ResourceSet now = Game::instance().resources_now();
    // QCOMPARE compares doubles by relative difference, which leaves no room around zero: the rows
    // expecting 0.0 need an exact 0.
    QCOMPARE(now.ore, expected);
    QCOMPARE(now.silicon, expected);
    QCOMPARE(now.helium, expected);
}

// Amounts are compared unrounded. A stock of 99.6 might be displayed as 100, but it does not pay
// for 100.
void GameTest::can_afford_compares_every_resource_data()
{
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("affordable");

    // Stock: ore 99.6, silicon 50, helium 0.
    QTest::newRow("99.6 does not cover 100") << R"({"ore": 100})" << false;
    QTest::newRow("99.6 covers 99.6") << R"({"ore": 99.6})" << true;
    QTest::newRow("missing entries count as 0") << R"({"silicon": 50})" << true;
    QTest::newRow("every resource must cover") << R"({"ore": 1, "silicon": 51})" << false;
    // Helium is at 0, so even a hundredth cannot be paid.
    QTest::newRow("any helium is too much") << R"({"helium": 0.01})" << false;
    QTest::newRow("empty cost") << "{}" << true;
    // Energy is not a stock that gets spent, so an entry for it must not block an order.
    QTest::newRow("energy is never part of a cost") << R"({"energy": 1000})" << true;
}

void GameTest::can_afford_compares_every_resource()
{
    QFETCH(QString, cost);
    QFETCH(bool, affordable);
    // These resources replace the default stock of 500 as a whole, and with zero production they
    // stay as given.
    use_state(planet_state(5, NOW, Json::parse(R"({"resources": {"ore": 99.6, "silicon": 50, "helium": 0}})")));
    const Json c = Json::parse(cost.toStdString());
    QCOMPARE(Game::instance().can_afford(c), affordable);
    // Both overloads must agree, whether the cost comes as JSON or has already been read into a
    // ResourceSet.
    QCOMPARE(Game::instance().can_afford(PlanetState::ResourceSet::from(c)), affordable);
}

void GameTest::progress_of_data()
{
    QTest::addColumn<double>("start"); // seconds relative to now
    QTest::addColumn<double>("end");
    QTest::addColumn<double>("fraction");
    QTest::addColumn<double>("remaining");

    // 30 of 60 s have passed, so the fraction is 0.5.
    QTest::newRow("half way") << -30.0 << 30.0 << 0.5 << 30.0;
    // A length of zero would mean dividing by zero. Counted as 1 s, the half second since the
    // start gives 0.5, while nothing remains because the end has passed.
    QTest::newRow("start and end equal count as 1 s") << -0.5 << -0.5 << 0.5 << 0.0;
    // 100 s into a span of 90 s is held at 1.0, and the remaining time at 0 instead of -10.
    QTest::newRow("end has passed") << -100.0 << -10.0 << 1.0 << 0.0;
    // Before the start the fraction is held at 0 rather than -10 / 60; the remaining time runs to
    // the end, not to the start.
    QTest::newRow("start in the future") << 10.0 << 70.0 << 0.0 << 70.0;
}

void GameTest::progress_of()
{
    QFETCH(double, start);
    QFETCH(double, end);
    QFETCH(double, fraction);
    QFETCH(double, remaining);
    TestEnv::set_now(NOW);
    const Game::Progress p = Game::instance().progress_of(stamp(NOW + start), stamp(NOW + end));
    QCOMPARE(p.fraction, fraction);
    QCOMPARE(p.remaining, remaining);
}

// An event can cause a toast, a refresh, both or neither. The table keeps the two apart, since
// several kinds refresh silently.
void GameTest::live_events_toast_and_refresh_data()
{
    QTest::addColumn<QString>("event");
    QTest::addColumn<QString>("text"); // "" for no toast
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("refreshes");

    // The names are looked up in the same way as the store does it, so a changed translation does
    // not break the table.
    const QString mine = tr_key(QStringLiteral("B_oreMine"));
    QTest::newRow("building done")
        << R"({"type": "event_done", "building": "oreMine", "level": 4})"
        << QStringLiteral("%1 Stufe 4 fertig").arg(mine) << "good" << true;
    // A missing level reads as 0 and the toast still appears.
    QTest::newRow("building done without level")
        << R"({"type": "event_done", "building": "oreMine"})" << QStringLiteral("%1 Stufe 0 fertig").arg(mine)
        << "good" << true;
    // An empty building name counts as absent, so the event falls through to the research.
    QTest::newRow("empty building, research")
        << R"({"type": "event_done", "building": "", "research": "energyTech", "level": 3})"
        << QStringLiteral("Forschung %1 Stufe 3 abgeschlossen").arg(tr_key(QStringLiteral("R_energyTech"))) << "good"
        << true;
    // The level is present in the event but has no place in the text for units.
    QTest::newRow("unit done")
        << R"({"type": "event_done", "unit": "probe", "level": 9})"
        << QStringLiteral("Werftauftrag %1 fertig").arg(tr_key(QStringLiteral("U_probe"))) << "good" << true;
    // If name and level were filled in by two arg() calls in a row, the second would replace the
    // %1 that came in with the name. The expected text is built with one call, which leaves the
    // name as it is.
    QTest::newRow("placeholders in a name stay text")
        << R"({"type": "event_done", "building": "%2%1", "level": 7})"
        << QStringLiteral("%1 Stufe 7 fertig").arg(tr_key(QStringLiteral("B_%2%1"))) << "good" << true;
    // Something has finished, so the state is fetched again even though there is nothing to name
    // in a toast.
    QTest::newRow("done without a subject") << R"({"type": "event_done", "level": 2})" << "" << "" << true;
    QTest::newRow("combat message")
        << R"({"type": "message", "title": "Kampfbericht", "kind": "combat"})" << "Kampfbericht" << "alert" << true;
    // A message without a title gets a standard text, and without a kind it counts as "info".
    QTest::newRow("message without title") << R"({"type": "message"})" << "Neue Nachricht" << "info" << true;
    QTest::newRow("attack incoming")
        << R"({"type": "incoming", "mission": "attack"})" << "Feindliche Flotte im Anflug!" << "alert" << true;
    QTest::newRow("probes incoming")
        << R"({"type": "incoming", "mission": "espionage"})" << "Spionagesonden im Anflug" << "alert" << true;
    QTest::newRow("fleet") << R"({"type": "fleet"})" << "" << "" << true;
    QTest::newRow("unknown type") << R"({"type": "weather"})" << "" << "" << false;
    // The type is an array here, so the event counts as unknown, although it contains a matching
    // word and a building.
    QTest::newRow("type of the wrong type") << R"({"type": ["event_done"], "building": "oreMine"})" << "" << ""
                                            << false;
}

void GameTest::live_events_toast_and_refresh()
{
    QFETCH(QString, event);
    QFETCH(QString, text);
    QFETCH(QString, kind);
    QFETCH(bool, refreshes);

    use_state(planet_state(5, NOW));
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW))});
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    emit Api::instance().live_event(Json::parse(event.toStdString()));

    if (text.isEmpty()) {
        QCOMPARE(toasts.count(), 0);
    } else {
        // Checked without waiting: the toast must come while the signal is being handled, before
        // any answer from the server.
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts[0][0].toString(), text);
        QCOMPARE(toasts[0][1].toString(), kind);
    }
    if (refreshes) {
        QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), 1, NET_WAIT_MS);
    } else {
        // That no request is sent can only be shown by letting everything run out first.
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", path_of(5)), 0);
    }
}

// Follows an event the whole way: from the server through the web socket and Api to the toast and
// the refresh.
void GameTest::live_event_arrives_over_the_channel()
{
    Api::instance().token = QStringLiteral("geheim");
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW))});
    // The spy has to exist before start(), or the connection could be made unseen.
    QSignalSpy connected(server.get(), &ScriptedServer::ws_connected);
    Game::instance().start(5);
    QTRY_COMPARE_WITH_TIMEOUT(connected.count(), 1, NET_WAIT_MS);
    // Waits for the first state, so that the request made by start() is over before the event is
    // sent.
    QTRY_VERIFY_WITH_TIMEOUT(Game::instance().has_state(), NET_WAIT_MS);

    QSignalSpy toasts(&Game::instance(), &Game::toast);
    server->ws_send(QStringLiteral(R"({"type": "incoming", "mission": "attack"})"));
    // The comma expression advances one frame each time the condition is tried, so that work
    // driven by the frame clock goes on while the test waits.
    QTRY_VERIFY_WITH_TIMEOUT((FrameClock::instance().advance(0.016), toasts.count() == 1), NET_WAIT_MS);
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Feindliche Flotte im Anflug!"));
    // One request comes from start(), the second from the event.
    QTRY_COMPARE_WITH_TIMEOUT(server->count("GET", path_of(5)), 2, NET_WAIT_MS);
}

// Three results are independent of each other: whether the answer's state is applied, which toast
// appears and what the callback is told. Success depends on the status, applying on a planet state
// in a successful answer.
void GameTest::act_applies_and_toasts_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QString>("success_text");
    QTest::addColumn<bool>("applied");
    QTest::addColumn<QString>("toast"); // "" for none
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("result");

    // Ore 1 in the answer against 500 in the held state shows which of the two is in force
    // afterwards.
    Json answer = planet_state(5, NOW, Json::parse(R"({"resources": {"ore": 1, "silicon": 2, "helium": 3}})"));
    QTest::newRow("answer with planet state") << 200 << body_of(answer) << "Ausbau gestartet" << true
                                              << "Ausbau gestartet" << "good" << true;
    // An empty success text means no toast; the state is applied all the same.
    QTest::newRow("answer with planet state, no text") << 200 << body_of(answer) << "" << true << "" << "" << true;
    // The order counts as done and is confirmed, but there is nothing to apply, so the held state
    // stays.
    QTest::newRow("answer without planet state") << 200 << QByteArray(R"({"ok": true})") << "Erledigt" << false
                                                 << "Erledigt" << "good" << true;
    QTest::newRow("refused") << 400 << QByteArray(R"({"message": "Nicht genug Rohstoffe"})") << "Ausbau gestartet"
                             << false << "Nicht genug Rohstoffe" << "error" << false;
    // The body would pass as a planet state, but with a status of 409 it must not be applied.
    QTest::newRow("refused with a planet state in the body")
        << 409 << body_of([&] { Json j = answer; j["message"] = "Warteschlange voll"; return j; }()) << "" << false
        << "Warteschlange voll" << "error" << false;
    QTest::newRow("session expired still toasts")
        << 401 << QByteArray(R"({"message": "Bitte neu anmelden"})") << "" << false << "Bitte neu anmelden"
        << "error" << false;
}

void GameTest::act_applies_and_toasts()
{
    QFETCH(int, status);
    QFETCH(QByteArray, body);
    QFETCH(QString, success_text);
    QFETCH(bool, applied);
    QFETCH(QString, toast);
    QFETCH(QString, kind);
    QFETCH(bool, result);

    use_state(planet_state(5, NOW));
    const QString path = QStringLiteral("/api/planets/5/buildings/oreMine/upgrade");
    server->route("POST", path, {status, body});
    QSignalSpy changed(&Game::instance(), &Game::changed);
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    int calls = 0;
    // Starts as the opposite of what is expected, so the comparison passes only if the callback
    // has really set it.
    bool outcome = !result;
    QObject ctx;
    Game::instance().act(path, Json{{"amount", 1}}, success_text, &ctx, [&](bool ok) {
        ++calls;
        outcome = ok;
    });
    QTRY_COMPARE_WITH_TIMEOUT(calls, 1, NET_WAIT_MS);
    QCOMPARE(outcome, result);
    // The order is the first request on the server, because use_state() sends none.
    QCOMPARE(server->requests[0].body, QByteArray(R"({"amount":1})"));
    QCOMPARE(changed.count(), applied ? 1 : 0);
    QCOMPARE(PlanetState::resources(Game::instance().state).ore, applied ? 1.0 : 500.0);
    if (toast.isEmpty()) {
        QCOMPARE(toasts.count(), 0);
    } else {
        QCOMPARE(toasts.count(), 1);
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(toasts[0][1].toString(), kind);
    }
}

// The refresh of planet 5 is still in flight when the player moves to 6. Its late answer must not
// bring planet 5 back, not even for one update.
void GameTest::switch_during_refresh_ends_on_the_chosen_planet()
{
    use_state(planet_state(5, NOW));
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW + 1)), 0, true});
    server->route("GET", path_of(6), {200, body_of(planet_state(6, NOW + 2))});
    QList<int64_t> shown;
    QObject listener;
    // Records which planet is shown at every change, so a brief appearance of the wrong one would
    // be noticed. The connection ends with `listener`.
    connect(&Game::instance(), &Game::changed, &listener,
            [&] { shown.append(PlanetState::planet(Game::instance().state).id); });

    Game::instance().refresh();
    QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, NET_WAIT_MS);
    Game::instance().switch_planet(6);
    // The chosen id and the held state differ for a while; code using both must allow for that.
    QCOMPARE(Game::instance().planet_id, 6); // at once
    QCOMPARE(PlanetState::planet(Game::instance().state).id, 5); // until the new state lands
    server->release(0);

    QTRY_COMPARE_WITH_TIMEOUT(shown.size(), 1, NET_WAIT_MS);
    // Exactly one change, and it is planet 6: the released answer for 5 was dropped.
    QCOMPARE(shown, QList<int64_t>{6});
    QCOMPARE(Game::instance().planet_id, 6);
    QCOMPARE(server->count("GET", path_of(6)), 1);

    // Switching to the current planet does nothing, nor does an id that
    // names no planet (a summary whose id was unreadable).
    Game::instance().switch_planet(6);
    Game::instance().switch_planet(0);
    Game::instance().switch_planet(-3);
    QVERIFY(TestEnv::settle());
    // One request for each planet, so the three ignored switches sent nothing.
    QCOMPARE(server->requests.size(), 2);
    QCOMPARE(Game::instance().planet_id, 6);
}

// The order on planet 5 is answered only after planet 6 is already shown. Its success is still
// reported, but its state belongs to a planet no longer on screen.
void GameTest::order_answer_for_the_planet_left_behind_is_not_applied()
{
    use_state(planet_state(5, NOW));
    const QString path = QStringLiteral("/api/planets/5/rename");
    server->route("POST", path, {200, body_of(planet_state(5, NOW)), 0, true});
    server->route("GET", path_of(6), {200, body_of(planet_state(6, NOW))});
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    bool result = false;
    QObject ctx;
    Game::instance().act(path, Json{{"name", "Neu"}}, QStringLiteral("Planet umbenannt"), &ctx,
                         [&](bool ok) { result = ok; });
    QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, NET_WAIT_MS);
    Game::instance().switch_planet(6);
    // Planet 6 must be fully in place before the order's answer is let go, or the test would cover
    // the case of the next one.
    QTRY_COMPARE_WITH_TIMEOUT(PlanetState::planet(Game::instance().state).id, 6, NET_WAIT_MS);
    server->release(0);
    // The callback gets true, because the order itself succeeded; dropping its state is not a
    // failure.
    QTRY_VERIFY_WITH_TIMEOUT(result, NET_WAIT_MS);
    QCOMPARE(toasts.count(), 1); // the order did succeed
    QCOMPARE(Game::instance().planet_id, 6);
    QCOMPARE(PlanetState::planet(Game::instance().state).id, 6);
}

// The reverse of the test before: here the order's answer overtakes the state the switch is
// waiting for.
void GameTest::order_sent_while_a_switch_is_on_its_way_keeps_the_switch()
{
    // The screen still shows planet 5 and orders on it, while the switch to 6 waits for its state.
    use_state(planet_state(5, NOW));
    server->route("GET", path_of(6), {200, body_of(planet_state(6, NOW)), 0, true});
    const QString path = QStringLiteral("/api/planets/5/buildings/oreMine/upgrade");
    server->route("POST", path, {200, body_of(planet_state(5, NOW))});
    Game::instance().switch_planet(6);
    QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, NET_WAIT_MS);
    bool result = false;
    QObject ctx;
    Game::instance().act(path, Json::object(), {}, &ctx, [&](bool ok) { result = ok; });
    QTRY_VERIFY_WITH_TIMEOUT(result, NET_WAIT_MS);
    // The answer describes planet 5, but it must not pull the chosen id back from 6.
    QCOMPARE(Game::instance().planet_id, 6);
    server->release(0);
    // The state for 6 is still accepted afterwards, so the order has not cancelled the switch.
    QTRY_COMPARE_WITH_TIMEOUT(PlanetState::planet(Game::instance().state).id, 6, NET_WAIT_MS);
    QCOMPARE(Game::instance().planet_id, 6);
}

// stop() empties the store at once, and an answer to a request sent earlier must not fill it
// again.
void GameTest::stop_ignores_answers_still_on_the_way()
{
    use_state(planet_state(5, NOW));
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW)), 0, true});
    Game::instance().refresh();
    QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, NET_WAIT_MS);
    Game::instance().stop();
    QVERIFY(!Game::instance().has_state());
    QCOMPARE(Game::instance().planet_id, 0);
    QVERIFY(!Api::instance().live_wanted());

    // Created after stop(), so it counts only what the late answer would cause.
    QSignalSpy changed(&Game::instance(), &Game::changed);
    server->release(0);
    QVERIFY(TestEnv::settle());
    QCOMPARE(changed.count(), 0);
    QVERIFY(!Game::instance().has_state());
    QCOMPARE(Game::instance().planet_id, 0);
    QVERIFY(Game::instance().resources_now().is_zero());

    // Timers stay idle without a state.
    run_until(NOW + 100, 1.0);
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->requests.size(), 1);
}

// The callback of start() means that the first refresh is over, not that it succeeded; whoever
// uses it has to ask has_state().
void GameTest::start_finishes_after_its_first_refresh()
{
    Api::instance().token = QStringLiteral("geheim");
    server->route("GET", path_of(5), {200, body_of(planet_state(5, NOW)), 0, true});
    // The push token and the admin flag outlive both start() and stop(), as the end of this test
    // checks; reset() is used between tests instead.
    Game::instance().push_token = QStringLiteral("bleibt");
    Game::instance().is_admin = true;
    use_state(planet_state(9, NOW)); // a previous game's state is emptied by start

    int done = 0;
    bool had_state = true;
    QObject ctx;
    Game::instance().start(5, &ctx, [&] {
        ++done;
        had_state = Game::instance().has_state();
    });
    // The id is set and the old state gone before any answer has come, and the live channel is
    // wanted from here on.
    QCOMPARE(Game::instance().planet_id, 5);
    QVERIFY(!Game::instance().has_state());
    QVERIFY(Api::instance().live_wanted());
    QTRY_COMPARE_WITH_TIMEOUT(server->held(), 1, NET_WAIT_MS);
    // The answer is still held, so the callback must not have run yet.
    QCOMPARE(done, 0);
    server->release(0);
    QTRY_COMPARE_WITH_TIMEOUT(done, 1, NET_WAIT_MS);
    QVERIFY(had_state);

    // A failed first refresh finishes too, with no state and an error toast.
    server->route("GET", path_of(5), {503, R"({"message":"Server überlastet"})"});
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    // A second start() without a stop() in between is allowed; it empties the state again, which
    // is why the failure leaves none.
    Game::instance().start(5, &ctx, [&] {
        ++done;
        had_state = Game::instance().has_state();
    });
    QTRY_COMPARE_WITH_TIMEOUT(done, 2, NET_WAIT_MS);
    QVERIFY(!had_state);
    QCOMPARE(toasts.count(), 1);
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Server überlastet"));

    Game::instance().stop();
    QCOMPARE(Game::instance().push_token, QStringLiteral("bleibt"));
    QVERIFY(Game::instance().is_admin);
}

// A record is applied only if its `planet` is an object. The three that follow lack it, have a
// text in its place or are null, and none may change the state or emit changed.
void GameTest::apply_ignores_records_without_planet()
{
    use_state(planet_state(5, NOW));
    QSignalSpy changed(&Game::instance(), &Game::changed);
    Game::instance()._apply(Json::parse(R"({"serverTime": "2027-01-15T08:00:00Z", "resources": {"ore": 1}})"));
    Game::instance()._apply(Json::parse(R"({"planet": "5"})"));
    Game::instance()._apply(Json());
    QCOMPARE(changed.count(), 0);
    QCOMPARE(PlanetState::resources(Game::instance().state).ore, 500.0);

    // A planet state without a readable server time counts forward from now,
    // not from 1970.
    Game::instance()._apply(Json::parse(R"({"planet": {"id": 5}, "resources": {"ore": 10},
        "capacity": {"ore": 1000}, "production": {"ore": 3600}})"));
    QCOMPARE(changed.count(), 1);
    TestEnv::set_now(NOW + 10);
    // 10 + 10 s at one per second gives 20. Counted from 1970, the stock would already stand at
    // its cap of 1000.
    QCOMPARE(Game::instance().resources_now().ore, 20.0);
}

// A file of unusable values must still be applied, and the figures drawn from it must stay within
// bounds.
void GameTest::hostile_state_gives_sane_numbers()
{
    // QUELVARN_FIXTURES has to be a string literal set by the build, since it is joined with the
    // file name at compile time.
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_hostile.json"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QSignalSpy changed(&Game::instance(), &Game::changed);
    Game::instance()._apply(json::parse(f.readAll()));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(Game::instance().planet_id, 3);

    // Ten minutes pass so that the extreme rates in the file take effect.
    TestEnv::set_now(NOW + 600);
    const PlanetState::ResourceSet now = Game::instance().resources_now();
    QCOMPARE(now.ore, 0.0); // "lots" with a production of -1e308
    QCOMPARE(now.silicon, 1e308); // above a missing cap: unchanged
    QCOMPARE(now.helium, 0.0);
    // An unreadable ore stock counts as 0, so even a cost of 1 is too much.
    QVERIFY(!Game::instance().can_afford(Json{{"ore", 1}}));
    // The shipyard order's next unit (its start, with a negative unit time) is the earliest readable moment.
    QCOMPARE(Game::instance().next_due(), Api::parse_time(QStringLiteral("2027-01-15T07:00:00Z")));
    QCOMPARE(json::str(Game::instance().planet_info(3), "coords"), QStringLiteral("9:9:9"));
}

// planet_info() searches the held state's `planets` list, so planet 6 can be found while planet 5
// is shown, and an unknown id gives an empty record.
void GameTest::planet_info_and_goto()
{
    use_state(planet_state(5, NOW));
    QCOMPARE(json::str(Game::instance().planet_info(6), "name"), QStringLiteral("Sechs"));
    QVERIFY(Game::instance().planet_info(7).empty());
    // An entry without a numeric id answers for no id, not for 0.
    use_state(planet_state(5, NOW, Json::parse(R"({"planets": [{"name": "Ohne"}, {"id": "6", "name": "Text"}]})")));
    QVERIFY(Game::instance().planet_info(0).empty());
    // The id "6" is a text, not a number, so it does not match 6 either.
    QVERIFY(Game::instance().planet_info(6).empty());
    use_state(planet_state(5, NOW));

    QSignalSpy opened(&Game::instance(), &Game::open_screen);
    Game::instance().goto_(QStringLiteral("fleet"), Json{{"mission", "attack"}});
    Game::instance().goto_(QStringLiteral("overview"));
    QCOMPARE(opened.count(), 2);
    QCOMPARE(opened[0][0].toString(), QStringLiteral("fleet"));
    // The spy keeps arguments as QVariant, so the JSON has to be taken out by its type.
    QCOMPARE(json::str(opened[0][1].value<Json>(), "mission"), QStringLiteral("attack"));
    // Without parameters the receiver still gets an object, so it can look up keys without
    // checking first.
    QVERIFY(opened[1][1].value<Json>().is_object());
}

void GameTest::push_setup_registers_the_token_once()
{
    // Without a plugin nothing is asked and nothing sent.
    QCOMPARE(Game::instance().push_plugin(), nullptr);
    Game::instance().setup_push();
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->requests.size(), 0);

    FakePush fake;
    PushPlugin::set_instance(&fake);
    QCOMPARE(Game::instance().push_plugin(), &fake);
    Game::instance().setup_push();
    Game::instance().setup_push(); // the settings screen may ask again
    // Permission and token are asked for on each setup; only the connection to the plugin's signal
    // is made once.
    QCOMPARE(fake.permission_asks, 2);
    QCOMPARE(fake.token_asks, 2);

    server->route("POST", QStringLiteral("/api/push/register"), {200, "{}"});
    // The token comes later than the setup and by signal. It is stored at once and then sent to
    // the server.
    emit fake.token_received(QStringLiteral("tok-123"));
    QCOMPARE(Game::instance().push_token, QStringLiteral("tok-123"));
    QTRY_COMPARE_WITH_TIMEOUT(server->requests.size(), 1, NET_WAIT_MS);
    QVERIFY(TestEnv::settle());
    QCOMPARE(server->requests.size(), 1); // connected once, so sent once
    const Json sent = json::parse(server->requests[0].body);
    QCOMPARE(json::str(sent, "token"), QStringLiteral("tok-123"));
    QCOMPARE(json::str(sent, "platform"), QStringLiteral("android"));
}

// The browser is opened with a one-off answer from the server: the code travels in the fragment,
// which a browser does not send along in its request.
void GameTest::open_admin_opens_the_browser_with_the_code()
{
    QList<QUrl> opened;
    // Records the addresses instead of opening a browser.
    Platform::set_url_opener([&](const QUrl& url) { opened.append(url); });
    QSignalSpy toasts(&Game::instance(), &Game::toast);
    const QString path = QStringLiteral("/api/admin/handoff");

    server->route("POST", path, {200, R"({"code": "c0de42"})"});
    Game::instance().open_admin();
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 1, NET_WAIT_MS);
    QCOMPARE(opened[0].toString(), server->origin() + QStringLiteral("/admin/#code=c0de42"));
    QCOMPARE(server->requests[0].body, QByteArray("{}"));

    // Whatever the code holds stays inside the fragment.
    server->route("POST", path, {200, R"({"code": "a b/../#x?y"})"});
    // This code contains a space, a path step, # and ?. Put in unescaped, some of these could
    // change how the address is read; the checks below expect path and query untouched and the
    // code complete in the fragment.
    Game::instance().open_admin();
    QTRY_COMPARE_WITH_TIMEOUT(opened.size(), 2, NET_WAIT_MS);
    QCOMPARE(opened[1].path(), QStringLiteral("/admin/"));
    QVERIFY(!opened[1].hasQuery());
    QCOMPARE(opened[1].fragment(QUrl::FullyDecoded), QStringLiteral("code=a b/../#x?y"));

    server->route("POST", path, {403, R"({"message": "Kein Zugriff"})"});
    Game::instance().open_admin();
    QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 1, NET_WAIT_MS);
    QCOMPARE(toasts[0][0].toString(), QStringLiteral("Kein Zugriff"));
    QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));

    // A success status without a usable code is treated as a failure: an error toast, and the
    // count of opened addresses stays at two.
    server->route("POST", path, {200, R"({"code": null})"});
    Game::instance().open_admin();
    QTRY_COMPARE_WITH_TIMEOUT(toasts.count(), 2, NET_WAIT_MS);
    QCOMPARE(toasts[1][1].toString(), QStringLiteral("error"));
    QCOMPARE(opened.size(), 2);
}

// Runs on a core application without a GUI, so no display is needed; the event loop it provides is
// what the QTRY waits and the loopback server depend on.
QTEST_GUILESS_MAIN(GameTest)
#include "game_test.moc"
