// The missions screen against a scripted server: the list with its count,
// bar, numbers and highlights, the quests' three states, collecting a reward
// (for the current planet, once, then the list again) and its refusal, and
// loads that fail, come late or come after the screen was left.

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/community/missions.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>

#include <memory>

namespace {

// The planet that init puts into the store. The collecting test then moves to planet 9, so a
// request still carrying 7 would show a stale id.
constexpr int64_t HERE = 7;
const QString LIST = QStringLiteral("/api/tutorial");

// An ISO time in UTC, offset seconds away from the test clock. Fractions of a second are cut off
// by the cast.
std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// A full planet state, used both to fill the store directly and as the server's answer to a claim.
// Production is zero and capacity far above the amounts, so an amount can be compared exactly,
// however long the test takes.
Json state(int64_t planet, double ore = 100)
{
    return Json{{"serverTime", at(0)},
                {"planet", {{"id", planet}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"resources", {{"ore", ore}, {"silicon", 0}, {"helium", 0}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}}};
}

// The default reward has ore and silicon but no helium; the list test looks for a widget for each
// of these two.
Json quest(const char* id, bool done, bool claimed, Json reward = Json{{"ore", 500}, {"silicon", 200}})
{
    return Json{{"id", id}, {"done", done}, {"claimed", claimed}, {"reward", std::move(reward)}};
}

ScriptedServer::Reply list_reply(const Json& quests) { return {200, json::dump(Json{{"quests", quests}})}; }

// Ten quests: three collected, two done and waiting, five still to do.
Json ten()
{
    // The order matters: tests rely on indices 0 to 2 being collected, 3 and 4 waiting, 5 to 9
    // open, and on oreMineLevel4 at index 3. The last id contains markup, to show that task texts
    // stay plain.
    return Json::array({quest("firstOreMine", true, true), quest("firstSolarPlant", true, true),
                        quest("firstSiliconMine", true, true), quest("oreMineLevel4", true, false),
                        quest("commandCenter", true, false), quest("researchLab", false, false),
                        quest("energyTech", false, false), quest("shipyard", false, false),
                        quest("firstFighter", false, false), quest("<b>neu</b>", false, false)});
}

QList<Ui::Panel*> panels_of(const QWidget* screen)
{
    QList<Ui::Panel*> out = screen->findChildren<Ui::Panel*>("quest");
    // Kept widgets keep no order among the children: by their number.
    std::sort(out.begin(), out.end(), [](const Ui::Panel* a, const Ui::Panel* b) {
        // Compares as numbers, since as text "10" would come before "2". Each quest panel must
        // have its quest_number label, because the result is used unchecked.
        return a->findChild<QLabel*>("quest_number")->text().toInt() <
               b->findChild<QLabel*>("quest_number")->text().toInt();
    });
    return out;
}

// Finds the panel by the quest_id property and gives nullptr when none matches. Callers use the
// result directly, so ask only for ids that are on screen.
Ui::Panel* panel_of(const QWidget* screen, const QString& id)
{
    for (Ui::Panel* p : screen->findChildren<Ui::Panel*>("quest"))
        if (p->property("quest_id").toString() == id)
            return p;
    return nullptr;
}

// Gives an empty string while there is no count label, so a QTRY_COMPARE can poll it and a missing
// label fails the comparison instead of crashing.
QString count_text(const QWidget* screen)
{
    auto* l = screen->findChild<QLabel*>("missions_count");
    return l ? l->text() : QString();
}

} // namespace

// QTest runs init and cleanup around each test function and each data row, so every one gets a new
// server, window and store state.
class MissionsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    // The window owns the screen as its parent. The QPointer only watches it and turns null when
    // the screen is deleted, by a test or along with the window.
    QPointer<Missions> screen;

