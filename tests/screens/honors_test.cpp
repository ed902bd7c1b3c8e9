// The honors screen against a scripted server: the profile loaded before the
// hall of fame, a failed profile (a toast, then only header and tabs) and a
// failed hall of fame (silent); achievements earned first with their day,
// month and universe, progress bars bounded; the style tab's text when
// nothing is earned, its preview and choices, saves with exactly one key, a
// refusal that keeps the old choice, one save at a time; the records open
// without a holder, collectors and podium colours; hostile records.

#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/community/honors.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The same path serves the load (GET) and the saves (POST), so requests are told apart by method
// as well as path.
const QString PROFILE = QStringLiteral("/api/profile");
const QString HALL = QStringLiteral("/api/halloffame");

// QCOMPARE cannot print a Json value.
#define same_json(actual, ...)                                                                         \
    do {                                                                                              \
        const Json a_ = (actual), e_ = __VA_ARGS__;                                                   \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));      \
    } while (false)

// The smallest state the tests apply before a screen opens. The player's name matters later: the
// style tab's preview shows it, and the profile records built below carry no name.
Json state()
{
    return Json{{"serverTime", "2027-03-10T12:00:00Z"},
                {"planet", {{"id", 7}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"player", {{"name", "Ruhmreich"}}}};
}

// A null universe has to be passed explicitly, since leaving the argument out gives "Andromeda".
// Progress is null, and the screen is expected to draw no bar for that.
Json earned(const char* name, const char* emblem, const char* title, const char* at, Json universe = "Andromeda")
{
    return Json{{"name", name},       {"description", "Geschafft."}, {"emblem", emblem}, {"title", title},
                {"earned", true},     {"earnedAt", at},               {"universe", universe}, {"progress", nullptr}};
}

// The default progress of 3 out of 10 is what the achievement test later reads as "3 / 10". The
// progress rows pass their own value here, including null and a bare number.
Json locked(const char* name, Json progress = {{"value", 3}, {"goal", 10}})
{
    return Json{{"name", name},    {"description", "Noch nicht."}, {"emblem", "battleship"}, {"title", "Veteran"},
                {"earned", false}, {"earnedAt", nullptr},          {"universe", nullptr},    {"progress", progress}};
}

// A null emblem or title means nothing is worn. The emblem and title are independent of the
// achievements, so a test can have a player wear something the list does not show as earned.
Json profile(Json achievements, Json emblem = nullptr, Json title = nullptr)
{
    return Json{{"achievements", std::move(achievements)}, {"emblem", std::move(emblem)}, {"title", std::move(title)}};
}

// Two earned (in the order "Siedler", "Aufsteiger"), one locked listed first.
Json two_earned(Json emblem = nullptr, Json title = nullptr)
{
    // The order is chosen to catch wrong sorting. The locked entry comes first, so the screen has
    // to move it behind the earned ones. Of the earned two, "Siedler" has the later date and the
    // later name in the alphabet, so sorting by oldest date or by name would swap them.
    // "Aufsteiger" has no universe, which covers the shorter line.
    return profile(Json::array({locked("Veteran"), earned("Siedler", "colonyShip", "Siedler", "2027-03-05T21:07:00Z"),
                                earned("Aufsteiger", "nav_star", "Aufsteiger", "2027-02-01T08:00:00Z", nullptr)}),
                   std::move(emblem), std::move(title));
}

// The total of 11 is independent of the profile's list, so a collector's "9 / 11" can only come
// from this record and not from counting the three achievements of the profile.
Json hall(Json records = Json::array(), Json collectors = Json::array(), Json seasons = Json::array())
{
    return Json{{"records", std::move(records)},
                {"collectors", std::move(collectors)},
                {"totalAchievements", 11},
                {"seasons", std::move(seasons)}};
}

// Pairs a status with the serialised body. The reply goes out without being held; tests that need
// to control the moment of an answer set hold themselves.
ScriptedServer::Reply reply(const Json& body, int status = 200) { return {status, json::dump(body)}; }

// Searches the whole subtree, not just direct children. A null QString as the name matches labels
// of any name, which the record test uses to collect the texts of a whole panel.
QStringList texts_of(const QWidget* root, const QString& name)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>(name))
        out << l->text();
    return out;
}

// Anything other than Qt::PlainText counts, including Qt::AutoText. AutoText is QLabel's default
// and would render a name such as "<b>Fett</b>" as markup, so a label whose format was never set
// is reported too.
QStringList rich_labels(const QWidget* root)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->textFormat() != Qt::PlainText)
            out << l->text();
    return out;
}

} // namespace

