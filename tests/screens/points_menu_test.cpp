// The points breakdown sheet answered by a scripted server: the points rule
// and the shares, the head, the lists per planet and category, a refusal, an
// answer that comes after the sheet was closed, the way to the ranking, and
// a record a hostile server made.

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/points_menu.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <QPointer>

#include <memory>

namespace {

// The 3 stands twice, here as the id put into the game state and below inside PATH as text. Both
// have to change together, or the request the sheet sends matches no route.
constexpr int64_t UNIVERSE = 3;
const QString PATH = QStringLiteral("/api/points?universeId=3");

// What init() feeds to Game. The sheet takes two things from it: the universe id for its request,
// and rank 42, which comes back as "Rang #42" in the head.
Json planet_state()
{
    return Json{{"planet", {{"id", 7}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"player", {{"name", "Ilse"}, {"rank", 42}}},
                {"universe", {{"id", UNIVERSE}, {"name", "Andromeda"}}}};
}

// The 900 is fixed whatever the items add up to (800.8 in record()), and no expected text contains
// it.
Json planet(const char* name, const char* coords, Json items)
{
    return Json{{"name", name}, {"coords", coords}, {"points", 900}, {"items", std::move(items)}};
}

// One planet, every category filled except defence, which has no points but
// one entry worth nothing.
Json record()
{
    // The four categories add up to 12000.4, not to the total of 12345.6. That gap shows what the
    // shares are based on: 9000 of 12000.4 is 75 %, while 9000 of the total would be 73 %.
    return Json{{"total", 12345.6},
                {"ranked", 12000},
                {"buildings", 9000},
                {"research", 2000},
                {"ships", 1000.4},
                {"defense", 0},
                {"planets",
                 {planet("Neuland", "1:2:3",
                         {{{"type", "oreMine"}, {"points", 800.5}, {"level", 12}},
                          {{"type", "solarPlant"}, {"points", 0.3}, {"level", 1}}})}},
                {"researchItems", {{{"type", "energyTech"}, {"points", 2000}, {"level", 5}}}},
                {"shipItems", {{{"type", "lightFighter"}, {"points", 1000.4}, {"count", 1500}}}},
                {"defenseItems", {{{"type", "laserTurret"}, {"points", 0}, {"count", 2}}}}};
}

// Looks in the topmost sheet only, so with several sheets open the points sheet must be the last
// one opened. Gives null when no sheet is open or the top one holds no such view.
QWidget* view()
{
    QWidget* layer = Overlay::instance().top_sheet();
    return layer ? layer->findChild<QWidget*>("points_menu") : nullptr;
}

// Takes the labels at any depth, in the order of the widget tree, whether visible or not. A null
// widget gives an empty list, so a missing part fails in the comparison and does not crash.
QStringList texts(const QWidget* w)
{
    QStringList out;
    if (w)
        for (const QLabel* l : w->findChildren<QLabel*>())
            out << l->text();
    return out;
}

// Needs a non-null widget and a label inside each title. The tests check the view with QVERIFY
// before they call this.
QStringList list_titles(const QWidget* w)
{
    QStringList out;
    for (const QWidget* title : w->findChildren<QWidget*>("points_list_title"))
        out << title->findChild<QLabel*>()->text();
    return out;
}

// Caption, share and points of each category line.
QList<QStringList> category_lines(const QWidget* w)
{
    QList<QStringList> out;
    for (const QWidget* line : w->findChildren<QWidget*>("points_category"))
        out << texts(line);
    return out;
}

// Colours come out as "#rrggbb" in the order of the strips. The bar must exist even when it is
// empty, since the result of findChild is used unchecked.
QStringList strip_colours(const QWidget* w)
{
    QStringList out;
    for (const auto& strip : w->findChild<PointsMenu::ShareBar*>("points_bar")->strips())
        out << strip.colour.name();
    return out;
}

} // namespace

// Qt Test runs each private slot as a test, and one with a _data partner once per row. init() and
// cleanup() wrap each of these runs, so every row starts with a new server, a new window and reset
// singletons. open_with() is no slot and is therefore not run as a test.
class PointsMenuTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // New for each run, so that held() and requests count only what the current test caused.
    std::unique_ptr<ScriptedServer> server;

