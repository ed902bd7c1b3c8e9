// Screenshot pages of the planet specialization, each in portrait and
// landscape: the overview's panel in its three states (nothing chosen yet,
// the command centre too low, a chosen type with its effects), and the sheet
// for a free first choice, for a change with a cost the stock does not fully
// cover, and while a change has to wait. Built from the full fixture with
// its specialization record replaced.

#include "layout_scope.h"
#include "shots.h"

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/specialization.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>
#include <utility>
#include <vector>

namespace {

Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

void frames(double seconds)
{
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(1.0 / 60.0);
    }
}

// The four types with the effects of a real season.
Json record(const Json& current, bool available)
{
    return Json{{"current", current},
                {"available", available},
                {"requiresCommandCenter", 5},
                {"options",
                 {{{"type", "mining"}, {"effect", {{"mine", 0.2}, {"defense", -0.1}}}},
                  {{"type", "shipyard"}, {"effect", {{"shipyardTime", -0.25}, {"mine", -0.05}}}},
                  {{"type", "fortress"}, {"effect", {{"defense", 0.3}, {"bunker", 0.5}, {"mine", -0.05}}}},
                  {{"type", "research"}, {"effect", {{"researchTime", -0.2}, {"shipyardTime", 0.1}}}}}},
                {"changeCost", nullptr},
                {"readyAt", nullptr}};
}

// A window laid out the way the root lays itself out at `size`: panels in
// the content column (portrait) or as the overview's last of three columns
// (landscape), the overlay above them.
struct Stage {
    LayoutScope layout;
    std::unique_ptr<QWidget> host;

    Stage(QSize size, const std::vector<Json>& panels)
        : layout(size)
    {
        const LayoutSteps& steps = layout.steps();
        const Json state = full_state();
        const double now = Api::parse_time(json::str(state, "serverTime"));
        Api::instance().set_local_clock([now] { return now; });
        Game::instance().reset();
        Game::instance()._apply(state);

        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        Ui::make_theme(host.get());
        auto* outer = new QVBoxLayout(host.get());
        const int pad = Ui::px(steps.pad + 14);
        outer->setContentsMargins(pad, Ui::px(24), pad, 0);
        auto* row = new QHBoxLayout;
        row->setSpacing(Ui::px(18));
        outer->addLayout(row);
        outer->addStretch(1);
        QVBoxLayout* column = nullptr;
        for (const Json& rec : panels) {
            if (!column || Ui::wide) {
                column = Ui::vbox(14);
                row->addLayout(column, 1);
            }
            column->addWidget(Specialization::panel(rec, 1));
        }
        if (column)
            column->addStretch(1);

        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(steps.sheet_pad, steps.sheet_pad);
        host->show();
    }

    ~Stage()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        Game::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The panels alone, or with the sheet of `sheet` open above them.
void both(const ShotContext& ctx, const QString& name, const std::vector<Json>& panels, const Json* sheet = nullptr)
{
    for (const auto& [suffix, size] : {std::pair{QStringLiteral("portrait"), ctx.portrait},
                                       std::pair{QStringLiteral("landscape"), ctx.landscape}}) {
        Stage stage(size, panels);
        if (sheet) {
            Specialization::open_sheet(*sheet, 1);
            frames(0.6);
        }
        save_shot(ctx, stage.host.get(), name + QLatin1Char('_') + suffix, size);
    }
}

} // namespace

SHOT_PAGE(specialization_panels)
{
    both(ctx, QStringLiteral("specialization_panels"),
         {record(nullptr, true), record(nullptr, false), record("shipyard", true)});
}

SHOT_PAGE(specialization_sheet_free)
{
    const Json rec = record(nullptr, true);
    both(ctx, QStringLiteral("specialization_sheet_free"), {rec}, &rec);
}

SHOT_PAGE(specialization_sheet_cost)
{
    // The fixture's stock covers the ore and the silicon, not the helium.
    Json rec = record("fortress", true);
    rec["changeCost"] = {{"ore", 100000}, {"silicon", 50000}, {"helium", 900000}};
    both(ctx, QStringLiteral("specialization_sheet_cost"), {rec}, &rec);
}

SHOT_PAGE(specialization_sheet_wait)
{
    Json rec = record("mining", true);
    rec["changeCost"] = {{"ore", 100000}, {"silicon", 50000}, {"helium", 25000}};
    rec["readyAt"] = "2027-01-15T20:00:00.000Z";
    both(ctx, QStringLiteral("specialization_sheet_wait"), {rec}, &rec);
}