// Each test slot runs between init() and cleanup() with its own window and its own scripted
// server. A test sets routes first, then opens the screen with open() or show_with(), and then
// reads widgets by object name or looks at the requests the server recorded. Answers arrive
// through the event loop, so results that depend on one are awaited with the QTRY macros or after
// TestEnv::settle().
class HonorsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Besides answering, it keeps the received requests in order, which is how the tests prove
    // that something was sent once, alone or not at all.
    std::unique_ptr<ScriptedServer> server;
    // The window is the screen's parent and owner, so this only watches. It turns null when the
    // screen is deleted, and some tests delete the screen themselves in the middle of a run.
    QPointer<HonorsScreen> screen;

    // Routes have to be in place before this is called, because start() sets the loading off. The
    // previous screen is not deleted here; a test that opens a second one deletes the first
    // beforehand.
    void open()
    {
        screen = new HonorsScreen(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
    }
    // Shown with both records answered and taken.
    void show_with(const Json& profile_record, const Json& hall_record = hall())
    {
        // Setting the routes anew on each call lets a test show the screen a second time with
        // other records.
        server->route("GET", PROFILE, reply(profile_record));
        server->route("GET", HALL, reply(hall_record));
        open();
        // The two records arrive one after the other, so both are awaited. Waiting for the profile
        // alone would let a test look at the hall tab too early.
        QTRY_VERIFY(screen->profile().has_value() && screen->hall().has_value());
        // Lets work that the answers left in the event loop run before the caller looks at the
        // widgets.
        QCoreApplication::processEvents();
    }
    // The object names of what the column holds, top to bottom.
    QStringList column() const
    {
        QStringList out;
        // Walks the layout rather than the child list, since only the layout gives the order on
        // screen. Items without a widget, such as stretches, return null from widget() and are
        // skipped.
        QLayout* list = screen->col->layout();
        for (int i = 0; i < list->count(); ++i)
            if (QWidget* w = list->itemAt(i)->widget())
                out << w->objectName();
        return out;
    }
    // The bodies in order of arrival. A POST whose answer is still held is included, so the count
    // shows what was sent and not what was answered.
    QList<Json> posts() const
    {
        QList<Json> out;
        for (const auto& r : server->requests)
            if (r.method == "POST" && r.path == PROFILE)
                out << json::parse(r.body);
        return out;
    }
    // The kind is both the object name to search for and the key to the property compared:
    // "emblem_choice" reads "emblem", any other kind reads "title". An empty value finds the
    // choice for wearing nothing, because Qt treats null and empty strings as equal. With
    // duplicates the first match wins. Without a match the result is null, and callers click it
    // directly, so they must ask for a choice that exists.
    QAbstractButton* choice(const char* kind, const QString& value) const
    {
        // The comparison below goes through QByteArray so that the text is compared and not the
        // two char pointers.
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>(QString::fromLatin1(kind)))
            if (b->property(kind == QByteArray("emblem_choice") ? "emblem" : "title").toString() == value)
                return b;
        return nullptr;
    }
    // The values of the selected choices of a kind ("" for "kein" / "ohne Titel").
    QStringList selected(const char* kind) const
    {
        // A list rather than a single value, so that a test also notices when nothing is selected
        // or when several choices are at once.
        QStringList out;
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>(QString::fromLatin1(kind)))
            if (b->property("selected").toBool())
                out << b->property(kind == QByteArray("emblem_choice") ? "emblem" : "title").toString();
        return out;
    }
    // Ties the "selected" property to what the player sees. Without this, the tests that read only
    // the property would pass even if the buttons were drawn wrongly.
    void check_looks()
    {
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>("emblem_choice")) {
            const Ui::Box& box = static_cast<Ui::Button*>(b)->button_style().normal;
            const bool on = b->property("selected").toBool();
            QCOMPARE(box.border, on ? Ui::WARN : Ui::BORDER);
            QCOMPARE(box.border_width, on ? 3.0 : 1.0);
            // The size is the same for both states: the border growing from 1 to 3 must not make
            // the selected button larger and shift its neighbours.
            QCOMPARE(b->size(), QSize(100, 100));
        }
        // Titles are told apart by the whole button style, "primary" against "ghost", and not by
        // the border as the emblems are.
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>("title_choice"))
            QVERIFY(static_cast<Ui::Button*>(b)->button_style()
                    == Ui::button_style(b->property("selected").toBool() ? QStringLiteral("primary")
                                                                         : QStringLiteral("ghost")));
    }

