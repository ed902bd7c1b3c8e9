// A new scale is a rebuild, not a new screen. Every screen of the shell's
// table, shown in the client window against a scripted server, with a choice
// made, its records loaded, text typed and the view scrolled: after a resize
// that changes the scale, and after a rotation, it is the same screen with
// the same choice, records, texts and scroll share, and it has asked the
// server for nothing. Sheets open at the time stay open with what was typed.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/community/alliance.h"
#include "screens/community/chronicle.h"
#include "screens/community/honors.h"
#include "screens/community/missions.h"
#include "screens/community/ranking.h"
#include "ui/row_list.h"
#include "screens/economy/market.h"
#include "screens/economy/shipyard.h"
#include "screens/economy/techtree.h"
#include "screens/fleet/fleet.h"
#include "screens/fleet/galaxy.h"
#include "screens/messages/bounties.h"
#include "screens/messages/compose_sheet.h"
#include "screens/messages/events.h"
#include "screens/messages/messages.h"
#include "screens/screen_base.h"
#include "screens/shell/screen_table.h"
#include "screens/shell/shell.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/spin_box.h"
#include "ui/text_area.h"
#include "ui/ui.h"
#include "widgets/cards.h"
#include "world/techtree.h"
#include "world/world.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QFile>
#include <QLayout>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <functional>
#include <map>

