// The chronicle against the real stand-in server: 45 entries over three
// days, written out of the order of their moments (so ids do not follow
// time) and around midnight, are paged back with "Ältere laden" until the
// button goes, and every entry of the universe is shown exactly once, newest
// first, under one heading per day.

#include "app/root.h"
#include "base/format.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/community/chronicle.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include <cmath>

namespace {

const QString EMAIL = QStringLiteral("chronik@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;
constexpr double DAY = 86400.0;

} // namespace

class ChronicleE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    ChronicleScreen* screen() const { return shell() ? qobject_cast<ChronicleScreen*>(shell()->screen()) : nullptr; }

private slots:
    void init()
    {
        TestEnv::reset_client();
        Ui::set_utc_offset_for_tests(0);
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Chronistin")));
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
        Ui::clear_utc_offset_for_tests();
    }

    void paging_back_shows_every_entry_once()
    {
        standin::World& world = server->world();
        standin::Universe& universe = *world.universe(standin::World::MAIN_UNIVERSE);
        // Every 40 minutes back from 00:20 today: today, all of yesterday and
        // the evening before, written in a shuffled order.
        const double midnight = std::floor(TestEnv::now() / DAY) * DAY;
        for (int n = 0; n < 45; ++n) {
            const int i = (n * 17) % 45;
            const double at = midnight + 20 * 60 - i * 40 * 60.0;
            world.add_chronicle(universe, QStringLiteral("combat"), QStringLiteral("Schlacht Nummer %1").arg(i),
                                standin::Millis(at * 1000));
        }
        QStringList expected;
        for (auto it = universe.chronicle.rbegin(); it != universe.chronicle.rend(); ++it)
            expected << it->text;
        QVERIFY(expected.size() > int(ChronicleScreen::PAGE));

        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        Game::instance().goto_(QStringLiteral("chronicle"));
        QTRY_VERIFY_WITH_TIMEOUT(screen(), WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(screen()->entries().size(), size_t(ChronicleScreen::PAGE), WAIT_MS);

        int pages = 1;
        while (screen()->more()) {
            QTRY_VERIFY_WITH_TIMEOUT(screen()->findChild<QAbstractButton*>("chronicle_older") &&
                                         screen()->findChild<QAbstractButton*>("chronicle_older")->isEnabled(),
                                     WAIT_MS);
            const size_t held = screen()->entries().size();
            screen()->findChild<QAbstractButton*>("chronicle_older")->click();
            QTRY_VERIFY_WITH_TIMEOUT(screen()->entries().size() > held || !screen()->more(), WAIT_MS);
            QVERIFY(++pages <= 4);
        }
        // A last page of 40 asks once more and gets none.
        QCOMPARE(pages, int(expected.size() / ChronicleScreen::PAGE) + 1);
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->findChild<QAbstractButton*>("chronicle_older"), WAIT_MS);

        QStringList shown;
        for (const Json& e : screen()->entries())
            shown << json::str(e, "text");
        QCOMPARE(shown, expected);
        QCOMPARE(screen()->findChildren<QWidget*>("chronicle_row").size(), expected.size());
        // Entries come by their moments, so each day is one run under one
        // heading, also where a page ends inside a day.
        QStringList days;
        for (QLabel* l : screen()->findChildren<QLabel*>("chronicle_day"))
            days << l->text();
        QCOMPARE(days.removeDuplicates(), 0);
        for (const QString& day : {QStringLiteral("Heute"), QStringLiteral("Gestern"),
                                   Ui::date_time(midnight - 2 * DAY).left(6)})
            QVERIFY2(days.contains(day), qPrintable(day));
    }
};

QTEST_MAIN(ChronicleE2ETest)
#include "chronicle_e2e_test.moc"
