// The fleet screen built from planet states: the preset that opens the
// dispatch form once, fleet cards by status (route, track, countdown, recall,
// cargo), holding cards and the decision they lead to, the fleet manager's
// sums and planet cards, and pull all with its preview-then-confirm flow.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/fleet/fleet.h"
#include "screens/fleet/fleet_send.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"
#include "widgets/fleet_track.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using TestEnv::sheet_button;

// Id of the planet the tests stand on. The same 7 is written out as the "7" key of fleetOverview
// and in the /api/planets/7 route, so changing it here means changing those strings as well.
constexpr int64_t HERE = 7;

// Timestamp `offset` seconds from the test clock, negative for the past. The cast drops fractions,
// so times in the state are whole UTC seconds.
std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// A fleet of three smallCargo from 1:2:3 to 1:2:9. The times are offsets in seconds from now.
// `back` is a Json so that null can stand for a fleet without a return flight; anything that is
// not a number ends up as a null returnAt. The cargo starts at zero and a test can overwrite it in
// the result.
Json fleet(int id, const char* status, double depart, double arrive, Json back)
{
    return Json{{"id", id},
                {"status", status},
                {"mission", "transport"},
                {"origin", {{"coords", "1:2:3"}}},
                {"target", "1:2:9"},
                {"departAt", at(depart)},
                {"arriveAt", at(arrive)},
                {"returnAt", back.is_number() ? Json(at(back.get<double>())) : Json(nullptr)},
                {"ships", {{"smallCargo", 3}}},
                {"cargo", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

// A fresh state on each call, so a test can change its copy freely. The three planets cover three
// cases: 7 is the current one with 4 smallCargo, 8 has 10 lightFighter plus 2 of a type that the
// "ships" list does not describe, and 9 has no entry in fleetOverview at all.
Json base_state()
{
    return Json{{"serverTime", at(0)},
                {"planet", {{"id", HERE}, {"name", "Neuland"}, {"coords", "1:2:3"}, {"sector", 1}, {"system", 2}, {"position", 3}}},
                {"planets", Json::array({{{"id", HERE}, {"name", "Neuland"}, {"coords", "1:2:3"}, {"temperature", 20}},
                                         {{"id", 8}, {"name", "Ferne Welt"}, {"coords", "2:3:4"}, {"temperature", -50}},
                                         {{"id", 9}, {"name", "Leerer Ort"}, {"coords", "3:3:3"}, {"temperature", 60}}})},
                {"player", {{"name", "Ilse"}, {"fleetsUsed", 1}, {"maxFleets", 4}}},
                {"universe", {{"id", 1}, {"sectors", 4}, {"systems", 50}}},
                {"resources", {{"ore", 1000}, {"silicon", 1000}, {"helium", 1000}}},
                {"ships", Json::array({{{"type", "smallCargo"}, {"cargo", 5000}}, {{"type", "lightFighter"}, {"cargo", 50}}})},
                {"shipsHere", {{"smallCargo", 4}}},
                {"fleetOverview", {{"7", {{"smallCargo", 4}}}, {"8", {{"lightFighter", 10}, {"mysteryShip", 2}}}}},
                {"fleets", Json::array()},
                {"incoming", Json::array()}};
}

// Texts of the labels at any depth below `w`. `contains` on the returned list compares whole
// strings, so "7" does not match a label reading "17"; tests that look for part of a text join the
// list first.
QStringList texts_in(const QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// Comparing the whole list, as the planet card tests do, also proves that no further button is
// there.
QStringList button_texts(const QWidget* w)
{
    QStringList out;
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
        out << b->text();
    return out;
}

// Drives animations and tickers by hand instead of waiting for real time.
void frames(double seconds, double step = 0.05)
{
    // The tolerance keeps rounding from adding a step: ten additions of 0.05 give slightly less
    // than 0.5, so a plain t < 0.5 would run an eleventh time.
    for (double t = 0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

// The planet card whose name line starts with `name` (cards kept from the
// last build and new ones do not keep the layout's order among children).
QWidget* card_named(const QWidget* screen, const QString& name)
{
    // Any label of the card may match, and the match is by prefix, so the name can be followed by
    // more text. Without a match the result is null.
    for (QWidget* card : screen->findChildren<QWidget*>("planet_card"))
        for (const QLabel* l : card->findChildren<QLabel*>())
            if (l->text().startsWith(name))
                return card;
    return nullptr;
}

} // namespace

// Qt Test runs init and cleanup around each test function and each data row, so window, screen and
// server are new every time. Game, Overlay and FrameClock are singletons that outlive a single
// test, which is why init starts with a client reset.
class FleetTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Created with the window as its parent, which therefore owns it; it is not deleted here.
    Fleet* screen = nullptr;
    // Has to stay alive as long as the screen can send requests; cleanup keeps that order.
    std::unique_ptr<ScriptedServer> server;

    // The state goes into the game before the screen gets its args and starts, so the first build
    // already sees it. The tests look up cards right after this call, without running the event
    // loop.
    void show_with(const Json& state, const Json& args = Json::object())
    {
        Game::instance()._apply(state);
        Game::instance().planet_id = HERE;
        screen->setup(args);
        screen->start();
    }
    // The QCOMPARE at the end returns from this helper alone. On a mismatch the test is marked as
    // failed, but the calling function still runs on.
    void go_to_all()
    {
        screen->findChild<QAbstractButton*>("tab_all")->click();
        QCoreApplication::processEvents();
        QCOMPARE(screen->tab(), QStringLiteral("all"));
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        // Previews are refused unless a test sets its own route for this path. The refused pull
        // relies on this answer and its text "Nein".
        server->route("POST", "/api/fleets/preview", {200, R"({"ok":false,"message":"Nein"})"});
        window = TestEnv::overlay_window();
        screen = new Fleet(window.get());
        screen->resize(720, 1280);
        window->show();
    }
    // The window goes first and takes the screen with it, so the server is still there while the
    // screen is being closed.
    void cleanup()
    {
        TestEnv::close_window(window);
        server.reset();
    }

    void a_target_in_the_args_opens_the_form_once_after_the_screen()
    {
        const Json args = {{"target", {{"sector", 2}, {"system", 5}, {"position", 16}}}, {"mission", "expedition"}};
        show_with(base_state(), args);
        // Not before the screen is in place.
        QVERIFY(!Overlay::instance().has_sheet());
        // Opening the form is deferred to the event loop, so it appears in this call and not in
        // show_with.
        QCoreApplication::processEvents();
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        auto* form = Overlay::instance().top_sheet()->findChild<FleetSend*>();
        QVERIFY(form);
        QCOMPARE(json::str(form->preset, "mission"), QStringLiteral("expedition"));
        // A new state reaches the running screen, and the args must not be used a second time: the
        // count stays at one.
        Game::instance()._apply(base_state());
        QCoreApplication::processEvents();
        QCOMPARE(Overlay::instance().sheet_count(), 1);
    }

    void args_without_a_target_open_nothing()
    {
        show_with(base_state(), Json{{"mission", "attack"}});
        // Since the form opens through the event loop, checking without this call would pass even
        // if a sheet were about to open.
        QCoreApplication::processEvents();
        QVERIFY(!Overlay::instance().has_sheet());
        // A target that names no position is no target.
        screen->setup(Json{{"target", "<b>x</b>"}, {"mission", "attack"}});
        QCoreApplication::processEvents();
        QVERIFY(!Overlay::instance().has_sheet());
    }

    // Times are seconds from now; the departure is fixed at -400 for all rows. `track_back` is the
    // end time the flight track is expected to use.
    void fleet_cards_by_status_data()
    {
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("arrive");
        QTest::addColumn<QVariant>("back"); // none: no return flight
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("prefix");
        QTest::addColumn<bool>("recall");
        QTest::addColumn<double>("track_back");
        QTest::newRow("outbound") << "outbound" << 300.0 << QVariant(600.0) << "[1:2:3] » [1:2:9]" << "Ankunft in " << true << 600.0;
        // The status still says outbound, but with the arrival 5 seconds ago the recall button has
        // to be gone.
        QTest::newRow("outbound, arrival passed") << "outbound" << -5.0 << QVariant(600.0) << "[1:2:3] » [1:2:9]" << "Ankunft in " << false << 600.0;
        // Without a return time the track falls back to the arrival, hence 300 and not 600.
        QTest::newRow("outbound without return") << "outbound" << 300.0 << QVariant() << "[1:2:3] » [1:2:9]" << "Ankunft in " << true << 300.0;
        QTest::newRow("returning") << "returning" << -100.0 << QVariant(200.0) << "[1:2:3] » [1:2:9]  · Rückflug" << "Zurück in " << false << 200.0;
    }
    void fleet_cards_by_status()
    {
        QFETCH(QString, status);
        QFETCH(double, arrive);
        QFETCH(QVariant, back);
        QFETCH(QString, route);
        QFETCH(QString, prefix);
        QFETCH(bool, recall);
        QFETCH(double, track_back);
        Json state = base_state();
        // An invalid QVariant becomes a null returnAt, the row's way of saying that there is no
        // return flight.
        state["fleets"] = Json::array({fleet(5, status.toUtf8().constData(), -400, arrive,
                                             back.isValid() ? Json(back.toDouble()) : Json(nullptr))});
        show_with(state);
        auto* card = screen->findChild<QWidget*>("fleet_card");
        QVERIFY(card);
        QCOMPARE(card->findChild<QLabel*>("fleet_route")->text(), route);
        auto* track = card->findChild<FleetTrack*>();
        QVERIFY(track);
        QCOMPARE(track->track().returning, status == "returning");
        // Compared in whole seconds, because at() has already cut the fraction from the time in
        // the state.
        QCOMPARE(qint64(track->track().back_at), qint64(TestEnv::now() + track_back));
        // The countdown label is read after one tick of the screen's clock.
        FrameClock::instance().advance(Fleet::FAST_TICK);
        QVERIFY(card->findChild<QLabel*>("countdown")->text().startsWith(prefix));
        QCOMPARE(bool(card->findChild<QAbstractButton*>("recall_button")), recall);
        // fleet() loads nothing, and a cargo of zeros shows no cost row.
        QVERIFY(!card->findChild<QWidget*>("cost_row"));
    }

    void recall_asks_and_sends()
    {
        server->route("POST", "/api/fleets/5/recall", {200, R"({"ok":true})"});
        Json state = base_state();
        // The arrival lies 300 seconds ahead, so the card offers a recall.
        state["fleets"] = Json::array({fleet(5, "outbound", -10, 300, 600.0)});
        state["fleets"][0]["cargo"]["ore"] = 500;
        show_with(state);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        screen->findChild<QAbstractButton*>("recall_button")->click();
        frames(0.5);
        // The first tap must do no more than ask; the request belongs to the confirm button in the
        // sheet.
        QCOMPARE(server->count("POST", "/api/fleets/5/recall"), 0);
        sheet_button(QStringLiteral("Zurückrufen"))->click();
        frames(0.5);
        // The reply comes in through the event loop, so this polls for the toast instead of
        // checking at once.
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Flotte kehrt um"));
    }

    void a_holding_fleet_leads_to_its_decision()
    {
        Json state = base_state();
        state["fleets"] = Json::array({fleet(5, "holding", -400, -100, 900.0)});
        // One decision for another fleet, one that names no fleet, one for this fleet. The first
        // is skipped, and the second wins although the third carries the matching id: a decision
        // without fleetId fits, and the earlier entry is taken.
        state["decisions"] = Json::array({{{"id", 1}, {"fleetId", 99}, {"title", "Fremde"}},
                                          {{"id", 2}, {"title", "Wrack"}},
                                          {{"id", 3}, {"fleetId", 5}, {"title", "Später"}}});
        show_with(state);
        auto* card = screen->findChild<QWidget*>("holding_card");
        QVERIFY(card);
        QVERIFY(!card->findChild<FleetTrack*>());
        QVERIFY(texts_in(card).contains("Wrack"));
        QVERIFY(!texts_in(card).contains("Später"));
        QVERIFY(card->findChild<QAbstractButton*>("decide_button"));
        // With just the foreign decision left, the holding card stays but loses its button.
        state["decisions"] = Json::array({{{"id", 1}, {"fleetId", 99}, {"title", "Fremde"}}});
        Game::instance()._apply(state);
        // The card is looked up again because the new state may have replaced the widget.
        QVERIFY(!screen->findChild<QWidget*>("holding_card")->findChild<QAbstractButton*>("decide_button"));
    }

    void incoming_panels_count_down()
    {
        Json state = base_state();
        state["incoming"] = Json::array({{{"mission", "transport"}, {"owner", "Freund"}, {"origin", "1:1:1"}, {"target", "1:2:3"}, {"shipCount", 2}, {"arriveAt", at(90)}}});
        show_with(state);
        auto* panel = screen->findChild<QWidget*>("incoming_panel");
        QVERIFY(texts_in(panel).contains("Lieferung von Freund [1:1:1] » 1:2:3 · 2 Schiffe"));
        FrameClock::instance().advance(Fleet::FAST_TICK);
        QVERIFY(panel->findChild<QLabel*>("countdown")->text().startsWith("Ankunft in "));
    }

    // A state update alone must not reset the tab. The summary panel has to be there and the ships
    // panel absent, so the content is checked along with the tab's name.
    void the_tab_survives_a_new_state()
    {
        show_with(base_state());
        go_to_all();
        Game::instance()._apply(base_state());
        QCOMPARE(screen->tab(), QStringLiteral("all"));
        QVERIFY(screen->findChild<QWidget*>("summary_panel"));
        QVERIFY(!screen->findChild<QWidget*>("ships_panel"));
    }

    void fleet_manager_sums_and_planet_cards()
    {
        Json state = base_state();
        state["fleets"] = Json::array({fleet(5, "outbound", -10, 300, 600.0)});
        show_with(state);
        go_to_all();
        QWidget* summary = screen->findChild<QWidget*>("summary_panel");
        // Stationed 4 plus 3 flying; a type the ships list lacks is not summed.
        QVERIFY(texts_in(summary->findChild<QWidget*>("total_smallCargo")).contains("7"));
        QVERIFY(texts_in(summary->findChild<QWidget*>("total_smallCargo")).contains("(3 unterwegs)"));
        QVERIFY(summary->findChild<QWidget*>("total_lightFighter"));
        QVERIFY(!summary->findChild<QWidget*>("total_mysteryShip"));
        QCOMPARE(screen->findChildren<QWidget*>("planet_card").size(), 3);
        // The name of the current planet is followed by two spaces and "(hier)"; the prefix has to
        // match them exactly.
        const QList<QWidget*> cards = {card_named(screen, "Neuland  (hier)"), card_named(screen, "Ferne Welt"),
                                       card_named(screen, "Leerer Ort")};
        // The buttons depend on place and ships: the current planet can send, another planet with
        // ships offers switching and pulling, and an empty one offers switching alone.
        QCOMPARE(button_texts(cards[0]), QStringList({"Flotte losschicken"}));
        QCOMPARE(button_texts(cards[1]), QStringList({"Wechseln", "Alle hierher"}));
        // The type left out of the totals still shows up on its planet's card, so its ships do not
        // vanish from view.
        QVERIFY(texts_in(cards[1]).join(' ').contains("2× U_mysteryShip"));
        QCOMPARE(button_texts(cards[2]), QStringList({"Wechseln"}));
        QVERIFY(texts_in(cards[2]).contains("keine Schiffe"));
        // The current planet without ships: "keine Schiffe" and no buttons.
        state["fleetOverview"].erase("7");
        Game::instance()._apply(state);
        QVERIFY(button_texts(card_named(screen, "Neuland  (hier)")).isEmpty());
    }

    void counts_of_zero_are_no_ships()
    {
        // Here the entries exist but hold 0, unlike a missing key. Both must read as no ships, in
        // the panel on this planet as well as in the manager.
        Json state = base_state();
        state["shipsHere"] = {{"smallCargo", 0}};
        state["fleetOverview"] = {{"7", {{"smallCargo", 0}}}, {"8", {{"lightFighter", 0}, {"smallCargo", 0}}}};
        show_with(state);
        // This planet: the empty text, nothing to send.
        QWidget* here = screen->findChild<QWidget*>("ships_panel");
        QVERIFY(texts_in(here).contains("Hier liegen keine Schiffe. Baue welche in der Werft."));
        QVERIFY(!here->findChild<QAbstractButton*>("send_button"));
        // The manager: the empty text, no entry, and cards without ships to move.
        go_to_all();
        QWidget* summary = screen->findChild<QWidget*>("summary_panel");
        QVERIFY(texts_in(summary).contains("Du hast noch keine Schiffe."));
        QVERIFY(!summary->findChild<QWidget*>("total_smallCargo"));
        QVERIFY(!summary->findChild<QWidget*>("total_lightFighter"));
        QWidget* far = card_named(screen, "Ferne Welt");
        QVERIFY(texts_in(far).contains("keine Schiffe"));
        // Zero takes the plural; the end of this test checks "1 Schiff" for a single one.
        QVERIFY(texts_in(far).contains("[2:3:4] · 0 Schiffe"));
        QCOMPARE(button_texts(far), QStringList({"Wechseln"}));
        QVERIFY(button_texts(card_named(screen, "Neuland  (hier)")).isEmpty());
        // One ship anywhere is a fleet to list.
        state["fleetOverview"]["8"]["lightFighter"] = 1;
        Game::instance()._apply(state);
        summary = screen->findChild<QWidget*>("summary_panel");
        QVERIFY(!texts_in(summary).contains("Du hast noch keine Schiffe."));
        QVERIFY(summary->findChild<QWidget*>("total_lightFighter"));
        QVERIFY(texts_in(card_named(screen, "Ferne Welt")).contains("[2:3:4] · 1 Schiff"));
    }

    void singular_counts_read_in_the_singular()
    {
        Json state = base_state();
        // Cuts the list down to the current planet. fleetOverview still mentions planet 8, yet the
        // summary has to say "1 Planet", so the count must not come from there.
        state["planets"] = Json::array({state["planets"][0]});
        state["fleets"] = Json::array({fleet(5, "outbound", -10, 300, 600.0)});
        state["incoming"] = Json::array({{{"mission", "attack"}, {"owner", "Feind"}, {"origin", "1:1:1"},
                                          {"target", "1:2:3"}, {"shipCount", 1}, {"arriveAt", at(90)}}});
        show_with(state);
        QVERIFY(texts_in(screen->findChild<QWidget*>("incoming_panel")).contains("Angriff von Feind [1:1:1] » 1:2:3 · 1 Schiff"));
        go_to_all();
        QWidget* summary = screen->findChild<QWidget*>("summary_panel");
        QVERIFY2(texts_in(summary).contains("1 Planet · 1 Flotte unterwegs"), qPrintable(texts_in(summary).join('|')));
        // Taken from a fresh base state, since this copy has lost its second planet.
        state["planets"].push_back(base_state()["planets"][1]);
        state["fleets"].push_back(fleet(6, "outbound", -10, 300, 600.0));
        Game::instance()._apply(state);
        QVERIFY(texts_in(screen->findChild<QWidget*>("summary_panel")).contains("2 Planeten · 2 Flotten unterwegs"));
    }

    void pull_all_with_a_refused_preview_shows_one_error_and_asks_nothing()
    {
        show_with(base_state());
        go_to_all();
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        card_named(screen, "Ferne Welt")->findChild<QAbstractButton*>("pull_button")->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Nein"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        QVERIFY(!Overlay::instance().has_sheet());
        // The preview has been posted by now, so this count must not include the longer path
        // /api/fleets/preview.
        QCOMPARE(server->count("POST", "/api/fleets"), 0);
        // The flag is asked of the class and not of one screen. A refusal has to clear it as a
        // finished launch does.
        QVERIFY(!Fleet::pull_running());
        // The last request is the preview, as nothing was sent after the refusal. It describes a
        // flight from planet 8 with all 10 lightFighter to the current planet, whose coords 1:2:3
        // give position 3.
        const Json body = json::parse(server->requests.last().body);
        QCOMPARE(json::integer(body, "originPlanetId"), int64_t(8));
        QCOMPARE(json::str(body, "mission"), QStringLiteral("deploy"));
        QCOMPARE(json::integer(json::obj(body, "ships"), "lightFighter"), int64_t(10));
        QCOMPARE(json::integer(json::obj(body, "target"), "position"), int64_t(3));
    }

    void pull_all_asks_then_launches_and_refreshes()
    {
        // Replaces the refusal set in init. 3725 seconds are 3600 + 120 + 5, shown as 1:02:05, and
        // the fuel of 1200 is shown with a dot as 1.200.
        server->route("POST", "/api/fleets/preview", {200, R"({"ok":true,"flightSeconds":3725,"fuel":1200})"});
        server->route("POST", "/api/fleets", {200, R"({"ok":true})"});
        server->route("GET", "/api/planets/7", {200, json::dump(base_state())});
        show_with(base_state());
        go_to_all();
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QAbstractButton* pull = card_named(screen, "Ferne Welt")->findChild<QAbstractButton*>("pull_button");
        pull->click();
        // Sent before the event loop runs again, so the second tap arrives while the first preview
        // is still unanswered.
        pull->click();
        QTRY_VERIFY(Overlay::instance().has_sheet());
        frames(0.5);
        // The second tap neither previewed again nor stacked a second question.
        QCOMPARE(server->count("POST", "/api/fleets/preview"), 1);
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        const QString question = texts_in(Overlay::instance().top_sheet()).join('|');
        QVERIFY2(question.contains(QStringLiteral("Alle Schiffe von Ferne Welt nach Neuland holen?\nFlugzeit 1:02:05, "
                                                  "Treibstoff 1.200 Helium-3 (von Ferne Welt).")),
                 qPrintable(question));
        sheet_button(QStringLiteral("Losfliegen"))->click();
        frames(0.5);
        // At least one reload of the current planet has to follow the launch; more than one is
        // accepted.
        QTRY_VERIFY(server->count("GET", "/api/planets/7") >= 1);
        // A single toast for the whole flow, with neither the preview nor the reload adding its
        // own.
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Flotte von Ferne Welt ist unterwegs"));
        QVERIFY(!Fleet::pull_running());
    }
};

// The Q_OBJECT class is defined in this .cpp, so its moc output has to be included below, after
// the class.
QTEST_MAIN(FleetTest)
#include "fleet_test.moc"