namespace {

// Must be the id of the planet in the fixture. It links the player's home planet, the planet route
// and the path left out of the request count.
constexpr int64_t HOME = 101; // the full fixture's planet

// Reads the fixture anew on each call. A file that can't be opened gives an empty object instead
// of stopping the test here.
Json full_state()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

// The fixture's own time serves as "now", so the age of the records doesn't depend on the day the
// tests run.
double server_time() { return Api::parse_time(json::str(full_state(), "serverTime")); }

// Turns an offset in seconds from the fixture's time into a UTC timestamp in ISO format. Negative
// offsets lie in the past: stamp(-86400) is a day before, stamp(86400) a day after.
std::string stamp(double from_now)
{
    return QDateTime::fromSecsSinceEpoch(qint64(server_time() + from_now), Qt::UTC)
        .toString(Qt::ISODate)
        .toStdString();
}

// Gives each record its own readable name, so numbered("Bund", 3) is "Bund 3".
std::string numbered(const char* word, int i) { return std::string(word) + " " + std::to_string(i); }

// ---- the records each screen loads: enough of them to scroll in both orientations ----

Json ranking()
{
    // Eighty players but sixty alliances: the lengths differ, so the row count alone shows which
    // tab's list is on screen.
    Json players = Json::array();
    for (int i = 1; i <= 80; ++i)
        players.push_back({{"rank", i}, {"name", numbered("Spieler", i)}, {"points", 100000 - i}, {"planets", 2}});
    Json alliances = Json::array();
    for (int i = 1; i <= 60; ++i)
        alliances.push_back({{"rank", i}, {"tag", "A" + std::to_string(i)}, {"name", numbered("Allianz", i)},
                             {"points", 50000 - i}, {"members", 3}});
    return {{"players", players}, {"alliances", alliances}};
}

// Entries `first`..`first + 39`, a quarter hour apart, newest first.
Json chronicle_page(int first)
{
    Json entries = Json::array();
    // A higher id is an older entry: 1 is a quarter of an hour old, 41 ten and a quarter hours.
    // The page that starts at 41 therefore continues the first one without overlap.
    for (int id = first; id < first + int(ChronicleScreen::PAGE); ++id)
        entries.push_back({{"id", id}, {"kind", "combat"}, {"text", numbered("Eintrag", id)},
                           {"at", stamp(-900.0 * id)}});
    return {{"entries", entries}};
}

Json alliance_list()
{
    Json list = Json::array();
    for (int i = 1; i <= 40; ++i)
        list.push_back({{"id", i}, {"tag", "T" + std::to_string(i)}, {"name", numbered("Bund", i)}, {"members", 4},
                        {"points", 9000 + i}, {"description", "Wir suchen aktive Mitspieler."}});
    // The player belongs to no alliance. The test needs that, because it types into the fields for
    // founding one.
    return {{"alliance", nullptr}, {"alliances", list}};
}

Json honors_profile()
{
    Json list = Json::array();
    // Even numbers are earned, with a date and no progress. Odd ones are open at 1 of 4 with no
    // date, so both kinds of entry are on the screen.
    for (int i = 1; i <= 40; ++i)
        list.push_back({{"name", numbered("Erfolg", i)}, {"description", "Etwas Großes vollbracht."},
                        {"emblem", "nav_star"}, {"title", numbered("Titel", i)}, {"earned", i % 2 == 0},
                        {"earnedAt", i % 2 == 0 ? Json(stamp(-86400)) : Json(nullptr)}, {"universe", nullptr},
                        {"progress", i % 2 == 0 ? Json(nullptr) : Json{{"value", 1}, {"goal", 4}}}});
    return {{"achievements", list}, {"emblem", nullptr}, {"title", nullptr}};
}

Json honors_hall()
{
    Json records = Json::array();
    for (int i = 1; i <= 30; ++i)
        records.push_back({{"label", numbered("Rekord", i)}, {"value", 1000 * i}, {"name", numbered("Halter", i)},
                           {"detail", nullptr}, {"universe", "Orion"}});
    Json collectors = Json::array();
    for (int i = 1; i <= 30; ++i)
        collectors.push_back({{"name", numbered("Sammler", i)}, {"title", nullptr}, {"emblem", nullptr},
                              {"count", 31 - i}});
    return {{"records", records}, {"collectors", collectors}, {"totalAchievements", 40}, {"seasons", Json::array()}};
}

// The length is a parameter so that two filters can answer with different counts. The kind also
// serves as the title's word, giving "combat 1", "combat 2" and so on.
Json message_list(const char* kind, int n)
{
    Json list = Json::array();
    for (int i = 1; i <= n; ++i)
        list.push_back({{"id", i}, {"kind", kind}, {"title", numbered(kind, i)}, {"body", "Text"}, {"read", true},
                        {"createdAt", stamp(-600.0 * i)}, {"from", nullptr}, {"data", nullptr}});
    return {{"messages", list}};
}

Json market()
{
    Json offers = Json::array();
    // Each offer gives twice what it wants, 1000 against 500 for the first, which stays within the
    // maximum ratio of 4 sent along.
    for (int i = 1; i <= 40; ++i)
        offers.push_back({{"id", i}, {"mine", false}, {"seller", numbered("Händler", i)}, {"coords", "1:12:8"},
                          {"expiresAt", stamp(86400)},
                          {"give", {{"resource", "ore"}, {"amount", 1000 * i}}},
                          {"want", {{"resource", "silicon"}, {"amount", 500 * i}}}});
    return {{"offers", offers}, {"maxOpen", 5}, {"minAmount", 1000}, {"maxRatio", 4}};
}

Json galaxy_system(int system)
{
    Json rows = Json::array();
    for (int position = 1; position <= 15; ++position) {
        Json planet = nullptr;
        // Odd positions hold a planet and even ones are empty, eight planets in fifteen slots.
        // Slot rows and planets thus have different counts, and the test compares both.
        if (position % 2 == 1)
            planet = {{"id", 1000 * system + position}, {"name", numbered("Welt", 100 * system + position)},
                      {"temperature", 20}, {"own", false}, {"npc", false}, {"player", numbered("Nachbar", position)},
                      {"points", 500}};
        rows.push_back({{"position", position}, {"planet", planet}, {"debris", nullptr}, {"anomaly", nullptr}});
    }
    return {{"system", system}, {"systems", 499}, {"slots", rows}};
}

Json events()
{
    Json defenders = Json::array();
    for (int i = 1; i <= 40; ++i)
        defenders.push_back({{"name", numbered("Verteidiger", i)}, {"destroyed", 1000 * i}, {"outcome", "won"}});
    // The armada arrives three hours after the fixture's time, so it is still ahead while the test
    // runs.
    return {{"armada",
             {{"status", "announced"}, {"arriveAt", stamp(3 * 3600)}, {"targets", 38}, {"sentValue", 2400000},
              {"destroyedValue", 720000}, {"goalShare", 0.4}, {"defenders", defenders}}}};
}

Json bounties()
{
    Json list = Json::array();
    for (int i = 1; i <= 40; ++i)
        list.push_back({{"target", numbered("Gesucht", i)}, {"isMe", false}, {"points", 900 * i},
                        {"sponsors", Json::array({"Vega"})}, {"total", 10000 + i}, {"expiresAt", stamp(86400)}});
    return {{"bounties", list}, {"claimShare", 0.25}, {"minTotal", 10000}, {"days", 7}};
}

Json missions()
{
    Json quests = Json::array();
    for (int i = 1; i <= 40; ++i)
        quests.push_back({{"id", "quest" + std::to_string(i)}, {"done", i < 5}, {"claimed", i < 3},
                          {"reward", {{"ore", 100 * i}, {"silicon", 0}, {"helium", 0}}}});
    return {{"quests", quests}};
}

Json tech_tree()
{
    standin::World world(standin::World::Config{});
    standin::Player& owner = world.add_player(0, standin::World::MAIN_UNIVERSE, QStringLiteral("Gärtnerin"));
    standin::Planet& planet = world.add_planet(owner, QStringLiteral("Heimatwelt"));
    planet.levels[QStringLiteral("researchLab")] = 3;
    return {{"nodes", standin::Techtree::nodes(world, planet)}};
}

ScriptedServer::Reply ok(const Json& body) { return {200, json::dump(body)}; }

// ---- reading and driving a screen --------------------------------------------------

template <class T> T* named(const QWidget* root, const QString& name)
{
    for (T* w : root->findChildren<T*>(name))
        if (w->isVisibleTo(root))
            return w;
    return nullptr;
}

// Counts by the same visibility rule as named(), so hidden leftovers of a rebuild don't add to the
// number.
int shown(const QWidget* root, const QString& name)
{
    int n = 0;
    for (const QWidget* w : root->findChildren<QWidget*>(name))
        n += w->isVisibleTo(root) ? 1 : 0;
    return n;
}

// Every value the player can set in the screen's fields, in the order of the
// widget tree: texts, spinners, drop-downs.
QStringList fields_of(const QWidget* screen)
{
    QStringList out;
    for (const QWidget* w : screen->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(screen))
            continue;
        // A spinner contains a line edit of its own. It is skipped here because the spinner is
        // recorded by its value further down, and the same input would otherwise appear twice.
        if (const auto* edit = qobject_cast<const QLineEdit*>(w);
            edit && !qobject_cast<const QAbstractSpinBox*>(w->parentWidget()))
            out << w->objectName() + "=" + edit->text();
        else if (const auto* area = qobject_cast<const QPlainTextEdit*>(w))
            out << w->objectName() + "=" + area->toPlainText();
        else if (const auto* spin = qobject_cast<const QSpinBox*>(w))
            out << w->objectName() + "=" + QString::number(spin->value());
        else if (const auto* box = qobject_cast<const QComboBox*>(w))
            out << w->objectName() + "=" + QString::number(box->currentIndex());
    }
    return out;
}

