// The honors screen against the real stand-in server: a colony founded in
// the world earns "Siedler", the screen shows it earned in its universe, the
// player wears its title and emblem from the style tab, and the ranking the
// server answers carries both in the player's row.

#include "app/root.h"
#include "base/format.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/community/honors.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

namespace {

const QString EMAIL = QStringLiteral("ehre@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
const QString NAME = QStringLiteral("Ehrenmann");
constexpr int WAIT_MS = 10000;

} // namespace

// The world is changed directly on the server, and the effect is then read in two places: in the
// widgets of the honors screen and in a ranking request of the test's own. That second path shows
// that title and emblem reached the server and not just the screen.
class HonorsE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    // Comes from the server's world, so it may be used only while that server lives; init() looks
    // it up anew for each test.
    standin::Player* player = nullptr;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    // Null whenever another screen is current, which the test also uses to tell that the honors
    // screen has been left.
    HonorsScreen* screen() const { return shell() ? qobject_cast<HonorsScreen*>(shell()->screen()) : nullptr; }
    // The choices of one kind share an object name and differ in a property, so the match is on
    // both. Gives null if no button carries the value; the honors screen must be up.
    QAbstractButton* choice(const char* kind, const char* property, const QString& value) const
    {
        for (QAbstractButton* b : screen()->findChildren<QAbstractButton*>(QString::fromLatin1(kind)))
            if (b->property(property).toString() == value)
                return b;
        return nullptr;
    }
    // The player's row of the ranking, as the server answers it now.
    Json my_ranking_row()
    {
        Json row = Json::object();
        bool done = false;
        // The answer arrives through the event loop, so the callback writes into the locals by
        // reference and sets done, which qWaitFor() polls while it keeps the loop running.
        Api::instance().api_get(QStringLiteral("/api/ranking"), this, [&](const ApiResult& r) {
            for (const Json& p : json::arr(r.data, "players"))
                if (json::boolean(p, "me"))
                    row = p;
            done = true;
        });
        // After a timeout the row is still the empty object, so the caller's comparison with the
        // player's name fails.
        if (!QTest::qWaitFor([&] { return done; }, WAIT_MS))
            qWarning("the ranking did not come");
        return row;
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        // Dates are then formatted alike on every machine, whatever its time zone; cleanup() takes
        // the setting back.
        Ui::set_utc_offset_for_tests(0);
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        int home = 0;
        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, NAME, &home));
        // Joining gives the id of the home planet, and the planet leads to its player.
        player = server->world().player(server->world().planet(home)->player_id);
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
        Ui::clear_utc_offset_for_tests();
    }

    void a_colony_earns_a_title_the_ranking_then_shows()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        // Indexing a Json object that is not const adds a missing key as null, so an absent title
        // and a null one read alike here.
        QVERIFY(my_ranking_row()["title"].is_null());

        // The cheapest honour: a second planet, as a colony ship would found it.
        server->world().add_planet(*player, QStringLiteral("Kolonie"));
        server->advance_clock(60);
        // Taken after the clock has moved, from the server's time; just the first six characters
        // of the formatted text go into the expected line.
        const QString today = Ui::date_time(server->now()).left(6);

        Game::instance().goto_(QStringLiteral("honors"));
        // Profile and hall must both be there before the texts are compared.
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->profile() && screen()->hall(), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->findChild<QLabel*>("achievement_line"), WAIT_MS);
        // The total comes from the profile itself, so a longer list of achievements needs no
        // change here: with 12 of them the label must read "1 von 12 freigeschaltet".
        QCOMPARE(screen()->findChild<QLabel*>("honors_count")->text(),
                 QStringLiteral("1 von %1 freigeschaltet").arg(screen()->profile()->achievements.size()));
        QCOMPARE(screen()->findChild<QLabel*>("achievement_line")->text(),
                 QStringLiteral("Titel „Siedler“ · %1 in Andromeda").arg(today));

        screen()->findChild<QAbstractButton*>("tab_style")->click();
        QAbstractButton* title = choice("title_choice", "title", QStringLiteral("Siedler"));
        QVERIFY(title);
        title->click();
        // Compared as an optional, so a title that is not set differs from every text, the empty
        // one included.
        QTRY_VERIFY_WITH_TIMEOUT(screen()->profile()->title == std::optional<QString>(QStringLiteral("Siedler")),
                                 WAIT_MS);
        QAbstractButton* emblem = choice("emblem_choice", "emblem", QStringLiteral("colonyShip"));
        QVERIFY(emblem);
        emblem->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen()->profile()->emblem == std::optional<QString>(QStringLiteral("colonyShip")),
                                 WAIT_MS);
        // choice() runs again on each poll, so the test does not depend on the button pressed
        // earlier still being the one shown.
        QTRY_VERIFY_WITH_TIMEOUT(choice("title_choice", "title", QStringLiteral("Siedler"))->property("selected").toBool(),
                                 WAIT_MS);
        QCOMPARE(screen()->findChild<QLabel*>("preview_title")->text(), QStringLiteral("Siedler"));

        const Json row = my_ranking_row();
        QCOMPARE(json::str(row, "name"), NAME);
        QCOMPARE(json::str(row, "title"), QStringLiteral("Siedler"));
        QCOMPARE(json::str(row, "emblem"), QStringLiteral("colonyShip"));

        // Back on another visit, the hall of fame counts this player among
        // the collectors, wearing the title.
        Game::instance().goto_(QStringLiteral("overview"));
        // The old screen must be gone first, or the next wait could be met by it at once.
        QTRY_VERIFY_WITH_TIMEOUT(!screen(), WAIT_MS);
        Game::instance().goto_(QStringLiteral("honors"));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->hall(), WAIT_MS);
        // The screen was left on the style tab, so this also shows that a new visit starts on the
        // achievements.
        QCOMPARE(screen()->tab(), HonorsScreen::ACHIEVEMENTS);
        screen()->findChild<QAbstractButton*>("tab_hall")->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen()->findChild<QLabel*>("collector_name"), WAIT_MS);
        // Name and title stand in one label with two spaces before the dot: "Ehrenmann  ·
        // Siedler".
        QCOMPARE(screen()->findChild<QLabel*>("collector_name")->text(), NAME + QStringLiteral("  · Siedler"));
    }
};

QTEST_MAIN(HonorsE2ETest)
#include "honors_e2e_test.moc"
