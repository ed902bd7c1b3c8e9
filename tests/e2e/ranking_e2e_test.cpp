// The ranking against the real stand-in server: after founding an alliance
// through the server, the governor finds the own row marked with the world's
// ranked points and place among the seeded governors, the podium over the
// list, and the own alliance on the other tab; higher mines raise the
// points that the next visit shows, once the world has ranked them.

#include "app/root.h"
#include "base/format.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/community/ranking.h"
#include "screens/community/ranking_podium.h"
#include "screens/community/ranking_row.h"
#include "ui/row_list.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QtTest>

#include <cmath>

namespace {

const QString EMAIL = QStringLiteral("rang@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
const QString NAME = QStringLiteral("Rangwächterin");
constexpr int WAIT_MS = 10000;

// The viewer's row, brought into sight first: only rows in sight are made.
RankingRow* own_row(RankingScreen* screen)
{
    const RankingScreen::Board& board =
        screen->tab() == RankingScreen::PLAYERS ? screen->players() : screen->alliances();
    if (auto* list = screen->findChild<RowList*>(); list && board.own)
        list->show_row(*board.own);
    RankingRow* found = nullptr;
    for (RankingRow* row : screen->findChildren<RankingRow*>("ranking_row"))
        if (row->view().me) {
            if (found)
                return nullptr; // one own row, never two
            found = row;
        }
    return found;
}

} // namespace

class RankingE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int account = 0;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    RankingScreen* screen() const { return shell() ? qobject_cast<RankingScreen*>(shell()->screen()) : nullptr; }
    standin::Player& me() { return *server->world().player_of(account, standin::World::MAIN_UNIVERSE); }

    void open_ranking()
    {
        Game::instance().goto_(QStringLiteral("ranking"));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->loaded(), WAIT_MS);
        QCoreApplication::processEvents();
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        Ui::set_utc_offset_for_tests(0);
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        account = TestEnv::join_main_universe(*server, EMAIL, PASSWORD, NAME);
        QVERIFY(account);
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
        Ui::clear_utc_offset_for_tests();
    }

    void the_own_rows_carry_the_worlds_points_and_places()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);

        // The alliance is founded through the server, as the alliance screen would.
        bool founded = false;
        QString refusal;
        Api::instance().api_post(QStringLiteral("/api/alliances"),
                                 Json{{"tag", "RANG"}, {"name", "Ranghüter"}, {"description", "Nach oben."}}, this,
                                 [&](const ApiResult& r) {
                                     founded = r.ok;
                                     refusal = r.ok ? QStringLiteral("ok") : r.message;
                                 });
        QTRY_VERIFY_WITH_TIMEOUT(!refusal.isEmpty(), WAIT_MS);
        QVERIFY2(founded, qPrintable(refusal));

        open_ranking();
        const standin::World& world = server->world();
        const size_t governors = world.players_in(standin::World::MAIN_UNIVERSE).size();
        QVERIFY(governors > 1);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->read(), WAIT_MS);
        QCOMPARE(screen()->findChild<RowList*>()->count(), governors);
        QVERIFY(screen()->findChild<RankingPodium*>("ranking_podium"));
        RankingRow* row = own_row(screen());
        QVERIFY(row);
        QCOMPARE(row->view().name, NAME + QStringLiteral("  [RANG]"));
        const QString points_before = Ui::format_num(std::round(me().points));
        QCOMPARE(row->view().points, points_before);
        QCOMPARE(row->view().place, QString::number(world.rank_of(me())));
        QCOMPARE(row->view().detail, me().planets.size() == 1 ? QStringLiteral("1 Planet")
                                                               : QStringLiteral("%1 Planeten").arg(me().planets.size()));

        screen()->findChild<QAbstractButton*>("tab_alliances")->click();
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->findChild<RankingPodium*>("ranking_podium"), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->read(), WAIT_MS);
        RankingRow* ours = own_row(screen());
        QVERIFY(ours);
        QCOMPARE(ours->view().name, QStringLiteral("[RANG] Ranghüter"));
        QCOMPARE(ours->view().detail, QStringLiteral("1 Mitglied"));
        // An alliance of one holds its founder's points.
        QCOMPARE(ours->view().points, points_before);

        // The home planet's mines stand higher; within a minute the ranking
        // counts them, and the next visit shows it.
        standin::Planet* home = server->world().planet(me().planets.front());
        QVERIFY(home);
        for (const char* mine : {"oreMine", "siliconMine"})
            home->levels[QString::fromLatin1(mine)] = home->level(QString::fromLatin1(mine)) + 12;
        const double ranked_before = me().points;
        TestEnv::set_now(TestEnv::now() + 61.0);
        server->advance_clock(0);
        QVERIFY(me().points > ranked_before);
        Game::instance().goto_(QStringLiteral("overview"));
        QTRY_VERIFY_WITH_TIMEOUT(!screen(), WAIT_MS);
        open_ranking();
        QCOMPARE(screen()->tab(), RankingScreen::PLAYERS);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->read(), WAIT_MS);
        row = own_row(screen());
        QVERIFY(row);
        const QString points_after = Ui::format_num(std::round(me().points));
        QVERIFY(points_after != points_before);
        QCOMPARE(row->view().points, points_after);
        QCOMPARE(row->view().place, QString::number(server->world().rank_of(me())));
    }
};

QTEST_MAIN(RankingE2ETest)
#include "ranking_e2e_test.moc"
