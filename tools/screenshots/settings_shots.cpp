// Screenshot pages of the settings screen, each in portrait (also the whole
// column) and landscape, built from the full fixture state: without and with
// vacation mode, with the notification section of a push plugin not yet
// allowed, being set up and active, and the feedback form filled in.

#include "screen_stage.h"

#include "base/push_plugin.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/shell/settings.h"
#include "ui/ui.h"

#include <QComboBox>
#include <QFile>
#include <QPlainTextEdit>
#include <QScrollArea>

#include <functional>
#include <memory>

namespace {

Json full_fixture()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

class ShotPush : public PushPlugin {
public:
    explicit ShotPush(bool permitted) : _permitted(permitted) {}
    void requestPermission() override {}
    void fetchToken() override {}
    bool hasPermission() const override { return _permitted; }

private:
    bool _permitted;
};

// As shoot_screen, with `fill` run on the started screen before each picture.
void shoot(const ShotContext& ctx, const QString& name, const Json& state,
           const std::function<void(SettingsScreen*)>& fill = {})
{
    const QString base = Api::instance().base_url;
    Api::instance().base_url = QStringLiteral("https://spiel.quelvarn.de");
    const double now = Api::parse_time(json::str(state, "serverTime"));
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ScreenStage<SettingsScreen> stage(size);
        stage.screen->start();
        if (fill)
            fill(stage.screen);
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
        if (!landscape)
            save_whole(ctx, stage.host.get(), *stage.screen, name + "_all", size.width());
    }
    Game::instance().reset();
    Api::instance().base_url = base;
}

void shoot_push(const ShotContext& ctx, const char* name, bool permitted, const QString& token)
{
    ShotPush plugin(permitted);
    PushPlugin::set_instance(&plugin);
    Json s = full_fixture();
    shoot(ctx, QString::fromLatin1(name), s, [token](SettingsScreen* screen) {
        Game::instance().push_token = token;
        screen->rebuild();
    });
    PushPlugin::set_instance(nullptr);
}

} // namespace

SHOT_PAGE(settings_plain)
{
    shoot(ctx, QStringLiteral("settings_plain"), full_fixture());
}

SHOT_PAGE(settings_vacation)
{
    Json s = full_fixture();
    s["player"]["vacationSince"] = json::str(s, "serverTime").toStdString();
    shoot(ctx, QStringLiteral("settings_vacation"), s);
}

SHOT_PAGE(settings_push_off)
{
    shoot_push(ctx, "settings_push_off", false, QString());
}

SHOT_PAGE(settings_push_pending)
{
    shoot_push(ctx, "settings_push_pending", true, QString());
}

SHOT_PAGE(settings_push_active)
{
    shoot_push(ctx, "settings_push_active", true, QStringLiteral("tok-1"));
}

SHOT_PAGE(settings_feedback)
{
    shoot(ctx, QStringLiteral("settings_feedback"), full_fixture(), [](SettingsScreen* screen) {
        screen->findChild<QComboBox*>(QStringLiteral("feedback_kind"))->setCurrentIndex(1);
        auto* text = screen->findChild<QPlainTextEdit*>(QStringLiteral("feedback_text"));
        text->setPlainText(QStringLiteral(
            "Ein Knopf, der alle Minen auf einmal ausbaut, wäre großartig. Und die Flottenliste könnte nach "
            "Ankunftszeit sortiert sein, dann sehe ich sofort, was als Nächstes landet."));
    });
}
