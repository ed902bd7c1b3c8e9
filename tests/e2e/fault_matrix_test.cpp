// The fault matrix: the main order of every screen, given the way the
// player gives it, against a server that fails in each of the ways servers
// fail. Every row is one order under one fault; whatever the fault, the
// client must not crash, must answer the order with exactly one toast or
// error line, must keep what the player typed and must leave the planet
// state it holds, and what the screen shows, as they were.
//
// The records come from the stand-in's own routes run in process behind
// the scripted server, so every screen shows real data; only the order's
// request gets the scripted fault. The client's fifteen-second limit on a
// request runs on the frame clock, so the time-out column moves that clock
// instead of waiting; a body cut short is the scripted server trickling an
// answer and the test dropping its connections halfway.

#include "app/root.h"
#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/community/alliance.h"
#include "screens/community/honors.h"
#include "screens/community/missions.h"
#include "screens/economy/amount_picker.h"
#include "screens/economy/buildings.h"
#include "screens/economy/market.h"
#include "screens/economy/market_picker.h"
#include "screens/economy/research.h"
#include "screens/economy/shipyard.h"
#include "screens/fleet/fleet_send.h"
#include "screens/fleet/galaxy.h"
#include "screens/fleet/slot_row.h"
#include "screens/messages/bounties.h"
#include "screens/messages/compose_sheet.h"
#include "screens/shell/resource_chip.h"
#include "screens/shell/settings.h"
#include "screens/shell/shell.h"
#include "ui/button.h"
#include "ui/overlay.h"
#include "ui/slider.h"
#include "ui/spin_box.h"
#include "ui/text_area.h"
#include "ui/text_field.h"
#include "widgets/decision_ui.h"
#include "widgets/energy_menu.h"

#include "accounts.h"
#include "http/api_routes.h"
#include "scripted_server.h"
#include "test_env.h"
#include "time_text.h"
#include "world/world.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

namespace {

constexpr int WAIT_MS = TestEnv::NET_WAIT_MS;
const QString PLAYER = QStringLiteral("Versuchsleiterin");
const QString RIVAL = QStringLiteral("Gegenspieler");
// Kept as UTF-8 bytes, because the same text goes into the JSON answer and, through fromUtf8, into
// the expected toast. Reading it as Latin-1 would garble the umlaut.
const char REFUSAL[] = "Das lässt der Server gerade nicht zu.";
const char EXPIRED[] = "Bitte melde dich an.";

// The values run from 0 without gaps, since fault_name uses them as an index and the test data
// carries them as int. A new fault also needs a name, a place in FAULTS, an answer in fault_reply
// and, unless the default fits, a text in expected_text.
enum Fault {
    REFUSED,      // 409 with the server's message
    HTML_500,     // an error page instead of JSON
    BAD_JSON,     // 200, a body that is no JSON
    EMPTY_200,    // 200 without a body
    CUT_BODY,     // the head and a few bytes, then the connection drops
    NO_ANSWER,    // the request hangs until the client's time-out
    NO_SERVER,    // nothing listens any more
    UNAUTHORIZED, // 401: the session ended on the server
};
// The columns of the matrix. A fault missing here gets no rows, even if the rest of the code
// handles it.
constexpr Fault FAULTS[] = {REFUSED, HTML_500, BAD_JSON, EMPTY_200, CUT_BODY, NO_ANSWER, NO_SERVER, UNAUTHORIZED};
// The names stand in the order of the enum: REFUSED is 0 and gives "refused", UNAUTHORIZED is 7
// and gives "401". They become the second half of each row's name.
const char* fault_name(Fault f)
{
    static const char* names[] = {"refused",  "html 500",  "invalid json", "empty 200",
                                  "cut body", "no answer", "no server",    "401"};
    return names[f];
}
// A 2xx answer counts as done, whatever its body: the screen answers as it
// does to a success without data.
bool answered_ok(Fault f) { return f == BAD_JSON || f == EMPTY_200; }

// The stand-in's routes in process: what the scripted server answers for
// every request but the faulted one.
class Backend {
public:
    Backend() : accounts(1000)
    {
        standin::World::Config config;
        // The world starts at the test's own clock, turned from seconds into milliseconds: 12.5
        // becomes 12500. Client and server so agree on the time from the first request on.
        config.start = standin::Millis(TestEnv::now() * 1000.0);
        world = std::make_unique<standin::World>(config);
        routes = std::make_unique<standin::ApiRoutes>(*world, accounts);
    }

    // Turns a raw HTTP request into a call of the routes and their reply back into an HTTP answer.
    // The world is first brought up to the test's clock, so whatever fell due since the last
    // request is settled before the route looks at it.
    ScriptedServer::Reply answer(const ScriptedServer::Request& r)
    {
        world->advance_to(standin::Millis(TestEnv::now() * 1000.0));
        standin::ApiRequest request;
        request.method = QString::fromLatin1(r.method);
        // Splits the target at the first question mark: "/api/galaxy?a=1" becomes the path
        // "galaxy" and the query "a=1". The cut at 5 takes off "/api/" without checking for it, so
        // the paths asked for must start that way.
        const QString path = r.path.section(QLatin1Char('?'), 0, 0);
        request.path = path.mid(5); // below "/api/"
        request.query = QUrlQuery(r.path.section(QLatin1Char('?'), 1));
        request.body = r.body;
        // "Bearer abc" yields the token "abc", as the prefix with its blank is 7 characters long.
        // Any other header leaves the request without a token, and the routes decide what that
        // means.
        const QByteArray auth = r.headers.value("authorization");
        if (auth.startsWith("Bearer "))
            request.token = QString::fromLatin1(auth.mid(7));
        const standin::ApiReply reply = routes->handle(request);
        Json body = Json::object();
        // The time goes in first, so a route that sends its own serverTime overrides it. A reply
        // whose body is no object becomes an object with the time alone.
        body["serverTime"] = standin::TimeText::iso_std(world->now());
        if (reply.body.is_object())
            for (auto it = reply.body.begin(); it != reply.body.end(); ++it)
                body[it.key()] = it.value();
        return ScriptedServer::Reply{reply.status, json::dump(body)};
    }

