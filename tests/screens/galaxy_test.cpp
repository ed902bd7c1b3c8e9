// The galaxy view answered by a scripted server: where it opens, stepping
// and jumping at the ends of the sector, answers that come late or fail,
// rows by what lies at a position, the missions a position's sheet offers
// and where its buttons lead, the phalanx entry, a reload that changes
// nothing, and what a hostile answer cannot do.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/fleet/galaxy.h"
#include "screens/fleet/slot_row.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"
#include "widgets/sun.h"

#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QUrlQuery>

#include <map>
#include <memory>
#include <set>

namespace {

using TestEnv::texts_in;

// The id of the current planet, used both in the applied state and as Game's planet_id. It differs
// from 900 and 42, the ids of planets in the slots, so a switch to another planet can be told from
// staying.
constexpr int64_t HERE = 7;

// The state Game works from: home is 2:5 unless a test says otherwise. The tests lean on these
// numbers, so changing a default moves the expected home path, the target of the home button and
// the phalanx distances.
Json planet_state(int sector = 2, int system = 5, Json station = nullptr)
{
    return Json{{"planet", {{"id", HERE}, {"name", "Neuland"}, {"coords", "x"}, {"sector", sector},
                            {"system", system}, {"position", 8}, {"temperature", 20}}},
                {"player", {{"name", "Ilse"}}},
                {"universe", {{"id", 1}, {"sectors", 4}, {"systems", 30}}},
                {"station", station}};
}

// A slot's planet with `fields` laid over the defaults. A key the defaults lack, such as "bounty"
// or "station", is added, so a test names only what its case is about.
Json a_planet(Json fields = Json::object())
{
    // Unchanged, this is a foreign player's planet that may be attacked, the case in which the
    // sheet offers spying, attack and transport. The 1234 points appear in a row as "· 1.234 P".
    Json p{{"id", 900},       {"name", "Fremdwelt"}, {"temperature", 40}, {"own", false},
           {"npc", false},    {"player", "Rhea"},    {"alliance", nullptr}, {"points", 1234},
           {"emblem", nullptr}, {"vacation", false}, {"inactive", false}, {"attackBlocked", nullptr},
           {"title", nullptr}, {"specialization", nullptr}};
    // Replaces whole top-level values; nothing is merged inside a nested object.
    for (auto it = fields.begin(); it != fields.end(); ++it)
        p[it.key()] = it.value();
    return p;
}

// Each part left out is sent as null, so slot(3) is an empty position. The order is planet,
// debris, anomaly: debris without a planet needs an explicit nullptr before it.
Json slot(int position, Json planet = nullptr, Json debris = nullptr, Json anomaly = nullptr)
{
    return Json{{"position", position}, {"planet", planet}, {"debris", debris}, {"anomaly", anomaly}};
}

// The expected texts hold sums of these amounts: 1200 + 800 gives the "2.000" of a debris field,
// and 100 + 50 + 25 gives the anomaly's "175 Rohstoffe". Change an amount and the row cases must
// follow.
const Json DEBRIS = {{"ore", 1200}, {"silicon", 800}};
const Json ANOMALY = {{"ore", 100}, {"silicon", 50}, {"helium", 25}, {"expiresAt", "2027-01-15T08:30:00Z"}};

QWidget* sheet() { return Overlay::instance().top_sheet(); }

// Accepts a null widget, so button_in(sheet(), name) may be asked with no sheet open. A null
// result therefore means either no such button or no sheet; tests that expect a button to be
// absent first make sure the sheet is there.
QAbstractButton* button_in(const QWidget* w, const QString& name)
{
    return w ? w->findChild<QAbstractButton*>(name) : nullptr;
}

// The texts of the mission buttons in the open sheet, in their order.
QStringList actions_offered()
{
    // Stays empty when no sheet is open as well as when the sheet has no missions. The cases here
    // each expect at least one mission, so a sheet that is not there cannot pass for a match.
    QStringList out;
    if (QWidget* layer = sheet())
        for (const QAbstractButton* b : layer->findChildren<QAbstractButton*>())
            if (b->objectName().startsWith(QLatin1String("action_")))
                out << b->text();
    return out;
}

} // namespace

