// The decision sheet: what an open record shows (deadline line, options,
// hints), what a decided one shows, the choice that goes once however often
// the options are pressed, and what follows the answer — the sheet closing,
// the toast, the refresh and the completion call.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/decision_ui.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The same ids appear in the record, the served planet and the expected request paths: 7 gives
// /api/planets/7 and 42 gives /api/expeditions/42/decide.
constexpr int64_t PLANET = 7;
constexpr int64_t DECISION = 42;

// The cast drops fractions of a second, and the UTC spec makes the text end in Z, so it reads the
// same on a machine in another time zone.
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// An open decision: a safe first option and a risky second, due at 12:30 UTC.
Json record()
{
    // Each call builds a fresh value, so a test may erase or overwrite keys without touching what
    // another test sees. The option ids are what gets posted, while the labels are what the sheet
    // shows. The null choice goes with the open status.
    return Json{{"id", DECISION},
                {"title", "Notsignal im Nebel"},
                {"text", "Die Sensoren zeigen ein treibendes Wrack."},
                {"deadline", "2027-01-15T12:30:00Z"},
                {"status", "open"},
                {"options",
                 {{{"id", "course"}, {"label", "Kurs halten"}, {"risky", false}, {"hint", "Etwas Erz unterwegs."}},
                  {{"id", "signal"}, {"label", "Dem Signal folgen"}, {"risky", true}, {"hint", "Beute oder Hinterhalt."}}}},
                {"choice", nullptr},
                {"fleetId", 5}};
}

// serverTime is read from the test clock at the moment of the call, so the clock has to be set
// first. init() dumps one copy for the server to return and applies another directly.
Json planet_state()
{
    return Json{{"serverTime", stamp(TestEnv::now()).toStdString()},
                {"planet", {{"id", PLANET}, {"name", "Heimat"}, {"coords", "1:2:3"}}},
                {"decisions", Json::array({record()})}};
}

// Looks in the topmost sheet alone, so it gives null when nothing is open and also when a sheet of
// another kind lies on top. Tests ask again each time instead of keeping the pointer, since the
// sheet is removed once the answer is in.
QWidget* sheet_content()
{
    QWidget* layer = Overlay::instance().top_sheet();
    return layer ? layer->findChild<QWidget*>("decision_sheet") : nullptr;
}

// The tests index this list by option number, so the buttons must be found in the order of the
// record's options. Without a decision sheet the list is empty, and an index into it is only valid
// after open() has succeeded.
QList<Ui::Button*> choices()
{
    QWidget* content = sheet_content();
    return content ? content->findChildren<Ui::Button*>("decision_choice") : QList<Ui::Button*>();
}

// A missing sheet or label gives a null string, so a comparison with expected text fails cleanly
// instead of following a null pointer.
QString text_of(const char* name)
{
    QWidget* content = sheet_content();
    auto* l = content ? content->findChild<Ui::Label*>(name) : nullptr;
    return l ? l->text() : QString();
}

// Takes the first POST and skips the GETs of the refresh. Parsing and dumping again removes
// differences in spacing, so the tests compare content and not formatting. Without a POST the
// result is empty.
QByteArray posted_body(const ScriptedServer& server)
{
    for (const ScriptedServer::Request& r : server.requests)
        if (r.method == "POST")
            return json::dump(json::parse(r.body));
    return {};
}

// The title belongs to the sheet's frame and not to the decision's content widget, so the search
// starts at the whole layer.
QString sheet_title()
{
    QWidget* layer = Overlay::instance().top_sheet();
    auto* l = layer ? layer->findChild<QLabel*>("sheet_title") : nullptr;
    return l ? l->text() : QString();
}

