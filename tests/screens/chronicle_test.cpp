// The chronicle screen against a scripted server: day headings with one grid
// per day, "Ältere laden" after a full page only, paging back through a
// server that pages by position (no entry twice, none lost, also where a
// page ends in the middle of a day), a failed older page, answers after
// leaving, and hostile entries.

#include "base/format.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/community/chronicle.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/icon_view.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <memory>

namespace {

// The path of the first page. Older pages use the same path with a "before" query, which the
// server counts as a route of its own.
const QString LIST = QStringLiteral("/api/chronicle");
constexpr double HOUR = 3600.0;
constexpr double DAY = 86400.0;

// Today's local midnight (UTC offset fixed at 0 in the tests).
double midnight() { return std::floor(TestEnv::now() / DAY) * DAY; }

std::string iso(double t)
{
    return QDateTime::fromSecsSinceEpoch(qint64(t), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// The text carries the id, so entries can be told apart on the screen. Tests that need odd fields
// overwrite them or write the JSON by hand.
Json entry(int64_t id, double at, const char* kind = "combat")
{
    return Json{{"id", id}, {"kind", kind}, {"text", "Eintrag " + std::to_string(id)}, {"at", iso(at)}};
}

ScriptedServer::Reply page_reply(const Json& entries) { return {200, json::dump(Json{{"entries", entries}})}; }

// `n` entries a minute apart, newest first, ending at `newest`.
Json minutes_back(int n, double newest, int64_t first_id = 1)
{
    // Ids rise as the times go back: with first_id 1 and n = 40 the newest entry is 1 and the
    // oldest 40. The next older page is therefore asked for with before=40.
    Json out = Json::array();
    for (int i = 0; i < n; ++i)
        out.push_back(entry(first_id + i, newest - 60.0 * i));
    return out;
}

// What the column shows, top to bottom: a heading's text, or the number of
// rows in the grid under it.
struct Day {
    QString heading;
    int rows = 0;
};
// Reads the result from the layout rather than from the entries, so it checks what was really
// built. Rows are added to the heading last seen.
QList<Day> days_of(const ChronicleScreen* screen)
{
    QList<Day> out;
    QLayout* column = screen->col->layout();
    for (int i = 0; i < column->count(); ++i) {
        QWidget* w = column->itemAt(i)->widget();
        // Spacers and nested layouts have no widget and count for nothing.
        if (!w)
            continue;
        if (w->objectName() == QLatin1String("chronicle_day"))
            out.push_back({qobject_cast<QLabel*>(w)->text(), 0});
        else if (auto* grid = qobject_cast<QGridLayout*>(w->layout()); grid && !out.isEmpty())
            out.back().rows += grid->count();
    }
    return out;
}

QStringList headings(const QList<Day>& days)
{
    QStringList out;
    for (const Day& d : days)
        out << d.heading;
    return out;
}

QList<int> rows(const QList<Day>& days)
{
    QList<int> out;
    for (const Day& d : days)
        out << d.rows;
    return out;
}

// Null when no button is offered. Looked up afresh at each call, since a rebuild may replace the
// button.
QAbstractButton* older_button(const QWidget* screen)
{
    return screen->findChild<QAbstractButton*>("chronicle_older");
}

// The ids of the rows in the order shown.
QList<int64_t> shown_ids(const ChronicleScreen* screen)
{
    QList<int64_t> out;
    for (const Json& e : screen->entries())
        out << json::integer(e, "id");
    return out;
}

} // namespace

class ChronicleTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    // The window owns the screen. The QPointer turns null when the screen is deleted, so a test
    // can delete it early without leaving a dangling pointer.
    QPointer<ChronicleScreen> screen;

    // start() sends the first request, so the route must be set before this is called. The answer
    // arrives only once the event loop runs.
    void open()
    {
        screen = new ChronicleScreen(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
    }
    // Works only for entries that the screen keeps in full: it waits until as many are held as
    // were sent, which dropped or cut entries would never reach.
    void show_with(const Json& entries)
    {
        server->route("GET", LIST, page_reply(entries));
        open();
        QTRY_COMPARE(server->count("GET", LIST), 1);
        QTRY_COMPARE(screen->entries().size(), size_t(entries.size()));
        // Lets posted events run, such as layout requests and deferred deletes, before a test
        // looks at the widgets.
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        // Day headings depend on local midnight. A fixed offset of 0 makes them the same on any
        // machine.
        Ui::set_utc_offset_for_tests(0);
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        // The server must be answering before a screen opens, as the screen asks for its list at
        // once.
        QVERIFY(TestEnv::serve_api(*server));
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window goes first and takes the screen with it, so no screen outlives the server it
        // talks to. The UTC offset is global and has to be given back for other code.
        TestEnv::close_window(window);
        server.reset();
        Ui::clear_utc_offset_for_tests();
    }

    void before_the_answer_and_with_no_entries_the_universe_is_still()
    {
        ScriptedServer::Reply empty = page_reply(Json::array());
        // A held reply is kept back until release(), which freezes the screen between request and
        // answer.
        empty.hold = true;
        server->route("GET", LIST, empty);
        open();
        QTRY_COMPARE(server->held(), 1);
        QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("Chronik"));
        QCOMPARE(screen->findChild<QLabel*>("header_subtitle")->text(),
                 QStringLiteral("Was im Universum passiert – Kämpfe, Kolonien, Allianzen, Ereignisse."));
        // Step 0 looks at the screen while the answer is held, step 1 after an empty list has
        // arrived. Both must show the same.
        for (int step = 0; step < 2; ++step) {
            auto* still = screen->findChild<Ui::Label*>("chronicle_empty");
            QVERIFY(still);
            QCOMPARE(still->text(), QStringLiteral("Noch ist es still im All."));
            QCOMPARE(still->colour(), Ui::MUTED);
            QVERIFY(!older_button(screen));
            QVERIFY(days_of(screen).isEmpty());
            if (step == 0) {
                server->release(0);
                QVERIFY(TestEnv::settle());
            }
        }
    }

    void older_pages_are_offered_after_a_full_page_only_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("more");
        // A full page is 40 entries. Exactly 40 already offers more, because the screen can't tell
        // whether the server had another one.
        QTest::newRow("39") << 39 << false;
        QTest::newRow("40") << 40 << true;
        QTest::newRow("41") << 41 << true;
    }
    void older_pages_are_offered_after_a_full_page_only()
    {
        QFETCH(int, count);
        QFETCH(bool, more);
        show_with(minutes_back(count, TestEnv::now()));
        QCOMPARE(screen->more(), more);
        QCOMPARE(older_button(screen) != nullptr, more);
        if (!more)
            return;
        auto* button = qobject_cast<Ui::Button*>(older_button(screen));
        QCOMPARE(button->text(), QStringLiteral("Ältere laden"));
        // The ids run from 1 to `count`, so `count` is the oldest entry and the one to ask before.
        QVERIFY(button->button_style() == Ui::button_style("ghost"));
        // The last page, short: the button goes for the rest of the visit.
        const QString older = ChronicleScreen::list_path(count);
        QCOMPARE(older, QStringLiteral("/api/chronicle?before=%1").arg(count));
        // Continues the series without a gap: the next id, and a time one minute before the oldest
        // entry shown. 39 entries are one short of a full page.
        server->route("GET", older, page_reply(minutes_back(39, TestEnv::now() - 60.0 * count, count + 1)));
        button->click();
        QTRY_COMPARE(screen->entries().size(), size_t(count + 39));
        QVERIFY(!screen->more());
        // The button may go a little later than the entries arrive, so this waits for it.
        QTRY_VERIFY(!older_button(screen));
        // A rebuild must take the end of the list from the screen's state and not bring the button
        // back.
        screen->rebuild();
        QVERIFY(!older_button(screen));
    }