    // Members are destroyed in reverse order of declaration, so the routes go before the world and
    // the accounts they were built from. Keep this order.
    standin::Accounts accounts;
    std::unique_ptr<standin::World> world;
    std::unique_ptr<standin::ApiRoutes> routes;
};

// Builds what the scripted server sends in place of the real answer. Two faults need the test's
// help afterwards: for CUT_BODY it drops the connection, and for NO_ANSWER it moves the clock.
ScriptedServer::Reply fault_reply(Fault f)
{
    switch (f) {
    case REFUSED:
        return {409, Json{{"message", REFUSAL}}.dump().c_str()};
    case HTML_500:
        return {500, "<!doctype html><html><body><h1>500 Internal Server Error</h1></body></html>"};
    case BAD_JSON:
        // Ends inside a string, so parsing fails although the status is 200 and the beginning
        // looks like a real planet.
        return {200, R"({"planet": {"id": 1, "name": "Neu)"};
    case EMPTY_200:
        return {200, ""};
    // The whole body of 4010 bytes would be valid JSON, so what fails is the broken connection and
    // not the content.
    case CUT_BODY: {
        // Slow enough that the test drops the connection halfway.
        ScriptedServer::Reply r{200, QByteArray(R"({"pad":")") + QByteArray(4000, 'x') + "\"}"};
        r.trickle_ms = 2;
        return r;
    }
    case NO_ANSWER: {
        ScriptedServer::Reply r;
        r.hang = true;
        return r;
    }
    case UNAUTHORIZED:
        return {401, Json{{"message", EXPIRED}}.dump().c_str()};
    // With this fault the client is pointed at another origin, so its request never reaches the
    // handler. The case is there to complete the switch and ends in the default reply below.
    case NO_SERVER:
        break;
    }
    return {};
}

// A JSON answer with a message is shown in the server's own words, while the error page has none
// and gets the general text. The default serves the faults where no complete answer arrives. The
// test does not ask for the two 2xx faults, which it judges by answered_ok.
QString expected_text(Fault f)
{
    switch (f) {
    case REFUSED: return QString::fromUtf8(REFUSAL);
    case HTML_500: return tr_key(QStringLiteral("ERR_UNKNOWN"));
    case UNAUTHORIZED: return QString::fromUtf8(EXPIRED);
    default: return tr_key(QStringLiteral("ERR_NETWORK"));
    }
}

// Runs the event loop until `done` holds.
bool soon(const std::function<bool()>& done) { return QTest::qWaitFor(done, WAIT_MS); }

// A running client on a rich home planet, logged in and in the shell.
struct Client {
    // Declared so that destruction runs from the client's side back: first the root with its
    // widgets, then the server, then the backend that the server's handler calls.
    std::unique_ptr<Backend> backend;
    std::unique_ptr<ScriptedServer> server;
    std::unique_ptr<Root> root;
    int account = 0;
    int home = 0;
    int decision = 0;
    int alliance = 0; // the rival's, open to join

    // The order's request and what it gets.
    QByteArray fault_method;
    QString fault_path; // exact, or a prefix when it ends in "?"
    // Empty while a screen is being prepared, so even the order's own path gets real answers until
    // the test sets the fault just before the press.
    std::optional<Fault> fault;
    // Counts the requests that received the fault. Exactly one is expected, or none with
    // NO_SERVER, so a silent retry by the client would show here as 2. Each row starts with a new
    // Client and therefore at 0.
    int faulted = 0;

    // The method must match as well, since one path may serve both reading and ordering. An exact
    // path is compared with its query included, whereas "/api/galaxy?" matches a request for
    // whichever system the player moves to.
    bool is_order(const ScriptedServer::Request& r) const
    {
        if (r.method != fault_method)
            return false;
        return fault_path.endsWith(QLatin1Char('?')) ? r.path.startsWith(fault_path) : r.path == fault_path;
    }

