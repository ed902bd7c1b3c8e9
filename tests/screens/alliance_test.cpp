// The alliance screen against a scripted server: the face the answer
// chooses; the member rows with the founder's removal (never on the own
// row), its question and what it sends; leaving; the projects with their
// bonus line, bars and the donation sheet (spinners on a grid of 100,
// capped at what is lacking and what the planet holds); joining; the
// founding form that keeps its texts across refusals; and the steps that
// follow every action, also a refused one.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/community/alliance.h"
#include "screens/community/alliance_donate.h"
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

#include <memory>

namespace {

using TestEnv::texts_in;

// The planet's id appears three times and must agree: here, in the PLANET path below and as the
// planetId the donation tests expect in the request body.
constexpr int64_t HERE = 7;
// The viewer's player id. own() gives it to Ilse's row, and to founderId when the viewer is the
// founder.
constexpr int64_t ME = 11;
const QString PATH = QStringLiteral("/api/alliance");
const QString PLANET = QStringLiteral("/api/planets/7");

// A planet state with just the parts these tests need. Production is zero so that the stock can't
// grow between applying the state and checking a spinner's maximum, and the capacity lies far
// above the default stocks. The server time is taken from the test clock.
Json state(double ore = 50000, double silicon = 50000, double helium = 0)
{
    return Json{{"serverTime", QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now()), Qt::UTC)
                                   .toString(Qt::ISODate)
                                   .toStdString()},
                {"planet", {{"id", HERE}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"resources", {{"ore", ore}, {"silicon", silicon}, {"helium", helium}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

// The `me` flag is written for every member, also when false. The test with the unmarked row
// erases it afterwards.
Json member(int64_t id, const char* name, double points, bool me = false)
{
    return Json{{"id", id}, {"name", name}, {"points", points}, {"me", me}};
}

// The maximum level is fixed at 5. A cost of nullptr stands for a project with no further level to
// pay for, and the default empty `funded` means that nothing has been paid yet.
Json project(const char* type, int level, double per_level, Json cost, Json funded = Json::object())
{
    return Json{{"type", type},       {"level", level},         {"maxLevel", 5},
                {"perLevel", per_level}, {"cost", std::move(cost)}, {"funded", std::move(funded)}};
}

Json res(double ore, double silicon, double helium)
{
    return Json{{"ore", ore}, {"silicon", silicon}, {"helium", helium}};
}

// The viewer (ME) founded it, or is a plain member of Vega's alliance.
Json own(bool founder, Json projects = Json::array(), Json donors = Json::array())
{
    // Id 12 is Vega. founderId and isFounder are both derived from `founder`, so the two can't
    // contradict each other.
    const int64_t founder_id = founder ? ME : 12;
    // The order of the members matters: tests reach into the record by index, where 0 is Vega and
    // 1 is Ilse. Orin, id 13, is the one who gets removed.
    return Json{{"alliance",
                 {{"id", 3},
                  {"tag", "ORB"},
                  {"name", "Orbitwacht"},
                  {"description", "Wir wachen."},
                  {"founderId", founder_id},
                  {"isFounder", founder}}},
                {"members", Json::array({member(12, "Vega", 48210), member(ME, "Ilse", 1234, true),
                                         member(13, "Orin", 900)})},
                {"projects", std::move(projects)},
                {"donors", std::move(donors)},
                {"alliances", Json::array()}};
}

// One line of the list of alliances to join. Members and points are fixed at 4 and 123456, and
// tests that need other numbers overwrite them.
Json entry(int64_t id, const char* tag, const char* name, const char* description = "")
{
    return Json{{"id", id},       {"tag", tag},           {"name", name},
                {"members", 4}, {"points", 123456}, {"description", description}};
}

// A null alliance is what brings up the other face of the screen, with the list to join from and
// the founding form.
Json lonely(Json alliances = Json::array())
{
    return Json{{"alliance", nullptr},
                {"members", Json::array()},
                {"projects", Json::array()},
                {"donors", Json::array()},
                {"alliances", std::move(alliances)}};
}

ScriptedServer::Reply reply(const Json& r) { return {200, json::dump(r)}; }
// A refusal is status 409 with a `message`. The tests expect exactly this text in the error toast.
ScriptedServer::Reply refusal(const char* message)
{
    return {409, json::dump(Json{{"message", message}})};
}

// Reports every label that isn't set to plain text, including those left at Qt's default of
// guessing the format. The root must not be null.
QStringList rich_labels(const QWidget* root)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->textFormat() != Qt::PlainText)
            out << l->text();
    return out;
}

// Finds a button by its exact visible text. A null root gives nullptr, so the result for an absent
// sheet can be checked with QVERIFY.
QAbstractButton* button_in(const QWidget* root, const QString& text)
{
    if (root)
        for (QAbstractButton* b : root->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
    return nullptr;
}

// Compares only the beginning, because the founder's label carries a suffix: "Vega" has to find
// "Vega  (Gründer)". Most callers use the result without a check, so a missing row would crash the
// test, not fail it.
QWidget* row_of(const QWidget* screen, const QString& name)
{
    for (QWidget* row : screen->findChildren<QWidget*>("member_row"))
        if (row->findChild<QLabel*>("member_name")->text().startsWith(name))
            return row;
    return nullptr;
}

// The panels share one object name, so the type is read from the dynamic property the screen sets
// on each of them.
QWidget* project_panel(const QWidget* screen, const char* type)
{
    for (QWidget* p : screen->findChildren<QWidget*>("project"))
        if (p->property("project_type").toString() == QLatin1String(type))
            return p;
    return nullptr;
}

// QCOMPARE cannot print a Json value.
#define same_json(actual, ...)                                                                         \
    do {                                                                                              \
        const Json a_ = (actual), e_ = __VA_ARGS__;                                                   \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));      \
    } while (false)

} // namespace

