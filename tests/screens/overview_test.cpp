// The overview built from planet states: which panels appear and what they
// say, the landscape lists, the tiles' taps, the claim order, and that a new
// state with the same values leaves the panels (and the turning planet) alone.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/economy/overview.h"
#include "screens/economy/overview_hero.h"
#include "screens/economy/stat_tile.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"
#include "widgets/orbit.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The id in the base state. The claim test expects it back in the request body, where it is
// written out as 7.
constexpr int64_t PLANET = 7;

// The cast drops fractions of a second, so two moments within the same second give the same text.
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}
// Offsets are seconds from the test clock, negative ones in the past. The result is a std::string
// for use in Json, which is why comparisons with a row's times convert it back to QString.
std::string at(double offset) { return stamp(TestEnv::now() + offset).toStdString(); }

// Many expected texts hang on these numbers: rank 4 gives the tile #4, two claimed missions of
// nine give Mission 3/9, silicon at 2000 of 2000 is a full store, and a ratio of 1.0 means no
// shortage. The next mission is done, so its panel offers the claim button. Tests change a copy
// rather than this state.
Json base_state()
{
    return Json{{"serverTime", at(0)},
                {"planet", {{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:2:3"}, {"temperature", 20}}},
                {"player", {{"name", "Ilse"}, {"rank", 4}, {"points", 12345}, {"vacationSince", nullptr}, {"maxFleets", 5}}},
                {"universe", {{"id", 1}, {"endsAt", at(30 * 86400.0 + 100)}}},
                {"resources", {{"ore", 500}, {"silicon", 2000}, {"helium", 10}}},
                {"capacity", {{"ore", 1000}, {"silicon", 2000}, {"helium", 1000}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}},
                {"energy", {{"produced", 100}, {"consumed", 50}, {"ratio", 1.0}}},
                {"station", nullptr},
                {"tutorial", {{"claimed", 2}, {"total", 9}, {"next", {{"id", "firstSiliconMine"}, {"done", true}, {"reward", {{"ore", 300}}}}}}},
                {"chronicle", Json::array()}};
}

// The three times are offsets from now. With -100, -50 and 200 the fleet left 100 seconds ago,
// reached its target 50 seconds ago and is home in 200 seconds.
Json fleet(const char* status, const char* mission, double depart, double arrive, double back)
{
    return Json{{"id", 1},          {"status", status},      {"mission", mission},
                {"target", "2:3:4"}, {"departAt", at(depart)}, {"arriveAt", at(arrive)},
                {"returnAt", at(back)}};
}

// The search goes through all levels below the widget, so a text is found however deeply a panel
// nests its labels.
QStringList texts_in(const QWidget* w)
{
    QStringList out;
    for (const QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// The order is that of the widget tree; the station test compares the whole list and so depends on
// it.
QStringList button_texts(const QWidget* w)
{
    QStringList out;
    for (const QAbstractButton* b : w->findChildren<QAbstractButton*>())
        out << b->text();
    return out;
}

// Counts tiles in the order of the widget tree: 0 is the rank, 1 the points, 2 the season. Past
// the end it gives null, which callers do not check.
StatTile* tile(const QWidget* screen, int i)
{
    const QList<StatTile*> tiles = screen->findChildren<StatTile*>();
    return i < tiles.size() ? tiles[i] : nullptr;
}

// The press is made in the middle and only the place of the release varies, in the widget's own
// coordinates, so negative values lie outside. The events go directly to the widget even if a
// sheet covers it, so the tile itself has to decide whether to act.
void release_on(QWidget* w, QPoint at)
{
    QTest::mousePress(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
    QTest::mouseRelease(w, Qt::LeftButton, {}, at);
}

} // namespace

class OverviewTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // A child of the window and deleted with it, so the pointer is good only between init() and
    // cleanup().
    Overview* screen = nullptr;
    // Made anew for each test, so routes, held replies and counted requests do not carry over.
    std::unique_ptr<ScriptedServer> server;

    // The state is applied first, so that start() already finds it. Tests that want to see a
    // running screen react to a change call _apply() alone afterwards.
    void show_with(const Json& state)
    {
        Game::instance()._apply(state);
        screen->start();
    }
    // Gives null when the panel is not shown, which several tests check for. It is called again
    // after a new state because the panel may have been replaced.
    QWidget* panel(const char* name) const { return screen->findChild<QWidget*>(name); }

private slots:
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        window = TestEnv::overlay_window();
        screen = new Overview(window.get());
        screen->resize(720, 1280);
        window->show();
    }
    void cleanup()
    {
        // The window closes before the server goes, so the screen does not outlive the server it
        // sends to.
        TestEnv::close_window(window);
        server.reset();
    }

    // The panel shows a decision's title; its options may be many and
    // change without the panel being made anew, and its button opens the
    // decision as the state holds it when pressed.
    void a_decision_panel_keys_on_what_it_shows_and_opens_the_current_record()
    {
        // Two records made by this differ in the option's label alone; id, title, text and
        // deadline are the same, so the panel has no reason to be rebuilt.
        const auto decision = [](const char* option) {
            return Json{{"id", 9},
                        {"title", "Fremdes Signal"},
                        {"text", "Ein Wrack treibt vorbei."},
                        {"deadline", at(600)},
                        {"options", Json::array({{{"id", "a"}, {"label", option}}})}};
        };
        Json state = base_state();
        state["decisions"] = Json::array({decision("Bergen")});
        show_with(state);
        // A QPointer becomes null when its widget is deleted. A plain pointer could still compare
        // equal if a new panel happened to get the old address.
        const QPointer<QWidget> before = panel("overview_decision");
        QVERIFY(before);
        state["decisions"] = Json::array({decision("Weiterfliegen")});
        Game::instance()._apply(state);
        QCOMPARE(panel("overview_decision"), before.data());
        before->findChild<QAbstractButton*>()->click();
        QTRY_VERIFY(Overlay::instance().has_sheet());
        // Labels and buttons are searched together, so the check does not depend on which of them
        // carries the option's text.
        const QStringList shown = texts_in(Overlay::instance().top_sheet()) + button_texts(Overlay::instance().top_sheet());
        QVERIFY2(shown.contains(QStringLiteral("Weiterfliegen")), qPrintable(shown.join(" | ")));
        // The old label would show up here if the button had kept the record from the time the
        // panel was made.
        QVERIFY(!shown.contains(QStringLiteral("Bergen")));
    }

    void hostile_fleets_are_only_attacks_and_espionage()
    {
        Json state = base_state();
        // The transport comes first in the list, so a screen that merely took the first two
        // entries would fail. The tags in one owner's name must arrive in the label's text exactly
        // as given.
        state["incoming"] = Json::array(
            {{{"mission", "transport"}, {"owner", "Freund"}, {"origin", "1:1:1"}, {"target", "Neuland"}, {"shipCount", 3}, {"arriveAt", at(600)}},
             {{"mission", "espionage"}, {"owner", "Späher"}, {"origin", "4:4:4"}, {"target", "Neuland"}, {"shipCount", 2}, {"arriveAt", at(300)}},
             {{"mission", "attack"}, {"owner", "<b>Skarn</b>"}, {"origin", "5:5:5"}, {"target", "Neuland"}, {"shipCount", 40}, {"arriveAt", at(900)}}});
        show_with(state);
        const QList<QWidget*> hostile = screen->findChildren<QWidget*>("overview_hostile");
        // The entries are checked in the order of the state, espionage before attack, which here
        // is also the order of arrival.
        QCOMPARE(hostile.size(), 2);
        QVERIFY(texts_in(hostile[0]).contains("Spionage von Späher [4:4:4] » Neuland"));
        QVERIFY(texts_in(hostile[1]).contains("Angriff von <b>Skarn</b> [5:5:5] » Neuland"));
        QVERIFY(texts_in(hostile[1]).contains("40 Schiffe"));
        // The bar begins a second before the build and ends at the arrival.
        bool found = false;
        // The rows of all panels share this list, so the attack's row is picked out by its arrival
        // time. The flag is needed because a loop without a match would otherwise pass in silence.
        for (const Cards::Progress& row : screen->progress_refs)
            if (row->finishes == QString::fromStdString(at(900))) {
                QCOMPARE(row->starts, QString::fromStdString(at(-1)));
                found = true;
            }
        QVERIFY(found);
    }

    void status_notice_data()
    {
        QTest::addColumn<bool>("vacation");
        QTest::addColumn<double>("ratio");
        QTest::addColumn<QString>("text"); // empty: no notice
        QTest::newRow("vacation wins over a shortage") << true << 0.5 << "Urlaubsmodus aktiv";
        QTest::newRow("0.994 rounds down") << false << 0.994 << "Die Minen laufen nur mit 99 %.";
        // 99.6 % is printed as 100 %, yet the notice must appear: whether there is a shortage has
        // to be decided on the exact ratio, before rounding.
        QTest::newRow("0.996 rounds up, still short") << false << 0.996 << "Die Minen laufen nur mit 100 %.";
        QTest::newRow("0.5") << false << 0.5 << "Die Minen laufen nur mit 50 %.";
        QTest::newRow("exactly 1.0 is no shortage") << false << 1.0 << "";
    }
    void status_notice()
    {
        QFETCH(bool, vacation);
        QFETCH(double, ratio);
        QFETCH(QString, text);
        Json state = base_state();
        if (vacation)
            state["player"]["vacationSince"] = at(-3600);
        // The ratio is set in the vacation row too, so that there really is a shortage for the
        // vacation notice to win over.
        state["energy"]["ratio"] = ratio;
        show_with(state);
        const QList<QWidget*> notices = screen->findChildren<QWidget*>("overview_notice");
        if (text.isEmpty()) {
            QVERIFY(notices.isEmpty());
            return;
        }
        QCOMPARE(notices.size(), 1);
        const QString shown = texts_in(notices[0]).join(' ');
        QVERIFY2(shown.contains(text), qPrintable(shown));
        // The word for the shortage must be present without a vacation and absent with one, so the
        // two notices are not mixed into one.
        QCOMPARE(shown.contains("Energiemangel"), !vacation);
    }

    void season_tile_data()
    {
        // An invalid QVariant stands for a season without an end and becomes a null endsAt in the
        // state.
        QTest::addColumn<QVariant>("ends"); // seconds from now, or none
        QTest::addColumn<QString>("shown");
        QTest::newRow("no end") << QVariant() << "–";
        // 36 hours are one and a half days; the tile counts whole days and uses the singular for
        // one. An end in the past gives 0 and not a negative number.
        QTest::newRow("36 hours ahead") << QVariant(36 * 3600.0) << "1 Tag";
        QTest::newRow("already past") << QVariant(-5000.0) << "0 Tage";
    }
    void season_tile()
    {
        QFETCH(QVariant, ends);
        QFETCH(QString, shown);
        Json state = base_state();
        state["universe"]["endsAt"] = ends.isValid() ? Json(at(ends.toDouble())) : Json(nullptr);
        show_with(state);
        QCOMPARE(tile(screen, 0)->value(), QStringLiteral("#4"));
        QCOMPARE(tile(screen, 2)->value(), shown);
    }

    void jobs_panel_shows_two_builds_one_research_two_shipyard_jobs()
    {
        Json state = base_state();
        Json builds = Json::array();
        // Five builds are queued with target levels 5 to 9, but only the first two, 5 and 6, may
        // get a row.
        for (int i = 0; i < 5; ++i)
            builds.push_back({{"building", "oreMine"}, {"level", 5 + i}, {"startsAt", at(60.0 * i)}, {"finishesAt", at(60.0 * i + 60)}});
        state["buildQueue"] = builds;
        state["currentResearch"] = {{"research", "energyTech"}, {"level", 2}, {"startsAt", at(-10)}, {"finishesAt", at(100)}};
        Json yard = Json::array();
        for (int i = 0; i < 3; ++i)
            yard.push_back({{"unit", "lightFighter"}, {"count", 5}, {"delivered", 2}, {"startsAt", at(-10)}, {"finishesAt", at(100)}});
        state["shipyardQueue"] = yard;
        show_with(state);
        QStringList rows;
        // Only rows with a bar that lie inside the jobs panel are taken, since other panels enter
        // theirs in the same list. The first label of a row is its title.
        for (const Cards::Progress& row : screen->progress_refs)
            if (row->bar && panel("overview_jobs")->isAncestorOf(row->root))
                rows << row->root->findChildren<QLabel*>().value(0)->text();
        // Two builds, one research and two of the three shipyard jobs make five rows.
        QCOMPARE(rows.size(), 5);
        QVERIFY(rows[0].endsWith(" » 5"));
        QVERIFY(rows[1].endsWith(" » 6"));
        QVERIFY(rows[2].endsWith(" » 2"));
        // Five fighters were ordered and two are delivered, so the row names the three that are
        // left.
        QVERIFY(rows[3].startsWith("3× "));
        QVERIFY(!button_texts(panel("overview_jobs")).contains("Jetzt bauen"));

        Json idle = base_state();
        show_with(idle);
        Game::instance()._apply(idle);
        QVERIFY(texts_in(panel("overview_jobs")).contains("Keine laufenden Aufträge – deine Bautrupps warten!"));
        // The button does not change the screen itself but asks for it through this signal, so the
        // name sent with it is what can be checked.
        QSignalSpy goto_spy(&Game::instance(), &Game::open_screen);
        QAbstractButton* build = panel("overview_jobs")->findChild<QAbstractButton*>("build_now_button");
        QVERIFY(build);
        build->click();
        QCOMPARE(goto_spy.size(), 1);
        QCOMPARE(goto_spy[0][0].toString(), QStringLiteral("buildings"));
    }

    void fleets_panel_counts_all_and_shows_three_with_their_spans()
    {
        Json state = base_state();
        // The expedition and the attack have the same departure and arrival, so the different
        // starts of their bars can come only from the mission. The transport, last in the list, is
        // counted but gets no row.
        state["fleets"] = Json::array({fleet("returning", "expedition", -100, -50, 200),
                                       fleet("returning", "attack", -100, -50, 300),
                                       fleet("holding", "deploy", -100, -50, 400),
                                       fleet("outbound", "transport", -10, 500, 900)});
        show_with(state);
        QWidget* fleets = panel("overview_fleets");
        QVERIFY(fleets);
        // Four fleets of the five in maxFleets: the count covers all of them, not just the three
        // rows.
        QVERIFY(texts_in(fleets).contains("Flotten unterwegs (4/5)"));
        std::vector<Cards::Progress> rows;
        for (const Cards::Progress& row : screen->progress_refs)
            if (row->bar && fleets->isAncestorOf(row->root))
                rows.push_back(row);
        QCOMPARE(rows.size(), size_t(3));
        QCOMPARE(rows[0]->starts, QString::fromStdString(at(-100))); // an expedition from its departure
        QCOMPARE(rows[0]->finishes, QString::fromStdString(at(200)));
        QCOMPARE(rows[1]->starts, QString::fromStdString(at(-50))); // any other return from its arrival
        QCOMPARE(rows[1]->finishes, QString::fromStdString(at(300)));
        // A fleet that waits at its target is measured from its arrival too, though it is not on
        // its way back.
        QCOMPARE(rows[2]->starts, QString::fromStdString(at(-50)));
        const QStringList shown = texts_in(fleets);
        QVERIFY(shown.contains("Expedition » 2:3:4 (Rückflug)"));
        QVERIFY(shown.contains("Stationieren » 2:3:4 (wartet)"));
    }

    void station_panel_and_rings_follow_the_station()
    {
        show_with(base_state());
        QVERIFY(!panel("overview_station"));
        auto* hero = screen->findChild<OverviewHero*>();
        QVERIFY(hero);
        QVERIFY(!hero->back()->ring().station && !hero->front()->ring().station);
        // The ring is drawn by two widgets, one behind the planet and one before it, and each must
        // know which half it is.
        QVERIFY(!hero->back()->ring().front && hero->front()->ring().front);

        Json state = base_state();
        // A level of 0 counts as not built: the exact list of buttons below has the jump gate at
        // level 2 but no phalanx.
        state["station"] = {{"phalanxLevel", 0}, {"jumpGateLevel", 2}};
        Game::instance()._apply(state);
        QWidget* station = panel("overview_station");
        QVERIFY(station);
        QCOMPARE(button_texts(station), QStringList({"Sprungtor", "Module ausbauen"}));
        // Looked up again because the change of station may have replaced the hero, and the old
        // pointer would then be dangling.
        hero = screen->findChild<OverviewHero*>();
        QVERIFY(hero->back()->ring().station && hero->front()->ring().station);
    }

    void mission_panel_claims_for_the_shown_planet_once()
    {
        // The reply is held back, so the time between click and answer can be looked at.
        server->route("POST", "/api/tutorial/firstSiliconMine/claim", {200, R"({"ok":true})", 0, true});
        show_with(base_state());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QAbstractButton* claim = panel("overview_mission")->findChild<QAbstractButton*>("claim_button");
        QVERIFY(claim);
        claim->click();
        // The second click comes before the answer, with no event loop in between, so the button
        // must be locked within the first click itself.
        claim->click();
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(!claim->isEnabled());
        QCOMPARE(server->requests.last().body, QByteArray(R"({"planetId":7})"));
        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Belohnung erhalten!"));
        // Counted once the answer has been handled, so that a second request had its chance to
        // arrive.
        QCOMPARE(server->count("POST", "/api/tutorial/firstSiliconMine/claim"), 1);
    }

    void refused_claim_toasts_and_can_be_tried_again()
    {
        // This reply is not held. The server's own message must become the toast, and the button
        // must be usable again, as the mission is still open.
        server->route("POST", "/api/tutorial/firstSiliconMine/claim",
                      {400, R"({"message":"Schon abgeholt."})"});
        show_with(base_state());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QAbstractButton* claim = panel("overview_mission")->findChild<QAbstractButton*>("claim_button");
        claim->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Schon abgeholt."));
        QVERIFY(claim->isEnabled());
    }

    void a_mission_id_cannot_reach_another_path()
    {
        // Slash, question mark and equals sign become %2F, %3F and %3D, so the whole id stays a
        // single part of the path. The dots remain but have no effect without slashes around them.
        QCOMPARE(Overview::claim_path("a/../../vacation?x=1"),
                 QStringLiteral("/api/tutorial/a%2F..%2F..%2Fvacation%3Fx%3D1/claim"));
    }

    void no_next_mission_no_panel_and_an_open_one_offers_all()
    {
        Json state = base_state();
        // Without a next mission the panel must be missing altogether, not empty.
        state["tutorial"]["next"] = nullptr;
        show_with(state);
        QVERIFY(!panel("overview_mission"));
        state["tutorial"]["next"] = {{"id", "shipyard"}, {"done", false}, {"reward", {{"ore", 1}}}};
        Game::instance()._apply(state);
        QVERIFY(panel("overview_mission")->findChild<QAbstractButton*>("missions_button"));
        // The number shown is that of the mission in progress: two are claimed, so this is the
        // third of nine.
        QVERIFY(texts_in(panel("overview_mission")).contains("Mission 3/9"));
    }

    void tiles_act_on_a_release_inside_without_a_sheet()
    {
        show_with(base_state());
        QSignalSpy goto_spy(&Game::instance(), &Game::open_screen);
        StatTile* rank = tile(screen, 0);
        // A drag the scroller took over lets go far outside: nothing.
        release_on(rank, QPoint(-5000, -5000));
        QCOMPARE(goto_spy.size(), 0);
        release_on(rank, QPoint(5, 5));
        QCOMPARE(goto_spy.size(), 1);
        QCOMPARE(goto_spy[0][0].toString(), QStringLiteral("ranking"));

        // The points tile opens a sheet instead of another screen, which sets up the next two
        // releases: with that sheet open, neither tile may do anything, so both counts stay at 1.
        release_on(tile(screen, 1), QPoint(5, 5));
        QVERIFY(Overlay::instance().has_sheet()); // the points breakdown
        release_on(rank, QPoint(5, 5));
        release_on(tile(screen, 1), QPoint(5, 5));
        QCOMPARE(goto_spy.size(), 1);
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        // The season tile is not tappable.
        Overlay::instance().close_all();
        // The sheets had to be closed first; otherwise an open one would hide whether this tile
        // opened its own.
        release_on(tile(screen, 2), QPoint(5, 5));
        QVERIFY(!Overlay::instance().has_sheet());
        QCOMPARE(goto_spy.size(), 1);
    }

    void armada_counts_down_on_the_fast_tick()
    {
        Json state = base_state();
        state["armada"] = {{"arriveAt", at(3725)}};
        show_with(state);
        auto* eta = panel("overview_armada")->findChild<QLabel*>("armada_eta");
        QVERIFY(eta);
        // One tick of the frame clock lets the screen write the countdown. The check then looks at
        // the beginning and end of the text and leaves out the times between them.
        FrameClock::instance().advance(Overview::FAST_TICK);
        QVERIFY2(eta->text().startsWith("Ankunft in ") && eta->text().endsWith(" Uhr)"), qPrintable(eta->text()));
        const QString first = eta->text();
        // The test clock and the frame clock are separate: moving the time alone does not rewrite
        // the label, the tick after it does.
        TestEnv::set_now(TestEnv::now() + 60);
        FrameClock::instance().advance(Overview::FAST_TICK);
        QVERIFY(eta->text() != first);

        state["armada"] = "soon"; // anything but an object is no armada
        Game::instance()._apply(state);
        QVERIFY(!panel("overview_armada"));
    }

    void news_shows_the_chronicle_or_silence()
    {
        show_with(base_state());
        QVERIFY(texts_in(panel("overview_news")).contains("Noch ist es still im All."));
        Json state = base_state();
        state["chronicle"] = Json::array({{{"id", 2}, {"kind", "mystery"}, {"text", "Etwas geschah."}, {"at", at(-60)}},
                                          {{"id", 1}, {"kind", "combat"}, {"text", "Eine Schlacht."}, {"at", at(-600)}}});
        Game::instance()._apply(state);
        // Both entries get a row, whatever their kind, and the line for an empty chronicle has to
        // go.
        QCOMPARE(panel("overview_news")->findChildren<QWidget*>("chronicle_row").size(), 2);
        QVERIFY(!texts_in(panel("overview_news")).contains("Noch ist es still im All."));
    }

    void stores_show_amount_over_capacity_and_full_in_bad()
    {
        show_with(base_state());
        QCOMPARE(panel("overview_stores")->findChild<QLabel*>("store_ore")->text(),
                 Ui::format_num(500) + " / " + Ui::format_num(1000));
        const QList<Ui::ProgressBar*> bars = panel("overview_stores")->findChildren<Ui::ProgressBar*>();
        QCOMPARE(bars.size(), 3);
        // 500 of 1000 is exactly 0.5, which a double holds without rounding, so a plain comparison
        // will do. The bars come in the order ore, silicon, helium.
        QCOMPARE(bars[0]->value(), 0.5);
        QCOMPARE(bars[1]->colour(), Ui::BAD); // silicon is full
        QVERIFY(bars[2]->colour() != Ui::BAD);
    }

    void landscape_lists_data()
    {
        QTest::addColumn<double>("width");
        // The limit belongs to the wider layout: 1400 gives three lists, 1399 gives two.
        QTest::addColumn<int>("lists");
        QTest::newRow("1400 and more: three") << 1400.0 << 3;
        QTest::newRow("below: two") << 1399.0 << 2;
    }
    void landscape_lists()
    {
        QFETCH(double, width);
        QFETCH(int, lists);
        // These are global values, set after the phone layout of init() and before the screen
        // starts, so that it is built for landscape from the outset.
        Ui::wide = true;
        Ui::content_width = width;
        show_with(base_state());
        const QList<QWidget*> found = screen->findChildren<QWidget*>("overview_list");
        QCOMPARE(found.size(), lists);
        QVERIFY(found[0]->isAncestorOf(screen->findChild<OverviewHero*>()));
        QVERIFY(found[1]->isAncestorOf(panel("overview_jobs")));
        // With two lists the last one is also the second, so the stores then share it with the
        // jobs; with three they have their own.
        QVERIFY(found.last()->isAncestorOf(panel("overview_stores")));
    }

    void an_equal_state_keeps_every_panel_and_the_turning_planet()
    {
        Json state = base_state();
        state["armada"] = {{"arriveAt", at(3725)}};
        show_with(state);
        auto* hero = screen->findChild<OverviewHero*>();
        QWidget* jobs = panel("overview_jobs");
        const size_t refs = screen->progress_refs.size();
        // Half a second of turning gives the planet a phase above zero. A hero made anew would not
        // be at that same phase, so the later comparison shows that the old one was kept.
        FrameClock::instance().advance(0.5);
        const double phase = hero->front()->phase();
        QVERIFY(phase > 0.0);
        Game::instance()._apply(state);
        QCOMPARE(screen->findChild<OverviewHero*>(), hero);
        QCOMPARE(panel("overview_jobs"), jobs);
        QCOMPARE(hero->front()->phase(), phase);
        // The countdown comes back with its kept panel.
        QCOMPARE(screen->progress_refs.size(), refs);

        // Now a single value differs: the tile must show it, while the jobs panel, whose values
        // are the same, must remain the same widget.
        state["player"]["rank"] = 3;
        Game::instance()._apply(state);
        QCOMPARE(panel("overview_jobs"), jobs);
        QCOMPARE(tile(screen, 0)->value(), QStringLiteral("#3"));
    }
};

// The class with Q_OBJECT is defined in this source file and not in a header, so the moc output
// has to be included after it.
QTEST_MAIN(OverviewTest)
#include "overview_test.moc"