    // Opens the sheet with the server answering `body` and waits for it.
    QWidget* open_with(const Json& body, int status = 200)
    {
        // The route is set before open(), because opening the sheet is what sends the request.
        server->route("GET", PATH, ScriptedServer::Reply{status, json::dump(body)});
        PointsMenu::open();
        // QVERIFY cannot be used in a function that returns a value. A failure is handed on as
        // null instead, and the caller checks it.
        QWidget* v = view();
        if (!v)
            return nullptr;
        // The placeholder goes away both for a record and for a refusal, so its absence means that
        // the answer has been worked in. The wait runs the event loop, which the network exchange
        // needs, and gives up after 5 seconds.
        if (!QTest::qWaitFor([v] { return !v->findChild<QWidget*>("points_placeholder"); }, 5000))
            return nullptr;
        return v;
    }

private slots:
    void init()
    {
        // The singletons outlive a single test, so what the previous one left behind is cleared
        // before anything new is set up.
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::wide = false;
        server = std::make_unique<ScriptedServer>();
        QVERIFY(server->listen());
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("t0ken");
        // Must come before a test opens the sheet, since the universe id in the request comes from
        // this state.
        Game::instance()._apply(planet_state());

        window = std::make_unique<QWidget>();
        window->resize(720, 1280);
        Overlay::instance().set_host(window.get());
        window->show();
    }
    // The overlay drops its sheets and its host before the window dies, so it keeps no pointer to
    // a deleted widget. Objects marked with deleteLater() would otherwise wait for an event loop,
    // so they are deleted here by force, while the server still exists.
    void cleanup()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        server.reset();
    }

    // The rule covers three cases: a positive value that would round to 0 becomes "<1", everything
    // else is rounded with halves away from zero, and thousands are grouped with a dot.
    void points_rule_data()
    {
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("text");
        QTest::newRow("0.3") << 0.3 << "<1";
        QTest::newRow("0.49") << 0.49 << "<1";
        QTest::newRow("0") << 0.0 << "0";
        QTest::newRow("0.5 rounds up") << 0.5 << "1";
        QTest::newRow("2.5 rounds away from zero") << 2.5 << "3";
        QTest::newRow("1234.4") << 1234.4 << "1.234";
        // Rounding -0.3 gives a negative zero, which must be shown without a minus sign.
        QTest::newRow("-0.3 is not <1") << -0.3 << "0";
        QTest::newRow("-2.5") << -2.5 << "-3";
    }
    void points_rule()
    {
        QFETCH(double, points);
        QFETCH(QString, text);
        QCOMPARE(PointsMenu::points_text(points), text);
    }

    void shares_in_whole_percent_data()
    {
        QTest::addColumn<QList<double>>("points");
        QTest::addColumn<QList<int>>("percent");
        QTest::newRow("one category") << QList<double>{500, 0, 0, 0} << QList<int>{100, 0, 0, 0};
        // 1 of 8 is 12.5 % and 7 of 8 is 87.5 %. Both round up, so the figures add up to 101. Each
        // share is rounded by itself and the sum is not corrected to 100.
        QTest::newRow("halves away from zero") << QList<double>{1, 7, 0, 0} << QList<int>{13, 88, 0, 0};
        // The same in the other direction: three times 33 leaves 1 % unassigned.
        QTest::newRow("thirds") << QList<double>{1, 1, 1, 0} << QList<int>{33, 33, 33, 0};
        QTest::newRow("no points at all") << QList<double>{0, 0, 0, 0} << QList<int>{0, 0, 0, 0};
        // The divisor is at least 0.001, so 0.0005 counts as half. This also keeps the row without
        // points from dividing 0 by 0.
        QTest::newRow("tiny sum, base 0.001") << QList<double>{0.0005, 0, 0, 0} << QList<int>{50, 0, 0, 0};
        // Adding the four figures directly would give 4e308, beyond the range of a double, and
        // each share would then come out as 0.
        QTest::newRow("huge figures do not overflow")
            << QList<double>{1e308, 1e308, 1e308, 1e308} << QList<int>{25, 25, 25, 25};
        // The negative figure has to be raised to 0 before summing. Otherwise -100 and 100 would
        // cancel out and the sum would be 0.
        QTest::newRow("negative counts as none") << QList<double>{-100, 100, 0, 0} << QList<int>{0, 100, 0, 0};
    }
    void shares_in_whole_percent()
    {
        QFETCH(QList<double>, points);
        QFETCH(QList<int>, percent);
        // Each row must hold four values, as they are indexed here without a check.
        const std::array<double, 4> shares = PointsMenu::shares({points[0], points[1], points[2], points[3]});
        QList<int> got;
        for (double s : shares)
            got << PointsMenu::percent(s);
        QCOMPARE(got, percent);
    }

    void sheet_asks_the_current_universe_and_shows_the_breakdown()
    {
        // The last argument makes the server hold the answer until release(), which leaves time to
        // look at the placeholder.
        server->route("GET", PATH, ScriptedServer::Reply{200, json::dump(record()), 0, true});
        PointsMenu::open();
        QWidget* v = view();
        QVERIFY(v);
        QCOMPARE(Overlay::instance().top_sheet()->findChild<QLabel*>("sheet_title")->text(),
                 QStringLiteral("Deine Punkte"));
        QCOMPARE(texts(v), QStringList{"Wird berechnet …"});
        // The request arrives through the event loop, so requests.last() may be read only after
        // this wait.
        QTRY_COMPARE(server->held(), 1);
        QCOMPARE(server->requests.last().path, PATH);
        server->release(0);
        QTRY_VERIFY(!v->findChild<QWidget*>("points_placeholder"));

        // The total is cut to whole points, not rounded: 12345.6 gives 12.345. The entries further
        // down are rounded, as 800.5 giving 801 shows.
        QCOMPARE(v->findChild<QLabel*>("points_total")->text(), QStringLiteral("12.345 Punkte"));
        QCOMPARE(v->findChild<QLabel*>("points_rank")->text(),
                 QStringLiteral("1 Punkt = 1.000 ausgegebene Rohstoffe · Rang #42"));
        QCOMPARE(v->findChild<QLabel*>("points_ranked")->text(),
                 QStringLiteral("Die Rangliste zeigt noch 12.000 – sie wird jede Minute aktualisiert."));
        // Defence has 0 points: a line with 0 %, no strip.
        QCOMPARE(category_lines(v), (QList<QStringList>{{"Gebäude", "75 %", "9.000"},
                                                         {"Forschung", "17 %", "2.000"},
                                                         {"Schiffe", "8 %", "1.000"},
                                                         {"Verteidigung", "0 %", "0"}}));
        QCOMPARE(strip_colours(v), (QStringList{"#5b9dff", "#8a6bff", "#5ee6a8"}));
        // Strips as wide as their shares, 2 apart, filling the bar.
        const auto* bar = v->findChild<PointsMenu::ShareBar*>("points_bar");
        // In a bar of 600 the two gaps take 4, and the remaining 596 is split by share: about 447,
        // 99.3 and 49.7. The ratio checked below holds only if the gaps are taken off before the
        // split.
        const std::vector<QRectF> rects = bar->strip_rects(600);
        QCOMPARE(rects.size(), size_t(3));
        QVERIFY(std::abs(rects[0].width() / rects[1].width() - 9000.0 / 2000.0) < 1e-9);
        QVERIFY(std::abs(rects[1].left() - rects[0].right() - 2.0) < 1e-9);
        QVERIFY(std::abs(rects[2].right() - 600.0) < 1e-9);

        // Defence has a list although it is worth 0 points: a list depends on its entries, not on
        // the points of the category.
        QCOMPARE(list_titles(v), (QStringList{"Gebäude", "Forschung", "Schiffe", "Verteidigung"}));
        QList<QStringList> entries;
        for (const QWidget* line : v->findChildren<QWidget*>("points_entry"))
            entries << texts(line);
        // Entries with a level read "Stufe", those with a count "×". The name key gets a prefix by
        // kind: B_ for buildings, R_ for research, U_ for both ships and defence.
        QCOMPARE(entries, (QList<QStringList>{{tr_key("B_oreMine"), "Stufe 12", "801"},
                                               {tr_key("B_solarPlant"), "Stufe 1", "<1"},
                                               {tr_key("R_energyTech"), "Stufe 5", "2.000"},
                                               {tr_key("U_lightFighter"), "× 1.500", "1.000"},
                                               {tr_key("U_laserTurret"), "× 2", "0"}}));
        QVERIFY(v->findChild<QAbstractButton*>("points_ranking"));
    }

    void building_lists_carry_planet_names_only_when_there_are_several_data()
    {
        QTest::addColumn<int>("planets");
        QTest::addColumn<QStringList>("titles");
        QTest::newRow("one planet") << 1 << QStringList{"Gebäude"};
        QTest::newRow("two planets") << 2
                                     << QStringList{"Gebäude – Neuland [1:2:3]", "Gebäude – <b>Kolonie</b> [1:2:4]"};
    }
    void building_lists_carry_planet_names_only_when_there_are_several()
    {
        QFETCH(int, planets);
        QFETCH(QStringList, titles);
        Json r = record();
        if (planets == 2)
            r["planets"].push_back(planet("<b>Kolonie</b>", "1:2:4", {{{"type", "oreMine"}, {"points", 1}, {"level", 1}}}));
        QWidget* v = open_with(r);
        QVERIFY(v);
        // Building lists come first, one per planet, so the first titles are the ones to compare.
        // The other three lists are research, ships and defence.
        QCOMPARE(list_titles(v).mid(0, planets), titles);
        QCOMPARE(v->findChildren<QWidget*>("points_list").size(), planets + 3);
        // With its default format a QLabel would render the <b> in the planet name as markup.
        // Plain text shows it as typed.
        for (const QLabel* l : v->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void no_points_at_all_give_zero_shares_and_an_empty_bar()
    {
        // Categories and lists are missing altogether here: absent figures read as 0 and absent
        // lists as empty.
        QWidget* v = open_with(Json{{"total", 0}, {"ranked", 0}});
        QVERIFY(v);
        QCOMPARE(category_lines(v), (QList<QStringList>{{"Gebäude", "0 %", "0"},
                                                         {"Forschung", "0 %", "0"},
                                                         {"Schiffe", "0 %", "0"},
                                                         {"Verteidigung", "0 %", "0"}}));
        QVERIFY(strip_colours(v).isEmpty());
        QVERIFY(list_titles(v).isEmpty());
        QCOMPARE(v->findChild<QLabel*>("points_total")->text(), QStringLiteral("0 Punkte"));
    }

    void rank_line_mentions_the_ranking_only_when_whole_points_differ_data()
    {
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("ranked");
        QTest::addColumn<bool>("second_line");
        QTest::newRow("equal") << 500.0 << 500.0 << false;
        // Both are cut to 500. Rounding would give 500 and 501 and bring up the second line for
        // less than one point.
        QTest::newRow("same whole number") << 500.2 << 500.9 << false;
        QTest::newRow("behind") << 500.0 << 480.0 << true;
    }
    void rank_line_mentions_the_ranking_only_when_whole_points_differ()
    {
        QFETCH(double, total);
        QFETCH(double, ranked);
        QFETCH(bool, second_line);
        Json r = record();
        r["total"] = total;
        r["ranked"] = ranked;
        QWidget* v = open_with(r);
        QVERIFY(v);
        QCOMPARE(v->findChild<QLabel*>("points_rank")->text(),
                 QStringLiteral("1 Punkt = 1.000 ausgegebene Rohstoffe · Rang #42"));
        const QStringList head = texts(v->findChild<QWidget*>("points_head"));
        QCOMPARE(head.filter(QStringLiteral("Die Rangliste zeigt noch")).size(), second_line ? 1 : 0);
    }

    void lists_without_entries_are_left_out_with_their_title()
    {
        Json r = record();
        // Four ways to have no entries follow: an empty array, a missing key, a value of the wrong
        // type, and an array without a single object.
        r["researchItems"] = Json::array();
        r.erase("shipItems");
        r["defenseItems"] = "keine";
        r["planets"][0]["items"] = {1, "x", nullptr};  // no entry is an object
        QWidget* v = open_with(r);
        QVERIFY(v);
        QVERIFY(list_titles(v).isEmpty());
        QVERIFY(!v->findChild<QWidget*>("points_list"));
        // The category lines stay, because they come from the category figures and not from the
        // lists.
        QCOMPARE(category_lines(v).size(), 4);
        QVERIFY(v->findChild<QAbstractButton*>("points_ranking"));
    }

    void refusal_shows_the_message_in_bad_and_nothing_else()
    {
        QWidget* v = open_with(Json{{"message", "Punkte gerade nicht verfügbar."}}, 503);
        QVERIFY(v);
        const QList<QLabel*> labels = v->findChildren<QLabel*>();
        QCOMPARE(labels.size(), 1);
        QCOMPARE(labels[0]->text(), QStringLiteral("Punkte gerade nicht verfügbar."));
        // The cast is unchecked and relies on the sheet building its message as a Ui::Label.
        QCOMPARE(static_cast<Ui::Label*>(labels[0])->colour(), Ui::BAD);
        QVERIFY(labels[0]->wordWrap());
        QVERIFY(!v->findChild<QWidget*>("points_head"));
        QVERIFY(!v->findChild<QAbstractButton*>("points_ranking"));
        QCOMPARE(Overlay::instance().sheet_count(), 1);
    }

    // Also while the closed sheet still fades out, its view is not filled.
    void answer_after_closing_is_dropped_data()
    {
        QTest::addColumn<bool>("all");
        QTest::newRow("close_sheet") << false;
        QTest::newRow("close_all") << true;
    }
    void answer_after_closing_is_dropped()
    {
        QFETCH(bool, all);
        Json r = record();
        r["serverTime"] = "2027-01-15T08:00:05Z";  // 5 s ahead: shows when the answer is in
        server->route("GET", PATH, ScriptedServer::Reply{200, json::dump(r), 0, true});
        PointsMenu::open();
        // The closed sheet may be deleted at any point while events run. QPointer turns null then,
        // and the checks at the end are skipped.
        const QPointer<QWidget> v = view();
        QVERIFY(v);
        // The request has to be at the server before the sheet closes, or no late answer would
        // exist to test.
        QTRY_COMPARE(server->held(), 1);
        if (all)
            Overlay::instance().close_all();
        else
            Overlay::instance().close_sheet();
        server->release(0);
        // Nothing on screen tells that a dropped answer came in, so the clock taken from
        // serverTime serves as the sign. Without this wait the checks below could pass before the
        // answer arrived.
        QTRY_COMPARE(Api::instance().server_now(), TestEnv::now() + 5);
        QCoreApplication::processEvents();
        if (v) {
            QVERIFY(!v->findChild<QWidget*>("points_head"));
            QCOMPARE(texts(v), QStringList{"Wird berechnet …"});
        }
        QCOMPARE(Overlay::instance().sheet_count(), 0);
    }

    void ranking_button_closes_every_sheet_and_asks_for_the_ranking()
    {
        // A second sheet underneath tells closing everything from closing only the top sheet,
        // which would leave a count of 1.
        Overlay::instance().sheet(QStringLiteral("Darunter"), new QWidget);
        QWidget* v = open_with(record());
        QVERIFY(v);
        QCOMPARE(Overlay::instance().sheet_count(), 2);
        // The spy records only what is emitted after it is made, so it has to exist before the
        // click. The count is read without waiting, so the signal must be sent during the click
        // itself.
        QSignalSpy opened(&Game::instance(), &Game::open_screen);
        v->findChild<QAbstractButton*>("points_ranking")->click();
        QCOMPARE(Overlay::instance().sheet_count(), 0);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QStringLiteral("ranking"));
    }

    void hostile_record_is_shown_bounded_and_sane()
    {
        // Text, arrays and objects read as 0, and -5 counts as none. That leaves buildings with
        // 1e308 and ships with 1.
        Json r = Json{{"total", "viel"}, {"ranked", Json::array()}, {"buildings", 1e308},
                      {"research", -5},  {"ships", true},           {"defense", Json::object()}};
        Json many = Json::array();
        for (int i = 0; i < PointsMenu::MAX_LINES + 40; ++i)
            many.push_back({{"type", i % 2 ? "<img src=x>" : "energyTech"}, {"points", "x"}, {"level", "hoch"}});
        r["researchItems"] = many;
        r["shipItems"] = {{{"type", 5}, {"count", 1e300}, {"points", 1e300}}};
        Json planets = Json::array();
        // Five planets beyond the limit, plus a string that is no planet. The string is not
        // counted, so the note says +5 and not +6.
        for (int i = 0; i < PointsMenu::MAX_PLANET_LISTS + 5; ++i)
            planets.push_back(planet("<i>P</i>", "9:9:9", {{{"type", "oreMine"}, {"level", 1}}}));
        planets.push_back("kein Planet");
        r["planets"] = planets;
        QWidget* v = open_with(r);
        QVERIFY(v);
        QCOMPARE(v->findChild<QLabel*>("points_total")->text(), QStringLiteral("0 Punkte"));
        for (const QStringList& line : category_lines(v))
            QVERIFY2(line[1] == "100 %" || line[1] == "0 %", qPrintable(line.join('|')));
        // Ships have a share of about 1e-308, shown as 0 %, yet they keep a strip: it depends on
        // having points, not on the rounded percentage.
        QCOMPARE(strip_colours(v), (QStringList{"#5b9dff", "#5ee6a8"}));  // ships: true reads as 1
        const QStringList shown = texts(v);
        QVERIFY(shown.contains(QStringLiteral("+40 weitere")));
        QVERIFY(shown.contains(QStringLiteral("+5 weitere Planeten")));
        // The two extra lists are research and ships; the record has no defence entries.
        QCOMPARE(v->findChildren<QWidget*>("points_list").size(), PointsMenu::MAX_PLANET_LISTS + 2);
        // One entry for each planet list shown, MAX_LINES for research, and one for ships.
        QCOMPARE(v->findChildren<QWidget*>("points_entry").size(),
                 PointsMenu::MAX_PLANET_LISTS + PointsMenu::MAX_LINES + 1);
        for (const QLabel* l : v->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }
};

// Supplies main() with the application object that widgets need. The .moc include below is
// required because the Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(PointsMenuTest)
#include "points_menu_test.moc"
