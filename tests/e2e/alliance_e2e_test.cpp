// The alliance screen against the real stand-in server: a governor founds an
// alliance through the form (a refused tag first, its texts kept), funds the
// beacon from the planet's stock through the donation sheet and sees the
// higher mine output in the planet state; then a second governor logs in,
// joins from the list, shares the bonus and appears in the member list.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "http/game_server.h"
#include "screens/community/alliance.h"
#include "screens/community/alliance_donate.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/badge.h"
#include "ui/overlay.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

const QString FOUNDER_EMAIL = QStringLiteral("gruenderin@quelvarn.test");
const QString JOINER_EMAIL = QStringLiteral("neuling@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
// Upper bound for each wait in this file. The QTRY macros poll and go on as soon as the condition
// holds, so a larger value costs time only when a step fails.
constexpr int WAIT_MS = 10000;

// Read from the client's state, not from the server's world, so a changed value proves that the
// new output reached the client.
double ore_output() { return json::num(json::obj(Game::instance().state, "production"), "ore"); }

// Sorted, so the comparison does not depend on the order in which the labels stand in the widget
// tree. The screen must exist already.
QStringList member_names(const QWidget* screen)
{
    QStringList out;
    for (const QLabel* l : screen->findChildren<QLabel*>("member_name"))
        out << l->text();
    out.sort();
    return out;
}

// Looks through all toasts recorded since the spy was made or last cleared, so other toasts in
// between do no harm. Argument 0 of the signal is the text, argument 1 the kind.
bool toasted(const QSignalSpy& toasts, const QString& text, const QString& kind)
{
    for (const QList<QVariant>& t : toasts)
        if (t[0].toString() == text && t[1].toString() == kind)
            return true;
    return false;
}

} // namespace

