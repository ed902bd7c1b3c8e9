// Messages against the real stand-in server: a pirate fleet attacks the home
// planet, the combat report arrives as a message, the shell's mail badge
// rises, the list shows it, opening it marks it read (on the server too, and
// the badge falls) and shows the combat report; and a mail written in the
// compose sheet reaches the other governor, after a refusal that kept what
// was typed.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/messages/compose_sheet.h"
#include "screens/messages/message_row.h"
#include "screens/messages/message_view.h"
#include "screens/messages/messages.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

namespace {

// init registers the account under this pair and log_in types the same pair into the login form,
// so both take it from here.
const QString EMAIL = QStringLiteral("post@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
// The name the second account joins with, and later the recipient typed into the compose sheet.
// The two must match letter for letter, or the second send would be refused like the first.
const QString PEN_PAL = QStringLiteral("Brieffreundin");
// An upper limit in milliseconds, not a pause: the QTRY macros go on as soon as their condition
// holds.
constexpr int WAIT_MS = 10000;

// The row whose title starts with `start`, or null.
MessageRow* row_starting(const QWidget* screen, const QString& start)
{
    // A null screen is accepted and gives null, so the search can be polled while the mailbox is
    // still being built. findChildren looks through the whole widget tree, and each row must own a
    // label named row_title, because it is read without a check.
    if (screen)
        for (MessageRow* row : screen->findChildren<MessageRow*>())
            if (row->findChild<QLabel*>("row_title")->text().startsWith(start))
                return row;
    return nullptr;
}

} // namespace

// Drives the client through its widgets and reads the outcome on two sides: in the server's world,
// which lives in the same process and is reached directly, and in what the client shows. Changes
// made on the server side reach the client only after a round trip, so checks on the client poll,
// while checks on the world often need no wait.
class MessagesE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    // Opened at the end of init and closed in cleanup, so no window outlives its test.
    Root* root = nullptr;
    // The id of the player's home planet, filled by join_main_universe through the pointer it is
    // given.
    int home = 0;
    // Points into the running server's world and is valid only while that server lives. The tests
    // read through it to see the server's own view, not the client's.
    standin::Player* player = nullptr;
    standin::Player* pen_pal = nullptr;

    // Null while something other than the shell is current, such as the login. The helpers below
    // build on this, and each looks its widget up anew, so no pointer to a replaced screen is
    // kept.
    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    Messages* screen() const { return shell() ? qobject_cast<Messages*>(shell()->screen()) : nullptr; }
    QWidget* badge() const { return shell() ? shell()->findChild<QWidget*>("mail_badge") : nullptr; }
    QString badge_text() const
    {
        // A missing badge and a hidden one both read as an empty string, which the tests take as
        // "nothing unread". isVisibleTo asks only about visibility within the shell, so the answer
        // does not depend on the window being on the screen.
        QWidget* b = badge();
        return b && b->isVisibleTo(shell()) ? b->findChild<QLabel*>()->text() : QString();
    }

    // A failed QTRY macro returns from this helper alone, not from the test that called it. That
    // is why callers ask currentTestFailed() right afterwards and stop there.
    void log_in()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        // A visible shell does not prove that the live connection stands. The test waits for both
        // before it changes anything in the world.
        QTRY_COMPARE_WITH_TIMEOUT(server->live_connections(), 1, WAIT_MS);
    }

    // Needs the shell to be up, since the button is looked up without a null check. Like log_in,
    // it can fail without stopping its caller.
    void open_mailbox()
    {
        shell()->findChild<QAbstractButton*>("mail_button")->click();
        QTRY_VERIFY_WITH_TIMEOUT(screen(), WAIT_MS);
    }

