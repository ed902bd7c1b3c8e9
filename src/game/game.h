#pragma once
// The store of the game state: the planet state of the planet the player
// looks at, kept fresh (timed, when something falls due, on live events),
// the player's orders, live events turned into toasts, and what screens
// compute from the held state between refreshes.

#include "base/json.h"
#include "base/ticker.h"
#include "game/api.h"
#include "game/planet_state.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <array>
#include <functional>
#include <string_view>
#include <utility>
#include <vector>

class PushPlugin;

class Game : public QObject {
    Q_OBJECT
public:
    static constexpr std::array<std::string_view, 3> RESOURCES = {"ore", "silicon", "helium"};
    static constexpr double REFRESH_SECONDS = 45.0;

    struct Progress {
        double fraction = 0.0; // 0..1
        double remaining = 0.0; // seconds, never negative
    };

    // Made on first use; ends with `teardown` or with the application
    // object, never after it (as Api does).
    static Game& instance();
    static void teardown();

    // The latest applied planet state, or an empty object while no game runs.
    Json state = Json::object();
    int64_t planet_id = 0;
    bool is_admin = false;
    QString push_token;

    bool has_state() const { return !state.empty(); }
    // serverTime of the held state (Unix seconds); 0 without one.
    double fetched_at() const { return _fetched_at; }
    // The last refresh failed and no state has come since (the shell's stale-state line).
    bool refresh_failed() const { return _refresh_failed; }

    // Begins a game on the home planet: live channel, push setup and the
    // first refresh. `done` runs once that refresh has finished (while
    // `ctx` lives); the state is still empty then if it failed. When the
    // game is stopped or started anew before that, `done` never runs.
    void start(int64_t id, QObject* ctx = nullptr, std::function<void()> done = {});
    // Ends the game; answers still on the way are ignored from now on.
    void stop();
    // Makes `id` the current planet at once; its state follows with the
    // next refresh. An answer for the previous planet that arrives after the
    // switch is dropped, so the switch always ends on the chosen planet.
    // An id of 0 or less names no planet and is ignored.
    void switch_planet(int64_t id);
    // Fetches the current planet's state. While one request is in flight,
    // any number of further calls cause exactly one more request after it.
    void refresh();
    // Takes over a planet state; anything without `planet` is ignored.
    void _apply(Json record);
    // Sends an order. An answer carrying a planet state is applied; success
    // toasts `success_text` (when given), failure the server's message.
    // `done` gets whether the order succeeded (while `ctx` lives).
    void act(const QString& path, const Json& body = Json::object(), const QString& success_text = {},
             QObject* ctx = nullptr, std::function<void(bool)> done = {});

    // For an order whose answer tells the player what the server also
    // announces as a new message (a decision's outcome): from `hold_notices`
    // until `release_notices` the live channel's message notices wait; then
    // the one with the words the answer told (`told`, empty for none) is
    // dropped, and so is one with those words that comes within
    // NOTICE_ECHO_SECONDS after, so the news is toasted once.
    static constexpr double NOTICE_ECHO_SECONDS = 10.0;
    void hold_notices();
    void release_notices(const QString& told);

    // The earliest moment at which the held state expects a change, 0 when none.
    double next_due() const;
    // The stock counted forward to this moment.
    PlanetState::ResourceSet resources_now() const;
    bool can_afford(const PlanetState::ResourceSet& cost) const;
    bool can_afford(const Json& cost) const;
    Progress progress_of(double start, double end) const;
    Progress progress_of(const QString& start, const QString& end) const;
    // The entry of `planets` with that id, or an empty object.
    Json planet_info(int64_t id) const;

    void open_admin();
    // Asks the shell to show a screen ("goto" of the game's vocabulary).
    void goto_(const QString& screen, const Json& args = Json::object());

    PushPlugin* push_plugin() const;
    void setup_push();

    // Back to the state right after construction (tests).
    void reset();

signals:
    void changed();
    void toast(const QString& text, const QString& kind);
    void open_screen(const QString& screen, const Json& args);
    void layout_changed();

private:
    Game();
    // Empties the state and forgets requests in flight; the game goes on at `id` (0: none).
    void _clear(int64_t id);
    void _check_due();
    void _on_live(const Json& message);
    // Whether a notice with these words was told by an order's answer just before; forgets it then.
    bool _told_already(const QString& text);
    void _on_push_token(const QString& token);
    void _request_refresh(std::vector<std::function<void()>> waiters);
    static void _finish(std::vector<std::function<void()>>& waiters);

    double _fetched_at = 0.0;
    // On FrameClock's monotonic time, so both timers keep real time with
    // or without frames.
    double _applied_at = 0.0;
    // next_due of the held state, read once per state: the check runs every
    // second and a state may list thousands of fleets.
    double _due_at = 0.0;
    Ticker _refresh_timer{REFRESH_SECONDS, this};
    Ticker _due_timer{1.0, this};
    bool _refreshing = false;
    bool _pending_refresh = false;
    bool _refresh_failed = false;

    // Bumped by start, stop and reset: answers of an earlier game are ignored.
    int _epoch = 0;
    // Callers of `start` waiting for the refresh in flight, and for the one
    // that follows it.
    std::vector<std::function<void()>> _waiting_pending;
    QPointer<PushPlugin> _push_connected;
    int _notice_holds = 0;
    std::vector<std::pair<QString, QString>> _held_notices; // text, kind
    std::vector<std::pair<QString, double>> _told; // text, until (monotonic)
};
