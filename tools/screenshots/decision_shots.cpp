// Screenshot pages of the decision sheet, each in portrait and landscape,
// above the overview of the full fixture: an open decision with a safe and a
// risky option, one whose default is the risky one, and a decided one.

#include "screen_stage.h"
#include "shots.h"

#include "base/frame_clock.h"
#include "screens/economy/overview.h"
#include "ui/overlay.h"
#include "widgets/decision_ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>

#include <functional>
#include <utility>

namespace {

// Gives an empty object when the fixture cannot be opened; both the game state and the deadline
// are taken from this one record.
Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

using TestEnv::frames;

// A decision as the stand-in server words it, due in 90 minutes of the
// fixture's time.
Json decision(const Json& state)
{
    const double now = Api::parse_time(json::str(state, "serverTime"));
    // The API's time format is ISO text in UTC, and the cast drops fractions of a second.
    const QString deadline = QDateTime::fromSecsSinceEpoch(qint64(now + 5400), Qt::UTC).toString(Qt::ISODate);
    // The order of the options matters: the page with the risky default swaps entries 0 and 1, and
    // a decided record names its choice by the option's id.
    return Json{
        {"id", 7},
        {"title", "Notsignal im Nebel"},
        {"text", "Deine Expedition empfängt aus einem Nebel ein schwaches Notsignal. Die Sensoren zeigen ein "
                 "treibendes Wrack – und Schatten, die sich darum bewegen."},
        {"deadline", deadline.toStdString()},
        {"status", "open"},
        {"options",
         {{{"id", "course"},
           {"label", "Kurs halten"},
           {"risky", false},
           {"hint", "Die Flotte fliegt weiter und sammelt unterwegs etwas Erz und Silizium ein."}},
          {{"id", "signal"},
           {"label", "Dem Signal folgen"},
           {"risky", true},
           {"hint", "Reiche Beute im Wrack – oder ein Hinterhalt."}}}},
        {"choice", nullptr},
        {"fleetId", 5002}};
}

// Takes a function instead of a finished record, so each page can derive its variant from the same
// state that is applied to the game.
void shoot(const ShotContext& ctx, const QString& name, const std::function<Json(const Json&)>& record)
{
    const Json state = full_state();
    const double now = Api::parse_time(json::str(state, "serverTime"));
    // A clock frozen at the fixture's time keeps the remaining time at 90 minutes in both
    // pictures, however long the run takes.
    Api::instance().set_local_clock([now] { return now; });
    // A fixed offset of one hour from UTC makes local times independent of the time zone of the
    // machine.
    Ui::set_utc_offset_for_tests(3600);
    for (const auto& [suffix, size] : {std::pair{QStringLiteral("portrait"), ctx.portrait},
                                       std::pair{QStringLiteral("landscape"), ctx.landscape}}) {
        // The state goes in before the stage is built, so the screen under the sheet has its data
        // from the start.
        Game::instance()._apply(state);
        ScreenStage<Overview> stage(size);
        // The widget counts as shown, and so gets laid out and polished, but no window appears on
        // the desktop.
        stage.host->setAttribute(Qt::WA_DontShowOnScreen);
        stage.host->resize(size);
        stage.host->show();
        Overlay& overlay = Overlay::instance();
        // The overlay is shared by all pages, so leftovers of an earlier one are cleared before it
        // gets this stage's host, theme and insets; only then can the sheet open on it.
        overlay.reset();
        overlay.set_host(stage.host.get());
        overlay.set_theme();
        overlay.set_insets(stage.layout.steps().sheet_pad, stage.layout.steps().sheet_pad);
        DecisionUi::open(record(state));
        // Runs the frame clock on so that the sheet has finished opening before it is captured.
        frames(0.6);
        save_shot(ctx, stage.host.get(), name + QLatin1Char('_') + suffix, size);
        // The overlay outlives the stage, so it must let go of the host before the stage is
        // destroyed at the end of this pass.
        overlay.reset();
        overlay.set_host(nullptr);
    }
    Game::instance().reset();
    Ui::clear_utc_offset_for_tests();
}

} // namespace

SHOT_PAGE(decision_sheet)
{
    shoot(ctx, QStringLiteral("decision_sheet"), decision);
    shoot(ctx, QStringLiteral("decision_sheet_risky_default"), [](const Json& state) {
        Json d = decision(state);
        d["title"] = "Uralte Ruinen";
        d["text"] = "Auf einem Mond am Rand des Systems hat die Expedition uralte Ruinen entdeckt.";
        // Puts the risky option first, which makes it the default.
        std::swap(d["options"][0], d["options"][1]);
        return d;
    });
}

SHOT_PAGE(decision_decided)
{
    shoot(ctx, QStringLiteral("decision_decided"), [](const Json& state) {
        Json d = decision(state);
        d["status"] = "decided";
        // Must equal the id of one of the options; here it is the risky one.
        d["choice"] = "signal";
        return d;
    });
}
