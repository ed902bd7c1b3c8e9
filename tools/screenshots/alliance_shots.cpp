// Screenshot pages of the alliance screen, loaded through a scripted server,
// each in portrait (also the whole column) and landscape: the own alliance
// as its founder sees it (removal on the other rows, projects part funded,
// fresh and fully built, the donors) and as a member sees it; the donation
// sheet of a project lacking all three resources; and the alliances to join with the founding form after the server
// refused a tag, the texts kept and the refusal toasted.

#include "screen_stage.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/community/alliance.h"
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

// Renders the alliance screen from hand-written server answers and saves its pictures for a
// portrait and a landscape window. own() and lonely() build the JSON that the scripted server in
// Stage returns for the GET, while a founding POST is answered with a refusal. A page hands one of
// these answers and a prepare step to shoot(), which builds a fresh Stage per size, runs the step
// and saves the result. The Stage constructor waits for the record, so a prepare step must come
// after it.
constexpr double NOW = 1'800'000'000.0;
// The viewer's player id. It ties the member row marked as "me" to founderId when the viewer is
// the founder.
constexpr int ME = 21;

// The stock decides what the donation sheet can offer. The dry dock in own() still lacks 13800
// ore, 15000 silicon and 5000 helium; the planet holds 184320.6, 6340 and 0, so changing either
// side changes what donating() shows.
Json planet_state()
{
    // NOW becomes "2027-01-15T08:00:00Z": with Qt::UTC the ISO text ends in Z and does not depend
    // on the machine's time zone.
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

// The flag changes just founderId and isFounder: id 21, the viewer, when true, and id 20, Graf
// Oskar, when false. Members, projects and donors stay the same, so the two views can be compared
// row by row.
Json own(bool founder)
{
    const int founder_id = founder ? ME : 20;
    // The rows include a very long name, a name with markup characters and a member with zero
    // points, next to ordinary ones.
    Json members = Json::array({Json{{"id", 20}, {"name", "Graf Oskar"}, {"points", 48210}, {"me", false}},
                                Json{{"id", ME}, {"name", "Kommandantin Ilse"}, {"points", 31877}, {"me", true}},
                                Json{{"id", 22}, {"name", "Vega"}, {"points", 12004}, {"me", false}},
                                Json{{"id", 23}, {"name", "Piratenjägerin mit sehr langem Namen"}, {"points", 902},
                                     {"me", false}},
                                Json{{"id", 24}, {"name", "<b>Rask</b>"}, {"points", 0}, {"me", false}}});
    // Three stages of funding: the beacon has its silicon complete but 52000 of 80000 ore, the dry
    // dock at level 0 has 1200 of 15000 ore and nothing else, and navNet stands at its maximum
    // level 5, where the cost is null instead of an amount.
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

// The counterpart of own(): the alliance is null and its lists are empty, while the list of
// alliances to join is filled.
Json lonely()
{
    auto entry = [](int id, const char* tag, const char* name, int members, double points, const char* description) {
        return Json{{"id", id},           {"tag", tag},       {"name", name},
                    {"members", members}, {"points", points}, {"description", description}};
    };
    // The second entry already holds the tag ORB, the one refused() tries to found with, so the
    // refusal agrees with the list on the screen. Its empty description covers an alliance without
    // one.
    return Json{{"alliance", nullptr},
                {"members", Json::array()},
                {"projects", Json::array()},
                {"donors", Json::array()},
                {"alliances",
                 Json::array({entry(4, "NOVA", "Sternenbund", 12, 812450, "Gemeinsam bis an den Rand der Galaxie."),
                              entry(5, "ORB", "Orbitwacht", 5, 94993, ""),
                              entry(6, "<i>X</i>", "Die Namenlosen", 1, 310, "Neu hier.")})}};
}

using TestEnv::frames;

// The alliance screen answered with `answer`; founding is refused.
struct Stage : ServedStage<AllianceScreen> {
    // The answer is captured by reference, not copied. That holds because shoot() keeps its
    // argument alive longer than the stages it builds.
    Stage(QSize size, const Json& answer)
        : ServedStage(size, "alliance_shots", {NOW, planet_state(), [&answer](ScriptedServer& server) {
                          server.route("GET", AllianceScreen::alliance_path(), {200, json::dump(answer)});
                          // The reply does not depend on the form's content, so the German message
                          // has to name the same tag that refused() types in.
                          server.route("POST", AllianceScreen::found_path(),
                                       {409, R"({"message":"Das Kürzel [ORB] ist schon vergeben."})"});
                      }})
    {
        settle([this] { return screen->record().has_value(); });
    }

    // Maps the widget's top left corner into the scrolled content and stops `above` scaled units
    // short of it, so that much of the column stays visible over the widget. The scroll bar clamps
    // the value at both ends, and a name that is not found leaves the position alone.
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
        // Spins the event loop until the reply has been handled, for at most five seconds. A
        // timeout is just printed: the picture is still saved, so the message on stderr is the
        // sign that it may lack the refusal.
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
        // The project widgets share one object name, so the dry dock is picked by its project_type
        // property. A disabled button would ignore click(), and no sheet would open.
        for (QWidget* p : screen->findChildren<QWidget*>(QStringLiteral("project")))
            if (p->property("project_type").toString() == QLatin1String("drydock"))
                if (auto* donate = p->findChild<QAbstractButton*>(QStringLiteral("project_donate")))
                    donate->click();
        frames(0.6);
    }
};

// The step is called once per size on a new stage, so it must not rely on anything left from the
// previous call. Each stage is destroyed before the next one is built.
template <typename Prepare>
void shoot(const ShotContext& ctx, const QString& name, const Json& answer, Prepare&& prepare, bool whole = true)
{
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        Stage stage(size, answer);
        prepare(stage);
        save_stage(ctx, stage, name, size, whole);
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
    // The last argument turns off the picture of the whole column; this page is about the sheet
    // that donating() opens.
    shoot(ctx, QStringLiteral("alliance_donate"), own(false), [](Stage& s) { s.donating(); }, false);
}

SHOT_PAGE(alliance_list_error)
{
    shoot(ctx, QStringLiteral("alliance_list_error"), lonely(), [](Stage& s) { s.refused(); });
}
