// Screenshot pages of the messages screen, loaded through a scripted server,
// each in portrait and landscape: the list under every filter (and empty),
// a player's mail, a combat report (top and end), an espionage report, the
// three kinds of notice, and the compose sheet.

#include "screen_stage.h"

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/messages/compose_sheet.h"
#include "screens/messages/message_row.h"
#include "screens/messages/messages.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QHBoxLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Fixed message data is served by a scripted server to a real Messages screen, and pictures are
// saved of what the screen shows. A page calls both(), which runs its lambda once per orientation,
// and the lambda builds a fresh Stage whose constructor returns once the expected rows are there
// or the wait has run out. Filters, sheets and scrolling then act on that stage before save_shot
// takes its host. The data and the pages are tied together: pages open messages by id and wait for
// exact row counts. Message ages count back from NOW, which is also handed to the stage.
constexpr double NOW = 1'800'000'000.0;

// Takes an age in seconds and counts it back from NOW in UTC, so stamp(0) is NOW itself and
// stamp(3600) one hour earlier. A larger age means an older message.
std::string stamp(double ago)
{
    return QDateTime::fromSecsSinceEpoch(qint64(NOW - ago), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Serves both as the stage's starting state and as the reply to the planet request, so the two
// agree. Its values lean on the messages below: unread is 4 because messages 1 to 4 are unread,
// and decision 900 is the one message 4 refers to.
Json planet_state()
{
    return Json{{"serverTime", stamp(0)},
                {"planet", {{"id", 7}, {"name", "Heimatwelt"}, {"coords", "1:42:7"}}},
                {"player", {{"name", "Kommandantin Ilse"}, {"unread", 4}, {"alliance", {{"tag", "NOVA"}}}}},
                {"decisions", Json::array({{{"id", 900}, {"title", "Verlassenes Wrack"}, {"options", Json::array()}}})}};
}

// The age is in seconds. A nullptr for from or data becomes a JSON null, so the key is present
// even when a message has no sender or no data.
Json message(int id, const char* kind, const char* title, bool read, double ago, Json from, Json data,
             const char* body = "")
{
    return Json{{"id", id},     {"kind", kind},          {"title", title},        {"body", body},
                {"read", read}, {"createdAt", stamp(ago)}, {"from", std::move(from)}, {"data", std::move(data)}};
}

// The numbers have to fit each other: the attacker's losses equal its starting fleet, which
// matches the defender winning, and 59 of the 84 lost rocket launchers are rebuilt. It also covers
// the thin cases: a loss of 0 cruisers, defender units with no entry under losses, a round with 0
// attacker damage, and loot that is all zero.
Json combat_report()
{
    return Json{
        {"winner", "defender"},
        {"attacker", "Piratenkapitän Rask"},
        {"defender", "Kommandantin Ilse"},
        {"armada", false},
        {"planet", "Heimatwelt"},
        {"coords", "1:42:7"},
        {"attackerStart", {{"lightFighter", 420}, {"heavyFighter", 120}, {"cruiser", 36}, {"battleship", 8}}},
        {"defenderStart",
         {{"rocketLauncher", 300}, {"laserTurret", 120}, {"ionCannon", 20}, {"smallShield", 1}, {"cruiser", 12}}},
        {"attackerLosses", {{"lightFighter", 420}, {"heavyFighter", 120}, {"cruiser", 36}, {"battleship", 8}}},
        {"defenderLosses", {{"rocketLauncher", 84}, {"laserTurret", 12}, {"cruiser", 0}}},
        {"rounds", Json::array({{{"attackerDamage", 48200}, {"defenderDamage", 61800}},
                                {{"attackerDamage", 21400}, {"defenderDamage", 58300}},
                                {{"attackerDamage", 6100}, {"defenderDamage", 31200}},
                                {{"attackerDamage", 0}, {"defenderDamage", 2400}}})},
        {"stationCreated", true},
        {"defenseRebuilt", {{"rocketLauncher", 59}, {"laserTurret", 8}}},
        {"loot", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}},
        {"bounty", {{"ore", 25000}, {"silicon", 12000}, {"helium", 4000}}},
        {"debris", {{"ore", 612000}, {"silicon", 244800}, {"helium", 0}}}};
}

// Planet, coordinates and owner sit beside the inner report, not in it. The defense group is
// present but empty, which differs from a group that is absent.
Json espionage_report()
{
    return Json{{"planet", "Vorposten Beta"},
                {"coords", "1:44:9"},
                {"owner", "Graf Oskar"},
                {"report",
                 {{"resources", {{"ore", 184320}, {"silicon", 92111}, {"helium", 40210}}},
                  {"ships", {{"smallCargo", 24}, {"lightFighter", 180}, {"cruiser", 12}, {"probe", 5}}},
                  {"defense", Json::object()},
                  {"buildings", {{"oreMine", 22}, {"siliconMine", 19}, {"heliumExtractor", 14}, {"solarPlant", 20},
                                 {"shipyard", 8}, {"researchLab", 7}}}}}};
}

// Seven messages, newest first, with unique ids that the pages below use to open them. Adding one
// or changing its kind also changes the row counts expected in messages_list, and possibly the
// kinds listed for the reports filter.
Json all_messages()
{
    return Json::array({
        message(1, "combat", "Angriff von Piratenkapitän Rask auf Heimatwelt [1:42:7] abgewehrt", false, 120, nullptr,
                combat_report()),
        message(2, "player", "Handel? Ich brauche dringend Silizium für meine neue Werft", false, 900, "Graf Oskar",
                nullptr, "Hallo! Ich biete 40.000 Erz für 20.000 Silizium. Interesse?"),
        message(3, "espionage", "Spionagebericht: Vorposten Beta [1:44:9]", false, 3600, nullptr, espionage_report()),
        message(4, "expedition", "Expedition: ein Signal in den Weiten", false, 7200, nullptr,
                Json{{"collected", {{"ore", 8400}, {"silicon", 2100}}}, {"decision", {{"id", 900}}}},
                "Die Flotte hat ein fremdes Signal aufgefangen und wartet auf deine Entscheidung."),
        message(5, "alliance", "Treffen am Sonntag", true, 86400, "Vega",
                nullptr, "Alle an Bord: wir planen den Angriff auf den Sektor 3."),
        message(6, "fleet", "Lieferung an Zweitwelt [1:42:9] angekommen", true, 90000, nullptr,
                Json{{"cargo", {{"ore", 120000}, {"silicon", 40000}, {"helium", 5000}}}}),
        message(7, "system", "Willkommen in der Saison Andromeda", true, 200000, nullptr,
                Json{{"reward", {{"ore", 5000}, {"silicon", 2500}}}},
                "Die Saison läuft 60 Tage. Zum Start schenken wir dir ein paar Rohstoffe."),
    });
}

// Filters the full list by kind and keeps its order: the four report kinds give messages 1, 3, 4
// and 6. A kind named twice would add its messages twice.
Json only(const std::initializer_list<const char*>& kinds)
{
    // Starts as an array so that a filter without matches is still sent as an empty list.
    Json out = Json::array();
    for (const Json& m : all_messages())
        for (const char* k : kinds)
            if (json::str(m, "kind") == QLatin1String(k))
                out.push_back(m);
    return out;
}

using TestEnv::frames;

// The screen in the content column the shell would give it, its list
// answered by a scripted server, the overlay over it.
struct Stage : ServedStage<Messages> {
    // The route function holds the list by reference, and callers pass temporaries such as
    // all_messages(). Those live only until the constructor has finished, so the function must not
    // be run later than that.
    Stage(QSize size, const Json& list)
        : ServedStage(size, "messages_shots", {NOW, planet_state(), [&list](ScriptedServer& server) {
                          // Wraps a list as {"messages": [...]} with status 200. The text is built
                          // when the route is registered, so the answers stay the same for the
                          // whole life of the stage.
                          auto reply = [](const Json& l) { return ScriptedServer::Reply{200, json::dump(Json{{"messages", l}})}; };
                          server.route("GET", Messages::list_path(QString()), reply(list));
                          // The filtered answers come from the full data whatever list the stage
                          // was given; only the unfiltered route follows the constructor's
                          // argument.
                          server.route("GET", Messages::list_path(QStringLiteral("reports")),
                                       reply(only({"combat", "espionage", "fleet", "expedition"})));
                          server.route("GET", Messages::list_path(QStringLiteral("player")), reply(only({"player"})));
                          server.route("GET", Messages::list_path(QStringLiteral("alliance")), reply(only({"alliance"})));
                          server.route("GET", Messages::list_path(QStringLiteral("system")), reply(only({"system"})));
                          // Accepts the request without changing anything: the lists already
                          // prepared keep their read flags.
                          server.route("POST", Messages::read_path(), {200, "{}"});
                          // The 7 in the path is the planet id in planet_state(); change both
                          // together.
                          server.route("GET", QStringLiteral("/api/planets/7"), {200, json::dump(planet_state())});
                      }, 3600, false})
    {
        wait_for_rows(list.size());
    }

    // The reply comes in through the event loop, which qWaitFor keeps running for up to 5 seconds.
    // The count must match exactly, so going from 7 rows to 4 waits until the surplus rows are no
    // longer children of the screen. A timeout only prints a line; the picture is still taken.
    void wait_for_rows(size_t n)
    {
        if (!QTest::qWaitFor([this, n] { return size_t(screen->findChildren<MessageRow*>().size()) == n; }, 5000))
            std::fprintf(stderr, "messages_shots: the list did not arrive\n");
        frames(0.1);
    }

    // Waits for the filter first and the rows second. The row count alone cannot tell some filters
    // apart: player and alliance both have one row, so the old list would pass for the new one.
    void show_filter(const QString& key, size_t rows)
    {
        screen->set_filter(key);
        if (!QTest::qWaitFor([this, key] { return screen->filter() == key; }, 5000))
            std::fprintf(stderr, "messages_shots: no answer for %s\n", qPrintable(key));
        wait_for_rows(rows);
    }

    // Opens the message with that id in its sheet and lets it slide in.
    void open(int id)
    {
        // open_message takes a position in the list, not an id, hence the search. An id that is
        // not in the list opens nothing, and the picture would then show the bare list.
        const auto& list = screen->messages();
        for (size_t i = 0; i < list.size(); ++i)
            if (json::integer(list[i], "id") == id)
                screen->open_message(i);
        frames(0.6);
    }

    // Finds the scroll area by its object name inside the topmost sheet. With no sheet, or no area
    // of that name, nothing is scrolled.
    void scroll_sheet_to_end()
    {
        QWidget* layer = Overlay::instance().top_sheet();
        if (auto* scroll = layer ? layer->findChild<QScrollArea*>(QStringLiteral("sheet_scroll")) : nullptr)
            scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
        // Lets events queued by the scroll run before the caller takes its picture.
        QCoreApplication::processEvents();
    }
};

// Calls shoot with the file suffix and the window size, portrait first. A stage made inside the
// lambda is gone before the next orientation starts, so two never overlap.
template <typename Shoot>
void both(const ShotContext& ctx, Shoot&& shoot)
{
    for (const auto& [suffix, size] : {std::pair{QStringLiteral("portrait"), ctx.portrait},
                                       std::pair{QStringLiteral("landscape"), ctx.landscape}})
        shoot(suffix, size);
}

// One message of the full list opened in its sheet, also scrolled to the end.
void shoot_message(const ShotContext& ctx, const QString& name, int id, bool with_end)
{
    both(ctx, [&](const QString& suffix, QSize size) {
        Stage stage(size, all_messages());
        stage.open(id);
        save_shot(ctx, stage.host.get(), name + QStringLiteral("_") + suffix, size);
        // The second picture reuses the open sheet, so it must come after the first. For
        // messages_combat in portrait the files are messages_combat_portrait and
        // messages_combat_end_portrait.
        if (with_end) {
            stage.scroll_sheet_to_end();
            save_shot(ctx, stage.host.get(), name + QStringLiteral("_end_") + suffix, size);
        }
    });
}

} // namespace

