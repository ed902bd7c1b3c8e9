// The fleet dispatch form against a scripted server: what a preset selects,
// the spinners' bounds, the mission side effects, "Max", the own-planet
// shortcuts, the preview's timing and texts, answers that arrive out of
// order or after the form was closed, and the launch.

#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/fleet/fleet_send.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <limits>
#include <memory>

namespace {

// The id of the planet the form is opened on in these tests; planet_state() uses it for the
// current planet and again in the planet list, so the form can leave its own planet out of the
// shortcuts.
constexpr int64_t PLANET = 7;
// The largest value a spinner can hold; the bounds tests expect counts and stocks beyond it to
// stop here.
constexpr int INT_TOP = std::numeric_limits<int>::max();
// What the preview label reads until something replaces it. Tests take any other text as the sign
// that the form has reacted, and a failed call is expected to leave exactly this text in place.
const QString START_TEXT = QStringLiteral("Wähle Schiffe und Ziel …");

// Writes Unix seconds as an ISO time in UTC. The cast drops fractions of a second, so the state's
// server time can lie up to a second before TestEnv::now().
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// Planet 7 at 1:2:3 in a universe of 3 sectors of 50 systems, with small
// cargos (100 each), probes (5) and light fighters (50), and a second planet.
Json planet_state()
{
    // The server time is taken when the function is called, so a state built after
    // TestEnv::set_now() carries the moved clock. Production is zero, which keeps the stocks from
    // growing unless a test sets a rate.
    return Json{{"serverTime", stamp(TestEnv::now()).toStdString()},
                {"planet",
                 {{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:2:3"}, {"sector", 1}, {"system", 2}, {"position", 3}}},
                {"planets",
                 {{{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:2:3"}},
                  {{"id", 8}, {"name", "<b>Kolonie</b>"}, {"coords", "2:40:9"}}}},
                {"universe", {{"id", 3}, {"sectors", 3}, {"systems", 50}}},
                {"shipsHere", {{"smallCargo", 10}, {"probe", 5}, {"lightFighter", 20}}},
                {"ships",
                 {{{"type", "smallCargo"}, {"cargo", 100}},
                  {{"type", "probe"}, {"cargo", 5}},
                  {{"type", "lightFighter"}, {"cargo", 50}},
                  {{"type", "battleship"}, {"cargo", 1500}}}},
                {"resources", {{"ore", 5000.7}, {"silicon", 5000}, {"helium", 2000}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

// A preview the server accepts. The return time is a Json rather than a string so that a caller
// can pass nullptr for a flight that does not come back.
Json positive(const Json& return_at = "2027-01-15T14:04:10Z")
{
    // The numbers fit the test clock of 12:00:00 UTC: 3725 seconds later is 13:02:05, and the same
    // flight back ends at 14:04:10. The fuel has a fraction so that the expected text shows it
    // being cut.
    return Json{{"ok", true},
                {"flightSeconds", 3725},
                {"arriveAt", "2027-01-15T13:02:05Z"},
                {"returnAt", return_at},
                {"fuel", 1234.9},
                {"speed", 12500}};
}

// Builds an answer from a JSON body. With `hold` set the server keeps the answer back until the
// test calls release(), which lets a test look at the form while a request is still on its way.
ScriptedServer::Reply reply(const Json& body, int status = 200, bool hold = false)
{
    ScriptedServer::Reply r{status, json::dump(body)};
    r.hold = hold;
    return r;
}

// Runs the frame clock forward by hand in steps of a sixtieth of a second, with a turn of the
// event loop after each step. This is simulated time: network answers need real time, hence the
// QTRY macros and settle() elsewhere.
void frames(double seconds, double step = 1.0 / 60.0)
{
    // The step count is rounded up, so 0.18 s runs 11 frames, or about 0.183 s. The small
    // tolerance stops the summed rounding error from adding a frame when the span is a whole
    // number of steps, such as 0.25 s with 15.
    for (double t = 0; t < seconds - 1e-9; t += step) {
        FrameClock::instance().advance(step);
        QCoreApplication::processEvents();
    }
}

// Finds a spinner by object name and, where several share the name, by the value of a dynamic
// property. Without a property the first match wins. The result is null when nothing fits, and
// most callers use it unchecked, so they must ask for a spinner the form has.
Ui::SpinBox* spin(const QWidget* form, const char* name, const char* property = nullptr,
                  const QString& value = {})
{
    for (Ui::SpinBox* s : form->findChildren<Ui::SpinBox*>(name))
        if (!property || s->property(property).toString() == value)
            return s;
    return nullptr;
}

Ui::SpinBox* ship(const QWidget* form, const QString& type) { return spin(form, "ship_spin", "type", type); }
Ui::SpinBox* cargo(const QWidget* form, const QString& res) { return spin(form, "cargo_spin", "resource", res); }

// The same lookup as spin(), for buttons. Some tests rely on the null result to show that a button
// was not built, as with "all_ships" on a planet without ships.
QAbstractButton* button(const QWidget* form, const char* name, const char* property = nullptr,
                        const QString& value = {})
{
    for (QAbstractButton* b : form->findChildren<QAbstractButton*>(name))
        if (!property || b->property(property).toString() == value)
            return b;
    return nullptr;
}

// The mission buttons share one object name and differ only in their "mission" property, which
// holds the mission's id.
QAbstractButton* mission_button(const QWidget* form, const QString& id)
{
    return button(form, "mission", "mission", id);
}

// Reads the target from the three spinners, not from the order, so it shows what the player would
// see there, including values the form has clamped.
QString target_of(const QWidget* form)
{
    return QStringLiteral("%1:%2:%3")
        .arg(spin(form, "sector_spin")->value())
        .arg(spin(form, "system_spin")->value())
        .arg(spin(form, "position_spin")->value());
}

QString text_of(const QWidget* form, const char* name) { return form->findChild<QLabel*>(name)->text(); }

bool launch_enabled(const QWidget* form) { return form->findChild<QAbstractButton*>("launch")->isEnabled(); }

// A file that cannot be opened gives an empty object instead of an error, so the caller has to
// check that it got a planet state before building a form on it.
Json fixture(const QString& name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + name);
    return f.open(QIODevice::ReadOnly) ? json::parse_object(f.readAll()) : Json::object();
}

} // namespace

// Each test function, and each data row of one, runs between init() and cleanup() with a new
// window, a new server and reset singletons. The handler set in init() reads `answers` and
// `standing` when a request arrives, so a test can change them while the form is open.
class FleetSendTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Made anew in init(), so the recorded requests and their counts belong to one row only.
    std::unique_ptr<ScriptedServer> server;
    // Preview answers in the order the requests come; then `standing`.
    QList<ScriptedServer::Reply> answers;
    ScriptedServer::Reply standing;

    // The parsed bodies of the preview requests in the order the server received them. Other
    // calls, such as a launch, are left out.
    QList<Json> preview_bodies() const
    {
        QList<Json> out;
        for (const ScriptedServer::Request& r : server->requests)
            if (r.path == FleetSend::preview_path())
                out << json::parse(r.body);
        return out;
    }

    // Counts what has reached the server, which lags behind the form's own previews_sent(). Tests
    // therefore compare previews_sent() directly but wait for this number with QTRY_COMPARE.
    int previews_received() const { return server->count("POST", FleetSend::preview_path()); }

    // The cargo ore of the last preview sent. Two previews on their way may
    // reach the server in either order; where this is asked the amount only
    // grows, so the last one sent carries the most.
    int64_t last_sent_ore() const
    {
        // Starting at -1 keeps "no preview was received" apart from a preview that carried 0 ore.
        int64_t most = -1;
        for (const Json& body : preview_bodies())
            most = std::max(most, json::integer(json::obj(body, "cargo"), "ore"));
        return most;
    }

    // Opens the form on `state` and lets its sheet slide in (0.2 s, before
    // the first preview is due).
    FleetSend* open(const Json& preset = Json::object(), const Json& state = planet_state())
    {
        // The state has to be in the store before the form opens, since the form builds its rows,
        // bounds and shortcuts from it at that moment.
        Game::instance()._apply(state);
        FleetSend* form = FleetSend::open(preset);
        // These 12 frames count towards the 0.4 s before the first preview. That is why a
        // following frames(0.25) is enough to send it: 27 frames in all, or 0.45 s.
        frames(0.2);
        return form;
    }

    // Opens the form with one probe selected and waits for the first
    // preview's answer.
    FleetSend* open_previewed(const Json& preset = Json{{"mission", "espionage"}})
    {
        FleetSend* form = open(preset);
        frames(0.25);
        // Waits in real time for the label to change and gives null after five seconds, so callers
        // verify the pointer. A failed call leaves the start text standing and would run into that
        // timeout. With no ship selected, the request to choose one ends the wait without any
        // preview being sent.
        if (!QTest::qWaitFor([form] { return text_of(form, "preview") != START_TEXT; }, 5000))
            return nullptr;
        return form;
    }

private slots:
    void init()
    {
        // Fixes the clock that the flight times in positive() are worked out from.
        TestEnv::reset_api(Api::parse_time(QStringLiteral("2027-01-15T12:00:00Z")));
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        // One hour ahead of UTC, whatever zone the machine is in: an arrival at 13:02:05 UTC must
        // read 14:02 in the preview.
        Ui::set_utc_offset_for_tests(3600);
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        answers.clear();
        standing = reply(positive());
        // Answers every path that has no route of its own. Anything but a preview gets a 404, so a
        // call a test did not plan for cannot pass as a success.
        server->set_handler([this](const ScriptedServer::Request& r) {
            if (r.path != FleetSend::preview_path())
                return ScriptedServer::Reply{404, R"({"message":"unbekannt"})"};
            // Scripted answers are used up one per request; `standing` is a copy each time and
            // never runs out.
            return answers.isEmpty() ? standing : answers.takeFirst();
        });

        window = TestEnv::overlay_window();
        window->show();
    }
    // Runs after failed tests too. The UTC offset is global to the process, so it has to be
    // cleared here or it would carry over.
    void cleanup()
    {
        TestEnv::close_window(window);
        Ui::clear_utc_offset_for_tests();
        server.reset();
    }

    // Qt Test calls a function's _data partner first and then runs the function once per row, with
    // init() and cleanup() around each row.
    void preset_decides_target_mission_and_first_preview_data()
    {
        QTest::addColumn<QByteArray>("preset");
        QTest::addColumn<bool>("probes");
        QTest::addColumn<QString>("mission");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QByteArray>("first_ships"); // JSON of the first preview's ships; empty: none sent
        QTest::newRow("none: transport to the planet itself") << QByteArray("{}") << true << "transport" << "1:2:3"
                                                              << QByteArray();
        QTest::newRow("espionage sends exactly one probe")
            << QByteArray(R"({"target":{"sector":2,"system":20,"position":5},"mission":"espionage"})") << true
            << "espionage" << "2:20:5" << QByteArray(R"({"probe":1})");
        QTest::newRow("espionage without probes selects nothing")
            << QByteArray(R"({"target":{"sector":2,"system":20,"position":5},"mission":"espionage"})") << false
            << "espionage" << "2:20:5" << QByteArray();
        // The preset asks for position 4, but the mission's own rule wins over the preset's target
        // and sets 16.
        QTest::newRow("expedition flies to position 16")
            << QByteArray(R"({"target":{"sector":2,"system":30,"position":4},"mission":"expedition"})") << true
            << "expedition" << "2:30:16" << QByteArray();
        QTest::newRow("unknown mission is transport") << QByteArray(R"({"mission":"<b>raid</b>"})") << true
                                                      << "transport" << "1:2:3" << QByteArray();
        // With 3 sectors of 50 systems, sector 99 becomes 3 and system -5 becomes 1. The position
        // is no number, so it counts as missing and the planet's own 3 is used.
        QTest::newRow("target clamped; a missing part is the planet's")
            << QByteArray(R"({"target":{"sector":99,"system":-5,"position":"x"},"mission":"anomaly"})") << true
            << "anomaly" << "3:1:3" << QByteArray();
        QTest::newRow("preset that is no map") << QByteArray("[1, 2]") << true << "transport" << "1:2:3"
                                               << QByteArray();
    }
    void preset_decides_target_mission_and_first_preview()
    {
        QFETCH(QByteArray, preset);
        QFETCH(bool, probes);
        QFETCH(QString, mission);
        QFETCH(QString, target);
        QFETCH(QByteArray, first_ships);
        Json state = planet_state();
        // Only the probes go; the other ships stay, so the row shows that espionage does not fall
        // back on another type.
        if (!probes)
            state["shipsHere"].erase("probe");
        FleetSend* form = open(json::parse(preset), state);

        QCOMPARE(form->mission(), mission);
        QCOMPARE(target_of(form), target);
        // Counts the pressed buttons rather than testing just the expected one, so a second button
        // left pressed would be noticed.
        int checked = 0;
        for (QAbstractButton* b : form->findChildren<QAbstractButton*>("mission"))
            checked += b->isChecked();
        QCOMPARE(checked, 1);
        QVERIFY(mission_button(form, mission)->isChecked());

        // Nothing before 0.4 s, then one preview (or the word that ships are missing).
        frames(0.18);
        // 12 frames from open() and 11 here make 23, about 0.383 s, which is still under the gap.
        // The next three frames bring it to 26, about 0.433 s, so the 0.4 s mark is crossed
        // between the two checks.
        QCOMPARE(form->previews_sent(), 0);
        frames(0.05);
        if (first_ships.isEmpty()) {
            QCOMPARE(form->previews_sent(), 0);
            QCOMPARE(text_of(form, "preview"), QStringLiteral("Wähle mindestens ein Schiff."));
            // Gives a request that should not exist the time to arrive, since a count of 0 read at
            // once would prove nothing.
            QVERIFY(TestEnv::settle());
            QCOMPARE(previews_received(), 0);
            QVERIFY(!launch_enabled(form));
            return;
        }
        QCOMPARE(form->previews_sent(), 1);
        QTRY_COMPARE(previews_received(), 1);
        const Json body = preview_bodies().first();
        // Compares the whole object as text, so types with a count of 0 must be left out of the
        // request and not sent as zeros.
        QCOMPARE(json::dump(json::obj(body, "ships")), first_ships);
        QCOMPARE(json::str(body, "mission"), mission);
        QCOMPARE(json::integer(body, "originPlanetId"), PLANET);
    }

    // Choosing a mission changes other fields: espionage reduces the selection to one probe and
    // expedition sets position 16. These changes are made on every press, and switching to another
    // mission does not undo them.
    void mission_side_effects_apply_on_every_selection_and_stay()
    {
        FleetSend* form = open();
        // Selects everything first, so that the zeros after espionage come from the mission and
        // not from an untouched form.
        button(form, "all_ships")->click();
        QCOMPARE(ship(form, "lightFighter")->value(), 20);

        mission_button(form, "espionage")->click();
        QCOMPARE(ship(form, "smallCargo")->value(), 0);
        QCOMPARE(ship(form, "probe")->value(), 1);
        QCOMPARE(ship(form, "lightFighter")->value(), 0);
        ship(form, "probe")->set_value(4);
        // Pressing the selected mission again keeps it and applies it again.
        mission_button(form, "espionage")->click();
        QVERIFY(mission_button(form, "espionage")->isChecked());
        QCOMPARE(ship(form, "probe")->value(), 1);

        mission_button(form, "expedition")->click();
        QCOMPARE(spin(form, "position_spin")->value(), 16);
        // Transport has no side effect of its own, so the 16 from the expedition and the single
        // probe from the espionage must both still be there.
        mission_button(form, "transport")->click();
        QCOMPARE(spin(form, "position_spin")->value(), 16);
        QCOMPARE(ship(form, "probe")->value(), 1);
        QCOMPARE(form->mission(), QStringLiteral("transport"));

        // Two columns in the list's order, exactly one pressed, in white.
        const QList<QAbstractButton*> all = form->findChildren<QAbstractButton*>("mission");
        // Compares with a literal count because the loop below runs over MISSIONS and would not
        // notice an extra button.
        QCOMPARE(all.size(), 8);
        for (std::size_t i = 0; i < FleetSend::MISSIONS.size(); ++i) {
            auto* b = qobject_cast<Ui::Button*>(mission_button(form, QString::fromLatin1(FleetSend::MISSIONS[i])));
            QVERIFY(b);
            QCOMPARE(b->text(), tr_key("M_" + QString::fromLatin1(FleetSend::MISSIONS[i])));
            const bool on = FleetSend::MISSIONS[i] == "transport";
            QCOMPARE(b->isChecked(), on);
            QCOMPARE(b->button_style().text, on ? Ui::WHITE : Ui::lightened(Ui::ACCENT, 0.3));
            QCOMPARE(b->current_box().fill, on ? Ui::darkened(Ui::ACCENT, 0.2) : Ui::rgba(0.08, 0.12, 0.24, 0.85));
        }
        // Attack and transport share the first row, and deploy starts the second row under attack.
        // Comparing positions checks the two columns without fixing any pixel size.
        QVERIFY(mission_button(form, "attack")->y() == mission_button(form, "transport")->y());
        QVERIFY(mission_button(form, "deploy")->y() > mission_button(form, "attack")->y());
        QVERIFY(mission_button(form, "deploy")->x() == mission_button(form, "attack")->x());
    }

    // The preset asks for sector 2 in each row. Where the universe has a single sector, or gives
    // no usable number, the field is hidden and the request must carry sector 1, so a value the
    // player cannot see never reaches the server.
    void sector_spinner_only_with_several_sectors_data()
    {
        QTest::addColumn<QByteArray>("sectors"); // JSON
        QTest::addColumn<bool>("shown");
        QTest::addColumn<int>("sent");
        QTest::newRow("three sectors") << QByteArray("3") << true << 2;
        QTest::newRow("one sector") << QByteArray("1") << false << 1;
        QTest::newRow("none given") << QByteArray("null") << false << 1;
        QTest::newRow("negative") << QByteArray("-1") << false << 1;
    }
    void sector_spinner_only_with_several_sectors()
    {
        QFETCH(QByteArray, sectors);
        QFETCH(bool, shown);
        QFETCH(int, sent);
        Json state = planet_state();
        state["universe"]["sectors"] = json::parse(sectors);
        Game::instance()._apply(state);
        FleetSend* form = FleetSend::open(
            Json{{"target", {{"sector", 2}, {"system", 9}, {"position", 9}}}, {"mission", "espionage"}});
        frames(0.5);
        // isVisibleTo() asks whether the field would show if the form did, so the answer does not
        // depend on the state of the window or the sheet.
        QCOMPARE(form->findChild<QWidget*>("sector_field")->isVisibleTo(form), shown);
        QCOMPARE(spin(form, "system_spin")->isVisibleTo(form), true);
        QTRY_COMPARE(previews_received(), 1);
        QCOMPARE(json::integer(json::obj(preview_bodies().first(), "target"), "sector"), sent);
    }

    void spinners_keep_the_bounds_of_build_time_data()
    {
        QTest::addColumn<QByteArray>("count"); // JSON, of the small cargos
        QTest::addColumn<QByteArray>("ore");   // JSON, the stock
        QTest::addColumn<int>("ship_max");
        QTest::addColumn<int>("ore_max");
        QTest::newRow("as given, stock rounded down") << QByteArray("10") << QByteArray("5000.7") << 10 << 5000;
        QTest::newRow("fractions cut") << QByteArray("7.9") << QByteArray("99.9") << 7 << 99;
        // Both numbers lie far beyond the int range and must end at its top instead of wrapping to
        // a negative bound.
        QTest::newRow("huge stays an int") << QByteArray("1e25") << QByteArray("1e300") << INT_TOP << INT_TOP;
        QTest::newRow("negative is none") << QByteArray("-4") << QByteArray("-50") << 0 << 0;
    }
    void spinners_keep_the_bounds_of_build_time()
    {
        QFETCH(QByteArray, count);
        QFETCH(QByteArray, ore);
        QFETCH(int, ship_max);
        QFETCH(int, ore_max);
        Json state = planet_state();
        state["shipsHere"]["smallCargo"] = json::parse(count);
        state["resources"]["ore"] = json::parse(ore);
        // At this rate the store's stock gains 36000 ore in the hour the test skips, far more than
        // any small rounding could hide. The spinner must still keep its first maximum.
        state["production"]["ore"] = 36000; // 10 a second
        FleetSend* form = open(Json::object(), state);

        Ui::SpinBox* cargos = ship(form, "smallCargo");
        QCOMPARE(cargos->maximum(), ship_max);
        button(form, "ship_all", "type", "smallCargo")->click();
        QCOMPARE(cargos->value(), ship_max);
        // Setting a value above the maximum clamps it, so the spinner itself keeps the bound and
        // not only the button that fills it.
        cargos->set_value(INT_TOP);
        QCOMPARE(cargos->value(), ship_max);

        // An hour later and with a new state, the form keeps what it was built with.
        TestEnv::set_now(TestEnv::now() + 3600);
        // planet_state() is called after the clock was moved, so the new state carries the later
        // server time. It offers 500 small cargos, which an open form must ignore.
        Json more = planet_state();
        more["shipsHere"]["smallCargo"] = 500;
        Game::instance()._apply(more);
        QCOMPARE(cargo(form, "ore")->maximum(), ore_max);
        QCOMPARE(cargos->maximum(), ship_max);
        cargo(form, "ore")->set_value(INT_TOP);
        QCOMPARE(cargo(form, "ore")->value(), ore_max);
        // The order has to carry the clamped amount too, since it is what gets sent.
        QCOMPARE(json::integer(json::obj(form->order(), "cargo"), "ore"), ore_max);
    }

    // "Max" gives the smaller of the stock and the room left, where the room is the capacity of
    // the selected ships less the other two resources, and never below 0.
    void max_fills_the_room_left_data()
    {
        QTest::addColumn<int>("cargos");   // small cargos, 100 each
        QTest::addColumn<int>("fighters"); // light fighters, 50 each
        QTest::addColumn<int>("ore");
        QTest::addColumn<int>("helium");
        QTest::addColumn<double>("silicon_stock");
        QTest::addColumn<int>("silicon");
        QTest::newRow("no ships") << 0 << 0 << 0 << 0 << 5000.0 << 0;
        QTest::newRow("room of 1000 with 300 ore") << 10 << 0 << 300 << 0 << 5000.0 << 700;
        QTest::newRow("stock smaller than the room") << 10 << 0 << 300 << 0 << 500.0 << 500;
        // Ten cargos hold 1000, but ore and helium already take 1100. The room is -100 and must
        // come out as 0, not as a negative amount.
        QTest::newRow("the others fill it") << 10 << 0 << 900 << 200 << 5000.0 << 0;
        // Two cargos and four fighters hold 200 + 200 = 400; less 150 helium, 250 is left.
        QTest::newRow("two types add up") << 2 << 4 << 0 << 150 << 5000.0 << 250;
    }
    void max_fills_the_room_left()
    {
        QFETCH(int, cargos);
        QFETCH(int, fighters);
        QFETCH(int, ore);
        QFETCH(int, helium);
        QFETCH(double, silicon_stock);
        QFETCH(int, silicon);
        Json state = planet_state();
        state["resources"]["silicon"] = silicon_stock;
        FleetSend* form = open(Json::object(), state);
        ship(form, "smallCargo")->set_value(cargos);
        ship(form, "lightFighter")->set_value(fighters);
        cargo(form, "ore")->set_value(ore);
        cargo(form, "helium")->set_value(helium);
        // An earlier amount of the same resource must not count against its own room: with 300 ore
        // in a hold of 1000, "Max" gives 700 and not 577.
        cargo(form, "silicon")->set_value(123);
        button(form, "cargo_max", "resource", "silicon")->click();
        QCOMPARE(cargo(form, "silicon")->value(), silicon);
    }

    // Too much cargo only changes the colour of the capacity line. The form still sends the
    // preview, and the launch button follows the server's answer, which is positive here even with
    // 1500 in a hold of 1000.
    void overload_marks_the_capacity_and_leaves_the_launch_to_the_server()
    {
        FleetSend* form = open();
        // With neither ships nor cargo chosen the line is empty rather than "0 / 0".
        QCOMPARE(text_of(form, "capacity"), QString());
        ship(form, "smallCargo")->set_value(10);
        cargo(form, "ore")->set_value(900);
        frames(0.25);
        QCOMPARE(text_of(form, "capacity"), QStringLiteral("Laderaum: 900 / 1.000"));
        QCOMPARE(form->findChild<Ui::Label*>("capacity")->colour(), Ui::MUTED);
        QTRY_VERIFY(launch_enabled(form));

        cargo(form, "ore")->set_value(1500);
        // 0.45 s takes the form past the gap after the first preview, so the change to 1500 goes
        // out as the second one.
        frames(0.45);
        QCOMPARE(text_of(form, "capacity"), QStringLiteral("Laderaum: 1.500 / 1.000"));
        QCOMPARE(form->findChild<Ui::Label*>("capacity")->colour(), Ui::BAD);
        QTRY_COMPARE(previews_received(), 2);
        QCOMPARE(last_sent_ore(), 1500);
        QTRY_VERIFY(launch_enabled(form));
    }

    void preview_answer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<QString>("error");
        QTest::addColumn<bool>("launch");
        // 3725 seconds are 1 h 2 min 5 s, and 13:02:05 UTC is 14:02 at the offset set in init().
        const QString flight = QStringLiteral("Flugzeit: 1:02:05 · Ankunft 14:02 Uhr");
        const QString fuel = QStringLiteral("Treibstoff: 1.234 Helium-3 · Tempo 12.500");
        QTest::newRow("positive with return") << 200 << json::dump(positive()) << flight + "\nRückkehr: 15:04 Uhr\n" + fuel
                                              << "" << true;
        QTest::newRow("positive one-way") << 200 << json::dump(positive(nullptr)) << flight + "\n" + fuel << ""
                                          << true;
        // The reason comes from the server and contains markup, which must appear as typed.
        QTest::newRow("refused with a reason, as plain text")
            << 200 << QByteArray(R"({"ok":false,"message":"<b>Zu weit</b>"})") << "" << "<b>Zu weit</b>" << false;
        QTest::newRow("refused without a reason") << 200 << QByteArray(R"({"ok":false})") << "" << "Nicht möglich"
                                                  << false;
        QTest::newRow("ok missing") << 200 << QByteArray(R"({"flightSeconds":10})") << "" << "Nicht möglich"
                                    << false;
        // Only a boolean true counts as accepted. The empty message is treated like a missing one,
        // so the general refusal text appears.
        QTest::newRow("ok not a boolean") << 200 << QByteArray(R"({"ok":"ja","message":""})") << ""
                                          << "Nicht möglich" << false;
        // A failed call differs from a refusal: the error line fills, but the preview line is not
        // emptied, since the server said nothing about the flight itself.
        QTest::newRow("call failed: the preview keeps its text")
            << 503 << QByteArray(R"({"message":"Server überlastet"})") << START_TEXT << "Server überlastet" << false;
        QTest::newRow("call failed without a message")
            << 500 << QByteArray("kaputt") << START_TEXT << tr_key("ERR_UNKNOWN") << false;
        QTest::newRow("call failed with an empty message")
            << 500 << QByteArray(R"({"message":""})") << START_TEXT << tr_key("ERR_UNKNOWN") << false;
    }
    void preview_answer()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, preview);
        QFETCH(QString, error);
        QFETCH(bool, launch);
        standing = ScriptedServer::Reply{status, body};
        FleetSend* form = open(Json{{"mission", "espionage"}});
        frames(0.25);
        // In each row at least one of the two lines differs from its starting text, so one of
        // these waits lasts until the answer has been handled. Only then is the launch button
        // worth checking.
        QTRY_COMPARE(text_of(form, "preview_error"), error);
        QTRY_COMPARE(text_of(form, "preview"), preview);
        QCOMPARE(launch_enabled(form), launch);
        QCOMPARE(form->findChild<Ui::Label*>("preview_error")->colour(), Ui::BAD);
        // An empty line is hidden, so that it leaves no gap in the panel.
        QCOMPARE(form->findChild<QLabel*>("preview_error")->isVisibleTo(form), !error.isEmpty());
        QCOMPARE(form->findChild<QLabel*>("preview")->isVisibleTo(form), !preview.isEmpty());
        // Checked on every label because names and messages from the server may contain markup,
        // which Qt's automatic text format could render.
        for (const QLabel* l : form->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }

    void preview_timing()
    {
        FleetSend* form = open(Json{{"mission", "espionage"}});
        // open() has already run 0.2 s, so that is taken off to get the moment the form appeared.
        const double opened = FrameClock::instance().monotonic() - 0.2;
        frames(0.25);
        QCOMPARE(form->previews_sent(), 1);
        const double first = FrameClock::instance().monotonic();
        QVERIFY(first - opened >= FleetSend::PREVIEW_GAP - 1e-6);

        // After a quiet spell a change goes out on the clock's next turn.
        frames(1.0);
        cargo(form, "ore")->set_value(10);
        // Setting a value must not send anything by itself; the request goes out on the next clock
        // step, here one frame later.
        QCOMPARE(form->previews_sent(), 1);
        FrameClock::instance().advance(1.0 / 60.0);
        QCOMPARE(form->previews_sent(), 2);

        // A change soon after a preview waits until 0.4 s after it.
        frames(0.1);
        cargo(form, "ore")->set_value(20);
        // 6 and 15 frames since the last preview make 21, or 0.35 s, so the change still waits.
        // The 4 frames of the next call bring it to 25, about 0.417 s, and the preview goes out.
        frames(0.25);
        QCOMPARE(form->previews_sent(), 2);
        frames(0.06);
        QCOMPARE(form->previews_sent(), 3);
        QTRY_COMPARE(previews_received(), 3);
        QCOMPARE(last_sent_ore(), 20);

        // Nothing changed: no preview, however long the form stays open.
        frames(2.0);
        QCOMPARE(form->previews_sent(), 3);
    }

    void fast_editing_sends_at_most_one_preview_per_gap()
    {
        // Opens the form directly rather than through open(), whose 0.2 s of frames would pass
        // before the drag starts.
        Game::instance()._apply(planet_state());
        FleetSend* form = FleetSend::open(Json{{"mission", "espionage"}});
        Ui::SpinBox* ore = cargo(form, "ore");
        QList<double> sent_at;
        const double opened = FrameClock::instance().monotonic();
        // A drag from the moment the form opens: a new value on every frame
        // for three seconds.
        for (int frame = 0; frame < 180; ++frame) {
            ore->set_value(ore->value() + 1);
            FrameClock::instance().advance(1.0 / 60.0);
            QCoreApplication::processEvents();
            // Notes the frame time once for each new preview. Two sent in the same frame would get
            // the same time and fail the gap check below.
            while (sent_at.size() < form->previews_sent())
                sent_at << FrameClock::instance().monotonic();
        }
        const int while_dragging = form->previews_sent();
        // The eighth preview would be due at 3.2 s, after the drag has ended at 3.0 s. This extra
        // second lets it go out.
        frames(1.0);
        const int in_all = form->previews_sent();
        qInfo("previews while dragging for 3 s: %d, in all: %d", while_dragging, in_all);
        QVERIFY(!sent_at.isEmpty());
        QVERIFY(sent_at.first() - opened >= FleetSend::PREVIEW_GAP - 1e-6);
        // The tolerance only absorbs rounding in the summed frame steps. The row index is printed
        // so that a failure shows which pair came too close.
        for (int i = 1; i < sent_at.size(); ++i)
            QVERIFY2(sent_at[i] - sent_at[i - 1] >= FleetSend::PREVIEW_GAP - 1e-6, qPrintable(QString::number(i)));
        // At 0.4, 0.8, … 2.8 s, and the one that carries the last value.
        QCOMPARE(while_dragging, 7);
        QCOMPARE(in_all, 8);
        QTRY_COMPARE(previews_received(), in_all);
        // 180 frames raised the ore by one each, well under the stock of 5000, so the final value
        // must have been sent and not dropped with the waiting change.
        QCOMPARE(last_sent_ore(), 180);
    }

    // A form that kept asking for frames while nothing moves would make the program redraw without
    // need. The second before the check lets the opening animations end.
    void an_idle_form_wants_no_frames()
    {
        FleetSend* form = open_previewed();
        QVERIFY(form);
        frames(1.0);
        QVERIFY(!FrameClock::instance().frames_wanted());
        // A change waits on a timer, not on frames.
        cargo(form, "ore")->set_value(5);
        QVERIFY(!FrameClock::instance().frames_wanted());
        // The last preview is more than 0.4 s old, so the change is already due and the smallest
        // step of the clock is enough to send it.
        FrameClock::instance().advance(0.01);
        QCOMPARE(form->previews_sent(), 2);
    }

    // Each row gives the answers to two previews and the order in which they are let go. The
    // expected launch state and error always belong to the newer one.
    void only_the_newest_answer_counts_data()
    {
        QTest::addColumn<QByteArray>("older");
        QTest::addColumn<QByteArray>("newer");
        QTest::addColumn<bool>("newer_first");
        QTest::addColumn<bool>("launch");
        QTest::addColumn<QString>("error");
        const QByteArray ok = json::dump(positive());
        const QByteArray refused = R"({"ok":false,"message":"Zu weit"})";
        QTest::newRow("late positive after a newer refusal") << ok << refused << true << false << "Zu weit";
        QTest::newRow("late refusal after a newer positive") << refused << ok << true << true << "";
        QTest::newRow("older positive first: launch waits for the newer") << ok << ok << false << true << "";
        QTest::newRow("older positive first, newer refused") << ok << refused << false << false << "Zu weit";
    }
    void only_the_newest_answer_counts()
    {
        QFETCH(QByteArray, older);
        QFETCH(QByteArray, newer);
        QFETCH(bool, newer_first);
        QFETCH(bool, launch);
        QFETCH(QString, error);
        // Both answers are held, so the test decides which one reaches the form first.
        answers << ScriptedServer::Reply{200, older, 0, true} << ScriptedServer::Reply{200, newer, 0, true};
        FleetSend* form = open(Json{{"mission", "espionage"}});
        frames(0.25);
        cargo(form, "ore")->set_value(50);
        // Long enough for the second preview to go out while the first is still unanswered.
        frames(0.45);
        QCOMPARE(form->previews_sent(), 2);
        QTRY_COMPARE(server->held(), 2);

        // True once either line has changed. A refusal fills the error line and a positive answer
        // the preview line, so this notices both kinds.
        const auto answered = [form] {
            return text_of(form, "preview") != START_TEXT || !text_of(form, "preview_error").isEmpty();
        };
        // Held answers are numbered from 0 in the order they came in. Once one is released the
        // other is number 0, whichever it was, which is why the second call needs no choice.
        server->release(newer_first ? 1 : 0);
        if (newer_first) {
            QTRY_VERIFY(answered());
        } else {
            // The older answer is dropped: the newest is still on its way.
            QVERIFY(TestEnv::settle(1));
            QVERIFY(!answered());
            // The older answer was positive in these rows, so an enabled button here would mean it
            // had been accepted for an order that has since changed.
            QVERIFY(!launch_enabled(form));
        }
        server->release(0);
        if (!newer_first)
            QTRY_VERIFY(answered());
        // Whatever arrives last, the newest answer stands.
        QVERIFY(TestEnv::settle());
        QCOMPARE(launch_enabled(form), launch);
        QCOMPARE(text_of(form, "preview_error"), error);
        // A refusal empties the preview text and a positive answer fills it, so the label is empty
        // exactly in the rows where launching is not allowed.
        QCOMPARE(text_of(form, "preview").isEmpty(), !launch);
    }

    void a_change_disables_the_launch_until_it_is_previewed()
    {
        FleetSend* form = open_previewed();
        QVERIFY(form);
        QTRY_VERIFY(launch_enabled(form));
        // The next answer is a held refusal, so the button can be checked at three points: right
        // after the change, while the answer is on its way, and once it is there.
        standing = reply(Json{{"ok", false}, {"message", "Keine Sonden übrig"}}, 200, true);
        ship(form, "probe")->set_value(2);
        QVERIFY(!launch_enabled(form));
        frames(0.45);
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(!launch_enabled(form));
        server->release(0);
        QTRY_COMPARE(text_of(form, "preview_error"), QStringLiteral("Keine Sonden übrig"));
        QVERIFY(!launch_enabled(form));
        // Deselecting every ship sends nothing and keeps it off.
        standing = reply(positive());
        ship(form, "probe")->set_value(0);
        frames(0.45);
        QCOMPARE(text_of(form, "preview"), QStringLiteral("Wähle mindestens ein Schiff."));
        QCOMPARE(text_of(form, "preview_error"), QString());
        // The two are the first preview and the refused one. Going to zero ships adds none.
        QCOMPARE(form->previews_sent(), 2);
        QVERIFY(!launch_enabled(form));
    }

    void an_answer_after_closing_changes_nothing()
    {
        standing = reply(positive(), 200, true);
        // QPointer turns null when the form is destroyed, so the test can tell a form that is
        // fading out from one that is gone.
        QPointer<FleetSend> form = open(Json{{"mission", "espionage"}});
        frames(0.25);
        QTRY_COMPARE(server->held(), 1);
        Overlay::instance().close_sheet();
        // Still fading: the form lives, but is no longer shown.
        QVERIFY(form);
        server->release(0);
        QVERIFY(TestEnv::settle());
        QVERIFY(form);
        // The released answer was positive, so a form that still listened would show flight times
        // and enable the launch.
        QCOMPARE(text_of(form, "preview"), START_TEXT);
        QVERIFY(!launch_enabled(form));
        // No preview goes out from a closed form either.
        cargo(form, "ore")->set_value(5);
        FrameClock::instance().advance(0.01);
        QCOMPARE(form->previews_sent(), 1);
        // Lets the sheet's fade finish; the form is then expected to be deleted, which may need
        // further turns of the event loop.
        frames(0.5);
        QTRY_VERIFY(!form);
    }

    // A shortcut is taken whole or not at all. Unlike the preset's target, coordinates outside the
    // universe are not clamped: "4:1:1" with 3 sectors leaves the target at the planet's own
    // 1:2:3.
    void own_planets_set_the_target_data()
    {
        QTest::addColumn<QString>("coords");
        QTest::addColumn<QString>("target");
        QTest::newRow("three numbers") << "2:40:9" << "2:40:9";
        // Blanks around the numbers are ignored, and position 16 is accepted here as well.
        QTest::newRow("with blanks") << " 3 : 7 : 16 " << "3:7:16";
        QTest::newRow("two parts do nothing") << "2:40" << "1:2:3";
        QTest::newRow("four parts do nothing") << "2:40:9:1" << "1:2:3";
        QTest::newRow("no number does nothing") << "2:x:9" << "1:2:3";
        QTest::newRow("beyond the universe does nothing") << "4:1:1" << "1:2:3";
        QTest::newRow("position 0 does nothing") << "2:1:0" << "1:2:3";
    }
    void own_planets_set_the_target()
    {
        QFETCH(QString, coords);
        QFETCH(QString, target);
        Json state = planet_state();
        state["planets"][1]["coords"] = coords.toStdString();
        FleetSend* form = open(Json::object(), state);
        QVERIFY(form->findChild<QLabel*>("own_planets"));
        const QList<QAbstractButton*> planets = form->findChildren<QAbstractButton*>("own_planet");
        QCOMPARE(planets.size(), 1); // not the planet itself
        // The button shows the name and the coordinates exactly as the state gave them, even where
        // the coordinates cannot be used.
        QCOMPARE(planets[0]->text(), QStringLiteral("<b>Kolonie</b> [%1]").arg(coords));
        planets[0]->click();
        QCOMPARE(target_of(form), target);
    }

    void one_planet_has_no_shortcuts()
    {
        Json state = planet_state();
        // Removes the second planet, which leaves only the one the form belongs to. The heading
        // must go together with the buttons.
        state["planets"].erase(1);
        FleetSend* form = open(Json::object(), state);
        QVERIFY(!form->findChild<QLabel*>("own_planets"));
        QVERIFY(form->findChildren<QAbstractButton*>("own_planet").isEmpty());
    }

    // An empty hangar still gives a usable form, but nothing in it can lead to a request.
    void no_ships_no_preview_no_launch()
    {
        Json state = planet_state();
        state["shipsHere"] = Json::object();
        FleetSend* form = open(Json{{"mission", "espionage"}}, state);
        QCOMPARE(text_of(form, "no_ships"), QStringLiteral("Hier liegen keine Schiffe."));
        QVERIFY(!button(form, "all_ships"));
        // Without ships the capacity is 0, so "Max" gives 0 although there is ore in stock.
        button(form, "cargo_max", "resource", "ore")->click();
        QCOMPARE(cargo(form, "ore")->value(), 0);
        // The spinner is bounded by the stock and not by the capacity, so 100 can still be entered
        // by hand. The capacity line then reads 100 / 0 instead of staying empty.
        cargo(form, "ore")->set_value(100);
        frames(1.0);
        QCOMPARE(text_of(form, "preview"), QStringLiteral("Wähle mindestens ein Schiff."));
        QCOMPARE(text_of(form, "capacity"), QStringLiteral("Laderaum: 100 / 0"));
        QCOMPARE(form->previews_sent(), 0);
        QVERIFY(!launch_enabled(form));
    }

    void launch_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("closes");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("kind");
        QTest::newRow("taken: closes with the mission's toast") << 200 << true << tr_key("M_transport") + " gestartet!"
                                                                << "good";
        QTest::newRow("refused: stays open, usable again") << 409 << false << "Keine freien Flottenslots" << "error";
    }
    void launch()
    {
        QFETCH(int, status);
        QFETCH(bool, closes);
        QFETCH(QString, toast);
        QFETCH(QString, kind);
        ScriptedServer::Reply answer = status == 200 ? reply(planet_state())
                                                     : reply(Json{{"message", "Keine freien Flottenslots"}}, status);
        // Held so that the button can be checked, and pressed again, while the launch is on its
        // way.
        answer.hold = true;
        // This route answers launches; previews still go to the handler from init().
        server->route("POST", FleetSend::launch_path(), answer);
        server->route("GET", "/api/planets/9", reply(Json::object()));
        // The preset names no mission, so this is a transport with no ships selected.
        // open_previewed() returns on the request to choose a ship, and the first real preview
        // follows the changes below.
        FleetSend* form = open_previewed(Json{{"target", {{"sector", 2}, {"system", 20}, {"position", 5}}}});
        QVERIFY(form);
        ship(form, "smallCargo")->set_value(3);
        cargo(form, "silicon")->set_value(40);
        frames(0.45);
        QTRY_VERIFY(launch_enabled(form));
        // The store moves on to another planet; the fleet still leaves from this one.
        Game::instance().switch_planet(9);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        // Taken before the click, because an accepted launch closes the sheet and the form may be
        // gone afterwards.
        const Json expected = form->order();

        form->findChild<QAbstractButton*>("launch")->click();
        QVERIFY(!launch_enabled(form));
        QTRY_COMPARE(server->held(), 1);
        const Json sent = json::parse(server->requests.last().body);
        // The first comparison ties the request to the form's own order. The second spells it out,
        // which also fixes the order of the keys, the origin and the zeros sent for cargo that was
        // not chosen.
        QCOMPARE(json::dump(sent), json::dump(expected));
        QCOMPARE(json::dump(sent),
                 QByteArray(R"({"originPlanetId":7,"mission":"transport","target":{"sector":2,"system":20,"position":5},)"
                            R"("ships":{"smallCargo":3},"cargo":{"ore":0,"silicon":40,"helium":0}})"));
        // The button is disabled at this point, and click() does nothing on a disabled button. The
        // count further down proves that a double press sends a single launch.
        form->findChild<QAbstractButton*>("launch")->click();
        server->release(0);

        // The toast marks the end of the launch in both rows, so the sheet and the button are
        // checked only after it.
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(toasts[0][1].toString(), kind);
        QCOMPARE(server->count("POST", FleetSend::launch_path()), 1);
        QCOMPARE(Overlay::instance().has_sheet(), !closes);
        // After a refusal the form can be used again without a new preview, since the order has
        // not changed.
        if (!closes)
            QVERIFY(launch_enabled(form));
    }

    // The state comes from the server and may be of any length. The caps keep the number of
    // widgets bounded however many types and planets it lists.
    void a_flood_of_types_and_planets_is_cut()
    {
        Json state = planet_state();
        for (int i = 0; i < 1000; ++i) {
            state["shipsHere"]["type" + std::to_string(i)] = i;
            // The ids start at 100, so none of the added planets is planet 7, which would be left
            // out of the shortcuts.
            state["planets"].push_back({{"id", 100 + i}, {"name", "P" + std::to_string(i)}, {"coords", "1:1:1"}});
        }
        FleetSend* form = open(Json::object(), state);
        QCOMPARE(form->findChildren<QWidget*>("ship_row").size(), FleetSend::MAX_SHIP_ROWS);
        QCOMPARE(form->findChildren<QAbstractButton*>("own_planet").size(), FleetSend::MAX_PLANET_BUTTONS);
        // The ones shown are the first ones.
        QVERIFY(ship(form, "smallCargo") && ship(form, "type0"));
    }

    void fixture_states_build_sane_forms_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("rows");
        QTest::addColumn<int>("shortcuts");
        QTest::newRow("full") << "planet_full.json" << 13 << 8;
        QTest::newRow("hostile") << "planet_hostile.json" << 2 << 2;
        QTest::newRow("minimal") << "planet_minimal.json" << 0 << 0;
    }
    void fixture_states_build_sane_forms()
    {
        QFETCH(QString, file);
        QFETCH(int, rows);
        QFETCH(int, shortcuts);
        const Json state = fixture(file);
        // Also catches a fixture that could not be read, since fixture() then returns an empty
        // object.
        QVERIFY(PlanetState::is_planet_state(state));
        FleetSend* form = open(Json{{"mission", "expedition"}}, state);
        QCOMPARE(form->findChildren<QWidget*>("ship_row").size(), rows);
        QCOMPARE(form->findChildren<QAbstractButton*>("own_planet").size(), shortcuts);
        // The button is missing when there are no ships, as in the minimal state, so it is pressed
        // only if found.
        if (QAbstractButton* every = button(form, "all_ships"))
            every->click();
        // Comes after selecting the ships, because "Max" depends on their capacity and would give
        // 0 before.
        for (const char* res : {"ore", "silicon", "helium"})
            button(form, "cargo_max", "resource", res)->click();
        frames(0.5);
        const Json order = form->order();
        // The order may list only types that were really selected. The default of -1 makes a count
        // that is no integer fail the check as well.
        for (const auto& [type, count] : json::obj(order, "ships").items())
            QVERIFY2(json::as_int(count, -1) > 0 && json::as_int(count, -1) <= INT_TOP, type.c_str());
        QCOMPARE(json::integer(json::obj(order, "target"), "position"), 16);
        for (const QLabel* l : form->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
    }
};

// Supplies main() with an application object and runs the slots above. The moc file included after
// it is needed because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(FleetSendTest)
#include "fleet_send_test.moc"