    void entries_are_grouped_under_one_heading_per_run_of_a_day_data()
    {
        QTest::addColumn<QList<double>>("ago"); // seconds before now, newest first
        QTest::addColumn<QStringList>("heads");
        // Seconds since midnight, not a date: the remainder is 28800, which is 08:00. An age of
        // now - 1 is thus 00:00:01 today, and now + 1 is 23:59:59 yesterday.
        QTest::addColumn<QList<int>>("per_day");
        // "now" is 08:00 UTC on 15.01.
        const double now = 1'800'000'000.0 - std::floor(1'800'000'000.0 / DAY) * DAY;
        QTest::newRow("today, yesterday, earlier")
            << QList<double>{60, now - 1, now + 1, now + 2 * HOUR, 3 * DAY}
            << QStringList{"Heute", "Gestern", "12.01."} << QList<int>{2, 2, 1};
        // These ages are out of order on purpose. A heading is set whenever the day changes from
        // one entry to the next, so a day that returns gets a second heading instead of being
        // merged.
        QTest::newRow("a day again after another")
            << QList<double>{60, DAY, 120}
            << QStringList{"Heute", "Gestern", "Heute"} << QList<int>{1, 1, 1};
        QTest::newRow("an earlier day twice")
            << QList<double>{3 * DAY, 4 * DAY, 3 * DAY + 60}
            << QStringList{"12.01.", "11.01.", "12.01."} << QList<int>{1, 1, 1};
    }
    void entries_are_grouped_under_one_heading_per_run_of_a_day()
    {
        QFETCH(QList<double>, ago);
        QFETCH(QStringList, heads);
        QFETCH(QList<int>, per_day);
        // The data rows have the clock's time written into them. If the test clock is ever
        // changed, this fails first and shows why.
        QCOMPARE(Ui::date_time(TestEnv::now()), QStringLiteral("15.01. 08:00"));
        Json entries = Json::array();
        for (int i = 0; i < ago.size(); ++i)
            entries.push_back(entry(i + 1, TestEnv::now() - ago[i]));
        show_with(entries);
        const QList<Day> days = days_of(screen);
        QCOMPARE(headings(days), heads);
        QCOMPARE(rows(days), per_day);
        for (Ui::Label* head : screen->findChildren<Ui::Label*>("chronicle_day"))
            QCOMPARE(head->colour(), Ui::lightened(Ui::ACCENT, 0.35));
        QCOMPARE(screen->findChildren<QWidget*>("chronicle_row").size(), ago.size());
    }

    void a_row_shows_the_kinds_icon_the_text_and_the_time()
    {
        // 7 hours and 5 minutes after midnight must read "07:05 Uhr". The kind is one the screen
        // doesn't know, so the row falls back to the star icon.
        Json unknown = entry(1, midnight() + 7 * HOUR + 5 * 60, "<b>neu</b>");
        unknown["text"] = "<i>Flotte</i> zerstört";
        show_with(Json::array({unknown, entry(2, midnight() + 60, "colony")}));
        QList<QWidget*> found = screen->findChildren<QWidget*>("chronicle_row");
        QCOMPARE(found.size(), 2);
        QStringList icons, texts;
        for (QWidget* row : found) {
            icons << row->findChild<Ui::IconView*>()->icon_name();
            for (QLabel* l : row->findChildren<QLabel*>()) {
                // With automatic format detection a QLabel would render the <i> tags. Plain text
                // shows them as they were sent.
                QCOMPARE(l->textFormat(), Qt::PlainText);
                texts << l->text();
            }
        }
        // Sorted, so the check doesn't depend on the order in which findChildren returns the rows.
        icons.sort();
        QCOMPARE(icons, (QStringList{"colonyShip", "nav_star"}));
        QVERIFY(texts.contains("<i>Flotte</i> zerstört"));
        QVERIFY(texts.contains("07:05 Uhr"));
        QVERIFY(texts.contains("00:01 Uhr"));
    }

    void paging_back_across_midnight_shows_every_entry_once()
    {
        // 100 entries, one every 10 minutes back from now (08:00), so pages
        // end inside a day and the days change inside pages. The server
        // pages by position after the named entry, as the real one does.
        std::vector<Json> all;
        // One step is 600 * 4 seconds, or 40 minutes, so the 100 entries reach back 66 hours. The
        // ids fall by 7, from 1000 to 307, so neighbouring entries don't have neighbouring ids.
        for (int i = 0; i < 100; ++i)
            all.push_back(entry(1000 - i * 7, TestEnv::now() - 600.0 * i * 4));
        server->set_handler([&all](const ScriptedServer::Request& r) {
            const QUrlQuery query(r.path.section('?', 1));
            size_t from = 0;
            // Finds the named entry and starts one behind it, so it isn't sent again. For an
            // unknown id `from` ends beyond the list and the page is empty.
            if (query.hasQueryItem("before")) {
                const int64_t before = query.queryItemValue("before").toLongLong();
                while (from < all.size() && json::integer(all[from], "id") != before)
                    ++from;
                ++from;
            }
            Json page = Json::array();
            for (size_t i = from; i < all.size() && page.size() < ChronicleScreen::PAGE; ++i)
                page.push_back(all[i]);
            return page_reply(page);
        });
        open();
        QTRY_COMPARE(screen->entries().size(), size_t(40));
        older_button(screen)->click();
        QTRY_COMPARE(screen->entries().size(), size_t(80));
        // The oldest of the first 80 entries loaded so far is not what was asked for: this request
        // was sent with 40 shown, so it names entry 39, with id 1000 - 273 = 727.
        QCOMPARE(server->requests.last().path, QStringLiteral("/api/chronicle?before=%1").arg(1000 - 39 * 7));
        // The button is disabled while a page loads, and click() does nothing on a disabled
        // button, so the test has to wait for it.
        QTRY_VERIFY(older_button(screen) && older_button(screen)->isEnabled());
        older_button(screen)->click();
        QTRY_COMPARE(screen->entries().size(), size_t(100));
        // The third page has only 20 entries, which ends the paging.
        QTRY_VERIFY(!older_button(screen));

        QList<int64_t> expected;
        for (const Json& e : all)
            expected << json::integer(e, "id");
        // Comparing the whole list catches an entry that is lost, doubled or out of place, which
        // the sizes alone would not.
        QCOMPARE(shown_ids(screen), expected);
        // 40 minutes apart from 08:00 back: 13 entries today, then 36 a day.
        const QList<Day> days = days_of(screen);
        QCOMPARE(headings(days), (QStringList{"Heute", "Gestern", "13.01.", "12.01."}));
        // 08:00 back to 00:00 in steps of 40 minutes is 12 steps, so 13 entries with both ends.
        // Then 36 a day, and 100 - 13 - 36 - 36 = 15 remain. The pages end at 40 and 80, inside
        // the second and third day, whose grids must still come out whole.
        QCOMPARE(rows(days), (QList<int>{13, 36, 36, 15}));
    }

    void a_press_while_a_page_is_on_its_way_asks_once()
    {
        show_with(minutes_back(40, TestEnv::now()));
        ScriptedServer::Reply older = page_reply(minutes_back(10, TestEnv::now() - 3 * HOUR, 41));
        older.hold = true;
        server->route("GET", ChronicleScreen::list_path(40), older);
        older_button(screen)->click();
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(!older_button(screen)->isEnabled());
        // Calls the method directly, past the disabled button, so the screen itself must refuse a
        // second request. The rebuild after it must keep the button disabled too.
        screen->load_older();
        screen->rebuild();
        QVERIFY(!older_button(screen)->isEnabled());
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("GET", ChronicleScreen::list_path(40)), 1);
        server->release(0);
        QTRY_COMPARE(screen->entries().size(), size_t(50));
        // A second answer would have added entry 41 twice.
        QCOMPARE(shown_ids(screen).count(41), 1);
    }

    void a_failed_older_page_toasts_and_keeps_the_button()
    {
        show_with(minutes_back(40, TestEnv::now()));
        const QString older = ChronicleScreen::list_path(40);
        server->route("GET", older, {503, R"({"message":"Die Chronik ist gerade nicht erreichbar."})"});
        // The spy has to exist before the press, or a toast could be missed.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        older_button(screen)->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Die Chronik ist gerade nicht erreichbar."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        QCOMPARE(screen->entries().size(), size_t(40));
        // A failure says nothing about the end of the list, so the offer stays and the same page
        // can be asked for again.
        QVERIFY(screen->more());
        QTRY_VERIFY(older_button(screen) && older_button(screen)->isEnabled());

        // Trying again works.
        server->route("GET", older, page_reply(minutes_back(5, TestEnv::now() - 3 * HOUR, 41)));
        older_button(screen)->click();
        QTRY_COMPARE(screen->entries().size(), size_t(45));
        // Still the one toast from the failure: the successful retry adds none.
        QCOMPARE(toasts.size(), 1);
        QTRY_VERIFY(!older_button(screen));
    }

    void answers_after_leaving_are_dropped_data()
    {
        QTest::addColumn<bool>("older");
        QTest::newRow("first page") << false;
        QTest::newRow("older page") << true;
    }
    void answers_after_leaving_are_dropped()
    {
        QFETCH(bool, older);
        ScriptedServer::Reply late = page_reply(minutes_back(40, TestEnv::now()));
        if (older) {
            show_with(minutes_back(40, TestEnv::now()));
            // The older page fails on purpose: a failure normally shows a toast, so silence proves
            // that the late answer was dropped.
            late = {500, R"({"message":"Kaputt"})"};
            late.hold = true;
            server->route("GET", ChronicleScreen::list_path(40), late);
            older_button(screen)->click();
        } else {
            late.hold = true;
            server->route("GET", LIST, late);
            open();
        }
        QTRY_COMPARE(server->held(), 1);
        // Deleting the screen while its request is open stands for leaving it. The callback for
        // the answer must not touch the deleted object.
        delete screen.data();
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        server->release(0);
        QVERIFY(TestEnv::settle());
        QVERIFY(!screen);
        QCOMPARE(toasts.size(), 0);
    }

    void hostile_entries_give_a_plain_screen()
    {
        // The first four items aren't objects and are dropped. The last two are objects with wrong
        // or missing fields, and they stay as rows with fallback values.
        Json entries = Json::array({nullptr, 7, "x", Json::array({1}),
                                    {{"id", "neun"}, {"kind", 5}, {"text", {{"a", 1}}}, {"at", "gestern"}},
                                    {{"id", 1e300}, {"text", "<script>alert(1)</script>"}, {"at", 12}}});
        server->route("GET", LIST, {200, json::dump(Json{{"entries", entries}, {"extra", true}})});
        open();
        QTRY_COMPARE(screen->entries().size(), size_t(2));
        // Six items came, fewer than a page: nothing older.
        QVERIFY(!screen->more());
        QCOMPARE(screen->findChildren<QWidget*>("chronicle_row").size(), 2);
        // A kind that is a number and a kind that is missing both end at the star icon.
        for (QWidget* row : screen->findChildren<QWidget*>("chronicle_row"))
            QCOMPARE(row->findChild<Ui::IconView*>()->icon_name(), QStringLiteral("nav_star"));
        for (const QLabel* l : screen->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // A string in place of the list is treated like an empty list, so the screen shows its
        // empty text.
        server->route("GET", LIST, {200, R"({"entries":"viele"})"});
        auto* again = new ChronicleScreen(window.get());
        again->start();
        // The server counts across both screens: one request from the first, one from the second.
        QTRY_COMPARE(server->count("GET", LIST), 2);
        QVERIFY(TestEnv::settle());
        QVERIFY(again->findChild<QLabel*>("chronicle_empty"));
    }

    void a_flood_in_one_answer_is_cut()
    {
        Json entries = Json::array();
        // The ids are all different, so the cut below comes from the limit and not from dropping
        // duplicates.
        for (int i = 0; i < 5000; ++i)
            entries.push_back({{"id", 10000 - i}, {"kind", "combat"}, {"text", "Ereignis"}, {"at", "2027-01-15T08:00:00Z"}});
        server->route("GET", LIST, {200, json::dump(Json{{"entries", entries}})});
        open();
        QTRY_COMPARE(screen->entries().size(), ChronicleScreen::MAX_PER_ANSWER);
        // Although the answer was cut, it was more than a full page, so older entries are still
        // offered.
        QVERIFY(screen->more());
    }
};

QTEST_MAIN(ChronicleTest)
#include "chronicle_test.moc"
