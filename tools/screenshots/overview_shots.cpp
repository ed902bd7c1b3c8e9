// Screenshot pages of the overview, each in portrait (with a tall "_all"
// picture of the whole column), landscape with three lists (1920×1080) and
// landscape with two (1280×720, its column narrowed below 1400 units): everything at once (the full fixture: a
// station, an energy shortage, hostile fleets, an armada, decisions, a
// mission to claim), a quiet planet (no station, no jobs, nothing under way)
// and a governor on vacation.

#include "layout_scope.h"
#include "shots.h"

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/overview.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QHBoxLayout>
#include <QScrollArea>

#include <memory>

namespace {

Json full_fixture()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// The shell's content area for a window of `size` pixels.
struct OverviewStage {
    LayoutScope layout;
    std::unique_ptr<QWidget> host;
    Overview* screen = nullptr;

    explicit OverviewStage(QSize size) : layout(size)
    {
        const LayoutSteps& steps = layout.steps();
        host = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(steps.pad + 14);
        row->setContentsMargins(pad, Ui::px(8), pad, 0);
        screen = new Overview;
        row->addWidget(screen);
    }
    ~OverviewStage()
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void shoot(const ShotContext& ctx, const char* name, const Json& state)
{
    const double now = Api::parse_time(json::str(state, "serverTime"));
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    const QSize two_lists(1280, 720);
    for (const QSize size : {ctx.portrait, ctx.landscape, two_lists}) {
        const bool landscape = size.width() > size.height();
        OverviewStage stage(size);
        // A landscape window always leaves a column of 1400 units or more;
        // a narrower column (a split-screen window, say) gets two lists.
        if (size == two_lists)
            Ui::content_width = 1300.0;
        stage.host->resize(size);
        stage.host->show();
        // The moon a little along its way, the countdowns written.
        for (int i = 0; i < 20; ++i)
            FrameClock::instance().advance(0.1);
        const QString suffix = !landscape ? QString() : size == two_lists ? QStringLiteral("_landscape_two")
                                                                           : QStringLiteral("_landscape");
        save_shot(ctx, stage.host.get(), QString::fromLatin1(name) + suffix, size);
        if (!landscape)
            save_whole(ctx, stage.host.get(), *stage.screen, QString::fromLatin1(name) + "_all", size.width());
    }
    Game::instance().reset();
}

} // namespace

SHOT_PAGE(overview_everything)
{
    Json s = full_fixture();
    s["specialization"]["available"] = true;
    shoot(ctx, "overview_everything", s);
}

SHOT_PAGE(overview_quiet)
{
    Json s = full_fixture();
    for (const char* key : {"incoming", "decisions", "fleets", "buildQueue", "shipyardQueue", "chronicle"})
        s[key] = Json::array();
    s["currentResearch"] = nullptr;
    s["armada"] = nullptr;
    s["station"] = nullptr;
    s["energy"]["ratio"] = 1.0;
    s["tutorial"]["next"] = {{"id", "shipyard"}, {"done", false}, {"reward", {{"ore", 1500}, {"silicon", 1000}}}};
    s["specialization"] = {{"current", nullptr},
                           {"available", false},
                           {"requiresCommandCenter", 5},
                           {"options", Json::array()}};
    s["planet"]["temperature"] = 24;
    shoot(ctx, "overview_quiet", s);
}

SHOT_PAGE(overview_vacation)
{
    Json s = full_fixture();
    s["player"]["vacationSince"] = "2027-01-14T20:00:00.000Z";
    s["incoming"] = Json::array();
    s["armada"] = nullptr;
    s["planet"]["temperature"] = 60;
    shoot(ctx, "overview_vacation", s);
}
