// Every button that locks while its order is on its way comes free when the
// order ends, whatever the answer: a success with or without a planet state,
// a refusal, an HTML error page, a time-out. What the order sets off after
// its answer (the reload of a list, a refresh) fails here on purpose, so a
// button that waits for that to come free stays locked and is caught. A
// sheet that closes with its answer counts as free; one that another sheet
// covers cannot close and must be usable again (a decision once made is
// the exception: there is nothing left to choose).

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/community/alliance.h"
#include "screens/community/missions.h"
#include "screens/economy/market.h"
#include "screens/economy/overview.h"
#include "screens/economy/specialization.h"
#include "screens/entry/login.h"
#include "screens/fleet/fleet_send.h"
#include "screens/messages/bounties.h"
#include "screens/messages/compose_sheet.h"
#include "screens/messages/messages.h"
#include "screens/shell/rename_sheet.h"
#include "screens/shell/settings.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/text_area.h"
#include "ui/ui.h"
#include "widgets/decision_ui.h"
#include "widgets/jump_sheet.h"
#include "widgets/phalanx_sheet.h"
#include "widgets/station_ui.h"

#include <QAbstractButton>
#include <QFile>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The planet orders' paths and the handler's state route are built from this number. If it differs
// from the id in the fixture, those orders go to a path the handler does not recognise and sent
// stays at 0.
constexpr int64_t PLANET = 101; // the full fixture's planet
// A limit for polling, not a pause: the QTRY macros go on as soon as their condition holds, so the
// full ten seconds pass only in a row that fails.
constexpr int WAIT_MS = 10000;

// A fixture that cannot be opened gives an empty object instead of an error here. init() checks
// for that, so the row fails before an order is tried.
Json fixture()
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
    if (!f.open(QIODevice::ReadOnly))
        return Json::object();
    return json::parse(f.readAll());
}

// The enumerators index the names in answer_name() and travel through the data table as int, so a
// new one needs its text at the same position there and a case in reply_for().
enum Answer { OK_PLAIN, OK_STATE, REFUSED, HTML_500, TIME_OUT };
const char* answer_name(Answer a)
{
    static const char* names[] = {"success without state", "success with state", "refusal", "html 500", "time-out"};
    return names[a];
}
bool succeeds(Answer a) { return a == OK_PLAIN || a == OK_STATE; }

// The time-out returns before hold is set, since the test has nothing to release for it: it ends
// that order by moving the frame clock past the Api limit. The other four replies wait for
// release(0).
ScriptedServer::Reply reply_for(Answer a, const Json& state)
{
    ScriptedServer::Reply r;
    switch (a) {
    case OK_PLAIN: r = {200, R"({"ok":true})"}; break;
    // The state sent back is the one init() applied, unchanged, so this answer brings a full
    // planet state without a single new value. A button that counts on a visible change to be
    // rebuilt would stay locked here.
    case OK_STATE: r = {200, json::dump(state)}; break;
    case REFUSED: r = {409, R"({"message":"Das geht gerade nicht."})"}; break;
    case HTML_500: r = {500, "<!doctype html><html><body><h1>500</h1></body></html>"}; break;
    case TIME_OUT: r.hang = true; return r;
    }
    r.hold = true; // released by the test once it has seen the button locked
    return r;
}

// One record serves the three market orders: offer 3 belongs to someone else and is the one
// accepted, offer 9 is the player's own and is the one withdrawn. Both ids are written out in the
// paths of those orders.
Json market_record()
{
    const auto offer = [](int64_t id, bool mine) {
        return Json{{"id", id},
                    {"mine", mine},
                    {"seller", "Vega"},
                    {"coords", "1:42:7"},
                    {"expiresAt", "2027-01-16T08:00:00Z"},
                    {"give", {{"resource", "ore"}, {"amount", 2000}}},
                    {"want", {{"resource", "silicon"}, {"amount", 100}}}};
    };
    return Json{{"offers", {offer(3, false), offer(9, true)}}, {"maxOpen", 5}, {"minAmount", 1000}, {"maxRatio", 4}};
}

