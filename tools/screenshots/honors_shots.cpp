// Screenshot pages of the honors screen, loaded through a scripted server,
// each in portrait (with the whole column) and landscape: the achievements
// with earned and locked ones, the style tab with an emblem and a title
// worn, and the hall of fame with records (one still open), collectors and
// two past seasons.

#include "scripted_server.h"
#include "screen_stage.h"
#include "shots.h"

#include "screens/community/honors.h"

#include <QFile>
#include <QTest>

#include <cstdio>

namespace {

// Takes pictures of the honors screen's tabs from two canned records, the player's profile and the
// hall of fame. shoot() serves both from a scripted server, applies the fixture state with a clock
// that stands still, and then builds the screen once for each size. It waits for both records
// before it switches to the tab the page asked for. Api and Game are shared by the whole run, so
// shoot() restores the address and token and resets the game at its end. The pages themselves
// differ only in tab and file name.
Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    // Falls back to an empty object when the fixture cannot be read, in which case "serverTime" is
    // missing too.
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// `at` alone decides the state. With a time the achievement is earned and has no progress, so
// `value` and `goal` are ignored; with nullptr it is locked and carries them, as "Veteran" does
// with 11 of 25.
Json achievement(const char* name, const char* description, const char* emblem, const char* title, const char* at,
                 const char* universe, double value = 0, double goal = 1)
{
    // Taken from the pointer, so "earned" and "earnedAt" cannot contradict each other.
    const bool earned = at != nullptr;
    return Json{{"name", name},
                {"description", description},
                {"emblem", emblem},
                {"title", title},
                {"earned", earned},
                {"earnedAt", earned ? Json(at) : Json(nullptr)},
                {"universe", universe ? Json(universe) : Json(nullptr)},
                {"progress", earned ? Json(nullptr) : Json{{"value", value}, {"goal", goal}}}};
}

// Eleven achievements, five of them earned. The locked ones range from no progress (0 of 1) to 6
// of 8, with one large goal, 48210 of 100000.
Json profile()
{
    // The worn emblem and title at the end both belong to earned achievements, but to different
    // ones: "nav_star" comes with "Aufsteiger", "Draufgänger" with "Erster Sieg". When changing
    // the list, keep the two earned.
    return Json{
        {"achievements",
         Json::array({
             achievement("Siedler", "Gründe deine erste Kolonie.", "colonyShip", "Siedler", "2026-11-05T18:20:00Z", "Lyra"),
             achievement("Sternenreich", "Herrsche in einer Saison über 6 Planeten.", "nav_planet", "Sternenfürst",
                         nullptr, nullptr, 4, 6),
             achievement("Erster Sieg", "Gewinne einen Angriff.", "lightFighter", "Draufgänger",
                         "2026-12-02T09:41:00Z", "Orion"),
             achievement("Veteran", "Gewinne 25 Angriffe.", "battleship", "Veteran", nullptr, nullptr, 11, 25),
             achievement("Gelehrter", "Bringe eine Forschung auf Stufe 8.", "researchLab", "Gelehrter", nullptr, nullptr,
                         6, 8),
             achievement("Baumeister", "Baue ein Gebäude auf Stufe 15.", "commandCenter", "Baumeister",
                         "2027-01-03T21:07:00Z", "Andromeda"),
             achievement("Aufsteiger", "Erreiche 10.000 Punkte in einer Saison.", "nav_star", "Aufsteiger",
                         "2027-01-09T07:15:00Z", "Andromeda"),
             achievement("Großmacht", "Erreiche 100.000 Punkte in einer Saison.", "orbitalStation", "Großmacht", nullptr,
                         nullptr, 48210, 100000),
             achievement("Bündnisstifter", "Gründe eine Allianz oder übernimm ihre Führung.", "nav_alliance",
                         "Bündnisstifter", nullptr, nullptr, 0, 1),
             achievement("Entdecker", "Schicke eine Expedition in die unbekannten Weiten.", "pathfinder", "Entdecker",
                         "2027-01-12T13:30:00Z", "Andromeda"),
             achievement("Siegertreppchen", "Beende eine Saison unter den ersten drei.", "nav_trophy", "Champion",
                         nullptr, nullptr, 0, 1),
         })},
        {"emblem", "nav_star"},
        {"title", "Draufgänger"}};
}

// "totalAchievements" must match the number of entries in profile(), now 11, as the two records
// describe the same game.
Json hall()
{
    // A null value marks a record nobody holds yet. The name is then sent as null whatever was
    // passed, while detail and universe depend on their own pointers.
    const auto record = [](const char* label, Json value, const char* name, const char* detail, const char* universe) {
        return Json{{"label", label},
                    {"value", value},
                    {"name", value.is_null() ? Json(nullptr) : Json(name)},
                    {"detail", detail ? Json(detail) : Json(nullptr)},
                    {"universe", universe ? Json(universe) : Json(nullptr)}};
    };
    // Title and emblem are Json rather than text so that a collector can lack either: one below
    // has no title, another no emblem.
    const auto collector = [](const char* name, Json title, Json emblem, int count) {
        return Json{{"name", name}, {"title", title}, {"emblem", emblem}, {"count", count}};
    };
    // The alliance may be null; both seasons have places without one.
    const auto place = [](int rank, const char* name, Json alliance, double points) {
        return Json{{"rank", rank}, {"name", name}, {"alliance", alliance}, {"points", points}};
    };
    // Collectors are listed by falling count and seasons with the latest first, the order a server
    // would be expected to deliver.
    return Json{
        {"records",
         Json::array({record("Höchste Punktzahl einer Saison", 1234567, "Kommandantin Ilse", nullptr, "Andromeda"),
                      record("Größte Schlacht", 8420500, "Kael Varro", "Wert der zerstörten Einheiten", "Orion"),
                      record("Größtes Reich", 9, "Mira Solen", "Planeten in einer Saison", "Lyra"),
                      record("Meiste Siege einer Saison", nullptr, "", nullptr, nullptr)})},
        {"collectors", Json::array({collector("Kommandantin Ilse", "Draufgänger", "nav_star", 6),
                                    collector("Kael Varro", "Champion", "nav_trophy", 5),
                                    collector("Mira Solen", nullptr, "colonyShip", 4),
                                    collector("Taro Vex", "Siedler", nullptr, 2)})},
        {"totalAchievements", 11},
        {"seasons",
         Json::array({Json{{"name", "Orion"},
                           {"endedAt", "2027-01-03T08:00:00Z"},
                           {"podium", Json::array({place(1, "Kael Varro", "ORB", 48210), place(2, "Mira Solen", nullptr, 39975),
                                                   place(3, "Taro Vex", "NOVA", 31002)})}},
                      Json{{"name", "Lyra"},
                           {"endedAt", "2026-11-01T08:00:00Z"},
                           {"podium", Json::array({place(1, "Ilsa Nord", nullptr, 61250),
                                                   place(2, "Brann Okoye", nullptr, 52840),
                                                   place(3, "Yuna Sato", nullptr, 40117)})}}})}};
}

// One server answers for both sizes, while each size gets a screen of its own that loads the
// records again.
void shoot(const ShotContext& ctx, const QString& name, const QString& tab)
{
    // Declared before the stages, so it outlives every screen that asks it.
    ScriptedServer server;
    if (!server.listen())
        std::fprintf(stderr, "honors_shots: the scripted server could not listen\n");
    // Both routes are needed for every tab, since the wait below ends only when profile and hall
    // are there.
    server.route("GET", HonorsScreen::profile_path(), {200, json::dump(profile())});
    server.route("GET", HonorsScreen::hall_path(), {200, json::dump(hall())});
    // Kept for the end of the function. A return added in between would have to put them back as
    // well.
    const QString was_url = Api::instance().base_url, was_token = Api::instance().token;
    Api::instance().base_url = server.origin();
    Api::instance().token = QStringLiteral("shots");
    const Json state = full_state();
    const double now = Api::parse_time(json::str(state, "serverTime"));
    // The clock stands at the fixture's own server time, so texts that depend on the time come out
    // the same in every run.
    Api::instance().set_local_clock([now] { return now; });
    Game::instance()._apply(state);
    for (const QSize size : {ctx.portrait, ctx.landscape}) {
        const bool landscape = size.width() > size.height();
        ScreenStage<HonorsScreen> stage(size);
        // Must be set before show(), or a real window could appear.
        stage.host->setAttribute(Qt::WA_DontShowOnScreen);
        stage.host->resize(size);
        stage.host->show();
        // Waits up to 5 s for both records. On a timeout the message is printed and the pictures
        // are taken all the same.
        if (!QTest::qWaitFor([&] { return stage.screen->profile() && stage.screen->hall(); }, 5000))
            std::fprintf(stderr, "honors_shots: the records did not arrive\n");
        // Switched only after the wait, so the tab is shown with its data in place.
        stage.screen->show_tab(tab);
        // Runs the event loop for 50 ms so that the newly shown tab can lay itself out.
        QTest::qWait(50);
        // Portrait keeps the bare name; only landscape gets a suffix.
        save_shot(ctx, stage.host.get(), name + (landscape ? "_landscape" : ""), size);
        // Passing the portrait height as the minimum keeps a short tab from giving a picture
        // smaller than the window. It comes after the plain shot because it resizes the host.
        if (!landscape)
            save_whole(ctx, stage.host.get(), *stage.screen, name + "_all", size.width(), size.height());
    }
    // The last stage ended with the loop, so no screen built here is left when the state goes.
    Game::instance().reset();
    Api::instance().base_url = was_url;
    Api::instance().token = was_token;
}

} // namespace

SHOT_PAGE(honors)
{
    shoot(ctx, QStringLiteral("honors"), HonorsScreen::ACHIEVEMENTS);
}

// The emblem and title shown as worn come from the end of profile().
SHOT_PAGE(honors_style)
{
    shoot(ctx, QStringLiteral("honors_style"), HonorsScreen::STYLE);
}

SHOT_PAGE(honors_hall)
{
    shoot(ctx, QStringLiteral("honors_hall"), HonorsScreen::HALL);
}