// Sends key presses as a player would, instead of setting the text. A field that isn't found fails
// the test but leaves only this function, so the caller must ask whether the test has failed.
void type_into(QWidget* screen, const QString& name, const QString& text)
{
    QWidget* field = named<QWidget>(screen, name);
    QVERIFY2(field, qPrintable("no field " + name));
    QTest::keyClicks(field, text);
}

void click(QWidget* screen, const QString& name, int times = 1)
{
    // The button is looked up once and then clicked `times` times, so it has to be one that
    // survives its own click.
    auto* button = named<QAbstractButton>(screen, name);
    QVERIFY2(button, qPrintable("no button " + name));
    for (int i = 0; i < times; ++i)
        button->click();
}

// What a screen must still show after a new scale: its choice, how much of
// its records it shows, what was typed. `act` makes the choice and types,
// waiting for any record the choice loads.
struct Case {
    // May be empty for a screen without a choice to make, and the test checks for that before
    // calling it.
    std::function<void(ScreenBase*)> act;
    // Called before and after the resize, so it must read the screen as it is now and be set in
    // every case.
    std::function<QStringList(ScreenBase*)> state;
};

// Puts the name in front of each number, as in "quest 40", so a failed comparison says which
// widgets went astray.
QStringList counts(const QWidget* screen, const QStringList& names)
{
    QStringList out;
    for (const QString& name : names)
        out << name + " " + QString::number(shown(screen, name));
    return out;
}