// Without membership the alliance is null, which the founding order needs to reach its form. With
// it there is one project, beacon, whose type must match the contribute path the donation order
// waits for.
Json alliance_record(bool member)
{
    if (!member)
        return Json{{"alliance", nullptr}, {"members", Json::array()}, {"projects", Json::array()},
                    {"donors", Json::array()}, {"alliances", Json::array()}};
    return Json{{"alliance", {{"tag", "ORB"}, {"name", "Orbitwacht"}, {"founderId", 1}, {"isFounder", true}}},
                {"members", {{{"id", 1}, {"name", "Ilse"}, {"points", 10}, {"me", true}}}},
                {"projects",
                 {{{"type", "beacon"}, {"level", 1}, {"maxLevel", 5}, {"perLevel", 0.05},
                   {"cost", {{"ore", 5000}, {"silicon", 0}, {"helium", 0}}}, {"funded", Json::object()}}}},
                {"donors", Json::array()},
                {"alliances", Json::array()}};
}

// Message 5 is unread, so marking all as read has something to do, and its id is the one in the
// path of the deletion order.
Json message_list()
{
    return Json{{"messages",
                 {{{"id", 5}, {"kind", "system"}, {"title", "Hallo"}, {"body", "Text"}, {"read", false},
                   {"createdAt", "2027-01-15T07:00:00Z"}, {"from", nullptr}, {"data", nullptr}}}}};
}

// The id must stay equal to the one in decide_path(900). The record is handed straight to the
// sheet and not served, so the decision order lists no records.
Json decision()
{
    return Json{{"id", 900},
                {"title", "Verlassenes Wrack"},
                {"text", "Die Flotte hat etwas entdeckt."},
                {"deadline", "2027-01-15T09:00:00Z"},
                {"options", {{{"id", "a"}, {"label", "Untersuchen"}}, {{"id", "b"}, {"label", "Weiterfliegen"}}}}};
}

Json specialization()
{
    return Json{{"current", nullptr},
                {"available", true},
                {"options", {{{"type", "mining"}, {"effect", {{"mine", 0.2}}}},
                             {{"type", "research"}, {"effect", {{"researchTime", -0.2}}}}}},
                {"changeCost", nullptr},
                {"readyAt", nullptr}};
}

// The times agree with each other and with the clock set in init(): 3725 seconds are 1 h 2 min 5
// s, so a start at 08:00:00 arrives at 09:02:05 and is back at 10:04:10.
Json fleet_preview()
{
    return Json{{"ok", true}, {"flightSeconds", 3725}, {"arriveAt", "2027-01-15T09:02:05Z"},
                {"returnAt", "2027-01-15T10:04:10Z"}, {"fuel", 12}, {"speed", 12500}};
}

// Moves the frame clock by hand in steps of 0.05 s, without real waiting: frames(0.2) makes four
// steps. The small tolerance keeps a rounded sum that lands just short of the end from adding one
// step more.
void frames(double seconds)
{
    for (double t = 0; t < seconds - 1e-9; t += 0.05)
        FrameClock::instance().advance(0.05);
}

// Declared ahead because the callbacks in Order take a Rig, while Rig itself is defined after
// Order.
struct Rig;

// One order: how the player gets to it and gives it, and its button.
struct Order {
    // More than a label: the data rows, order_named(), can_be_covered() and the decision exception
    // in the test all compare this text, so a renamed order must be renamed there too.
    const char* name;
    QByteArray method;
    // Compared with the request's path after its query has been cut off, so it must not contain a
    // query itself.
    QString path;
    // Records the screen loads (by path, any method) besides the planet state.
    std::vector<std::pair<QString, Json>> records;
    std::function<void(Rig&)> open;  // QVERIFY inside
    std::function<void(Rig&)> press; // QVERIFY inside
    const char* button;
    // Tells the test that a closed sheet is an acceptable end. For a screen's order only the
    // button being enabled again counts.
    bool in_sheet = false;
};

// What one data row works with. init() makes a new one and cleanup() drops it, so held replies,
// depth and widgets do not reach the next row.
struct Rig {
    std::unique_ptr<QWidget> window;
    ScriptedServer server;
    Json state = fixture();
    // Set by show() only, so it stays null for orders that open a sheet without a screen. The
    // callbacks that read it call show() first.
    QPointer<QWidget> screen;
    int depth = 0; // sheets open with the order's on top; 0 for a screen's order

