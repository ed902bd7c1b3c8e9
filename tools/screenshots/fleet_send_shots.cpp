// Screenshot pages of the fleet dispatch form in its sheet, previewed by a
// scripted server, each in portrait and landscape: the form's top and its
// end with a positive preview, a refused preview, and one picture per
// mission with the target and the mission grid in view. Built from the full
// fixture.

#include "layout_scope.h"
#include "scripted_server.h"
#include "shots.h"
#include "widget_probe.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/fleet/fleet_send.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Gives an empty object when the fixture cannot be opened.
Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// Takes an absolute time in Unix seconds and drops fractions of a second.
std::string stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate).toStdString();
}

using TestEnv::frames;

// The spin boxes of a group share one object name, so a dynamic property picks the one wanted:
// "ship_spin" with `type` "largeCargo", or "cargo_spin" with `resource` "ore". Null when the form
// has no such box.
Ui::SpinBox* find_spin(const QWidget* form, const char* name, const char* property, const QString& value)
{
    for (Ui::SpinBox* s : form->findChildren<Ui::SpinBox*>(name))
        if (s->property(property).toString() == value)
            return s;
    return nullptr;
}

// A window laid out as the root would lay out one of `size`, the full
// fixture held, and a server that answers every preview with `preview`.
struct Stage {
    LayoutScope layout;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QWidget> host;
    // This and the token are saved by their initialisers, before the constructor body replaces
    // them, and the destructor puts them back.
    QString was_url = Api::instance().base_url;
    QString was_token = Api::instance().token;
    // Null until open() is called. The stage does not delete the form; it lives in the overlay's
    // sheet and goes with it.
    FleetSend* form = nullptr;

    Stage(QSize size, const Json& preview) : layout(size)
    {
        const Json state = full_state();
        const double now = Api::parse_time(json::str(state, "serverTime"));
        // Freezes the clock at the fixture's server time, so arrival and return times in the
        // preview stand in a fixed relation to now.
        Api::instance().set_local_clock([now] { return now; });
        server = std::make_unique<ScriptedServer>();
        if (!server->listen())
            std::fprintf(stderr, "fleet_send_shots: the scripted server could not listen\n");
        // The route and the address must be in place before the form opens, because the form asks
        // for its preview by itself.
        server->route("POST", FleetSend::preview_path(), ScriptedServer::Reply{200, json::dump(preview)});
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("shots");
        // Clears what an earlier page left behind, so the state is exactly the fixture.
        Game::instance().reset();
        Game::instance()._apply(state);

        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        // The theme is set before the host is shown, so the sheet is laid out with the right fonts
        // and sizes.
        Ui::make_theme(host.get());
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
    }
    ~Stage()
    {
        // Takes things down from the top: the sheet, the host, the deletions still posted, then
        // the game's state. The server is a member and ends only after this body, so the form is
        // gone before the server it talks to.
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        Api::instance().base_url = was_url;
        Api::instance().token = was_token;
    }

    // Opens the form with `preset`, picks `ships` (type, count) before the
    // first preview is due, and waits for that preview's answer.
    void open(const Json& preset, const std::vector<std::pair<QString, int>>& ships = {})
    {
        form = FleetSend::open(preset);
        // A type the form does not offer is passed over without a message, so a misspelt one shows
        // only in the picture.
        for (const auto& [type, count] : ships)
            if (Ui::SpinBox* s = find_spin(form, "ship_spin", "type", type))
                s->set_value(count);
        // Runs the frame clock past the sheet's opening and the form's delay before it sends the
        // preview request.
        frames(0.6);
        QLabel* preview = form->findChild<QLabel*>(QStringLiteral("preview"));
        QLabel* error = form->findChild<QLabel*>(QStringLiteral("preview_error"));
        // The text from before the answer; an accepted preview replaces it, while a refusal fills
        // the error label. Either one ends the wait, which gives up after five seconds.
        const QString start = preview->text();
        if (!QTest::qWaitFor([&] { return preview->text() != start || !error->text().isEmpty(); }, 5000))
            std::fprintf(stderr, "fleet_send_shots: no preview answer\n");
        // Lets the form settle at its new height after the answer.
        frames(0.1);
    }

    // Scrolls the sheet so that `widget` (of the form) is at the top, or to
    // the end when it is null.
    void scroll_to(const QWidget* widget)
    {
        // Does nothing when no sheet is open.
        QWidget* layer = Overlay::instance().top_sheet();
        auto* scroll = layer ? layer->findChild<QScrollArea*>(QStringLiteral("sheet_scroll")) : nullptr;
        if (!scroll)
            return;
        QScrollBar* bar = scroll->verticalScrollBar();
        // The position is measured within the scrolled content, so it does not depend on where the
        // bar stands: a heading at y = 420 sets the bar to 420. The bar stops at its maximum, so a
        // widget near the end may stay below the top.
        bar->setValue(widget ? widget->mapTo(scroll->widget(), QPoint(0, 0)).y() : bar->maximum());
        QCoreApplication::processEvents();
    }
};