    // Brings the screen up with the given quests and waits until they are taken over. The route
    // must be set before start(), which sends the first GET. For an empty list the size check
    // can't tell "loaded" from "not loaded yet", so such a test has to settle afterwards.
    void show_with(const Json& quests)
    {
        server->route("GET", LIST, list_reply(quests));
        screen = new Missions(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
        QTRY_COMPARE(server->count("GET", LIST), 1);
        QTRY_COMPARE(qsizetype(screen->quests().size()), qsizetype(quests.size()));
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        server = std::make_unique<ScriptedServer>();
        // The server must be listening before its origin is read for the base address below.
        QVERIFY(server->listen());
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("t0ken");
        // Gives the store a current planet before a screen exists, since a claim sends that
        // planet's id.
        Game::instance()._apply(state(HERE));
        window = std::make_unique<QWidget>();
        window->resize(720, 1280);
        Overlay::instance().set_host(window.get());
        window->show();
    }
    void cleanup()
    {
        Overlay::instance().reset();
        // The overlay lets go of the window before the window is destroyed, so it keeps no pointer
        // to a dead host.
        Overlay::instance().set_host(nullptr);
        window.reset();
        // Carries out pending deleteLater calls now, for all objects, so that no widget of this
        // test lives on into the next one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        // The server goes last, after the screen that sends requests to it.
        server.reset();
    }

    void an_empty_list_shows_only_the_header()
    {
        show_with(Json::array());
        // Waits for the empty answer, so that the missing bar and panels below are checked after
        // loading and not before it.
        QVERIFY(TestEnv::settle());
        QCOMPARE(screen->findChild<QLabel*>("header_title")->text(), QStringLiteral("Missionen"));
        QCOMPARE(screen->findChild<QLabel*>("header_subtitle")->text(),
                 QStringLiteral("Erfülle die Aufgaben und hol dir Rohstoffe als Belohnung."));
        QVERIFY(!screen->findChild<QWidget*>("missions_progress"));
        QVERIFY(!screen->findChild<Ui::ProgressBar*>());
        QVERIFY(screen->findChildren<Ui::Panel*>("quest").isEmpty());
    }

    void the_list_counts_collected_quests_and_highlights_waiting_ones()
    {
        show_with(ten());
        QCOMPARE(count_text(screen), QStringLiteral("3 von 10 abgeschlossen"));
        QCOMPARE(screen->findChild<Ui::Label*>("missions_count")->colour(), Ui::MUTED);
        auto* bar = screen->findChild<Ui::ProgressBar*>("missions_bar");
        QVERIFY(bar);
        // Only collected quests count: 3 / 10 = 0.3. Counting the done ones too would give 0.5.
        QCOMPARE(bar->value(), 0.3);
        QCOMPARE(bar->colour(), Ui::ACCENT2);

        const QList<Ui::Panel*> panels = panels_of(screen);
        QCOMPARE(panels.size(), 10);
        int highlighted = 0;
        for (int i = 0; i < 10; ++i) {
            Ui::Panel* p = panels[i];
            const bool claimed = i < 3, done = i < 5;
            auto* number = p->findChild<Ui::Label*>("quest_number");
            QCOMPARE(number->text(), QString::number(i + 1));
            // Collected is tested first because a collected quest is also done; the other way
            // round, the first three would be expected in the waiting colour.
            QCOMPARE(number->colour(), claimed ? Ui::GOOD : done ? Ui::WARN : Ui::MUTED);
            auto* task = p->findChild<Ui::Label*>("quest_task");
            QCOMPARE(task->text(), tr_key(QStringLiteral("Q_") + json::str(ten()[i], "id")));
            QCOMPARE(task->colour(), claimed ? Ui::MUTED : Ui::TEXT);
            QCOMPARE(task->textFormat(), Qt::PlainText);
            QVERIFY(p->findChild<QWidget*>("ore") && p->findChild<QWidget*>("silicon"));

            auto* badge = p->findChild<Ui::Badge*>("quest_done");
            // The button is looked up by its general type and then cast, so a quest_claim button
            // of another class would count as missing here.
            auto* collect = qobject_cast<Ui::Button*>(p->findChild<QAbstractButton*>("quest_claim"));
            QCOMPARE(badge != nullptr, claimed);
            QCOMPARE(collect != nullptr, done && !claimed);
            if (badge)
                QCOMPARE(badge->text(), QStringLiteral("erledigt"));
            if (collect) {
                QCOMPARE(collect->text(), QStringLiteral("Abholen"));
                QVERIFY(collect->button_style() == Ui::button_style("good"));
                QVERIFY(collect->isEnabled());
            }
            const bool ready = done && !claimed;
            QCOMPARE(p->box().fill, ready ? Ui::rgba(0.12, 0.08, 0.25) : Ui::GLASS);
            // Adds 1 for each waiting quest, so the sum must be 2, for indices 3 and 4.
            highlighted += ready;
        }
        QCOMPARE(highlighted, 2);
    }

    void collecting_sends_the_current_planet_and_loads_again()
    {
        show_with(ten());
        // The store moved on to another planet: that one gets the reward.
        Game::instance()._apply(state(9));
        const QString path = Missions::claim_path(QStringLiteral("oreMineLevel4"));
        QCOMPARE(path, QStringLiteral("/api/tutorial/oreMineLevel4/claim"));
        ScriptedServer::Reply answer{200, json::dump(state(9, 600))};
        // Held back until release(), so the test can look at the screen while the claim is still
        // open.
        answer.hold = true;
        server->route("POST", path, answer);
        Json after = ten();
        after[3]["claimed"] = true;
        // The new list has to be in place before the click, because the screen loads again by
        // itself once the claim is answered.
        server->route("GET", LIST, list_reply(after));
        QSignalSpy toasts(&Game::instance(), &Game::toast);

        panel_of(screen, "oreMineLevel4")->findChild<QAbstractButton*>("quest_claim")->click();
        QTRY_COMPARE(server->held(), 1);
        // Also a build while the claim is on its way keeps the button locked.
        screen->rebuild();
        QVERIFY(!panel_of(screen, "oreMineLevel4")->findChild<QAbstractButton*>("quest_claim")->isEnabled());
        // Calls claim() directly, past the locked button, so the screen itself has to refuse the
        // second request.
        screen->claim(QStringLiteral("oreMineLevel4")); // once until answered
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->count("POST", path), 1);
        // Parsing and dumping again removes differences in spacing. The body must name planet 9,
        // the store's current one, not the 7 that was current when the screen opened.
        QCOMPARE(json::dump(json::parse(server->requests.last().body)), QByteArray(R"({"planetId":9})"));

        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Belohnung erhalten!"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("good"));
        // The store held 100 ore before, so 600 shows that the claim's answer was applied as the
        // new state.
        QCOMPARE(Game::instance().resources_now().ore, 600.0);
        QTRY_COMPARE(server->count("GET", LIST), 2);
        QTRY_COMPARE(count_text(screen), QStringLiteral("4 von 10 abgeschlossen"));
        QVERIFY(panel_of(screen, "oreMineLevel4")->findChild<Ui::Badge*>("quest_done"));
        QVERIFY(!panel_of(screen, "oreMineLevel4")->findChild<QAbstractButton*>("quest_claim"));
    }

