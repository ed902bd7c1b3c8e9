// Screenshot pages of the events screen, loaded through a scripted server,
// each in portrait (also the whole column) and landscape: an announced
// armada with the defenders so far, the challenge and two anomalies; an
// armada that was smashed, with the viewer's reward; and a quiet universe
// (no armada, nobody on the board, no anomalies); and the screen while it
// waits for its record.

#include "screen_stage.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/messages/events.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// All times of the fixtures are offsets from this one moment, 2027-01-15 08:00:00 UTC, so
// countdowns look the same on every run.
constexpr double NOW = 1'800'000'000.0;

// Takes seconds relative to NOW, negative for the past: -5400 gives 06:30:00 on the same day.
std::string stamp(double from_now)
{
    return QDateTime::fromSecsSinceEpoch(qint64(NOW + from_now), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// The player's name is the one marked `me` among the defenders and on the leaderboard, so the
// three have to change together.
Json planet_state()
{
    return Json{{"serverTime", stamp(0)},
                {"planet", {{"id", 7}, {"name", "Heimatwelt"}, {"coords", "1:42:7"}}},
                {"player", {{"name", "Kommandantin Ilse"}}}};
}

// Covers the forms a row can take: each of the outcomes won, lost, draw and absent, a row without
// an outcome, rows that leave out `me`, a name too long for a narrow column, and a name with
// markup characters in it.
Json defenders()
{
    return Json::array({{{"name", "Graf Oskar"}, {"destroyed", 182400}, {"me", false}, {"outcome", "won"}},
                        {{"name", "Kommandantin Ilse"}, {"destroyed", 96150}, {"me", true}, {"outcome", "won"}},
                        {{"name", "Vega"}, {"destroyed", 0}, {"me", false}, {"outcome", "lost"}},
                        {{"name", "Nordlicht-Kollektiv Mitglied mit sehr langem Namen"}, {"destroyed", 41200},
                         {"outcome", "draw"}},
                        {{"name", "Orin"}, {"destroyed", 0}, {"outcome", "absent"}},
                        {{"name", "<b>Rask</b>"}, {"destroyed", 1200}}});
}

// Stands short of its goal: 720000 of 2400000 is a share of 0.3 against the 0.4 needed. It arrives
// in 3 h 14 min 9 s, and `mine` has no reward yet.
Json announced_armada()
{
    return Json{{"status", "announced"},
                {"arriveAt", stamp(3 * 3600 + 14 * 60 + 9)},
                {"targets", 38},
                {"sentValue", 2400000},
                {"destroyedValue", 720000},
                {"goalShare", 0.4},
                {"mine", {{"sent", 64000}}},
                {"defenders", defenders()}};
}

// Past its goal: 1130000 of 2400000 is about 0.47, above 0.4, which agrees with `success`. The
// arrival lies 90 minutes back, and `mine` now carries the reward.
Json smashed_armada()
{
    return Json{{"status", "struck"},
                {"arriveAt", stamp(-5400)},
                {"targets", 38},
                {"sentValue", 2400000},
                {"destroyedValue", 1130000},
                {"goalShare", 0.4},
                {"success", true},
                {"mine", {{"sent", 64000}, {"reward", {{"ore", 24000}, {"silicon", 12000}, {"helium", 3000}}}}},
                {"defenders", defenders()}};
}

// When `empty` is set, nobody is on the board, the viewer's own value is 0 and there is no
// previous challenge. Otherwise `mine` equals the viewer's value in third place, 980000, and must
// be changed along with it.
Json challenge(bool empty)
{
    // Starts as an array, so that an empty board is sent as [] and not as null.
    Json board = Json::array();
    if (!empty)
        board = Json::array({{{"rank", 1}, {"name", "Graf Oskar"}, {"value", 1840000}, {"me", false}},
                             {{"rank", 2}, {"name", "Vega"}, {"value", 1210500}, {"me", false}},
                             {{"rank", 3}, {"name", "Kommandantin Ilse"}, {"value", 980000}, {"me", true}},
                             {{"rank", 4}, {"name", "Orin"}, {"value", 402000}, {"me", false}},
                             {{"rank", 5}, {"name", "Nordlicht"}, {"value", 98000}, {"me", false}}});
    return Json{{"name", "Erzrausch"},
                {"description", "Wer in dieser Woche am meisten Erz fördert, gewinnt. Es zählt jede Mine auf jedem "
                                "deiner Planeten."},
                {"endsAt", stamp(2 * 86400 + 5 * 3600)},
                {"reward", {{"ore", 50000}, {"silicon", 25000}, {"helium", 10000}}},
                {"unit", "Erz"},
                {"leaderboard", board},
                {"mine", empty ? 0 : 980000},
                {"last", empty ? Json(nullptr)
                               : Json{{"name", "Flottenbau"}, {"winner", "Vega"}, {"value", 412}, {"unit", "Schiffe"}}}};
}

// The two differ where the display has cases: one runs out within the hour, in 47 min 12 s, the
// other in a little over five hours, and the second holds no silicon at all.
Json anomalies()
{
    return Json::array({{{"coords", "1:44:9"},
                         {"sector", 1},
                         {"system", 44},
                         {"position", 9},
                         {"expiresAt", stamp(47 * 60 + 12)},
                         {"content", {{"ore", 84000}, {"silicon", 42000}, {"helium", 9000}}},
                         {"share", 0.72}},
                        {{"coords", "2:15:9"},
                         {"sector", 2},
                         {"system", 15},
                         {"position", 9},
                         {"expiresAt", stamp(5 * 3600 + 3)},
                         {"content", {{"ore", 12000}, {"silicon", 0}, {"helium", 30000}}},
                         {"share", 0.18}}});
}

using TestEnv::frames;

// The screen as the shell hosts it in a window of `size`, its record
// answered by a scripted server (held back when `answer` is null).
struct Stage : ServedStage<Events> {
    // The script's route refers to `answer` without copying it, so the record passed in has to
    // outlive the stage; shoot() keeps it for the whole loop.
    Stage(QSize size, const Json& answer)
        : ServedStage(size, "events_shots",
                      {NOW, planet_state(),
                       [&answer](ScriptedServer& server) {
                           // The last field holds the reply back, so for a null record the request
                           // stays open and the screen remains in its waiting state.
                           server.route("GET", Events::events_path(), {200, json::dump(answer), 0, answer.is_null()});
                       },
                       3600, false, false})
    {
        // A held reply will not bring a record, so waiting for one would only run into the time
        // limit; a few frames are enough for the waiting view to be drawn.
        if (answer.is_null())
            frames(0.3);
        else
            settle([this] { return screen->record().has_value(); });
    }
};

void shoot(const ShotContext& ctx, const QString& name, const Json& answer)
{
    // Each size loads the screen afresh, so the second picture takes over nothing from the first.
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        Stage stage(size, answer);
        save_stage(ctx, stage, name, size);
    }
}

} // namespace

SHOT_PAGE(events)
{
    shoot(ctx, QStringLiteral("events"),
          Json{{"armada", announced_armada()}, {"challenge", challenge(false)}, {"anomalies", anomalies()}});
}

SHOT_PAGE(events_smashed)
{
    // The same challenge as on the page before, but the anomalies are an empty array.
    shoot(ctx, QStringLiteral("events_smashed"),
          Json{{"armada", smashed_armada()}, {"challenge", challenge(false)}, {"anomalies", Json::array()}});
}

SHOT_PAGE(events_quiet)
{
    // The armada is sent as null and the `anomalies` key is left out altogether, so the screen has
    // to take a missing list as well as an empty one.
    shoot(ctx, QStringLiteral("events_quiet"), Json{{"armada", nullptr}, {"challenge", challenge(true)}});
}

// Null stands for "no answer yet" and makes the stage hold the reply.
SHOT_PAGE(events_loading) { shoot(ctx, QStringLiteral("events_loading"), Json(nullptr)); }
