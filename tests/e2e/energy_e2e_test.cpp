// The energy menu against the real stand-in server: a planet short of
// energy, the menu opened from the shell's energy chip, the ore mine
// throttled to half with its slider, and the new planet state shows less
// consumption, a better ratio and a silicon mine that yields more; then
// "Alles auf 100 %" puts everything back with its toast.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/shell/resource_chip.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QStyle>
#include <QtTest>

#include <cmath>

namespace {

const QString EMAIL = QStringLiteral("energie@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
// Upper limit for one wait. The QTRY checks go on as soon as their condition holds, so a generous
// limit costs time only when a check fails.
constexpr int WAIT_MS = 10000;

// Gives the point where the centre of the handle sits at value v. The handle travels over the
// width less its own length, so half a handle is added back: width 220, handle 20 and a range of 0
// to 100 put value 50 at 100 + 10 = 110.
QPoint at_value(const Ui::Slider* s, int v)
{
    const int handle = s->style()->pixelMetric(QStyle::PM_SliderLength, nullptr, s);
    return {QStyle::sliderPositionFromValue(s->minimum(), s->maximum(), v, s->width() - handle) + handle / 2,
            s->height() / 2};
}

// Reads the state held at the moment of the call, so a value from before an order has to be copied
// into a local first.
double energy_of(const char* key) { return json::num(json::obj(Game::instance().state, "energy"), key); }
double production_of(const char* key) { return json::num(json::obj(Game::instance().state, "production"), key); }

// A building without an entry and an entry without a percentage both give -1, which no check here
// expects, so a waiting comparison simply keeps polling.
int percent_of(const char* type)
{
    for (const Json& item : json::arr(json::obj(Game::instance().state, "power"), "items"))
        if (json::str(item, "type") == QLatin1String(type))
            return int(json::integer(item, "percent", -1));
    return -1;
}

} // namespace

// Plays one session against a server in the same process, which lets the test prepare and inspect
// the server's world directly while the client learns of it over the network. The helpers look
// widgets up afresh at each call, because the menu appears only once the chip is clicked.
class EnergyE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    int home = 0;

    // Null while no sheet is open or the top one holds no energy menu, so it also serves as a wait
    // condition.
    QWidget* menu() const
    {
        QWidget* layer = Overlay::instance().top_sheet();
        return layer ? layer->findChild<QWidget*>("energy_menu") : nullptr;
    }
    // Needs an open menu, as it searches below menu() without a check. Hidden rows are passed
    // over, and null means the row is not there yet.
    QWidget* row(const char* type) const
    {
        for (QWidget* r : menu()->findChildren<QWidget*>("energy_row"))
            if (r->isVisibleTo(menu()) && r->property("power_type").toString() == QLatin1String(type))
                return r;
        return nullptr;
    }
    QString text(const char* name) const { return menu()->findChild<QLabel*>(QString::fromLatin1(name))->text(); }

private slots:
    // The levels are changed after joining, which creates the planet and fills in home, and before
    // the client logs in, so the first state it loads already has the shortage.
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        QVERIFY(TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Ingenieurin"), &home));
        // Three mines that the solar plant cannot feed.
        auto& levels = server->world().planet(home)->levels;
        levels[QStringLiteral("oreMine")] = 8;
        levels[QStringLiteral("siliconMine")] = 6;
        levels[QStringLiteral("heliumExtractor")] = 4;
        levels[QStringLiteral("solarPlant")] = 7;
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void throttling_a_mine_from_the_energy_chip_feeds_the_others()
    {
        // Listens from before the login, so the later check for no toasts covers the login and the
        // slider order alike.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(Game::instance().has_state(), WAIT_MS);
        const double ratio_before = energy_of("ratio");
        const double consumed_before = energy_of("consumed");
        const double silicon_before = production_of("silicon");
        // Confirms that the levels really cause a shortage; otherwise throttling one mine would
        // free nothing for the others.
        QVERIFY(ratio_before < 1.0);

        auto* chip = root->findChild<ResourceChip*>("chip_energy");
        QVERIFY(chip);
        QTest::mouseClick(chip, Qt::LeftButton, {}, chip->rect().center());
        QTRY_VERIFY_WITH_TIMEOUT(menu(), WAIT_MS);
        QCOMPARE(Overlay::instance().top_sheet()->findChild<QLabel*>("sheet_title")->text(),
                 QStringLiteral("Energieverwaltung"));
        // The drag points below are computed from the slider's size, so the row must have been
        // laid out first.
        QTRY_VERIFY_WITH_TIMEOUT(row("oreMine") && row("oreMine")->width() > 100, WAIT_MS);
        QCOMPARE(text("energy_ratio"), QStringLiteral("%1 %").arg(std::lround(ratio_before * 100)));

        auto* slider = row("oreMine")->findChild<Ui::Slider*>("energy_slider");
        QCOMPARE(slider->value(), 100);
        // Presses where the handle is now, at 100, and drags it through 70 to 50. The label has to
        // follow before the button is released.
        QTest::mousePress(slider, Qt::LeftButton, {}, at_value(slider, 100));
        QTest::mouseMove(slider, at_value(slider, 70));
        QTest::mouseMove(slider, at_value(slider, 50));
        QCOMPARE(row("oreMine")->findChild<QLabel*>("energy_percent")->text(), QStringLiteral("50 %"));
        QTest::mouseRelease(slider, Qt::LeftButton, {}, at_value(slider, 50));

        QTRY_COMPARE_WITH_TIMEOUT(percent_of("oreMine"), 50, WAIT_MS);
        QCOMPARE(server->world().planet(home)->power_percent.at(QStringLiteral("oreMine")), 50);
        QVERIFY(energy_of("consumed") < consumed_before);
        QVERIFY(energy_of("ratio") > ratio_before);
        QVERIFY(production_of("silicon") > silicon_before);
        // The sheet shows what the server settled.
        QCOMPARE(text("energy_consumed"), Ui::signed_num(-energy_of("consumed")));
        QCOMPARE(text("energy_ratio"), QStringLiteral("%1 %").arg(std::lround(energy_of("ratio") * 100)));
        QCOMPARE(slider->value(), 50);
        QVERIFY(toasts.isEmpty());

        auto* reset = menu()->findChild<QAbstractButton*>("energy_reset");
        QVERIFY(reset->isVisibleTo(menu()));
        reset->click();
        QTRY_COMPARE_WITH_TIMEOUT(percent_of("oreMine"), 100, WAIT_MS);
        // The new state and the toast are waited for separately, so the test depends on neither
        // coming first.
        QTRY_COMPARE_WITH_TIMEOUT(toasts.size(), 1, WAIT_MS);
        QCOMPARE(toasts.first().at(0).toString(), QStringLiteral("Alle Gebäude laufen wieder voll"));
        // QCOMPARE allows doubles a tiny relative difference, so a recomputed consumption need not
        // match to the last bit.
        QCOMPARE(energy_of("consumed"), consumed_before);
        QVERIFY(!reset->isVisibleTo(menu()));
        QCOMPARE(slider->value(), 100);
    }
};

QTEST_MAIN(EnergyE2ETest)
#include "energy_e2e_test.moc"
