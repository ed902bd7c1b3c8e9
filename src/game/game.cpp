/*
 * Keeps the one held planet state current and answers questions about it. Timers, live events and
 * planet switches ask for a refresh, an action may bring a new state in its own answer, and both
 * ways end in _apply, which replaces the state and emits changed. At most one refresh is on its
 * way; further requests merge into one follow-up. _clear raises _epoch, so a state asked for in an
 * earlier game is not taken over. Between two states, stocks and progress are worked out from the
 * held state and the server clock, without changing it.
 */
#include "game/game.h"

#include "base/frame_clock.h"
#include "base/platform.h"
#include "base/push_plugin.h"
#include "base/tr.h"

#include <QCoreApplication>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>

using PlanetState::ResourceSet;

namespace {
const QString KIND_GOOD = QStringLiteral("good");
const QString KIND_ERROR = QStringLiteral("error");
const QString KIND_ALERT = QStringLiteral("alert");
const QString KIND_INFO = QStringLiteral("info");
} // namespace

namespace {
Game* g_game = nullptr;
} // namespace

Game& Game::instance()
{
    if (!g_game) {
        g_game = new Game;
        // Registered again whenever a teardown is followed by a new first use; the extra run finds
        // null and deletes nothing.
        qAddPostRoutine(&Game::teardown);
    }
    return *g_game;
}

// The pointer is null before the destructor runs, and deleting null does nothing.
void Game::teardown() { delete std::exchange(g_game, nullptr); }

Game::Game()
{
    // _apply starts both timers and _clear stops them, so they run only with a state held.
    connect(&_refresh_timer, &Ticker::tick, this, &Game::refresh);
    connect(&_due_timer, &Ticker::tick, this, &Game::_check_due);
    connect(&Api::instance(), &Api::live_event, this, &Game::_on_live);
    // Whoever asked, the player hears why nothing came; a caller that toasts
    // the failure too says the same words, which the overlay shows once.
    connect(&Api::instance(), &Api::answer_too_large, this, [this](const QString& text) { emit toast(text, KIND_ERROR); });
}

// Common to start, stop and reset; `id` is the planet to ask for next, 0 for no game. It emits no
// changed. The push token, its connection and is_admin stay, as only reset drops those.
void Game::_clear(int64_t id)
{
    // Answers on their way belong to the game that ends here.
    ++_epoch;
    planet_id = id;
    state = Json::object();
    _fetched_at = 0.0;
    _applied_at = 0.0;
    _due_at = 0.0;
    _refresh_timer.stop();
    _due_timer.stop();
    // Must fall here: the answer still on its way returns at the epoch check without clearing it,
    // and later refreshes would wait behind it for good.
    _refreshing = false;
    _pending_refresh = false;
    _refresh_failed = false;
    // Waiters of a game that ends are dropped without being called.
    _waiting_pending.clear();
    _notice_holds = 0;
    _held_notices.clear();
    _told.clear();
}

void Game::reset()
{
    _clear(0);
    is_admin = false;
    push_token.clear();
    if (_push_connected)
        disconnect(_push_connected, nullptr, this, nullptr);
    // Forgotten as well, so that the next setup_push connects the plugin again.
    _push_connected = nullptr;
}

// `done` runs once the first refresh is answered, failed or not, but not if a stop, reset or new
// start comes before that.
void Game::start(int64_t id, QObject* ctx, std::function<void()> done)
{
    // Comes first: it sets the planet to ask for and clears _refreshing, so the request below goes
    // out at once instead of queueing.
    _clear(id);
    Api::instance().start_live();
    setup_push();

    std::vector<std::function<void()>> waiters;
    if (done) {
        // Noted separately, because a guard whose object has died looks the same as one that never
        // had an object.
        const bool has_ctx = ctx != nullptr;
        QPointer<QObject> guard(ctx);
        waiters.push_back([has_ctx, guard, done = std::move(done)] {
            if (!has_ctx || guard)
                done();
        });
    }
    _request_refresh(std::move(waiters));
}

