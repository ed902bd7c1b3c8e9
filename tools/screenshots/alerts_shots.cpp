// Screenshot pages of the early warnings and the stale-state line, each in
// portrait and landscape, from the full fixture: the resource bar with its
// "voll in …" warnings (in portrait the ore chip held down, where the line
// has no room for both), the shell after a minute without the live channel,
// and the buildings and research queues saying when they run empty.

#include "layout_scope.h"
#include "screen_stage.h"
#include "shots.h"

#include "app/layout_steps.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/buildings.h"
#include "screens/economy/research.h"
#include "screens/shell/resource_chip.h"
#include "screens/shell/shell.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QFile>
#include <QTest>

#include <functional>
#include <memory>

namespace {

constexpr double FIXTURE_NOW = 1'800'000'000.0;

Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// Stores that fill within the hour and the day; helium drains.
Json filling_state()
{
    Json s = full_state();
    s["resources"] = {{"ore", 2'450'000}, {"silicon", 1'490'000}, {"helium", 123456}};
    return s;
}

void pass(double seconds, double step)
{
    for (double t = 0.0; t < seconds; t += step) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(step);
    }
}

// The shell in the column the root would give a window of `size`.
struct ShellStage {
    LayoutScope layout;
    std::unique_ptr<QWidget> host;
    Shell* shell = nullptr;

    ShellStage(QSize size, const Json& state) : layout(size)
    {
        const LayoutSteps& steps = layout.steps();
        Api::instance().set_local_clock([] { return FIXTURE_NOW; });
        Game::instance().reset();
        Game::instance()._apply(state);
        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        Ui::make_theme(host.get());
        Overlay::instance().reset();
        Overlay::instance().set_host(host.get());
        Overlay::instance().set_theme();
        shell = new Shell(Screens::SCREENS(), host.get());
        const int pad = Ui::px(steps.pad);
        shell->setGeometry(pad, 0, size.width() - 2 * pad, size.height());
        host->show();
        pass(0.6, 1.0 / 60.0);
    }
    ~ShellStage()
    {
        Api::instance().stop_live();
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        Game::instance().reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

void both(const ShotContext& ctx, const QString& name, const Json& state,
          const std::function<void(Shell&, bool landscape)>& prepare)
{
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ShellStage stage(size, state);
        prepare(*stage.shell, landscape);
        save_shot(ctx, stage.host.get(), name + (landscape ? QStringLiteral("_landscape") : QStringLiteral("_portrait")),
                  size);
    }
}

} // namespace

SHOT_PAGE(alerts_chips)
{
    both(ctx, QStringLiteral("alerts_chips"), filling_state(), [](Shell& shell, bool landscape) {
        if (landscape)
            return;
        // No room for both on a phone's chip: held down, it shows the warning.
        auto* ore = shell.findChild<ResourceChip*>(QStringLiteral("chip_ore"));
        QTest::mousePress(ore, Qt::LeftButton, {}, ore->rect().center());
    });
}

SHOT_PAGE(alerts_stale)
{
    both(ctx, QStringLiteral("alerts_stale"), filling_state(), [](Shell&, bool) {
        // Wanted without a token, the live channel never opens.
        Api::instance().start_live();
        pass(62.0, 1.0);
    });
}

SHOT_PAGE(alerts_queues)
{
    Json s = full_state();
    shoot_screen<Buildings>(ctx, QStringLiteral("alerts_buildings_queue"), s);
    shoot_screen<Research>(ctx, QStringLiteral("alerts_research_queue"), s);
}