    // Null when the current view is something other than the shell, such as the login view after a
    // 401. screen() and find() pass that null on, so conditions polled during a change of view do
    // not crash.
    Shell* shell() const { return root ? qobject_cast<Shell*>(root->current()) : nullptr; }
    ScreenBase* screen() const { return shell() ? shell()->screen() : nullptr; }
    template <typename T> T* screen_as() const { return qobject_cast<T*>(screen()); }
    QWidget* sheet() const { return Overlay::instance().top_sheet(); }
    template <typename T> T* in_sheet() const { return sheet() ? sheet()->findChild<T*>() : nullptr; }
    template <typename T = QWidget> T* find(const char* name) const
    {
        return screen() ? screen()->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }
    // Finds a button by the text the player reads, for dialogs whose buttons are told apart by
    // their text. The first match wins, and null means the sheet or the button is not there yet.
    QAbstractButton* sheet_button(const QString& text) const
    {
        if (sheet())
            for (QAbstractButton* b : sheet()->findChildren<QAbstractButton*>())
                if (b->text() == text)
                    return b;
        return nullptr;
    }
    // Waits until the shell names the new screen, because the callers search in it right away. A
    // failed QVERIFY leaves only this method, so the caller runs on and the test itself has to ask
    // whether something failed.
    void open(const QString& name, const Json& args = Json::object())
    {
        Game::instance().goto_(name, args);
        QVERIFY(soon([&] { return shell()->screen_name() == name; }));
    }
};

// One row of the matrix: how the player reaches the order and gives it.
struct Order {
    // Serves as the first half of the row's name and as the key for order_named, so it must be
    // unique among the orders.
    const char* name;
    QByteArray method;
    // A function and not a text, because the ids of planet, decision and alliance are known only
    // once init has run.
    std::function<QString(const Client&)> path;
    // Opens the screen and fills in the form (QVERIFY inside).
    std::function<void(Client&)> prepare;
    // Has to set off exactly one request that matches method and path; the test counts them.
    std::function<void(Client&)> press;
    // What the form holds; compared right after the press and after the answer.
    std::function<QStringList(const Client&)> form = [](const Client&) { return QStringList(); };
    // Whether the order can be given again.
    std::function<bool(const Client&)> ready = [](const Client&) { return true; };
    // Toasts of a 2xx answer without a readable body (its success toast, or none).
    int success_toasts = 1;
    // The failure shows in the form's error line instead of a toast.
    bool error_line = false;
};

// The cards all name their button "card_button", so the search goes through the card's own panel.
// Null while the card is missing, for instance during a rebuild.
QAbstractButton* card_button(const Client& c, const QString& card)
{
    QWidget* panel = c.screen() ? c.screen()->findChild<QWidget*>(card) : nullptr;
    return panel ? panel->findChild<QAbstractButton*>(QStringLiteral("card_button")) : nullptr;
}

// Counts a missing button as not enabled, so the waits can poll it before the screen has been
// built.
bool enabled(const QAbstractButton* b) { return b && b->isEnabled(); }

FleetSend* fleet_form(const Client& c) { return c.in_sheet<FleetSend>(); }

// The spin boxes for all ship types share one object name, and only the "type" property tells them
// apart.
Ui::SpinBox* ship_spin(const Client& c, const QString& type)
{
    if (FleetSend* form = fleet_form(c))
        for (Ui::SpinBox* s : form->findChildren<Ui::SpinBox*>(QStringLiteral("ship_spin")))
            if (s->property("type").toString() == type)
                return s;
    return nullptr;
}

// Target and ships are compared as dumped JSON, so a change anywhere inside them shows. A form
// that has closed yields "no form", which differs from any real order and fails the comparison
// instead of crashing it.
QStringList fleet_values(const Client& c)
{
    FleetSend* form = fleet_form(c);
    if (!form)
        return {QStringLiteral("no form")};
    const Json order = form->order();
    return {json::str(order, "mission"), QString::fromStdString(order["target"].dump()),
            QString::fromStdString(order["ships"].dump())};
}

// Null when the sheet is closed, holds no energy menu or does not show the row. It doubles as the
// wait condition after the click on the chip.
QWidget* energy_row(const Client& c, const char* type)
{
    if (QWidget* menu = c.sheet() ? c.sheet()->findChild<QWidget*>(QStringLiteral("energy_menu")) : nullptr)
        for (QWidget* r : menu->findChildren<QWidget*>(QStringLiteral("energy_row")))
            if (r->isVisibleTo(menu) && r->property("power_type").toString() == QLatin1String(type))
                return r;
    return nullptr;
}

QAbstractButton* title_choice(const Client& c, const QString& title)
{
    if (c.screen())
        for (QAbstractButton* b : c.screen()->findChildren<QAbstractButton*>(QStringLiteral("title_choice")))
            if (b->property("title").toString() == title)
                return b;
    return nullptr;
}

// The rows are given by position in the order of the fields of Order, and fields left out at the
// end take their defaults: one success toast and no error line. The table is built at the first
// call and never changes afterwards, so pointers into it stay valid for the whole run.
const std::vector<Order>& ORDERS()
{
    static const std::vector<Order> orders = {
        {"buildings upgrade", "POST",
         [](const Client& c) { return Buildings::upgrade_path(c.home, QStringLiteral("oreMine")); },
         [](Client& c) {
             c.open(QStringLiteral("buildings"));
             // An enabled button means that the planet's levels and stock allow the order, which
             // equip sees to.
             QVERIFY(soon([&] { return enabled(card_button(c, QStringLiteral("building_oreMine"))); }));
         },
         [](Client& c) { card_button(c, QStringLiteral("building_oreMine"))->click(); },
         [](const Client&) { return QStringList(); },
         [](const Client& c) { return enabled(card_button(c, QStringLiteral("building_oreMine"))); },
         0},
        {"research start", "POST",
         [](const Client& c) { return Research::start_path(c.home, QStringLiteral("energyTech")); },
         [](Client& c) {
             c.open(QStringLiteral("research"));
             QVERIFY(soon([&] { return enabled(card_button(c, QStringLiteral("research_energyTech"))); }));
         },
         [](Client& c) { card_button(c, QStringLiteral("research_energyTech"))->click(); },
         [](const Client&) { return QStringList(); },
         [](const Client& c) { return enabled(card_button(c, QStringLiteral("research_energyTech"))); }},
        {"shipyard order", "POST", [](const Client& c) { return Shipyard::order_path(c.home); },
         [](Client& c) {
             c.open(QStringLiteral("shipyard"));
             QVERIFY(soon([&] { return c.find("unit_lightFighter"); }));
             auto* picker = c.find("unit_lightFighter")->findChild<AmountPicker*>();
             QVERIFY(picker);
             // Sets 3 where the form would otherwise keep its starting amount, so a form reset by
             // a failure can be told from one that kept the input.
             picker->spin()->setValue(3);
             QVERIFY(soon([&] { return enabled(card_button(c, QStringLiteral("unit_lightFighter"))); }));
         },
         [](Client& c) { card_button(c, QStringLiteral("unit_lightFighter"))->click(); },
         [](const Client& c) {
             QWidget* card = c.find("unit_lightFighter");
             auto* picker = card ? card->findChild<AmountPicker*>() : nullptr;
             return QStringList{picker ? picker->spin()->text() : QStringLiteral("no picker")};
         },
         [](const Client& c) { return enabled(card_button(c, QStringLiteral("unit_lightFighter"))); }},
        {"fleet preview", "POST", [](const Client&) { return FleetSend::preview_path(); },
         [](Client& c) {
             c.open(QStringLiteral("fleet"));
             // Stops at the open form with no ships chosen, since choosing them is the press of
             // this row.
             QVERIFY(soon([&] { return c.find<QAbstractButton>("send_button"); }));
             c.find<QAbstractButton>("send_button")->click();
             QVERIFY(soon([&] { return ship_spin(c, QStringLiteral("smallCargo")); }));
         },
         // Choosing ships is what asks for the preview.
         [](Client& c) { ship_spin(c, QStringLiteral("smallCargo"))->setValue(2); }, fleet_values,
         [](const Client&) { return true; }, 1, true},
        {"galaxy position: launch", "POST", [](const Client&) { return FleetSend::launch_path(); },
         [](Client& c) {
             c.open(QStringLiteral("galaxy"));
             QVERIFY(soon([&] { return c.screen_as<Galaxy>() && c.screen_as<Galaxy>()->record(); }));
             // Takes the first position with neither a planet nor an anomaly, since the test needs
             // one that offers "action_colonize".
             SlotRow* free = nullptr;
             for (SlotRow* row : c.screen()->findChildren<SlotRow*>())
                 if (!row->slot().planet && !row->slot().anomaly && !free)
                     free = row;
             QVERIFY2(free, "the home system has no free position");
             free->click();
             QVERIFY(soon([&] { return c.sheet() && c.sheet()->findChild<QAbstractButton*>("action_colonize"); }));
             c.sheet()->findChild<QAbstractButton*>("action_colonize")->click();
             QVERIFY(soon([&] { return ship_spin(c, QStringLiteral("colonyShip")); }));
             // Choosing the ship asks for a preview. No fault is set yet, so that gets a real
             // answer, and the launch button becomes enabled.
             ship_spin(c, QStringLiteral("colonyShip"))->setValue(1);
             QVERIFY(soon([&] { return enabled(fleet_form(c)->findChild<QAbstractButton*>("launch")); }));
         },
         [](Client& c) { fleet_form(c)->findChild<QAbstractButton*>("launch")->click(); }, fleet_values,
         [](const Client& c) {
             return fleet_form(c) && enabled(fleet_form(c)->findChild<QAbstractButton*>("launch"));
         }},
        {"galaxy next system", "GET", [](const Client&) { return QStringLiteral("/api/galaxy?"); },
         [](Client& c) {
             c.open(QStringLiteral("galaxy"));
             // The first record must have arrived before the fault is set. The path matches by
             // prefix, so a load still to come would take the fault meant for the next system.
             QVERIFY(soon([&] { return c.screen_as<Galaxy>() && c.screen_as<Galaxy>()->record(); }));
         },
         [](Client& c) { c.find<QAbstractButton>("next_button")->click(); },
         [](const Client&) { return QStringList(); },
         [](const Client& c) { return enabled(c.find<QAbstractButton>("next_button")); }, 0},
        {"messages send", "POST", [](const Client&) { return ComposeSheet::send_path(); },
         [](Client& c) {
             c.open(QStringLiteral("messages"));
             QVERIFY(soon([&] { return c.find<QAbstractButton>("compose_button"); }));
             c.find<QAbstractButton>("compose_button")->click();
             QVERIFY(soon([&] { return c.in_sheet<ComposeSheet>(); }));
             ComposeSheet* form = c.in_sheet<ComposeSheet>();
             // All three fields are filled, so a failure that empties even one of them shows in
             // the comparison.
             form->recipient()->setText(RIVAL);
             form->subject()->setText(QStringLiteral("Grenzfragen"));
             form->text()->set_text(QStringLiteral("Sollen wir reden?"));
         },
         [](Client& c) { c.in_sheet<ComposeSheet>()->send_button()->click(); },
         [](const Client& c) {
             ComposeSheet* form = c.in_sheet<ComposeSheet>();
             if (!form)
                 return QStringList{QStringLiteral("no sheet")};
             return QStringList{form->recipient()->text(), form->subject()->text(), form->text()->text()};
         },
         [](const Client& c) {
             return c.in_sheet<ComposeSheet>() && enabled(c.in_sheet<ComposeSheet>()->send_button());
         }},
        {"decision choice", "POST", [](const Client& c) { return DecisionUi::decide_path(c.decision); },
         [](Client& c) {
             c.open(QStringLiteral("overview"));
             // The overview offers the decision that equip added. Its first button opens the sheet
             // with the choices, and nothing is ordered until one of them is clicked.
             QVERIFY(soon([&] { return c.find("overview_decision"); }));
             c.find("overview_decision")->findChild<QAbstractButton*>()->click();
             QVERIFY(soon([&] { return c.sheet() && c.sheet()->findChild<QAbstractButton*>("decision_choice"); }));
         },
         [](Client& c) { c.sheet()->findChild<QAbstractButton*>("decision_choice")->click(); },
         [](const Client&) { return QStringList(); },
         // Closed with the answer; the overview offers it again.
         [](const Client& c) { return !c.sheet() && c.find("overview_decision"); }},
        {"bounty placement", "POST", [](const Client&) { return Bounties::bounties_path(); },
         [](Client& c) {
             c.open(QStringLiteral("bounties"));
             QVERIFY(soon([&] { return c.find<QAbstractButton>("bounty_place"); }));
             c.find<QLineEdit>("bounty_name")->setText(RIVAL);
             c.find<Ui::SpinBox>("bounty_ore")->setValue(20000);
         },
         [](Client& c) {
             // The order takes two steps: the first click opens a confirmation, and its button
             // sends the request. As the wait between them can fail, the test checks for a failure
             // after the press as well.
             c.find<QAbstractButton>("bounty_place")->click();
             QVERIFY(soon([&] { return c.sheet_button(QStringLiteral("Aussetzen")); }));
             c.sheet_button(QStringLiteral("Aussetzen"))->click();
         },
         [](const Client& c) {
             if (!c.find("bounty_name"))
                 return QStringList{QStringLiteral("no form")};
             return QStringList{c.find<QLineEdit>("bounty_name")->text(), c.find<Ui::SpinBox>("bounty_ore")->text()};
         },
         [](const Client& c) { return enabled(c.find<QAbstractButton>("bounty_place")); }},
        {"mission claim", "POST", [](const Client&) { return Missions::claim_path(QStringLiteral("firstOreMine")); },
         [](Client& c) {
             // The first claim button on the screen is used, so it must belong to "firstOreMine",
             // the mission in the path. The ore mine built by equip is what makes it claimable.
             c.open(QStringLiteral("missions"));
             QVERIFY(soon([&] { return c.find<QAbstractButton>("quest_claim"); }));
         },
         [](Client& c) { c.find<QAbstractButton>("quest_claim")->click(); },
         [](const Client&) { return QStringList(); },
         [](const Client& c) { return enabled(c.find<QAbstractButton>("quest_claim")); }},
        {"alliance founding", "POST", [](const Client&) { return AllianceScreen::found_path(); },
         [](Client& c) {
             c.open(QStringLiteral("alliance"));
             QVERIFY(soon([&] { return c.find<QAbstractButton>("found_button"); }));
             // The values are unlike those of the rival's alliance founded in init, and the
             // description is filled although it is a plain extra, so its loss would be noticed
             // too.
             c.find<QLineEdit>("found_tag")->setText(QStringLiteral("ORB"));
             c.find<QLineEdit>("found_name")->setText(QStringLiteral("Orbitwacht"));
             c.find<QLineEdit>("found_description")->setText(QStringLiteral("Wir wachen."));
         },
         [](Client& c) { c.find<QAbstractButton>("found_button")->click(); },
         [](const Client& c) {
             if (!c.find("found_tag"))
                 return QStringList{QStringLiteral("no form")};
             return QStringList{c.find<QLineEdit>("found_tag")->text(), c.find<QLineEdit>("found_name")->text(),
                                c.find<QLineEdit>("found_description")->text()};
         },
         [](const Client& c) { return enabled(c.find<QAbstractButton>("found_button")); }},
        {"alliance join", "POST", [](const Client& c) { return AllianceScreen::join_path(c.alliance); },
         [](Client& c) {
             c.open(QStringLiteral("alliance"));
             // The first join button must belong to the rival's alliance, because the expected
             // path is built from that alliance's id.
             QVERIFY(soon([&] { return c.find<QAbstractButton>("alliance_join"); }));
         },
         [](Client& c) { c.find<QAbstractButton>("alliance_join")->click(); },
         [](const Client&) { return QStringList(); },
         [](const Client& c) { return enabled(c.find<QAbstractButton>("alliance_join")); }},
        {"settings feedback", "POST", [](const Client&) { return SettingsScreen::feedback_path(); },
         [](Client& c) {
             c.open(QStringLiteral("settings"));
             QVERIFY(soon([&] { return c.find<QAbstractButton>("feedback_send"); }));
             // The line break is part of the test: text of several lines has to survive a failed
             // sending unchanged.
             c.find<Ui::TextArea>("feedback_text")->set_text(QStringLiteral("Der Knopf klemmt\nmanchmal."));
         },
         [](Client& c) { c.find<QAbstractButton>("feedback_send")->click(); },
         [](const Client& c) {
             auto* text = c.find<Ui::TextArea>("feedback_text");
             return QStringList{text ? text->text() : QStringLiteral("no form")};
         },
         [](const Client& c) { return enabled(c.find<QAbstractButton>("feedback_send")); }},
        {"market offer", "POST", [](const Client&) { return MarketScreen::market_path(); },
         [](Client& c) {
             c.open(QStringLiteral("market"));
             QVERIFY(soon([&] { return c.find<QAbstractButton>("market_place"); }));
             // The offer of 6000 lies well below the 200000 that equip puts in stock.
             c.find<MarketPicker>("market_give")->spin()->setValue(6000);
             c.find<MarketPicker>("market_want")->spin()->setValue(1500);
         },
         [](Client& c) { c.find<QAbstractButton>("market_place")->click(); },
         [](const Client& c) {
             if (!c.find("market_give"))
                 return QStringList{QStringLiteral("no form")};
             return QStringList{c.find<MarketPicker>("market_give")->spin()->text(),
                                c.find<MarketPicker>("market_want")->spin()->text()};
         },
         [](const Client& c) { return enabled(c.find<QAbstractButton>("market_place")); }},
        {"honors title", "POST", [](const Client&) { return HonorsScreen::profile_path(); },
         [](Client& c) {
             c.open(QStringLiteral("honors"));
             QVERIFY(soon([&] { return c.find<QAbstractButton>("tab_style"); }));
             c.find<QAbstractButton>("tab_style")->click();
             // The choice exists because equip gave the player a second planet and had the honors
             // checked.
             QVERIFY(soon([&] { return title_choice(c, QStringLiteral("Siedler")); }));
         },
         [](Client& c) { title_choice(c, QStringLiteral("Siedler"))->click(); },
         // The old choice stays worn: none.
         [](const Client& c) {
             // Records whether the title shows as worn. A failed order must not leave it marked as
             // chosen.
             QAbstractButton* b = title_choice(c, QStringLiteral("Siedler"));
             return QStringList{b ? b->property("selected").toString() : QStringLiteral("no choice")};
         },
         [](const Client& c) { return enabled(title_choice(c, QStringLiteral("Siedler"))); }},
        {"energy slider", "POST", [](const Client& c) { return EnergyMenu::power_path(c.home); },
         [](Client& c) {
             // Searched from the root, because the chip belongs to the shell and not to the screen
             // shown in it.
             auto* chip = c.root->findChild<ResourceChip*>(QStringLiteral("chip_energy"));
             QVERIFY(chip);
             QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
             QVERIFY(soon([&] { return energy_row(c, "oreMine"); }));
         },
         [](Client& c) {
             // One key press is one change and so one request, where a drag would pass through
             // several values.
             auto* slider = energy_row(c, "oreMine")->findChild<Ui::Slider*>(QStringLiteral("energy_slider"));
             QTest::keyClick(slider, Qt::Key_Left);
         },
         // A refused setting stays on the slider until the next state.
         [](const Client& c) {
             QWidget* row = energy_row(c, "oreMine");
             auto* slider = row ? row->findChild<Ui::Slider*>(QStringLiteral("energy_slider")) : nullptr;
             return QStringList{slider ? QString::number(slider->value()) : QStringLiteral("no slider")};
         },
         [](const Client&) { return true; }, 0},
    };
    return orders;
}

// Null for an unknown name. The test may use the result unchecked, since its names come from the
// same table.
const Order* order_named(const QString& name)
{
    for (const Order& o : ORDERS())
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// The visible texts of the screen: what the player reads on it. Sorted, as
// a rebuild may replace a widget and so change the order of children.
QStringList shown_texts(const QWidget* screen)
{
    // Visibility is judged relative to the screen, so labels inside hidden parts are left out. The
    // texts of buttons are not covered unless they are labels; whether the order's button works
    // again is for `ready` to say.
    QStringList out;
    if (screen)
        for (const QLabel* l : screen->findChildren<QLabel*>())
            if (l->isVisibleTo(screen) && !l->text().isEmpty())
                out << l->text();
    out.sort();
    return out;
}

// An origin where nothing listens.
QString dead_origin()
{
    // Binding to port 0 makes the system pick a free port, and closing gives it up again. A
    // request to it is then refused at once, which needs no waiting for a time-out.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    const quint16 port = probe.serverPort();
    probe.close();
    return QStringLiteral("http://127.0.0.1:%1").arg(port);
}

// Drops every HTTP connection of the scripted server from its side, as a
// server that dies mid-answer does (its accepted sockets are children of its
// listening socket).
void drop_connections(ScriptedServer& server)
{
    // The port singles out the HTTP listener, so connections of other listeners below the server
    // stay up. abort() closes at once and discards what is still unsent, so the client sees the
    // answer break off.
    for (QTcpServer* listener : server.findChildren<QTcpServer*>())
        if (listener->serverPort() == server.port())
            for (QTcpSocket* s : listener->findChildren<QTcpSocket*>())
                s->abort();
}

} // namespace

// Runs each order of ORDERS once under each fault of FAULTS, with a new world, server and client
// for every row. A row has the screen prepared with real answers, records what is held and shown,
// sets the fault, gives the order and waits for the client's reaction. It then compares the
// toasts, the state, the screen and the form with what the fault allows. The fault fields in
// Client link the test to the server's handler, so they must be set before the press.
class FaultMatrixTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Client> c;

