// Screenshot pages of the bounties screen, loaded through a scripted server,
// each in portrait (also the whole column) and landscape: the wanted list
// (one of them the viewer) with the form preset from the galaxy; the form
// after the server refused a bounty, its content kept and the refusal
// toasted; and an empty list.

#include "screen_stage.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/messages/bounties.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>

namespace {

// Renders the bounties screen from scripted server answers and saves its pictures in both window
// shapes. record() wraps a list of bounties into the answer for the GET; the POST to the same path
// is answered with a refusal. shoot() builds a Stage per size, lets the page's step act on it and
// saves it. Dates in the data are offsets from NOW, which is also the stage's clock, so the
// remaining times do not drift between runs.
constexpr double NOW = 1'800'000'000.0;

// Turns an offset in seconds from NOW into ISO text in UTC: stamp(600) gives
// "2027-01-15T08:10:00Z". Fractions of a second are cut off.
std::string stamp(double from_now)
{
    return QDateTime::fromSecsSinceEpoch(qint64(NOW + from_now), Qt::UTC).toString(Qt::ISODate).toStdString();
}

Json planet_state()
{
    return Json{{"serverTime", stamp(0)},
                {"planet", {{"id", 7}, {"name", "Heimatwelt"}, {"coords", "1:42:7"}}},
                {"player", {{"name", "Kommandantin Ilse"}}},
                {"resources", {{"ore", 184320.6}, {"silicon", 92111}, {"helium", 1234}}},
                {"capacity", {{"ore", 1e6}, {"silicon", 1e6}, {"helium", 1e6}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

Json bounty(const char* target, double points, Json sponsors, double total, double expires, bool me = false)
{
    return Json{{"target", target}, {"isMe", me},   {"points", points},
                {"sponsors", std::move(sponsors)}, {"total", total}, {"expiresAt", stamp(expires)}};
}

// The entries run from the largest total to the smallest, and their remaining times cover
// different scales: 5 days 1 hour, 2 days 7 hours, 3 hours 2 minutes and 10 minutes. The second is
// the viewer's own entry, and the last has no sponsors, zero points and a name with markup
// characters.
Json wanted()
{
    return Json::array({bounty("Graf Oskar", 48210, {"Vega", "Orin", "Nordlicht"}, 12500000, 5 * 86400 + 3600),
                        bounty("Kommandantin Ilse", 31877, {"Graf Oskar"}, 240000, 2 * 86400 + 7 * 3600, true),
                        bounty("Piratenjäger mit einem sehr langen Namen", 902, {"Vega"}, 18000, 3 * 3600 + 120),
                        bounty("<b>Rask</b>", 0, Json::array(), 5000, 600)});
}

// The terms stay the same for a full and an empty list. minTotal matches the 10.000 named in the
// refusal that Stage scripts, so change both together.
Json record(Json bounties)
{
    return Json{{"bounties", std::move(bounties)}, {"claimShare", 0.25}, {"minTotal", 10000}, {"days", 7}};
}

using TestEnv::frames;

// The bounties answered with `answer`, the screen opened with `args`;
// placing a bounty is refused.
struct Stage : ServedStage<Bounties> {
    // The args reach the screen through setup(), as when another screen opens it with a target;
    // the default empty object names none. Both captures are references to arguments that outlive
    // the stage in shoot().
    Stage(QSize size, const Json& answer, const Json& args = Json::object())
        : ServedStage(
              size, "bounties_shots",
              {NOW, planet_state(),
               [&answer](ScriptedServer& server) {
                   server.route("GET", Bounties::bounties_path(), {200, json::dump(answer)});
                   server.route("POST", Bounties::bounties_path(),
                                {400, R"({"message":"Ein Kopfgeld muss mindestens 10.000 Rohstoffe betragen."})"});
               }},
              [&args](Bounties& screen) { screen.setup(args); })
    {
        settle([this] { return screen->record().has_value(); });
    }

    // Fills the form, places the bounty and says yes; the server refuses.
    void refused()
    {
        if (auto* field = screen->findChild<QLineEdit*>(QStringLiteral("bounty_name")))
            field->setText(QStringLiteral("Graf Oskar"));
        if (auto* ore = screen->findChild<Ui::SpinBox*>(QStringLiteral("bounty_ore")))
            ore->setValue(4500);
        // Takes the field's own upper limit, so the entry stays in range if that limit changes.
        if (auto* helium = screen->findChild<Ui::SpinBox*>(QStringLiteral("bounty_helium")))
            helium->setValue(helium->maximum());
        screen->place();
        frames(0.4);
        // place() asks for confirmation first, and the request depends on the answer. The button
        // is found by its visible label, so this text must follow the wording on the sheet.
        for (QAbstractButton* b : Overlay::instance().top_sheet()->findChildren<QAbstractButton*>())
            if (b->text() == QLatin1String("Aussetzen"))
                b->click();
        frames(0.1);
        // Waits up to five seconds for the reply; on a timeout it prints a line and the picture is
        // saved anyway.
        if (!QTest::qWaitFor([this] { return !screen->sending(); }, 5000))
            std::fprintf(stderr, "bounties_shots: no refusal\n");
        frames(0.3);
        // The form in view, under the toast.
        if (auto* form = screen->findChild<QWidget*>(QStringLiteral("bounty_form")))
            screen->scroll->verticalScrollBar()->setValue(form->mapTo(screen->scroll->widget(), QPoint()).y() -
                                                          Ui::px(260));
        QCoreApplication::processEvents();
    }
};

// The step runs once for each size, on a new stage, so nothing typed or scrolled for portrait
// carries over to landscape.
template <typename Prepare>
void shoot(const ShotContext& ctx, const QString& name, const Json& answer, const Json& args, Prepare&& prepare)
{
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        Stage stage(size, answer, args);
        prepare(stage);
        save_stage(ctx, stage, name, size);
    }
}

} // namespace

SHOT_PAGE(bounties)
{
    // The target in the args is what presets the form; the other two pages pass an empty object.
    shoot(ctx, QStringLiteral("bounties"), record(wanted()), Json{{"target", "Graf Oskar"}}, [](Stage&) {});
}

SHOT_PAGE(bounties_error)
{
    shoot(ctx, QStringLiteral("bounties_error"), record(wanted()), Json::object(), [](Stage& s) { s.refused(); });
}

SHOT_PAGE(bounties_empty)
{
    shoot(ctx, QStringLiteral("bounties_empty"), record(Json::array()), Json::object(), [](Stage&) {});
}