// The flight takes 4380 s, 1 h 13 min, and the return is due after twice that, 8760 s. Without a
// return `returnAt` is null. `now` has to be the fixture's time, since the stage's clock stands
// there.
Json positive(double now, bool returns)
{
    return Json{{"ok", true},
                {"flightSeconds", 4380},
                {"arriveAt", stamp(now + 4380)},
                {"returnAt", returns ? Json(stamp(now + 8760)) : Json(nullptr)},
                {"fuel", 1875.4},
                {"speed", 12500}};
}

// Reads the same moment the stage freezes its clock at; the pages need it earlier, because the
// preview is an argument of the stage.
double fixture_now()
{
    return Api::parse_time(json::str(full_state(), "serverTime"));
}

// Finds a section by its visible title, which must match exactly, number and dot included. When
// the title is not found the result is null, and scroll_to() then goes to the end of the form.
const QWidget* section(const FleetSend* form, const QString& title)
{
    for (const QWidget* heading : form->findChildren<QWidget*>(QStringLiteral("section")))
        for (const QLabel* l : heading->findChildren<QLabel*>())
            if (l->text() == title)
                return heading;
    return nullptr;
}

// Calls `shoot` once for each orientation with the suffix for the file name; the pages build a new
// stage in each call.
template <typename Shoot>
void both(const ShotContext& ctx, Shoot&& shoot)
{
    for (const auto& [suffix, size] : {std::pair{QStringLiteral("portrait"), ctx.portrait},
                                       std::pair{QStringLiteral("landscape"), ctx.landscape}})
        shoot(suffix, size);
}

// One target for all pages, so the pictures differ only by mission, ships and preview.
const Json TARGET = {{"sector", 2}, {"system", 17}, {"position", 5}};

} // namespace

SHOT_PAGE(fleet_send_previewed)
{
    both(ctx, [&ctx](const QString& suffix, QSize size) {
        Stage stage(size, positive(fixture_now(), true));
        stage.open(Json{{"target", TARGET}, {"mission", "transport"}},
                   {{QStringLiteral("largeCargo"), 12}, {QStringLiteral("smallCargo"), 40}});
        // Some cargo, as a player would load it.
        if (Ui::SpinBox* ore = find_spin(stage.form, "cargo_spin", "resource", QStringLiteral("ore")))
            ore->set_value(250000);
        // The cargo just loaded makes the form ask again. The server repeats the same answer, so a
        // changed text cannot be waited for as in open(); the frames let the request go out, the
        // short real wait lets the reply in, and the last frames draw it.
        frames(0.5);
        QTest::qWait(100);
        frames(0.1);
        save_shot(ctx, stage.host.get(), QStringLiteral("fleet_send_top_") + suffix, size);
        stage.scroll_to(nullptr);
        save_shot(ctx, stage.host.get(), QStringLiteral("fleet_send_end_") + suffix, size);
    });
}

SHOT_PAGE(fleet_send_refused)
{
    both(ctx, [&ctx](const QString& suffix, QSize size) {
        // A refusal is an ordinary 200 reply with `ok` false; its long message shows how the error
        // line wraps.
        Stage stage(size, Json{{"ok", false},
                               {"message", "Nicht genug Helium-3 für den Flug: es fehlen 12.400 Einheiten. "
                                           "Lade weniger oder baue einen Heliumextraktor aus."}});
        stage.open(Json{{"target", TARGET}, {"mission", "attack"}},
                   {{QStringLiteral("battleship"), 25}, {QStringLiteral("cruiser"), 60}});
        stage.scroll_to(nullptr);
        save_shot(ctx, stage.host.get(), QStringLiteral("fleet_send_refused_") + suffix, size);
    });
}

SHOT_PAGE(fleet_send_missions)
{
    for (const std::string_view id : FleetSend::MISSIONS) {
        const QString mission = QString::fromLatin1(id);
        both(ctx, [&ctx, &mission](const QString& suffix, QSize size) {
            // Colonizing is the one mission here previewed without a return flight.
            Stage stage(size, positive(fixture_now(), mission != QLatin1String("colonize")));
            std::vector<std::pair<QString, int>> ships;
            // For espionage no ships are picked here, so the form keeps what it opens with for
            // that mission.
            if (mission != QLatin1String("espionage"))
                ships = {{QStringLiteral("lightFighter"), 30}, {QStringLiteral("smallCargo"), 10}};
            stage.open(Json{{"target", TARGET}, {"mission", mission.toStdString()}}, ships);
            // The target (position 16 for an expedition) above the mission grid.
            stage.scroll_to(section(stage.form, QStringLiteral("2 · Ziel")));
            // Both parts are filled in by one call, giving names such as
            // "fleet_send_mission_attack_portrait".
            save_shot(ctx, stage.host.get(), QStringLiteral("fleet_send_mission_%1_%2").arg(mission, suffix), size);
        });
    }
}
