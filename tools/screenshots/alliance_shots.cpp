// Screenshot pages of the alliance screen, loaded through a scripted server,
// each in portrait (also the whole column) and landscape: the own alliance
// as its founder sees it (removal on the other rows, projects part funded,
// fresh and fully built, the donors) and as a member sees it; the donation
// sheet of a project lacking all three resources; and the alliances to join with the founding form after the server
// refused a tag, the texts kept and the refusal toasted.

#include "layout_scope.h"
#include "scripted_server.h"
#include "shots.h"

#include "core/api.h"
#include "core/frame_clock.h"
#include "core/game.h"
#include "core/overlay.h"
#include "screens/community/alliance.h"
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

constexpr double NOW = 1'800'000'000.0;
constexpr int ME = 21;

Json planet_state()
{
    return Json{{"serverTime", QDateTime::fromSecsSinceEpoch(qint64(NOW), Qt::UTC).toString(Qt::ISODate).toStdString()},
                {"planet", {{"id", 7}, {"name", "Heimatwelt"}, {"coords", "1:42:7"}}},
                {"player", {{"name", "Kommandantin Ilse"}, {"alliance", {{"tag", "ORB"}}}}},
                {"resources", {{"ore", 184320.6}, {"silicon", 6340}, {"helium", 0}}},
                {"capacity", {{"ore", 1e6}, {"silicon", 1e6}, {"helium", 1e6}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

Json res(double ore, double silicon, double helium)
{
    return Json{{"ore", ore}, {"silicon", silicon}, {"helium", helium}};
}

Json own(bool founder)
{
    const int founder_id = founder ? ME : 20;
    Json members = Json::array({Json{{"id", 20}, {"name", "Graf Oskar"}, {"points", 48210}, {"me", false}},
                                Json{{"id", ME}, {"name", "Kommandantin Ilse"}, {"points", 31877}, {"me", true}},
                                Json{{"id", 22}, {"name", "Vega"}, {"points", 12004}, {"me", false}},
                                Json{{"id", 23}, {"name", "Piratenjägerin mit sehr langem Namen"}, {"points", 902},
                                     {"me", false}},
                                Json{{"id", 24}, {"name", "<b>Rask</b>"}, {"points", 0}, {"me", false}}});
    Json projects = Json::array(
        {Json{{"type", "beacon"}, {"level", 2}, {"maxLevel", 5}, {"perLevel", 0.05},
              {"cost", res(80000, 40000, 0)}, {"funded", res(52000, 40000, 0)}},
         Json{{"type", "drydock"}, {"level", 0}, {"maxLevel", 5}, {"perLevel", 0.04},
              {"cost", res(15000, 15000, 5000)}, {"funded", res(1200, 0, 0)}},
         Json{{"type", "navNet"}, {"level", 5}, {"maxLevel", 5}, {"perLevel", 0.05}, {"cost", nullptr},
              {"funded", res(0, 0, 0)}}});
    Json donors = Json::array({Json{{"name", "Graf Oskar"}, {"amount", 412000}},
                               Json{{"name", "Kommandantin Ilse"}, {"amount", 96000}},
                               Json{{"name", "Vega"}, {"amount", 7400}}});
    return Json{{"alliance",
                 {{"id", 3},
                  {"tag", "ORB"},
                  {"name", "Orbitwacht"},
                  {"description", "Wir wachen über den Sektor 1 und teilen jede Beute gerecht."},
                  {"founderId", founder_id},
                  {"isFounder", founder}}},
                {"members", members},
                {"projects", projects},
                {"donors", donors},
                {"alliances", Json::array()}};
}

Json lonely()
{
    auto entry = [](int id, const char* tag, const char* name, int members, double points, const char* description) {
        return Json{{"id", id},           {"tag", tag},       {"name", name},
                    {"members", members}, {"points", points}, {"description", description}};
    };
    return Json{{"alliance", nullptr},
                {"members", Json::array()},
                {"projects", Json::array()},
                {"donors", Json::array()},
                {"alliances",
                 Json::array({entry(4, "NOVA", "Sternenbund", 12, 812450, "Gemeinsam bis an den Rand der Galaxie."),
                              entry(5, "ORB", "Orbitwacht", 5, 94993, ""),
                              entry(6, "<i>X</i>", "Die Namenlosen", 1, 310, "Neu hier.")})}};
}

void frames(double seconds)
{
    for (double t = 0.0; t < seconds; t += 1.0 / 60.0) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(1.0 / 60.0);
    }
    QCoreApplication::processEvents();
}

// The screen as the shell hosts it in a window of `size`, answered by a
// scripted server, the overlay and its toasts over it.
struct Stage {
    LayoutScope layout;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<QWidget> host;
    AllianceScreen* screen = nullptr;
    QString was_url = Api::instance().base_url;
    QString was_token = Api::instance().token;
    QMetaObject::Connection toasts;

    Stage(QSize size, const Json& answer) : layout(size)
    {
        Api::instance().set_local_clock([] { return NOW; });
        server = std::make_unique<ScriptedServer>();
        if (!server->listen())
            std::fprintf(stderr, "alliance_shots: the scripted server could not listen\n");
        server->route("GET", AllianceScreen::alliance_path(), {200, json::dump(answer)});
        server->route("POST", AllianceScreen::found_path(),
                      {409, R"({"message":"Das Kürzel [ORB] ist schon vergeben."})"});
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("shots");
        Game::instance().reset();
        Game::instance()._apply(planet_state());

        host = std::make_unique<QWidget>();
        host->setAttribute(Qt::WA_DontShowOnScreen);
        host->resize(size);
        auto* row = new QHBoxLayout(host.get());
        const int pad = Ui::px(layout.steps().pad + 14);
        row->setContentsMargins(pad, Ui::px(8), pad, 0);
        screen = new AllianceScreen;
        row->addWidget(screen);
        host->show();
        Overlay& overlay = Overlay::instance();
        overlay.reset();
        overlay.set_host(host.get());
        overlay.set_theme();
        overlay.set_insets(layout.steps().sheet_pad, layout.steps().sheet_pad);
        toasts = QObject::connect(&Game::instance(), &Game::toast, &overlay,
                                  [](const QString& text, const QString& kind) { Overlay::instance().toast(text, kind); });
        if (!QTest::qWaitFor([this] { return screen->record().has_value(); }, 5000))
            std::fprintf(stderr, "alliance_shots: no answer\n");
        frames(0.3);
    }
    ~Stage()
    {
        QObject::disconnect(toasts);
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        host.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        Api::instance().base_url = was_url;
        Api::instance().token = was_token;
    }

    void scroll_to(const char* name, int above)
    {
        if (auto* w = screen->findChild<QWidget*>(QLatin1String(name)))
            screen->scroll->verticalScrollBar()->setValue(w->mapTo(screen->scroll->widget(), QPoint()).y() -
                                                          Ui::px(above));
        QCoreApplication::processEvents();
    }

    // Fills the form with a tag that is taken and sends it; the server refuses.
    void refused()
    {
        if (auto* tag = screen->findChild<QLineEdit*>(QStringLiteral("found_tag")))
            tag->setText(QStringLiteral("ORB"));
        if (auto* name = screen->findChild<QLineEdit*>(QStringLiteral("found_name")))
            name->setText(QStringLiteral("Orbitwache Nord"));
        if (auto* description = screen->findChild<QLineEdit*>(QStringLiteral("found_description")))
            description->setText(QStringLiteral("Für alle, die nachts den Himmel bewachen."));
        screen->found();
        if (!QTest::qWaitFor([this] { return !screen->founding(); }, 5000))
            std::fprintf(stderr, "alliance_shots: no refusal\n");
        frames(0.3);
        scroll_to("found_form", 420);
    }

    // The dry dock's donation sheet, slid in: ore from a full stock, silicon
    // capped by the planet's, helium none on the planet.
    void donating()
    {
        scroll_to("project", 60);
        for (QWidget* p : screen->findChildren<QWidget*>(QStringLiteral("project")))
            if (p->property("project_type").toString() == QLatin1String("drydock"))
                if (auto* donate = p->findChild<QAbstractButton*>(QStringLiteral("project_donate")))
                    donate->click();
        frames(0.6);
    }
};

template <typename Prepare>
void shoot(const ShotContext& ctx, const QString& name, const Json& answer, Prepare&& prepare, bool whole = true)
{
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        Stage stage(size, answer);
        prepare(stage);
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
        if (!landscape && whole) {
            // Wrapped lines are counted at the width the column has.
            const QWidget* column = stage.screen->scroll->widget();
            const int tall = (column->hasHeightForWidth() ? column->heightForWidth(column->width())
                                                          : column->sizeHint().height()) +
                             Ui::px(8);
            save_shot(ctx, stage.host.get(), name + "_all", QSize(size.width(), tall));
        }
    }
}

} // namespace

SHOT_PAGE(alliance_founder)
{
    shoot(ctx, QStringLiteral("alliance_founder"), own(true), [](Stage&) {});
}

SHOT_PAGE(alliance_member)
{
    shoot(ctx, QStringLiteral("alliance_member"), own(false), [](Stage&) {});
}

SHOT_PAGE(alliance_donate)
{
    shoot(ctx, QStringLiteral("alliance_donate"), own(false), [](Stage& s) { s.donating(); }, false);
}

SHOT_PAGE(alliance_list_error)
{
    shoot(ctx, QStringLiteral("alliance_list_error"), lonely(), [](Stage& s) { s.refused(); });
}