void Game::stop()
{
    _clear(0);
    Api::instance().stop_live();
}

void Game::switch_planet(int64_t id)
{
    // Id 0 means "no game": a summary without a usable id must not end the running one.
    if (id <= 0 || id == planet_id)
        return;
    // planet_id runs ahead of `state` until the answer comes. That difference is how
    // _request_refresh and act recognise a switch under way.
    planet_id = id;
    refresh();
}

void Game::refresh() { _request_refresh({}); }

void Game::_finish(std::vector<std::function<void()>>& waiters)
{
    // Emptied before the calls, so a waiter that asks for another refresh cannot disturb the list
    // being walked.
    auto run = std::move(waiters);
    waiters.clear();
    for (auto& w : run)
        w();
}

// Sends a refresh, or queues it behind the one on its way. Three calls during one request lead to
// a single follow-up, which takes over the waiters of all three.
void Game::_request_refresh(std::vector<std::function<void()>> waiters)
{
    // Without a game nothing is sent, and the waiters run before this returns.
    if (planet_id == 0) {
        _finish(waiters);
        return;
    }
    if (_refreshing) {
        _pending_refresh = true;
        for (auto& w : waiters)
            _waiting_pending.push_back(std::move(w));
        return;
    }
    _refreshing = true;
    const int epoch = _epoch;
    const int64_t asked_for = planet_id;
    Api::instance().api_get(
        QStringLiteral("/api/planets/%1").arg(asked_for), this,
        [this, epoch, asked_for, waiters = std::move(waiters)](ApiResult& r) mutable {
            // An answer from before a stop or a new start belongs to a game that is over.
            if (epoch != _epoch)
                return;
            // Cleared before _apply emits changed, so a listener that refreshes in response gets
            // its own request.
            _refreshing = false;
            // The player switched planets while this was on the way: an answer
            // for the planet left behind is dropped, and the refresh for the
            // chosen one (asked for by the switch) follows and keeps the waiters.
            const bool switched = asked_for != planet_id;
            // Judged by the id in the record, not the one asked for. Asked for 5 and switched to
            // 7: a failure or a record of 5 leads to another refresh, a record of 7 is applied.
            const bool for_current = PlanetState::planet(r.data).id == planet_id;
            if (switched && !(r.ok && for_current)) {
                // A switch has set this already, but planet_id can also change when _apply takes
                // an action's state, which asks for no refresh.
                _pending_refresh = true;
                for (auto& w : waiters)
                    _waiting_pending.push_back(std::move(w));
                waiters.clear();
            } else if (r.ok) {
                _apply(std::move(r.data));
            } else {
                // The old state stays in place; the flag falls with the next applied state or
                // _clear.
                _refresh_failed = true;
                if (r.status != 401)
                    emit toast(r.message, KIND_ERROR);
            }
            // The epoch is compared again because a listener of changed or toast may have stopped
            // or restarted the game just now.
            if (epoch == _epoch && _pending_refresh) {
                _pending_refresh = false;
                auto next = std::move(_waiting_pending);
                _waiting_pending.clear();
                _request_refresh(std::move(next));
            }
            // Reached after a failure too. Waiters handed to the follow-up are no longer in this
            // list.
            _finish(waiters);
        });
}

// The only place that takes over a new state. A record that is no planet state changes nothing,
// not even the timers.
void Game::_apply(Json record)
{
    if (!PlanetState::is_planet_state(record))
        return;
    const int64_t id = json::integer(json::obj(record, "planet"), "id");
    state = std::move(record);
    _refresh_failed = false;
    // Id 0 means "no game"; a planet record without a usable id keeps the current one.
    if (id > 0)
        planet_id = id;
    const double stamp = PlanetState::server_time(state).at;
    // Without a readable server time, counting forward from 0 would fill every store.
    _fetched_at = stamp > 0.0 ? stamp : Api::instance().server_now();
    // Monotonic time, because _check_due measures a waiting time from here that must not jump with
    // the server clock's offset.
    _applied_at = FrameClock::instance().monotonic();
    // next_due reads `state`, so this has to follow the assignment above.
    _due_at = next_due();
    // The timed refresh counts from the last state, however it came.
    _refresh_timer.start();
    // Left running if active, so that states in quick succession do not keep putting off its next
    // tick.
    if (!_due_timer.active())
        _due_timer.start();
    // Last, so that listeners find the state, its times and planet_id in agreement.
    emit changed();
}