    // Gives the screen a fixed phone size and hands back its own type, so that a caller can go
    // straight on to start(). The screen is made with the window as parent, which deletes it.
    template <typename T> T* show(T* made)
    {
        made->resize(720, 1280);
        made->show();
        screen = made;
        return made;
    }
    // The order's button as it stands now: a rebuild may have replaced it.
    QAbstractButton* button(const char* name) const
    {
        // Hidden buttons are passed over, and of several visible ones with the same name the first
        // found is taken. Visibility is asked relative to the window, and the covered rows rely on
        // a button beneath another sheet still being found.
        for (QAbstractButton* b : window->findChildren<QAbstractButton*>(QString::fromLatin1(name)))
            if (b->isVisibleTo(window.get()))
                return b;
        return nullptr;
    }
    // Looks in the top sheet alone, so a button with the same text on the screen or in a sheet
    // below is not pressed by mistake. Null means not there yet, which answer_yes() uses to keep
    // waiting.
    QAbstractButton* labelled(const QString& text) const
    {
        if (QWidget* top = Overlay::instance().top_sheet())
            for (QAbstractButton* b : top->findChildren<QAbstractButton*>())
                if (b->text() == text)
                    return b;
        return nullptr;
    }
    // Presses the yes button of the question on top.
    void answer_yes(const QString& yes)
    {
        QTRY_VERIFY_WITH_TIMEOUT(labelled(yes), WAIT_MS);
        labelled(yes)->click();
        frames(0.2);
    }
    void click(const char* name)
    {
        // QAbstractButton::click() does nothing on a disabled button, so pressing too early would
        // lose the order without a sign. The wait also covers screens that build the button after
        // their record has loaded.
        QTRY_VERIFY_WITH_TIMEOUT(button(name) && button(name)->isEnabled(), WAIT_MS);
        button(name)->click();
    }
    // After a sheet of the order opened.
    void opened_sheet()
    {
        // The depth is taken after the sheet has had time to open and includes any sheets beneath
        // it. A count below it later on means that the order's sheet has closed.
        frames(0.4);
        depth = Overlay::instance().sheet_count();
        QVERIFY(depth > 0);
    }
};

