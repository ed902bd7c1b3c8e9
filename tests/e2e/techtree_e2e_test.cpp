// The tech tree against the real stand-in server: reached from "Technikbaum
// ansehen" of the buildings and the research screen, what the planet has is
// bright with its level and what it lacks locked; a node's sheet leads to
// the buildings screen, an upgrade ordered there finishes on the server's
// clock, and the next visit of the tree shows the new level.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/economy/buildings.h"
#include "screens/economy/research.h"
#include "screens/economy/techtree.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "widgets/tree_canvas.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

namespace {

const QString EMAIL = QStringLiteral("baum@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;

} // namespace

class TechTreeE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int home = 0;

    standin::Planet& home_planet() { return *server->world().planet(home); }
    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    template <class Screen>
    Screen* shown() const
    {
        return shell() ? qobject_cast<Screen*>(shell()->screen()) : nullptr;
    }
    TreeCanvas* canvas() const { return shown<TechTreeScreen>() ? shown<TechTreeScreen>()->canvas() : nullptr; }
    TreeCanvas::NodeLook look(const char* key) const { return canvas()->look_of(canvas()->index_of(QLatin1String(key))); }

    void log_in()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QVERIFY(Game::instance().has_state());
    }
    // "Technikbaum ansehen" of the screen shown, then the tree as loaded.
    void open_tree_from(QWidget* screen)
    {
        QAbstractButton* button = screen->findChild<QAbstractButton*>("techtree_button");
        QVERIFY(button);
        QCOMPARE(button->text(), QStringLiteral("Technikbaum ansehen"));
        button->click();
        QTRY_VERIFY_WITH_TIMEOUT(shown<TechTreeScreen>(), WAIT_MS);
        QCOMPARE(shell()->screen_name(), QStringLiteral("techtree"));
        QTRY_VERIFY_WITH_TIMEOUT(canvas(), WAIT_MS);
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Gärtnerin"), &home));
        // A command centre stands; everything else is still to come.
        home_planet().levels[QStringLiteral("commandCenter")] = 1;
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void a_finished_upgrade_shows_in_the_next_visit()
    {
        log_in();
        if (QTest::currentTestFailed())
            return;
        Game::instance().goto_(QStringLiteral("buildings"));
        QTRY_VERIFY_WITH_TIMEOUT(shown<Buildings>(), WAIT_MS);
        open_tree_from(shown<Buildings>());
        if (QTest::currentTestFailed())
            return;

        // The planet's own: bright, with its level; the lab's one need is met,
        // the shipyard's (a second level of the centre) is not.
        QCOMPARE(look("building:commandCenter").status, QStringLiteral("Stufe 1"));
        QCOMPARE(look("building:commandCenter").status_colour, Ui::GOOD);
        QCOMPARE(look("building:commandCenter").opacity, 1.0);
        QCOMPARE(look("building:researchLab").status, QStringLiteral("verfügbar"));
        QCOMPARE(look("building:shipyard").status, QStringLiteral("gesperrt"));
        QCOMPARE(look("building:shipyard").opacity, 0.62);
        QCOMPARE(look("building:oreMine").status, QStringLiteral("verfügbar"));
        QCOMPARE(canvas()->tree().depth[size_t(canvas()->index_of("building:researchLab"))], 1);
        QCOMPARE(canvas()->tree().depth[size_t(canvas()->index_of("building:oreMine"))], 0);

        // The mine's sheet leads to the buildings screen.
        TreeCanvas* tree = canvas();
        QTest::mouseClick(tree, Qt::LeftButton, {},
                          tree->node_rect(tree->index_of("building:oreMine")).center().toPoint());
        QTRY_COMPARE_WITH_TIMEOUT(Overlay::instance().sheet_count(), 1, WAIT_MS);
        QAbstractButton* go = Overlay::instance().top_sheet()->findChild<QAbstractButton*>("details_goto");
        QVERIFY(go);
        QCOMPARE(go->text(), QStringLiteral("Zu „Bauen“"));
        go->click();
        QTRY_VERIFY_WITH_TIMEOUT(shown<Buildings>(), WAIT_MS);
        QCOMPARE(Overlay::instance().sheet_count(), 0);

        // Ordered there, finished on the server's clock.
        QWidget* card = shown<Buildings>()->findChild<QWidget*>(QStringLiteral("building_oreMine"));
        QVERIFY(card);
        QAbstractButton* order = card->findChild<QAbstractButton*>(QStringLiteral("card_button"));
        QTRY_VERIFY_WITH_TIMEOUT(order && order->isEnabled(), WAIT_MS);
        QTest::mouseClick(order, Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(home_planet().build_queue.size(), size_t(1), WAIT_MS);
        TestEnv::set_now(double(home_planet().build_queue.front().finishes) / 1000.0 + 0.5);
        server->advance_clock(0);
        QCOMPARE(home_planet().level(QStringLiteral("oreMine")), 1);

        open_tree_from(shown<Buildings>());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(look("building:oreMine").status, QStringLiteral("Stufe 1"));
        QCOMPARE(look("building:oreMine").status_colour, Ui::GOOD);
        QCOMPARE(look("building:oreMine").opacity, 1.0);
    }

    void the_research_screen_leads_to_the_tree()
    {
        log_in();
        if (QTest::currentTestFailed())
            return;
        Game::instance().goto_(QStringLiteral("research"));
        QTRY_VERIFY_WITH_TIMEOUT(shown<Research>(), WAIT_MS);
        open_tree_from(shown<Research>());
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(shown<TechTreeScreen>()->filter(), QStringLiteral("all"));
        // Without a lab no research is open yet.
        QCOMPARE(look("research:energyTech").status, QStringLiteral("gesperrt"));
        QVERIFY(canvas()->nodes().size() > 30);
    }
};

QTEST_MAIN(TechTreeE2ETest)
#include "techtree_e2e_test.moc"