// Posts an action and takes over the state its answer may carry. The toast and `done` come even if
// the game has ended meanwhile; only the state is bound to the epoch. `done` runs after _apply, so
// it sees the new state.
void Game::act(const QString& path, const Json& body, const QString& success_text, QObject* ctx,
               std::function<void(bool)> done)
{
    const int epoch = _epoch;
    const int64_t sent_on = planet_id;
    // A switch still on its way: the screen shows the planet left behind.
    const bool switching = has_state() && PlanetState::planet(state).id != planet_id;
    const bool has_ctx = ctx != nullptr;
    QPointer<QObject> guard(ctx);
    Api::instance().api_post(
        path, body, this,
        [this, epoch, sent_on, switching, success_text, has_ctx, guard,
         done = std::move(done)](ApiResult& r) {
            if (r.ok) {
                if (epoch == _epoch && PlanetState::is_planet_state(r.data)) {
                    // Same rule as for refreshes: around a switch, a state for
                    // the planet left behind is not taken over.
                    const bool around_switch = sent_on != planet_id || switching;
                    // With 5 on screen and 7 chosen, an action is sent on 7, so only `switching`
                    // marks it. A record of 5 is then dropped.
                    const bool stale = around_switch && PlanetState::planet(r.data).id != planet_id;
                    if (!stale)
                        _apply(std::move(r.data));
                }
                if (!success_text.isEmpty())
                    emit toast(success_text, KIND_GOOD);
            } else {
                emit toast(r.message, KIND_ERROR);
            }
            if (done && (!has_ctx || guard))
                done(r.ok);
        });
}

// Holds are counted, so they may nest; message notices wait until the last one is released.
void Game::hold_notices() { ++_notice_holds; }

// `told` is a text the caller has shown itself. A held notice with the same text is removed; if
// none has come yet, the text is remembered for NOTICE_ECHO_SECONDS, so that a late one is
// swallowed.
void Game::release_notices(const QString& told)
{
    // _clear sets the count to 0, so a release whose hold came before it must not push the count
    // below.
    _notice_holds = std::max(0, _notice_holds - 1);
    const double now = FrameClock::instance().monotonic();
    if (!told.isEmpty()) {
        const auto same = std::find_if(_held_notices.begin(), _held_notices.end(),
                                       [&told](const auto& notice) { return notice.first == told; });
        if (same != _held_notices.end())
            _held_notices.erase(same);
        else
            _told.emplace_back(told, now + NOTICE_ECHO_SECONDS);
    }
    if (_notice_holds > 0)
        return;
    // Taken out first, as a toast listener may hold or release notices again.
    const auto waiting = std::move(_held_notices);
    _held_notices.clear();
    for (const auto& [text, kind] : waiting)
        if (!_told_already(text))
            emit toast(text, kind);
}

bool Game::_told_already(const QString& text)
{
    const double now = FrameClock::instance().monotonic();
    std::erase_if(_told, [now](const auto& told) { return told.second < now; });
    const auto same = std::find_if(_told.begin(), _told.end(), [&text](const auto& told) { return told.first == text; });
    if (same == _told.end())
        return false;
    // Used up by one match: a text told once silences one notice, and a second with the same text
    // is shown.
    _told.erase(same);
    return true;
}