// Each test gets its own server, planet state and window from init(). It then scripts the first
// answer through show_screen() or show_with(), acts on the widgets, and reads the result from
// three places: the toasts, the requests the server recorded and the widgets themselves.
class AllianceTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Outlives the window in cleanup(), so the screen is gone before the server it talks to.
    std::unique_ptr<ScriptedServer> server;
    // The window is the parent and owns the screen. QPointer turns null by itself when the window
    // takes the screen with it.
    QPointer<AllianceScreen> screen;

    // The screen shown with the server answering its load so; with `wait`
    // until that answer has been taken.
    void show_screen(const ScriptedServer::Reply& first, bool wait = true)
    {
        // The route has to stand before start() and show(), or the load would find no answer.
        server->route("GET", PATH, first);
        screen = new AllianceScreen(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
        // A held reply doesn't arrive until release() is called, so tests that hold the first
        // answer pass false here. Waiting would run into the timeout.
        if (wait)
            QTRY_VERIFY(screen->record().has_value());
        QCoreApplication::processEvents();
    }
    void show_with(const Json& answer) { show_screen(reply(answer)); }

    // Requests keep the order in which the server recorded them, so at(0) is the first one sent.
    // The count proves that nothing was sent, or nothing twice.
    QList<ScriptedServer::Request> posts(const QString& path) const
    {
        QList<ScriptedServer::Request> out;
        for (const auto& r : server->requests)
            if (r.method == "POST" && r.path == path)
                out << r;
        return out;
    }
    // The question tells its answer on the next frame.
    static void answer(bool yes, const QString& yes_text)
    {
        // The refusing button reads "Abbrechen" in every question, while the agreeing one is named
        // after the action. The caller therefore passes only the latter.
        button_in(Overlay::instance().top_sheet(), yes ? yes_text : QStringLiteral("Abbrechen"))->click();
        FrameClock::instance().advance(0.05);
        QCoreApplication::processEvents();
    }
    // Gives nullptr when the panel or the sheet is absent, for the caller to check. The donate
    // button itself is taken for granted, so the project must not be fully built.
    AllianceDonate* open_sheet(const char* type)
    {
        QWidget* panel = project_panel(screen, type);
        if (!panel)
            return nullptr;
        panel->findChild<QAbstractButton*>("project_donate")->click();
        QWidget* top = Overlay::instance().top_sheet();
        return top ? top->findChild<AllianceDonate*>() : nullptr;
    }
    // After an action: a reload of the screen, and the planet state asked for again when `refreshed`.
    void expect_follow_up(bool refreshed)
    {
        // The count runs over the whole test: 1 is the load from show_screen(), 2 the reload after
        // the action. The helper therefore fits once per test, after a single action that reloads.
        QTRY_COMPARE(server->count("GET", PATH), 2);
        if (refreshed)
            QTRY_COMPARE(server->count("GET", PLANET), 1);
        // First wait until the expected requests have come, then let everything settle and count
        // exactly. Without the second look a planet request that should not be sent, or one sent
        // twice, would go unnoticed.
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", PLANET), refreshed ? 1 : 0);
    }

private slots:
    void init()
    {
        // The order counts: the client is reset before it is pointed at the new server, and the
        // state is applied before any screen can read it.
        TestEnv::reset_client();
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        // Applied directly and not fetched, so the count of planet requests starts at 0 and each
        // one seen later comes from an action.
        Game::instance()._apply(state());
        server->route("GET", PLANET, reply(state()));
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        TestEnv::close_window(window);
        server.reset();
    }

    // ---- loading and faces -------------------------------------------------------------

    void only_the_header_until_the_first_answer_and_after_a_failed_one_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("held, then answered") << 200;
        QTest::newRow("refused") << 500;
    }
    void only_the_header_until_the_first_answer_and_after_a_failed_one()
    {
        QFETCH(int, status);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        // The last field of the reply holds it back until release(), which gives the test time to
        // look at the screen before any answer.
        show_screen({status, status == 200 ? json::dump(own(false)) : R"({"message":"Kaputt"})", 0, true}, false);
        QTRY_COMPARE(server->held(), 1);
        QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("Allianz"));
        // Neither face may show early. A section at this point would mean that the screen had
        // chosen one without knowing the answer.
        QVERIFY(!screen->findChild<QWidget*>("section"));
        server->release(0);
        if (status == 200) {
            QTRY_VERIFY(screen->record().has_value());
            QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("[ORB] Orbitwacht"));
        } else {
            // A failed load changes nothing that could be waited for, so the test lets the traffic
            // settle and then checks that the screen still looks as before. The failure also stays
            // silent, without a toast.
            QVERIFY(TestEnv::settle());
            QVERIFY(!screen->record());
            QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("Allianz"));
            QCOMPARE(toasts.size(), 0);
        }
    }

    void an_answer_after_leaving_is_dropped()
    {
        show_screen({200, json::dump(own(true)), 0, true}, false);
        QTRY_COMPARE(server->held(), 1);
        // Hiding the screen while its request is still under way is what counts as leaving. The
        // answer released afterwards must not become the record.
        screen->hide();
        server->release(0);
        QVERIFY(TestEnv::settle());
        QVERIFY(!screen->record());
    }

    void the_own_alliance_top_to_bottom()
    {
        show_with(own(false));
        const QStringList texts = texts_in(screen);
        QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("[ORB] Orbitwacht"));
        QVERIFY(texts.contains(QStringLiteral("Wir wachen.")));
        QVERIFY(texts.contains(QStringLiteral("Allianzmitglieder können sich nicht gegenseitig angreifen.")));
        QVERIFY(texts.contains(QStringLiteral("Mitglieder (3)")));
        QVERIFY(texts.contains(QStringLiteral("Allianz-Projekte")));
        QCOMPARE(screen->findChildren<QWidget*>("member_row").size(), 3);
        QCOMPARE(row_of(screen, "Vega")->findChild<QLabel*>("member_name")->text(), QStringLiteral("Vega  (Gründer)"));
        // Points are grouped the German way, so 48210 reads 48.210.
        QCOMPARE(row_of(screen, "Vega")->findChild<QLabel*>("member_points")->text(), QStringLiteral("48.210 P"));
        // Bold for everyone, boldest for the viewer.
        QCOMPARE(row_of(screen, "Ilse")->findChild<QLabel*>("member_name")->font().weight(), QFont::Bold);
        QCOMPARE(row_of(screen, "Orin")->findChild<QLabel*>("member_name")->font().weight(), QFont::Medium);
        QVERIFY(screen->findChild<QAbstractButton*>("alliance_mail"));
        QVERIFY(screen->findChild<QAbstractButton*>("alliance_leave"));
        // The founding form belongs to the face without an alliance.
        QVERIFY(!screen->findChild<QWidget*>("found_form"));
    }

    void removal_is_the_founders_and_never_on_the_own_row_data()
    {
        QTest::addColumn<bool>("founder");
        QTest::addColumn<bool>("me_flag_lost");
        QTest::addColumn<QStringList>("removable");
        // The names are listed alphabetically, since the test sorts what it finds. Vega carries no
        // founder suffix in these rows, because there the founder is Ilse.
        QTest::newRow("founder") << true << false << QStringList{"Orin", "Vega"};
        QTest::newRow("member") << false << false << QStringList{};
        // The founder's own row stays without removal even when `me` went missing.
        QTest::newRow("founder, own row unmarked") << true << true << QStringList{"Orin", "Vega"};
    }
    void removal_is_the_founders_and_never_on_the_own_row()
    {
        QFETCH(bool, founder);
        QFETCH(bool, me_flag_lost);
        QFETCH(QStringList, removable);
        Json record = own(founder);
        // Index 1 is Ilse, the viewer, as laid down in own().
        if (me_flag_lost)
            record["members"][1].erase("me");
        show_with(record);
        QStringList with_button;
        for (QWidget* row : screen->findChildren<QWidget*>("member_row"))
            if (row->findChild<QAbstractButton*>("member_remove"))
                with_button << row->findChild<QLabel*>("member_name")->text();
        // The rows come in the order of the record, Vega before Orin. Sorting makes the comparison
        // independent of that order.
        with_button.sort();
        QCOMPARE(with_button, removable);
        if (founder)
            QCOMPARE(row_of(screen, "Ilse")->findChild<QLabel*>("member_name")->text(),
                     QStringLiteral("Ilse  (Gründer)"));
    }

    void removal_asks_first_and_reloads_after_it_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::addColumn<int>("status");
        // The status plays no part in this row, as no request may be sent at all.
        QTest::newRow("declined") << false << 200;
        QTest::newRow("removed") << true << 200;
        QTest::newRow("refused") << true << 409;
    }
    void removal_asks_first_and_reloads_after_it()
    {
        QFETCH(bool, yes);
        QFETCH(int, status);
        // The route is there for the declined case too, so a request sent by mistake would be
        // answered and recorded, and the count below would show it.
        server->route("POST", AllianceScreen::kick_path(),
                      status == 200 ? reply(own(true)) : refusal("Dieser Gouverneur ist nicht in deiner Allianz."));
        show_with(own(true));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        row_of(screen, "Orin")->findChild<QAbstractButton*>("member_remove")->click();
        QVERIFY(texts_in(Overlay::instance().top_sheet()).contains(QStringLiteral("Orin aus der Allianz entfernen?")));
        QVERIFY(button_in(Overlay::instance().top_sheet(), QStringLiteral("Entfernen")));
        answer(yes, QStringLiteral("Entfernen"));
        if (!yes) {
            // A request sent by mistake needs time to reach the server. Counting at once could
            // pass too early.
            QVERIFY(TestEnv::settle());
            QCOMPARE(posts(AllianceScreen::kick_path()).size(), 0);
            return;
        }
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(),
                 status == 200 ? QStringLiteral("Entfernt")
                               : QStringLiteral("Dieser Gouverneur ist nicht in deiner Allianz."));
        // The second argument of the toast signal is its kind, "good" or "error".
        QCOMPARE(toasts[0][1].toString(), status == 200 ? QStringLiteral("good") : QStringLiteral("error"));
        // 13 is Orin's id in own(). The request names the player by id, not by the name shown in
        // the question.
        same_json(json::parse(posts(AllianceScreen::kick_path()).at(0).body), Json{{"playerId", 13}});
        // Removing someone changes nothing on the own planet.
        expect_follow_up(false);
    }

    void refused_actions_still_refresh_and_reload_data()
    {
        QTest::addColumn<QString>("action");
        QTest::newRow("leave") << "leave";
        QTest::newRow("join") << "join";
        QTest::newRow("donate") << "donate";
    }
    void refused_actions_still_refresh_and_reload()
    {
        QFETCH(QString, action);
        // Refuses the posts of all three actions whatever their path. The two GET requests have
        // routes of their own, from init() and show_screen(), and go on being answered.
        server->set_handler([](const ScriptedServer::Request& r) -> ScriptedServer::Reply {
            if (r.method == "POST")
                return refusal("Nicht jetzt.");
            return {404, R"({"message":"?"})"};
        });
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        if (action == QLatin1String("join")) {
            show_with(lonely(Json::array({entry(4, "NOVA", "Sternenbund")})));
            screen->findChild<QAbstractButton*>("alliance_join")->click();
            // At once, without asking.
            QVERIFY(!Overlay::instance().has_sheet());
        } else if (action == QLatin1String("leave")) {
            show_with(own(false));
            screen->findChild<QAbstractButton*>("alliance_leave")->click();
            QVERIFY(texts_in(Overlay::instance().top_sheet())
                        .contains(QStringLiteral("Willst du die Allianz wirklich verlassen?")));
            answer(true, QStringLiteral("Verlassen"));
        } else {
            // 20000 and 10000 lie within the stock of 50000 each, so the sheet opens with
            // something to give and the refusal comes from the server alone.
            show_with(own(false, Json::array({project("beacon", 0, 0.05, res(20000, 10000, 0))})));
            AllianceDonate* sheet = open_sheet("beacon");
            QVERIFY(sheet);
            sheet->findChild<QAbstractButton*>("donate_send")->click();
        }
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Nicht jetzt."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // A refusal can mean that the screen was out of date, so these three fetch both the record
        // and the planet again. Founding differs: its refusal reloads nothing, as the founding
        // test checks.
        expect_follow_up(true);
        // The sheet closes after a refused donation as well.
        QVERIFY(!Overlay::instance().has_sheet());
    }

    void an_alliance_of_one_reads_in_the_singular()
    {
        Json one = entry(4, "NOVA", "Sternenbund");
        // entry() writes 4 members and 123456 points. Both are set to 1 because each word has its
        // own singular.
        one["members"] = 1;
        one["points"] = 1;
        show_with(lonely(Json::array({one})));
        QVERIFY(texts_in(screen->findChild<QWidget*>("alliance_entry")).contains(QStringLiteral("1 Mitglied · 1 Punkt")));
    }

    void leaving_and_joining_welcome_and_farewell()
    {
        // The answer is the record of another alliance, [ORB], on purpose. The toast below still
        // has to greet with [NOVA], the tag of the entry that was pressed.
        server->route("POST", AllianceScreen::join_path(4), reply(own(false)));
        show_with(lonely(Json::array({entry(4, "NOVA", "Sternenbund", "Wir sind viele."), entry(5, "ZED", "Zweite")})));
        QCOMPARE(screen->findChildren<QWidget*>("alliance_entry").size(), 2);
        QWidget* first = screen->findChildren<QWidget*>("alliance_entry").at(0);
        QCOMPARE(first->findChild<QLabel*>("alliance_title")->text(), QStringLiteral("[NOVA] Sternenbund"));
        QVERIFY(texts_in(first).contains(QStringLiteral("4 Mitglieder · 123.456 Punkte")));
        QVERIFY(texts_in(first).contains(QStringLiteral("Wir sind viele.")));
        // No empty description line.
        QCOMPARE(texts_in(screen->findChildren<QWidget*>("alliance_entry").at(1)).size(), 2);

        // Exchanged only after the list has been loaded, so the reload that follows the join finds
        // the viewer inside an alliance and the face changes.
        server->route("GET", PATH, reply(own(false)));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        first->findChild<QAbstractButton*>("alliance_join")->click();
        // A second press while the first is on its way sends nothing more.
        first->findChild<QAbstractButton*>("alliance_join")->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Willkommen in [NOVA]!"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        // Checked after the toast, when the first request has been answered. Two presses must have
        // led to one post.
        QCOMPARE(posts(AllianceScreen::join_path(4)).size(), 1);
        expect_follow_up(true);
        QTRY_COMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("[ORB] Orbitwacht"));
    }

    void the_mail_button_opens_the_message_list()
    {
        show_with(own(false));
        // The screen only emits the signal, with the name of the target and its parameters.
        // Nothing here opens that target, so the spy is all the test needs.
        QSignalSpy opened(&Game::instance(), &Game::open_screen);
        screen->findChild<QAbstractButton*>("alliance_mail")->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QStringLiteral("messages"));
        same_json(opened[0][1].value<Json>(), Json{{"compose_to", ""}});
    }

    // ---- projects ------------------------------------------------------------------------

    void the_bonus_line_names_now_and_the_next_level_data()
    {
        QTest::addColumn<Json>("entry");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("badge");
        // The bonus is the level times perLevel: 2 x 0.05 gives 10 % for now, and 3 x 0.05 gives
        // 15 % for the next level.
        QTest::newRow("beacon at level 2") << project("beacon", 2, 0.05, res(80000, 40000, 0))
                                           << "Jetzt: Minenproduktion 10 % · nächste Stufe: 15 %" << "Stufe 2/5";
        QTest::newRow("drydock rounds") << project("drydock", 3, 0.04, res(1, 1, 1))
                                        << "Jetzt: kürzere Werft-Bauzeit 12 % · nächste Stufe: 16 %" << "Stufe 3/5";
        // At level 5 of 5 the line still reckons one level on, 6 x 0.05 = 30 %, although no cost
        // is given any more.
        QTest::newRow("fully built still names the next")
            << project("navNet", 5, 0.05, nullptr) << "Jetzt: Flottentempo 25 % · nächste Stufe: 30 %" << "Stufe 5/5";
        // A type without a known bonus name leaves the gap between the two blanks. 0.125 is 12.5
        // %, which rounds up to 13.
        QTest::newRow("unknown type") << project("warpGate", 1, 0.125, res(1, 0, 0))
                                      << "Jetzt:  13 % · nächste Stufe: 25 %" << "Stufe 1/5";
        // Text in place of perLevel counts as 0, so both percentages are 0. The level of 1e300 is
        // cut to 1000000 before it is shown, since it wouldn't fit an integer.
        Json odd = project("beacon", 1, 0.05, res(1, 0, 0));
        odd["perLevel"] = "viel";
        odd["level"] = 1e300;
        QTest::newRow("nonsense numbers") << odd << "Jetzt: Minenproduktion 0 % · nächste Stufe: 0 %"
                                          << "Stufe 1000000/5";
    }
    void the_bonus_line_names_now_and_the_next_level()
    {
        QFETCH(Json, entry);
        QFETCH(QString, line);
        QFETCH(QString, badge);
        // One project per row, so the panel can be found by its object name alone.
        show_with(own(false, Json::array({entry})));
        QWidget* panel = screen->findChild<QWidget*>("project");
        QVERIFY(panel);
        QCOMPARE(panel->findChild<QLabel*>("project_effect")->text(), line);
        QCOMPARE(panel->findChild<Ui::Badge*>("project_level")->text(), badge);
        QCOMPARE(panel->findChild<Ui::Label*>("project_effect")->colour(), Ui::GOOD);
    }

    void a_fully_built_project_has_nothing_to_donate()
    {
        // The second project is the counter-check in the same record: still being funded, it must
        // keep its button and must not show the closing line.
        show_with(own(false, Json::array({project("navNet", 5, 0.05, nullptr, res(0, 0, 0)),
                                          project("beacon", 1, 0.05, res(40000, 20000, 0))})));
        QWidget* full = project_panel(screen, "navNet");
        QVERIFY(full->findChild<QLabel*>("project_full"));
        QCOMPARE(full->findChild<QLabel*>("project_full")->text(), QStringLiteral("Voll ausgebaut!"));
        QVERIFY(!full->findChild<QAbstractButton*>("project_donate"));
        QVERIFY(!full->findChild<Ui::ProgressBar*>());
        QVERIFY(!project_panel(screen, "beacon")->findChild<QLabel*>("project_full"));
        QVERIFY(project_panel(screen, "beacon")->findChild<QAbstractButton*>("project_donate"));
    }

    void bars_follow_funding_and_skip_what_costs_nothing()
    {
        show_with(own(false, Json::array({project("beacon", 1, 0.05, res(40000, 20000, 0), res(10000, 25000, 0))})));
        QWidget* panel = project_panel(screen, "beacon");
        // 10000 of 40000 ore is a quarter. For silicon 25000 of 20000 would be 1.25 and is cut to
        // 1. Helium costs nothing and so gets neither a bar nor a text.
        QCOMPARE(panel->findChild<Ui::ProgressBar*>("fund_bar_ore")->value(), 0.25);
        QCOMPARE(panel->findChild<QLabel*>("fund_text_ore")->text(), QStringLiteral("10.000 / 40.000"));
        // Paid beyond the cost: full, not more.
        QCOMPARE(panel->findChild<Ui::ProgressBar*>("fund_bar_silicon")->value(), 1.0);
        QCOMPARE(panel->findChild<Ui::ProgressBar*>("fund_bar_silicon")->colour(), Ui::res_color("silicon"));
        QVERIFY(!panel->findChild<Ui::ProgressBar*>("fund_bar_helium"));
        QVERIFY(!panel->findChild<QLabel*>("fund_text_helium"));

        // In the sheet, only what is still lacking gets a spinner.
        AllianceDonate* sheet = open_sheet("beacon");
        QVERIFY(sheet);
        QVERIFY(sheet->spin("ore"));
        QVERIFY(!sheet->spin("silicon"));
        QVERIFY(!sheet->spin("helium"));
        // 40000 - 10000 leaves 30000 of ore, which the stock of 50000 covers, so the sheet also
        // starts with this amount.
        QVERIFY(texts_in(sheet).contains(QStringLiteral("fehlt 30.000")));
        QVERIFY(texts_in(sheet).contains(
            QStringLiteral("Von Neuland – es wird nur genommen, was dem Projekt noch fehlt.")));
        // The body names only the resources that have a spinner. Silicon and helium are left out
        // altogether and not sent as 0.
        same_json(sheet->body(), Json{{"planetId", HERE}, {"ore", 30000}});
    }

    void a_new_record_updates_kept_panels_in_place()
    {
        show_with(own(false, Json::array({project("beacon", 1, 0.05, res(40000, 20000, 0), res(10000, 0, 0))})));
        // The pointers are kept to compare identity later: the screen has to update these very
        // widgets and not build new ones in their place.
        QWidget* panel = project_panel(screen, "beacon");
        QWidget* row = row_of(screen, "Vega");
        Json next = own(false, Json::array({project("beacon", 1, 0.05, res(40000, 20000, 0), res(30000, 5000, 0))}));
        next["members"][0]["points"] = 50000;
        // Handed over directly, without the server, so the effect of a second record is seen by
        // itself. Index 0 above is Vega.
        screen->take_record(next);
        QCOMPARE(project_panel(screen, "beacon"), panel);
        QCOMPARE(row_of(screen, "Vega"), row);
        QCOMPARE(row->findChild<QLabel*>("member_points")->text(), QStringLiteral("50.000 P"));
        QCOMPARE(panel->findChild<Ui::ProgressBar*>("fund_bar_ore")->value(), 0.75);
        QCOMPARE(panel->findChild<QLabel*>("fund_text_silicon")->text(), QStringLiteral("5.000 / 20.000"));
        // The sheet reckons with the funding of now, not of when the panel was made.
        AllianceDonate* sheet = open_sheet("beacon");
        QVERIFY(sheet);
        // What is lacking after the second record: 40000 - 30000 ore and 20000 - 5000 silicon.
        // With the first record it would have been 30000 and 20000.
        QCOMPARE(sheet->spin("ore")->maximum(), 10000);
        QCOMPARE(sheet->spin("silicon")->maximum(), 15000);
    }

    void the_donors_line()
    {
        show_with(own(false, Json::array({project("beacon", 0, 0.05, res(1, 0, 0))}),
                      Json::array({Json{{"name", "Vega"}, {"amount", 250000}},
                                   Json{{"name", "Ilse"}, {"amount", 900}}})));
        // The donors appear in the order of the record. 250000 is shortened to 250k, while 900 is
        // written out.
        QCOMPARE(screen->findChild<QLabel*>("alliance_donors")->text(),
                 QStringLiteral("Größte Spender: Vega (250k), Ilse (900)"));
    }

    // ---- the donation sheet ----------------------------------------------------------------

    void spinners_start_on_the_grid_at_their_most_data()
    {
        QTest::addColumn<double>("missing");
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("maximum");
        QTest::addColumn<int>("start");
        // The maximum is the smaller of what is lacking and what is in stock, cut to a whole
        // number. The start is that maximum rounded to the nearest hundred and then capped again:
        // 634 goes to 600, but 690 goes to 700 and comes back to 690.
        QTest::newRow("634 lacking starts at 600") << 634.0 << 50000.0 << 634 << 600;
        QTest::newRow("690 lacking starts at 690") << 690.0 << 50000.0 << 690 << 690;
        // The stock of 1234.9 is cut to 1234 and not rounded, as more than the planet holds can't
        // be given. On the grid that makes 1200.
        QTest::newRow("the stock is less") << 20000.0 << 1234.9 << 1234 << 1200;
        QTest::newRow("nothing in stock") << 20000.0 << 0.0 << 0 << 0;
        // Amounts above the range of an int stop at INT_MAX, 2147483647, whose nearest hundred is
        // 2147483600.
        QTest::newRow("beyond an int") << 1e300 << 1e300 << INT_MAX << INT_MAX / 100 * 100;
    }
    void spinners_start_on_the_grid_at_their_most()
    {
        QFETCH(double, missing);
        QFETCH(double, stock);
        QFETCH(int, maximum);
        QFETCH(int, start);
        // The stock must be in place before the sheet opens, because the spinner takes its maximum
        // from it.
        Game::instance()._apply(state(stock));
        // The cost is 10 above `missing` and 10 are already paid, so the right maximum comes out
        // only if the funding is subtracted. For 634 the cost is 644.
        show_with(own(false, Json::array({project("beacon", 0, 0.05, res(missing + 10, 0, 0), res(10, 0, 0))})));
        AllianceDonate* sheet = open_sheet("beacon");
        QVERIFY(sheet);
        DonationSpin* spin = sheet->spin("ore");
        QVERIFY(spin);
        QCOMPARE(spin->minimum(), 0);
        QCOMPARE(spin->maximum(), maximum);
        QCOMPARE(spin->value(), start);
        same_json(sheet->body(), Json{{"planetId", HERE}, {"ore", start}});
    }

    void typed_and_stepped_amounts_stay_on_the_grid_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("steps");
        QTest::addColumn<int>("value");
        // All rows work with a maximum of 634. 640 rounds down to 600, while 650 rounds up to 700
        // and is capped at 634.
        QTest::newRow("snaps down") << "640" << 0 << 600;
        QTest::newRow("snaps up past the most") << "650" << 0 << 634;
        QTest::newRow("far too much") << "99999" << 0 << 634;
        QTest::newRow("negative") << "-250" << 0 << 0;
        // The number has 20 digits and fits no 64-bit integer. It must end at the maximum like any
        // other excess and not be thrown away or wrap around.
        QTest::newRow("beyond 64 bits") << "99999999999999999999" << 0 << 634;
        QTest::newRow("up from 600 reaches the most") << "" << 1 << 634;
        // Typing 650 first brings the value to 634. One step down is 534, which the grid turns
        // into 500.
        QTest::newRow("down from the most lands on the grid") << "650" << -1 << 500;
    }
    void typed_and_stepped_amounts_stay_on_the_grid()
    {
        QFETCH(QString, typed);
        QFETCH(int, steps);
        QFETCH(int, value);
        // The stock of 50000 is far larger than the 634 lacking, so only the project limits the
        // spinner.
        show_with(own(false, Json::array({project("beacon", 0, 0.05, res(634, 0, 0))})));
        DonationSpin* spin = open_sheet("beacon")->spin("ore");
        if (!typed.isEmpty()) {
            // The selection makes the keys replace the starting value of 600, and Return commits
            // the input. Rows without typed text step from that starting value.
            spin->selectAll();
            QTest::keyClicks(spin, typed);
            QTest::keyClick(spin, Qt::Key_Return);
        }
        if (steps)
            spin->stepBy(steps);
        QCOMPARE(spin->value(), value);
    }

    void a_donation_thanks_closes_the_sheet_and_reloads_data()
    {
        QTest::addColumn<bool>("complete");
        // The flag comes from the server's answer. The client doesn't work out for itself whether
        // a level has been reached, as both rows donate the same amounts.
        QTest::addColumn<QString>("toast");
        QTest::newRow("part of the cost") << false << "Danke für die Spende!";
        QTest::newRow("the level is reached") << true << "Projekt fertig – neue Stufe!";
    }
    void a_donation_thanks_closes_the_sheet_and_reloads()
    {
        QFETCH(bool, complete);
        QFETCH(QString, toast);
        Json answer = own(false);
        answer["complete"] = complete;
        // Held back so that the state between sending and answer can be looked at.
        server->route("POST", AllianceScreen::contribute_path("drydock"), {200, json::dump(answer), 0, true});
        // The three resources cover three cases against the cost below: ore is limited by what is
        // lacking (15000), silicon by an empty stock (0) and helium by a stock smaller than the
        // cost (3000 of 5000).
        Game::instance()._apply(state(50000, 0, 3000));
        show_with(own(false, Json::array({project("drydock", 0, 0.04, res(15000, 15000, 5000))})));
        AllianceDonate* sheet = open_sheet("drydock");
        QVERIFY(sheet);
        // Nothing of silicon on the planet: its spinner holds 0 and sends it.
        QCOMPARE(sheet->spin("silicon")->maximum(), 0);
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        sheet->findChild<QAbstractButton*>("donate_send")->click();
        // Sent once: the button is locked while the answer is on its way.
        sheet->send();
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(!sheet->findChild<QAbstractButton*>("donate_send")->isEnabled());
        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        const QList<ScriptedServer::Request> sent = posts(AllianceScreen::contribute_path("drydock"));
        QCOMPARE(sent.size(), 1);
        // Silicon has a spinner because the project still lacks it, so it is sent with 0. That
        // differs from a resource that is paid up or costs nothing, which the body leaves out.
        same_json(json::parse(sent[0].body),
                  Json{{"planetId", HERE}, {"ore", 15000}, {"silicon", 0}, {"helium", 3000}});
        QVERIFY(!Overlay::instance().has_sheet());
        expect_follow_up(true);
    }

    // ---- founding --------------------------------------------------------------------------

    void a_refused_founding_keeps_the_texts_and_a_success_shows_the_alliance()
    {
        // Only the post is refused here. The GET route still holds the face without an alliance,
        // which the second attempt needs to start from.
        server->route("POST", AllianceScreen::found_path(), refusal("Das Kürzel [ORB] ist schon vergeben."));
        show_with(lonely());
        QVERIFY(texts_in(screen).contains(QStringLiteral("Noch gibt es keine Allianz.")));
        QVERIFY(texts_in(screen).contains(QStringLiteral("Allianz gründen")));
        auto* tag = screen->findChild<QLineEdit*>("found_tag");
        auto* name = screen->findChild<QLineEdit*>("found_name");
        auto* description = screen->findChild<QLineEdit*>("found_description");
        QCOMPARE(tag->placeholderText(), QStringLiteral("Kürzel (2–5 Zeichen)"));
        QCOMPARE(tag->maxLength(), 5);
        QCOMPARE(name->maxLength(), 30);
        QCOMPARE(description->placeholderText(), QStringLiteral("Beschreibung (optional)"));
        QCOMPARE(description->maxLength(), 200);
        // Six characters are typed and the field takes five. The leading blank counts towards the
        // limit, so the final T is lost.
        QTest::keyClicks(tag, QStringLiteral(" ORBIT"));
        QCOMPARE(tag->text(), QStringLiteral(" ORBI"));
        name->setText(QStringLiteral("  Orbitwacht "));
        description->setText(QStringLiteral("<b>Wir</b> wachen."));

        QSignalSpy toasts(&Game::instance(), &Game::toast);
        screen->findChild<QAbstractButton*>("found_button")->click();
        // Checked right after the click, before any event is processed: the lock must be set in
        // the click itself.
        QVERIFY(!screen->findChild<QAbstractButton*>("found_button")->isEnabled());
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Das Kürzel [ORB] ist schon vergeben."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // The blanks at the ends are trimmed for sending only, the fields keep them as typed.
        // Markup goes out unchanged, since it is plain text to this client.
        same_json(json::parse(posts(AllianceScreen::found_path()).at(0).body),
                  Json{{"tag", "ORBI"}, {"name", "Orbitwacht"}, {"description", "<b>Wir</b> wachen."}});
        QVERIFY(TestEnv::settle());
        // Still the one load from show_with(). A refused founding changes nothing on the server,
        // so neither the record nor the planet is asked for again.
        QCOMPARE(server->count("GET", PATH), 1);
        QCOMPARE(server->count("GET", PLANET), 0);
        // The same widget and not just the same text, so the form was not rebuilt by the refusal.
        QCOMPARE(screen->findChild<QLineEdit*>("found_tag"), tag);
        QCOMPARE(tag->text(), QStringLiteral(" ORBI"));
        QCOMPARE(name->text(), QStringLiteral("  Orbitwacht "));
        QCOMPARE(description->text(), QStringLiteral("<b>Wir</b> wachen."));
        QVERIFY(screen->findChild<QAbstractButton*>("found_button")->isEnabled());
        // A rebuild from an equal record leaves them as they are too.
        screen->rebuild();
        QCOMPARE(screen->findChild<QLineEdit*>("found_tag")->text(), QStringLiteral(" ORBI"));

        // The old pointer is used again after rebuild(), which relies on the field surviving a
        // rebuild and not being replaced by a copy.
        tag->setText(QStringLiteral("ORBX"));
        server->route("POST", AllianceScreen::found_path(), reply(own(true)));
        // Both routes change before the second press: the post now succeeds, and the reload after
        // it must already find the new alliance.
        server->route("GET", PATH, reply(own(true)));
        toasts.clear();
        screen->findChild<QAbstractButton*>("found_button")->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Allianz gegründet!"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        // The expected count of 2 holds only because the refused attempt before it did not reload.
        expect_follow_up(true);
        QTRY_COMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("[ORB] Orbitwacht"));
        QVERIFY(!screen->findChild<QWidget*>("found_form"));
    }

    // ---- hostile records -------------------------------------------------------------------

    void markup_is_shown_as_text_and_floods_are_cut()
    {
        Json record = own(true);
        record["alliance"]["tag"] = "<b>X</b>";
        record["alliance"]["name"] = "<i>Bund</i>";
        // A number in place of the text. It is shown as 42 and not dropped.
        record["alliance"]["description"] = 42;
        // These two entries are not objects and get skipped. The list holds 1002 entries, but the
        // heading counts 1000 members.
        Json members = Json::array({"kein Objekt", 7});
        for (int i = 0; i < 1000; ++i)
            members.push_back(member(100 + i, "<a href='x'>Gast</a>", i));
        record["members"] = members;
        // Here a cost is enormous, another is negative and the funding is text. The panel still
        // has to be built.
        record["projects"] = Json::array({project("<b>p</b>", 1, 0.05, res(1e300, -5, 0), "kein Objekt")});
        // An object in place of the array counts as no donors, so the line is left out.
        record["donors"] = Json{{"name", "kein Array"}};
        show_with(record);
        QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("[<b>X</b>] <i>Bund</i>"));
        QVERIFY(texts_in(screen).contains(QStringLiteral("42")));
        QVERIFY(texts_in(screen).contains(QStringLiteral("Mitglieder (1000)")));
        // Of the 1000 members 200 get a row, and the remaining 800 are summed up in one line,
        // which keeps the number of widgets bounded.
        QCOMPARE(screen->findChildren<QWidget*>("member_row").size(), int(AllianceScreen::MAX_MEMBERS));
        QVERIFY(texts_in(screen).contains(QStringLiteral("+800 weitere")));
        QVERIFY(!screen->findChild<QLabel*>("alliance_donors"));
        QCOMPARE(rich_labels(screen), QStringList());
        // A path from the type's text names that one project only.
        QCOMPARE(AllianceScreen::contribute_path(QStringLiteral("../kick?x")),
                 QStringLiteral("/api/alliance/projects/..%2Fkick%3Fx/contribute"));
    }
};

QTEST_MAIN(AllianceTest)
#include "alliance_test.moc"