// Keyed by the screen's name in the shell's table. A screen added there needs an entry here, or
// its test rows fail with "no case".
const std::map<QString, Case>& cases()
{
    static const std::map<QString, Case> table = {
        {"overview", {{}, [](ScreenBase* s) { return counts(s, {"overview_hostile", "overview_decision", "overview_news"}); }}},
        {"buildings", {{}, [](ScreenBase* s) { return counts(s, {"card_button"}); }}},
        {"research", {{}, [](ScreenBase* s) { return counts(s, {"card_button"}); }}},
        {"shipyard",
         {[](ScreenBase* s) {
              click(s, "tab_defense");
              // Lets the switch to the other tab finish before the plus button is looked up, so
              // that it is found among the cards now shown.
              QCoreApplication::processEvents();
              click(s, "amount_plus", 3);
          },
          [](ScreenBase* s) {
              return QStringList{"tab " + static_cast<Shipyard*>(s)->tab()} + counts(s, {"card_button"});
          }}},
        {"fleet",
         {[](ScreenBase* s) { static_cast<Fleet*>(s)->set_tab("all"); },
          [](ScreenBase* s) { return QStringList{"tab " + static_cast<Fleet*>(s)->tab()} + counts(s, {"planet_card"}); }}},
        {"galaxy",
         {[](ScreenBase* s) {
              auto* galaxy = static_cast<Galaxy*>(s);
              // The first record must be there before stepping on. The step then leads from system
              // 10 to 11, and both have a route.
              QTRY_VERIFY(galaxy->record());
              galaxy->step(1);
              // The number is checked as well, because the record of system 10 may still be held
              // while the next one loads.
              QTRY_VERIFY(galaxy->record() && galaxy->record()->system == 11);
              // Typed, not jumped to yet.
              named<Ui::SpinBox>(s, "jump_spin")->set_value(42);
          },
          [](ScreenBase* s) {
              auto* title = named<QLabel>(s, "galaxy_title");
              return QStringList{"system " + QString::number(static_cast<Galaxy*>(s)->system()),
                                 "title " + (title ? title->text() : QString())} +
                     counts(s, {"slot_row", "slot_planet"});
          }}},
        {"messages",
         {[](ScreenBase* s) {
              auto* screen = static_cast<Messages*>(s);
              // Thirty messages without a filter and 25 with one: the change in size shows that
              // the filtered list has arrived.
              QTRY_COMPARE(screen->messages().size(), size_t(30));
              screen->set_filter("reports");
              QTRY_COMPARE(screen->messages().size(), size_t(25));
          },
          // The list's count, not its widgets: only the rows in sight are made.
          [](ScreenBase* s) {
              // A list that isn't found counts as 0 rows, so the comparison fails instead of the
              // test crashing.
              const auto* list = s->findChild<RowList*>(QStringLiteral("row_list"));
              return QStringList{"filter " + static_cast<Messages*>(s)->filter(),
                                 "rows " + QString::number(list ? qulonglong(list->count()) : 0)};
          }}},
        {"ranking",
         {[](ScreenBase* s) {
              QTRY_VERIFY(static_cast<RankingScreen*>(s)->loaded());
              // The alliances are the second tab, so a rebuild that fell back to the first would
              // show in the tab's name and in the row count, 80 instead of 60.
              click(s, "tab_alliances");
          },
          // Only the rows in sight are widgets, and a new scale shows another
          // number of them: the list's own count is what must stay.
          [](ScreenBase* s) {
              const auto* list = s->findChild<RowList*>(QStringLiteral("row_list"));
              return QStringList{"tab " + static_cast<RankingScreen*>(s)->tab(),
                                 "rows " + QString::number(list ? qulonglong(list->count()) : 0)};
          }}},
        {"missions",
         {[](ScreenBase* s) { QTRY_COMPARE(shown(s, "quest"), 40); },
          [](ScreenBase* s) { return counts(s, {"quest", "quest_claim"}); }}},
        {"settings",
         {[](ScreenBase* s) {
              // Picks the last kind, so that a drop-down falling back to its first entry is
              // noticed. Text and choice are both read by fields_of(), which is why this case has
              // no state of its own.
              auto* kinds = named<QComboBox>(s, "feedback_kind");
              QVERIFY(kinds);
              kinds->setCurrentIndex(kinds->count() - 1);
              type_into(s, "feedback_text", "Die Flotte kam zu spaet an.");
          },
          [](ScreenBase*) { return QStringList(); }}},
        {"events",
         {[](ScreenBase* s) { QTRY_COMPARE(shown(s, "defender"), 40); },
          [](ScreenBase* s) { return counts(s, {"armada_panel", "defender"}); }}},
        {"bounties",
         {[](ScreenBase* s) {
              // The cards are waited for first, so the loading is over before anything is typed
              // and before the requests are counted.
              QTRY_COMPARE(shown(s, "bounty_card"), 40);
              type_into(s, "bounty_name", "Graf Oskar");
              named<Ui::SpinBox>(s, "bounty_ore")->set_value(1500);
          },
          [](ScreenBase* s) { return counts(s, {"bounty_card"}); }}},
        {"chronicle",
         {[](ScreenBase* s) {
              auto* screen = static_cast<ChronicleScreen*>(s);
              QTRY_COMPARE(screen->entries().size(), ChronicleScreen::PAGE);
              // Loads a second page, which takes the list from 40 to 80 entries. After the new
              // scale all 80 must still be there without another request.
              click(s, "chronicle_older");
              QTRY_COMPARE(screen->entries().size(), 2 * ChronicleScreen::PAGE);
          },
          [](ScreenBase* s) {
              return QStringList{"entries " + QString::number(static_cast<ChronicleScreen*>(s)->entries().size())} +
                     counts(s, {"chronicle_day", "chronicle_older"});
          }}},
        {"honors",
         {[](ScreenBase* s) {
              auto* screen = static_cast<HonorsScreen*>(s);
              // The hall has a record of its own. It must have arrived before the tab changes, or
              // its lists would still be empty when the state is noted.
              QTRY_VERIFY(screen->hall());
              screen->show_tab(HonorsScreen::HALL);
          },
          [](ScreenBase* s) { return QStringList{"tab " + static_cast<HonorsScreen*>(s)->tab()} + counts(s, {"record", "collector"}); }}},
        {"techtree",
         {[](ScreenBase* s) {
              auto* screen = static_cast<TechTreeScreen*>(s);
              QTRY_VERIFY(!screen->nodes().empty());
              // A filter shows only part of the nodes, so both its name and the number shown are
              // compared.
              screen->set_filter("research");
          },
          [](ScreenBase* s) {
              auto* screen = static_cast<TechTreeScreen*>(s);
              return QStringList{"filter " + screen->filter(), "nodes " + QString::number(screen->shown().size())};
          }}},
        {"market",
         {[](ScreenBase* s) {
              QTRY_COMPARE(shown(s, "market_offer"), 40);
              auto* give = named<QWidget>(s, "market_give");
              QVERIFY(give);
              // The search starts at the giving side, so resource buttons of the same name
              // elsewhere on the screen aren't pressed.
              for (auto* b : give->findChildren<QAbstractButton*>("market_res"))
                  if (b->property("resource").toString() == "helium")
                      b->click();
              named<Ui::SpinBox>(give, "market_amount")->set_value(4000);
          },
          [](ScreenBase* s) {
              auto* screen = static_cast<MarketScreen*>(s);
              return QStringList{"give " + screen->give_choice(), "want " + screen->want_choice()} +
                     counts(s, {"market_offer"});
          }}},
        {"alliance",
         {[](ScreenBase* s) {
              // The founding form is filled only once the list is there. Its three fields are
              // compared through fields_of(), the entries through their count.
              QTRY_COMPARE(shown(s, "alliance_entry"), 40);
              type_into(s, "found_tag", "ORB");
              type_into(s, "found_name", "Orbitwacht");
              type_into(s, "found_description", "Wir wachen.");
          },
          [](ScreenBase* s) { return counts(s, {"alliance_entry"}); }}},
    };
    return table;
}

