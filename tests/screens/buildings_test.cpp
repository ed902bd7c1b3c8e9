// The buildings screen built from planet states: queue panel, groups, action
// texts, when upgrade buttons may be pressed, and the orders it sends.

#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/economy/buildings.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"
#include "widgets/cards.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using TestEnv::sheet_button;

// Builds planet states as JSON, applies them to the shared Game instance and inspects the widgets
// the Buildings screen makes from them. A test takes a base state from planet_state, alters it,
// and passes it to show_with; later states go straight to Game::_apply and reach the running
// screen from there. Helpers find cards, buttons and labels by object name, so a null result means
// the thing is not shown. Tests move time by hand: TestEnv::set_now shifts the clock, and frames
// delivers the ticks on which the screen reads it. Orders go to a ScriptedServer that answers with
// prepared replies and records what it received.
constexpr int64_t PLANET = 7;

// Drops the fraction of the second and writes UTC with a trailing Z, so 1.9 becomes
// 1970-01-01T00:00:01Z. Stamps made from one `now` with whole-second offsets lose the same
// fraction, which keeps the distances between them exact.
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// Every building of every group at level 3 with the next level 4, costing
// 100 ore each; `jobs` queued oreMine levels, one minute apart.
Json planet_state(int jobs = 0, double ore = 1e6)
{
    // The types come from the screen's own table, including the two of the orbital station,
    // although the state below has no station. That gives 14 records, of which 12 become cards.
    Json buildings = Json::array();
    for (const Buildings::Group& g : Buildings::GROUPS())
        for (const QString& type : g.types)
            buildings.push_back({{"type", type.toStdString()},
                                 {"level", 3},
                                 {"nextLevel", 4},
                                 {"cost", {{"ore", 100}}},
                                 {"seconds", 90}});
    Json queue = Json::array();
    const double now = TestEnv::now();
    // Job i runs from now - 30 + 60i to now + 30 + 60i. Job 0 is half done with 30 s left; job 1
    // starts at now + 30, just as job 0 ends, and finishes at now + 90. The building records keep
    // nextLevel 4 however many jobs are queued.
    for (int i = 0; i < jobs; ++i)
        queue.push_back({{"building", "oreMine"},
                         {"level", 4 + i},
                         {"startsAt", stamp(now - 30 + 60 * i).toStdString()},
                         {"finishesAt", stamp(now + 30 + 60 * i).toStdString()}});
    // Production is zero so that moving the clock leaves the stock as given; a test that needs
    // growth sets its own rate. There is no buildQueueMax here, so the screen's default limit
    // applies unless a test adds one.
    return Json{{"serverTime", stamp(now).toStdString()},
                {"planet", {{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"player", {{"name", "Ilse"}, {"vacationSince", nullptr}}},
                {"resources", {{"ore", ore}, {"silicon", 1e6}, {"helium", 1e6}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}},
                {"levels", {{"commandCenter", 6}}},
                {"buildings", buildings},
                {"buildQueue", queue},
                {"station", nullptr}};
}

// Returns a reference into `state`, so assigning through it edits the state itself. Use it before
// adding or removing records, which can invalidate it. A missing type aborts the run through
// qFatal, which is why no return follows the loop.
Json& record_of(Json& state, const char* type)
{
    for (Json& b : state["buildings"])
        if (b["type"] == type)
            return b;
    qFatal("no record of %s", type);
}

// Relies on the header's label order: the title is the first label and the subtitle the second. A
// header with a single label yields an empty string, but the header itself must exist.
QString subtitle_of(const QWidget* screen)
{
    const QList<QLabel*> labels = screen->findChild<QWidget*>("header")->findChildren<QLabel*>();
    return labels.size() > 1 ? labels[1]->text() : QString();
}

// Takes the first label found in a section as its heading and keeps the order of the widget tree,
// so callers can compare the order of groups as well as their names.
QStringList section_titles(const QWidget* screen)
{
    QStringList out;
    for (const QWidget* s : screen->findChildren<QWidget*>("section"))
        out << s->findChild<QLabel*>()->text();
    return out;
}

QWidget* card_of(const QWidget* screen, const QString& type)
{
    return screen->findChild<QWidget*>(QStringLiteral("building_") + type);
}

// Null both when the type has no card and when the card has no button, as with a locked building.
// Tests that call through the result therefore need a type that is shown and unlocked.
QAbstractButton* button_of(const QWidget* screen, const QString& type)
{
    QWidget* card = card_of(screen, type);
    return card ? card->findChild<QAbstractButton*>("card_button") : nullptr;
}

// Searches the tree anew at every call, so a test can collect the buttons again after ticks
// instead of trusting older pointers.
QList<QAbstractButton*> upgrade_buttons(const QWidget* screen)
{
    return screen->findChildren<QAbstractButton*>("card_button");
}

void frames(double seconds, double step = 0.05)
{
    for (double t = 0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

using TestEnv::fixture;

} // namespace

// Qt Test runs the private slots as tests, with init and cleanup around every data row. A slot
// ending in _data fills the table for the slot of the same name, and its column names must match
// the QFETCH variables there.
class BuildingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Owned by `window` as its Qt parent, so it must not be deleted here. The pointer is usable
    // from init until cleanup closes the window.
    Buildings* screen = nullptr;
    std::unique_ptr<ScriptedServer> server;

    // The state is applied first so that start finds it when it builds the screen.
    void show_with(const Json& state)
    {
        Game::instance()._apply(state);
        screen->start();
    }

private slots:
    // The client is reset and the layout and server are set up before the screen is constructed,
    // so it starts from known conditions. If the server check fails, init returns before a screen
    // exists and Qt Test does not run the test slot.
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));

        window = TestEnv::overlay_window();
        screen = new Buildings(window.get());
        screen->resize(720, 1280);
        window->show();
    }
    // Closes the window, and the screen with it, while the server still exists; the order is the
    // reverse of init.
    void cleanup()
    {
        TestEnv::close_window(window);
        server.reset();
    }

    void empty_queue_shows_no_panel_and_the_default_limit()
    {
        Json state = planet_state(0);
        state.erase("buildQueueMax");
        show_with(state);
        QVERIFY(!screen->findChild<QWidget*>("queue_panel"));
        QVERIFY(!screen->findChild<QWidget*>("cancel_button"));
        QVERIFY(screen->progress_refs.empty());
        QCOMPARE(screen->MAX_QUEUE, 5);
        QCOMPARE(subtitle_of(screen),
                 QStringLiteral("Bauliste 0/5 · Kommandozentrale Stufe 6 verkürzt die Bauzeit"));
    }

    void queue_lists_every_job_with_a_counting_row()
    {
        Json state = planet_state(3);
        // Different types make the three rows distinguishable, so the check below also proves
        // their order.
        state["buildQueue"][1]["building"] = "shipyard";
        state["buildQueue"][2]["building"] = "%1"; // a type the table lacks, holding a placeholder
        show_with(state);
        QCOMPARE(subtitle_of(screen),
                 QStringLiteral("Bauliste 3/5 · Kommandozentrale Stufe 6 verkürzt die Bauzeit"));
        QWidget* panel = screen->findChild<QWidget*>("queue_panel");
        QVERIFY(panel);
        QVERIFY(panel->findChild<QWidget*>("cancel_button"));
        QCOMPARE(screen->progress_refs.size(), size_t(3));
        QStringList rows;
        for (const Cards::Progress& row : screen->progress_refs) {
            QVERIFY(panel->isAncestorOf(row->root));
            rows << row->root->findChild<QLabel*>()->text();
        }
        // Levels 4, 5 and 6 come from planet_state. The unknown type shows its raw key, and its
        // "%1" must survive: if the level were filled in after the name by a chained arg(), the 6
        // could land in that placeholder.
        QCOMPARE(rows, QStringList({tr_key("B_oreMine") + " » Stufe 4", tr_key("B_shipyard") + " » Stufe 5",
                                    "B_%1 » Stufe 6"}));

        // The first job runs (30 s left), the second waits for its start.
        QCOMPARE(screen->progress_refs[0]->remain->text(), Ui::format_duration(30));
        QVERIFY(screen->progress_refs[1]->remain->text().startsWith("wartet · "));
        // The clock moves by 10 s and the frames let the row read it: 30 - 10 = 20. The 0.3 s of
        // frames also shows that rows refresh more often than the once-a-second check.
        TestEnv::set_now(TestEnv::now() + 10);
        frames(0.3);
        QCOMPARE(screen->progress_refs[0]->remain->text(), Ui::format_duration(20));
    }

    void new_state_updates_the_same_widgets_in_place()
    {
        show_with(planet_state(1));
        frames(0.1);
        QWidget* mine = card_of(screen, "oreMine");
        QWidget* queue = screen->findChild<QWidget*>("queue_panel");
        QVERIFY(mine && queue);
        // A snapshot of pointers in tree order. Comparing it later detects a replaced, added,
        // removed or moved widget, even if the new one would look the same.
        const QList<QWidget*> before = screen->findChildren<QWidget*>();

        Json next = planet_state(1);
        // Level and nextLevel change together: 10 is 9 + 1, so the button keeps its upgrade
        // wording instead of switching to the queueing text.
        record_of(next, "oreMine")["level"] = 9;
        record_of(next, "oreMine")["nextLevel"] = 10;
        record_of(next, "oreMine")["cost"] = {{"ore", 4321}};
        Game::instance()._apply(next);

        // The same objects, showing the new numbers, and nothing made or dropped.
        QCOMPARE(card_of(screen, "oreMine"), mine);
        QCOMPARE(screen->findChild<QWidget*>("queue_panel"), queue);
        QCOMPARE(screen->findChildren<QWidget*>(), before);
        QStringList shown;
        for (const QLabel* l : mine->findChildren<QLabel*>())
            shown << l->text();
        QVERIFY2(shown.contains("Stufe 9") && shown.contains(Ui::format_num(4321)), qPrintable(shown.join('|')));
        QCOMPARE(button_of(screen, "oreMine")->text(), QStringLiteral("Ausbauen auf 10"));
    }

    void items_that_leave_go_and_new_ones_take_their_place()
    {
        show_with(planet_state(2));
        frames(0.1);
        QWidget* solar = card_of(screen, "solarPlant");
        QVERIFY(solar);

        // The first job is done and the silicon mine's record is gone.
        Json next = planet_state(2);
        // Removes the running job and leaves the one for level 5, so a single row must remain.
        next["buildQueue"].erase(next["buildQueue"].begin());
        auto& list = next["buildings"];
        list.erase(std::remove_if(list.begin(), list.end(), [](const Json& b) { return b["type"] == "siliconMine"; }),
                   list.end());
        Game::instance()._apply(next);
        // A widget released with deleteLater stays in the tree until its DeferredDelete event is
        // handled. Without this call the searches below could still find the dropped card and row.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!card_of(screen, "siliconMine"));
        QCOMPARE(card_of(screen, "solarPlant"), solar);
        QCOMPARE(int(screen->progress_refs.size()), 1);
        QCOMPARE(screen->findChildren<QWidget*>("progress_row").size(), 1);

        // It comes back between the ore mine and the helium extractor, as a fresh build shows it.
        Game::instance()._apply(planet_state(2));
        QStringList order;
        // cost_refs holds the cards in display order, so a returning card has to be inserted at
        // its place in the list and not just appended.
        for (const Cards::Card& card : screen->cost_refs)
            order << json::str(card->item, "type");
        const QStringList expected = {"oreMine", "siliconMine", "heliumExtractor"};
        QCOMPARE(order.mid(0, 3), expected);
        QWidget* grid = card_of(screen, "oreMine")->parentWidget();
        auto* cells = qobject_cast<QGridLayout*>(grid->layout());
        QVERIFY(cells);
        // The phone layout set in init puts the cards in one column, so row 1 belongs to the
        // silicon mine. The count of 5 shows that the removed card left no stale item in the grid.
        QCOMPARE(cells->itemAtPosition(0, 0)->widget(), card_of(screen, "oreMine"));
        QCOMPARE(cells->itemAtPosition(1, 0)->widget(), card_of(screen, "siliconMine"));
        QCOMPARE(cells->count(), 5);
    }

    void ticks_make_and_drop_no_widget()
    {
        show_with(planet_state(2, 50)); // too little ore: the slow tick has cost lines to recheck
        frames(0.1);
        // Pending deletions are carried out before the snapshot; otherwise a widget already on its
        // way out could vanish during the ticks and change the list.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const QList<QWidget*> before = screen->findChildren<QWidget*>();
        const QString remain = screen->progress_refs.front()->remain->text();
        TestEnv::set_now(TestEnv::now() + 5);
        frames(2.0);
        QCOMPARE(screen->findChildren<QWidget*>(), before);
        // Proves that the ticks really reached the screen. An unchanged widget list would mean
        // nothing if no update had run.
        QVERIFY(screen->progress_refs.front()->remain->text() != remain);
    }

    void a_hostile_queue_shows_a_bounded_list()
    {
        show_with(planet_state(5000));
        // Rows stop at 20 and one label sums up the rest: 5000 - 20 = 4980. The subtitle still
        // counts the whole queue.
        QCOMPARE(screen->findChildren<QWidget*>("progress_row").size(), 20);
        bool counted = false;
        for (const QLabel* l : screen->findChild<QWidget*>("queue_panel")->findChildren<QLabel*>())
            counted = counted || l->text() == QStringLiteral("+4980 weitere");
        QVERIFY(counted);
        QCOMPARE(subtitle_of(screen).left(17), QStringLiteral("Bauliste 5000/5 ·"));
    }

    // Every row leaves one possible reason for a block. In the vacation row one job of five is
    // queued, so the queue limit cannot be what disables the buttons.
    void upgrade_buttons_follow_queue_limit_and_vacation_data()
    {
        QTest::addColumn<int>("max"); // 0: no "buildQueueMax" in the state
        QTest::addColumn<int>("jobs");
        QTest::addColumn<bool>("vacation");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("room in the queue") << 3 << 2 << false << true;
        QTest::newRow("limit 3 with three jobs") << 3 << 3 << false << false;
        QTest::newRow("default limit 5 reached") << 0 << 5 << false << false;
        QTest::newRow("above the limit") << 2 << 3 << false << false;
        QTest::newRow("vacation mode") << 5 << 1 << true << false;
    }
    void upgrade_buttons_follow_queue_limit_and_vacation()
    {
        QFETCH(int, max);
        QFETCH(int, jobs);
        QFETCH(bool, vacation);
        QFETCH(bool, enabled);
        Json state = planet_state(jobs, 1e9); // the stock covers every cost
        if (max > 0)
            state["buildQueueMax"] = max;
        if (vacation)
            state["player"]["vacationSince"] = stamp(TestEnv::now() - 3600).toStdString();
        show_with(state);

        const QList<QAbstractButton*> buttons = upgrade_buttons(screen);
        // The 14 types of the table less the two that need a station. Checking the count first
        // also keeps the loop from passing on an empty list.
        QCOMPARE(buttons.size(), 12);
        for (QAbstractButton* b : buttons)
            QCOMPARE(b->isEnabled(), enabled);
        // The once-a-second check keeps the verdict.
        frames(1.1);
        for (QAbstractButton* b : upgrade_buttons(screen))
            QCOMPARE(b->isEnabled(), enabled);
        // `block` must agree with the buttons, since the periodic check also runs on these cards
        // and could otherwise enable a button that the queue or vacation mode forbids.
        for (const Cards::Card& card : screen->cost_refs)
            QCOMPARE(card->block, !enabled);

        // Cancelling stays possible whatever blocks new orders.
        auto* cancel = screen->findChild<QAbstractButton*>("cancel_button");
        QVERIFY(cancel);
        QVERIFY(cancel->isEnabled());
    }

    void upgrade_button_waits_for_the_stock()
    {
        Json state = planet_state(0, 40);
        state["production"]["ore"] = 3600; // one ore a second
        show_with(state);
        QAbstractButton* b = button_of(screen, "oreMine");
        QVERIFY(!b->isEnabled());
        // Stock after 61 s is 40 + 61 = 101, just above the cost of 100. No new state is applied,
        // so the button has to be enabled by the screen's own estimate; 1.1 s of frames covers one
        // run of the once-a-second check.
        TestEnv::set_now(TestEnv::now() + 61);
        frames(1.1);
        QVERIFY(b->isEnabled());
    }

    // The wording depends on the gap between the levels: next = level + 1 is a plain upgrade, a
    // larger next means levels are already queued. From level 3, next 4 gives "Ausbauen auf 4" and
    // next 5 gives "Einreihen: Stufe 5". Without nextLevel the screen falls back to level + 1, so
    // 8 gives 9.
    void action_text_tells_upgrade_from_queueing_data()
    {
        QTest::addColumn<int>("level");
        QTest::addColumn<QVariant>("next"); // invalid: no "nextLevel"
        QTest::addColumn<QString>("text");
        QTest::newRow("nothing queued") << 3 << QVariant(4) << "Ausbauen auf 4";
        QTest::newRow("one level queued") << 3 << QVariant(5) << "Einreihen: Stufe 5";
        QTest::newRow("two levels queued") << 3 << QVariant(6) << "Einreihen: Stufe 6";
        QTest::newRow("not built yet") << 0 << QVariant(1) << "Ausbauen auf 1";
        QTest::newRow("no nextLevel") << 8 << QVariant() << "Ausbauen auf 9";
    }
    void action_text_tells_upgrade_from_queueing()
    {
        QFETCH(int, level);
        QFETCH(QVariant, next);
        QFETCH(QString, text);
        Json state = planet_state();
        Json& mine = record_of(state, "siliconMine");
        mine["level"] = level;
        if (next.isValid())
            mine["nextLevel"] = next.toInt();
        else
            mine.erase("nextLevel");
        show_with(state);
        QCOMPARE(button_of(screen, "siliconMine")->text(), text);
        // The untouched ore mine serves as a control: the altered record must affect its own card
        // alone.
        QCOMPARE(button_of(screen, "oreMine")->text(), QStringLiteral("Ausbauen auf 4"));
    }

    void groups_show_the_station_first_only_with_one_data()
    {
        QTest::addColumn<bool>("station");
        QTest::addColumn<QStringList>("titles");
        const QStringList three = {"Rohstoffe & Energie", "Lager", "Einrichtungen"};
        QTest::newRow("no station") << false << three;
        QTest::newRow("station") << true << (QStringList{"Orbitalstation"} + three);
    }
    void groups_show_the_station_first_only_with_one()
    {
        QFETCH(bool, station);
        QFETCH(QStringList, titles);
        Json state = planet_state();
        if (station)
            state["station"] = {{"phalanxLevel", 1}, {"jumpGateLevel", 1}};
        show_with(state);
        QCOMPARE(section_titles(screen), titles);
        QCOMPARE(card_of(screen, "sensorPhalanx") != nullptr, station);
        QCOMPARE(card_of(screen, "jumpGate") != nullptr, station);
        // The station adds its two cards to the other 12. Their records are in the state in both
        // rows, so it is the station object that decides whether they appear.
        QCOMPARE(screen->cost_refs.size(), size_t(station ? 14 : 12));

        // Cards stand in the table's order, whatever order the record uses.
        std::reverse(state["buildings"].begin(), state["buildings"].end());
        Game::instance()._apply(state);
        QStringList order;
        for (const Cards::Card& card : screen->cost_refs)
            order << json::str(card->item, "type");
        QStringList expected;
        // The expected order is read from the same table the screen uses, leaving out the
        // station's group when there is none, so it follows later changes to the table.
        for (const Buildings::Group& g : Buildings::GROUPS())
            if (station || g.title != "Orbitalstation")
                for (const QString& t : g.types)
                    expected << t;
        QCOMPARE(order, expected);
    }

    void locked_building_has_requirements_and_no_button()
    {
        Json state = planet_state();
        // A non-empty "missing" list is what locks the card. `kind` selects the key prefix, R_ for
        // research and B_ for buildings, and the entries are joined in the order given.
        record_of(state, "fusionReactor")["missing"] = {
            {{"kind", "research"}, {"type", "energyTech"}, {"level", 3}},
            {{"kind", "building"}, {"type", "solarPlant"}, {"level", 5}},
            {{"kind", "building"}, {"type", "%1"}, {"level", 2}}}; // a placeholder stays text
        show_with(state);
        QWidget* card = card_of(screen, "fusionReactor");
        QVERIFY(card);
        QVERIFY(!card->findChild<QAbstractButton*>("card_button"));
        QCOMPARE(card->findChild<QLabel*>("card_requirements")->text(),
                 "Benötigt: " + tr_key("R_energyTech") + " 3, " + tr_key("B_solarPlant") + " 5, B_%1 2");
        // A locked card has no order to enable, so it stays out of the list the periodic check
        // walks: 12 - 1 = 11.
        QVERIFY(std::none_of(screen->cost_refs.begin(), screen->cost_refs.end(), [](const Cards::Card& c) {
            return json::str(c->item, "type") == "fusionReactor";
        }));
        QCOMPARE(screen->cost_refs.size(), size_t(11));
    }

    void types_the_list_lacks_get_no_card()
    {
        Json state = planet_state();
        Json kept = Json::array();
        // Dropping all three storage types empties the "Lager" group, while losing the bunker
        // leaves its group with other cards. This separates a missing card from a missing section.
        for (const Json& b : state["buildings"])
            if (b["type"] != "bunker" && b["type"] != "oreStorage" && b["type"] != "siliconStorage" &&
                b["type"] != "heliumStorage")
                kept.push_back(b);
        kept.push_back({{"type", "allianceDepot"}, {"level", 1}}); // not a type of the groups
        state["buildings"] = kept;
        show_with(state);
        QVERIFY(!card_of(screen, "bunker"));
        QVERIFY(!card_of(screen, "allianceDepot"));
        QVERIFY(card_of(screen, "shipyard"));
        // A group left without cards is not shown as an empty heading.
        QCOMPARE(section_titles(screen), QStringList({"Rohstoffe & Energie", "Einrichtungen"}));
    }

    void upgrade_sends_the_order_and_a_refusal_changes_nothing()
    {
        const QString path = Buildings::upgrade_path(PLANET, "heliumExtractor");
        QCOMPARE(path, QStringLiteral("/api/planets/7/buildings/heliumExtractor/upgrade"));
        server->route("POST", path,
                      {409, R"({"message":"Nicht genug Rohstoffe für diesen Ausbau.","serverTime":"x"})"});
        show_with(planet_state());
        // The spies are created after show_with, so signals from applying the first state are not
        // counted.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QSignalSpy changed(&Game::instance(), &Game::changed);
        QWidget* before = card_of(screen, "heliumExtractor");

        button_of(screen, "heliumExtractor")->click();
        // The request travels through the event loop, so QTRY_COMPARE keeps it running until the
        // order has arrived. Waiting for the toast then ensures the reply was handled before the
        // checks that nothing changed.
        QTRY_COMPARE(server->count("POST", path), 1);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Nicht genug Rohstoffe für diesen Ausbau."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        QCOMPARE(server->requests.last().body.trimmed(), QByteArray("{}"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(card_of(screen, "heliumExtractor"), before); // not rebuilt
    }

    void cancel_is_sent_only_once_confirmed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<int>("sent");
        QTest::newRow("declined") << "Abbrechen" << 0;
        QTest::newRow("confirmed") << "Abbrechen bestätigen" << 1;
    }
    void cancel_is_sent_only_once_confirmed()
    {
        QFETCH(QString, answer);
        QFETCH(int, sent);
        const QString path = Buildings::cancel_path(PLANET);
        // The reply to a cancel is a complete planet state, here with one job instead of two. The
        // test does not apply it; the drop from two rows to one shows that the client took it from
        // the answer.
        Json after = planet_state(1);
        server->route("POST", path, {200, QByteArray::fromStdString(after.dump())});
        show_with(planet_state(2));
        QSignalSpy toasts(&Game::instance(), &Game::toast);

        screen->findChild<QAbstractButton*>("cancel_button")->click();
        QWidget* layer = Overlay::instance().top_sheet();
        QVERIFY(layer);
        bool asked = false;
        for (QLabel* l : layer->findChildren<QLabel*>())
            asked |= l->text() ==
                     "Den zuletzt eingereihten Bauauftrag abbrechen? Du bekommst alle Rohstoffe zurück.";
        QVERIFY(asked);
        frames(0.5);
        // Both answers begin with "Abbrechen", so the button is looked up by its full text: the
        // short one declines, the longer one confirms.
        QAbstractButton* choice = sheet_button(answer);
        QVERIFY(choice);
        choice->click();
        frames(0.5);

        if (sent) {
            QTRY_COMPARE(server->count("POST", path), 1);
            QTRY_COMPARE(toasts.size(), 1);
            QCOMPARE(toasts[0][0].toString(), QStringLiteral("Auftrag abgebrochen"));
            QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
            QTRY_COMPARE(screen->progress_refs.size(), size_t(1));
        } else {
            // A request that should not happen cannot be waited for with QTRY_COMPARE. Settling
            // first gives a wrongly sent one the chance to show up before the counts are checked.
            QVERIFY(TestEnv::settle());
            QCOMPARE(server->requests.size(), 0);
            QCOMPARE(toasts.size(), 0);
            QCOMPARE(screen->progress_refs.size(), size_t(2));
        }
    }

    void tech_tree_button_asks_for_the_tree()
    {
        show_with(planet_state());
        QSignalSpy opened(&Game::instance(), &Game::open_screen);
        screen->findChild<QAbstractButton*>("techtree_button")->click();
        // The signal is emitted during the click itself, so no waiting is needed. The screen just
        // names its target and leaves the opening to whoever listens to Game.
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QStringLiteral("techtree"));
    }

    void fixtures_build_without_harm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("sections");
        QTest::newRow("full") << "planet_full.json" << 4;
        QTest::newRow("hostile") << "planet_hostile.json" << 0;
        QTest::newRow("minimal") << "planet_minimal.json" << 0;
    }
    void fixtures_build_without_harm()
    {
        QFETCH(QString, file);
        QFETCH(int, sections);
        const Json state = fixture(file);
        // Confirms that the fixture passes the planet state check, so that an empty screen cannot
        // be explained by a state of the wrong shape.
        QVERIFY(PlanetState::is_planet_state(state));
        show_with(state);
        QVERIFY(screen->findChild<QWidget*>("header"));
        if (sections >= 0)
            QCOMPARE(section_titles(screen).size(), sections);
        // QLabel guesses the format by default and would render markup found in a name. Plain text
        // makes such input appear literally, so every label is checked, whatever its source.
        for (QLabel* l : screen->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // Runs the periodic check at least once on this data, since odd values could also cause
        // trouble after the screen is built.
        frames(1.1);
    }

    void full_fixture_with_a_full_queue_blocks_every_card()
    {
        show_with(fixture("planet_full.json"));
        QCOMPARE(screen->progress_refs.size(), size_t(5));
        QVERIFY(!card_of(screen, "bunker")); // the record lacks it
        QVERIFY(!card_of(screen, "naniteFactory")); // not a type of the groups
        QVERIFY(card_of(screen, "sensorPhalanx"));
        // Guards the loop below, which would pass without testing anything if no button existed.
        QVERIFY(!upgrade_buttons(screen).isEmpty());
        for (QAbstractButton* b : upgrade_buttons(screen))
            QVERIFY(!b->isEnabled());
        // Blocking and wording are independent: both buttons are disabled, yet the ore mine offers
        // to queue a further level while the shipyard, with nothing queued, keeps the plain
        // upgrade text.
        QCOMPARE(button_of(screen, "oreMine")->text(), QStringLiteral("Einreihen: Stufe 21"));
        QCOMPARE(button_of(screen, "shipyard")->text(), QStringLiteral("Ausbauen auf 9"));
    }
};

// Supplies main with an application object, which the widgets need. The moc output is included
// below because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(BuildingsTest)
#include "buildings_test.moc"
