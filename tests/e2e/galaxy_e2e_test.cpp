// The galaxy against the real stand-in server: from the shell's tab it opens
// on the home system, steps to the next one, and an empty position there
// leads through its sheet to the fleet screen's dispatch form with
// "colonize" and that position as the target.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "http/game_server.h"
#include "screens/fleet/fleet.h"
#include "screens/fleet/fleet_send.h"
#include "screens/fleet/galaxy.h"
#include "screens/fleet/slot_row.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QtTest>

namespace {

const QString EMAIL = QStringLiteral("sterne@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
// This is a ceiling for each poll, not a delay: the QTRY macros go on as soon as their condition
// holds.
constexpr int WAIT_MS = 10000;

} // namespace

// The test signs in through the real login form, then drives the widgets by object name and
// compares what they show with the state the client holds. The accessors look up the current
// screen on each call instead of keeping pointers, because the shell moves from the galaxy to the
// fleet screen halfway through.
class GalaxyE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    // Set by init() and handed back in cleanup(); shell() dereferences it unchecked, so the
    // helpers need open_root() to have run.
    Root* root = nullptr;
    int home = 0;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    // Gives null while the shell is not up or shows another screen, so it can be polled before the
    // tab switch has happened.
    Galaxy* galaxy() const { return shell() ? qobject_cast<Galaxy*>(shell()->screen()) : nullptr; }
    QString title() const
    {
        // Without a galaxy or its label the title reads as an empty string, which lets a polling
        // comparison go on trying instead of dereferencing null.
        const QLabel* l = galaxy() ? galaxy()->findChild<QLabel*>("galaxy_title") : nullptr;
        return l ? l->text() : QString();
    }

private slots:
    void init()
    {
        // Game::instance() and Overlay::instance() live as long as the process, so the client is
        // reset before a new server comes up.
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        // The account has to exist before the login form is submitted, since the test signs in
        // with these same credentials.
        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Kartografin"), &home));
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void an_empty_position_of_the_next_system_leads_to_a_colonize_order()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        // The planet is read from the state on the next line, so the shell being up is not enough.
        QTRY_VERIFY_WITH_TIMEOUT(Game::instance().has_state(), WAIT_MS);
        const PlanetState::Planet here = PlanetState::planet(Game::instance().state);

        // Opens on the home system, as the server describes it.
        QTest::mouseClick(shell()->findChild<QAbstractButton*>("tab_galaxy"), Qt::LeftButton);
        // The pointer is tested first, as the condition is also evaluated while the galaxy screen
        // does not exist yet.
        QTRY_VERIFY_WITH_TIMEOUT(galaxy() && galaxy()->record(), WAIT_MS);
        QCOMPARE(title(), QStringLiteral("System %1:%2").arg(here.sector).arg(here.system));
        const int systems = galaxy()->systems();
        QVERIFY(galaxy()->record()->systems.has_value());
        bool home_shown = false;
        // A planet at the right position is not enough, it must be the player's own; slot.planet
        // is tested before it is read, because a free position has none.
        for (const GalaxySlot& slot : galaxy()->record()->rows)
            home_shown = home_shown || (slot.position == here.position && slot.planet && slot.planet->own);
        QVERIFY(home_shown);

        // The next system.
        const int next = Galaxy::stepped(int(here.system), 1, systems);
        QTest::mouseClick(galaxy()->findChild<QAbstractButton*>("next_button"), Qt::LeftButton);
        // Until the title has changed, the rows searched below could still be those of the home
        // system.
        QTRY_COMPARE_WITH_TIMEOUT(title(), QStringLiteral("System %1:%2").arg(here.sector).arg(next), WAIT_MS);

        SlotRow* empty = nullptr;
        // Picks the lowest position with neither planet nor anomaly, without relying on the order
        // findChildren() gives: with free rows at 7, 4 and 9 it takes 7, replaces it by 4 and
        // keeps 4.
        for (SlotRow* row : galaxy()->findChildren<SlotRow*>())
            if (!row->slot().planet && !row->slot().anomaly && (!empty || row->slot().position < empty->slot().position))
                empty = row;
        QVERIFY2(empty, "the next system has no free position");
        // Copied out now, because the row belongs to the galaxy screen, which is no longer the
        // current one when the target is compared.
        const int position = empty->slot().position;
        // In view before it is pressed (the column scrolls).
        galaxy()->scroll->ensureWidgetVisible(empty);
        // visibleRegion() is empty as long as the scroll area clips the row entirely.
        QTRY_VERIFY_WITH_TIMEOUT(!empty->visibleRegion().isEmpty(), WAIT_MS);
        QTest::mouseClick(empty, Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Overlay::instance().has_sheet(), WAIT_MS);
        auto* colonize = Overlay::instance().top_sheet()->findChild<QAbstractButton*>("action_colonize");
        QVERIFY(colonize);
        QCOMPARE(colonize->text(), QStringLiteral("Kolonisieren"));
        QTRY_VERIFY_WITH_TIMEOUT(TestEnv::sheet_at_rest(), WAIT_MS);
        QTest::mouseClick(colonize, Qt::LeftButton);

        // The fleet screen opens the dispatch form with the preset.
        QTRY_COMPARE_WITH_TIMEOUT(shell()->screen_name(), QStringLiteral("fleet"), WAIT_MS);
        // The action sheet may still be on top when the fleet screen becomes current, so the wait
        // asks for a sheet that holds a FleetSend and not for just any sheet.
        QTRY_VERIFY_WITH_TIMEOUT(Overlay::instance().top_sheet() &&
                                     Overlay::instance().top_sheet()->findChild<FleetSend*>(),
                                 WAIT_MS);
        auto* form = Overlay::instance().top_sheet()->findChild<FleetSend*>();
        QCOMPARE(form->mission(), QStringLiteral("colonize"));
        QCOMPARE(json::str(form->preset, "mission"), QStringLiteral("colonize"));
        const Json& target = json::obj(form->preset, "target");
        QCOMPARE(json::integer(target, "sector"), here.sector);
        // The casts give QCOMPARE the same type on both sides, as next and position are plain int.
        QCOMPARE(json::integer(target, "system"), int64_t(next));
        QCOMPARE(json::integer(target, "position"), int64_t(position));
        // The preset is what the form was given, the order is what the form makes of it; both must
        // name the same target.
        const Json order = form->order();
        QCOMPARE(json::integer(order["target"], "system"), int64_t(next));
        QCOMPARE(json::integer(order["target"], "position"), int64_t(position));
        QCOMPARE(json::str(order, "mission"), QStringLiteral("colonize"));
    }
};

// The Q_OBJECT class is defined in a source file, so its moc file is included below, after the
// class.
QTEST_MAIN(GalaxyE2ETest)
#include "galaxy_e2e_test.moc"