    // Gives the player what the orders need to be allowed: buildings, ships, research, stock, an
    // open decision and a title. It runs before the client loads its first state, so no refresh is
    // needed. An order added to the table may need something more here, or its button will never
    // become enabled.
    void equip(standin::World& world, int account)
    {
        standin::Planet& h = *world.planet(c->home);
        h.levels[QStringLiteral("oreMine")] = 8; // also the first mission, ready to claim
        h.levels[QStringLiteral("siliconMine")] = 6;
        h.levels[QStringLiteral("solarPlant")] = 10;
        h.levels[QStringLiteral("researchLab")] = 3;
        h.levels[QStringLiteral("shipyard")] = 4;
        h.units[QStringLiteral("smallCargo")] = 10;
        h.units[QStringLiteral("colonyShip")] = 1;
        // Plenty of each resource, so that no order is blocked by its cost.
        h.stock = {200000, 200000, 200000};
        standin::Player& me = *world.player(h.player_id);
        for (const char* r : {"energyTech", "combustionDrive", "impulseDrive", "espionageTech"})
            me.research[QString::fromLatin1(r)] = 3;
        me.research[QStringLiteral("astrophysics")] = 8; // room for the colony the galaxy row sends
        // The id is kept because the path of the decision order is built from it.
        c->decision = world.add_decision(me, 3600).id;
        // A second planet earns the title "Siedler".
        world.add_planet(me, QStringLiteral("Kolonie"));
        // Must come after the second planet is added, as the honors are judged by what the player
        // has at this moment.
        world.check_honors(account);
    }

private slots:
    // Builds the server's side completely before the client's: accounts, planets, the rival's
    // alliance and the equipment first, then the handler and the addresses, and the root last. The
    // root can thus go straight to the shell and load a finished planet.
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        c = std::make_unique<Client>();
        c->backend = std::make_unique<Backend>();
        c->server = std::make_unique<ScriptedServer>();
        QVERIFY(c->server->listen());
        standin::World& world = *c->backend->world;
        // These calls return something that counts as true on failure, hence the negation. The id
        // comes back through the pointer.
        QVERIFY(!c->backend->accounts.register_account(QStringLiteral("fehler@quelvarn.test"),
                                                       QStringLiteral("sternenstaub"), &c->account));
        QVERIFY(!world.join(c->account, standin::World::MAIN_UNIVERSE, PLAYER, &c->home));
        int rival = 0;
        QVERIFY(!c->backend->accounts.register_account(QStringLiteral("gegner@quelvarn.test"),
                                                       QStringLiteral("sternenstaub"), &rival));
        int rival_home = 0;
        QVERIFY(!world.join(rival, standin::World::MAIN_UNIVERSE, RIVAL, &rival_home));
        QVERIFY(!world.found_alliance(*world.player(world.planet(rival_home)->player_id), QStringLiteral("RIV"),
                                      QStringLiteral("Rivalen"), QString(), &c->alliance));
        equip(world, c->account);