SHOT_PAGE(messages_list)
{
    // Each key is paired with the rows its answer holds: all 7, then 4 reports (combat, espionage,
    // expedition, fleet) and one for each other kind. A wrong number costs the full 5 second wait
    // and a line on stderr.
    const std::pair<const char*, size_t> filters[] = {
        {"", 7}, {"reports", 4}, {"player", 1}, {"alliance", 1}, {"system", 1}};
    both(ctx, [&](const QString& suffix, QSize size) {
        Stage stage(size, all_messages());
        for (const auto& [key, rows] : filters) {
            const QString filter = QString::fromLatin1(key);
            // The unfiltered list is already loaded by the constructor, so only the other keys
            // switch. It must stay first, as one stage is carried through all filters.
            if (!filter.isEmpty())
                stage.show_filter(filter, rows);
            save_shot(ctx, stage.host.get(),
                      QStringLiteral("messages_list_%1_%2").arg(filter.isEmpty() ? QStringLiteral("all") : filter, suffix),
                      size);
        }
    });
    // Needs stages of its own, because the unfiltered answer is fixed when a stage is built.
    both(ctx, [&](const QString& suffix, QSize size) {
        Stage stage(size, Json::array());
        save_shot(ctx, stage.host.get(), QStringLiteral("messages_list_empty_") + suffix, size);
    });
}

