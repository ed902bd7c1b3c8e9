// The station tools against a scripted server: the phalanx's range and
// start, the scan it sends (and the ones it refuses), the fleets it lists,
// a refusal and an answer after closing; the jump gate's targets, the ships
// it sends, the charging countdown on the server clock, a refusal, a late
// success; and states and answers a hostile server made.

#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/jump_sheet.h"
#include "widgets/phalanx_sheet.h"
#include "widgets/station_ui.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <limits>
#include <memory>
#include <optional>

namespace {

// The three paths below spell out this id, so changing it here means changing them too.
constexpr int64_t PLANET = 7;
// Where a number from the state exceeds what an int holds, the tests expect this value as the
// spinner's maximum.
constexpr int INT_TOP = std::numeric_limits<int>::max();
const QString SCAN_PATH = QStringLiteral("/api/planets/7/phalanx");
const QString JUMP_PATH = QStringLiteral("/api/planets/7/jump");
const QString STATE_PATH = QStringLiteral("/api/planets/7");

// The cast drops fractions of a second. The result is in UTC and ends in Z, so the clock times the
// sheets show differ from it by the offset set in init().
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// Planet 7 in system 20 of 40, a phalanx reaching 3 systems for 5000
// helium, a charged jump gate; planets 8 and 11 have a station, 9 and 10 not.
Json planet_state()
{
    // serverTime is taken from the test clock at the moment of the call, so a state built after
    // the clock has been moved carries the later time. The order of planets and ships matters: the
    // jump tests expect targets and ship rows in this order. The types matter as well, since
    // several tests swap in a wrong type for one field to see it ignored.
    return Json{{"serverTime", stamp(TestEnv::now()).toStdString()},
                {"planet",
                 {{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:20:3"}, {"sector", 1}, {"system", 20},
                  {"position", 3}}},
                {"planets",
                 {{{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:20:3"}, {"station", true}},
                  {{"id", 8}, {"name", "<b>Kolonie</b>"}, {"coords", "1:25:4"}, {"station", true}},
                  {{"id", 9}, {"name", "Ohne"}, {"coords", "2:3:4"}},
                  {{"id", 10}, {"name", "Falsch"}, {"coords", "2:5:6"}, {"station", false}},
                  {{"id", 11}, {"name", "Vorposten"}, {"coords", "3:9:1"}, {"station", true}}}},
                {"universe", {{"id", 3}, {"sectors", 3}, {"systems", 40}}},
                {"station",
                 {{"phalanxLevel", 2}, {"phalanxRange", 3}, {"phalanxCost", 5000}, {"jumpGateLevel", 1},
                  {"jumpReadyAt", nullptr}, {"jumpCooldown", 3600}}},
                {"shipsHere", {{"smallCargo", 10}, {"cruiser", 4}, {"probe", 0}}},
                {"resources", {{"ore", 1000}, {"silicon", 1000}, {"helium", 9000}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

// `at` is a Json so that a test can pass null or an unreadable value as well as a time. Route and
// ship count are fixed, which lets the tests compare one constant route line.
Json scanned(const char* mission, const char* status, const Json& at, const char* owner = "Ragnar")
{
    return Json{{"mission", mission}, {"owner", owner},   {"status", status},
                {"origin", "1:18:2"}, {"target", "1:22:7"}, {"shipCount", 42},
                {"at", at}};
}

// With `hold` the server keeps the answer back until release() is called. Tests use that to look
// at a sheet while its request is still on its way.
ScriptedServer::Reply reply(const Json& body, int status = 200, bool hold = false)
{
    ScriptedServer::Reply r{status, json::dump(body)};
    r.hold = hold;
    return r;
}

// Advances the frame clock by hand, so no real time passes. The tolerance guards against rounding:
// eight steps of 0.05 can add up to slightly less than 0.4, and without it a ninth frame would
// run.
void frames(double seconds, double step = 0.05)
{
    for (double t = 0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

// isVisibleTo() asks whether a label would show if `w` were shown, so hidden parents above `w` do
// not matter. A null widget gives an empty list.
QStringList texts_in(const QWidget* w)
{
    QStringList out;
    if (w)
        for (const QLabel* l : w->findChildren<QLabel*>())
            if (l->isVisibleTo(w))
                out << l->text();
    return out;
}

// A missing label, a hidden one and an empty one all give an empty string. A test that must prove
// a label is gone therefore has to use findChild() itself.
QString text_of(const QWidget* w, const char* name)
{
    const QLabel* l = w ? w->findChild<QLabel*>(name) : nullptr;
    return l && l->isVisibleTo(w) ? l->text() : QString();
}

// Reads what is on screen now, over all toasts. Tests that need a toast's kind, or a count of the
// toasts raised, spy on Game::toast instead.
QStringList toast_texts()
{
    QStringList out;
    for (const QWidget* t : Overlay::instance().toasts())
        out << texts_in(t);
    return out;
}

// These lookups go by object name and give null when the widget is absent. The sheet itself must
// not be null, so tests verify it first.
QAbstractButton* scan_button(const QWidget* sheet) { return sheet->findChild<QAbstractButton*>("phalanx_scan"); }
Ui::SpinBox* system_spin(const QWidget* sheet) { return sheet->findChild<Ui::SpinBox*>("phalanx_system"); }
QAbstractButton* jump_button(const QWidget* sheet) { return sheet->findChild<QAbstractButton*>("jump_go"); }

// All ship spinners share one object name and differ in their "type" property. Null means that the
// sheet offers no row for this type, which the hostile state test relies on.
Ui::SpinBox* ship_spin(const QWidget* sheet, const QString& type)
{
    for (Ui::SpinBox* s : sheet->findChildren<Ui::SpinBox*>("jump_ship_spin"))
        if (s->property("type").toString() == type)
            return s;
    return nullptr;
}

// Finds the button that takes all ships of a type, told apart by the same property as the
// spinners.
QAbstractButton* ship_all(const QWidget* sheet, const QString& type)
{
    for (QAbstractButton* b : sheet->findChildren<QAbstractButton*>("jump_ship_all"))
        if (b->property("type").toString() == type)
            return b;
    return nullptr;
}

// The panels come in the order of the object tree, so index 0 is the first fleet listed. Hidden
// panels are included, unlike the labels in texts_in().
QList<Ui::Panel*> fleet_panels(const QWidget* sheet) { return sheet->findChildren<Ui::Panel*>("phalanx_fleet"); }

// Qt's default text format guesses whether a text is markup, so a planet named "<b>Kolonie</b>"
// would turn bold; plain text shows the tags as they are. Hidden labels are checked too. A failing
// QCOMPARE leaves only this helper: the failure is recorded, but the calling test runs on.
void all_plain(const QWidget* w)
{
    for (const QLabel* l : w->findChildren<QLabel*>())
        QCOMPARE(l->textFormat(), Qt::PlainText);
}

// A fixture that cannot be opened gives an empty object instead of an error here, so the caller
// has to check what it got.
Json fixture(const QString& name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

} // namespace

// The slots between init() and cleanup() work on singletons that outlive a single case: Game,
// Overlay, Api and FrameClock. Whatever a case changes in them must be put back by those two, or
// it leaks into the next case. A slot ending in _data supplies the rows for the slot of the same
// name, which then runs once for each row.
class StationUiTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Made anew for each case, so its routes, held answers and recorded requests start empty and a
    // test can compare absolute counts.
    std::unique_ptr<ScriptedServer> server;

    // Gives null when the state has no phalanx. The state must be applied first, because opening
    // the sheet reads it from the store. The frames then carry the sheet through its opening
    // before the test looks at it.
    PhalanxSheet* open_phalanx(const Json& state = planet_state(), std::optional<int64_t> system = std::nullopt)
    {
        Game::instance()._apply(state);
        PhalanxSheet* sheet = StationUi::open_phalanx(system);
        frames(0.4);
        return sheet;
    }

    // Works like open_phalanx(): state first, then the sheet, then 0.4 seconds of frames. Null
    // means the planet has no gate.
    JumpSheet* open_jump(const Json& state = planet_state())
    {
        Game::instance()._apply(state);
        JumpSheet* sheet = StationUi::open_jump();
        frames(0.4);
        return sheet;
    }

    // Scans the spinner's system with the server answering `r` and waits
    // until the button is usable again.
    bool scan_with(PhalanxSheet* sheet, const ScriptedServer::Reply& r)
    {
        // The route has to be in place before the click, since the click sends the request.
        server->route("POST", SCAN_PATH, r);
        // click() does nothing on a disabled button. If no scan starts, the wait below ends at
        // once and still reports true.
        scan_button(sheet)->click();
        // True means only that no scan is running any more; whether it succeeded is for the caller
        // to check. False means that no answer was handled within five seconds.
        const bool answered = QTest::qWaitFor([sheet] { return !sheet->scanning(); }, 5000);
        // New rows are shown on the event loop's next turn.
        QCoreApplication::processEvents();
        return answered;
    }

private slots:
    // The order counts: the clock is set before planet_state() reads it, the server listens before
    // its address is used, and the overlay gets its host before a test opens a sheet.
    void init()
    {
        // All expected clock times rest on this moment. With the offset set below it reads 13:00
        // in the sheets.
        TestEnv::reset_api(Api::parse_time(QStringLiteral("2027-01-15T12:00:00Z")));
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        // A fixed offset of one hour keeps the expected texts independent of the machine's time
        // zone: 12:34 UTC is shown as 13:34.
        Ui::set_utc_offset_for_tests(3600);
        server = std::make_unique<ScriptedServer>();
        QVERIFY(server->listen());
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("t0ken");
        // After a successful scan the store fetches its planet again, and this route answers that
        // call. Nothing else asks for it, so its count tells whether a refetch took place.
        server->route("GET", STATE_PATH, reply(planet_state()));

        window = std::make_unique<QWidget>();
        window->resize(720, 1280);
        Overlay::instance().set_host(window.get());
        window->show();
    }
    void cleanup()
    {
        // The overlay lets go of its sheets and its host before the window is deleted, so it is
        // not left pointing at a dead widget.
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        window.reset();
        // Objects given to deleteLater() wait for an event loop, which is not running between
        // cases. This deletes them now, before the next case starts.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        Ui::clear_utc_offset_for_tests();
        server.reset();
    }

    // ---- entry points -----------------------------------------------------------------

    void entry_points_need_their_module_data()
    {
        // The station is given as JSON text so that a row can hold null, a number or a wrongly
        // typed level.
        QTest::addColumn<QByteArray>("station"); // JSON
        QTest::addColumn<bool>("phalanx");
        QTest::addColumn<bool>("gate");
        QTest::newRow("both") << QByteArray(R"({"phalanxLevel":1,"jumpGateLevel":1})") << true << true;
        QTest::newRow("phalanx only") << QByteArray(R"({"phalanxLevel":1,"jumpGateLevel":0})") << true << false;
        QTest::newRow("gate only") << QByteArray(R"({"phalanxLevel":0,"jumpGateLevel":2})") << false << true;
        QTest::newRow("no station") << QByteArray("null") << false << false;
        QTest::newRow("station not a map") << QByteArray("42") << false << false;
        // A level counts only as a number. Neither the text "3" nor the list [1] is converted, so
        // both tools stay shut.
        QTest::newRow("levels of the wrong type") << QByteArray(R"({"phalanxLevel":"3","jumpGateLevel":[1]})")
                                                  << false << false;
    }
    void entry_points_need_their_module()
    {
        QFETCH(QByteArray, station);
        QFETCH(bool, phalanx);
        QFETCH(bool, gate);
        Json state = planet_state();
        state["station"] = json::parse(station);
        Game::instance()._apply(state);

        // Three signs have to agree: the returned sheet, the overlay's count and the toast. A
        // refusal must not leave an empty sheet behind.
        QCOMPARE(StationUi::open_phalanx() != nullptr, phalanx);
        QCOMPARE(Overlay::instance().sheet_count(), phalanx ? 1 : 0);
        QCOMPARE(toast_texts().contains("Dieser Planet hat keine Sensorphalanx."), !phalanx);
        // Without this the "both" row would still have the phalanx open and count two sheets
        // below.
        Overlay::instance().close_all();
        QCOMPARE(StationUi::open_jump() != nullptr, gate);
        QCOMPARE(Overlay::instance().sheet_count(), gate ? 1 : 0);
        QCOMPARE(toast_texts().contains("Dieser Planet hat kein Sprungtor."), !gate);
    }

    // ---- phalanx -------------------------------------------------------------------------

    void phalanx_reaches_exactly_its_range_data()
    {
        // The range runs from home minus reach, but at least 1, to home plus reach, but at most
        // the number of systems.
        QTest::addColumn<QByteArray>("home");    // JSON
        QTest::addColumn<QByteArray>("reach");   // JSON
        QTest::addColumn<QByteArray>("systems"); // JSON
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        // 2 - 3 = -1 is raised to 1, and 2 + 3 = 5 stays.
        QTest::newRow("near the first system") << QByteArray("2") << QByteArray("3") << QByteArray("40") << 1 << 5;
        // 39 + 3 = 42 is cut to the 40 systems, while 39 - 3 = 36 stays.
        QTest::newRow("near the last system") << QByteArray("39") << QByteArray("3") << QByteArray("40") << 36 << 40;
        QTest::newRow("in the middle") << QByteArray("20") << QByteArray("3") << QByteArray("40") << 17 << 23;
        QTest::newRow("no reach: the home system") << QByteArray("20") << QByteArray("0") << QByteArray("40") << 20
                                                   << 20;
        QTest::newRow("systems unknown: no cap") << QByteArray("20") << QByteArray("3") << QByteArray("null") << 17
                                                 << 23;
        QTest::newRow("negative reach counts as none") << QByteArray("20") << QByteArray("-5") << QByteArray("40")
                                                       << 20 << 20;
        // 50 - 3 = 47 already lies above the cap of 40. The lower end wins, so the range shrinks
        // to the single system 47 instead of turning upside down.
        QTest::newRow("home beyond the sector") << QByteArray("50") << QByteArray("3") << QByteArray("40") << 47
                                                << 47;
        // The sum is far beyond an int, so the ends must be limited before they are narrowed for
        // the spinner.
        QTest::newRow("absurd numbers stay ints") << QByteArray("1e300") << QByteArray("1e300")
                                                  << QByteArray("1e12") << 1 << INT_TOP;
        // An unreadable home counts as system 1: the lower end is raised to 1 and the upper one is
        // 1 + 3 = 4. Counting it as 0 would give 3.
        QTest::newRow("home missing") << QByteArray("\"zwanzig\"") << QByteArray("3") << QByteArray("40") << 1 << 4;
    }
    void phalanx_reaches_exactly_its_range()
    {
        QFETCH(QByteArray, home);
        QFETCH(QByteArray, reach);
        QFETCH(QByteArray, systems);
        QFETCH(int, low);
        QFETCH(int, high);
        // Only the three numbers that make up the range are replaced; the price stays at 5000,
        // which the label shows with a German thousands point.
        Json state = planet_state();
        state["planet"]["system"] = json::parse(home);
        state["station"]["phalanxRange"] = json::parse(reach);
        state["universe"]["systems"] = json::parse(systems);
        PhalanxSheet* sheet = open_phalanx(state);
        QVERIFY(sheet);
        QCOMPARE(text_of(sheet, "phalanx_reach"), QStringLiteral("Reichweite: Systeme %1 bis %2 · Kosten je Scan: "
                                                                 "5.000 Helium-3")
                                                      .arg(low)
                                                      .arg(high));
        Ui::SpinBox* spin = system_spin(sheet);
        QCOMPARE(spin->minimum(), low);
        QCOMPARE(spin->maximum(), high);
        // The spinner pulls a value outside its range to the nearest end and does not reject it.
        spin->set_value(low - 1);
        QCOMPARE(spin->value(), low);
        // INT_TOP is used because high + 1 would overflow in the row where high is already the
        // largest int.
        spin->set_value(INT_TOP);
        QCOMPARE(spin->value(), high);
    }

    void phalanx_starts_on_the_asked_system_data()
    {
        // The flag tells "no system given" apart from an explicit 0, which has a row of its own.
        QTest::addColumn<bool>("given");
        QTest::addColumn<qint64>("system");
        QTest::addColumn<int>("start");
        QTest::newRow("none: home") << false << qint64(0) << 20;
        // 0 is treated like no system at all and starts at home, whereas -4 is pulled to the lower
        // end of 17 to 23.
        QTest::newRow("0: home") << true << qint64(0) << 20;
        QTest::newRow("within the range") << true << qint64(22) << 22;
        QTest::newRow("beyond: the upper end") << true << qint64(31) << 23;
        QTest::newRow("below: the lower end") << true << qint64(3) << 17;
        QTest::newRow("negative: the lower end") << true << qint64(-4) << 17;
        // The value must be limited before it becomes an int. Cut down to 32 bits first, it would
        // turn into -1 and land on 17 instead of 23.
        QTest::newRow("huge: the upper end") << true << qint64(std::numeric_limits<int64_t>::max()) << 23;
    }
    void phalanx_starts_on_the_asked_system()
    {
        QFETCH(bool, given);
        QFETCH(qint64, system);
        QFETCH(int, start);
        // The default range applies here: home 20 and reach 3 give 17 to 23.
        PhalanxSheet* sheet = open_phalanx(planet_state(), given ? std::optional<int64_t>(system) : std::nullopt);
        QVERIFY(sheet);
        QCOMPARE(system_spin(sheet)->value(), start);
        QCOMPARE(Overlay::instance().top_sheet()->findChild<QLabel*>("sheet_title")->text(),
                 QStringLiteral("Sensorphalanx"));
    }

    void scan_outside_the_range_is_refused_without_a_call()
    {
        PhalanxSheet* sheet = open_phalanx();
        QVERIFY(sheet);
        // 16 and 24 lie just outside 17 to 23. 0 is refused too, although opening the sheet with 0
        // means home. The spinner cannot produce such values, so scan() is called directly.
        for (const int64_t system : {int64_t(16), int64_t(24), int64_t(0), std::numeric_limits<int64_t>::min()}) {
            QVERIFY(!sheet->scan(system));
            QVERIFY(!sheet->scanning());
            QVERIFY(scan_button(sheet)->isEnabled());
        }
        QVERIFY(toast_texts().contains("System 24 liegt außerhalb der Reichweite (Systeme 17 bis 23)."));
        // A request sent by mistake would need the event loop to reach the server, so the loop
        // runs before the count is read.
        QVERIFY(TestEnv::settle());
        // Zero requests in total also shows that opening the sheet fetches nothing.
        QCOMPARE(server->requests.size(), 0);
    }

    // The sheet keeps the planet it was opened for: the scan must go to planet 7 even though the
    // store has moved on to planet 9.
    void scan_sends_the_system_once_for_the_opened_planet()
    {
        PhalanxSheet* sheet = open_phalanx();
        QVERIFY(sheet);
        // The store moves on to another planet while the sheet is open.
        server->route("GET", "/api/planets/9", reply(Json::object()));
        Game::instance().switch_planet(9);
        // Waiting for this fetch makes sure that the scan is the last request when its body is
        // compared below.
        QTRY_COMPARE(server->count("GET", "/api/planets/9"), 1);

        // The answer is held, which keeps the sheet in its scanning state for the checks that
        // follow.
        server->route("POST", SCAN_PATH, reply(Json{{"system", 22}, {"fleets", Json::array()}}, 200, true));
        system_spin(sheet)->set_value(22);
        scan_button(sheet)->click();
        QTRY_COMPARE(server->held(), 1);
        // While the scan is on its way, no second one goes out.
        QVERIFY(!scan_button(sheet)->isEnabled());
        // A click on a disabled button does nothing, so scan() is also called directly. System 21
        // is within reach, so only the running scan can be the reason for its refusal.
        scan_button(sheet)->click();
        QVERIFY(!sheet->scan(21));
        // The argument is 1 because one answer is still being held at this point.
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("POST", SCAN_PATH), 1);
        // The body carries the system alone; the planet is named by the path.
        QCOMPARE(server->requests.last().body, QByteArray(R"({"system":22})"));
        QCOMPARE(server->count("POST", "/api/planets/9/phalanx"), 0);

        server->release(0);
        QTRY_VERIFY(scan_button(sheet)->isEnabled());
        QCoreApplication::processEvents();
        QCOMPARE(text_of(sheet, "phalanx_title"), QStringLiteral("System 22: 0 Flottenbewegungen"));
        QCOMPARE(text_of(sheet, "phalanx_calm"), QStringLiteral("Ruhe im System – keine Flotten unterwegs."));
        // The fee changed the stock: the store fetches its planet again.
        QTRY_COMPARE(server->count("GET", "/api/planets/9"), 2);
    }

    // Covers how mission, status and time turn into text. Only an attack gets the red panel, and
    // it keeps it on the way back. Only the status "returning" changes the wording.
    void scanned_fleet_lines_data()
    {
        QTest::addColumn<QByteArray>("fleet"); // JSON
        QTest::addColumn<QString>("head");
        QTest::addColumn<QString>("time"); // empty: no time line
        QTest::addColumn<bool>("red");
        const QByteArray at = "\"2027-01-15T12:34:00Z\"";
        // `when` is itself JSON text, so a time needs its own quotes while "null" stands for a
        // real null.
        auto fleet = [](const char* mission, const char* status, const QByteArray& when) {
            return json::dump(scanned(mission, status, json::parse(when)));
        };
        QTest::newRow("attack on a red panel") << fleet("attack", "outbound", at) << "Angriff von Ragnar"
                                               << "Ankunft um 13:34 Uhr" << true;
        QTest::newRow("returning attack") << fleet("attack", "returning", at) << "Angriff von Ragnar (Rückflug)"
                                          << "Zurück um 13:34 Uhr" << true;
        QTest::newRow("transport") << fleet("transport", "outbound", at) << "Transport von Ragnar"
                                   << "Ankunft um 13:34 Uhr" << false;
        QTest::newRow("deploy without a time") << fleet("deploy", "outbound", "null") << "Stationierung von Ragnar"
                                               << "" << false;
        QTest::newRow("espionage returning") << fleet("espionage", "returning", at)
                                             << "Spionage von Ragnar (Rückflug)" << "Zurück um 13:34 Uhr" << false;
        // A status other than "returning" reads as an arrival, here "holding".
        QTest::newRow("colonize") << fleet("colonize", "holding", at) << "Kolonisierung von Ragnar"
                                  << "Ankunft um 13:34 Uhr" << false;
        QTest::newRow("recycle") << fleet("recycle", "outbound", at) << "Bergung von Ragnar" << "Ankunft um 13:34 Uhr"
                                 << false;
        QTest::newRow("expedition") << fleet("expedition", "outbound", at) << "Expedition von Ragnar"
                                    << "Ankunft um 13:34 Uhr" << false;
        // A mission without a known name is shown by its id, so the line still says something.
        QTest::newRow("unknown mission as its id") << fleet("anomaly", "outbound", at) << "anomaly von Ragnar"
                                                   << "Ankunft um 13:34 Uhr" << false;
        // The value is valid JSON but not a date. The time line is left out, while the rest of the
        // fleet is still shown.
        QTest::newRow("unreadable time: none") << fleet("transport", "returning", "\"bald\"")
                                               << "Transport von Ragnar (Rückflug)" << "" << false;
    }
    void scanned_fleet_lines()
    {
        QFETCH(QByteArray, fleet);
        QFETCH(QString, head);
        QFETCH(QString, time);
        QFETCH(bool, red);
        PhalanxSheet* sheet = open_phalanx();
        QVERIFY(sheet);
        // The braces around the single fleet make a list with one entry, which also brings up the
        // singular in the title.
        QVERIFY(scan_with(sheet, reply(Json{{"system", 20}, {"fleets", {json::parse(fleet)}}})));
        QCOMPARE(text_of(sheet, "phalanx_title"), QStringLiteral("System 20: 1 Flottenbewegung"));
        const QList<Ui::Panel*> panels = fleet_panels(sheet);
        QCOMPARE(panels.size(), 1);
        QCOMPARE(text_of(panels[0], "phalanx_fleet_head"), head);
        QCOMPARE(text_of(panels[0], "phalanx_fleet_route"), QStringLiteral("[1:18:2] » [1:22:7] · 42 Schiffe"));
        // For the rows without a time the expected text is empty, which covers both a missing and
        // a hidden label.
        QCOMPARE(text_of(panels[0], "phalanx_fleet_time"), time);
        if (!time.isEmpty())
            QCOMPARE(panels[0]->findChild<Ui::Label*>("phalanx_fleet_time")->colour(), Ui::WARN);
        // The panel's fill is what marks an attack; other missions keep the usual glass colour.
        QCOMPARE(panels[0]->box().fill, red ? PhalanxSheet::ATTACK_FILL : Ui::GLASS);
        // findChild() is used because the hint must not exist at all, not merely be hidden.
        QVERIFY(!sheet->findChild<QLabel*>("phalanx_calm"));
    }

    void each_scan_replaces_the_list_in_order()
    {
        PhalanxSheet* sheet = open_phalanx();
        QVERIFY(sheet);
        // All fleets share one arrival time, so sorting by time could not explain the order. The
        // owners are not in alphabetical order either: the list has to follow the server's answer.
        const Json at = "2027-01-15T12:10:00Z";
        QVERIFY(scan_with(sheet, reply(Json{{"system", 20},
                                            {"fleets",
                                             {scanned("attack", "outbound", at, "Erste"),
                                              scanned("transport", "returning", at, "Zweite"),
                                              scanned("espionage", "outbound", at, "Dritte")}}})));
        QStringList owners;
        for (const Ui::Panel* p : fleet_panels(sheet))
            owners << text_of(p, "phalanx_fleet_head");
        QCOMPARE(owners, QStringList({"Angriff von Erste", "Transport von Zweite (Rückflug)", "Spionage von Dritte"}));
        QCOMPARE(text_of(sheet, "phalanx_title"), QStringLiteral("System 20: 3 Flottenbewegungen"));

        system_spin(sheet)->set_value(21);
        QVERIFY(scan_with(sheet, reply(Json{{"system", 21}, {"fleets", {scanned("deploy", "outbound", at)}}})));
        QCOMPARE(fleet_panels(sheet).size(), 1);
        // text_of() looks at the first match only, so a title left over from the first scan has to
        // be ruled out by counting.
        QCOMPARE(sheet->findChildren<QLabel*>("phalanx_title").size(), 1);
        QCOMPARE(text_of(sheet, "phalanx_title"), QStringLiteral("System 21: 1 Flottenbewegung"));
        QCOMPARE(Overlay::instance().sheet_count(), 1);
    }

    // The title uses the system from the answer if it is a number, and otherwise the one that was
    // asked for, here the home system 20.
    void a_quiet_or_odd_record_shows_no_fleets_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");
        // The answer's 19 wins over the 20 that the spinner asked for.
        QTest::newRow("empty list") << QByteArray(R"({"system":19,"fleets":[]})") << "System 19: 0 Flottenbewegungen";
        QTest::newRow("no list, no system: the asked one") << QByteArray("{}") << "System 20: 0 Flottenbewegungen";
        QTest::newRow("list not an array") << QByteArray(R"({"system":19,"fleets":{"a":1}})")
                                           << "System 19: 0 Flottenbewegungen";
        // The text "19" is not taken as a number, so the title falls back to 20. None of the four
        // entries is a map, so they are dropped before the fleets are counted.
        QTest::newRow("entries that are no maps, system a text")
            << QByteArray(R"({"system":"19","fleets":[1,"x",null,[]]})") << "System 20: 0 Flottenbewegungen";
        QTest::newRow("body not an object") << QByteArray("[1,2,3]") << "System 20: 0 Flottenbewegungen";
    }
    void a_quiet_or_odd_record_shows_no_fleets()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        PhalanxSheet* sheet = open_phalanx();
        QVERIFY(sheet);
        // The bytes go out as they are, not through reply(), since a row may hold a body that is
        // not an object.
        QVERIFY(scan_with(sheet, ScriptedServer::Reply{200, body}));
        QCOMPARE(text_of(sheet, "phalanx_title"), title);
        QCOMPARE(text_of(sheet, "phalanx_calm"), QStringLiteral("Ruhe im System – keine Flotten unterwegs."));
        QVERIFY(fleet_panels(sheet).isEmpty());
    }

    void a_refused_scan_toasts_and_empties_the_list_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // The message reaches the player with its tags visible, not as bold text.
        QTest::newRow("server's message, as plain text")
            << 409 << QByteArray(R"({"message":"<b>Nicht genug Helium-3.</b>"})") << "<b>Nicht genug Helium-3.</b>";
        // A body that is not JSON has no message to show, so the general error text is used; an
        // empty message in the next row counts the same.
        QTest::newRow("without a message") << 500 << QByteArray("kaputt") << tr_key("ERR_UNKNOWN");
        QTest::newRow("with an empty message") << 403 << QByteArray(R"({"message":""})") << tr_key("ERR_UNKNOWN");
    }
    void a_refused_scan_toasts_and_empties_the_list()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        PhalanxSheet* sheet = open_phalanx();
        QVERIFY(sheet);
        // A good scan comes first so that the refusal has a list to clear.
        QVERIFY(scan_with(sheet, reply(Json{{"system", 20}, {"fleets", {scanned("attack", "outbound", nullptr)}}})));
        QCOMPARE(fleet_panels(sheet).size(), 1);
        // The good scan makes the store fetch its planet once. Waiting for that here keeps the
        // late fetch from being blamed on the refusal at the end.
        QTRY_COMPARE(server->count("GET", STATE_PATH), 1);

        QVERIFY(scan_with(sheet, ScriptedServer::Reply{status, body}));
        QTRY_VERIFY(toast_texts().contains(message));
        for (const QWidget* t : Overlay::instance().toasts())
            all_plain(t);
        QVERIFY(fleet_panels(sheet).isEmpty());
        // A refusal removes the title as well. An empty answer, by contrast, keeps a title and
        // shows the hint that all is quiet.
        QVERIFY(!sheet->findChild<QLabel*>("phalanx_title"));
        QVERIFY(scan_button(sheet)->isEnabled());
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        // A refused scan cost nothing: no new planet state is fetched.
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", STATE_PATH), 1);
    }

    void a_scan_answer_after_closing_changes_nothing_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("success") << 200;
        QTest::newRow("refusal") << 409;
    }
    void a_scan_answer_after_closing_changes_nothing()
    {
        QFETCH(int, status);
        PhalanxSheet* sheet = open_phalanx();
        QVERIFY(sheet);
        // Both answers are valid, so it is only the closing that keeps them from having an effect.
        const Json body = status == 200 ? Json{{"system", 20}, {"fleets", {scanned("attack", "outbound", nullptr)}}}
                                        : Json{{"message", "Zu spät"}};
        server->route("POST", SCAN_PATH, reply(body, status, true));
        scan_button(sheet)->click();
        QTRY_COMPARE(server->held(), 1);
        // A QPointer turns null when its object is deleted, so it shows whether the sheet still
        // exists.
        QPointer<PhalanxSheet> alive(sheet);
        // No frames are advanced after this, so the fade does not progress and the closed sheet is
        // still there when the answer arrives.
        Overlay::instance().close_sheet();

        // The answer lands while the closed sheet still fades out.
        server->release(0);
        QVERIFY(TestEnv::settle());
        // Proves that the answer met a living sheet; otherwise the checks below would say nothing.
        QVERIFY(alive);
        QVERIFY(fleet_panels(sheet).isEmpty());
        QVERIFY(!sheet->findChild<QLabel*>("phalanx_title"));
        QVERIFY(Overlay::instance().toasts().isEmpty());
        // Not even the successful answer leads to a refetch once the sheet is closed.
        QCOMPARE(server->count("GET", STATE_PATH), 0);
        // System 20 is within reach, so it is the closed sheet that refuses.
        QVERIFY(!sheet->scan(20));
        // These frames finish the fade. The sheet is then deleted through a posted event, which
        // has to be delivered by hand here.
        frames(0.4);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!alive);
        QCOMPARE(server->count("POST", SCAN_PATH), 1);
    }

    void a_hostile_scan_answer_is_capped_and_plain()
    {
        PhalanxSheet* sheet = open_phalanx();
        QVERIFY(sheet);
        Json fleets = Json::array();
        // Not a map, so it is neither shown nor counted.
        fleets.push_back(17);
        // Every field given here has an unexpected type, yet the fleet stays in the list. Mission
        // and origin become empty, the owner 12 is shown as text, the ship count becomes 0 and the
        // time line is left out.
        fleets.push_back({{"mission", {{"x", 1}}}, {"owner", 12}, {"status", nullptr}, {"origin", Json::array()},
                          {"shipCount", "viele"}, {"at", 99}});
        // With the odd fleet above this makes 5001 entries that count.
        for (int i = 0; i < 5000; ++i)
            fleets.push_back(scanned("attack", "outbound", "2027-01-15T12:10:00Z",
                                     ("<img src=x onerror=alert(" + std::to_string(i) + ")>").c_str()));
        QVERIFY(scan_with(sheet, reply(Json{{"system", 1e300}, {"fleets", fleets}})));
        // 1e300 does not fit an integer and is limited to the largest 64-bit value.
        QCOMPARE(text_of(sheet, "phalanx_title"),
                 QStringLiteral("System %1: 5001 Flottenbewegungen").arg(std::numeric_limits<int64_t>::max()));
        const QList<Ui::Panel*> panels = fleet_panels(sheet);
        // The title still gives the full number; only the panels are capped, so a huge answer
        // cannot flood the sheet with widgets.
        QCOMPARE(panels.size(), PhalanxSheet::MAX_FLEETS);
        QCOMPARE(text_of(panels[0], "phalanx_fleet_head"), QStringLiteral(" von 12"));
        QCOMPARE(text_of(panels[0], "phalanx_fleet_route"), QStringLiteral("[] » [] · 0 Schiffe"));
        QCOMPARE(text_of(panels[0], "phalanx_fleet_time"), QString());
        QCOMPARE(text_of(panels[1], "phalanx_fleet_head"), QStringLiteral("Angriff von <img src=x onerror=alert(0)>"));
        // 5001 fleets less the 100 shown leave 4901.
        QCOMPARE(text_of(sheet, "phalanx_more"), QStringLiteral("+4901 weitere Flottenbewegungen"));
        all_plain(sheet);
        frames(0.2);
    }

    // ---- jump gate ------------------------------------------------------------------------

    void jump_targets_are_the_other_planets_with_a_gate()
    {
        JumpSheet* sheet = open_jump();
        QVERIFY(sheet && sheet->has_targets());
        QWidget* layer = Overlay::instance().top_sheet();
        QCOMPARE(layer->findChild<QLabel*>("sheet_title")->text(), QStringLiteral("Sprungtor"));
        // A full sheet starts near the top of its layer and a partial one lower down. One fifth of
        // the height separates the two, here and in the lone station test.
        QVERIFY(layer->findChild<QWidget*>("sheet_panel")->y() < layer->height() * 0.2); // a full sheet

        auto* target = sheet->findChild<Ui::Dropdown*>("jump_target");
        QVERIFY(target);
        // Of the five planets, 7 is the one jumped from, 9 has no station entry and 10 has it set
        // to false. That leaves 8 and 11.
        QCOMPARE(target->count(), 2);
        QCOMPARE(target->itemText(0), QStringLiteral("<b>Kolonie</b> [1:25:4]"));
        // The id stored with the entry is what the jump sends as its target.
        QCOMPARE(target->itemData(0).toLongLong(), 8);
        QCOMPARE(target->itemText(1), QStringLiteral("Vorposten [3:9:1]"));
        QCOMPARE(target->itemData(1).toLongLong(), 11);
        QCOMPARE(target->currentIndex(), 0);
        QCOMPARE(text_of(sheet, "jump_cooldown"), QStringLiteral("Abklingzeit danach: 1:00:00 (beide Tore)"));
        QCOMPARE(text_of(sheet, "jump_charging"), QString());

        QStringList rows;
        for (const QLabel* l : sheet->findChildren<QLabel*>("jump_ship_name"))
            rows << l->text();
        // The rows follow the order of the state, and a type with no ships still gets its row.
        QCOMPARE(rows, QStringList({tr_key("U_smallCargo") + " (10)", tr_key("U_cruiser") + " (4)",
                                    tr_key("U_probe") + " (0)"}));
        QCOMPARE(ship_spin(sheet, "smallCargo")->maximum(), 10);
        QCOMPARE(ship_spin(sheet, "cruiser")->value(), 0);
        QVERIFY(qobject_cast<Ui::Button*>(ship_all(sheet, "cruiser"))->button_style() == Ui::button_style("ghost"));
        // The button is usable with no ships chosen; such an order is left to the server.
        QVERIFY(jump_button(sheet)->isEnabled());
    }

    void a_lone_station_gets_only_the_hint_data()
    {
        QTest::addColumn<bool>("charging");
        QTest::newRow("charged") << false;
        QTest::newRow("charging") << true;
    }
    void a_lone_station_gets_only_the_hint()
    {
        QFETCH(bool, charging);
        Json state = planet_state();
        // Planet 7 has a station but cannot be its own target, and the text "yes" does not count
        // as true. No target is left.
        state["planets"] = {{{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:20:3"}, {"station", true}},
                            {{"id", 8}, {"name", "Kolonie"}, {"coords", "1:25:4"}, {"station", "yes"}}};
        // 600 seconds after 13:00 local time gives the 13:10 expected below.
        if (charging)
            state["station"]["jumpReadyAt"] = stamp(TestEnv::now() + 600).toStdString();
        JumpSheet* sheet = open_jump(state);
        QVERIFY(sheet && !sheet->has_targets());
        QWidget* layer = Overlay::instance().top_sheet();
        QVERIFY(layer->findChild<QWidget*>("sheet_panel")->y() > layer->height() * 0.2); // a partial sheet
        QCOMPARE(layer->findChild<QLabel*>("sheet_title")->text(), QStringLiteral("Sprungtor"));
        QCOMPARE(text_of(sheet, "jump_no_target"),
                 QStringLiteral("Du brauchst eine zweite Orbitalstation mit Sprungtor als Ziel."));
        QCOMPARE(text_of(sheet, "jump_charging"),
                 charging ? QStringLiteral("Das Sprungtor lädt noch: bereit um 13:10 Uhr.") : QString());
        QVERIFY(!sheet->findChild<QComboBox*>());
        // Without a target there is nothing to press, and jump() called directly refuses as well.
        QVERIFY(!sheet->findChild<QAbstractButton*>());
        QVERIFY(!sheet->jump());
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->requests.size(), 0);
    }

    // The bodies are compared byte for byte, so the order of the keys and of the ship types is
    // part of the expectation.
    void jump_sends_only_ships_above_zero_data()
    {
        QTest::addColumn<int>("cargos");
        QTest::addColumn<int>("cruisers");
        QTest::addColumn<bool>("all_cargos");
        QTest::addColumn<int>("target_index");
        QTest::addColumn<QByteArray>("body");
        // The order is sent even with no ships chosen, with an empty object in place of a missing
        // key.
        QTest::newRow("none chosen: an empty ships object")
            << 0 << 0 << false << 0 << QByteArray(R"({"targetPlanetId":8,"ships":{}})");
        QTest::newRow("one type") << 0 << 2 << false << 0 << QByteArray(R"({"targetPlanetId":8,"ships":{"cruiser":2}})");
        // The 3 typed for the cargo ships is replaced by all 10 once the button is clicked.
        QTest::newRow("all of one, to the second target")
            << 3 << 4 << true << 1 << QByteArray(R"({"targetPlanetId":11,"ships":{"smallCargo":10,"cruiser":4}})");
        // The spinner stops at the 10 ships present, so 99 never reaches the server.
        QTest::newRow("a spinner set beyond its count") << 99 << 0 << false << 0
                                                        << QByteArray(R"({"targetPlanetId":8,"ships":{"smallCargo":10}})");
    }
    void jump_sends_only_ships_above_zero()
    {
        QFETCH(int, cargos);
        QFETCH(int, cruisers);
        QFETCH(bool, all_cargos);
        QFETCH(int, target_index);
        QFETCH(QByteArray, body);
        server->route("POST", JUMP_PATH, reply(planet_state()));
        JumpSheet* sheet = open_jump();
        QVERIFY(sheet);
        // The store moves on to another planet while the sheet is open.
        server->route("GET", "/api/planets/9", reply(Json::object()));
        // As with the scan, the order must still go out for planet 7, whose sheet was opened.
        Game::instance().switch_planet(9);
        // The spy also delivers the toast's kind, which toast_texts() does not give.
        QSignalSpy toasts(&Game::instance(), &Game::toast);

        ship_spin(sheet, "smallCargo")->set_value(cargos);
        ship_spin(sheet, "cruiser")->set_value(cruisers);
        // Clicked after the spinners are set, so that it has a value to override.
        if (all_cargos)
            ship_all(sheet, "smallCargo")->click();
        sheet->findChild<Ui::Dropdown*>("jump_target")->setCurrentIndex(target_index);
        jump_button(sheet)->click();

        QTRY_COMPARE(server->count("POST", JUMP_PATH), 1);
        QCOMPARE(server->requests.last().body, body);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Sprung erfolgreich!"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        // A successful jump closes its sheet; a refused one leaves it open.
        QVERIFY(!Overlay::instance().has_sheet());
    }

    void charging_counts_down_on_the_server_clock_and_leaves_the_jump_to_the_server()
    {
        // The server's clock runs 100 s ahead of the local one.
        Api::instance().clock_offset = 100.0;
        // Ready times are on the server's clock, so the test works them out from the local time
        // plus the offset.
        const double server_now = TestEnv::now() + 100.0;
        Json state = planet_state();
        state["serverTime"] = stamp(server_now).toStdString();
        // 12:00:00 plus 100 and 65 seconds is 12:02:45 UTC, shown as 13:02. Measured on the local
        // clock the countdown would read 2:45 instead of 1:05.
        state["station"]["jumpReadyAt"] = stamp(server_now + 65).toStdString();
        JumpSheet* sheet = open_jump(state);
        QVERIFY(sheet && sheet->charging());
        QCOMPARE(text_of(sheet, "jump_charging"), QStringLiteral("Das Sprungtor lädt noch: bereit um 13:02 Uhr."));
        QCOMPARE(sheet->findChild<Ui::Label*>("jump_charging")->colour(), Ui::WARN);
        QCOMPARE(text_of(sheet, "jump_countdown"), QStringLiteral("Noch 1:05"));
        // Charging does not lock the button, because the server has the last word on whether the
        // gate is ready.
        QVERIFY(jump_button(sheet)->isEnabled());

        TestEnv::set_now(TestEnv::now() + 30);
        // The test clock has moved, but the label is rewritten only on a tick, so one tick is run.
        // 65 - 30 leaves 35 seconds, and below a minute the text changes its form.
        FrameClock::instance().advance(JumpSheet::TICK_SECONDS);
        QCOMPARE(text_of(sheet, "jump_countdown"), QStringLiteral("Noch 35s"));

        // This lands exactly on the ready time, which already counts as charged.
        TestEnv::set_now(TestEnv::now() + 35);
        FrameClock::instance().advance(JumpSheet::TICK_SECONDS);
        QVERIFY(!sheet->charging());
        QCOMPARE(text_of(sheet, "jump_charging"), QString());
        QCOMPARE(text_of(sheet, "jump_countdown"), QString());
        QVERIFY(jump_button(sheet)->isEnabled());
        // Once charged, the sheet needs no more ticks or frames.
        frames(0.5);
        // A countdown that kept asking for frames would keep the frame clock busy for nothing.
        QVERIFY(!FrameClock::instance().frames_wanted());
    }

    void a_jump_while_charging_goes_to_the_server_which_refuses()
    {
        // The refusal comes from the server, and its text is what the player gets to see.
        server->route("POST", JUMP_PATH, {409, R"({"message":"Das Sprungtor lädt noch."})"});
        Json state = planet_state();
        state["station"]["jumpReadyAt"] = stamp(TestEnv::now() + 65).toStdString();
        JumpSheet* sheet = open_jump(state);
        QVERIFY(sheet && sheet->charging());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        jump_button(sheet)->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Das Sprungtor lädt noch."));
        QCOMPARE(server->count("POST", JUMP_PATH), 1);
        // The sheet stays open after a refusal, so the player can try again from it.
        QVERIFY(Overlay::instance().has_sheet());
        QTRY_VERIFY(jump_button(sheet)->isEnabled());
    }

    void a_refused_jump_keeps_the_sheet_and_its_choices()
    {
        server->route("POST", JUMP_PATH, reply(Json{{"message", "<i>Das Ziel hat kein Sprungtor.</i>"}}, 409, true));
        JumpSheet* sheet = open_jump();
        QVERIFY(sheet);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        // A refusal brings no new planet state, so the store must not report a change.
        QSignalSpy changed(&Game::instance(), &Game::changed);
        ship_spin(sheet, "cruiser")->set_value(3);
        // The second target is chosen because the first is the default; a sheet that reset itself
        // would otherwise go unnoticed.
        sheet->findChild<Ui::Dropdown*>("jump_target")->setCurrentIndex(1);
        jump_button(sheet)->click();
        QTRY_COMPARE(server->held(), 1);
        // While the order is on its way, no second one goes out.
        QVERIFY(!jump_button(sheet)->isEnabled());
        // The disabled button only stops clicks, so jump() has to refuse a second order by itself.
        QVERIFY(!sheet->jump());
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("POST", JUMP_PATH), 1);

        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("<i>Das Ziel hat kein Sprungtor.</i>"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        QCOMPARE(changed.size(), 0);
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        QVERIFY(Overlay::instance().is_top(sheet));
        QTRY_VERIFY(jump_button(sheet)->isEnabled());
        QCOMPARE(ship_spin(sheet, "cruiser")->value(), 3);
        QCOMPARE(sheet->findChild<Ui::Dropdown*>("jump_target")->currentIndex(), 1);
    }

    void a_jump_answer_after_closing_leaves_other_sheets_alone()
    {
        server->route("POST", JUMP_PATH, reply(planet_state(), 200, true));
        JumpSheet* sheet = open_jump();
        QVERIFY(sheet);
        // No ships need to be chosen, since an empty order is sent as well.
        jump_button(sheet)->click();
        QTRY_COMPARE(server->held(), 1);
        Overlay::instance().close_sheet();
        // Runs the fade to its end, so the jump sheet is out of the way before the answer arrives.
        // It must not be used after this.
        frames(0.4);
        // The player has opened the phalanx meanwhile.
        PhalanxSheet* phalanx = StationUi::open_phalanx();
        frames(0.4);
        QVERIFY(phalanx);

        // Created only now, so that it counts nothing but the change made by the late answer.
        QSignalSpy changed(&Game::instance(), &Game::changed);
        server->release(0);
        QTRY_COMPARE(changed.size(), 1); // the store takes the new state all the same
        QVERIFY(TestEnv::settle());
        // A success closes the jump's own sheet, not whichever one happens to be on top.
        QCOMPARE(Overlay::instance().sheet_count(), 1);
        QVERIFY(Overlay::instance().is_top(phalanx));
    }

    void a_hostile_state_gives_bounded_plain_sheets()
    {
        Json state = planet_state();
        // The planet itself, a number and a null: none of these may become a target.
        Json planets = Json::array({{{"id", PLANET}, {"station", true}}, 12, nullptr});
        // Their coordinates are a map instead of a text, which leaves the brackets in the target's
        // name empty.
        for (int i = 0; i < 500; ++i)
            planets.push_back({{"id", 100 + i}, {"name", "<b>Welt " + std::to_string(i) + "</b>"},
                               {"coords", {{"x", 1}}}, {"station", true}});
        // Without a numeric id there is nothing to send as a target, so this planet is not counted
        // either: 500 targets less the 100 offered leave the 400 named below.
        planets.push_back({{"id", "x"}, {"name", "ohne Nummer"}, {"station", true}});
        state["planets"] = planets;
        // The empty name and the count "drei" are dropped. 1e25 is limited to the largest int, and
        // -4 becomes 0.
        Json ships = {{"", 5}, {"smallCargo", 1e25}, {"cruiser", -4}, {"probe", "drei"}};
        // With smallCargo and cruiser this makes 102 usable types; 40 get a row and 62 are only
        // counted.
        for (int i = 0; i < 100; ++i)
            ships["type" + std::to_string(i)] = i;
        state["shipsHere"] = ships;
        // Neither value is readable: the cooldown counts as 0 seconds, and the gate counts as
        // charged.
        state["station"]["jumpCooldown"] = "lang";
        state["station"]["jumpReadyAt"] = 12345;

        JumpSheet* sheet = open_jump(state);
        QVERIFY(sheet);
        auto* target = sheet->findChild<Ui::Dropdown*>("jump_target");
        QCOMPARE(target->count(), JumpSheet::MAX_TARGETS);
        QCOMPARE(target->itemText(0), QStringLiteral("<b>Welt 0</b> []"));
        QCOMPARE(text_of(sheet, "jump_more_targets"), QStringLiteral("Nur die ersten 100 Ziele werden angeboten (400 weitere)."));
        QCOMPARE(sheet->findChildren<QWidget*>("jump_ship_row").size(), JumpSheet::MAX_SHIP_ROWS);
        QCOMPARE(ship_spin(sheet, "smallCargo")->maximum(), INT_TOP);
        QCOMPARE(ship_spin(sheet, "cruiser")->maximum(), 0);
        QVERIFY(!ship_spin(sheet, "probe"));
        QCOMPARE(text_of(sheet, "jump_more_ships"),
                 QStringLiteral("Nur die ersten 40 Schiffstypen werden angeboten (62 weitere)."));
        QCOMPARE(text_of(sheet, "jump_cooldown"), QStringLiteral("Abklingzeit danach: 0s (beide Tore)"));
        QVERIFY(!sheet->charging());
        QVERIFY(jump_button(sheet)->isEnabled());
        all_plain(sheet);
    }

    void fixture_states_open_both_sheets_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("station");
        // The flag says whether both tools can be opened with the fixture's own station record.
        QTest::newRow("full") << "planet_full.json" << true;
        QTest::newRow("hostile") << "planet_hostile.json" << false;
        QTest::newRow("minimal") << "planet_minimal.json" << false;
    }
    void fixture_states_open_both_sheets()
    {
        QFETCH(QString, file);
        QFETCH(bool, station);
        Json state = fixture(file);
        // Makes sure that the fixture was read and is accepted as a planet state before the store
        // gets it.
        QVERIFY(PlanetState::is_planet_state(state));
        Game::instance()._apply(state);
        PhalanxSheet* phalanx = StationUi::open_phalanx(std::int64_t(3));
        QCOMPARE(phalanx != nullptr, station);
        JumpSheet* jump = StationUi::open_jump();
        QCOMPARE(jump != nullptr, station);
        frames(0.5);
        if (phalanx) {
            // Home system 10, reach 8, 499 systems.
            QCOMPARE(phalanx->range().low, 2);
            QCOMPARE(phalanx->range().high, 18);
            // The system 3 asked for lies within 2 to 18, so it is kept.
            QCOMPARE(system_spin(phalanx)->value(), 3);
            all_plain(phalanx);
        }
        if (jump) {
            QVERIFY(jump->has_targets());
            all_plain(jump);
        }

        // With a station forced in, whatever the rest of the record holds.
        Overlay::instance().close_all();
        // Holds the two levels alone: range, price, ready time and cooldown are all missing, and
        // both sheets must open regardless.
        state["station"] = {{"phalanxLevel", 1}, {"jumpGateLevel", 1}};
        Game::instance()._apply(state);
        QVERIFY(StationUi::open_phalanx());
        QVERIFY(StationUi::open_jump());
        frames(0.5);
        // Both sheets are open at once, so they are looked up by name below the overlay's root and
        // not through the top sheet.
        for (const QWidget* w : Overlay::instance().root()->findChildren<QWidget*>("phalanx_sheet"))
            all_plain(w);
        for (const QWidget* w : Overlay::instance().root()->findChildren<QWidget*>("jump_sheet"))
            all_plain(w);
    }
};

// Supplies main() with the application object that widgets need. The moc file has to be included
// after it because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(StationUiTest)
#include "station_ui_test.moc"