        // The handler keeps a plain pointer to the Client that owns the server, so it stays valid
        // for as long as the server can call it.
        Client* client = c.get();
        c->server->set_handler([client](const ScriptedServer::Request& r) {
            // Both conditions are needed: before the fault is set everything gets a real answer,
            // and afterwards only the order's request fails while reloads and refreshes still
            // work.
            if (client->fault && client->is_order(r)) {
                ++client->faulted;
                return fault_reply(*client->fault);
            }
            return client->backend->answer(r);
        });
        Api& api = Api::instance();
        api.base_url = c->server->origin();
        api.ws_url = c->server->ws_origin() + QStringLiteral("/ws");
        // A stored token takes the place of logging in, so the root passes the login view and the
        // choice of universe.
        api.save_token(c->backend->accounts.issue_token(c->account));

        FrameClock::instance().start();
        c->root = std::make_unique<Root>();
        c->root->resize(540, 960);
        c->root->show();
        c->root->begin();
        QVERIFY(soon([&] { return c->root->current_name() == QStringLiteral("shell"); }));
        // The shell may be showing before its first planet state is there, and the orders need
        // that state.
        QVERIFY(soon([&] { return Game::instance().has_state(); }));
    }

    // Takes things down from the client's side: overlay and root go first, so no widget is left
    // when Game and Api are reset. The Client goes last and takes the server and its backend
    // along.
    void cleanup()
    {
        FrameClock::instance().stop();
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        c->root.reset();
        Game::instance().reset();
        Api::instance().reset();
        c.reset();
    }

    // Makes a row for each pair, so 16 orders and 8 faults give 128 rows with names such as
    // "research start / empty 200". A new order adds eight rows without further work.
    void every_order_survives_every_fault_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("fault");
        for (const Order& o : ORDERS())
            for (Fault f : FAULTS)
                QTest::addRow("%s / %s", o.name, fault_name(f)) << QString::fromLatin1(o.name) << int(f);
    }
    void every_order_survives_every_fault()
    {
        QFETCH(QString, order);
        QFETCH(int, fault);
        const Order& o = *order_named(order);
        const Fault f = Fault(fault);
        o.prepare(*c);
        // A QVERIFY that fails inside prepare returns from that lambda alone. Without this check
        // the test would go on with a form that is not there.
        if (QTest::currentTestFailed())
            return;
        // A toast left over from preparing the screen would later be counted as the answer to the
        // order.
        QVERIFY(Overlay::instance().toasts().isEmpty());
        Game& game = Game::instance();
        // Taken after prepare, so what opening the screen loaded is already in it.
        const std::string state_before = game.state.dump();
        const QStringList shown_before = shown_texts(c->screen());
        QSignalSpy toasts(&game, &Game::toast);

        // From here on the order's next request fails. Method and path go in first, because the
        // handler matches against them as soon as the fault is set.
        c->fault_method = o.method;
        c->fault_path = o.path(*c);
        c->fault = f;
        // Only requests are sent to the dead origin; the address of the live channel stays as it
        // was.
        if (f == NO_SERVER)
            Api::instance().base_url = dead_origin();
        o.press(*c);
        if (QTest::currentTestFailed())
            return;
        // Read after the press, because the press may itself change the form: the slider moves by
        // a step, and the fleet preview is asked for by entering ships. What counts is that the
        // answer leaves this alone.
        const QStringList typed = o.form(*c);

        if (f == NO_ANSWER) {
            // The request must be on its way before the clock moves, otherwise the added time
            // would not count towards its limit. The extra tenth of a second carries it clearly
            // past the limit.
            QVERIFY(soon([&] { return c->faulted == 1; }));
            // The client's whole-request limit runs on the frame clock.
            FrameClock::instance().advance(Api::TIMEOUT_SECONDS + 0.1);
        } else if (f == CUT_BODY) {
            // Waits for the request first, since there would be no answer to cut before that.
            QVERIFY(soon([&] { return c->faulted == 1; }));
            QTest::qWait(40); // the head and some bytes are through
            drop_connections(*c->server);
        }
        // Gives the form's error line only if the order uses one and the line is visible, and null
        // otherwise. A label that exists but is hidden tells the player nothing and must not
        // count.
        const auto error_line = [this, &o]() -> QLabel* {
            FleetSend* form = o.error_line ? fleet_form(*c) : nullptr;
            QLabel* line = form ? form->findChild<QLabel*>(QStringLiteral("preview_error")) : nullptr;
            return line && line->isVisibleTo(form) ? line : nullptr;
        };
        // What the player reads about the order: the toasts on screen and the form's error line.
        const auto told = [&] {
            // Collected anew at each call, so it can be polled. The prefix "line: " keeps the
            // error line apart from a toast with the same words.
            QStringList out;
            for (QWidget* t : Overlay::instance().toasts())
                out << t->findChild<QLabel*>()->text();
            if (QLabel* line = error_line())
                out << QStringLiteral("line: ") + line->text();
            return out;
        };
        // Each kind of fault has its own sign that the client has reacted. A 401 ends in the login
        // view, whether or not a toast appears. A 2xx answer may rightly produce no toast at all,
        // so the arrival of the request is awaited instead. The remaining faults must tell the
        // player something.
        if (f == UNAUTHORIZED)
            QVERIFY(soon([&] { return c->root->current_name() == QStringLiteral("login"); }));
        else if (answered_ok(f))
            QVERIFY(soon([&] { return c->faulted == 1; }));
        else
            QVERIFY(soon([&] { return !told().isEmpty(); }));
        // Whatever the answer sets off (a reload, a refresh) has its turn.
        QVERIFY(TestEnv::settle());

        // Taken once, after everything has settled, so the checks below all judge the same moment
        // and a second toast that came late is included.
        const QStringList said = told();
        const QString what = said.join(QLatin1String(" | "));
        // Sent once, never again behind the player's back.
        QCOMPARE(c->faulted, f == NO_SERVER ? 0 : 1);
        // Ends here because the shell with its screen and form is gone, leaving nothing to compare
        // with the earlier record.
        if (f == UNAUTHORIZED) {
            // The login view answers it; the order's own toast at most.
            QVERIFY2(said.size() <= 1, qPrintable(what));
            if (!said.isEmpty())
                QCOMPARE(said[0], expected_text(f));
            // The token must be dropped, or the next start would try again with a session that has
            // ended.
            QVERIFY(Api::instance().token.isEmpty());
            return;
        }
        // Holds for the 2xx faults too: an empty or unreadable body must not wipe the planet state
        // or be merged into it.
        QCOMPARE(game.state.dump(), state_before);
        // With "empty 200", the buildings upgrade expects 0 messages, as it reports no success,
        // and the research start expects 1. The fleet preview expects 1 in any case, since its
        // error line also speaks up when an answer brings no preview. A failed order expects 1 as
        // well.
        const int expected = answered_ok(f) && !o.error_line ? o.success_toasts : 1;
        QVERIFY2(said.size() == expected, qPrintable(what));
        // A preview answered with 2xx but without data reads "Nicht möglich"; after a real failure
        // the line carries the same text a toast would.
        if (o.error_line)
            QCOMPARE(said.value(0), QStringLiteral("line: ") +
                                        (answered_ok(f) ? QStringLiteral("Nicht möglich") : expected_text(f)));
        else if (!answered_ok(f))
            QCOMPARE(said.value(0), expected_text(f));
        // Nothing the store was asked to say went unseen or said otherwise.
        for (const QList<QVariant>& t : toasts) {
            // The signal carries the text first and the kind second. Comparing its text with what
            // is on screen catches a toast that was sent but did not reach the overlay.
            QCOMPARE(t[1].toString(), answered_ok(f) ? QStringLiteral("good") : QStringLiteral("error"));
            QVERIFY2(said.contains(t[0].toString()), qPrintable(t[0].toString()));
        }
        // After a 2xx answer the order counts as done, so the screen may empty its form or reload.
        // The comparisons below apply to failures alone.
        if (answered_ok(f))
            return;
        // The screen is compared with its record from before the press and the form with the one
        // from right after it. The last check makes sure the player can give the order again, for
        // instance that its button is not left disabled.
        QCOMPARE(shown_texts(c->screen()), shown_before);
        QCOMPARE(o.form(*c), typed);
        QVERIFY(o.ready(*c));
    }
};

QTEST_MAIN(FaultMatrixTest)
#include "fault_matrix_test.moc"
