// The research screen built from planet states: the queue with the lab each
// job runs in, action texts and toasts by queue state, when research buttons
// may be pressed, the lab warning, locked cards, the way to the tech tree,
// and the cancel that asks first.

#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/economy/research.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"
#include "widgets/cards.h"
#include "widgets/item_card.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

using TestEnv::sheet_button;

// The planet every state is built for. The request paths in the tests spell the same id out as
// /planets/7/, so changing it here means changing them too.
constexpr int64_t PLANET = 7;

// Server-style UTC timestamp `offset` seconds from the test clock, negative for the past. The cast
// and Qt::ISODate both work in whole seconds, so a fraction in the sum is dropped.
std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// Every field at level 2 with the next level 3, costing 100 ore; `jobs`
// queued energyTech levels started here, one minute apart.
Json planet_state(int jobs = 0, int lab = 4)
{
    // The 1e6 of each resource below far exceeds the 100 ore a level costs, and production is
    // zero, so price never decides whether a button is enabled. No item has "missing" and no queue
    // limit is set; tests that need either add it to the returned state.
    Json items = Json::array();
    for (const Research::Group& g : Research::GROUPS())
        for (const QString& type : g.types)
            items.push_back({{"type", type.toStdString()}, {"level", 2}, {"nextLevel", 3}, {"cost", {{"ore", 100}}}, {"seconds", 90}});
    Json queue = Json::array();
    // Jobs run back to back around now: job 0 from -30 to +30 s and so is already running, job 1
    // from +30 to +90 s, job 2 from +90 to +150 s. Their levels climb 3, 4, 5.
    for (int i = 0; i < jobs; ++i)
        queue.push_back({{"research", "energyTech"},
                         {"level", 3 + i},
                         {"startsAt", at(-30 + 60 * i)},
                         {"finishesAt", at(30 + 60 * i)},
                         {"planetId", PLANET}});
    // Planet 8 is listed beside the current one so that a job placed there can be shown by name,
    // while an id such as 99 finds no match.
    return Json{{"serverTime", at(0)},
                {"planet", {{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"planets", Json::array({{{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:2:3"}},
                                         {{"id", 8}, {"name", "Ferne Welt"}, {"coords", "2:3:4"}}})},
                {"player", {{"name", "Ilse"}, {"vacationSince", nullptr}}},
                {"resources", {{"ore", 1e6}, {"silicon", 1e6}, {"helium", 1e6}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}},
                {"levels", {{"researchLab", lab}}},
                {"researchItems", items},
                {"researchQueue", queue}};
}

// Collects the action buttons of all cards at any depth. A locked card has none, so the count also
// tells how many cards are unlocked.
QList<QAbstractButton*> research_buttons(const QWidget* screen)
{
    return screen->findChildren<QAbstractButton*>("card_button");
}

QStringList label_texts(const QWidget* root)
{
    QStringList texts;
    for (const QLabel* l : root->findChildren<QLabel*>())
        texts << l->text();
    return texts;
}

void frames(double seconds, double step = 0.05)
{
    for (double t = 0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

} // namespace

// Qt Test runs each private slot as a test, once per row of the matching _data slot, with init()
// and cleanup() around every run. Each row therefore starts with a fresh window, screen and
// server, and nothing carries over between rows.
class ResearchTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Created with the window as parent, so it goes when the window does and must not be deleted
    // here. It is valid only between init() and cleanup().
    Research* screen = nullptr;
    std::unique_ptr<ScriptedServer> server;

    // Applies the state before start(), so the screen has data when it starts. Later changes need
    // only Game::_apply(), as the tests that update a running screen do.
    void show_with(const Json& state)
    {
        Game::instance()._apply(state);
        screen->start();
    }

private slots:
    // The client is reset and the API pointed at the scripted server before the screen exists. If
    // serving fails, QVERIFY returns early and no window or screen is made.
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        window = TestEnv::overlay_window();
        screen = new Research(window.get());
        screen->resize(720, 1280);
        window->show();
    }
    // The window, and the screen with it, is closed before the server is dropped.
    void cleanup()
    {
        TestEnv::close_window(window);
        server.reset();
    }

    void action_texts_and_toasts_follow_the_queue_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("toast");
        QTest::newRow("empty queue") << 0 << "Erforschen: Stufe 3" << "Forschung gestartet";
        QTest::newRow("one job queued") << 1 << "Einreihen: Stufe 3" << "Forschung eingereiht";
    }
    void action_texts_and_toasts_follow_the_queue()
    {
        QFETCH(int, jobs);
        QFETCH(QString, action);
        QFETCH(QString, toast);
        server->route("POST", "/api/planets/7/research/laserTech", {200, R"({"ok":true})"});
        show_with(planet_state(jobs));
        QCOMPARE(bool(screen->findChild<QWidget*>("queue_panel")), jobs > 0);
        QWidget* card = screen->findChild<QWidget*>("research_laserTech");
        QVERIFY(card);
        auto* button = card->findChild<QAbstractButton*>("card_button");
        QCOMPARE(button->text(), action);
        QVERIFY(button->isEnabled());
        // The spy starts after the state is shown, so it counts only toasts caused by the click.
        // The toast depends on a reply that arrives through the event loop, hence the QTRY below.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        button->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(server->requests.last().path, QStringLiteral("/api/planets/7/research/laserTech"));
    }

    void buttons_are_blocked_by_a_full_queue_or_vacation_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<QVariant>("limit"); // none: the default of 5
        QTest::addColumn<bool>("vacation");
        QTest::addColumn<bool>("blocked");
        QTest::newRow("4 of the default 5") << 4 << QVariant() << false << false;
        QTest::newRow("5 of the default 5") << 5 << QVariant() << false << true;
        QTest::newRow("2 of a limit of 2") << 2 << QVariant(2) << false << true;
        QTest::newRow("vacation") << 0 << QVariant() << true << true;
    }
    void buttons_are_blocked_by_a_full_queue_or_vacation()
    {
        QFETCH(int, jobs);
        QFETCH(QVariant, limit);
        QFETCH(bool, vacation);
        QFETCH(bool, blocked);
        Json state = planet_state(jobs);
        // An invalid QVariant leaves the key out of the state entirely, which is how the default
        // limit gets tested.
        if (limit.isValid())
            state["researchQueueMax"] = limit.toInt();
        if (vacation)
            state["player"]["vacationSince"] = at(-60);
        show_with(state);
        const QList<QAbstractButton*> buttons = research_buttons(screen);
        // Checking the count first keeps the loop from passing on an empty list. It also shows
        // that blocking disables the buttons and does not remove them.
        QCOMPARE(buttons.size(), 13);
        for (QAbstractButton* b : buttons)
            QCOMPARE(b->isEnabled(), !blocked);
    }

    void a_job_elsewhere_names_its_lab()
    {
        Json state = planet_state(3);
        state["researchQueue"][0]["planetId"] = nullptr; // here, as far as we know
        state["researchQueue"][1]["planetId"] = 8;
        state["researchQueue"][2]["planetId"] = 99; // not among the planets
        show_with(state);
        QStringList lines;
        for (const QLabel* l : screen->findChildren<QLabel*>("lab_line"))
            lines << l->text();
        // Three jobs give two lines: the null planet gets none, 8 resolves to its name, and 99
        // falls back to the general wording.
        QCOMPARE(lines, QStringList({"   im Labor von Ferne Welt", "   im Labor von einem anderen Planeten"}));
        QCOMPARE(screen->progress_refs.size(), size_t(3));
        QCOMPARE(screen->findChild<QWidget*>("queue_panel")->findChild<QWidget*>("section")->findChild<QLabel*>()->text(),
                 QStringLiteral("Forschungsliste 3/5"));
    }

    void a_planet_without_a_lab_warns_and_still_shows_the_cards()
    {
        show_with(planet_state(0, 0));
        QVERIFY(screen->findChild<QWidget*>("no_lab_panel"));
        QCOMPARE(research_buttons(screen).size(), 13);
        // The running screen must react to the new state without another start(). The check
        // follows with no return to the event loop, so a panel merely handed to deleteLater()
        // while still a child would be found and fail the test.
        Game::instance()._apply(planet_state(0, 1));
        QVERIFY(!screen->findChild<QWidget*>("no_lab_panel"));
    }

    void cancel_is_sent_only_once_confirmed_data()
    {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("sent");
        QTest::newRow("confirmed") << "Abbrechen bestätigen" << true;
        // The plain "Abbrechen" closes the question and keeps the job; only the longer text
        // cancels the research.
        QTest::newRow("declined") << "Abbrechen" << false;
    }
    void cancel_is_sent_only_once_confirmed()
    {
        QFETCH(QString, answer);
        QFETCH(bool, sent);
        const QString path = QStringLiteral("/api/planets/7/research-cancel");
        server->route("POST", path, {200, R"({"ok":true})"});
        show_with(planet_state(2));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        screen->findChild<QAbstractButton*>("cancel_button")->click();
        // Frames are stepped by hand so that the sheet is up before it is looked for, and again
        // after the choice so that it can finish.
        frames(0.5);
        QVERIFY(Overlay::instance().has_sheet());
        // Asking alone must not reach the server: at this point no request of any kind has been
        // made.
        QCOMPARE(server->requests.size(), 0);
        QAbstractButton* choice = sheet_button(answer);
        QVERIFY(choice);
        choice->click();
        frames(0.5);
        if (sent) {
            QTRY_COMPARE(server->count("POST", path), 1);
            QTRY_COMPARE(toasts.size(), 1);
            QCOMPARE(toasts[0][0].toString(), QStringLiteral("Forschung abgebrochen"));
        } else {
            // Absence needs a wait first. A QTRY_COMPARE against 0 would pass at once, before a
            // wrongly sent request could arrive.
            QVERIFY(TestEnv::settle());
            QCOMPARE(server->count("POST", path), 0);
        }
    }

    void a_locked_card_names_its_requirements_within_bounds_data()
    {
        QTest::addColumn<Json>("missing");
        QTest::addColumn<QString>("needs");
        QTest::newRow("a building")
            << Json::array({{{"kind", "building"}, {"type", "researchLab"}, {"level", 4}}})
            << "Benötigt: " + tr_key("B_researchLab") + " 4";
        QTest::newRow("research and the station")
            << Json::array({{{"kind", "research"}, {"type", "energyTech"}, {"level", 8}}, {{"kind", "station"}}})
            << "Benötigt: " + tr_key("R_energyTech") + " 8, Orbitalstation";
        QTest::newRow("entries that are no records are skipped")
            << Json::array({"laserTech", 5, nullptr, {{"kind", "research"}, {"type", "laserTech"}, {"level", 5}}})
            << "Benötigt: " + tr_key("R_laserTech") + " 5";
        Json many = Json::array();
        QStringList named;
        // Each entry has its own level, so the expected text also fixes which ones are named: the
        // first MAX_NEEDS, in order, with the rest summed up in one last "+n weitere".
        for (int i = 1; i <= 5000; ++i) {
            many.push_back({{"kind", "research"}, {"type", "energyTech"}, {"level", i}});
            if (i <= ItemCard::MAX_NEEDS)
                named << tr_key("R_energyTech") + " " + QString::number(i);
        }
        named << QStringLiteral("+%1 weitere").arg(5000 - ItemCard::MAX_NEEDS);
        QTest::newRow("thousands are counted, not named") << many << "Benötigt: " + named.join(", ");
    }
    void a_locked_card_names_its_requirements_within_bounds()
    {
        QFETCH(Json, missing);
        QFETCH(QString, needs);
        Json state = planet_state();
        // Only plasmaTech is locked; the loop takes references because it edits the state in
        // place.
        for (Json& item : state["researchItems"])
            if (item["type"] == "plasmaTech")
                item["missing"] = missing;
        show_with(state);
        QWidget* card = screen->findChild<QWidget*>("research_plasmaTech");
        QVERIFY(card);
        // A locked card has no button at all, not a disabled one, which leaves 12 of the 13. It
        // must also stay out of cost_refs, checked at the end.
        QVERIFY(!card->findChild<QAbstractButton*>("card_button"));
        QCOMPARE(card->findChild<QLabel*>("card_requirements")->text(), needs);
        QCOMPARE(research_buttons(screen).size(), 12);
        QVERIFY(std::none_of(screen->cost_refs.begin(), screen->cost_refs.end(),
                             [](const Cards::Card& c) { return json::str(c->item, "type") == "plasmaTech"; }));
    }

    void tech_tree_button_asks_for_the_tree()
    {
        show_with(planet_state());
        QSignalSpy opened(&Game::instance(), &Game::open_screen);
        screen->findChild<QAbstractButton*>("techtree_button")->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QStringLiteral("techtree"));
        QVERIFY(server->requests.isEmpty());
    }

    // The start and end times are fixed when the state is built, so moving the test clock alone
    // takes a job from waiting to running, with no new state applied.
    void a_waiting_job_reads_wartet_until_it_begins()
    {
        show_with(planet_state(2)); // the first runs 30 s more, the second begins in 30 s
        QCOMPARE(screen->progress_refs.size(), size_t(2));
        QCOMPARE(screen->progress_refs[0]->remain->text(), Ui::format_duration(30));
        // A waiting row counts to the job's end, not its start: 30 s of waiting plus 60 s of
        // research make 90.
        QCOMPARE(screen->progress_refs[1]->remain->text(), "wartet · " + Ui::format_duration(90));
        // Forty seconds on, the second job has been running for 10 s and has 90 - 40 = 50 s left.
        // The frames let the row pick up the new time and lose its prefix.
        TestEnv::set_now(TestEnv::now() + 40);
        frames(0.3);
        QCOMPARE(screen->progress_refs[1]->remain->text(), Ui::format_duration(50));
    }

    // At most 20 rows are built, while the heading keeps the full number of jobs, even above the
    // limit of 5.
    void a_long_queue_is_cut_to_a_screenful_data()
    {
        QTest::addColumn<int>("jobs");
        QTest::addColumn<int>("junk"); // a non-record before each of the first jobs
        QTest::addColumn<int>("rows");
        QTest::addColumn<QString>("more"); // empty: no such line
        QTest::addColumn<QString>("heading");
        QTest::newRow("twenty fit") << 20 << 0 << 20 << "" << "Forschungsliste 20/5";
        QTest::newRow("one too many") << 21 << 0 << 20 << "+1 weitere" << "Forschungsliste 21/5";
        QTest::newRow("thousands") << 5000 << 0 << 20 << "+4980 weitere" << "Forschungsliste 5000/5";
        QTest::newRow("junk is not counted") << 25 << 25 << 20 << "+5 weitere" << "Forschungsliste 25/5";
    }
    void a_long_queue_is_cut_to_a_screenful()
    {
        QFETCH(int, jobs);
        QFETCH(int, junk);
        QFETCH(int, rows);
        QFETCH(QString, more);
        QFETCH(QString, heading);
        Json state = planet_state(jobs);
        for (Json& job : state["researchQueue"])
            job["planetId"] = 8; // every row would carry a lab line
        // Junk goes in front of the first jobs, alternating null and a bare string. With 25 of
        // each, the queue holds 50 entries; counting them all would give a heading of 50/5 and
        // "+30 weitere" in place of 25/5 and "+5 weitere".
        Json queue = Json::array();
        for (size_t i = 0; i < state["researchQueue"].size(); ++i) {
            if (int(i) < junk)
                queue.push_back(i % 2 ? Json("energyTech") : Json(nullptr));
            queue.push_back(state["researchQueue"][i]);
        }
        state["researchQueue"] = queue;
        show_with(state);
        QWidget* panel = screen->findChild<QWidget*>("queue_panel");
        QVERIFY(panel);
        QCOMPARE(panel->findChildren<QWidget*>("progress_row").size(), rows);
        QCOMPARE(screen->progress_refs.size(), size_t(rows));
        // Lab lines are cut along with their rows, so no line is left over for a job that is not
        // shown.
        QCOMPARE(panel->findChildren<QLabel*>("lab_line").size(), rows);
        const QStringList texts = label_texts(panel);
        QVERIFY(texts.contains(heading));
        // The pattern is anchored to the whole label and the full list is compared, so a second
        // such line fails too, as does any such line when none is expected.
        QCOMPARE(texts.filter(QRegularExpression("^\\+\\d+ weitere$")), more.isEmpty() ? QStringList() : QStringList{more});
        QVERIFY(panel->findChild<QWidget*>("cancel_button"));
    }

    // The card must be the same widget after the update, not a rebuilt one, while the queue grows
    // from one progress row to two.
    void a_new_state_keeps_the_cards_and_moves_the_queue()
    {
        show_with(planet_state(1));
        QWidget* card = screen->findChild<QWidget*>("research_laserTech");
        Json more = planet_state(2);
        Game::instance()._apply(more);
        QCOMPARE(screen->findChild<QWidget*>("research_laserTech"), card);
        QCOMPARE(screen->progress_refs.size(), size_t(2));
    }
};

// Supplies main() with a Qt application, which the widgets need. The moc include must follow
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(ResearchTest)
#include "research_test.moc"
