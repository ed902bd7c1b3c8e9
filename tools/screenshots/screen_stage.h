#pragma once
// A screen as the shell hosts it, for the screenshot pages: the content area
// for a window of `size` pixels — the column the root would give, at its
// scale, with the shell's side and top margins. ServedStage also answers the
// screen's requests from a scripted server and lays the overlay over it.

#include "layout_scope.h"
#include "scripted_server.h"
#include "shots.h"
#include "widget_probe.h"

#include "app/layout_steps.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/screen_base.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QTest>

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>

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
        if (!landscape)
            save_whole(ctx, stage.host.get(), *stage.screen, name + "_all", size.width());
    }
    Game::instance().reset();
}

// What a served stage is given: the local clock, the planet state the game
// holds and the scripted server's answers.
struct StageScript {
    double now = 0;
    Json planet;
    std::function<void(ScriptedServer&)> routes;
    std::optional<int> utc_offset; // for pages that show local times
    bool toasts = true; // the game's toasts shown in the overlay
    bool sheet_insets = true; // sheets inset as the root would
};

// The screen as the shell hosts it in a window of `size`, answered by a
// scripted server, the overlay over it; Api and the game put back when it
// goes. `page` names the page in what it prints when something is missing.
template <class Screen>
struct ServedStage {
    LayoutScope layout;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QWidget> host;
    Screen* screen = nullptr;
    const char* page;
    QString was_url = Api::instance().base_url;
    QString was_token = Api::instance().token;
    QMetaObject::Connection toasts;
    bool zoned = false;

    // `setup` runs on the new screen before the column takes it.
    ServedStage(QSize size, const char* page_name, const StageScript& script,
                const std::function<void(Screen&)>& setup = {})
        : layout(size), page(page_name)
    {
        const double now = script.now;
        Api::instance().set_local_clock([now] { return now; });
        if (script.utc_offset) {
            Ui::set_utc_offset_for_tests(*script.utc_offset);
            zoned = true;
        }
        server = std::make_unique<ScriptedServer>();
        if (!server->listen())
            std::fprintf(stderr, "%s: the scripted server could not listen\n", page);
        if (script.routes)
            script.routes(*server);
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("shots");
        Game::instance().reset();
        Game::instance()._apply(script.planet);

        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(layout.steps().pad + 14);
        row->setContentsMargins(pad, Ui::px(8), pad, 0);
        screen = new Screen;
        if (setup)
            setup(*screen);
        row->addWidget(screen);
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        if (script.sheet_insets)
            overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
        if (script.toasts)
            toasts = QObject::connect(&Game::instance(), &Game::toast, &overlay, [](const QString& text, const QString& kind) {
                Overlay::instance().toast(text, kind);
            });
    }
    ~ServedStage()
    {
        QObject::disconnect(toasts);
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        Api::instance().base_url = was_url;
        Api::instance().token = was_token;
        if (zoned)
            Ui::clear_utc_offset_for_tests();
    }
    ServedStage(const ServedStage&) = delete;
    ServedStage& operator=(const ServedStage&) = delete;

    // Waits for `ready`, saying `missing` when it does not come, then lets `seconds` of frames pass.
    template <class Ready>
    void settle(Ready&& ready, const char* missing = "no answer", double seconds = 0.3)
    {
        if (!QTest::qWaitFor(std::forward<Ready>(ready), 5000))
            std::fprintf(stderr, "%s: %s\n", page, missing);
        TestEnv::frames(seconds);
    }
};

// Saves the stage's host at `size` as `name` (with "_landscape" when wide);
// in portrait with `whole` also "_all", the whole column.
template <class Stage>
void save_stage(const ShotContext& ctx, Stage& stage, const QString& name, QSize size, bool whole = true)
{
    const bool landscape = size.width() > size.height();
    save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
    if (!landscape && whole)
        save_whole(ctx, stage.host.get(), *stage.screen, name + "_all", size.width());
}