SHOT_PAGE(messages_mail) { shoot_message(ctx, QStringLiteral("messages_mail"), 2, false); }

SHOT_PAGE(messages_combat) { shoot_message(ctx, QStringLiteral("messages_combat"), 1, true); }

SHOT_PAGE(messages_espionage) { shoot_message(ctx, QStringLiteral("messages_espionage"), 3, true); }

// Message 6 carries cargo, message 4 collected goods and an open decision, and message 7 a reward,
// so each notice shows a different kind of data.
SHOT_PAGE(messages_notices)
{
    shoot_message(ctx, QStringLiteral("messages_notice_fleet"), 6, false);
    shoot_message(ctx, QStringLiteral("messages_notice_expedition"), 4, false);
    shoot_message(ctx, QStringLiteral("messages_notice_system"), 7, false);
}

SHOT_PAGE(messages_compose)
{
    both(ctx, [&](const QString& suffix, QSize size) {
        Stage stage(size, all_messages());
        // Opened directly with recipient and subject, not through a message. The stage has to be
        // built first, as the picture is taken of its host.
        ComposeSheet* form = ComposeSheet::open(QStringLiteral("Graf Oskar"), QStringLiteral("Re: Handel?"));
        form->text()->set_text(QStringLiteral("Einverstanden – 40.000 Erz gegen 20.000 Silizium. "
                                              "Ich schicke die Transporter morgen früh los."));
        frames(0.6);
        save_shot(ctx, stage.host.get(), QStringLiteral("messages_compose_") + suffix, size);
    });
}