// The earliest moment at which something in the state is due, 0 when there is none. Times of 0 or
// less count as unknown: 0, 500 and 300 give 300.
double Game::next_due() const
{
    double earliest = 0.0;
    const auto take = [&earliest](double t) {
        if (t > 0.0 && (earliest == 0.0 || t < earliest))
            earliest = t;
    };
    for (const auto& job : PlanetState::build_queue(state))
        take(job.finishes.at);
    for (const auto& job : PlanetState::shipyard_queue(state))
        take(job.next_unit_at());
    if (const auto research = PlanetState::current_research(state))
        take(research->finishes.at);
    for (const auto& fleet : PlanetState::fleets(state))
        take(fleet.due().at);
    return earliest;
}

// Counts the stocks forward from the held state. With 900 in store, a cap of 1000 and 360 an hour,
// 600 seconds give 960 and 1200 seconds stop at 1000; a stock of 1200 stays 1200.
ResourceSet Game::resources_now() const
{
    ResourceSet now;
    if (!has_state())
        return now;
    // The server clock may read earlier than the state's stamp; a negative span would take away
    // stock.
    const double elapsed = std::max(0.0, Api::instance().server_now() - _fetched_at);
    const ResourceSet base = PlanetState::resources(state);
    const ResourceSet cap = PlanetState::capacity(state);
    const ResourceSet rate = PlanetState::production(state);
    for (const std::string_view r : RESOURCES) {
        const double stock = base.value(r);
        const double per_hour = rate.value(r);
        const double grown = stock + per_hour * elapsed / 3600.0;
        double value = 0.0;
        // The cap limits growth only. A falling stock ignores it and ends at 0.
        if (per_hour >= 0.0)
            value = stock >= cap.value(r) ? stock : std::min(cap.value(r), grown);
        else
            value = std::max(0.0, grown);
        now.set(r, value);
    }
    return now;
}

bool Game::can_afford(const ResourceSet& cost) const
{
    const ResourceSet now = resources_now();
    return std::all_of(RESOURCES.begin(), RESOURCES.end(),
                       [&](std::string_view r) { return now.value(r) >= cost.value(r); });
}

bool Game::can_afford(const Json& cost) const { return can_afford(ResourceSet::from(cost)); }

Game::Progress Game::progress_of(double start, double end) const
{
    const double now = Api::instance().server_now();
    // At least one second, so equal or reversed times never divide by zero. From 100 to 300 at 150
    // this gives a fraction of 0.25 and 150 seconds left.
    const double total = std::max(1.0, end - start);
    return {std::clamp((now - start) / total, 0.0, 1.0), std::max(0.0, end - now)};
}

Game::Progress Game::progress_of(const QString& start, const QString& end) const
{
    return progress_of(Api::parse_time(start), Api::parse_time(end));
}

// Returns a copy of the entry, or an empty object when the state lists no such planet.
Json Game::planet_info(int64_t id) const
{
    for (const Json& entry : json::arr(state, "planets")) {
        // An entry without a numeric id is no planet's; it must not answer for id 0.
        const bool numbered = entry.is_object() && entry.contains("id") && entry.at("id").is_number();
        if (numbered && json::integer(entry, "id") == id)
            return entry;
    }
    return Json::object();
}

void Game::open_admin()
{
    Api::instance().api_post(QStringLiteral("/api/admin/handoff"), Json::object(), this, [this](const ApiResult& r) {
        if (!r.ok) {
            emit toast(r.message, KIND_ERROR);
            return;
        }
        const QString code = json::str(r.data, "code");
        // A successful answer may still lack the code, and then no page is opened.
        if (code.isEmpty()) {
            emit toast(tr_key(QStringLiteral("ERR_UNKNOWN")), KIND_ERROR);
            return;
        }
        // The code travels in the fragment, so it never reaches a server log;
        // encoding it keeps whatever the server sent inside the fragment.
        const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(code));
        Platform::open_url(QUrl(Api::instance().base_url + QStringLiteral("/admin/#code=") + encoded));
    });
}

