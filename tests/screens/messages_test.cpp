// The messages screen against a scripted server: filters and the answers
// that come late, rows read and unread, opening (marked read once, the badge
// follows), mark all, deleting after a question, replying, the compose sheet
// (sent once, kept on a refusal, to the alliance), the compose preset; and
// the views a message carries: the combat report, the espionage report by
// what the probes saw, notices with the way to an open decision, and records
// a hostile server made.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/messages/combat_report.h"
#include "screens/messages/compose_sheet.h"
#include "screens/messages/espionage_report.h"
#include "screens/messages/message_row.h"
#include "screens/messages/message_view.h"
#include "screens/messages/messages.h"
#include "ui/row_list.h"
#include "screens/messages/reports.h"
#include "screens/shell/shell.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

using TestEnv::texts_in;
using TestEnv::sheet_button;

// Has to agree with the number in PLANET. state() gives it out as the planet's id, and a refresh
// of the state is then seen as a GET on that path.
constexpr int64_t HERE = 7;
const QString LIST = QStringLiteral("/api/messages");
// The tests count GETs here to see whether, and how often, the game state was fetched again.
const QString PLANET = QStringLiteral("/api/planets/7");

// Takes an offset in seconds from the test clock and cuts it to whole seconds. The text is ISO
// 8601 in UTC, so it does not depend on the zone of the machine.
std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// The defaults describe a player in an alliance with two unread messages. Without an alliance the
// field is null rather than missing. Decision 900 is the one open decision, which the notice tests
// count on: a notice naming another id must get no button.
Json state(bool alliance = true, int64_t unread = 2)
{
    return Json{{"serverTime", at(0)},
                {"planet", {{"id", HERE}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"player",
                 {{"name", "Ilse"}, {"unread", unread}, {"alliance", alliance ? Json{{"tag", "NOVA"}} : Json(nullptr)}}},
                {"decisions", Json::array({{{"id", 900}, {"title", "Verlassenes Wrack"}, {"options", Json::array()}}})}};
}

// Each message has the same time, 08:00 UTC, which the rows show as "15.01. 09:00" because init()
// sets an offset of 3600 seconds. A sender or data left out goes over as null, not as a missing
// field.
Json message(int id, const char* kind, const char* title, bool read, Json from = nullptr, Json data = nullptr,
             const char* body = "")
{
    return Json{{"id", id},       {"kind", kind}, {"title", title},          {"body", body},
                {"read", read},   {"createdAt", "2027-01-15T08:00:00.000Z"}, {"from", std::move(from)},
                {"data", std::move(data)}};
}

ScriptedServer::Reply list_reply(const Json& messages)
{
    return {200, json::dump(Json{{"messages", messages}})};
}

// Moves the frame clock by hand, so what runs on it advances without waiting in real time. Events
// are handled before each step and once more at the end, to deliver what the last step set off.
void frames(double seconds, double step = 0.05)
{
    // Since t is a sum of steps, it can end a hair below the goal. The margin of 1e-9 keeps that
    // rounding error from adding a frame: 0.3 seconds in steps of 0.05 are six frames.
    for (double t = 0; t < seconds - 1e-9; t += step) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(step);
    }
    QCoreApplication::processEvents();
}

// Looks in the uppermost sheet alone, so a match in a sheet below it is not found. The result is
// null both when no sheet is open and when the top one holds no such widget.
template <class T>
T* in_top_sheet()
{
    QWidget* layer = Overlay::instance().top_sheet();
    return layer ? layer->findChild<T*>() : nullptr;
}

// Gives an empty string when there is no sheet or it has no title, so a comparison fails with a
// readable message instead of a crash.
QString sheet_title()
{
    QWidget* layer = Overlay::instance().top_sheet();
    auto* title = layer ? layer->findChild<QLabel*>("sheet_title") : nullptr;
    return title ? title->text() : QString();
}

// Finds the rows that exist as widgets, which for a long list is about a screenful. For the number
// of messages ask RowList::count() or the screen's messages().
QList<MessageRow*> rows_of(const QWidget* screen)
{
    return screen->findChildren<MessageRow*>("message_row");
}

// The titles are sorted because the order of the child widgets says nothing about the order on
// screen. Comparing them shows which messages are there, not where they stand.
QStringList row_titles(const QWidget* screen)
{
    QStringList out;
    for (const MessageRow* row : rows_of(screen))
        out << row->findChild<QLabel*>("row_title")->text();
    out.sort();
    return out;
}

Json body_of(const ScriptedServer::Request& r) { return json::parse(r.body); }

// QCOMPARE cannot print a Json value.
#define same_json(actual, ...)                                                                         \
    do {                                                                                              \
        const Json a_ = (actual), e_ = __VA_ARGS__;                                                   \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));      \
    } while (false)

// Keeps the order in which the server recorded the requests. The callers wait for the count or for
// a held request before they take element 0, since the list is empty until the request has
// arrived.
QList<ScriptedServer::Request> requests_to(const ScriptedServer& server, const QByteArray& method, const QString& path)
{
    QList<ScriptedServer::Request> out;
    for (const auto& r : server.requests)
        if (r.method == method && r.path == path)
            out << r;
    return out;
}

} // namespace