    void a_refused_collection_toasts_and_keeps_the_list()
    {
        show_with(ten());
        const QString path = Missions::claim_path(QStringLiteral("commandCenter"));
        server->route("POST", path, {409, R"({"message":"Diese Mission ist noch nicht erfüllt."})"});
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        // Created after init applied its state, so it counts only changes caused by the refusal;
        // there must be none.
        QSignalSpy changed(&Game::instance(), &Game::changed);

        panel_of(screen, "commandCenter")->findChild<QAbstractButton*>("quest_claim")->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Diese Mission ist noch nicht erfüllt."));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // The button is locked while the claim is open and must come back after a refusal, so that
        // the player can try again.
        QTRY_VERIFY(panel_of(screen, "commandCenter")->findChild<QAbstractButton*>("quest_claim")->isEnabled());
        QVERIFY(TestEnv::settle());
        // Still just the first load: a refusal does not fetch the list again.
        QCOMPARE(server->count("GET", LIST), 1);
        QCOMPARE(changed.size(), 0);
        QCOMPARE(count_text(screen), QStringLiteral("3 von 10 abgeschlossen"));
    }

    void a_failed_load_is_silent_and_keeps_what_is_shown_data()
    {
        QTest::addColumn<int>("status");
        QTest::newRow("server error") << 500;
        QTest::newRow("not found") << 404;
    }
    void a_failed_load_is_silent_and_keeps_what_is_shown()
    {
        QFETCH(int, status);
        show_with(ten());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        server->route("GET", LIST, {status, R"({"message":"Kaputt"})"});
        screen->load();
        // Makes sure the second request really went out; otherwise the unchanged screen below
        // would prove nothing.
        QTRY_COMPARE(server->count("GET", LIST), 2);
        QVERIFY(TestEnv::settle());
        QCOMPARE(toasts.size(), 0);
        QCOMPARE(panels_of(screen).size(), 10);
        QCOMPARE(count_text(screen), QStringLiteral("3 von 10 abgeschlossen"));
    }