// Steps the frame clock by hand, without waiting in real time. The small tolerance stops rounding
// from adding a step: eight additions of 0.05 can land just under 0.4, and a ninth frame would
// then run.
void frames(double seconds, double step = 0.05)
{
    for (double t = 0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

} // namespace

class DecisionUiTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Made anew by init() for each test and each data row, so its request log and counts start
    // from nothing.
    std::unique_ptr<ScriptedServer> server;

    // Opens the sheet and runs 0.4 seconds of frames, so that sizes are read and buttons clicked
    // after the opening has had time to run. A QVERIFY that fails here marks the test as failed
    // but returns only from this helper, so the calling test goes on.
    void open(const Json& rec, std::function<void()> done = {})
    {
        DecisionUi::open(rec, std::move(done));
        QVERIFY(sheet_content());
        frames(0.4);
    }

private slots:
    // The clock comes first because planet_state() reads it; 12:00 is half an hour before the
    // record's deadline. The offset of 3600 seconds turns 12:30 UTC into the 13:30 the sheet must
    // show. The state is applied directly and not fetched, so a GET counted later comes from the
    // refresh after an answer.
    void init()
    {
        TestEnv::reset_api(Api::parse_time(QStringLiteral("2027-01-15T12:00:00Z")));
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        Ui::set_utc_offset_for_tests(3600);
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        server->route("GET", QStringLiteral("/api/planets/%1").arg(PLANET), {200, json::dump(planet_state())});
        Game::instance()._apply(planet_state());

        window = TestEnv::overlay_window();
        window->show();
    }
    // The window goes before the server, so the widgets are closed while the server they talk to
    // still exists. The UTC offset is shared by the whole process and has to be cleared, or it
    // would carry over.
    void cleanup()
    {
        TestEnv::close_window(window);
        Ui::clear_utc_offset_for_tests();
        server.reset();
    }

    void an_open_record_offers_its_options_data()
    {
        QTest::addColumn<QByteArray>("status"); // JSON; empty: no "status" key
        QTest::addColumn<bool>("risky_first");
        QTest::newRow("open") << QByteArray("\"open\"") << false;
        QTest::newRow("no status counts as open") << QByteArray() << false;
        QTest::newRow("null status counts as open") << QByteArray("null") << false;
        QTest::newRow("a risky first option is still the default") << QByteArray("\"open\"") << true;
    }
    // Rewrites one copy of the record to fit the row, opens it, then checks the frame, the
    // deadline line and each option with its hint. A status that is missing or null must behave
    // just like "open".
    void an_open_record_offers_its_options()
    {
        QFETCH(QByteArray, status);
        QFETCH(bool, risky_first);
        Json rec = record();
        // An empty column removes the key altogether, which is a different input from the JSON
        // null of another row.
        if (status.isEmpty())
            rec.erase("status");
        else
            rec["status"] = json::parse(status);
        if (risky_first)
            std::swap(rec["options"][0], rec["options"][1]);
        open(rec);

        QCOMPARE(sheet_title(), QStringLiteral("Notsignal im Nebel"));
        QCOMPARE(text_of("decision_text"), QStringLiteral("Die Sensoren zeigen ein treibendes Wrack."));
        // 12:30 UTC on a clock one hour ahead; the default is always the first option.
        const QString first = risky_first ? "Dem Signal folgen" : "Kurs halten";
        QCOMPARE(text_of("decision_deadline"), "Entscheide bis 13:30 Uhr – sonst gilt „" + first + "“.");
        QCOMPARE(sheet_content()->findChild<Ui::Label*>("decision_deadline")->colour(), Ui::WARN);
        // The label of a decided record and the deadline line exclude each other; the test for
        // decided records checks the opposite case.
        QVERIFY(!sheet_content()->findChild<QWidget*>("decision_decided"));

        const QList<Ui::Button*> buttons = choices();
        QCOMPARE(buttons.size(), 2);
        const QList<Ui::Label*> hints = sheet_content()->findChildren<Ui::Label*>("decision_hint");
        QCOMPARE(hints.size(), 2);
        for (int i = 0; i < 2; ++i) {
            // True for the option that carries the risk. With risky_first false, i = 0 gives true
            // == false, so not risky, and i = 1 gives false == false, so risky. With risky_first
            // true the two results swap.
            const bool risky = (i == 0) == risky_first;
            QCOMPARE(buttons[i]->text(), risky ? QStringLiteral("Dem Signal folgen") : QStringLiteral("Kurs halten"));
            // Style and hint prefix both follow the option's risky flag and not its position,
            // which the swapped row proves.
            QVERIFY(buttons[i]->button_style() == Ui::button_style(risky ? "danger" : "primary"));
            QVERIFY(buttons[i]->isEnabled());
            QVERIFY(buttons[i]->height() >= Ui::px(84));
            QCOMPARE(hints[i]->text(), risky ? QStringLiteral("Risiko: Beute oder Hinterhalt.")
                                             : QStringLiteral("Sicher: Etwas Erz unterwegs."));
            QCOMPARE(hints[i]->colour(), Ui::MUTED);
            QVERIFY(hints[i]->alignment() & Qt::AlignHCenter);
            // Both rectangles are relative to the parent widget, so this compares places within
            // one parent. QRect's bottom() is the last row inside the button, so a hint that
            // touches the button still passes.
            QVERIFY(hints[i]->geometry().top() >= buttons[i]->geometry().bottom());
        }
    }

    // Choice and id are kept as JSON text so that the number 2 and the string "2" stay different
    // inputs. The statuses vary too: "decided", "done" and "expired" must all lead to the closed
    // view.
    void a_decided_record_names_the_choice_data()
    {
        QTest::addColumn<QByteArray>("status");
        QTest::addColumn<QByteArray>("choice");     // JSON
        QTest::addColumn<QByteArray>("second_id");  // JSON id of the second option
        QTest::addColumn<QString>("shown");
        QTest::newRow("by text") << QByteArray("\"decided\"") << QByteArray("\"signal\"") << QByteArray("\"signal\"")
                                 << "Entschieden: Dem Signal folgen";
        QTest::newRow("a numeric choice matches the id as text")
            << QByteArray("\"decided\"") << QByteArray("2") << QByteArray("\"2\"") << "Entschieden: Dem Signal folgen";
        QTest::newRow("a text choice matches a numeric id")
            << QByteArray("\"done\"") << QByteArray("\"2\"") << QByteArray("2") << "Entschieden: Dem Signal folgen";
        // A choice that names no option of the record cannot be given a label, so the sheet falls
        // back to the general sentence.
        QTest::newRow("no option matches") << QByteArray("\"decided\"") << QByteArray("\"flee\"")
                                           << QByteArray("\"signal\"") << "Bereits entschieden.";
        // A record can be closed without anybody choosing. The null choice must then give the
        // general sentence and not pick an option.
        QTest::newRow("no choice at all") << QByteArray("\"expired\"") << QByteArray("null") << QByteArray("\"\"")
                                          << "Bereits entschieden.";
    }
    // Only the second option's id is replaced. The first keeps "course", which is none of the
    // choices, so a wrong match would show as the wrong label.
    void a_decided_record_names_the_choice()
    {
        QFETCH(QByteArray, status);
        QFETCH(QByteArray, choice);
        QFETCH(QByteArray, second_id);
        QFETCH(QString, shown);
        Json rec = record();
        rec["status"] = json::parse(status);
        rec["choice"] = json::parse(choice);
        rec["options"][1]["id"] = json::parse(second_id);
        open(rec);
        QCOMPARE(text_of("decision_decided"), shown);
        QCOMPARE(sheet_content()->findChild<Ui::Label*>("decision_decided")->colour(), Ui::MUTED);
        // Searches for the Qt base class and not for the option buttons by name, so a button of
        // another kind inside the content would fail too.
        QVERIFY(sheet_content()->findChildren<QAbstractButton*>().isEmpty());
        QVERIFY(!sheet_content()->findChild<QWidget*>("decision_deadline"));
        QCOMPARE(text_of("decision_text"), QStringLiteral("Die Sensoren zeigen ein treibendes Wrack."));
    }

    // The last row opens the sheet after the deadline has passed by the clock. The sheet still
    // offers its options and sends the choice, leaving the verdict to the server.
    void the_choice_goes_once_data()
    {
        QTest::addColumn<int>("second"); // the option pressed while the first is on its way
        QTest::addColumn<bool>("past_deadline");
        QTest::newRow("pressed twice") << 0 << false;
        QTest::newRow("another option pressed meanwhile") << 1 << false;
        QTest::newRow("past its deadline") << 1 << true;
    }
    // Holds the server's answer so that the first request stays under way while a second press is
    // tried. The lock has to cover all options, not just the pressed one, and has to work in the
    // handler as well as in the look of the buttons.
    void the_choice_goes_once()
    {
        QFETCH(int, second);
        QFETCH(bool, past_deadline);
        const QString path = DecisionUi::decide_path(DECISION);
        // Spelled out once here, because the other tests take the path from decide_path() itself
        // and would not notice a change.
        QCOMPARE(path, QStringLiteral("/api/expeditions/42/decide"));
        ScriptedServer::Reply answer{200, R"({"title":"Unterwegs Erz eingesammelt"})"};
        answer.hold = true;
        server->route("POST", path, answer);
        // 13:00 is half an hour past the record's 12:30. The clock is moved before opening, so the
        // sheet is built when already late.
        if (past_deadline)
            TestEnv::set_now(Api::parse_time(QStringLiteral("2027-01-15T13:00:00Z")));
        open(record());

        choices()[0]->click();
        // A held answer proves that the request has reached the server. Only from here on is the
        // choice really under way.
        QTRY_COMPARE(server->held(), 1);
        for (Ui::Button* b : choices())
            QVERIFY(!b->isEnabled());
        // Still pressed by something that does not look at the lock (a queued click).
        emit choices()[second]->clicked();
        // Qt ignores click() on a disabled button, so this call tests the disabled state, while
        // the signal emitted before it tests the handler's own guard.
        choices()[second]->click();
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("POST", path), 1);
        // The body names the first option even in the rows where the second was pressed meanwhile,
        // so the later press neither adds a request nor changes the choice.
        QCOMPARE(posted_body(*server), QByteArray(R"({"choice":"course"})"));
        // The sheet waits for the answer.
        QVERIFY(sheet_content());

        server->release(0);
        QTRY_VERIFY(!Overlay::instance().has_sheet());
        QVERIFY(TestEnv::settle());
        // Counted again after everything has settled, since a second request put off until the
        // answer would only show up now.
        QCOMPARE(server->count("POST", path), 1);
    }

    // The record may carry a number as id, here 3, but the request must hold the string "3". This
    // goes with the decided view, where ids and choices are compared as text.
    void a_numeric_option_id_is_sent_as_text()
    {
        Json rec = record();
        rec["options"][0]["id"] = 3;
        server->route("POST", DecisionUi::decide_path(DECISION), {200, "{}"});
        open(rec);
        choices()[0]->click();
        QTRY_COMPARE(server->count("POST", DecisionUi::decide_path(DECISION)), 1);
        QCOMPARE(posted_body(*server), QByteArray(R"({"choice":"3"})"));
    }

    // The 409 row shows that a refusal ends the sheet in the same way as a success. Only the toast
    // differs: its text comes from the server's message and its kind is "error".
    void the_answer_closes_toasts_refreshes_and_completes_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("kind");
        QTest::newRow("with a title") << 200 << QByteArray(R"({"title":"Reiche Beute im Wrack"})")
                                      << "Reiche Beute im Wrack" << "good";
        QTest::newRow("without a title") << 200 << QByteArray("{}") << "Entschieden" << "good";
        QTest::newRow("a title that is no text") << 200 << QByteArray(R"({"title":{"x":1}})") << "Entschieden"
                                                 << "good";
        QTest::newRow("refused") << 409 << QByteArray(R"({"message":"Diese Entscheidung ist bereits gefallen."})")
                                 << "Diese Entscheidung ist bereits gefallen." << "error";
    }
    void the_answer_closes_toasts_refreshes_and_completes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, toast);
        QFETCH(QString, kind);
        server->route("POST", DecisionUi::decide_path(DECISION), {status, body});
        int completed = 0;
        open(record(), [&completed] { ++completed; });
        // The spy starts after the sheet is open, so it counts only the toasts that the answer
        // brings.
        QSignalSpy toasts(&Game::instance(), &Game::toast);

        choices()[1]->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(toasts[0][1].toString(), kind);
        // Checked without waiting: by the time the toast is seen, the sheet must already be closed
        // and the completion call made.
        QVERIFY(!Overlay::instance().has_sheet());
        QCOMPARE(completed, 1);
        // The refresh is a request of its own and may arrive later, so this one is waited for. It
        // is expected after a refusal too.
        QTRY_COMPARE(server->count("GET", QStringLiteral("/api/planets/%1").arg(PLANET)), 1);
        // Once all is quiet the counts are read a second time, which catches a toast or a
        // completion call that comes twice with a delay.
        QVERIFY(TestEnv::settle());
        QCOMPARE(completed, 1);
        QCOMPARE(toasts.size(), 1);
    }

    // The server announces the outcome as a new message too, in the words of
    // the answer's title; it may come before or after the answer.
    void the_outcome_is_toasted_once_however_its_notice_comes_data()
    {
        // In rows without a notice the notice_first flag has no effect. Each entry of told joins
        // text and kind with a bar, so one list comparison covers number, order and kind.
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("notice"); // the live message's title; empty: none
        QTest::addColumn<bool>("notice_first");
        QTest::addColumn<QStringList>("told"); // text|kind, in order
        const QByteArray found = R"({"title":"Reiche Beute im Wrack"})";
        QTest::newRow("notice before the answer")
            << 200 << found << "Reiche Beute im Wrack" << true << QStringList{"Reiche Beute im Wrack|good"};
        QTest::newRow("notice after the answer")
            << 200 << found << "Reiche Beute im Wrack" << false << QStringList{"Reiche Beute im Wrack|good"};
        QTest::newRow("no notice") << 200 << found << "" << false << QStringList{"Reiche Beute im Wrack|good"};
        // Other news that comes meanwhile is told all the same, after the outcome.
        QTest::newRow("another notice meanwhile")
            << 200 << found << "Kampfbericht" << true << QStringList{"Reiche Beute im Wrack|good", "Kampfbericht|info"};
        QTest::newRow("refused, a notice meanwhile")
            << 409 << QByteArray(R"({"message":"Zu spät."})") << "Kampfbericht" << true
            << QStringList{"Zu spät.|error", "Kampfbericht|info"};
    }
    // The answer is held so that the notice can be placed on either side of it. A notice that
    // comes first must wait: if it has the outcome's words it is dropped, otherwise it is told
    // after the outcome. In the "Kampfbericht" row this gives the good toast first and the info
    // toast second.
    void the_outcome_is_toasted_once_however_its_notice_comes()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, notice);
        QFETCH(bool, notice_first);
        QFETCH(QStringList, told);
        ScriptedServer::Reply answer{status, body};
        answer.hold = true;
        server->route("POST", DecisionUi::decide_path(DECISION), answer);
        open(record());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        // Emits the event on the Api object itself, so the notice arrives at once and its place
        // relative to the answer is fixed by the test.
        const auto announce = [&notice] {
            if (!notice.isEmpty())
                emit Api::instance().live_event(Json{{"type", "message"}, {"kind", "expedition"}, {"title", notice.toStdString()}});
        };
        choices()[0]->click();
        QTRY_COMPARE(server->held(), 1);
        if (notice_first)
            announce();
        server->release(0);
        // Waits for the outcome's own toast before announcing, so the notice in these rows truly
        // comes after the answer has been handled.
        QTRY_VERIFY(!toasts.isEmpty());
        if (!notice_first)
            announce();
        QTRY_COMPARE(toasts.size(), told.size());
        // Whatever the answer and the notice still set off has run.
        QVERIFY(TestEnv::settle(0, false));
        QStringList said;
        for (const QList<QVariant>& t : toasts)
            said << t[0].toString() + QLatin1Char('|') + t[1].toString();
        QCOMPARE(said, told);
        // Later news with the same words is news again.
        if (!notice.isEmpty()) {
            // Goes one second past the time in which equal words count as an echo. Without this
            // step the repeated notice could still be swallowed. The spy is cleared so that the
            // next count covers the repeat alone.
            FrameClock::instance().advance(Game::NOTICE_ECHO_SECONDS + 1);
            toasts.clear();
            announce();
            QCOMPARE(toasts.size(), 1);
        }
    }

    // Outcome, completion call and refresh must not depend on the sheet's widgets, which are gone
    // before the answer comes. The counter is captured by reference and has to outlive the answer.
    void a_sheet_closed_meanwhile_still_reports_the_outcome()
    {
        ScriptedServer::Reply answer{200, R"({"title":"Fremde Technik geborgen"})"};
        answer.hold = true;
        server->route("POST", DecisionUi::decide_path(DECISION), answer);
        int completed = 0;
        open(record(), [&completed] { ++completed; });
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        choices()[1]->click();
        QTRY_COMPARE(server->held(), 1);
        Overlay::instance().close_sheet();
        frames(0.3);
        // Widgets given to deleteLater() are destroyed here and not at some later turn of the
        // event loop, so the answer really meets a deleted sheet.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A sheet opened since is not the decision's to close.
        Overlay::instance().sheet(QStringLiteral("Anderes"), new QWidget, true);
        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Fremde Technik geborgen"));
        QCOMPARE(completed, 1);
        // The unrelated sheet is still there: the answer may close its own sheet but not simply
        // whichever lies on top.
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        QTRY_COMPARE(server->count("GET", QStringLiteral("/api/planets/%1").arg(PLANET)), 1);
    }

    void a_hostile_record_shows_a_bounded_plain_sheet_data()
    {
        QTest::addColumn<QByteArray>("decision");
        QTest::addColumn<int>("buttons");
        QTest::newRow("not an object") << QByteArray("[1, 2]") << 0;
        QTest::newRow("options not a list") << QByteArray(R"({"id": 1, "options": "viele"})") << 0;
        QTest::newRow("only junk options") << QByteArray(R"({"options": [null, 3, "x"]})") << 0;
        // No button is expected although one option is an object, because the status 5 is present
        // and is not "open". The row after this has no status, counts as open and shows its
        // options.
        QTest::newRow("markup and junk") << QByteArray(R"({"id": "x", "title": "<h1>T</h1>", "text": {"a": 1},
            "deadline": "gestern", "status": 5, "options": [17, {"label": "<b>fett</b>", "risky": "ja", "hint": 3}]})")
                                         << 0;
        // The first option has a label but no id, and the deadline is a number instead of a time,
        // so this row tests a dead button and a deadline line without a clock time.
        QTest::newRow("an option without an id") << QByteArray(R"({"id": 1, "deadline": 12,
            "options": [{"label": "<b>fett</b>"}, {"id": "go", "label": "Los"}]})") << 2;
    }
    // Whatever the record holds, a sheet must open with some title and without a crash. open()
    // already checks that the content exists.
    void a_hostile_record_shows_a_bounded_plain_sheet()
    {
        QFETCH(QByteArray, decision);
        QFETCH(int, buttons);
        const Json rec = json::parse(decision);
        open(rec);
        QVERIFY(!sheet_title().isEmpty());
        QCOMPARE(choices().size(), buttons);
        // Covers each label of the layer, including the title in the frame. Plain text makes
        // "<h1>" appear as typed instead of being rendered.
        for (const QLabel* l : Overlay::instance().top_sheet()->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        if (buttons == 2) {
            // Nothing to send for an option without an id; the line names it all the same.
            QVERIFY(!choices()[0]->isEnabled());
            QVERIFY(choices()[1]->isEnabled());
            // The default is the first option even though it cannot be pressed, and its markup
            // stays visible in the line. An unreadable deadline turns the clock time into "bald".
            QCOMPARE(text_of("decision_deadline"), QStringLiteral("Entscheide bald – sonst gilt „<b>fett</b>“."));
        }
        frames(0.3);
    }

    // The record ends up with 5002 options, the two of record() and 5000 more. The sheet keeps the
    // front of the list, so the default option survives the cut.
    void many_options_are_cut_and_a_missing_title_reads_expedition()
    {
        Json rec = record();
        rec.erase("title");
        for (int i = 0; i < 5000; ++i)
            rec["options"].push_back({{"id", std::to_string(i)}, {"label", "Wahl " + std::to_string(i)}});
        open(rec);
        QCOMPARE(sheet_title(), QStringLiteral("Expedition"));
        QCOMPARE(choices().size(), DecisionUi::MAX_OPTIONS);
        QCOMPARE(choices()[0]->text(), QStringLiteral("Kurs halten"));
    }

    // Opens a decision from the fixture file, whose folder comes from a macro set by the build.
    // The list is checked for content before its first entry is used, and state must stay alive
    // because decisions refers into it.
    void the_fixture_decisions_open()
    {
        QFile f(QStringLiteral(QUELVARN_FIXTURES "/planet_full.json"));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const Json state = json::parse_object(f.readAll());
        const Json& decisions = json::arr(state, "decisions");
        QVERIFY(!decisions.empty());
        open(decisions[0]);
        QCOMPARE(sheet_title(), QStringLiteral("Verlassenes Wrack"));
        QCOMPARE(choices().size(), 2);
        // Only the end of the line is compared, the part that names the default option; the time
        // before it is left open.
        QVERIFY(text_of("decision_deadline").endsWith(QStringLiteral("sonst gilt „Untersuchen“.")));
    }
};

// The class is declared in a .cpp file with Q_OBJECT, so the generated moc code has to be included
// after it, or the test will not link.
QTEST_MAIN(DecisionUiTest)
#include "decision_ui_test.moc"