private slots:
    // Qt Test runs this before each test slot, and does not run the slot if a check in here fails.
    void init()
    {
        TestEnv::reset_client();
        // Dates are shown in local time, so the offset is pinned. The "Siedler" time of 21:07 UTC
        // on 5 March would already be 00:07 on 6 March at an offset of three hours, and the
        // expected "05.03." would depend on the machine.
        Ui::set_utc_offset_for_tests(0);
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        Game::instance()._apply(state());
        window = TestEnv::overlay_window();
        window->show();
    }
    // Runs after each test, failed ones included. The window goes before the server, so that no
    // screen is left talking to a server that has been destroyed. The pinned offset outlives the
    // test object's members and has to be cleared by hand.
    void cleanup()
    {
        TestEnv::close_window(window);
        server.reset();
        Ui::clear_utc_offset_for_tests();
    }

    // ---- loading ---------------------------------------------------------------------

    void the_hall_of_fame_is_asked_for_once_the_profile_is_answered()
    {
        // The last value holds this answer back until release(), as the named member does for the
        // hall of fame below.
        server->route("GET", PROFILE, {200, json::dump(two_earned()), 0, true});
        ScriptedServer::Reply fame = reply(hall());
        fame.hold = true;
        server->route("GET", HALL, fame);
        open();
        QTRY_COMPARE(server->held(), 1);
        // Gives a premature second request time to arrive. Without this wait, a count of zero
        // would prove nothing about the order.
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("GET", HALL), 0);
        // Until the profile is there, the tabs and nothing more.
        QCOMPARE(texts_of(screen, "header_title"), QStringList{QStringLiteral("Ehrenhalle")});
        QVERIFY(screen->findChild<QAbstractButton*>("tab_style"));
        QVERIFY(!screen->findChild<QWidget*>("honors_summary"));

        // The index counts the answers held at that moment. Here it is the profile's; further down
        // the same index 0 means the hall of fame's, which is then the only one waiting.
        server->release(0);
        QTRY_COMPARE(server->count("GET", HALL), 1);
        // The summary appears while the hall of fame is still held, so the profile is drawn
        // without waiting for the second answer.
        QTRY_VERIFY(screen->findChild<QWidget*>("honors_summary"));
        // Left before the hall of fame came: its answer is dropped.
        delete screen.data();
        // The spy starts only after the screen is gone, so it catches just what the late answer
        // might set off.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        server->release(0);
        QVERIFY(TestEnv::settle());
        QCOMPARE(toasts.size(), 0);
    }

    void a_failed_profile_toasts_and_leaves_only_header_and_tabs()
    {
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        server->route("GET", PROFILE, reply(Json{{"message", "Die Ehrenhalle ist geschlossen."}}, 503));
        // The hall of fame answers with a real record on purpose. If its tab is empty below, that
        // comes from the failed profile and not from a lack of data.
        server->route("GET", HALL, reply(hall(Json::array({Json{{"label", "Rekord"}, {"value", 5}, {"name", "Vega"}}}))));
        open();
        QTRY_COMPARE(toasts.size(), 1);
        // The message in the error body is what the player reads; the second argument of the
        // signal is the kind of toast.
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Die Ehrenhalle ist geschlossen."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // A failed profile does not stop the second request: the hall of fame is still asked for
        // and taken in.
        QTRY_VERIFY(screen->hall().has_value());
        // The tab's name is the suffix of its button's object name, so clicking goes through the
        // real buttons rather than show_tab().
        for (const QString& tab : {HonorsScreen::ACHIEVEMENTS, HonorsScreen::STYLE, HonorsScreen::HALL}) {
            screen->findChild<QAbstractButton*>(QStringLiteral("tab_") + tab)->click();
            QCOMPARE(screen->tab(), tab);
            QCOMPARE(column(), (QStringList{QStringLiteral("header"), QStringLiteral("tab_row")}));
        }
        // Checked again after the tab changes, since redrawing a tab without a profile must not
        // repeat the toast.
        QCOMPARE(toasts.size(), 1);
    }

    void a_failed_hall_of_fame_is_silent_and_leaves_its_tab_empty()
    {
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        server->route("GET", PROFILE, reply(two_earned()));
        server->route("GET", HALL, reply(Json{{"message", "kaputt"}}, 500));
        open();
        QTRY_COMPARE(server->count("GET", HALL), 1);
        QTRY_VERIFY(screen->findChild<QWidget*>("achievement"));
        // A count of one only says that the request arrived. Settling lets the failed answer reach
        // the screen, without which the silence checked below could simply mean it was too early.
        QVERIFY(TestEnv::settle());
        screen->show_tab(HonorsScreen::HALL);
        QCOMPARE(column(), (QStringList{QStringLiteral("header"), QStringLiteral("tab_row")}));
        QCOMPARE(toasts.size(), 0);
    }

    // ---- achievements ------------------------------------------------------------------

    void earned_ones_come_first_with_day_month_and_universe()
    {
        show_with(two_earned());
        QCOMPARE(texts_of(screen, "honors_count"), QStringList{QStringLiteral("2 von 3 freigeschaltet")});
        // Two earned out of three listed. The share is taken from the profile's list and not from
        // the hall's total of 11.
        QCOMPARE(screen->findChild<Ui::ProgressBar*>("honors_bar")->value(), 2.0 / 3.0);
        QCOMPARE(screen->findChild<Ui::ProgressBar*>("honors_bar")->colour(), Ui::WARN);

        const QList<QWidget*> panels = screen->findChildren<QWidget*>("achievement");
        QCOMPARE(panels.size(), 3);
        QStringList order;
        QList<QWidget*> in_grid;
        // Panels are read through the layouts of the grids, because findChildren() follows the
        // object tree, which need not match the order on screen.
        for (QWidget* w : screen->findChildren<QWidget*>("grid"))
            for (int i = 0; i < w->layout()->count(); ++i)
                in_grid << w->layout()->itemAt(i)->widget();
        for (QWidget* w : in_grid)
            order << w->findChild<QLabel*>("achievement_name")->text();
        QCOMPARE(order, (QStringList{QStringLiteral("Siedler"), QStringLiteral("Aufsteiger"), QStringLiteral("Veteran")}));

        // 5 March: day and month, two digits each, no year and no time.
        QWidget* settler = in_grid[0];
        QCOMPARE(settler->findChild<QLabel*>("achievement_line")->text(),
                 QStringLiteral("Titel „Siedler“ · 05.03. in Andromeda"));
        // Without a universe the line ends after the day, with no dangling " in ".
        QCOMPARE(in_grid[1]->findChild<QLabel*>("achievement_line")->text(), QStringLiteral("Titel „Aufsteiger“ · 01.02."));
        QCOMPARE(static_cast<Ui::Label*>(settler->findChild<QLabel*>("achievement_name"))->colour(), Ui::WARN);
        QVERIFY(!settler->findChild<Ui::ProgressBar*>());
        // An invalid QColor means no tint, so an earned emblem keeps its own colours, while the
        // locked one below is dimmed.
        QVERIFY(settler->findChild<Ui::IconView*>("achievement_emblem")->tint() == QColor());

        QWidget* veteran = in_grid[2];
        QCOMPARE(static_cast<Ui::Label*>(veteran->findChild<QLabel*>("achievement_name"))->colour(), Ui::MUTED);
        QVERIFY(!veteran->findChild<QLabel*>("achievement_line"));
        QCOMPARE(veteran->findChild<Ui::IconView*>("achievement_emblem")->tint(), Ui::rgba(0.4, 0.4, 0.5, 0.6));
        QCOMPARE(veteran->findChild<QLabel*>("achievement_numbers")->text(), QStringLiteral("3 / 10"));
    }

    // A negative fill marks a row that expects no bar. Empty numbers only skip the text
    // comparison: the "huge" row has a bar whose fill is still checked.
    void progress_is_bounded_data()
    {
        QTest::addColumn<QByteArray>("progress");
        QTest::addColumn<double>("fill");
        QTest::addColumn<QString>("numbers"); // empty: no bar at all
        QTest::newRow("part way") << QByteArray(R"({"value":3,"goal":12})") << 0.25 << QStringLiteral("3 / 12");
        // 30 / 25 would be 1.2, and the bar stops at 1.0. The text below it is not bounded and
        // keeps the real 30.
        QTest::newRow("beyond the goal") << QByteArray(R"({"value":30,"goal":25})") << 1.0 << QStringLiteral("30 / 25");
        QTest::newRow("below zero") << QByteArray(R"({"value":-5,"goal":10})") << 0.0 << QStringLiteral("-5 / 10");
        QTest::newRow("goal of zero") << QByteArray(R"({"value":0,"goal":0})") << 0.0 << QStringLiteral("0 / 0");
        // Shows that the goal is raised to at least 1 before dividing: 0.5 / 1 gives 0.5, where
        // 0.5 / 0.5 would fill the bar. The same floor keeps the "goal of zero" row from dividing
        // by zero. The text cuts fractions off, hence "0 / 0".
        QTest::newRow("goal below one") << QByteArray(R"({"value":0.5,"goal":0.5})") << 0.5 << QStringLiteral("0 / 0");
        QTest::newRow("huge") << QByteArray(R"({"value":1e300,"goal":1e308})") << 1e-8 << QString();
        // An object without numbers still gets a bar, at zero. Only progress that is no object, as
        // in the two rows after this, gives none.
        QTest::newRow("missing numbers") << QByteArray("{}") << 0.0 << QStringLiteral("0 / 0");
        QTest::newRow("null") << QByteArray("null") << -1.0 << QString();
        QTest::newRow("a number") << QByteArray("7") << -1.0 << QString();
    }
    void progress_is_bounded()
    {
        QFETCH(QByteArray, progress);
        QFETCH(double, fill);
        QFETCH(QString, numbers);
        show_with(profile(Json::array({locked("Veteran", json::parse(progress))})));
        auto* bar = screen->findChild<Ui::ProgressBar*>("achievement_progress");
        // Compares presence with expectation in both directions, so a bar too many fails as well
        // as a missing one.
        QCOMPARE(bar != nullptr, fill >= 0);
        if (!bar)
            return;
        QVERIFY2(std::abs(bar->value() - fill) < 1e-6, qPrintable(QString::number(bar->value())));
        QCOMPARE(bar->colour(), Ui::ACCENT);
        if (!numbers.isEmpty())
            QCOMPARE(texts_of(screen, "achievement_numbers"), QStringList{numbers});
    }

    // ---- title and emblem ----------------------------------------------------------------

    void with_nothing_earned_the_style_tab_is_only_the_text()
    {
        // The profile wears an emblem and a title although nothing in the list is earned. What is
        // worn must not bring the preview or the choices back.
        show_with(profile(Json::array({locked("Veteran"), locked("Siedler")}), "colonyShip", "Siedler"));
        screen->findChild<QAbstractButton*>("tab_style")->click();
        QCOMPARE(texts_of(screen, "style_empty"),
                 QStringList{QStringLiteral("Schalte Errungenschaften frei, um Titel und Embleme zu bekommen. Sie "
                                            "stehen dann neben deinem Namen in Rangliste und Galaxie.")});
        QCOMPARE(column(), (QStringList{QStringLiteral("header"), QStringLiteral("tab_row"), QStringLiteral("style_empty")}));
        QVERIFY(!screen->findChild<QWidget*>("style_preview"));
        QVERIFY(!screen->findChild<QAbstractButton*>("emblem_choice"));
        QVERIFY(!screen->findChild<QAbstractButton*>("title_choice"));
        // Changing tabs works on the records already loaded and asks the server for nothing.
        QCOMPARE(server->count("GET", PROFILE), 1);
        QCOMPARE(server->count("GET", HALL), 1);
    }

    void kein_saves_a_null_emblem_and_the_preview_shows_no_icon()
    {
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        show_with(two_earned("colonyShip", "Siedler"));
        screen->show_tab(HonorsScreen::STYLE);
        QCOMPARE(texts_of(screen, "preview_name"), QStringList{QStringLiteral("Ruhmreich")});
        QCOMPARE(texts_of(screen, "preview_title"), QStringList{QStringLiteral("Siedler")});
        QCOMPARE(screen->findChild<Ui::IconView*>("preview_emblem")->icon_name(), QStringLiteral("colonyShip"));
        // "kein", then the earned ones in the profile's order.
        QStringList emblems;
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>("emblem_choice"))
            emblems << b->property("emblem").toString();
        // The locked "Veteran" carries the emblem "battleship", which is missing here because only
        // earned achievements offer a choice.
        QCOMPARE(emblems, (QStringList{QString(), QStringLiteral("colonyShip"), QStringLiteral("nav_star")}));
        QCOMPARE(choice("emblem_choice", QString())->text(), QStringLiteral("kein"));
        QCOMPARE(selected("emblem_choice"), QStringList{QStringLiteral("colonyShip")});
        check_looks();

        // The answer is an empty object, so the new emblem cannot come from it. The screen has to
        // take over the value it sent.
        server->route("POST", PROFILE, reply(Json::object()));
        choice("emblem_choice", QString())->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(posts().size(), 1);
        // Comparing the whole body proves two things: "kein" is sent as null and not as an empty
        // string, and the title is not sent along.
        same_json(posts()[0], Json{{"emblem", nullptr}});
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Gespeichert"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        QTRY_VERIFY(!screen->findChild<Ui::IconView*>("preview_emblem"));
        QVERIFY(!screen->profile()->emblem);
        // The title was not part of the save, so it must survive in the local record as it was.
        QCOMPARE(screen->profile()->title, std::optional<QString>(QStringLiteral("Siedler")));
        QCOMPARE(selected("emblem_choice"), QStringList{QString()});
        check_looks();

        // A title goes alone as well.
        choice("title_choice", QStringLiteral("Aufsteiger"))->click();
        QTRY_COMPARE(posts().size(), 2);
        same_json(posts()[1], Json{{"title", "Aufsteiger"}});
        QTRY_COMPARE(selected("title_choice"), QStringList{QStringLiteral("Aufsteiger")});
        QCOMPARE(texts_of(screen, "preview_title"), QStringList{QStringLiteral("Aufsteiger")});
        QCOMPARE(server->count("GET", PROFILE), 1); // a save does not reload
    }

    void worn_choices_stay_selected_and_a_refused_save_keeps_them()
    {
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        show_with(two_earned("nav_star", "Aufsteiger"));
        screen->show_tab(HonorsScreen::STYLE);
        // The first round checks the freshly loaded tab, the second the same tab after it was
        // left, reopened and rebuilt. A selection kept only in the buttons would be lost there.
        for (int round = 0; round < 2; ++round) {
            QCOMPARE(selected("emblem_choice"), QStringList{QStringLiteral("nav_star")});
            QCOMPARE(selected("title_choice"), QStringList{QStringLiteral("Aufsteiger")});
            check_looks();
            // Away and back, and a plain rebuild.
            screen->show_tab(HonorsScreen::HALL);
            screen->show_tab(HonorsScreen::STYLE);
            screen->rebuild();
        }

        server->route("POST", PROFILE, reply(Json{{"message", "Diesen Titel hast du noch nicht freigeschaltet."}}, 403));
        choice("title_choice", QStringLiteral("Siedler"))->click();
        QTRY_COMPARE(toasts.size(), 1);
        same_json(posts()[0], Json{{"title", "Siedler"}});
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Diesen Titel hast du noch nicht freigeschaltet."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // Gives a redraw after the refusal the chance to happen, so that the old selection is
        // checked on the final buttons.
        QCoreApplication::processEvents();
        QCOMPARE(selected("title_choice"), QStringList{QStringLiteral("Aufsteiger")});
        QCOMPARE(texts_of(screen, "preview_title"), QStringList{QStringLiteral("Aufsteiger")});
        // The stored record is checked as well as the widgets: had the choice been written before
        // the answer came, the next rebuild would show a title the server refused.
        QCOMPARE(screen->profile()->title, std::optional<QString>(QStringLiteral("Aufsteiger")));
        // A refusal has to end the save too, otherwise no later choice could be sent.
        QVERIFY(!screen->saving());
    }

    void one_save_is_on_its_way_at_a_time()
    {
        show_with(two_earned());
        screen->show_tab(HonorsScreen::STYLE);
        ScriptedServer::Reply held = reply(Json::object());
        held.hold = true;
        server->route("POST", PROFILE, held);
        choice("emblem_choice", QStringLiteral("colonyShip"))->click();
        QTRY_COMPARE(server->held(), 1);
        // Both kinds of choice are tried while the first save is open, since emblem and title
        // share one lock.
        choice("emblem_choice", QStringLiteral("nav_star"))->click();
        choice("title_choice", QStringLiteral("Siedler"))->click();
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(posts().size(), 1);
        server->release(0);
        QTRY_COMPARE(selected("emblem_choice"), QStringList{QStringLiteral("colonyShip")});
        // Answered: the next choice goes.
        server->route("POST", PROFILE, reply(Json::object()));
        choice("emblem_choice", QStringLiteral("nav_star"))->click();
        QTRY_COMPARE(selected("emblem_choice"), QStringList{QStringLiteral("nav_star")});
        // Two in total: the clicks made during the first save were dropped and not queued for
        // later, otherwise there would be more.
        QCOMPARE(posts().size(), 2);
    }

    // Choices are not merged when two achievements give the same emblem or title. Selection goes
    // by value, so both buttons light up together.
    void equal_emblems_give_equal_choices()
    {
        show_with(profile(Json::array({earned("Erster", "nav_star", "Held", "2027-03-01T00:00:00Z"),
                                       earned("Zweiter", "nav_star", "Held", "2027-03-02T00:00:00Z")}),
                          "nav_star", "Held"));
        screen->show_tab(HonorsScreen::STYLE);
        QCOMPARE(selected("emblem_choice"), (QStringList{QStringLiteral("nav_star"), QStringLiteral("nav_star")}));
        QCOMPARE(selected("title_choice"), (QStringList{QStringLiteral("Held"), QStringLiteral("Held")}));
    }

    // ---- hall of fame ------------------------------------------------------------------

    void a_record_without_value_is_open_and_names_no_holder()
    {
        // The open record still carries a name, a detail and a universe. The missing value alone
        // decides, so none of these may show through.
        show_with(two_earned(),
                  hall(Json::array({Json{{"label", "Größte Schlacht"}, {"value", nullptr}, {"name", "Geist"},
                                         {"detail", "Wert"}, {"universe", "Andromeda"}},
                                    Json{{"label", "Größtes Reich"}, {"value", 12345.9}, {"name", "Vega"},
                                         {"detail", "Planeten"}, {"universe", "Andromeda"}},
                                    Json{{"label", "Ohne mehr"}, {"value", 7}, {"name", "Orin"}, {"detail", nullptr},
                                         {"universe", nullptr}}})));
        screen->show_tab(HonorsScreen::HALL);
        const QList<QWidget*> records = screen->findChildren<QWidget*>("record");
        QCOMPARE(records.size(), 3);
        QWidget* open_one = nullptr;
        QWidget* held = nullptr;
        QWidget* bare = nullptr;
        // Panels are matched by label, so the test does not depend on the order of findChildren().
        // Any label other than the two named ones lands in bare.
        for (QWidget* r : records) {
            const QString label = r->findChild<QLabel*>("record_label")->text();
            (label == QStringLiteral("Größte Schlacht") ? open_one : label == QStringLiteral("Größtes Reich") ? held : bare) = r;
        }
        QVERIFY(open_one && held && bare);
        QCOMPARE(open_one->findChild<QLabel*>("record_open")->text(), QStringLiteral("noch offen – sei der Erste!"));
        QVERIFY(!open_one->findChild<QLabel*>("record_holder"));
        QVERIFY(!open_one->findChild<QLabel*>("record_value"));
        QVERIFY(!open_one->findChild<QLabel*>("record_detail"));
        // The null name collects the texts of all labels in the panel, so the holder is also
        // caught under an unexpected object name.
        QVERIFY(!texts_of(open_one, QString()).contains(QStringLiteral("Geist")));

        QCOMPARE(held->findChild<QLabel*>("record_holder")->text(), QStringLiteral("Vega"));
        // 12345.9 is cut and not rounded, which would give 12.346. The dot is the German thousands
        // separator.
        QCOMPARE(held->findChild<QLabel*>("record_value")->text(), QStringLiteral("12.345"));
        QCOMPARE(static_cast<Ui::Label*>(held->findChild<QLabel*>("record_value"))->colour(), Ui::WARN);
        QCOMPARE(held->findChild<QLabel*>("record_detail")->text(), QStringLiteral("Planeten · Andromeda"));
        QVERIFY(!bare->findChild<QLabel*>("record_detail"));
    }

    void collectors_and_seasons_or_what_stands_without_them()
    {
        show_with(two_earned());
        screen->show_tab(HonorsScreen::HALL);
        QCOMPARE(texts_of(screen, "no_collectors"), QStringList{QStringLiteral("Noch hat niemand eine Errungenschaft.")});
        QCOMPARE(texts_of(screen, "no_seasons"),
                 QStringList{QStringLiteral("Die erste Saison läuft noch. Hier stehen bald die Sieger.")});

        Json collectors = Json::array();
        // Counts run 9, 8, 7, 6. Only the first collector has a title and an emblem, so the others
        // show that null leaves neither an empty separator nor an empty icon.
        for (int i = 0; i < 4; ++i)
            collectors.push_back(Json{{"name", "Sammler " + std::to_string(i + 1)},
                                      {"title", i == 0 ? Json("Siedler") : Json(nullptr)},
                                      {"emblem", i == 0 ? Json("colonyShip") : Json(nullptr)},
                                      {"count", 9 - i}});
        // Ranks 4 and 0 lie outside the podium's three colours on purpose, and 39975.5 has a
        // fraction to be cut off.
        const Json season{{"name", "Orion"},
                          {"endedAt", "2027-03-05T10:00:00Z"},
                          {"podium", Json::array({Json{{"rank", 1}, {"name", "Kael"}, {"alliance", "ORB"}, {"points", 48210}},
                                                  Json{{"rank", 2}, {"name", "Mira"}, {"alliance", nullptr}, {"points", 39975.5}},
                                                  Json{{"rank", 3}, {"name", "Taro"}, {"alliance", nullptr}, {"points", 31002}},
                                                  Json{{"rank", 4}, {"name", "Vier"}, {"alliance", nullptr}, {"points", 12}},
                                                  Json{{"rank", 0}, {"name", "Null"}, {"alliance", nullptr}, {"points", 1}}})}};
        // The first screen has to go before the second opens, or both would sit in the same
        // window.
        delete screen.data();
        show_with(two_earned(), hall(Json::array(), collectors, Json::array({season})));
        screen->show_tab(HonorsScreen::HALL);

        QCOMPARE(texts_of(screen, "collector_name"),
                 (QStringList{QStringLiteral("Sammler 1  · Siedler"), QStringLiteral("Sammler 2"),
                              QStringLiteral("Sammler 3"), QStringLiteral("Sammler 4")}));
        QCOMPARE(texts_of(screen, "collector_count").front(), QStringLiteral("9 / 11"));
        QList<QColor> places;
        for (QLabel* l : screen->findChildren<QLabel*>("collector_place"))
            places << static_cast<Ui::Label*>(l)->colour();
        // The first three places are highlighted, and the fourth is muted.
        QCOMPARE(places, (QList<QColor>{Ui::WARN, Ui::WARN, Ui::WARN, Ui::MUTED}));
        QCOMPARE(screen->findChildren<Ui::IconView*>("collector_emblem").size(), 1);

        QCOMPARE(texts_of(screen, "season_head"), QStringList{QStringLiteral("Orion · 05.03.")});
        QCOMPARE(texts_of(screen, "podium_line"),
                 (QStringList{QStringLiteral("1. Kael [ORB] – 48.210 Punkte"), QStringLiteral("2. Mira – 39.975 Punkte"),
                              QStringLiteral("3. Taro – 31.002 Punkte"), QStringLiteral("4. Vier – 12 Punkte"),
                              QStringLiteral("0. Null – 1 Punkt")}));
        QList<QColor> colours;
        for (QLabel* l : screen->findChildren<QLabel*>("podium_line"))
            colours << static_cast<Ui::Label*>(l)->colour();
        const QColor gold = Ui::hex(0xffd166), silver = Ui::hex(0xc0c8d8), bronze = Ui::hex(0xd8925a);
        // The colour index is bounded to 1 to 3: rank 4 takes bronze and rank 0 takes gold. The
        // text keeps the rank as sent, so "4." and "0." still appear.
        QCOMPARE(colours, (QList<QColor>{gold, silver, bronze, bronze, gold}));
    }

    // ---- hostile records -------------------------------------------------------------------

    void hostile_records_give_a_plain_bounded_screen()
    {
        // Mixes entries that are no objects with objects whose fields have the wrong type. The
        // last one is truly earned and carries markup, a path as its emblem and a date that cannot
        // be parsed, so these reach the drawing code.
        Json list = Json::array({5, "text", nullptr,
                                 Json{{"name", "<b>Fett</b>"}, {"earned", "ja"}, {"emblem", 42}, {"progress", 7},
                                      {"earnedAt", 99}, {"universe", Json::array()}},
                                 Json{{"name", "<i>Echt</i>"}, {"earned", true}, {"title", "<a href='x'>T</a>"},
                                      {"emblem", "../../etc/passwd"}, {"earnedAt", "gestern"}}});
        // Far more than the screen may build widgets for. The size checks below compare with the
        // limit exactly, so the list has to be longer than the limit.
        for (int i = 0; i < 5000; ++i)
            list.push_back(earned("Flut", "nav_star", "Flut", "2027-03-05T21:07:00Z"));
        Json records = Json::array({Json{{"label", 5}, {"value", "viel"}}, 17});
        Json seasons = Json::array({Json{{"name", "<b>S</b>"}, {"podium", Json::array({Json{{"rank", "eins"}}, 3})}},
                                    Json{{"podium", 7}}});
        // The value is finite but far beyond the range of any integer type, so a plain conversion
        // for display would overflow.
        for (int i = 0; i < 3000; ++i)
            records.push_back(Json{{"label", "Rekord"}, {"value", 1e300}, {"name", "X"}});
        // Emblem and title are a number and an object here. Both have to count as not worn, which
        // the profile check and the selected "kein" confirm below.
        show_with(Json{{"achievements", list}, {"emblem", 17}, {"title", Json::object()}},
                  Json{{"records", records}, {"collectors", "keine"}, {"totalAchievements", "elf"}, {"seasons", seasons}});

        QCOMPARE(screen->profile()->achievements.size(), HonorsScreen::MAX_ACHIEVEMENTS);
        QVERIFY(!screen->profile()->emblem && !screen->profile()->title);
        QCOMPARE(screen->findChildren<QWidget*>("achievement").size(), int(HonorsScreen::MAX_ACHIEVEMENTS));
        // Checked here and again on the hall tab, because a tab's labels exist only once it has
        // been shown.
        QVERIFY(rich_labels(screen).isEmpty());
        screen->show_tab(HonorsScreen::STYLE);
        // The extra one is the choice for wearing nothing. It is an upper bound, since entries
        // that are not earned offer no choice.
        QVERIFY(screen->findChildren<QAbstractButton*>("emblem_choice").size() <= int(HonorsScreen::MAX_ACHIEVEMENTS) + 1);
        QCOMPARE(selected("emblem_choice"), QStringList{QString()});
        QCOMPARE(selected("title_choice"), QStringList{QString()});
        screen->show_tab(HonorsScreen::HALL);
        QCOMPARE(screen->findChildren<QWidget*>("record").size(), int(HonorsScreen::MAX_RECORDS));
        // A season with a broken podium or without a name still gets its panel; only the unusable
        // parts drop out.
        QCOMPARE(screen->findChildren<QWidget*>("season").size(), 2);
        QVERIFY(rich_labels(screen).isEmpty());
    }
};

// Creates the application object and runs the private slots. The include after it is needed
// because the Q_OBJECT class is defined in a source file, so its generated code has to be compiled
// in here.
QTEST_MAIN(HonorsTest)
#include "honors_test.moc"
