// The bounties screen against a scripted server: the wanted list and its
// cards (the viewer's own, the condition, the time left), loads that come
// late; the form's spinners bounded by the stock, the name check, the
// question, the request sent once, a refusal that keeps what was typed, a
// success that empties the form and reloads; the galaxy's preset; and
// records a hostile server made.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/messages/bounties.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <memory>

namespace {

using TestEnv::texts_in;
using TestEnv::sheet_button;

// The planet id used throughout: the state names it, PLANET ends in it, and the requests must
// carry it as planetId. All three have to stay in step.
constexpr int64_t HERE = 7;
const QString PATH = QStringLiteral("/api/bounties");
const QString PLANET = QStringLiteral("/api/planets/7");

// An ISO timestamp in UTC, offset seconds away from the test clock rather than the real one, so
// countdown texts can be compared exactly. Fractions of a second are cut by the cast.
std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// A whole planet state with the given stock. Production is zero and the capacity far above the
// stock, so the amounts stay put when a test moves the clock.
Json state(double ore = 1234.9, double silicon = 5000, double helium = 0)
{
    return Json{{"serverTime", at(0)},
                {"planet", {{"id", HERE}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"resources", {{"ore", ore}, {"silicon", silicon}, {"helium", helium}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

// One entry as the server lists it. It expires 2 days, 3 hours, 4 minutes and 5 seconds from now,
// which is what the cards show as "2T 03:04:05".
Json bounty(const char* target, double total, bool me = false)
{
    return Json{{"target", target},
                {"isMe", me},
                {"points", 1234},
                {"sponsors", Json::array({"Vega", "Orin"})},
                {"total", total},
                {"expiresAt", at(2 * 86400 + 3 * 3600 + 4 * 60 + 5)}};
}

// The answer to a load. The tests' expected texts derive from these numbers: a total of 10000 with
// a claimShare of 0.25 gives the condition "mind. 2.500", and minTotal and days appear in the line
// above the form.
Json record(Json bounties = Json::array())
{
    return Json{{"bounties", std::move(bounties)}, {"claimShare", 0.25}, {"minTotal", 1000}, {"days", 7}};
}

ScriptedServer::Reply reply(const Json& r) { return {200, json::dump(r)}; }

// The texts of labels that could render markup. Anything but PlainText counts, also Qt's default
// AutoText, because that turns to rich text as soon as the content looks like it.
QStringList rich_labels(const QWidget* root)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->textFormat() != Qt::PlainText)
            out << l->text();
    return out;
}

// The requests that tried to place a bounty, in the order they came in. Loads go to the same path,
// so the method has to be checked too.
QList<ScriptedServer::Request> posts(const ScriptedServer& server)
{
    QList<ScriptedServer::Request> out;
    for (const auto& r : server.requests)
        if (r.method == "POST" && r.path == PATH)
            out << r;
    return out;
}

// QCOMPARE cannot print a Json value.
#define same_json(actual, ...)                                                                         \
    do {                                                                                              \
        const Json a_ = (actual), e_ = __VA_ARGS__;                                                   \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));      \
    } while (false)

} // namespace

// Each test gets a fresh server and window from init(), then calls show_screen() or show_with() to
// build the screen. Routes, game state and toast spies that matter to the first load must be set
// up before that call.
class BountiesTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    // The window given as parent owns the screen. QPointer turns null when the screen is destroyed
    // with it, so nothing has to be deleted or reset here.
    QPointer<Bounties> screen;

    // The screen shown with the server answering its first load so; with
    // `wait` until that answer has been taken.
    void show_screen(const ScriptedServer::Reply& first, const Json& args = Json::object(), bool wait = true)
    {
        // The route comes first, so the load made by the new screen already finds its answer.
        server->route("GET", PATH, first);
        screen = new Bounties(window.get());
        screen->resize(720, 1280);
        screen->setup(args);
        screen->start();
        screen->show();
        // A failed QTRY_VERIFY leaves this helper, not the test that called it. A test whose
        // answer is held or refused passes wait as false, since no record would arrive and this
        // would run into the timeout.
        if (wait)
            QTRY_VERIFY(screen->record().has_value());
        // Lets events posted while the record was taken run, so the tests look at the finished
        // widgets.
        QCoreApplication::processEvents();
    }
    void show_with(const Json& answer, const Json& args = Json::object()) { show_screen(reply(answer), args); }