// Qt Test runs init() before and cleanup() after each test and each data row, so every case has
// its own server, window and client state. A slot ending in _data fills the table for the slot of
// the same name without that ending, which reads its columns with QFETCH.
class MessagesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    // The screen is a child of the window and is deleted with it. The QPointer then turns null by
    // itself instead of pointing at a dead widget from the test before.
    QPointer<Messages> screen;

    // The screen shown with the server answering the first load with `list`.
    void show_with(const Json& list, const Json& args = Json::object())
    {
        // The route must stand before start(), because the first load goes out from there on. The
        // checks below return from this helper alone: after a failure the calling test still runs
        // on. The wait for exactly one GET also means that a test can call this just once.
        server->route("GET", LIST, list_reply(list));
        screen = new Messages(window.get());
        screen->resize(720, 1280);
        screen->setup(args);
        screen->start();
        screen->show();
        QTRY_COMPARE(server->count("GET", LIST), 1);
        // An empty list need not have a RowList, so the wait is for a non-empty one. That makes it
        // sure that the answer has been worked into the screen, not merely asked for.
        QTRY_VERIFY(list.empty() || screen->findChild<RowList*>());
        // Every message is in the list; the rows in sight are widgets.
        if (auto* rows = screen->findChild<RowList*>()) {
            // Compared with the messages the screen kept, not with the list sent, as entries that
            // are no objects are dropped. The hostile list sends 10 001 entries and 10 000 remain.
            QTRY_COMPARE(rows->count(), screen->messages().size());
            QTRY_COMPARE(rows_of(screen).size(), qsizetype(rows->made().size()));
        }
        QCoreApplication::processEvents();
    }

    // Opens the n-th row (rows of kept widgets keep no order among the
    // children, so by the place they stand for).
    void open_row(const QString& title)
    {
        // Takes the first row whose title matches exactly, so titles within a test should differ.
        // A message scrolled out of sight has no widget and ends in the QFAIL; call show_row()
        // first. Like the checks in show_with(), QFAIL leaves this helper and not the test.
        for (MessageRow* row : rows_of(screen))
            if (row->findChild<QLabel*>("row_title")->text() == title) {
                // The search ends right after the click, since opening a message can change the
                // rows being walked.
                row->click();
                QCoreApplication::processEvents();
                return;
            }
        QFAIL(qPrintable(QStringLiteral("no row ") + title));
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        // One hour east of UTC, fixed so that the expected times hold on any machine: 08:00 UTC is
        // shown as 09:00.
        Ui::set_utc_offset_for_tests(3600);
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        // Two unread are applied here, while the planet route below answers with one. A badge that
        // goes from 2 to 1 therefore proves that the state was fetched from the server.
        Game::instance()._apply(state());
        server->route("GET", PLANET, {200, json::dump(state(true, 1))});
        // Answers at once, which suits tests that do not care about the mark. Those that look at
        // the time before the answer route the same path again with a held reply.
        server->route("POST", Messages::read_path(), {200, "{}"});
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window goes first and takes the screen with it, so no widget outlives the server it
        // was talking to. Qt Test calls this after a failed test too, so the fixed offset does not
        // leak into the next one.
        TestEnv::close_window(window);
        server.reset();
        Ui::clear_utc_offset_for_tests();
    }

    // ---- the list -------------------------------------------------------------

    void filters_ask_for_their_kind_data()
    {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("key");
        QTest::newRow("Berichte") << "filter_reports" << "/api/messages?kind=reports" << "reports";
        QTest::newRow("Spieler") << "filter_player" << "/api/messages?kind=player" << "player";
        QTest::newRow("Allianz") << "filter_alliance" << "/api/messages?kind=alliance" << "alliance";
        QTest::newRow("System") << "filter_system" << "/api/messages?kind=system" << "system";
        // The path is the one show_with() has already loaded, so this row checks that pressing the
        // filter already in use asks the server again.
        QTest::newRow("Alle again") << "filter_all" << "/api/messages" << "";
    }
    void filters_ask_for_their_kind()
    {
        QFETCH(QString, button);
        QFETCH(QString, path);
        QFETCH(QString, key);
        show_with(Json::array({message(1, "player", "Hallo", true, "Vega")}));
        server->route("GET", path, list_reply(Json::array({message(2, "system", "Gefiltert", true)})));
        // Counted before the click because the rows start from different numbers: "/api/messages"
        // already has one request from the first load and must reach 2, while the filtered paths
        // go from 0 to 1.
        const int before = server->count("GET", path);
        screen->findChild<QAbstractButton*>(button)->click();
        QTRY_COMPARE(server->count("GET", path), before + 1);
        QTRY_COMPARE(row_titles(screen), QStringList{"Gefiltert"});
        QCOMPARE(screen->filter(), key);
        auto* pressed = qobject_cast<Ui::Button*>(screen->findChild<QAbstractButton*>(button));
        QVERIFY(pressed->button_style() == Ui::PRIMARY_BUTTON);
        // Any filter other than the one pressed will do. It is the system filter except in the row
        // that presses that one, where the player filter stands in.
        const auto* other = qobject_cast<Ui::Button*>(
            screen->findChild<QAbstractButton*>(key == "system" ? "filter_player" : "filter_system"));
        QVERIFY(other->button_style() == Ui::GHOST_BUTTON);
    }

    void an_answer_for_a_filter_left_is_dropped()
    {
        show_with(Json::array({message(1, "player", "Hallo", true, "Vega")}));
        // The last value of the reply, true, holds the answer back until release() is called. With
        // both answers held the test can deliver them in the opposite order to the requests.
        server->route("GET", Messages::list_path("player"),
                      {200, json::dump(Json{{"messages", {message(2, "player", "Spielerpost", true, "Vega")}}}), 0, true});
        server->route("GET", Messages::list_path("system"),
                      {200, json::dump(Json{{"messages", {message(3, "system", "Systempost", true)}}}), 0, true});
        screen->findChild<QAbstractButton*>("filter_player")->click();
        QTRY_COMPARE(server->held(), 1);
        screen->findChild<QAbstractButton*>("filter_system")->click();
        QTRY_COMPARE(server->held(), 2);
        // Held answers are numbered in the order they came in: 0 is the player list, 1 the system
        // list. The newer one is let go first, and the player list then arrives for a filter the
        // user has already left.
        server->release(1);
        QTRY_COMPARE(row_titles(screen), QStringList{"Systempost"});
        server->release(0);
        // That nothing changes cannot be waited for with QTRY_COMPARE, which would pass at once.
        // The late answer is given time to arrive, and then the list and the filter are looked at
        // again.
        QVERIFY(TestEnv::settle());
        QCOMPARE(row_titles(screen), QStringList{"Systempost"});
        QCOMPARE(screen->filter(), QStringLiteral("system"));
    }

    void a_failed_load_keeps_the_list_and_the_filter()
    {
        show_with(Json::array({message(1, "player", "Hallo", true, "Vega")}));
        server->route("GET", Messages::list_path("alliance"), {500, R"({"message":"Postfach nicht erreichbar"})"});
        // The spy records just what is emitted after it was made, so it must exist before the
        // click. In each entry, element 0 is the text and element 1 the kind of toast.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        screen->findChild<QAbstractButton*>("filter_alliance")->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Postfach nicht erreichbar"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        QCOMPARE(row_titles(screen), QStringList{"Hallo"});
        // The empty key stands for the full list. The press on the alliance filter must not have
        // stuck, as the rows in sight still belong to the list before it.
        QCOMPARE(screen->filter(), QString());
        // A reload asks for the list shown, not the one refused.
        screen->load();
        // The first load and this reload make 2. Had the refused filter been kept, the request
        // would have gone to the alliance path and this count would have stayed at 1.
        QTRY_COMPARE(server->count("GET", LIST), 2);
    }

    void mark_all_is_offered_only_for_unread_data()
    {
        QTest::addColumn<Json>("list");
        QTest::addColumn<bool>("empty_line");
        QTest::addColumn<bool>("mark_all");
        QTest::newRow("empty") << Json::array() << true << false;
        QTest::newRow("all read") << Json::array({message(1, "system", "A", true), message(2, "player", "B", true, "X")})
                                  << false << false;
        QTest::newRow("one unread") << Json::array({message(1, "system", "A", true), message(2, "fleet", "B", false)})
                                    << false << true;
        // A message without a "read" field counts as unread, so the button is offered. The entry
        // also lacks body, time and sender, and still has to give a row.
        QTest::newRow("read missing") << Json::array({Json{{"id", 3}, {"kind", "system"}, {"title", "C"}}}) << false
                                      << true;
    }
    void mark_all_is_offered_only_for_unread()
    {
        QFETCH(Json, list);
        QFETCH(bool, empty_line);
        QFETCH(bool, mark_all);
        show_with(list);
        QCOMPARE(texts_in(screen).contains(QStringLiteral("Keine Nachrichten.")), empty_line);
        // The button must not exist at all when there is nothing to mark; a hidden or disabled one
        // would fail here. Other tests rely on this when they look for it with findChild.
        QCOMPARE(screen->findChild<QAbstractButton*>("mark_all") != nullptr, mark_all);
    }

    void rows_show_read_unread_and_the_sender_data()
    {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<bool>("unread");
        QTest::addColumn<QString>("time");
        QTest::addColumn<QString>("icon");
        QTest::newRow("unread mail") << message(1, "player", "T", false, "Vega") << true << "15.01. 09:00 · von Vega"
                                     << "nav_mail";
        QTest::newRow("read report") << message(1, "combat", "T", true) << false << "15.01. 09:00" << "weaponsTech";
        QTest::newRow("alliance") << message(1, "alliance", "T", true, "Orin") << false << "15.01. 09:00 · von Orin"
                                  << "nav_alliance";
        // A kind the client does not know falls back to the mail icon, the same one player
        // messages use, and the row is otherwise an ordinary one.
        QTest::newRow("unknown kind") << message(1, "<b>neu</b>", "T", true) << false << "15.01. 09:00" << "nav_mail";
    }
    void rows_show_read_unread_and_the_sender()
    {
        QFETCH(Json, entry);
        QFETCH(bool, unread);
        QFETCH(QString, time);
        QFETCH(QString, icon);
        show_with(Json::array({entry}));
        MessageRow* row = rows_of(screen).value(0);
        QVERIFY(row->minimumHeight() >= Ui::px(MessageRow::MIN_HEIGHT));
        QCOMPARE(row->current_box().border, unread ? Ui::ACCENT : Ui::BORDER);
        // Fetched as Ui::Label rather than QLabel because colour() is asked for below. An unread
        // row differs in three ways, all checked here: the accent border, the bold title (700
        // against 500) and the brighter text colour.
        auto* title = row->findChild<Ui::Label*>("row_title");
        QCOMPARE(int(title->font().weight()), unread ? 700 : 500);
        QCOMPARE(title->colour(), unread ? Ui::TEXT : Ui::MUTED);
        QCOMPARE(row->findChild<QLabel*>("row_time")->text(), time);
        // This checks the mapping from kind to icon name, not the picture drawn in the row.
        QCOMPARE(MessageRow::kind_icon(json::str(entry, "kind")), icon);
    }

    void a_new_message_on_top_reuses_the_rows_and_each_opens_what_it_shows()
    {
        show_with(Json::array({message(1, "system", "Alt", true)}));
        // A QPointer turns null if the widget is deleted. That way the check after the reload can
        // tell a row that was filled anew from one that was thrown away and replaced.
        const QPointer<MessageRow> old_row = rows_of(screen).value(0);
        server->route("GET", LIST, list_reply(Json::array({message(2, "player", "Neu", false, "Vega"),
                                                           message(1, "system", "Alt", true)})));
        screen->load();
        QTRY_COMPARE(rows_of(screen).size(), 2);
        // Rows stand for places: the old widget shows the message now on top.
        QVERIFY(old_row);
        QVERIFY(rows_of(screen).contains(old_row.data()));
        QCOMPARE(old_row->findChild<QLabel*>("row_title")->text(), QStringLiteral("Neu"));
        QVERIFY(old_row->unread());
        // A row has to open the message it shows now. If a click were tied to the message the
        // widget was first made for, the lists before and after the reload would get mixed up
        // here.
        open_row(QStringLiteral("Alt"));
        QCOMPARE(sheet_title(), QStringLiteral("Alt"));
    }

    // ---- opening, marking read, the badge -------------------------------------

    void opening_an_unread_message_marks_it_read_once_then_refreshes()
    {
        // The sequence under test is open, POST the id, wait for the answer, then fetch the state.
        // Fetching earlier could bring back the old unread count, as the server might not have
        // taken the mark yet.
        show_with(Json::array({message(5, "player", "Hallo", false, "Vega", nullptr, "Grüße")}));
        // The mark is held: the state is not fetched before the server took it.
        server->route("POST", Messages::read_path(), {200, "{}", 0, true});
        open_row("Hallo");
        QCOMPARE(sheet_title(), QStringLiteral("Hallo"));
        QTRY_COMPARE(server->count("POST", Messages::read_path()), 1);
        same_json(body_of(requests_to(*server, "POST", Messages::read_path())[0]), Json{{"ids", {5}}});
        // The one answer is still held at this point. Time is given for a fetch sent too early to
        // show up, since a count of 0 would otherwise prove nothing.
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("GET", PLANET), 0);
        server->release(0);
        QTRY_COMPARE(server->count("GET", PLANET), 1);
        // The row shows as read at once, and nothing is left to mark.
        QTRY_VERIFY(!rows_of(screen).value(0)->unread());
        // The button goes away without a new list from the server: the screen has to note the
        // message as read in its own copy.
        QVERIFY(!screen->findChild<QAbstractButton*>("mark_all"));

        Overlay::instance().close_all();
        // The second opening must find the message already read and send nothing, so both counts
        // stay at 1.
        open_row("Hallo");
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("POST", Messages::read_path()), 1);
        QCOMPARE(server->count("GET", PLANET), 1);
    }

    void the_shell_badge_follows_an_opened_message()
    {
        // The shell makes the screen itself here, so show_with() and open_row(), which work on the
        // member `screen`, cannot be used. The badge starts at 2 from init(); opening the message
        // sends the mark, the refresh brings the state with one unread, and the badge drops to 1.
        server->route("GET", LIST, list_reply(Json::array({message(5, "player", "Hallo", false, "Vega")})));
        auto* shell = new Shell(ScreenTable{{QStringLiteral("messages"), Screens::make<Messages>}}, window.get());
        shell->resize(720, 1280);
        shell->show();
        auto* badge = shell->findChild<QWidget*>("mail_badge");
        // isVisibleTo() asks whether the badge itself is hidden inside the shell, whatever the
        // state of the window around it.
        QVERIFY(badge->isVisibleTo(shell));
        QCOMPARE(badge->findChild<QLabel*>()->text(), QStringLiteral("2"));
        shell->findChild<QAbstractButton*>("mail_button")->click();
        auto* shown = qobject_cast<Messages*>(shell->screen());
        QVERIFY(shown);
        QTRY_COMPARE(rows_of(shown).size(), 1);
        rows_of(shown)[0]->click();
        QTRY_COMPARE(badge->findChild<QLabel*>()->text(), QStringLiteral("1"));
        // With no unread messages left the badge has to be hidden rather than show a 0.
        server->route("GET", PLANET, {200, json::dump(state(true, 0))});
        Game::instance().refresh();
        QTRY_VERIFY(!badge->isVisibleTo(shell));
    }

    void mark_all_is_sent_once_then_refreshes_and_reloads()
    {
        // The answer is held so that the time between sending and answer can be looked at. In that
        // time a second press must do nothing.
        show_with(Json::array({message(1, "system", "A", false), message(2, "fleet", "B", false)}));
        server->route("POST", Messages::read_path(), {200, "{}", 0, true});
        auto* all = screen->findChild<QAbstractButton*>("mark_all");
        all->click();
        QVERIFY(!all->isEnabled());
        all->click();
        // A click on a disabled button has no effect in Qt, so the click above tests the button
        // alone. This direct call goes past the button and shows that mark_all() itself refuses
        // while a mark is on its way.
        screen->mark_all();
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("POST", Messages::read_path()), 1);
        same_json(body_of(requests_to(*server, "POST", Messages::read_path())[0]), Json{{"all", true}});
        // The read list must be in place before the held answer is let go, since the reload
        // follows from it. Otherwise the reload would bring the unread rows back, and with them
        // the button.
        server->route("GET", LIST, list_reply(Json::array({message(1, "system", "A", true), message(2, "fleet", "B", true)})));
        server->release(0);
        QTRY_COMPARE(server->count("GET", PLANET), 1);
        QTRY_COMPARE(server->count("GET", LIST), 2);
        QTRY_VERIFY(!screen->findChild<QAbstractButton*>("mark_all"));
        QVERIFY(!screen->marking_all());
    }

    void deleting_asks_first_then_reloads()
    {
        show_with(Json::array({message(5, "system", "Wartung", true, nullptr, nullptr, "Heute Nacht")}));
        server->route("DELETE", Messages::delete_path(5), {200, "{}"});
        open_row("Wartung");
        sheet_button("Löschen")->click();
        QCOMPARE(sheet_title(), QStringLiteral("Bestätigen"));
        QVERIFY(texts_in(Overlay::instance().top_sheet()).contains(QStringLiteral("Diese Nachricht löschen?")));
        sheet_button("Abbrechen")->click();
        // Runs the frame clock on, so that whatever the closing question still had to do is done.
        // Then no request may have gone out, and the message must be on top again.
        frames(0.3);
        QCOMPARE(server->count("DELETE", Messages::delete_path(5)), 0);
        QCOMPARE(sheet_title(), QStringLiteral("Wartung"));

        // Set before the deletion is confirmed, because the reload follows from the server's
        // answer and has to find the message gone.
        server->route("GET", LIST, list_reply(Json::array()));
        // Two buttons carry the same caption. This click presses the one in the message, which
        // opens the question; the next presses the one in the question, which is on top by then.
        // The title check between them makes sure of that.
        sheet_button("Löschen")->click();
        QCOMPARE(sheet_title(), QStringLiteral("Bestätigen"));
        sheet_button("Löschen")->click();
        frames(0.1);
        QTRY_COMPARE(server->count("DELETE", Messages::delete_path(5)), 1);
        // Both the question and the message have to close, as the message they belong to no longer
        // exists.
        QTRY_VERIFY(!Overlay::instance().has_sheet());
        QTRY_COMPARE(server->count("GET", LIST), 2);
        QTRY_VERIFY(texts_in(screen).contains(QStringLiteral("Keine Nachrichten.")));
    }

    void reply_presets_recipient_and_subject_data()
    {
        // A reply needs a kind that players write, player or alliance, and a sender to go to. A
        // report or a system message with a sender gets no button, nor does a player message
        // without one.
        QTest::addColumn<Json>("entry");
        QTest::addColumn<bool>("offered");
        QTest::addColumn<QString>("subject");
        QTest::newRow("player") << message(1, "player", "Hallo", true, "Vega") << true << "Re: Hallo";
        QTest::newRow("alliance, to the sender alone") << message(1, "alliance", "Treffen", true, "Vega") << true
                                                       << "Re: Treffen";
        // The prefix is put in front without looking at what is there, so a reply to a reply
        // carries it twice.
        QTest::newRow("already a reply") << message(1, "player", "Re: Hallo", true, "Vega") << true << "Re: Re: Hallo";
        QTest::newRow("player without sender") << message(1, "player", "Hallo", true) << false << "";
        QTest::newRow("report with a sender") << message(1, "combat", "Sieg", true, "Vega") << false << "";
        QTest::newRow("system") << message(1, "system", "Wartung", true, "Admin") << false << "";
    }
    void reply_presets_recipient_and_subject()
    {
        QFETCH(Json, entry);
        QFETCH(bool, offered);
        QFETCH(QString, subject);
        show_with(Json::array({entry}));
        open_row(json::str(entry, "title"));
        QAbstractButton* reply = sheet_button("Antworten");
        QCOMPARE(reply != nullptr, offered);
        QVERIFY(sheet_button("Löschen"));
        if (!offered)
            return;
        reply->click();
        auto* form = in_top_sheet<ComposeSheet>();
        QVERIFY(form);
        // The compose sheet takes the place of the message instead of lying on it, unlike the
        // combat playback, which stacks.
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        QCOMPARE(form->recipient()->text(), QStringLiteral("Vega"));
        QCOMPARE(form->subject()->text(), subject);
        // The switch is there because the player is in an alliance, but it starts off even when
        // the message answered went to the whole alliance. The reply goes to the sender alone.
        QVERIFY(form->to_alliance() && !form->to_alliance()->isChecked());
        QCOMPARE(json::str(form->body(), "to"), QStringLiteral("Vega"));
    }

    void a_message_without_sender_has_no_from_part()
    {
        // The separator belongs to the sender part, so without a sender the time must stand by
        // itself with nothing trailing after it.
        show_with(Json::array({message(1, "player", "Hallo", true, nullptr, nullptr, "Text")}));
        open_row("Hallo");
        const QStringList shown = texts_in(Overlay::instance().top_sheet());
        QVERIFY(shown.contains(QStringLiteral("15.01. 09:00")));
        QVERIFY(!shown.join("\n").contains(QStringLiteral(" · von ")));
        QVERIFY(!sheet_button("Antworten"));
    }

    // ---- compose ------------------------------------------------------------------

    void compose_keeps_its_text_on_a_refusal_and_sends_once()
    {
        show_with(Json::array());
        screen->findChild<QAbstractButton*>("compose_button")->click();
        auto* form = in_top_sheet<ComposeSheet>();
        QVERIFY(form);
        QCOMPARE(sheet_title(), QStringLiteral("Nachricht schreiben"));
        // The spaces and line breaks are there on purpose: they must be trimmed in what is sent,
        // yet still be in the fields after a refusal.
        form->recipient()->setText(QStringLiteral("  Vega "));
        form->subject()->setText(QStringLiteral(" Hallo  "));
        form->text()->set_text(QStringLiteral("\n Wie geht's? \n"));
        server->route("POST", ComposeSheet::send_path(), {400, R"({"message":"Spieler nicht gefunden"})", 0, true});
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        form->send_button()->click();
        QVERIFY(!form->send_button()->isEnabled());
        form->send_button()->click();
        // As with mark all, the disabled button stops the second click, and this call goes past
        // the button to check that send() itself lets just one request out at a time.
        form->send();
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("POST", ComposeSheet::send_path()), 1);
        same_json(body_of(requests_to(*server, "POST", ComposeSheet::send_path())[0]), Json{{"title", "Hallo"}, {"body", "Wie geht's?"}, {"to", "Vega"}});
        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Spieler nicht gefunden"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // Compares the pointer, so the same sheet has to be still open. One built anew with the
        // same text would not pass.
        QCOMPARE(in_top_sheet<ComposeSheet>(), form);
        QCOMPARE(form->recipient()->text(), QStringLiteral("  Vega "));
        QCOMPARE(form->subject()->text(), QStringLiteral(" Hallo  "));
        QCOMPARE(form->text()->text(), QStringLiteral("\n Wie geht's? \n"));
        QVERIFY(form->send_button()->isEnabled());

        // Replaces the refusal, so that the same form can be sent again without being filled in a
        // second time.
        server->route("POST", ComposeSheet::send_path(), {200, "{}"});
        form->send_button()->click();
        QTRY_COMPARE(toasts.size(), 2);
        QCOMPARE(toasts[1][0].toString(), QStringLiteral("Nachricht gesendet"));
        QCOMPARE(toasts[1][1].toString(), QStringLiteral("good"));
        // There is no wait here, so the sheet has to be closed by the time the toast for the sent
        // message has been seen.
        QVERIFY(!Overlay::instance().has_sheet());
        QCOMPARE(server->count("POST", ComposeSheet::send_path()), 2);
    }

    void the_alliance_switch_sends_to_the_alliance_alone()
    {
        // The body carries either "to" or "toAlliance" and not both. While the switch is on the
        // recipient is left out, but the field keeps its text, so switching back gives "Vega"
        // again.
        auto* form = ComposeSheet::open(QStringLiteral("Vega"));
        QVERIFY(form->to_alliance());
        form->to_alliance()->click();
        QVERIFY(form->to_alliance()->isChecked());
        const Json body = form->body();
        QCOMPARE(json::boolean(body, "toAlliance"), true);
        QVERIFY(!body.contains("to"));
        form->to_alliance()->click();
        QCOMPARE(json::str(form->body(), "to"), QStringLiteral("Vega"));
        QVERIFY(!form->body().contains("toAlliance"));

        Overlay::instance().close_all();
        // The state has to change before the sheet is opened for this check. Without an alliance
        // to_alliance() is null, so callers must test it before use.
        Game::instance()._apply(state(false));
        auto* lone = ComposeSheet::open(QStringLiteral("Vega"));
        QVERIFY(!lone->to_alliance());
        QVERIFY(!texts_in(lone).contains(QStringLiteral("An alle Allianzmitglieder")));
    }

    void compose_to_opens_the_compose_sheet_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<QString>("recipient"); // "" for no sheet
        QTest::newRow("no args") << Json::object() << "";
        QTest::newRow("empty name") << Json{{"compose_to", ""}} << "";
        QTest::newRow("a name") << Json{{"compose_to", "Vega"}} << "Vega";
        QTest::newRow("markup") << Json{{"compose_to", "<b>Vega</b>"}} << "<b>Vega</b>";
        // Arguments of the wrong shape count as no preset: the screen opens as usual, without a
        // sheet.
        QTest::newRow("not an object") << Json("Vega") << "";
    }
    void compose_to_opens_the_compose_sheet()
    {
        QFETCH(Json, args);
        QFETCH(QString, recipient);
        show_with(Json::array(), args);
        QCoreApplication::processEvents();
        auto* form = in_top_sheet<ComposeSheet>();
        // An empty recipient in the table means that no sheet may open. An empty name in the
        // arguments falls under this too, so it does not bring up a blank form.
        QCOMPARE(form != nullptr, !recipient.isEmpty());
        if (form) {
            QCOMPARE(form->recipient()->text(), recipient);
            QCOMPARE(form->subject()->text(), QString());
            QCOMPARE(Overlay::instance().sheet_count(), 1);
        }
    }

    // ---- combat report --------------------------------------------------------------

    void combat_banner_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::newRow("attacker") << Json{{"winner", "attacker"}, {"attacker", "Vega"}, {"defender", "Ilse"}}
                                  << "Sieg für Vega" << Ui::GOOD;
        // The colour tells a decided battle from a draw, not a win of the player from a defeat.
        // The banner is in the good colour whichever side won.
        QTest::newRow("defender") << Json{{"winner", "defender"}, {"attacker", "Vega"}, {"defender", "Ilse"}}
                                  << "Sieg für Ilse" << Ui::GOOD;
        QTest::newRow("attacker without name") << Json{{"winner", "attacker"}} << "Sieg für ?" << Ui::GOOD;
        QTest::newRow("draw") << Json{{"winner", "draw"}, {"attacker", "Vega"}} << "Unentschieden" << Ui::WARN;
        QTest::newRow("no winner") << Json{{"attacker", "Vega"}} << "Unentschieden" << Ui::WARN;
        // A winner that is not a string is treated like a missing one and shown as a draw, even
        // though the array holds a valid word.
        QTest::newRow("winner of a wrong type") << Json{{"winner", Json::array({"attacker"})}} << "Unentschieden"
                                                << Ui::WARN;
    }
    void combat_banner()
    {
        QFETCH(Json, report);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        // The view is made without a parent, so whoever asks for it owns it. The unique_ptr
        // deletes it at the end of the test.
        std::unique_ptr<QWidget> view(CombatReport::view(report));
        auto* banner = view->findChild<Ui::Label*>("combat_banner");
        QCOMPARE(banner->text(), text);
        QCOMPARE(banner->colour(), colour);
        // Masked, since an alignment also holds vertical flags that would spoil a plain
        // comparison.
        QVERIFY((banner->alignment() & Qt::AlignHorizontal_Mask) == Qt::AlignHCenter);
        // The playback is offered even for these reports, none of which has any rounds.
        QVERIFY(view->findChild<QAbstractButton*>("playback_button"));
    }

    void round_bars_share_one_scale_data()
    {
        QTest::addColumn<Json>("rounds");
        QTest::addColumn<QList<double>>("fills"); // attacker, defender per round
        // The scale is the largest damage of either side in any round, here 100. So 50 fills half
        // of a bar, 100 all of it and 25 a quarter, and bars can be compared across rounds and
        // sides.
        QTest::newRow("largest of both sides") << Json::array({{{"attackerDamage", 50}, {"defenderDamage", 100}},
                                                               {{"attackerDamage", 0}, {"defenderDamage", 25}}})
                                               << QList<double>{0.5, 1.0, 0.0, 0.25};
        // The largest value comes in the second round, so it has to be found before the first bar
        // is filled: 10 of 80 is 0.125 and 20 of 80 is 0.25.
        QTest::newRow("attacker strongest later") << Json::array({{{"attackerDamage", 10}, {"defenderDamage", 20}},
                                                                  {{"attackerDamage", 80}, {"defenderDamage", 0}}})
                                                  << QList<double>{0.125, 0.25, 1.0, 0.0};
        // With no damage at all the bars stay empty instead of dividing zero by zero. A round that
        // is an empty object counts as two zeros.
        QTest::newRow("nobody hit") << Json::array({{{"attackerDamage", 0}, {"defenderDamage", 0}}, Json::object()})
                                    << QList<double>{0.0, 0.0, 0.0, 0.0};
        // The scale does not go below 1. Divided by the largest value, 0.5, the first bar would be
        // full; with the lower bound it shows 0.5 and the second 0.25.
        QTest::newRow("below one") << Json::array({{{"attackerDamage", 0.5}, {"defenderDamage", 0.25}}})
                                   << QList<double>{0.5, 0.25};
        // Text and negative numbers count as 0 and do not stretch the scale, which is 4 here, so 2
        // fills half a bar.
        QTest::newRow("wrong and negative") << Json::array({{{"attackerDamage", "viel"}, {"defenderDamage", -40}},
                                                            {{"attackerDamage", 4}, {"defenderDamage", 2}}})
                                            << QList<double>{0.0, 0.0, 1.0, 0.5};
        QTest::newRow("huge") << Json::array({{{"attackerDamage", 1e308}, {"defenderDamage", 5e307}}})
                              << QList<double>{1.0, 0.5};
    }
    void round_bars_share_one_scale()
    {
        QFETCH(Json, rounds);
        QFETCH(QList<double>, fills);
        std::unique_ptr<QWidget> view(CombatReport::view(Json{{"planet", "Neuland"}, {"coords", "1:2:3"}, {"rounds", rounds}}));
        // One round has its own singular text; every other number, 0 included, takes the plural.
        QCOMPARE(view->findChild<QLabel*>("combat_place")->text(),
                 rounds.size() == 1 ? QStringLiteral("Neuland [1:2:3] · 1 Runde")
                                    : QStringLiteral("Neuland [1:2:3] · %1 Runden").arg(rounds.size()));
        const QList<QWidget*> lines = view->findChildren<QWidget*>("round_line");
        // The expected fills lie flat, two for each round with the attacker first, so round i has
        // its values at 2 * i and 2 * i + 1.
        QCOMPARE(lines.size() * 2, fills.size());
        for (int i = 0; i < lines.size(); ++i) {
            QCOMPARE(lines[i]->findChild<QLabel*>()->text(), QStringLiteral("R%1").arg(i + 1));
            QCOMPARE(lines[i]->findChild<Ui::ProgressBar*>("attacker_damage")->value(), fills[2 * i]);
            QCOMPARE(lines[i]->findChild<Ui::ProgressBar*>("attacker_damage")->colour(), Ui::ACCENT);
            QCOMPARE(lines[i]->findChild<Ui::ProgressBar*>("defender_damage")->value(), fills[2 * i + 1]);
            QCOMPARE(lines[i]->findChild<Ui::ProgressBar*>("defender_damage")->colour(), Ui::BAD);
        }
        QVERIFY(texts_in(view.get()).contains(QStringLiteral("blau = Schaden des Angreifers, rot = des Verteidigers")));
    }

    void no_rounds_show_no_course()
    {
        // Missing place names leave their punctuation behind, and the count reads 0. The block
        // with the course must be absent as a whole, heading included.
        std::unique_ptr<QWidget> view(CombatReport::view(Json{{"rounds", Json::array()}}));
        QCOMPARE(view->findChild<QLabel*>("combat_place")->text(), QStringLiteral(" [] · 0 Runden"));
        QVERIFY(!view->findChild<QWidget*>("combat_rounds"));
        QVERIFY(!texts_in(view.get()).contains(QStringLiteral("Verlauf")));
    }

    void unit_tables_show_losses_with_a_minus_sign()
    {
        // The two ways to have lost nothing are both here: the cruiser has a loss of 0, the probe
        // no entry at all. Neither may get a loss label. The order is not alphabetical, so the
        // test also relies on Json keeping the keys as written.
        const Json report{{"attacker", "Vega"},
                          {"defender", "Ilse"},
                          {"attackerStart", {{"lightFighter", 1200}, {"cruiser", 2}, {"probe", 1}}},
                          {"attackerLosses", {{"lightFighter", 300}, {"cruiser", 0}}},
                          {"defenderStart", Json::object()}};
        std::unique_ptr<QWidget> view(CombatReport::view(report));
        QWidget* attacker = view->findChild<QWidget*>("attacker_table");
        QCOMPARE(attacker->findChild<QLabel*>("table_title")->text(), QStringLiteral("Angreifer: Vega"));
        QStringList types, counts, losses;
        // Lines in the start record's order, as they stand in the layout.
        for (int i = 0; i < attacker->layout()->count(); ++i) {
            QWidget* line = attacker->layout()->itemAt(i)->widget();
            // The layout holds more than unit lines, the title for one, and those items are passed
            // over.
            if (!line || line->objectName() != "unit_line")
                continue;
            types << line->property("type").toString();
            counts << line->findChild<QLabel*>("unit_count")->text();
            auto* loss = line->findChild<Ui::Label*>("unit_loss");
            // An empty string stands for a line without a loss label, so that the three lists stay
            // the same length and line up by unit.
            losses << (loss ? loss->text() : QString());
            if (loss)
                QCOMPARE(loss->colour(), Ui::BAD);
        }
        QCOMPARE(types, (QStringList{"lightFighter", "cruiser", "probe"}));
        QCOMPARE(counts, (QStringList{"1.200", "2", "1"}));
        QCOMPARE(losses, (QStringList{QString::fromUtf8("\u2212300"), "", ""}));
        // The sign is the true minus, U+2212, and not the hyphen of the keyboard, which looks much
        // the same in a failed comparison.
        QCOMPARE(losses[0].at(0), QChar(0x2212));

        QWidget* defender = view->findChild<QWidget*>("defender_table");
        QCOMPARE(defender->findChild<QLabel*>("table_title")->text(), QStringLiteral("Verteidiger: Ilse"));
        // An empty start record still gives a table with its title, with one line in place of the
        // units.
        QVERIFY(defender->findChild<QLabel*>("no_units"));
        QCOMPARE(defender->findChild<QLabel*>("no_units")->text(), QStringLiteral("keine Einheiten"));
    }

    void gains_follow_their_rules_data()
    {
        QTest::addColumn<Json>("report");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("loot of helium alone") << Json{{"loot", {{"helium", 10}}}} << QStringList{"loot"};
        // Helium counts for loot but not for debris: debris is shown for ore or silicon. The row
        // above has the same amount as loot and is shown.
        QTest::newRow("debris of helium alone") << Json{{"debris", {{"helium", 10}}}} << QStringList{};
        QTest::newRow("debris of silicon") << Json{{"debris", {{"silicon", 10}, {"helium", 3}}}} << QStringList{"debris"};
        QTest::newRow("bounty") << Json{{"bounty", {{"ore", 1}}}, {"loot", {{"ore", 0}}}} << QStringList{"bounty"};
        QTest::newRow("all three") << Json{{"loot", {{"ore", 5}}}, {"bounty", {{"silicon", 5}}}, {"debris", {{"ore", 5}}}}
                                   << QStringList{"bounty", "debris", "loot"};
        // An amount has to be a number. The text "1" is not converted, and a block that is no
        // object is treated as if it were empty.
        QTest::newRow("wrong types") << Json{{"loot", "viel"}, {"bounty", {{"ore", "1"}}}, {"debris", Json::array({5})}}
                                     << QStringList{};
    }
    void gains_follow_their_rules()
    {
        QFETCH(Json, report);
        QFETCH(QStringList, shown);
        std::unique_ptr<QWidget> view(CombatReport::view(report));
        QStringList found;
        // Looked up in alphabetical order, which is why the expected lists in the table must be
        // written in that order as well.
        for (const char* key : {"bounty", "debris", "loot"})
            if (view->findChild<QWidget*>(key))
                found << key;
        QCOMPARE(found, shown);
        const QHash<QString, std::pair<QString, QColor>> captions = {{"loot", {"Beute:", Ui::GOOD}},
                                                                     {"bounty", {"Kopfgeld:", Ui::GOOD}},
                                                                     {"debris", {"Wrackfeld:", Ui::WARN}}};
        for (const QString& key : found) {
            auto* caption = view->findChild<QWidget*>(key)->findChild<Ui::Label*>();
            QCOMPARE(caption->text(), captions[key].first);
            QCOMPARE(caption->colour(), captions[key].second);
        }
    }

    void what_the_battle_left()
    {
        const Json report{{"armada", true},
                          {"stationCreated", true},
                          {"defenseRebuilt", {{"rocketLauncher", 3}, {"laserTurret", 1}}}};
        std::unique_ptr<QWidget> view(CombatReport::view(report));
        auto* armada = view->findChild<Ui::Label*>("combat_armada");
        QVERIFY(armada);
        QCOMPARE(armada->text(), QStringLiteral("Angriff der Piraten-Armada"));
        QCOMPARE(armada->colour(), Ui::BAD);
        QVERIFY(texts_in(view->findChild<QWidget*>("station_created"))
                    .contains(QStringLiteral("Aus den Trümmern ist eine Orbitalstation entstanden!")));
        // The units stand in the order of the record, each with its count in front and with its
        // display name instead of its key.
        QCOMPARE(view->findChild<QLabel*>("defense_rebuilt")->text(),
                 QStringLiteral("Wieder aufgebaut: 3× Raketenwerfer, 1× Laserturm"));

        // The flag must be a real true: the text "ja" does not count. An empty record of rebuilt
        // defences gives no line rather than a caption with nothing behind it.
        std::unique_ptr<QWidget> plain(CombatReport::view(Json{{"armada", "ja"}, {"defenseRebuilt", Json::object()}}));
        QVERIFY(!plain->findChild<QWidget*>("combat_armada"));
        QVERIFY(!plain->findChild<QWidget*>("station_created"));
        QVERIFY(!plain->findChild<QWidget*>("defense_rebuilt"));
    }

    void the_playback_stacks_on_the_message_and_closes_back_to_it()
    {
        const Json report{{"winner", "attacker"}, {"planet", "Neuland"}, {"rounds", Json::array()}};
        show_with(Json::array({message(1, "combat", "Sieg bei Neuland", true, nullptr, report)}));
        open_row("Sieg bei Neuland");
        sheet_button("Kampf abspielen")->click();
        // The message stays open under the playback, so closing the upper sheet brings it back
        // without loading or building it again.
        QCOMPARE(Overlay::instance().sheet_count(), 2);
        QCOMPARE(sheet_title(), QStringLiteral("Kampf um Neuland"));
        Overlay::instance().close_sheet();
        QCOMPARE(sheet_title(), QStringLiteral("Sieg bei Neuland"));
    }

    void a_combat_message_without_data_shows_time_body_and_buttons()
    {
        show_with(Json::array({message(1, "combat", "Kampf", true, nullptr, nullptr, "Keine Daten")}));
        open_row("Kampf");
        QWidget* view = in_top_sheet<MessageView>();
        QVERIFY(view);
        QVERIFY(!view->findChild<QWidget*>("combat_report"));
        // The list has to match in full, so nothing of an empty report, such as a banner or a
        // draw, may slip in when the data is null.
        QCOMPARE(texts_in(view), (QStringList{"15.01. 09:00", "Keine Daten"}));
        QVERIFY(sheet_button("Löschen"));
    }

    // ---- espionage report ------------------------------------------------------------

    void espionage_shows_what_the_probes_saw_data()
    {
        QTest::addColumn<Json>("report");
        // Per section (ships, defense, buildings, research): "not", "none" or the entries.
        QTest::addColumn<QStringList>("sections");
        const QString no = QStringLiteral("not");
        QTest::newRow("resources only") << Json{{"resources", {{"ore", 1000}}}} << QStringList{no, no, no, no};
        // A section that is there but empty means that the probes looked and found nothing. One
        // that is missing means they did not see that far. The two get different texts.
        QTest::newRow("ships present but empty") << Json{{"ships", Json::object()}} << QStringList{"none", no, no, no};
        QTest::newRow("down to the buildings")
            << Json{{"ships", {{"lightFighter", 1500}, {"probe", 3}}},
                    {"defense", {{"rocketLauncher", 12}}},
                    {"buildings", {{"oreMine", 14}, {"solarPlant", 12}}}}
            << QStringList{"Leichter Jäger 1.500|Spionagesonde 3", "Raketenwerfer 12", "Erzmine 14|Solarkraftwerk 12", no};
        QTest::newRow("all") << Json{{"ships", Json::object()},
                                     {"defense", Json::object()},
                                     {"buildings", Json::object()},
                                     {"research", {{"espionageTech", 4}}}}
                             << QStringList{"none", "none", "none", "Spionagetechnik 4"};
        // An array, a null or a number in place of the record counts as not seen, so it cannot be
        // mistaken for an empty fleet.
        QTest::newRow("wrong types") << Json{{"ships", Json::array({1})}, {"defense", nullptr}, {"buildings", 5}}
                                     << QStringList{no, no, no, no};
    }
    void espionage_shows_what_the_probes_saw()
    {
        QFETCH(Json, report);
        QFETCH(QStringList, sections);
        std::unique_ptr<QWidget> view(
            EspionageReport::view(Json{{"planet", "Vorposten"}, {"coords", "2:4:6"}, {"report", report}}));
        QVERIFY(view);
        // The owner is missing in these reports and is shown as a question mark.
        QCOMPARE(view->findChild<QLabel*>("espionage_head")->text(), QStringLiteral("Vorposten [2:4:6] · Besitzer: ?"));
        // The expected sections are matched by position, so the table has to follow the order of
        // SECTIONS(). A section added there needs a further entry in every row.
        for (size_t i = 0; i < EspionageReport::SECTIONS().size(); ++i) {
            const EspionageReport::Section& s = EspionageReport::SECTIONS()[i];
            QWidget* block = view->findChild<QWidget*>(QStringLiteral("section_") + s.key);
            QVERIFY(block);
            const QString expected = sections[qsizetype(i)];
            if (expected == "not") {
                QCOMPARE(texts_in(block), QStringList{s.heading + QStringLiteral(": nicht erkannt – mehr Sonden oder Spionagetechnik")});
                continue;
            }
            QCOMPARE(texts_in(block).value(0), s.heading);
            if (expected == "none") {
                QCOMPARE(block->findChild<QLabel*>("none_seen")->text(), QStringLiteral("keine"));
                continue;
            }
            QStringList entries;
            QLayout* flow = block->findChild<QWidget*>("seen_entries")->layout();
            // Walks the layout because the entries are compared in the order they are shown.
            for (int e = 0; e < flow->count(); ++e)
                entries << flow->itemAt(e)->widget()->findChild<QLabel*>()->text();
            QCOMPARE(entries.join("|"), expected);
        }
    }

    void espionage_needs_a_report()
    {
        // Null means there is no report to show, so callers have to check for it. An empty report
        // object is still a report and gives a view, as the last case shows.
        QVERIFY(!EspionageReport::view(Json{{"planet", "X"}}));
        QVERIFY(!EspionageReport::view(Json{{"report", "alles"}}));
        QVERIFY(!EspionageReport::view(Json::array()));
        std::unique_ptr<QWidget> view(EspionageReport::view(Json{{"owner", "Vega"}, {"report", Json::object()}}));
        QCOMPARE(view->findChild<QLabel*>("espionage_head")->text(), QStringLiteral(" [] · Besitzer: Vega"));
    }

    // ---- notices ----------------------------------------------------------------------

    void notices_lead_to_an_open_decision()
    {
        // Decision 900 is in the state that init() applies, so its notice gets the button.
        // Decision 901 is not, as if it had been settled already, and its message shows the goods
        // alone.
        const Json open_one{{"collected", {{"ore", 500}, {"silicon", 0}}}, {"decision", {{"id", 900}}}};
        const Json gone{{"cargo", {{"helium", 70}}}, {"reward", {{"silicon", 5}}}, {"decision", {{"id", 901}}}};
        show_with(Json::array({message(1, "expedition", "Signal", true, nullptr, open_one),
                               message(2, "fleet", "Lieferung", true, nullptr, gone)}));

        open_row("Lieferung");
        QWidget* notice = Overlay::instance().top_sheet()->findChild<QWidget*>("notice");
        QVERIFY(notice);
        QVERIFY(notice->findChild<QWidget*>("cargo"));
        QVERIFY(notice->findChild<QWidget*>("reward"));
        QVERIFY(!notice->findChild<QWidget*>("collected"));
        QVERIFY(!sheet_button("Jetzt entscheiden"));
        // Closed so that the next message opens with nothing under it and the lookups in the top
        // sheet meet the right one.
        Overlay::instance().close_all();

        open_row("Signal");
        notice = Overlay::instance().top_sheet()->findChild<QWidget*>("notice");
        QVERIFY(notice->findChild<QWidget*>("collected"));
        QVERIFY(!notice->findChild<QWidget*>("cargo"));
        QAbstractButton* decide = sheet_button("Jetzt entscheiden");
        QVERIFY(decide);
        QVERIFY(qobject_cast<Ui::Button*>(decide)->button_style() == Ui::GOOD_BUTTON);
        const QWidget* message_sheet = Overlay::instance().top_sheet();
        decide->click();
        // Compares which sheet is on top, not what it says: the press has to bring up something
        // other than the message.
        QVERIFY(Overlay::instance().top_sheet() != message_sheet);
    }

    void the_decision_lookup_matches_by_id()
    {
        // The list mixes in a text and an entry whose id is a string. The lookup must step over
        // both and still reach 901 behind them.
        const Json s{{"decisions", Json::array({"kaputt", {{"id", "900"}}, {{"id", 901}, {"title", "B"}}})}};
        QCOMPARE(json::str(Reports::find_decision(s, 901), "title"), QStringLiteral("B"));
        QVERIFY(Reports::find_decision(s, 902).is_null());
        QVERIFY(Reports::find_decision(Json{{"decisions", "keine"}}, 901).is_null());
        QVERIFY(!Reports::notice_view(Json::object(), {}));
        // A decision that is not in the given state and a cargo of nothing but zeros leave nothing
        // to show, so the result is null and not an empty block.
        QVERIFY(!Reports::notice_view(Json{{"decision", {{"id", 5}}}, {"cargo", {{"ore", 0}}}}, {}));
    }

    // ---- hostile records ------------------------------------------------------------------

    void a_hostile_list_is_all_there_and_stays_plain_text()
    {
        Json list = Json::array();
        // The faults run in different rhythms, so they meet in many combinations: every third id
        // is a text, every fifth read flag is a text, odd entries are player mail and even ones
        // combat reports. The sender, the time and the data have the wrong type throughout.
        for (int i = 0; i < 10000; ++i)
            list.push_back(Json{{"id", i % 3 == 0 ? Json("x") : Json(i)},
                                {"kind", i % 2 ? "player" : "combat"},
                                {"title", "<b>Titel</b> " + std::to_string(i)},
                                {"read", i % 5 == 0 ? Json("nein") : Json(false)},
                                {"createdAt", 12345},
                                {"from", Json::array({"x"})},
                                {"data", "<i>daten</i>"}});
        // This entry has to be dropped without taking the others along, which is why the count
        // below is 10 000 and not 10 001.
        list.push_back("kein Objekt");
        // On processor time: a busy machine does not make it slower.
        const TestEnv::CpuTimer clock;
        show_with(list);
        QVERIFY2(clock.elapsed() < 10000, "10 000 messages took too long");
        // No "+N weitere" line: the last message is reached by scrolling,
        // while only a screenful of rows exists.
        auto* rows = screen->findChild<RowList*>();
        QVERIFY(rows);
        QCOMPARE(rows->count(), size_t(10000));
        // The bound leaves room for different row heights; what matters is that the number of
        // widgets does not grow with the list. It is checked again after the jump to the end, when
        // the rows made at the top must not have piled up.
        QVERIFY(rows_of(screen).size() < 40);
        rows->show_row(9999);
        QCOMPARE(qobject_cast<MessageRow*>(rows->row(9999))->findChild<QLabel*>("row_title")->text(),
                 QStringLiteral("<b>Titel</b> 9999"));
        QVERIFY(rows_of(screen).size() < 40);
        // Back to the top, because open_row() further down needs the row of message 3 to exist as
        // a widget.
        rows->show_row(0);
        // Plain text shows the tags as letters. With Qt's automatic format a title from the server
        // could be taken for rich text.
        for (const QLabel* l : screen->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        open_row("<b>Titel</b> 3");
        QVERIFY(in_top_sheet<MessageView>());
        // Entry 3 is odd and so a player message, a kind that can be answered. Its sender is an
        // array and no name, however, so there is nobody to reply to.
        QVERIFY(!sheet_button("Antworten"));
    }

    void a_hostile_combat_report_is_cut_and_stays_plain_text()
    {
        Json start = Json::object(), losses = Json::object(), rebuilt = Json::object(), rounds = Json::array();
        for (int i = 0; i < 10000; ++i) {
            const std::string type = "<b>typ" + std::to_string(i) + "</b>";
            // Even units have a text for a count and odd ones 1e300. The losses are -5 or 1e308,
            // so some are negative and others far larger than what was there at the start.
            start[type] = i % 2 ? Json(1e300) : Json("viele");
            losses[type] = i % 3 ? Json(-5) : Json(1e308);
            rebuilt[type] = i;
            rounds.push_back({{"attackerDamage", i % 2 ? Json(1e308) : Json("x")}, {"defenderDamage", i}});
        }
        const Json report{{"winner", "attacker"},
                          {"attacker", "<script>x</script>"},
                          {"planet", "%1 %2 <u>"},
                          {"coords", "%3"},
                          {"attackerStart", start},
                          {"attackerLosses", losses},
                          {"defenderStart", "kaputt"},
                          {"defenderLosses", 5},
                          {"rounds", rounds},
                          {"defenseRebuilt", rebuilt},
                          {"loot", {{"ore", 1e308}, {"silicon", 1e308}, {"helium", 1e308}}},
                          {"bounty", Json::array()},
                          {"debris", {{"ore", -1e308}, {"silicon", 1}}}};
        // On processor time: a busy machine does not make it slower.
        const TestEnv::CpuTimer clock;
        std::unique_ptr<QWidget> view(CombatReport::view(report));
        QVERIFY2(clock.elapsed() < 5000, "the hostile report took too long");
        // The names hold place markers of QString::arg(). Filled in one after another, the "%2"
        // from the planet's name could be replaced by the next value; the text has to come out
        // untouched.
        QCOMPARE(view->findChild<QLabel*>("combat_place")->text(), QStringLiteral("%1 %2 <u> [%3] · 10000 Runden"));
        QCOMPARE(view->findChild<QWidget*>("attacker_table")->findChildren<QWidget*>("unit_line").size(),
                 Reports::MAX_ENTRIES);
        QCOMPARE(view->findChildren<QWidget*>("round_line").size(), Reports::MAX_ENTRIES);
        QStringList more;
        for (const QLabel* l : view->findChildren<QLabel*>("more_line"))
            more << l->text();
        more.sort();
        // Both lists stop at the same limit: 10 000 entries less the 40 shown leave 9960. The
        // lines are sorted first, since the order of the children is not fixed.
        QCOMPARE(more, (QStringList{"+9960 weitere Einheitentypen", "+9960 weitere Runden"}));
        QVERIFY(view->findChild<QLabel*>("defense_rebuilt")->text().endsWith(QStringLiteral(" und 9988 weitere")));
        // The defender's start record is a text, which is handled like an empty one.
        QVERIFY(view->findChild<QWidget*>("defender_table")->findChild<QLabel*>("no_units"));
        QVERIFY(view->findChild<QWidget*>("loot"));
        QVERIFY(!view->findChild<QWidget*>("bounty"));
        // The debris does hold 1 silicon, but the ore beside it is -1e308, and the block stays
        // away. The loot of three times 1e308, more than a double can hold as a sum, must still be
        // shown.
        QVERIFY(!view->findChild<QWidget*>("debris"));
        for (const QLabel* l : view->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        view->resize(680, 1000);
        view->show();
        QCoreApplication::processEvents();
        // grab() makes the view lay itself out and paint, so the extreme numbers also go through
        // the drawing code and not just through the making of the widgets.
        QVERIFY(!view->grab().isNull());
    }
};

// Supplies main() with a QApplication, which the widgets need. The moc output is included below
// because the class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(MessagesTest)
#include "messages_test.moc"