// QtTest calls init() and cleanup() around each test function and each row of its data, so every
// case starts with a fresh window, server and client state. A test steers the server through
// `answers` and `held`, which the handler reads anew at each request, and then watches the view,
// the requests or Game's signals.
class GalaxyTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Made by open() with the window as its parent, so it has no owner here. Use it only between
    // open() and cleanup().
    Galaxy* screen = nullptr;
    std::unique_ptr<ScriptedServer> server;
    // Answers by system; a system without one gets an empty system of 30.
    std::map<int, ScriptedServer::Reply> answers;
    // Systems whose answers the server keeps back until release(). This is looked up when the
    // request arrives, so it has to be set before the click that causes the request.
    std::set<int> held;

    // Builds a reply in the form the view reads. A null `systems` leaves the key out of the body
    // instead of sending null, which stands for a server that does not tell the count.
    static ScriptedServer::Reply answer(int system, Json systems, Json rows, int status = 200)
    {
        Json body{{"system", system}, {"slots", std::move(rows)}};
        if (!systems.is_null())
            body["systems"] = std::move(systems);
        return {status, json::dump(body)};
    }
    // Takes effect from the next request on and replaces an earlier answer, which is how a reload
    // gets changed content. The key is the system alone: 2:7 and 3:7 get the same answer.
    void answer_with(int system, Json systems, Json rows) { answers[system] = answer(system, systems, rows); }

    int requests_for(int sector, int system) const
    {
        return server->count("GET", Galaxy::galaxy_path(sector, system));
    }
    // Path and query of the newest request, or an empty string before the first one.
    QString last_path() const { return server->requests.isEmpty() ? QString() : server->requests.last().path; }
    // The title names the system whose answer is shown, while screen->system() names the one last
    // asked for. The two differ while an answer is pending and after a failed load, so waiting for
    // the title means waiting for the answer.
    QString title() const
    {
        const QLabel* l = screen->findChild<QLabel*>("galaxy_title");
        return l ? l->text() : QString();
    }

    // As the shell shows a screen: made, set up, started, shown.
    void open(const Json& args = Json::object())
    {
        screen = new Galaxy(window.get());
        screen->resize(720, 1280);
        screen->setup(args);
        screen->start();
        screen->show();
    }
    // Opens the view on sector:system and waits for its answer.
    void open_at(int sector, int system)
    {
        // record() is empty until the first answer has been taken, so the wait covers the whole
        // round trip. The system must not be in `held`, or the wait runs out.
        open(Json{{"sector", sector}, {"system", system}});
        QTRY_VERIFY(screen->record().has_value());
    }
    // Looks a row up by its position, not by its place in the list, and returns null if there is
    // none. A reload may put a new row in place of a changed one, so look it up again after each
    // answer.
    SlotRow* row_at(int position) const
    {
        for (SlotRow* row : screen->findChildren<SlotRow*>())
            if (row->slot().position == position)
                return row;
        return nullptr;
    }
    // The view on 2:7 holding `rows`, and the sheet of `position` open.
    void open_sheet_of(const Json& rows, int position)
    {
        // System 7 is not the home system 5, so a target taken from the current planet by mistake
        // would show in the checks.
        answer_with(7, 30, rows);
        open_at(2, 7);
        SlotRow* row = row_at(position);
        QVERIFY(row);
        QTest::mouseClick(row, Qt::LeftButton);
        QVERIFY(sheet());
    }