void Game::goto_(const QString& screen, const Json& args)
{
    // Receivers can rely on `args` being an object.
    emit open_screen(screen, args.is_object() ? args : Json::object());
}

PushPlugin* Game::push_plugin() const { return PushPlugin::instance(); }

// Runs at each start: the signal is connected once per plugin, while permission and token are
// asked for every time.
void Game::setup_push()
{
    PushPlugin* plugin = push_plugin();
    if (!plugin)
        return;
    if (_push_connected != plugin) {
        if (_push_connected)
            disconnect(_push_connected, nullptr, this, nullptr);
        // Connected before fetchToken, so that a token delivered at once is not missed.
        connect(plugin, &PushPlugin::token_received, this, &Game::_on_push_token);
        _push_connected = plugin;
    }
    plugin->requestPermission();
    plugin->fetchToken();
}

void Game::_on_push_token(const QString& token)
{
    if (token.trimmed().isEmpty())
        return;
    push_token = token;
    Json body = Json::object();
    body["token"] = token.toStdString();
    body["platform"] = "android";
    // No callback, so a failed registration raises no toast here; the next start fetches the token
    // again.
    Api::instance().api_post(QStringLiteral("/api/push/register"), body, nullptr, {});
}

void Game::_check_due()
{
    if (!has_state())
        return;
    // If a fresh state still lists the overdue job, this spaces the next request at least two
    // seconds away. A job due at 1000 is first asked about at 1001, which leaves the server time
    // to finish it.
    const bool settled = FrameClock::instance().monotonic() - _applied_at > 2.0;
    if (_due_at > 0.0 && _due_at <= Api::instance().server_now() - 1.0 && settled)
        refresh();
}

// An event's contents go into toasts only, never into `state`; the refresh that follows brings the
// change itself.
void Game::_on_live(const Json& message)
{
    const QString type = json::str(message, "type");
    if (type == QLatin1String("event_done")) {
        const QString building = json::str(message, "building");
        const QString research = json::str(message, "research");
        const QString unit = json::str(message, "unit");
        const QString level = QString::number(json::integer(message, "level", 0));
        // The first name that is not empty decides the text. An event with none of the three still
        // refreshes, without a toast.
        if (!building.isEmpty())
            emit toast(QStringLiteral("%1 Stufe %2 fertig").arg(tr_key(QStringLiteral("B_") + building), level), KIND_GOOD);
        else if (!research.isEmpty())
            emit toast(QStringLiteral("Forschung %1 Stufe %2 abgeschlossen")
                           .arg(tr_key(QStringLiteral("R_") + research), level),
                       KIND_GOOD);
        else if (!unit.isEmpty())
            emit toast(QStringLiteral("Werftauftrag %1 fertig").arg(tr_key(QStringLiteral("U_") + unit)), KIND_GOOD);
        refresh();
    } else if (type == QLatin1String("message")) {
        const QString title = json::str(message, "title");
        const bool combat = json::str(message, "kind") == QLatin1String("combat");
        const QString text = title.isEmpty() ? QStringLiteral("Neue Nachricht") : title;
        const QString kind = combat ? KIND_ALERT : KIND_INFO;
        // Only the toast waits while notices are held; the refresh below goes out regardless.
        if (_notice_holds > 0)
            _held_notices.emplace_back(text, kind);
        else if (!_told_already(text))
            emit toast(text, kind);
        refresh();
    } else if (type == QLatin1String("incoming")) {
        const bool attack = json::str(message, "mission") == QLatin1String("attack");
        // Shown whether or not the window is active, unlike the desktop notice AttackAlerts raises
        // from the same event.
        emit toast(attack ? QStringLiteral("Feindliche Flotte im Anflug!") : QStringLiteral("Spionagesonden im Anflug"),
                   KIND_ALERT);
        refresh();
    } else if (type == QLatin1String("fleet")) {
        refresh();
    }
}