// The list is built on the first call and then kept, so the pointers order_named() gives out stay
// valid for the whole run. A new entry gets its five rows without further work; to be tried under
// another sheet it must also be named in can_be_covered().
const std::vector<Order>& ORDERS()
{
    static const std::vector<Order> orders = {
        {"overview claim", "POST", Overview::claim_path(QStringLiteral("firstExpedition")), {},
         [](Rig& r) {
             r.show(new Overview(r.window.get()))->start();
         },
         [](Rig& r) { r.click("claim_button"); }, "claim_button"},
        {"missions claim", "POST", Missions::claim_path(QStringLiteral("firstOreMine")),
         {{Missions::list_path(),
           Json{{"quests", {{{"id", "firstOreMine"}, {"done", true}, {"claimed", false}, {"reward", {{"ore", 100}}}}}}}}},
         [](Rig& r) { r.show(new Missions(r.window.get()))->start(); },
         [](Rig& r) { r.click("quest_claim"); }, "quest_claim"},
        {"market accept", "POST", QStringLiteral("/api/market/3/accept"), {{MarketScreen::market_path(), market_record()}},
         [](Rig& r) { r.show(new MarketScreen(r.window.get()))->start(); },
         [](Rig& r) { r.click("market_accept"); }, "market_accept"},
        {"market withdraw", "POST", QStringLiteral("/api/market/9/cancel"), {{MarketScreen::market_path(), market_record()}},
         [](Rig& r) { r.show(new MarketScreen(r.window.get()))->start(); },
         [](Rig& r) { r.click("market_withdraw"); }, "market_withdraw"},
        {"market offer", "POST", MarketScreen::market_path(), {{MarketScreen::market_path(), market_record()}},
         [](Rig& r) { r.show(new MarketScreen(r.window.get()))->start(); },
         [](Rig& r) { r.click("market_place"); }, "market_place"},
        {"bounty", "POST", Bounties::bounties_path(),
         {{Bounties::bounties_path(),
           Json{{"bounties", Json::array()}, {"claimShare", 0.25}, {"minTotal", 1000}, {"days", 7}}}},
         [](Rig& r) {
             r.show(new Bounties(r.window.get()))->start();
             // The field is waited for because it need not exist right after start(); using the
             // result of findChild() at once could mean a null pointer.
             QTRY_VERIFY_WITH_TIMEOUT(r.screen->findChild<QLineEdit*>("bounty_name"), WAIT_MS);
             r.screen->findChild<QLineEdit*>("bounty_name")->setText(QStringLiteral("Vega"));
         },
         [](Rig& r) {
             // The first press only brings up a question; the order goes out with its yes button.
             // The button that must come free is still bounty_place, not the one in the question.
             r.click("bounty_place");
             r.answer_yes(QStringLiteral("Aussetzen"));
         },
         "bounty_place"},
        {"alliance founding", "POST", AllianceScreen::found_path(), {{AllianceScreen::alliance_path(), alliance_record(false)}},
         [](Rig& r) {
             r.show(new AllianceScreen(r.window.get()))->start();
             QTRY_VERIFY_WITH_TIMEOUT(r.screen->findChild<QLineEdit*>("found_tag"), WAIT_MS);
             r.screen->findChild<QLineEdit*>("found_tag")->setText(QStringLiteral("ORB"));
             r.screen->findChild<QLineEdit*>("found_name")->setText(QStringLiteral("Orbitwacht"));
         },
         [](Rig& r) { r.click("found_button"); }, "found_button"},
        {"messages read all", "POST", Messages::read_path(), {{QStringLiteral("/api/messages"), message_list()}},
         [](Rig& r) { r.show(new Messages(r.window.get()))->start(); },
         [](Rig& r) { r.click("mark_all"); }, "mark_all"},
        {"vacation", "POST", SettingsScreen::vacation_path(), {},
         [](Rig& r) { r.show(new SettingsScreen(r.window.get()))->start(); },
         [](Rig& r) {
             r.click("vacation_button");
             r.answer_yes(QStringLiteral("Starten"));
         },
         "vacation_button"},
        {"feedback", "POST", SettingsScreen::feedback_path(), {},
         [](Rig& r) {
             r.show(new SettingsScreen(r.window.get()))->start();
             QTRY_VERIFY_WITH_TIMEOUT(r.screen->findChild<Ui::TextArea*>("feedback_text"), WAIT_MS);
             r.screen->findChild<Ui::TextArea*>("feedback_text")->set_text(QStringLiteral("Der Knopf klemmt."));
         },
         [](Rig& r) { r.click("feedback_send"); }, "feedback_send"},
        {"login", "POST", QStringLiteral("/api/auth/login"), {},
         [](Rig& r) {
             // The form is tried without a session token. Its fields exist once the constructor
             // has run, so they are filled without a wait and without start().
             Api::instance().token.clear();
             Login* login = r.show(new Login(r.window.get()));
             login->findChild<QLineEdit*>("email")->setText(QStringLiteral("ilse@quelvarn.test"));
             login->findChild<QLineEdit*>("password")->setText(QStringLiteral("sternenstaub"));
         },
         [](Rig& r) { r.click("submit"); }, "submit"},

        {"alliance donation", "POST", AllianceScreen::contribute_path(QStringLiteral("beacon")),
         {{AllianceScreen::alliance_path(), alliance_record(true)}},
         [](Rig& r) {
             r.show(new AllianceScreen(r.window.get()))->start();
             // click() waits until the project has been loaded and its button can be pressed. Only
             // then is there a sheet whose depth can be recorded.
             r.click("project_donate");
             r.opened_sheet();
         },
         [](Rig& r) { r.click("donate_send"); }, "donate_send", true},
        {"message", "POST", ComposeSheet::send_path(), {},
         [](Rig& r) {
             ComposeSheet* form = ComposeSheet::open(QStringLiteral("Vega"), QStringLiteral("Grenzfragen"));
             // A failed check leaves this callback before the null form is used, and the test
             // stops after open() has returned.
             QVERIFY(form);
             form->text()->set_text(QStringLiteral("Sollen wir reden?"));
             r.opened_sheet();
         },
         [](Rig& r) { r.click("compose_send"); }, "compose_send", true},
        {"message deletion", "DELETE", Messages::delete_path(5), {{QStringLiteral("/api/messages"), message_list()}},
         [](Rig& r) {
             auto* messages = r.show(new Messages(r.window.get()));
             messages->start();
             // open_message() takes a position in the loaded list, not an id, so the list must
             // have arrived. Position 0 is message 5, the one whose deletion path the handler
             // expects.
             QTRY_VERIFY_WITH_TIMEOUT(!messages->messages().empty(), WAIT_MS);
             messages->open_message(0);
             r.opened_sheet();
         },
         [](Rig& r) {
             r.click("delete_button");
             r.answer_yes(QStringLiteral("Löschen"));
         },
         "delete_button", true},
        {"decision", "POST", DecisionUi::decide_path(900), {},
         [](Rig& r) {
             // No result is checked here; a decision that did not open is caught by
             // opened_sheet(), which wants at least one sheet.
             DecisionUi::open(decision());
             r.opened_sheet();
         },
         [](Rig& r) { r.click("decision_choice"); }, "decision_choice", true},
        {"phalanx scan", "POST", PhalanxSheet::scan_path(PLANET), {},
         [](Rig& r) {
             // A refusal to open fails at this point, instead of later as a button that cannot be
             // found. The jump, rename, fleet and specialization orders do the same.
             QVERIFY(StationUi::open_phalanx());
             r.opened_sheet();
         },
         [](Rig& r) { r.click("phalanx_scan"); }, "phalanx_scan", true},
        {"jump", "POST", JumpSheet::jump_path(PLANET), {},
         [](Rig& r) {
             QVERIFY(StationUi::open_jump());
             r.opened_sheet();
         },
         [](Rig& r) { r.click("jump_go"); }, "jump_go", true},
        {"fleet launch", "POST", FleetSend::launch_path(), {{FleetSend::preview_path(), fleet_preview()}},
         [](Rig& r) {
             QVERIFY(FleetSend::open(Json{{"mission", "espionage"}}));
             r.opened_sheet();
             frames(0.5); // the first preview is due
             // The launch button must be enabled once before it is pressed, so that the lock seen
             // afterwards is that of the order and not that of a preview still on its way.
             QTRY_VERIFY_WITH_TIMEOUT(r.button("launch") && r.button("launch")->isEnabled(), WAIT_MS);
         },
         [](Rig& r) { r.click("launch"); }, "launch", true},
        {"rename", "POST", QStringLiteral("/api/planets/%1/rename").arg(PLANET), {},
         [](Rig& r) {
             // Nothing is typed, so the order relies on the name the sheet opens with being one
             // that can be saved.
             QVERIFY(RenameSheet::open());
             r.opened_sheet();
         },
         [](Rig& r) { r.click("rename_save"); }, "rename_save", true},
        {"specialization", "POST", Specialization::choose_path(PLANET), {},
         [](Rig& r) {
             QVERIFY(Specialization::open_sheet(specialization(), PLANET));
             r.opened_sheet();
         },
         [](Rig& r) { r.click("spec_choose"); }, "spec_choose", true},
    };
    return orders;
}