    void only_the_newest_load_is_taken()
    {
        show_with(ten());
        ScriptedServer::Reply older = list_reply(Json::array({quest("firstOreMine", true, false)}));
        older.hold = true;
        server->route("GET", LIST, older);
        screen->load();
        // Waits until the first request is held before the route is changed, which fixes the
        // order: index 0 is the older reply, index 1 the newer.
        QTRY_COMPARE(server->held(), 1);
        ScriptedServer::Reply newer = list_reply(Json::array({quest("firstOreMine", true, true)}));
        newer.hold = true;
        server->route("GET", LIST, newer);
        screen->load();
        QTRY_COMPARE(server->held(), 2);
        // The newer answer arrives first and shows 1 of 1. The older one, with its quest
        // uncollected, would turn that into 0 of 1 if it were still taken.
        server->release(1);
        QTRY_COMPARE(count_text(screen), QStringLiteral("1 von 1 abgeschlossen"));
        server->release(0);
        QVERIFY(TestEnv::settle());
        QCOMPARE(count_text(screen), QStringLiteral("1 von 1 abgeschlossen"));
    }

    void an_answer_after_leaving_is_dropped()
    {
        // show_with can't be used here, as it waits for an answer that this test holds back.
        ScriptedServer::Reply late = list_reply(ten());
        late.hold = true;
        server->route("GET", LIST, late);
        screen = new Missions(window.get());
        screen->start();
        screen->show();
        QTRY_COMPARE(server->held(), 1);
        // Deletes the screen while its request is open. Its parent window forgets it and the
        // QPointer turns null, so cleanup does not delete it twice.
        delete screen.data();
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        server->release(0);
        QVERIFY(TestEnv::settle());
        QVERIFY(!screen);
        QCOMPARE(toasts.size(), 0);
    }

    void a_hostile_list_shows_a_bounded_plain_screen()
    {
        // Three entries that are no objects, then one object whose id is an object and whose
        // reward is a string.
        Json quests = Json::array({nullptr, 7, "x", {{"id", {{"a", 1}}}, {"done", true}, {"reward", "viel"}}});
        for (int i = 0; i < 5000; ++i)
            quests.push_back(quest("<i>q</i>", true, i % 2 == 0, Json{{"ore", 1e300}, {"helium", -5}}));
        server->route("GET", LIST, {200, json::dump(Json{{"quests", quests}, {"extra", 1}})});
        screen = new Missions(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
        // The three non-objects are dropped and the odd object is kept: 1 + 5000 = 5001.
        QTRY_COMPARE(screen->quests().size(), size_t(5001));
        // Even values of i are collected, which makes 2500. The count covers the whole list,
        // although only MAX_QUESTS panels are built.
        QCOMPARE(count_text(screen), QStringLiteral("2500 von 5001 abgeschlossen"));
        QCOMPARE(screen->findChildren<Ui::Panel*>("quest").size(), qsizetype(Missions::MAX_QUESTS));
        // A quest without an id has nothing to collect.
        QVERIFY(!panel_of(screen, QString())->findChild<QAbstractButton*>("quest_claim"));
        for (const QLabel* l : screen->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        // Slash and question mark are escaped, so an id stays a single path segment and can't
        // change the address or start a query.
        QCOMPARE(Missions::claim_path(QStringLiteral("a/b?c")), QStringLiteral("/api/tutorial/a%2Fb%3Fc/claim"));
    }
};

// Supplies main(). The moc file is included below because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(MissionsTest)
#include "missions_test.moc"
