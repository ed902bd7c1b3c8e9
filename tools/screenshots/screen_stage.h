#pragma once
// A screen as the shell hosts it, for the screenshot pages: the content area
// for a window of `size` pixels — the column the root would give, at its
// scale, with the shell's side and top margins.

#include "layout_scope.h"
#include "shots.h"

#include "core/api.h"
#include "core/game.h"
#include "core/layout_steps.h"
#include "screens/screen_base.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>

#include <memory>

template <class Screen>
struct ScreenStage {
    LayoutScope layout;
    std::unique_ptr<QWidget> host;
    Screen* screen = nullptr;

    explicit ScreenStage(QSize size) : layout(size)
    {
        const LayoutSteps& steps = layout.steps();
        host = std::make_unique<QWidget>();
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(steps.pad + 14);
        row->setContentsMargins(pad, Ui::px(8), pad, 0);
        screen = new Screen;
        row->addWidget(screen);
    }
    ~ScreenStage()
    {
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

// The screen built from `state` (its times read against its own serverTime),
// in portrait with a tall "_all" picture of the whole column, and landscape.
template <class Screen>
void shoot_screen(const ShotContext& ctx, const QString& name, const Json& state)
{
    const double now = Api::parse_time(json::str(state, "serverTime"));
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ScreenStage<Screen> stage(size);
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
        if (!landscape) {
            const int tall = stage.screen->scroll->widget()->sizeHint().height() + Ui::px(8);
            save_shot(ctx, stage.host.get(), name + "_all", QSize(size.width(), tall));
        }
    }
    Game::instance().reset();
}