private slots:
    // The server must be listening before its origin is handed to Api, and Game must have its
    // planet before a test opens the view, because without arguments the view starts from there.
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        answers.clear();
        held.clear();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(server->listen());
        server->set_handler([this](const ScriptedServer::Request& r) {
            // The system is read from the query of the request. A missing or unreadable number
            // becomes 0, and the default answer then echoes 0.
            const QUrlQuery query(QUrl(r.path).query());
            const int system = query.queryItemValue(QStringLiteral("system")).toInt();
            // Works on a copy, so setting `hold` below leaves the stored answer as it was.
            // Unscripted systems report 30 systems and a single empty position 1, enough for tests
            // that only look at navigation.
            ScriptedServer::Reply reply =
                answers.count(system) ? answers[system] : answer(system, 30, Json::array({slot(1)}));
            reply.hold = held.count(system) > 0;
            return reply;
        });
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("t0ken");
        Game::instance()._apply(planet_state());
        Game::instance().planet_id = HERE;
        window = TestEnv::overlay_window();
        window->show();
    }
    // The window goes first, so the view is closed while the server it asks is still there.
    void cleanup()
    {
        TestEnv::close_window(window);
        server.reset();
    }

    // ---- where it opens ------------------------------------------------------------

    void opens_where_it_is_told_or_at_home_data()
    {
        // An invalid QVariant stands for "no args" and becomes an empty object; any other value is
        // parsed as Json. The path is the exact request the view must send first.
        QTest::addColumn<QVariant>("args");  // a Json text; none: no args
        QTest::addColumn<int>("home_system");
        QTest::addColumn<QString>("path");
        QTest::newRow("no args: the current planet's system") << QVariant() << 5 << "/api/galaxy?sector=2&system=5";
        QTest::newRow("no args, home in system 1") << QVariant() << 1 << "/api/galaxy?sector=2&system=1";
        QTest::newRow("a named system") << QVariant(R"({"sector":3,"system":12})") << 5
                                        << "/api/galaxy?sector=3&system=12";
        // Named, so not taken for "no args".
        QTest::newRow("system 1 named") << QVariant(R"({"sector":4,"system":1})") << 5 << "/api/galaxy?sector=4&system=1";
        // Naming a system is enough to count as told where to open. The missing sector then
        // becomes 1, not the home sector 2.
        QTest::newRow("a system without a sector") << QVariant(R"({"system":9})") << 5 << "/api/galaxy?sector=1&system=9";
        // Without a readable system the arguments count for nothing as a whole: sector 3 is
        // dropped too and the view opens at home, 2:5.
        QTest::newRow("a system that is no number") << QVariant(R"({"system":"neun","sector":3})") << 5
                                                    << "/api/galaxy?sector=2&system=5";
        // Numbers out of range are brought to the nearest allowed one: -4 becomes system 1 and
        // 1e30 the largest int. The sector is not cut to the 4 sectors of the universe.
        QTest::newRow("numbers out of range") << QVariant(R"({"system":-4,"sector":1e30})") << 5
                                              << "/api/galaxy?sector=2147483647&system=1";
    }
    void opens_where_it_is_told_or_at_home()
    {
        QFETCH(QVariant, args);
        QFETCH(int, home_system);
        QFETCH(QString, path);
        // Replaces the state from init(), whose home is system 5, before the view is made.
        Game::instance()._apply(planet_state(2, home_system));
        open(args.isValid() ? json::parse(args.toString().toUtf8()) : Json::object());
        // Built once before the answer: navigation, jump row, sun, a waiting line.
        QVERIFY(texts_in(screen).contains(QStringLiteral("Lade System …")));
        QVERIFY(screen->findChild<QWidget*>("galaxy_jump"));
        QVERIFY(screen->sun());
        // Opening must cost exactly one request, whether the place came from the arguments or from
        // the current planet.
        QTRY_COMPARE(server->requests.size(), 1);
        QCOMPARE(last_path(), path);
        QTRY_VERIFY(screen->record().has_value());
        QVERIFY(!texts_in(screen).contains(QStringLiteral("Lade System …")));
    }

    // ---- stepping and jumping ---------------------------------------------------------

    void stepping_wraps_at_the_ends_of_the_sector_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<QVariant>("systems");  // none: the answer does not say
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("to");
        QTest::newRow("back from 1 to the last") << 1 << QVariant(30) << "prev_button" << 30;
        QTest::newRow("on from the last to 1") << 30 << QVariant(30) << "next_button" << 1;
        QTest::newRow("on in the middle") << 12 << QVariant(30) << "next_button" << 13;
        QTest::newRow("back in the middle") << 12 << QVariant(30) << "prev_button" << 11;
        // If the answer gives no count, the view reckons with 40 systems, even though the applied
        // universe says 30. Back from 1 therefore leads to 40.
        QTest::newRow("count unknown: back from 1 to 40") << 1 << QVariant() << "prev_button" << 40;
        QTest::newRow("count unknown: on from 40 to 1") << 40 << QVariant() << "next_button" << 1;
        // The step from 1 leads to 1 again, and the view still sends a second request for it.
        QTest::newRow("a one-system sector stays") << 1 << QVariant(1) << "next_button" << 1;
    }
    void stepping_wraps_at_the_ends_of_the_sector()
    {
        QFETCH(int, from);
        QFETCH(QVariant, systems);
        QFETCH(QString, button);
        QFETCH(int, to);
        const Json count = systems.isValid() ? Json(systems.toInt()) : Json(nullptr);
        // Both ends of the step carry the same count. In the one-system case `from` equals `to`,
        // and the second call just writes the same answer again.
        answer_with(from, count, Json::array());
        answer_with(to, count, Json::array());
        open_at(3, from);
        QCOMPARE(title(), QStringLiteral("System 3:%1").arg(from));
        QTest::mouseClick(button_in(screen, button), Qt::LeftButton);
        // The request is awaited before the title because in the one-system case the title is
        // already right before the click has done anything.
        QTRY_COMPARE(server->requests.size(), 2);
        QCOMPARE(last_path(), Galaxy::galaxy_path(3, to));
        QTRY_COMPARE(title(), QStringLiteral("System 3:%1").arg(to));
        // The spinner follows the view, so a later jump starts from the system shown.
        QCOMPARE(screen->findChild<Ui::SpinBox*>("jump_spin")->value(), to);
    }

    void jumping_takes_the_spinners_number_within_the_sector_data()
    {
        // With 30 systems in the sector, 999 ends at 30 and -3 at 1.
        QTest::addColumn<int>("typed");
        QTest::addColumn<int>("to");
        QTest::newRow("within") << 17 << 17;
        QTest::newRow("beyond the last") << 999 << 30;
        QTest::newRow("below the first") << -3 << 1;
    }
    void jumping_takes_the_spinners_number_within_the_sector()
    {
        QFETCH(int, typed);
        QFETCH(int, to);
        open_at(2, 5);
        auto* spin = screen->findChild<Ui::SpinBox*>("jump_spin");
        // The upper limit comes from the count in the answer, so it can be checked only after
        // open_at() has waited for it.
        QCOMPARE(spin->maximum(), 30);
        // The spinner already cuts the number to its range, so the button hands on a valid one.
        // The direct jump_to() further down passes the raw number and so tests the view's own
        // limit.
        spin->setValue(typed);
        QTest::mouseClick(button_in(screen, "jump_button"), Qt::LeftButton);
        QTRY_COMPARE(title(), QStringLiteral("System 2:%1").arg(to));
        QCOMPARE(last_path(), Galaxy::galaxy_path(2, to));
        // Asked directly, the view clamps as well.
        screen->jump_to(typed);
        // The third request after opening and the button's jump. The system is already shown, yet
        // a jump to it asks the server again.
        QTRY_COMPARE(server->requests.size(), 3);
        QCOMPARE(last_path(), Galaxy::galaxy_path(2, to));
    }

    void home_goes_back_to_the_current_planets_system()
    {
        // 4:20 differs from home in both sector and system, so the button has to change both to
        // reach 2:5.
        open_at(4, 20);
        QTest::mouseClick(button_in(screen, "home_button"), Qt::LeftButton);
        QTRY_COMPARE(title(), QStringLiteral("System 2:5"));
        QCOMPARE(last_path(), Galaxy::galaxy_path(2, 5));
    }

    // ---- answers that come late or fail -------------------------------------------------

    void only_the_answer_for_the_newest_system_is_taken_data()
    {
        QTest::addColumn<bool>("late_first");
        QTest::newRow("the late answer comes last") << false;
        QTest::newRow("the late answer comes first") << true;
    }
    // Two quick steps leave two requests under way. Whichever answer arrives first, only the one
    // for 2:7 may reach the screen, and the dropped one must not raise a toast.
    void only_the_answer_for_the_newest_system_is_taken()
    {
        QFETCH(bool, late_first);
        answer_with(5, 30, Json::array({slot(1)}));
        answer_with(6, 30, Json::array({slot(2, a_planet({{"name", "Sechs"}}))}));
        answer_with(7, 30, Json::array({slot(3, a_planet({{"name", "Sieben"}}))}));
        open_at(2, 5);
        // Set after 2:5 has been answered, so only the two steps that follow are kept waiting.
        held = {6, 7};
        QTest::mouseClick(button_in(screen, "next_button"), Qt::LeftButton);
        // The second click counts from the system asked for, not from the one shown: 5 to 6, then
        // 6 to 7, although the title still says 2:5.
        QTest::mouseClick(button_in(screen, "next_button"), Qt::LeftButton);
        QTRY_COMPARE(server->held(), 2);
        QCOMPARE(last_path(), Galaxy::galaxy_path(2, 7));
        QCOMPARE(title(), QStringLiteral("System 2:5"));  // nothing has come yet

        QSignalSpy toasts(&Game::instance(), &Game::toast);
        if (late_first) {
            // release() takes an index into the answers still held, in the order they were asked.
            // Once 6 is gone, 7 moves up to index 0, hence the same call twice. The answer for 6
            // must be dropped even though nothing newer has arrived yet.
            server->release(0);  // 6
            QVERIFY(TestEnv::settle(1));
            QCOMPARE(title(), QStringLiteral("System 2:5"));
            server->release(0);  // 7
            QTRY_COMPARE(title(), QStringLiteral("System 2:7"));
        } else {
            server->release(1);  // 7
            QTRY_COMPARE(title(), QStringLiteral("System 2:7"));
            server->release(0);  // 6
            // Nothing is meant to change here, so there is no condition to wait for. Settling
            // gives the late answer time to arrive before the checks below.
            QVERIFY(TestEnv::settle());
        }
        QCOMPARE(title(), QStringLiteral("System 2:7"));
        QCOMPARE(screen->record()->system, 7);
        QVERIFY(texts_in(screen).contains(QStringLiteral("Sieben")));
        QVERIFY(!texts_in(screen).contains(QStringLiteral("Sechs")));
        QVERIFY(toasts.isEmpty());
    }

    // The answer for the home system is still held when the view is hidden. When it comes, it must
    // be neither taken as a record nor reported to the player.
    void an_answer_after_the_view_was_left_changes_nothing()
    {
        held = {5};
        open(Json::object());
        QTRY_COMPARE(server->held(), 1);
        screen->hide();  // as the shell does before it lets a screen go
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        server->release(0);
        // Without this wait the checks below would hold simply because the answer had not arrived.
        QVERIFY(TestEnv::settle());
        QVERIFY(!screen->record());
        QVERIFY(toasts.isEmpty());
    }

    void a_failed_load_keeps_the_system_shown_and_says_why()
    {
        answer_with(5, 30, Json::array({slot(1, a_planet({{"name", "Fünf"}}))}));
        // Built only for its status; the body is then replaced by the server's message, which has
        // to reach the toast word for word.
        answers[6] = answer(6, 30, Json::array(), 503);
        answers[6].body = R"({"message":"Die Galaxie ist gerade nicht erreichbar."})";
        open_at(2, 5);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        QTest::mouseClick(button_in(screen, "next_button"), Qt::LeftButton);
        // The toast carries two values, the text and its kind. It is awaited because the title,
        // which stays as it was, gives no sign that the answer has come.
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Die Galaxie ist gerade nicht erreichbar."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        QCOMPARE(title(), QStringLiteral("System 2:5"));
        QVERIFY(texts_in(screen).contains(QStringLiteral("Fünf")));
        // The failed system is where the view stands: the next step counts from it.
        QCOMPARE(screen->system(), 6);
        // Had the view fallen back to the shown 5, this step would ask for the failing 6 again
        // instead of reaching 7.
        QTest::mouseClick(button_in(screen, "next_button"), Qt::LeftButton);
        QTRY_COMPARE(title(), QStringLiteral("System 2:7"));
    }

    // ---- rows ---------------------------------------------------------------------

    void a_row_shows_what_lies_at_its_position_data()
    {
        // The slot travels as Json text and is parsed again in the test. `picture` is the object
        // name of the widget that tells planet, anomaly and free position apart; `border` is a
        // word that the test turns into a colour.
        QTest::addColumn<QString>("slot");  // Json
        QTest::addColumn<QString>("picture");
        QTest::addColumn<QString>("border");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<QStringList>("not_shown");
        const auto text = [](const Json& j) { return QString::fromStdString(j.dump()); };
        QTest::newRow("foreign planet") << text(slot(3, a_planet({{"alliance", "NOVA"}, {"bounty", 500}, {"station", true}})))
                                        << "slot_planet" << "border"
                                        << QStringList{"Fremdwelt", "Rhea [NOVA]", "· 1.234 P", "Station", "Kopfgeld"}
                                        << QStringList{"Schutz", "Urlaub", "inaktiv"};
        QTest::newRow("protected newcomer") << text(slot(3, a_planet({{"attackBlocked", "newbie"}, {"inactive", true}})))
                                            << "slot_planet" << "border" << QStringList{"Schutz", "inaktiv"}
                                            << QStringList{"Kopfgeld"};
        // Ownership wins over the reason in "attackBlocked": the protection mark is left out,
        // while the holiday mark stays.
        QTest::newRow("own planet is never protected")
            << text(slot(3, a_planet({{"own", true}, {"attackBlocked", "newbie"}, {"vacation", true}})))
            << "slot_planet" << "good" << QStringList{"Rhea", "Urlaub"} << QStringList{"Schutz"};
        QTest::newRow("computer's planet: no points")
            << text(slot(3, a_planet({{"npc", true}, {"player", "Piraten"}}))) << "slot_planet" << "bad"
            << QStringList{"Piraten"} << QStringList{"· 1.234 P"};
        QTest::newRow("anomaly") << text(slot(3, nullptr, nullptr, ANOMALY)) << "slot_anomaly" << "border"
                                 << QStringList{"Anomalie", "175 Rohstoffe"} << QStringList{"freie Position"};
        QTest::newRow("free with debris") << text(slot(3, nullptr, DEBRIS)) << "slot_free" << "border"
                                          << QStringList{"freie Position", "2.000"} << QStringList{};
        // A planet wins over an anomaly at the same position. Debris is independent of both and is
        // shown in addition.
        QTest::newRow("a planet hides an anomaly") << text(slot(3, a_planet(), DEBRIS, ANOMALY)) << "slot_planet"
                                                   << "border" << QStringList{"Fremdwelt", "2.000"}
                                                   << QStringList{"Anomalie"};
    }
    void a_row_shows_what_lies_at_its_position()
    {
        QFETCH(QString, slot);
        QFETCH(QString, picture);
        QFETCH(QString, border);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, not_shown);
        answer_with(7, 30, Json::array({json::parse(slot.toUtf8())}));
        open_at(2, 7);
        SlotRow* row = row_at(3);
        QVERIFY(row);
        QVERIFY(row->findChild<QWidget*>(picture));
        const QColor expected = border == QLatin1String("good") ? Ui::GOOD
                                : border == QLatin1String("bad") ? Ui::BAD
                                                                  : Ui::BORDER;
        QCOMPARE(row->current_box().border, expected);
        const QStringList texts = texts_in(row);
        // The texts are compared whole, not as parts: "Rhea" matches only a label that says
        // exactly that, and not "Rhea [NOVA]".
        for (const QString& t : shown)
            QVERIFY2(texts.contains(t), qPrintable(t + " in " + texts.join('|')));
        for (const QString& t : not_shown)
            QVERIFY2(!texts.contains(t), qPrintable(t));
        // The whole row takes the press.
        for (const QWidget* child : row->findChildren<QWidget*>())
            QVERIFY(child->testAttribute(Qt::WA_TransparentForMouseEvents));
    }

    // ---- the position sheet -------------------------------------------------------------

    void the_sheet_offers_only_the_missions_that_fit_data()
    {
        // The missions are compared in order, so the lists also fix the order of the buttons.
        // "Bergen" comes last wherever there is debris, whatever else lies at the position.
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QStringList>("actions");
        QTest::addColumn<QStringList>("buttons");  // the other buttons of the sheet
        QTest::addColumn<QString>("blocked");      // the text about attacks, "" for none
        const auto text = [](const Json& j) { return QString::fromStdString(j.dump()); };
        // Writing to the owner and setting a bounty go with another player's planet; own planets,
        // computer's planets and free positions have neither button.
        const QStringList talk{"message_button", "bounty_button"};
        QTest::newRow("own planet") << text(slot(3, a_planet({{"own", true}})))
                                    << QStringList{"Transport", "Stationieren"} << QStringList{"switch_button"} << "";
        QTest::newRow("foreign planet") << text(slot(3, a_planet()))
                                        << QStringList{"Spionieren", "Angreifen", "Transport"} << talk << "";
        QTest::newRow("protected newcomer") << text(slot(3, a_planet({{"attackBlocked", "newbie"}})))
                                            << QStringList{"Spionieren", "Transport"} << talk
                                            << "Angriff nicht möglich: Neulingsschutz";
        // Any reason takes the attack away, even one the client has no words for. The text then
        // ends after the colon and its space.
        QTest::newRow("an unknown reason") << text(slot(3, a_planet({{"attackBlocked", "truce"}})))
                                           << QStringList{"Spionieren", "Transport"} << talk << "Angriff nicht möglich: ";
        QTest::newRow("computer's planet") << text(slot(3, a_planet({{"npc", true}})))
                                           << QStringList{"Spionieren", "Angreifen"} << QStringList{} << "";
        QTest::newRow("computer's planet on holiday")
            << text(slot(3, a_planet({{"npc", true}, {"attackBlocked", "vacation"}}))) << QStringList{"Spionieren"}
            << QStringList{} << "Angriff nicht möglich: Urlaubsmodus";
        QTest::newRow("empty") << text(slot(3)) << QStringList{"Kolonisieren"} << QStringList{} << "";
        QTest::newRow("free with debris") << text(slot(3, nullptr, DEBRIS)) << QStringList{"Kolonisieren", "Bergen"}
                                          << QStringList{} << "";
        // An anomaly takes the place of colonizing, and the debris can still be collected.
        QTest::newRow("anomaly with debris") << text(slot(3, nullptr, DEBRIS, ANOMALY))
                                             << QStringList{"Anomalie abzapfen", "Bergen"} << QStringList{} << "";
        QTest::newRow("foreign planet with debris") << text(slot(3, a_planet(), DEBRIS))
                                                    << QStringList{"Spionieren", "Angreifen", "Transport", "Bergen"}
                                                    << talk << "";
        QTest::newRow("planet and anomaly: the planet counts")
            << text(slot(3, a_planet({{"own", true}}), nullptr, ANOMALY)) << QStringList{"Transport", "Stationieren"}
            << QStringList{"switch_button"} << "";
    }
    void the_sheet_offers_only_the_missions_that_fit()
    {
        QFETCH(QString, slot);
        QFETCH(QStringList, actions);
        QFETCH(QStringList, buttons);
        QFETCH(QString, blocked);
        open_sheet_of(Json::array({json::parse(slot.toUtf8())}), 3);
        QCOMPARE(actions_offered(), actions);
        // Checked in both directions: a listed button must be there and an unlisted one must not.
        for (const char* name : {"switch_button", "message_button", "bounty_button"})
            QCOMPARE(button_in(sheet(), name) != nullptr, buttons.contains(QString::fromLatin1(name)));
        const QStringList texts = texts_in(sheet());
        QVERIFY(texts.contains(QStringLiteral("Position 2:7:3")));
        // Searches by the beginning of the text, so a case that expects no notice fails on any
        // reason, not just on a known one. The exact wording is checked afterwards.
        const bool any_blocked = std::any_of(texts.begin(), texts.end(), [](const QString& t) {
            return t.startsWith(QStringLiteral("Angriff nicht möglich"));
        });
        QCOMPARE(any_blocked, !blocked.isEmpty());
        if (!blocked.isEmpty())
            QVERIFY(texts.contains(blocked));
    }

    void the_attack_button_is_the_dangerous_one()
    {
        open_sheet_of(Json::array({slot(3, a_planet())}), 3);
        auto* attack = qobject_cast<Ui::Button*>(button_in(sheet(), "action_attack"));
        auto* spy = qobject_cast<Ui::Button*>(button_in(sheet(), "action_espionage"));
        QVERIFY(attack && spy);
        QCOMPARE(attack->button_style(), Ui::DANGER_BUTTON);
        QCOMPARE(spy->button_style(), Ui::PRIMARY_BUTTON);
    }

    // Each case presses one button and gives the screen it must open and the arguments handed
    // over. The target is made of the shown system 2:7 and the position of the pressed row.
    void the_sheets_buttons_lead_on_with_their_preset_data()
    {
        QTest::addColumn<QString>("slot");
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("args");
        const auto text = [](const Json& j) { return QString::fromStdString(j.dump()); };
        QTest::newRow("colonize an empty position")
            << text(slot(3)) << "action_colonize" << "fleet"
            << R"({"target":{"sector":2,"system":7,"position":3},"mission":"colonize"})";
        QTest::newRow("attack a foreign planet")
            << text(slot(3, a_planet())) << "action_attack" << "fleet"
            << R"({"target":{"sector":2,"system":7,"position":3},"mission":"attack"})";
        QTest::newRow("recycle a debris field")
            << text(slot(3, nullptr, DEBRIS)) << "action_recycle" << "fleet"
            << R"({"target":{"sector":2,"system":7,"position":3},"mission":"recycle"})";
        QTest::newRow("tap an anomaly")
            << text(slot(3, nullptr, nullptr, ANOMALY)) << "action_anomaly" << "fleet"
            << R"({"target":{"sector":2,"system":7,"position":3},"mission":"anomaly"})";
        // The name is handed on exactly as the server sent it, markup included and without
        // escaping.
        QTest::newRow("write to the owner") << text(slot(3, a_planet({{"player", "<b>Rhea</b>"}}))) << "message_button"
                                            << "messages" << R"({"compose_to":"<b>Rhea</b>"})";
        QTest::newRow("a bounty on the owner") << text(slot(3, a_planet())) << "bounty_button" << "bounties"
                                               << R"({"target":"Rhea"})";
        // Switching hands over no arguments. The planet's id goes into Game's planet_id instead,
        // which the test checks separately: 42 in place of 7.
        QTest::newRow("switch to an own planet") << text(slot(3, a_planet({{"own", true}, {"id", 42}})))
                                                 << "switch_button" << "overview" << "{}";
    }
    void the_sheets_buttons_lead_on_with_their_preset()
    {
        QFETCH(QString, slot);
        QFETCH(QString, button);
        QFETCH(QString, screen);
        QFETCH(QString, args);
        open_sheet_of(Json::array({json::parse(slot.toUtf8())}), 3);
        // Must exist before the click, since a spy records only signals sent after it was made.
        QSignalSpy opened(&Game::instance(), &Game::open_screen);
        QTest::mouseClick(button_in(sheet(), button), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), screen);
        const Json handed = opened[0][1].value<Json>();
        // Both sides are compared as parsed values, so the spacing of the expected text plays no
        // part. On a mismatch the arguments actually handed over are printed.
        QVERIFY2(handed == json::parse(args.toUtf8()), handed.dump().c_str());
        // Leading on to another screen must also close the sheet.
        QVERIFY(!Overlay::instance().has_sheet());
        if (button == QLatin1String("switch_button"))
            QCOMPARE(Game::instance().planet_id, int64_t(42));
    }

    // Position 16 lies past the 15 planet positions and has no slot row, so it has a button of its
    // own. The default answer lists just position 1, which shows that the button does not depend
    // on the slots sent.
    void the_expanses_row_sends_an_expedition_to_16()
    {
        open_at(2, 7);
        QSignalSpy opened(&Game::instance(), &Game::open_screen);
        QTest::mouseClick(button_in(screen, "expedition_button"), Qt::LeftButton);
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QStringLiteral("fleet"));
        const Json handed = opened[0][1].value<Json>();
        QVERIFY2(handed == json::parse(R"({"target":{"sector":2,"system":7,"position":16},"mission":"expedition"})"),
                 handed.dump().c_str());
    }

    // While the next system loads, rows and sheet still describe the shown one.
    void a_row_pressed_while_the_next_system_loads_names_its_own_system()
    {
        answer_with(7, 30, Json::array({slot(3)}));
        open_at(2, 7);
        // The view now stands at 8 while its rows still come from the answer for 7. Target and
        // sheet title must be taken from the shown answer, or the fleet would go to 2:8:3.
        held = {8};
        QTest::mouseClick(button_in(screen, "next_button"), Qt::LeftButton);
        QTRY_COMPARE(server->held(), 1);
        QTest::mouseClick(row_at(3), Qt::LeftButton);
        QVERIFY(texts_in(sheet()).contains(QStringLiteral("Position 2:7:3")));
        QSignalSpy opened(&Game::instance(), &Game::open_screen);
        QTest::mouseClick(button_in(sheet(), "action_colonize"), Qt::LeftButton);
        QCOMPARE(json::integer(opened[0][1].value<Json>()["target"], "system"), 7);
    }

    // ---- phalanx -------------------------------------------------------------------

    void the_phalanx_entry_needs_a_phalanx_in_reach_data()
    {
        // Home is 2:5 and the range is 3, counted in systems both ways with the limit included: 8
        // and 2 are 3 away and in reach, 9 is 4 away and not. The same system number in another
        // sector does not count.
        QTest::addColumn<QString>("station");  // Json
        QTest::addColumn<int>("sector");
        QTest::addColumn<int>("system");
        QTest::addColumn<bool>("shown");
        const QString phalanx = R"({"phalanxLevel":2,"phalanxRange":3,"phalanxCost":5000})";
        QTest::newRow("no station") << "null" << 2 << 5 << false;
        QTest::newRow("no phalanx") << R"({"phalanxLevel":0,"phalanxRange":3,"phalanxCost":5000})" << 2 << 5 << false;
        QTest::newRow("its own system") << phalanx << 2 << 5 << true;
        QTest::newRow("exactly in range") << phalanx << 2 << 8 << true;
        QTest::newRow("exactly in range, below") << phalanx << 2 << 2 << true;
        QTest::newRow("one beyond the range") << phalanx << 2 << 9 << false;
        QTest::newRow("another sector") << phalanx << 3 << 5 << false;
    }
    void the_phalanx_entry_needs_a_phalanx_in_reach()
    {
        QFETCH(QString, station);
        QFETCH(int, sector);
        QFETCH(int, system);
        QFETCH(bool, shown);
        // Applied before the view opens, so the very first build already knows the station.
        Game::instance()._apply(planet_state(2, 5, json::parse(station.toUtf8())));
        open_at(sector, system);
        auto* scan = button_in(screen, "phalanx_button");
        // Out of reach, the button is missing altogether and not merely disabled.
        QCOMPARE(scan != nullptr, shown);
        if (scan)
            QCOMPARE(scan->text(), QStringLiteral("Phalanx: dieses System scannen (5.000 He)"));
    }

    // ---- reloads and hostile answers --------------------------------------------------------

    void a_reload_of_the_same_system_changes_nothing_on_screen()
    {
        answer_with(7, 30, Json::array({slot(1, a_planet()), slot(2), slot(3, nullptr, DEBRIS)}));
        open_at(2, 7);
        // Kept as pointers on purpose: the checks below ask for the very same widgets in the same
        // order, not just for equal content.
        const QList<SlotRow*> rows = screen->findChildren<SlotRow*>();
        QCOMPARE(rows.size(), 3);
        QWidget* nav = screen->findChild<QWidget*>("galaxy_nav");
        const Sun* sun = screen->sun();
        screen->jump_to(7);
        QTRY_COMPARE(server->requests.size(), 2);
        // An unchanged reload gives no visible sign to wait for, so the second answer gets time to
        // be worked in before the widgets are compared.
        QVERIFY(TestEnv::settle());
        QCOMPARE(screen->findChildren<SlotRow*>(), rows);
        QCOMPARE(screen->findChild<QWidget*>("galaxy_nav"), nav);
        QCOMPARE(screen->sun(), sun);

        // One position changed: only its row is new.
        answer_with(7, 30, Json::array({slot(1, a_planet()), slot(2, a_planet({{"name", "Neu"}})), slot(3, nullptr, DEBRIS)}));
        screen->jump_to(7);
        // The planet is part of the condition because the old, empty row for position 2 would
        // satisfy row_at(2) at once.
        QTRY_VERIFY(row_at(2) && row_at(2)->slot().planet);
        QCOMPARE(row_at(1), rows[0]);
        QCOMPARE(row_at(3), rows[2]);
        // The old pointer is only compared and never followed, since its row may be gone by now.
        QVERIFY(row_at(2) != rows[1]);
    }

    // The hue depends on the system number, and a step recolours the sun that is there instead of
    // making a new one.
    void the_sun_takes_the_tint_of_the_shown_system()
    {
        open_at(2, 4);
        QCOMPARE(screen->sun()->hue(), SunPainter::hue_for_system(4));
        const Sun* sun = screen->sun();
        QTest::mouseClick(button_in(screen, "next_button"), Qt::LeftButton);
        QTRY_COMPARE(title(), QStringLiteral("System 2:5"));
        QCOMPARE(screen->sun(), sun);
        QCOMPARE(screen->sun()->hue(), SunPainter::hue_for_system(5));
    }

    // Every part of the answer is of a wrong type, out of range or repeated many times over. The
    // view must still end up with exactly the positions 1 to 15.
    void a_hostile_answer_shows_at_most_one_row_per_planet_position()
    {
        Json rows = Json::array();
        rows.push_back("keine Zeile");
        // 0 and 16 are the nearest numbers outside the planet positions 1 to 15.
        rows.push_back(slot(0));
        rows.push_back(slot(16));
        rows.push_back(Json{{"position", "3"}});
        // Comes before the flood below, which sends position 4 again from i = 3 on. That this name
        // is still shown at the end means the first entry for a position counts.
        rows.push_back(slot(4, a_planet({{"name", "<b>Fett</b> %2"}, {"temperature", "heiß"}, {"points", "viele"},
                                         {"alliance", Json::object()}, {"emblem", 12}, {"bounty", -5}})));
        // 1 + i % 20 runs from 1 to 20, so each position comes 500 times and 16 to 20 are out of
        // range. Planets alternate with null and debris with a plain string, so neighbouring
        // entries differ in form.
        for (int i = 0; i < 10000; ++i)
            rows.push_back(slot(1 + i % 20, i % 3 ? Json(nullptr) : Json(a_planet()), i % 2 ? Json("x") : Json(DEBRIS)));
        answers[7] = {200, json::dump(Json{{"system", "sieben"}, {"systems", "viele"}, {"slots", rows}})};
        open_at(2, 7);
        // The answer's own system is text, so the title has to come from the system that was asked
        // for.
        QCOMPARE(title(), QStringLiteral("System 2:7"));
        // The line shows the count as read from the answer, where text becomes 0, while systems()
        // falls back to its default so that stepping still has a range.
        QVERIFY(texts_in(screen).contains(QStringLiteral("von 0 Systemen")));
        QCOMPARE(screen->systems(), Galaxy::DEFAULT_SYSTEMS);
        const QList<SlotRow*> shown = screen->findChildren<SlotRow*>();
        QCOMPARE(shown.size(), 15);
        std::set<int> positions;
        for (const SlotRow* row : shown)
            positions.insert(row->slot().position);
        // Fifteen rows with fifteen different positions between 1 and 15 leave no room for a gap
        // or a double.
        QCOMPARE(positions.size(), size_t(15));
        QCOMPARE(*positions.begin(), 1);
        QCOMPARE(*positions.rbegin(), 15);
        // Markup is text; a missing or odd field has its default.
        QVERIFY(texts_in(row_at(4)).contains(QStringLiteral("<b>Fett</b> %2")));
        QVERIFY(texts_in(row_at(4)).contains(QStringLiteral("Rhea")));
        // QLabel by default guesses whether a text is markup, so each label has to be set to plain
        // text for server strings to appear as sent.
        for (const QLabel* l : screen->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        QTest::mouseClick(row_at(4), Qt::LeftButton);
        QCOMPARE(actions_offered(), (QStringList{"Spionieren", "Angreifen", "Transport"}));
        // "%2" in the name must survive: QString::arg() applied step by step would take it for a
        // placeholder and put a later value there. The temperature "heiß" is no number and reads
        // as 0.
        QVERIFY(texts_in(sheet()).contains(QStringLiteral("<b>Fett</b> %2 · 0 °C · Besitzer: Rhea")));
    }
};

// Supplies main(), which makes the application object and runs the slots above. The class is
// declared in this source file, so the moc output is included after it.
QTEST_MAIN(GalaxyTest)
#include "galaxy_test.moc"