// Where the top of the view lies in the content, as a share of its height.
double top_share(const QScrollArea* scroll)
{
    const int height = scroll->widget()->height();
    return height > 0 ? double(scroll->verticalScrollBar()->value()) / height : 0.0;
}

} // namespace

// Each test starts the whole client with open_client(), puts a screen or sheet into a state, notes
// that state, resizes the root window and compares. The routes are set in init(), before the
// client starts, so the records are ready whenever a screen asks.
class RelayoutTest : public QObject {
    Q_OBJECT
    ScriptedServer* server = nullptr;
    Root* root = nullptr;

    // Moves the animations on by hand: 30 rounds of 0.02 give 0.6 seconds of frame time without
    // waiting for them. Events are processed before each step, so work posted by one frame is done
    // before the next.
    void frames(int n = 30)
    {
        for (int i = 0; i < n; ++i) {
            QCoreApplication::processEvents();
            FrameClock::instance().advance(0.02);
        }
    }
    // Null while the root shows something other than the shell, which is what open_client() polls.
    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }

    // Requests for the screens' records and orders: everything but the
    // planet state, which the store refreshes on its own clock.
    int screen_requests() const
    {
        int n = 0;
        // Only the exact path of the planet is left out. Any other request raises the number,
        // including an order for that planet under a longer path.
        for (const ScriptedServer::Request& r : server->requests)
            n += r.path == QStringLiteral("/api/planets/%1").arg(HOME) ? 0 : 1;
        return n;
    }

    // The client in a phone-sized window, showing the shell.
    void open_client()
    {
        root = new Root;
        // Sized before it is shown, so the first build is already for a window of 720 x 1280, the
        // size from which the tests then change the scale.
        root->resize(720, 1280);
        root->show();
        root->begin();
        // Waits up to 20 seconds instead of the usual five, because the whole client has to start
        // before the shell appears.
        QTRY_VERIFY_WITH_TIMEOUT(shell(), 20000);
        frames();
    }