private slots:
    // Qt Test runs this before each test function, so every test gets its own server, accounts and
    // client. The accounts must exist before the root opens and a login is tried.
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        // The returned id must not be zero; it is the key for player_of below, while the planet id
        // comes back separately in home.
        const int account = TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Postmeisterin"), &home);
        QVERIFY(account);
        player = server->world().player_of(account, standin::World::MAIN_UNIVERSE);
        QVERIFY(player);
        const int other = TestEnv::join_main_universe(*server, QStringLiteral("brief@quelvarn.test"), PASSWORD, PEN_PAL);
        QVERIFY(other);
        pen_pal = server->world().player_of(other, standin::World::MAIN_UNIVERSE);
        QVERIFY(pen_pal);
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
        // Both pointers reach into the world of the server just closed, so they must not survive
        // it.
        player = pen_pal = nullptr;
    }

    void a_pirate_attack_arrives_as_a_combat_report_and_is_read()
    {
        log_in();
        if (QTest::currentTestFailed())
            return;
        // Mark what the season has sent so far read, so the badge counts the report alone.
        server->world().mark_all_read(*player);
        // mark_all_read changed the world directly, behind the client's back. The refresh fetches
        // the new state, and the empty badge proves it has arrived before the attack is scheduled.
        Game::instance().refresh();
        QTRY_COMPARE_WITH_TIMEOUT(badge_text(), QString(), WAIT_MS);

        server->world().schedule_incoming(*server->world().planet(home), QStringLiteral("attack"),
                                          QStringLiteral("Piratenbande"), 5, 30);
        // One more than the 30 given to schedule_incoming, so the attack is due and not just about
        // to be.
        TestEnv::set_now(TestEnv::now() + 31);
        // The time has already been moved by set_now, hence the 0. The next line checks without
        // waiting, so the attack must be resolved and its report filed when this call returns.
        server->advance_clock(0);
        QCOMPARE(server->world().unread_of(*player), 1);
        QTRY_COMPARE_WITH_TIMEOUT(badge_text(), QStringLiteral("1"), WAIT_MS);

        open_mailbox();
        if (QTest::currentTestFailed())
            return;
        // The macro yields no value, so the row is searched for once more below after the wait has
        // succeeded.
        QTRY_VERIFY_WITH_TIMEOUT(row_starting(screen(), QStringLiteral("Angriff von Piratenbande")), WAIT_MS);
        MessageRow* row = row_starting(screen(), QStringLiteral("Angriff von Piratenbande"));
        QVERIFY(row->unread());
        // The button is there while something is unread; the end of the test checks that it goes
        // away.
        QVERIFY(screen()->findChild<QAbstractButton*>("mark_all"));
        row->click();

        // There may be no sheet yet, so the first half guards the lookup in the second.
        QTRY_VERIFY_WITH_TIMEOUT(Overlay::instance().top_sheet() &&
                                     Overlay::instance().top_sheet()->findChild<QWidget*>("combat_report"),
                                 WAIT_MS);
        QWidget* report = Overlay::instance().top_sheet()->findChild<QWidget*>("combat_report");
        const QString banner = report->findChild<QLabel*>("combat_banner")->text();
        // The outcome of the battle is not fixed here, so a victory of either side and a draw are
        // all accepted. On a mismatch the banner's text is printed.
        QVERIFY2(banner == QStringLiteral("Sieg für Piratenbande") || banner == QStringLiteral("Sieg für Postmeisterin") ||
                     banner == QStringLiteral("Unentschieden"),
                 qPrintable(banner));
        QCOMPARE(report->findChild<QWidget*>("attacker_table")->findChild<QLabel*>("table_title")->text(),
                 QStringLiteral("Angreifer: Piratenbande"));
        QCOMPARE(report->findChild<QWidget*>("defender_table")->findChild<QLabel*>("table_title")->text(),
                 QStringLiteral("Verteidiger: Postmeisterin"));
        QVERIFY(!report->findChildren<QWidget*>("unit_line").isEmpty());

        // Read on the server, and the badge follows the refreshed state.
        QTRY_COMPARE_WITH_TIMEOUT(server->world().unread_of(*player), 0, WAIT_MS);
        QTRY_COMPARE_WITH_TIMEOUT(badge_text(), QString(), WAIT_MS);
        // With the last message read there is nothing left to mark, and the button has to
        // disappear from the list.
        QTRY_VERIFY_WITH_TIMEOUT(!screen()->findChild<QAbstractButton*>("mark_all"), WAIT_MS);
    }

    void a_mail_reaches_the_other_governor_after_a_refusal_kept_the_text()
    {
        log_in();
        if (QTest::currentTestFailed())
            return;
        open_mailbox();
        if (QTest::currentTestFailed())
            return;
        screen()->findChild<QAbstractButton*>("compose_button")->click();
        // Taken without waiting: the sheet has to be open by the time click() returns.
        auto* form = Overlay::instance().top_sheet()->findChild<ComposeSheet*>();
        QVERIFY(form);
        // No account was joined under this name, so the server has to refuse the mail.
        form->recipient()->setText(QStringLiteral("Niemand Bekanntes"));
        form->subject()->setText(QStringLiteral("Gruß aus dem Orbit"));
        form->text()->set_text(QStringLiteral("Wie läuft die Saison bei dir?"));
        // Set up before the click, so that no toast can slip by. Of the signal's arguments, the
        // first is the text and the second the kind.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        form->send_button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        QCOMPARE(toasts.last()[1].toString(), QStringLiteral("error"));
        QCOMPARE(toasts.last()[0].toString(),
                 QStringLiteral("Einen Gouverneur dieses Namens gibt es in diesem Universum nicht."));
        // Compares pointers: the very same form must still be open, not a fresh one filled with
        // the old text.
        QCOMPARE(Overlay::instance().top_sheet()->findChild<ComposeSheet*>(), form);
        QCOMPARE(form->subject()->text(), QStringLiteral("Gruß aus dem Orbit"));
        QCOMPARE(form->text()->text(), QStringLiteral("Wie läuft die Saison bei dir?"));

        // The other governor may already hold reports, so the test counts the increase and not the
        // total.
        const size_t before = pen_pal->reports.size();
        form->recipient()->setText(PEN_PAL);
        // Without this the old refusal would satisfy the next wait at once, and the checks would
        // run before the second answer.
        toasts.clear();
        form->send_button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(!toasts.isEmpty(), WAIT_MS);
        QCOMPARE(toasts.last()[0].toString(), QStringLiteral("Nachricht gesendet"));
        // Neither this nor the count below waits. When the success toast shows, the sheet must be
        // closed and the mail stored.
        QVERIFY(!Overlay::instance().has_sheet());
        QCOMPARE(pen_pal->reports.size(), before + 1);
        const standin::Report& mail = pen_pal->reports.back();
        QCOMPARE(mail.kind, QStringLiteral("player"));
        QCOMPARE(mail.title, QStringLiteral("Gruß aus dem Orbit"));
        QCOMPARE(mail.body, QStringLiteral("Wie läuft die Saison bei dir?"));
        // The form was never given a sender; the name is that of the account logged in.
        QCOMPARE(mail.from, QStringLiteral("Postmeisterin"));
    }
};

// Supplies main() with an application object and runs the private slots as tests. The moc include
// below is needed because a class with Q_OBJECT is defined in this source file.
QTEST_MAIN(MessagesE2ETest)
#include "messages_e2e_test.moc"