// One client serves both governors in turn: the founder logs in, acts and logs out, then the
// joiner uses the same root. The server's world is changed directly where play would take too
// long, and what the client shows is checked against it.
class AllianceE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    // Both players belong to the server's world, so the pointers are of use only while the server
    // runs. cleanup() clears them.
    standin::Player* founder = nullptr;
    standin::Player* joiner = nullptr;

    // Null while the login view is current. This and screen() look afresh on each call, because
    // login, logout and navigation change what is current.
    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    AllianceScreen* screen() const { return shell() ? qobject_cast<AllianceScreen*>(shell()->screen()) : nullptr; }
    // Empty without a screen or title, so a wait can poll it while views are being exchanged.
    QString header() const
    {
        QLabel* title = screen() ? screen()->findChild<QLabel*>("header_title") : nullptr;
        return title ? title->text() : QString();
    }

    // Waits for the login view first, so it serves after begin() as well as after a logout. It
    // ends only once a state is there, because callers read the output right after it.
    void log_in(const QString& email)
    {
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("login"), WAIT_MS);
        TestEnv::submit_login(*root, email, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        QTRY_VERIFY_WITH_TIMEOUT(Game::instance().has_state(), WAIT_MS);
    }
    // Waits for the screen's record, not just for the screen, because callers look up the header
    // and the list at once.
    void open_alliance()
    {
        Game::instance().goto_(QStringLiteral("alliance"));
        QTRY_VERIFY_WITH_TIMEOUT(screen() && screen()->record().has_value(), WAIT_MS);
    }
    // Null when joining yields account 0. init() checks for that.
    standin::Player* governor(const QString& email, const QString& name)
    {
        const int account = TestEnv::join_main_universe(*server, email, PASSWORD, name);
        return account ? server->world().player_of(account, standin::World::MAIN_UNIVERSE) : nullptr;
    }
    // Mines and power enough that the beacon's share of the output shows.
    void equip(const standin::Player& p)
    {
        // Written straight into the world before anyone logs in, so no build orders or waiting are
        // needed.
        standin::Planet& home = *server->world().planet(p.planets.front());
        home.levels[QStringLiteral("oreMine")] = 8;
        home.levels[QStringLiteral("solarPlant")] = 10;
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        founder = governor(FOUNDER_EMAIL, QStringLiteral("Gründerin"));
        joiner = governor(JOINER_EMAIL, QStringLiteral("Neuling"));
        QVERIFY(founder && joiner);
        equip(*founder);
        equip(*joiner);
        root = TestEnv::open_root();
        root->begin();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
        founder = joiner = nullptr;
    }

    void found_fund_and_a_second_governor_joins()
    {
        // Made before the first login, so it holds the toasts of both governors until it is
        // cleared.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        log_in(FOUNDER_EMAIL);
        open_alliance();
        QCOMPARE(header(), QStringLiteral("Allianzen"));
        QVERIFY(screen()->findChild<QLabel*>("alliances_empty"));

        // A tag the server refuses: the toast says why, the texts stay.
        screen()->findChild<QLineEdit*>("found_tag")->setText(QStringLiteral("O"));
        screen()->findChild<QLineEdit*>("found_name")->setText(QStringLiteral("Orbitwacht"));
        screen()->findChild<QLineEdit*>("found_description")->setText(QStringLiteral("Wir wachen."));
        screen()->findChild<QAbstractButton*>("found_button")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            toasted(toasts, QStringLiteral("Das Kürzel muss 2 bis 5 Zeichen lang sein."), QStringLiteral("error")),
            WAIT_MS);
        // An enabled button marks the end of the refused request. Clicking a disabled one would do
        // nothing, and the second try would never be sent.
        QTRY_VERIFY_WITH_TIMEOUT(screen()->findChild<QAbstractButton*>("found_button")->isEnabled(), WAIT_MS);
        QCOMPARE(screen()->findChild<QLineEdit*>("found_name")->text(), QStringLiteral("Orbitwacht"));
        QCOMPARE(screen()->findChild<QLineEdit*>("found_description")->text(), QStringLiteral("Wir wachen."));

        // Only the tag is corrected: the second try founds the alliance with the name and
        // description kept from the first.
        screen()->findChild<QLineEdit*>("found_tag")->setText(QStringLiteral("ORB"));
        screen()->findChild<QAbstractButton*>("found_button")->click();
        QTRY_COMPARE_WITH_TIMEOUT(header(), QStringLiteral("[ORB] Orbitwacht"), WAIT_MS);
        QVERIFY(toasted(toasts, QStringLiteral("Allianz gegründet!"), QStringLiteral("good")));
        QTRY_COMPARE_WITH_TIMEOUT(PlanetState::player(Game::instance().state).alliance_tag, QStringLiteral("ORB"),
                                  WAIT_MS);
        QCOMPARE(member_names(screen()), QStringList{QStringLiteral("Gründerin  (Gründer)")});
        // Alone in it: nobody to remove.
        QVERIFY(!screen()->findChild<QAbstractButton*>("member_remove"));

        // The beacon from the planet's stock, through the sheet.
        standin::Planet& home = *server->world().planet(founder->planets.front());
        home.stock = {30000, 15000, 500};
        // The stock was changed behind the client's back, so the client has to ask for the state
        // before the sheet can count on it.
        Game::instance().refresh();
        QTRY_VERIFY_WITH_TIMEOUT(Game::instance().resources_now().value("ore") >= 30000, WAIT_MS);
        const double before = ore_output();
        QVERIFY(before > 0);
        // The expected output comes from the server's own rules: a copy of the planet's inputs
        // gets the 0.05 that one beacon level adds, and the planet itself stays as it is.
        standin::EconomyInputs boosted = server->world().inputs_of(home);
        boosted.mine_bonus += 0.05;
        const double expected = standin::Rules::economy(boosted).production.ore;
        // Were both equal, the later wait for the expected output would pass without any bonus.
        QVERIFY(expected > before);

        QWidget* beacon = nullptr;
        // All project panels share one object name; the property tells which is the beacon.
        for (QWidget* p : screen()->findChildren<QWidget*>("project"))
            if (p->property("project_type").toString() == QLatin1String("beacon"))
                beacon = p;
        QVERIFY(beacon);
        QCOMPARE(beacon->findChild<QLabel*>("project_effect")->text(),
                 QStringLiteral("Jetzt: Minenproduktion 0 % · nächste Stufe: 5 %"));
        beacon->findChild<QAbstractButton*>("project_donate")->click();
        auto* sheet = Overlay::instance().top_sheet()->findChild<AllianceDonate*>();
        QVERIFY(sheet);
        // The sheet proposes 20000 and 10000 although 30000 and 15000 are in stock, so these
        // amounts are not capped by the stock. Sent unchanged, they complete the level.
        QCOMPARE(sheet->spin("ore")->value(), 20000);
        QCOMPARE(sheet->spin("silicon")->value(), 10000);
        QVERIFY(!sheet->spin("helium")); // the beacon needs none
        sheet->findChild<QAbstractButton*>("donate_send")->click();
        QTRY_VERIFY_WITH_TIMEOUT(
            toasted(toasts, QStringLiteral("Projekt fertig – neue Stufe!"), QStringLiteral("good")), WAIT_MS);
        QVERIFY(!Overlay::instance().has_sheet());
        // The bonus reaches the planet state: more ore an hour, and the stock paid.
        QTRY_COMPARE_WITH_TIMEOUT(ore_output(), expected, WAIT_MS);
        // 30000 in stock less the 20000 donated.
        QCOMPARE(Game::instance().resources_now().value("ore"), 10000.0);
        QTRY_VERIFY_WITH_TIMEOUT(screen()->findChild<QLabel*>("alliance_donors"), WAIT_MS);
        // The donor's figure adds up the resources: 20000 ore and 10000 silicon make 30.000.
        QCOMPARE(screen()->findChild<QLabel*>("alliance_donors")->text(),
                 QStringLiteral("Größte Spender: Gründerin (30.000)"));
        // Looked up again, since the panel found before the donation may have been replaced when
        // the screen took in the new level.
        for (QWidget* p : screen()->findChildren<QWidget*>("project"))
            if (p->property("project_type").toString() == QLatin1String("beacon"))
                beacon = p;
        QCOMPARE(beacon->findChild<Ui::Badge*>("project_level")->text(), QStringLiteral("Stufe 1/5"));
        QCOMPARE(beacon->findChild<QLabel*>("project_effect")->text(),
                 QStringLiteral("Jetzt: Minenproduktion 5 % · nächste Stufe: 10 %"));

        // The second governor finds it in the list and joins at once.
        shell()->request_logout();
        log_in(JOINER_EMAIL);
        const double joiner_before = ore_output();
        open_alliance();
        QCOMPARE(header(), QStringLiteral("Allianzen"));
        QCOMPARE(screen()->findChildren<QWidget*>("alliance_entry").size(), 1);
        QCOMPARE(screen()->findChild<QLabel*>("alliance_title")->text(), QStringLiteral("[ORB] Orbitwacht"));
        // Without this, toasts from the founder's session could satisfy the check below.
        toasts.clear();
        screen()->findChild<QAbstractButton*>("alliance_join")->click();
        QTRY_COMPARE_WITH_TIMEOUT(header(), QStringLiteral("[ORB] Orbitwacht"), WAIT_MS);
        QVERIFY(toasted(toasts, QStringLiteral("Willkommen in [ORB]!"), QStringLiteral("good")));
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(member_names(screen()),
                 (QStringList{QStringLiteral("Gründerin  (Gründer)"), QStringLiteral("Neuling")}));
        // There is another member now, but only the joiner is looking, who did not found the
        // alliance.
        QVERIFY(!screen()->findChild<QAbstractButton*>("member_remove"));
        QTRY_COMPARE_WITH_TIMEOUT(PlanetState::player(Game::instance().state).alliance_tag, QStringLiteral("ORB"),
                                  WAIT_MS);
        // No wait is needed: the tag just seen comes from the same state, which therefore dates
        // from after the joining.
        QVERIFY(ore_output() > joiner_before);
    }
};

QTEST_MAIN(AllianceE2ETest)
#include "alliance_e2e_test.moc"