private slots:
    void init()
    {
        // The client starts with the fixture's time, the same one from which stamp() works out the
        // records' ages.
        TestEnv::reset_client(server_time());
        server = new ScriptedServer(this);
        QVERIFY(server->listen());
        // The addresses and the token must be set before a test creates the root, so that the
        // client starts signed in and talks to this server.
        Api::instance().base_url = server->origin();
        Api::instance().ws_url = server->ws_origin() + "/ws";
        Api::instance().save_token("tok");
        // One player in a running universe, with the fixture's planet as its home.
        server->route("GET", "/api/me",
                      ok({{"user", {{"isAdmin", false}}},
                          {"players", Json::array({{{"universeStatus", "running"}, {"homePlanetId", HOME}}})}}));
        server->route("GET", QStringLiteral("/api/planets/%1").arg(HOME), ok(full_state()));
        server->route("GET", RankingScreen::list_path(), ok(ranking()));
        server->route("GET", ChronicleScreen::list_path(), ok(chronicle_page(1)));
        // The second page is asked for by the number of entries already held and answers with ids
        // from 41 on.
        server->route("GET", ChronicleScreen::list_path(ChronicleScreen::PAGE), ok(chronicle_page(41)));
        server->route("GET", AllianceScreen::alliance_path(), ok(alliance_list()));
        server->route("GET", HonorsScreen::profile_path(), ok(honors_profile()));
        server->route("GET", HonorsScreen::hall_path(), ok(honors_hall()));
        server->route("GET", Messages::list_path(QString()), ok(message_list("player", 30)));
        // Its 25 messages differ from the 30 without a filter, and the messages case tells the two
        // lists apart by that.
        server->route("GET", Messages::list_path("reports"), ok(message_list("combat", 25)));
        server->route("GET", MarketScreen::market_path(), ok(market()));
        server->route("GET", Galaxy::galaxy_path(1, 10), ok(galaxy_system(10)));
        // The neighbour of system 10, reached by one step in the galaxy case.
        server->route("GET", Galaxy::galaxy_path(1, 11), ok(galaxy_system(11)));
        server->route("GET", Events::events_path(), ok(events()));
        server->route("GET", Bounties::bounties_path(), ok(bounties()));
        server->route("GET", Missions::list_path(), ok(missions()));
        server->route("GET", TechTreeScreen::tree_path(HOME), ok(tech_tree()));
    }
    void cleanup()
    {
        // Sheets are closed and the host is taken away before the root is deleted, because the
        // overlay is a singleton that outlives it and must not keep a pointer to it.
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        delete root;
        root = nullptr;
        // Carries out pending deleteLater() calls now, so that no object from this test is deleted
        // during the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        // The live connection is stopped while its server still exists.
        Api::instance().stop_live();
        delete server;
        server = nullptr;
        // The scale and layout values are globals, so they are set back to the 720-wide default
        // for the next test.
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
    }

    void every_screen_keeps_its_state_through_a_new_scale_data()
    {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QSize>("size");
        for (const ScreenEntry& entry : Screens::SCREENS()) {
            // 540 x 960 is three quarters of the starting size with the same proportions, so
            // mainly the scale changes. The second row swaps the sides, which changes the layout's
            // orientation as well.
            QTest::addRow("%s, smaller window", qPrintable(entry.name)) << entry.name << QSize(540, 960);
            QTest::addRow("%s, turned to landscape", qPrintable(entry.name)) << entry.name << QSize(1280, 720);
        }
    }
    void every_screen_keeps_its_state_through_a_new_scale()
    {
        QFETCH(QString, screen);
        QFETCH(QSize, size);
        const auto it = cases().find(screen);
        QVERIFY2(it != cases().end(), qPrintable("no case for the screen " + screen));
        const Case& c = it->second;

        open_client();
        shell()->show_screen(screen);
        frames();
        // A QPointer, so it turns null if the resize replaces the screen instead of rebuilding it,
        // and the comparison at the end would show that.
        const QPointer<ScreenBase> shown_screen = shell()->screen();
        QVERIFY(shown_screen);
        if (c.act) {
            c.act(shown_screen);
            // A failed check inside `act` leaves only that function. Without this question the
            // test would go on with a screen that never reached its state.
            if (QTest::currentTestFailed())
                return;
        }
        frames();
        QScrollBar* bar = shown_screen->scroll->verticalScrollBar();
        // Without room to scroll, the position would be 0 before and after, and the scroll check
        // would prove nothing.
        QVERIFY2(bar->maximum() > 0, "the screen must be long enough to scroll");
        bar->setValue(bar->maximum() / 2);
        // Taken before the resize, while the content still has its old height.
        const double share = top_share(shown_screen->scroll);

        const QStringList state = c.state(shown_screen);
        const QStringList fields = fields_of(shown_screen);
        // Counted after the frames above, so requests caused by opening the screen or by the
        // choice are already included.
        const int requests = screen_requests();
        const double scale = Ui::scale;

        root->resize(size);
        frames();
        // Makes sure that the resize really led to a new scale. Otherwise the checks below would
        // pass without any rebuild.
        QVERIFY(std::abs(Ui::scale - scale) > 0.01);

        QCOMPARE(shell()->screen_name(), screen);
        // Asked from the shell again rather than taken from the old pointer. State and fields are
        // compared before identity, so a replaced screen first shows what it lost.
        ScreenBase* now = shell()->screen();
        QCOMPARE(c.state(now), state);
        QCOMPARE(fields_of(now), fields);
        QCOMPARE(screen_requests(), requests);
        // Built at the new scale, not kept from the old build: the column as
        // a new screen's, and what is in it.
        const Cards::ScrollColumn fresh = Cards::scroll_column();
        QCOMPARE(now->scroll->widget()->layout()->contentsMargins(), fresh.scroll->widget()->layout()->contentsMargins());
        QCOMPARE(now->col->layout()->spacing(), fresh.list->layout()->spacing());
        delete fresh.scroll;
        // Checked only for screens that show a header title. Its font size must be the one a new
        // label would get at this scale.
        if (auto* title = named<QLabel>(now, "header_title"))
            QCOMPARE(title->font().pixelSize(), Ui::font(700, true, 32).pixelSize());
        // The same share of the content at the top of the view, or the end
        // where the content became too short for it.
        const QScrollArea* scroll = now->scroll;
        bar = scroll->verticalScrollBar();
        // The share is applied to the new height: 0.2 of content now 2000 high asks for 400. If
        // the bar ends before that, its maximum is the right place.
        const int wanted = std::min(int(std::lround(share * scroll->widget()->height())), bar->maximum());
        // Two pixels either way are allowed for rounding in the layout and in the share.
        QVERIFY2(std::abs(bar->value() - wanted) <= 2,
                 qPrintable(QStringLiteral("scrolled to %1 of %2, wanted %3").arg(bar->value()).arg(bar->maximum()).arg(wanted)));
        frames();
        // Counted a second time after more frames, since a rebuild could also send a request late.
        QCOMPARE(screen_requests(), requests);
        // The same screen, not a new one built from the same name.
        QCOMPARE(now, shown_screen.data());
    }

    void a_sheet_open_at_a_new_scale_stays_with_what_was_typed_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("smaller window") << QSize(540, 960);
        QTest::newRow("turned to landscape") << QSize(1280, 720);
    }
    void a_sheet_open_at_a_new_scale_stays_with_what_was_typed()
    {
        QFETCH(QSize, size);
        open_client();
        shell()->show_screen("messages");
        frames();
        // Turns null if the sheet is closed during the resize, which the check after it would
        // report.
        const QPointer<ComposeSheet> form = ComposeSheet::open();
        frames();
        QTest::keyClicks(form->recipient(), "Vega");
        QTest::keyClicks(form->subject(), "Handel");
        QTest::keyClicks(form->text(), "Erz gegen Silizium?");
        // The sheet as the overlay holds it is noted as well, to show later that the same one is
        // still on top.
        const QPointer<QWidget> sheet = Overlay::instance().top_sheet();

        root->resize(size);
        frames();
        QVERIFY(form);
        QCOMPARE(Overlay::instance().top_sheet(), sheet.data());
        // Exactly one, so the new scale must not have opened a second sheet over the first.
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        QCOMPARE(form->recipient()->text(), QString("Vega"));
        QCOMPARE(form->subject()->text(), QString("Handel"));
        QCOMPARE(form->text()->toPlainText(), QString("Erz gegen Silizium?"));
        // It still covers the window it is in.
        QCOMPARE(sheet->geometry(), Overlay::instance().root()->rect());
        // The overlay's root must have followed the window to its new size. Otherwise a sheet that
        // fills the overlay would still not fill the window.
        QCOMPARE(Overlay::instance().root()->size(), root->size());
    }
};

QTEST_MAIN(RelayoutTest)
#include "relayout_test.moc"