    // Looked up on every call instead of being stored, as the form does not exist before the first
    // record has come.
    QLineEdit* name_field() const { return screen->findChild<QLineEdit*>("bounty_name"); }
    Ui::SpinBox* spin(const char* res) const
    {
        return screen->findChild<Ui::SpinBox*>(QStringLiteral("bounty_") + QLatin1String(res));
    }
    // Types into a spinner as the player does: the text, then Enter.
    static void type_into(Ui::SpinBox* s, const QString& text)
    {
        // Selecting first makes the typed digits replace the old value instead of being inserted
        // into it. Enter then commits the text, which is when the snapping is checked.
        s->selectAll();
        QTest::keyClicks(s, text);
        QTest::keyClick(s, Qt::Key_Return);
    }
    void press_place() { screen->findChild<QAbstractButton*>("bounty_place")->click(); }
    // Presses the button and answers the question.
    void place_and_answer(bool yes)
    {
        press_place();
        // Without a sheet there would be no button to press in answer(). This stops the helper,
        // but the calling test goes on with its own checks.
        QVERIFY(Overlay::instance().has_sheet());
        answer(yes);
    }
    // The question tells its answer on the next frame.
    static void answer(bool yes)
    {
        // The button is found by its German caption, so these two words must match the captions on
        // the sheet.
        sheet_button(yes ? QStringLiteral("Aussetzen") : QStringLiteral("Abbrechen"))->click();
        // Frames do not pass by themselves here: the clock is moved by hand, and without this step
        // the answer would not reach the screen.
        FrameClock::instance().advance(0.05);
        QCoreApplication::processEvents();
    }

private slots:
    // Runs before every test and data row. The API is bound to the new server and the state
    // applied before a screen exists, because the screen takes the stock and the planet id from
    // the game.
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        Game::instance()._apply(state());
        // What a refresh of the planet brings: 234.9 ore against the 1234.9 applied above. The
        // count of requests to this route shows whether a test caused a refresh.
        server->route("GET", PLANET, reply(state(234.9)));
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window, and the screen in it, goes before the server, so no widget outlives the
        // server it talks to.
        TestEnv::close_window(window);
        server.reset();
    }

    // ---- the list ---------------------------------------------------------------------

    void nothing_but_the_header_before_the_first_record()
    {
        // The last value of the reply makes the server hold it back until release() is called,
        // which keeps the screen in the state before its first record for as long as the checks
        // need.
        show_screen({200, json::dump(record()), 0, true}, Json::object(), false);
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(texts_in(screen).contains(QStringLiteral("Kopfgeld")));
        QVERIFY(!screen->findChild<QWidget*>("bounty_form"));
        // A count of zero here would claim that nobody is wanted while that is still unknown. The
        // same text must appear once the empty record is in.
        QVERIFY(!texts_in(screen).contains(QStringLiteral("Gesucht (0)")));
        server->release(0);
        QTRY_VERIFY(screen->findChild<QWidget*>("bounty_form"));
        QVERIFY(texts_in(screen).contains(QStringLiteral("Gesucht (0)")));
        QVERIFY(texts_in(screen).contains(QStringLiteral("Niemand wird gesucht – noch.")));
        QVERIFY(texts_in(screen).contains(
            QStringLiteral("Von Neuland · mindestens 1.000 Rohstoffe · gilt 7 Tage, sonst kommt es zurück")));
    }

    void a_card_per_bounty_data()
    {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("red");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("total");
        // 10000 times 0.25 is 2500. Totals of this size are written out in full.
        QTest::newRow("a rival") << bounty("Graf Oskar", 10000) << "Graf Oskar" << false
                                 << "Bedingung: Sieg und Verluste im Wert von mind. 2.500" << "10.000";
        // A bounty on the viewer changes the name, its colour and the card's fill. The total is
        // shortened to "250k", while the condition keeps the full number: 250000 times 0.25 is
        // 62500.
        QTest::newRow("the viewer") << bounty("Ilse", 250000, true) << "Ilse  (du!)" << true
                                    << "Bedingung: Sieg und Verluste im Wert von mind. 62.500" << "250k";
        // A text in isMe must not count as true, and the tags in the name must show as typed. A
        // quarter of 12345678 is 3086419.5, and the condition cuts the half off instead of
        // rounding up.
        Json odd = bounty("<b>Rask</b>", 12345678);
        odd["isMe"] = "ja";
        QTest::newRow("isMe no boolean, markup") << odd << "<b>Rask</b>" << false
                                                 << "Bedingung: Sieg und Verluste im Wert von mind. 3.086.419"
                                                 << "12,3 Mio";
    }
    void a_card_per_bounty()
    {
        QFETCH(Json, entry);
        QFETCH(QString, name);
        QFETCH(bool, red);
        QFETCH(QString, condition);
        QFETCH(QString, total);
        show_with(record(Json::array({entry})));
        QWidget* card = screen->findChild<QWidget*>("bounty_card");
        QVERIFY(card);
        auto* who = card->findChild<Ui::Label*>("bounty_target");
        QCOMPARE(who->text(), name);
        QCOMPARE(who->colour(), red ? Ui::BAD : Ui::TEXT);
        // The fill is compared with that of a panel box built from the expected colour, so a
        // change in how panel_box() derives it does not break the test. The cast relies on the
        // card being a Ui::Panel.
        QCOMPARE(static_cast<Ui::Panel*>(card)->box().fill,
                 Ui::panel_box(red ? Ui::rgba(0.3, 0.06, 0.06, 0.85) : Ui::GLASS).fill);
        const QStringList texts = texts_in(card);
        QVERIFY(texts.contains(QStringLiteral("1.234 Punkte · ausgesetzt von Vega, Orin")));
        QVERIFY2(texts.contains(condition), qPrintable(texts.join('|')));
        // Exact to the second. Qt Test builds the data rows before init() runs, so the test clock
        // must read the same when the row is made and when the card is shown.
        QVERIFY(texts.contains(QStringLiteral("läuft noch 2T 03:04:05")));
        auto* sum = card->findChild<Ui::Label*>("bounty_total");
        QCOMPARE(sum->text(), total);
        QCOMPARE(sum->colour(), Ui::WARN);
        QVERIFY(texts_in(screen).contains(QStringLiteral("Gesucht (1)")));
    }

    void the_points_line_names_sponsors_only_when_there_are_some_data()
    {
        QTest::addColumn<Json>("sponsors"); // null: no "sponsors" key
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("line");
        QTest::newRow("two") << Json::array({"Vega", "Orin"}) << 1234.0 << "1.234 Punkte · ausgesetzt von Vega, Orin";
        QTest::newRow("none") << Json::array() << 1234.0 << "1.234 Punkte";
        // An empty text, a null and an object are no names. With all three dropped, the line must
        // read as if there were no sponsors.
        QTest::newRow("only blanks and junk") << Json::array({"", nullptr, Json::object()}) << 1234.0 << "1.234 Punkte";
        // A null stands for a missing key: the test erases "sponsors" from the entry instead of
        // storing the null.
        QTest::newRow("no key") << Json() << 1234.0 << "1.234 Punkte";
        // One point takes the singular "Punkt".
        QTest::newRow("one point") << Json::array({"Vega"}) << 1.0 << "1 Punkt · ausgesetzt von Vega";
    }
    void the_points_line_names_sponsors_only_when_there_are_some()
    {
        QFETCH(Json, sponsors);
        QFETCH(double, points);
        QFETCH(QString, line);
        Json entry = bounty("Vega", 5000);
        entry["points"] = points;
        if (sponsors.is_null())
            entry.erase("sponsors");
        else
            entry["sponsors"] = sponsors;
        show_with(record(Json::array({entry})));
        const QStringList texts = texts_in(screen->findChild<QWidget*>("bounty_card"));
        QVERIFY2(texts.contains(line), qPrintable(texts.join('|')));
        // Joined with bars, a label that ends right after "ausgesetzt von " and has another text
        // behind it would contain this sequence. It catches a lead-in without names.
        QVERIFY(!texts.join('|').contains(QStringLiteral("ausgesetzt von |")));
    }

    void the_time_left_counts_down_on_the_card_as_it_stands()
    {
        show_with(record(Json::array({bounty("Vega", 5000), bounty("Orin", 7000)})));
        QWidget* shown = screen->findChild<QWidget*>("bounty_card");
        // Reads the labels anew at each call. There are two cards, so this also shows that the
        // countdown reaches both and not just the first.
        const auto left = [this] {
            QStringList out;
            for (const QLabel* l : screen->findChildren<QLabel*>("bounty_left"))
                out << l->text();
            return out;
        };
        QCOMPARE(left(), QStringList({"läuft noch 2T 03:04:05", "läuft noch 2T 03:04:05"}));
        // 65 seconds off 03:04:05 leaves 03:03:00, which carries from the seconds into the
        // minutes. Setting the time changes no label yet; the tick on the next line does.
        TestEnv::set_now(TestEnv::now() + 65);
        FrameClock::instance().advance(ScreenBase::FAST_TICK);
        QCOMPARE(left(), QStringList({"läuft noch 2T 03:03:00", "läuft noch 2T 03:03:00"}));
        // The same widget as before: the text is changed in place, not by building the cards
        // again, and the next check shows that no new load was made either.
        QCOMPARE(screen->findChild<QWidget*>("bounty_card"), shown);
        QCOMPARE(server->count("GET", PATH), 1);
    }

    void a_load_after_leaving_is_dropped()
    {
        show_screen({200, json::dump(record(Json::array({bounty("Vega", 5000)}))), 0, true}, Json::object(), false);
        QTRY_COMPARE(server->held(), 1);
        // The screen is left while its answer is still held, so the answer comes back to a hidden
        // screen. It must neither store the record nor build cards.
        screen->hide();
        server->release(0);
        QVERIFY(TestEnv::settle());
        QVERIFY(!screen->record());
        QVERIFY(!screen->findChild<QWidget*>("bounty_card"));
    }

    void a_refused_load_toasts()
    {
        // The spy has to listen before the screen is shown, since the toast comes from the very
        // first load.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        show_screen({500, R"({"message":"Kopfgeldbüro geschlossen"})"}, Json::object(), false);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Kopfgeldbüro geschlossen"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // Without a record there is no form, the same as while the first answer is still awaited.
        QVERIFY(!screen->findChild<QWidget*>("bounty_form"));
    }

    // ---- the form ----------------------------------------------------------------------

    void spinners_are_bounded_by_the_stock_data()
    {
        QTest::addColumn<double>("ore");
        QTest::addColumn<int>("maximum");
        // The stock is fractional but the spinners hold whole numbers. Rounding 1234.9 up would
        // offer 1235, more than there is.
        QTest::newRow("cut, not rounded") << 1234.9 << 1234;
        QTest::newRow("below one") << 0.7 << 0;
        QTest::newRow("negative") << -50.0 << 0;
        // Converting a double beyond the range of int is undefined in C++, so the bound has to be
        // applied before the cast.
        QTest::newRow("beyond an int") << 1e300 << INT_MAX;
    }
    void spinners_are_bounded_by_the_stock()
    {
        QFETCH(double, ore);
        QFETCH(int, maximum);
        // Replaces the stock from init() before the screen is built, so the form sees the row's
        // amount from the start.
        Game::instance()._apply(state(ore));
        show_with(record());
        QCOMPARE(spin("ore")->minimum(), 0);
        QCOMPARE(spin("ore")->maximum(), maximum);
        QCOMPARE(spin("ore")->value(), 0);
        QCOMPARE(spin("ore")->singleStep(), Bounties::STEP);
        QCOMPARE(spin("silicon")->maximum(), 5000);
        QCOMPARE(spin("helium")->maximum(), 0);
    }

    // The stock is 1234 and the step 500. An amount goes to the nearest multiple first and is
    // capped by the stock afterwards; in the other order the result could exceed the stock.
    void typed_amounts_snap_then_stop_at_the_stock_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("value");
        QTest::newRow("more than the stock") << "99999" << 1234;
        // 1250 lies midway between 1000 and 1500 and goes up to 1500, which the stock then cuts to
        // 1234.
        QTest::newRow("snaps up past the stock") << "1250" << 1234;
        // The nearest multiple of 500 would be 1000. The whole stock is the exception that is not
        // snapped, or the player could not offer all of it.
        QTest::newRow("the stock itself") << "1234" << 1234;
        QTest::newRow("below the stock snaps down") << "1200" << 1000;
        QTest::newRow("snaps down") << "700" << 500;
        QTest::newRow("snaps up") << "760" << 1000;
        // The result is 0 whether the sign is refused or read, as 30 on its own also snaps down to
        // 0.
        QTest::newRow("negative") << "-30" << 0;
        // The field takes no digit beyond what 64 bits hold.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 1234;
    }
    void typed_amounts_snap_then_stop_at_the_stock()
    {
        QFETCH(QString, typed);
        QFETCH(int, value);
        show_with(record());
        type_into(spin("ore"), typed);
        QCOMPARE(spin("ore")->value(), value);
    }

    void stepping_up_reaches_the_whole_stock()
    {
        show_with(record());
        Ui::SpinBox* ore = spin("ore");
        ore->stepUp();
        ore->stepUp();
        QCOMPARE(ore->value(), 1000);
        // From 1000 a full step would lead to 1500, so this one stops at the 1234 in stock.
        ore->stepUp();
        QCOMPARE(ore->value(), 1234);
        // Read again (as on leaving the field), the whole stock stays.
        ore->interpretText();
        QCOMPARE(ore->value(), 1234);
    }

    void a_blank_name_asks_nothing_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("empty") << "";
        // A tab among the spaces: the name must be trimmed of all white space, not just of blanks.
        QTest::newRow("blanks") << "   \t ";
    }
    void a_blank_name_asks_nothing()
    {
        QFETCH(QString, name);
        show_with(record());
        name_field()->setText(name);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        press_place();
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Wen suchst du?"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // The name is checked before anything else happens: no question is opened, and the screen
        // does not count as sending.
        QVERIFY(!Overlay::instance().has_sheet());
        QVERIFY(!screen->sending());
    }

    void a_refusal_is_toasted_and_the_form_keeps_what_was_typed()
    {
        server->route("POST", PATH, {400, R"({"message":"Mindestens 1.000 Rohstoffe"})"});
        show_with(record());
        // The blanks around the name are dropped in the question and in the request, while the
        // field keeps them as typed.
        name_field()->setText(QStringLiteral("  Vega "));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        press_place();
        // Nothing on the spinners: the question says so, and it is sent all the same.
        QVERIFY(texts_in(Overlay::instance().top_sheet())
                    .contains(QStringLiteral("0 Rohstoffe Kopfgeld auf Vega aussetzen?")));
        answer(true);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Mindestens 1.000 Rohstoffe"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        const QList<ScriptedServer::Request> sent = posts(*server);
        QCOMPARE(sent.size(), 1);
        // The body is compared whole, so an extra or missing key fails too. Resources at zero are
        // sent as 0, not left out, and the minimum of 1000 is left to the server to enforce.
        same_json(json::parse(sent[0].body),
                  Json{{"target", "Vega"}, {"planetId", HERE}, {"ore", 0}, {"silicon", 0}, {"helium", 0}});

        QCOMPARE(name_field()->text(), QStringLiteral("  Vega "));
        QVERIFY(!screen->sending());
        QVERIFY(screen->findChild<QAbstractButton*>("bounty_place")->isEnabled());
        // No reload after a refusal.
        QVERIFY(TestEnv::settle());
        // The one load counted is the first. Settling beforehand gives a wrong reload the time to
        // show up.
        QCOMPARE(server->count("GET", PATH), 1);
    }

    void what_is_sent_never_exceeds_the_stock()
    {
        server->route("POST", PATH, {400, R"({"message":"Zu wenig Erz"})"});
        show_with(record());
        name_field()->setText(QStringLiteral("Vega"));
        type_into(spin("ore"), QStringLiteral("99999"));
        // 2600 is nearest to 2500, so the request below carries 2500. Ore is capped at 1234
        // instead, which covers both ways an amount is changed before it is sent.
        type_into(spin("silicon"), QStringLiteral("2600"));
        place_and_answer(true);
        QTRY_COMPARE(posts(*server).size(), 1);
        same_json(json::parse(posts(*server)[0].body),
                  Json{{"target", "Vega"}, {"planetId", HERE}, {"ore", 1234}, {"silicon", 2500}, {"helium", 0}});
        // The request being received does not mean its refusal has been handled. Waiting for that
        // makes the next two checks look at the form after the refusal.
        QTRY_VERIFY(!screen->sending());
        // The refusal leaves the amounts as they were.
        QCOMPARE(spin("ore")->value(), 1234);
        QCOMPARE(spin("silicon")->value(), 2500);
    }

    void an_amount_still_being_typed_counts()
    {
        server->route("POST", PATH, {400, R"({"message":"Nein"})"});
        show_with(record());
        name_field()->setText(QStringLiteral("Vega"));
        spin("silicon")->selectAll();
        // No Enter follows, and click() does not move the focus as a mouse press would, so nothing
        // has committed the text. The screen has to read it when the button is pressed.
        QTest::keyClicks(spin("silicon"), QStringLiteral("1500"));
        press_place();
        QVERIFY(texts_in(Overlay::instance().top_sheet())
                    .contains(QStringLiteral("1.500 Rohstoffe Kopfgeld auf Vega aussetzen?")));
    }

    void it_is_sent_once()
    {
        // The answer is held back, which keeps the request under way while the second attempt is
        // made.
        server->route("POST", PATH, {400, R"({"message":"Nein"})", 0, true});
        show_with(record());
        name_field()->setText(QStringLiteral("Vega"));
        press_place();
        // While the question is open, a second press asks nothing more.
        screen->place();
        // place() is called directly, past the button, so the guard must be in the method itself.
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        answer(true);
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(!screen->findChild<QAbstractButton*>("bounty_place")->isEnabled());
        // click() does nothing on a disabled button and would prove nothing here. Calling place()
        // shows that a request under way blocks a new question as well.
        screen->place();
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(Overlay::instance().sheet_count(), 0);
        server->release(0);
        QTRY_VERIFY(!screen->sending());
        // Counted after the answer has been handled, so a request sent late would be included.
        QCOMPARE(posts(*server).size(), 1);
    }

    // No POST route is set, since none may be requested. Afterwards the button must be usable
    // again, so that the player can ask anew.
    void cancelling_the_question_sends_nothing()
    {
        show_with(record());
        name_field()->setText(QStringLiteral("Vega"));
        place_and_answer(false);
        QVERIFY(TestEnv::settle());
        QCOMPARE(posts(*server).size(), 0);
        QVERIFY(!screen->sending());
        QVERIFY(screen->findChild<QAbstractButton*>("bounty_place")->isEnabled());
    }

    void a_placed_bounty_refreshes_empties_the_form_and_reloads()
    {
        server->route("POST", PATH, {200, "{}"});
        show_with(record(), Json{{"target", "Graf Oskar"}});
        QCOMPARE(name_field()->text(), QStringLiteral("Graf Oskar"));
        type_into(spin("silicon"), QStringLiteral("1000"));
        // Changed after the first load has been answered, so the second load alone brings the
        // card. Seeing the card thus proves that the reload's record was shown.
        server->route("GET", PATH, reply(record(Json::array({bounty("Graf Oskar", 1000)}))));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        place_and_answer(true);
        QTRY_COMPARE(server->count("GET", PATH), 2);
        QTRY_VERIFY(screen->findChild<QWidget*>("bounty_card"));
        // value() gives an empty result where the list has no entry, so a missing toast fails the
        // comparison instead of reading past the end.
        QCOMPARE(toasts.value(0).value(0).toString(), QStringLiteral("Kopfgeld ausgesetzt"));
        QCOMPARE(toasts.value(0).value(1).toString(), QStringLiteral("good"));
        // The stock was taken: the planet state is fetched anew.
        QTRY_COMPARE(server->count("GET", PLANET), 1);
        // The preset is emptied along with the field; it came from the arguments and belonged to
        // the bounty just placed.
        QCOMPARE(screen->preset(), QString());
        QCOMPARE(name_field()->text(), QString());
        QCOMPARE(spin("silicon")->value(), 0);
        QVERIFY(screen->findChild<QAbstractButton*>("bounty_place")->isEnabled());
        same_json(json::parse(posts(*server)[0].body),
                  Json{{"target", "Graf Oskar"}, {"planetId", HERE}, {"ore", 0}, {"silicon", 1000}, {"helium", 0}});
    }

    void the_galaxys_preset_fills_the_name_data()
    {
        QTest::addColumn<Json>("args");
        QTest::addColumn<QString>("name");
        QTest::newRow("a name") << Json{{"target", "Graf Oskar"}} << "Graf Oskar";
        QTest::newRow("markup") << Json{{"target", "<b>Rask</b>"}} << "<b>Rask</b>";
        QTest::newRow("none") << Json::object() << "";
        // The arguments are checked for type at both levels: here target is an object, and in the
        // next row the arguments themselves are a bare text. Either way the name stays empty.
        QTest::newRow("not a text") << Json{{"target", {{"sector", 1}}}} << "";
        QTest::newRow("args no object") << Json("Vega") << "";
    }
    void the_galaxys_preset_fills_the_name()
    {
        QFETCH(Json, args);
        QFETCH(QString, name);
        show_with(record(), args);
        QCOMPARE(screen->preset(), name);
        QCOMPARE(name_field()->text(), name);
        QCOMPARE(name_field()->placeholderText(), QStringLiteral("Spielername"));
    }

    void what_was_typed_survives_a_new_layout()
    {
        show_with(record());
        name_field()->setText(QStringLiteral("Vega"));
        type_into(spin("ore"), QStringLiteral("1000"));
        // The signal is raised on the game, as for a real change of layout. The typed values must
        // survive it, and the count at the end shows that it costs no new load.
        emit Game::instance().layout_changed();
        QCoreApplication::processEvents();
        QCOMPARE(name_field()->text(), QStringLiteral("Vega"));
        QCOMPARE(spin("ore")->value(), 1000);
        QCOMPARE(server->count("GET", PATH), 1);
    }

    // ---- hostile records ---------------------------------------------------------------

    void a_long_list_is_capped_and_says_so()
    {
        Json list = Json::array();
        for (int i = 0; i < 3000; ++i)
            list.push_back(bounty("X", i));
        Json sponsors = Json::array();
        for (int i = 0; i < 500; ++i)
            sponsors.push_back("S" + std::to_string(i));
        // The long list of sponsors sits on the first entry, which must be among the cards kept
        // for the check at the end to find its line.
        list[0]["sponsors"] = sponsors;
        show_with(record(list));
        QCOMPARE(screen->findChildren<QWidget*>("bounty_card").size(), qsizetype(Bounties::MAX_CARDS));
        const QStringList texts = texts_in(screen);
        // The heading counts all 3000 entries, not the cards shown, and the line after the cards
        // names the difference.
        QVERIFY(texts.contains(QStringLiteral("Gesucht (3000)")));
        QVERIFY(texts.contains(QStringLiteral("+%1 weitere").arg(3000 - Bounties::MAX_CARDS)));
        const QString sponsor_line = *std::find_if(texts.begin(), texts.end(), [](const QString& t) {
            return t.contains(QStringLiteral("ausgesetzt von S0"));
        });
        // Twenty names, S0 to S19, are written out; the other 480 of the 500 are only counted.
        QVERIFY(sponsor_line.endsWith(QStringLiteral("S19 +480 weitere")));
    }

    void a_hostile_record_breaks_nothing_data()
    {
        QTest::addColumn<Json>("answer");
        // Every field has a type the screen does not expect, and the list also holds entries that
        // are no objects at all.
        QTest::newRow("wrong types") << Json{
            {"bounties", Json::array({1, "x", Json::array(),
                                      {{"target", Json::object()}, {"isMe", 1}, {"points", "viel"},
                                       {"sponsors", "alle"}, {"total", nullptr}, {"expiresAt", 5}}})},
            {"claimShare", "ein Viertel"}, {"minTotal", Json::array()}, {"days", "sieben"}};
        // These values have the right types but pass any integer range, and 1e308 times 1e308
        // overflows a double to infinity. Formatting the condition has to cope with that.
        QTest::newRow("markup and huge numbers") << Json{
            {"bounties", Json::array({{{"target", "<img src=x>"}, {"sponsors", Json::array({"<b>A</b>", 3, nullptr})},
                                       {"total", 1e308}, {"points", -1e308}, {"expiresAt", "9999-12-31T23:59:59Z"}}})},
            {"claimShare", 1e308}, {"minTotal", 1e308}, {"days", 1e300}};
        QTest::newRow("bounties no list") << Json{{"bounties", {{"target", "x"}}}};
        QTest::newRow("not an object") << Json::array({1, 2});
    }
    void a_hostile_record_breaks_nothing()
    {
        QFETCH(Json, answer);
        // This waits until the screen has a record, so even an answer that is a bare array must be
        // taken as one and lead to the form.
        show_with(answer);
        QVERIFY(screen->findChild<QWidget*>("bounty_form"));
        QCOMPARE(rich_labels(screen), QStringList());
        // Moves the clock on with the odd values still on screen, so that work done on a tick
        // meets them too.
        FrameClock::instance().advance(1.1);
    }
};

// The class with Q_OBJECT is defined in a .cpp, so the code moc generates for it has to be
// included at the end, where the class is complete.
QTEST_MAIN(BountiesTest)
#include "bounties_test.moc"