const Order* order_named(const QString& name)
{
    for (const Order& o : ORDERS())
        if (name == QLatin1String(o.name))
            return &o;
    return nullptr;
}

// Sheets whose order can come back while another sheet covers them.
bool can_be_covered(const Order& o)
{
    // The names must equal those in ORDERS() to the letter. A misspelt one causes no error: the
    // order's covered rows are simply not made.
    for (const char* name : {"alliance donation", "message", "message deletion", "decision", "phalanx scan", "rename"})
        if (QLatin1String(o.name) == QLatin1String(name))
            return true;
    return false;
}

} // namespace

class OrderButtonsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<Rig> rig;

private slots:
    void init()
    {
        // The clock stands at a fixed moment before the dates in the records: the decision's
        // deadline is an hour away and the market offers expire a day later.
        TestEnv::reset_client(Api::parse_time(QStringLiteral("2027-01-15T08:00:00Z")));
        TestEnv::phone_layout();
        rig = std::make_unique<Rig>();
        QVERIFY(!rig->state.empty());
        QVERIFY(TestEnv::serve_api(rig->server));
        Game::instance()._apply(rig->state);
        rig->window = TestEnv::overlay_window();
        rig->window->show();
    }
    void cleanup()
    {
        // The window goes first, while the server its screens talk to still exists; the rig takes
        // the server with it.
        TestEnv::close_window(rig->window);
        rig.reset();
    }

    void a_locked_button_comes_free_when_its_order_ends_data()
    {
        QTest::addColumn<QString>("order");
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("covered");
        // The 20 orders with five answers each give 100 rows, and the six that can be covered add
        // 30 more.
        for (const Order& o : ORDERS())
            for (Answer a : {OK_PLAIN, OK_STATE, REFUSED, HTML_500, TIME_OUT}) {
                QTest::addRow("%s / %s", o.name, answer_name(a)) << QString::fromLatin1(o.name) << int(a) << false;
                if (can_be_covered(o))
                    QTest::addRow("%s under another sheet / %s", o.name, answer_name(a))
                        << QString::fromLatin1(o.name) << int(a) << true;
            }
    }
    void a_locked_button_comes_free_when_its_order_ends()
    {
        QFETCH(QString, order);
        QFETCH(int, answer);
        QFETCH(bool, covered);
        // The name comes from a row made out of the same list, so order_named() does not return
        // null here.
        const Order& o = *order_named(order);
        const Answer a = Answer(answer);
        Rig& r = *rig;

        // Counts the order's own requests and also switches the handler over: from the first one
        // on, every other GET is answered with an error.
        int sent = 0;
        r.server.set_handler([&](const ScriptedServer::Request& q) {
            const QString path = q.path.section(QLatin1Char('?'), 0, 0);
            // Asked before the records because the path alone is not enough: the market offer is a
            // POST to the same path from which the screen loads its list by GET.
            if (q.method == o.method && path == o.path) {
                ++sent;
                return reply_for(a, r.state);
            }
            // What follows the answer fails: the button must not wait for it.
            if (sent > 0 && q.method == "GET")
                return ScriptedServer::Reply{500, "<html>down</html>"};
            if (path == QStringLiteral("/api/planets/%1").arg(PLANET))
                return ScriptedServer::Reply{200, json::dump(r.state)};
            for (const auto& [at, record] : o.records)
                if (path == at)
                    return ScriptedServer::Reply{200, json::dump(record)};
            // Other requests of a screen or sheet get an empty success, so that they do not
            // disturb the way to the button.
            return ScriptedServer::Reply{200, "{}"};
        });

        o.open(r);
        // A failed QVERIFY returns only from the callback or helper it stands in. Without this
        // check the test would go on with a screen or sheet that is not there.
        if (QTest::currentTestFailed())
            return;
        // Made after opening, so that a toast from loading the screen cannot be taken for the
        // order's answer.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        o.press(r);
        if (QTest::currentTestFailed())
            return;
        QTRY_COMPARE_WITH_TIMEOUT(sent, 1, WAIT_MS);
        // Locked while it is on its way.
        QTRY_VERIFY_WITH_TIMEOUT(r.button(o.button) && !r.button(o.button)->isEnabled(), WAIT_MS);
        if (covered) {
            // The cover goes up after the lock has been seen and before the answer is let go, so
            // the answer arrives while the order's sheet lies beneath.
            Overlay::instance().sheet(QStringLiteral("Darüber"), new QWidget);
            frames(0.4);
        }

        // A time-out is reached by one jump of the frame clock, 0.1 s past the limit, not by real
        // waiting. In the other cases release(0) lets go the order's reply, the only kind this
        // handler holds.
        if (a == TIME_OUT)
            FrameClock::instance().advance(Api::TIMEOUT_SECONDS + 0.1);
        else
            r.server.release(0);

        // For a screen's order depth is 0, so this is true with any number of sheets; the last
        // check therefore asks for in_sheet as well.
        const auto sheet_open = [&] { return Overlay::instance().sheet_count() >= r.depth; };
        // The button is looked up anew on each poll, since the answer may have replaced the one
        // that was pressed.
        const auto usable = [&] { return r.button(o.button) && r.button(o.button)->isEnabled(); };
        // The toast is awaited first as the sign that the answer has been handled. Without it the
        // check for an unusable button would pass at once, on the lock of the order still under
        // way.
        if (covered && QLatin1String(o.name) == QLatin1String("decision") && succeeds(a)) {
            // Decided: the sheet that stays offers no second choice.
            QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
            QVERIFY(sheet_open());
            QVERIFY(!usable());
            return;
        }
        if (covered) {
            QTRY_VERIFY_WITH_TIMEOUT(usable(), WAIT_MS);
            QVERIFY(sheet_open());
            return;
        }
        // A sheet closed with its answer is free as well.
        QTRY_VERIFY_WITH_TIMEOUT((o.in_sheet && !sheet_open()) || usable(), WAIT_MS);
    }
};

QTEST_MAIN(OrderButtonsTest)
#include "order_buttons_test.moc"
