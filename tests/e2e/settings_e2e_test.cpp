// The settings screen against the real stand-in server: vacation started
// after the question turns the button to ending it; ending it before twelve
// hours is refused with the server's message, after them it works; and a
// feedback sent from the form is held by the server with its snapshot.

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "screens/shell/settings.h"
#include "screens/shell/shell.h"
#include "standin_env.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QtTest>

namespace {

using TestEnv::sheet_button;

// The login form must be given the same pair that init joins with.
const QString EMAIL = QStringLiteral("einstellungen@quelvarn.test");
const QString PASSWORD = QStringLiteral("sternenstaub");
constexpr int WAIT_MS = 10000;

// Collects the texts of the toasts up at this moment, taking the first label found in each and
// passing over a toast without one. As it is a snapshot, tests poll it when the toast may still be
// on its way.
QStringList toast_texts()
{
    QStringList out;
    for (QWidget* t : Overlay::instance().toasts())
        if (auto* label = t->findChild<QLabel*>())
            out << label->text();
    return out;
}

} // namespace

// Works the settings through their widgets and checks each effect in the server's world. Both
// tests begin with log_in_and_open_settings, and the button's text serves as the client's view of
// whether vacation is on.
class SettingsE2ETest : public QObject {
    Q_OBJECT
    GameServer* server = nullptr;
    Root* root = nullptr;
    // The account's id is what the feedback is filed under, while home identifies the planet
    // expected in its snapshot.
    int account = 0;
    int home = 0;

    Shell* shell() const { return qobject_cast<Shell*>(root->current()); }
    SettingsScreen* screen() const { return shell() ? qobject_cast<SettingsScreen*>(shell()->screen()) : nullptr; }
    QAbstractButton* vacation_button() const
    {
        return screen() ? screen()->findChild<QAbstractButton*>("vacation_button") : nullptr;
    }
    // Also asks that the button is enabled, so a true answer means it can be clicked at once. The
    // text is read as Latin-1, so only plain ASCII may be passed; an umlaut in UTF-8 would not
    // match.
    bool vacation_button_reads(const char* text) const
    {
        QAbstractButton* b = vacation_button();
        return b && b->isEnabled() && b->text() == QLatin1String(text);
    }

    // The shell must be current before goto_ is called. A failed wait returns only from here, not
    // from the test.
    void log_in_and_open_settings()
    {
        root->begin();
        TestEnv::submit_login(*root, EMAIL, PASSWORD);
        QTRY_COMPARE_WITH_TIMEOUT(root->current_name(), QStringLiteral("shell"), WAIT_MS);
        Game::instance().goto_(QStringLiteral("settings"));
        QTRY_VERIFY_WITH_TIMEOUT(screen(), WAIT_MS);
    }

private slots:
    void init()
    {
        TestEnv::reset_client();
        server = TestEnv::start_standin(this);
        QVERIFY(server);
        account = TestEnv::join_main_universe(*server, EMAIL, PASSWORD, QStringLiteral("Urlauberin"), &home);
        QVERIFY(account);
        root = TestEnv::open_root();
    }
    void cleanup()
    {
        TestEnv::close_standin(root, server);
    }

    void vacation_lasts_twelve_hours_at_least()
    {
        log_in_and_open_settings();
        QTRY_VERIFY_WITH_TIMEOUT(vacation_button_reads("Urlaubsmodus starten"), WAIT_MS);
        // Found by way of the home planet's owner. Being a reference, it shows the server's
        // present vacation state at each check below.
        const standin::Player& player = *server->world().player(server->world().planet(home)->player_id);

        vacation_button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(sheet_button(QStringLiteral("Starten")), WAIT_MS);
        // Opening the question must not start anything; only the confirmation does.
        QVERIFY(!player.vacation_since);
        sheet_button(QStringLiteral("Starten"))->click();
        QTRY_VERIFY_WITH_TIMEOUT(vacation_button_reads("Urlaubsmodus beenden"), WAIT_MS);
        QVERIFY(player.vacation_since);
        QVERIFY(toast_texts().contains(QStringLiteral("Gute Erholung, Gouverneur!")));

        // Too early: the server's refusal as a toast, vacation stays on.
        vacation_button()->click();
        // Starting asks a question first, ending does not: the click goes straight to the server
        // and no sheet may open.
        QVERIFY(!Overlay::instance().has_sheet());
        QTRY_VERIFY_WITH_TIMEOUT(
            toast_texts().contains(QStringLiteral("Der Urlaubsmodus kann frühestens nach 12 Stunden beendet werden.")),
            WAIT_MS);
        // After the refusal the button has to be enabled again and still offer the ending, or the
        // later click would do nothing.
        QTRY_VERIFY_WITH_TIMEOUT(vacation_button_reads("Urlaubsmodus beenden"), WAIT_MS);
        QVERIFY(player.vacation_since);

        // 12 * 3600 is 43200 seconds, the full twelve hours. Together with the time that has
        // passed since the start, this reaches the limit.
        server->advance_clock(12 * 3600);
        vacation_button()->click();
        QTRY_VERIFY_WITH_TIMEOUT(vacation_button_reads("Urlaubsmodus starten"), WAIT_MS);
        // No wait is needed, because the button changes back only after the server has accepted
        // the end.
        QVERIFY(!player.vacation_since);
        QTRY_VERIFY_WITH_TIMEOUT(toast_texts().contains(QStringLiteral("Urlaubsmodus beendet")), WAIT_MS);
    }

    void feedback_reaches_the_server_with_the_snapshot()
    {
        log_in_and_open_settings();
        QTRY_VERIFY_WITH_TIMEOUT(screen()->findChild<QPlainTextEdit*>("feedback_text"), WAIT_MS);
        // The second entry, which must arrive at the server as the kind "idea".
        screen()->findChild<QComboBox*>("feedback_kind")->setCurrentIndex(1);
        auto* field = screen()->findChild<QPlainTextEdit*>("feedback_text");
        field->setFocus();
        // Typed as single key events, the way a player enters it, instead of being set on the
        // field.
        QTest::keyClicks(field, QStringLiteral("Ein Knopf, der alle Minen ausbaut"));
        screen()->findChild<QAbstractButton*>("feedback_send")->click();

        // A reference, so the wait below sees the entry appear in the server's own list.
        const auto& held = server->world().feedback();
        QTRY_COMPARE_WITH_TIMEOUT(held.size(), size_t(1), WAIT_MS);
        QCOMPARE(held[0].account_id, account);
        QCOMPARE(held[0].kind, QStringLiteral("idea"));
        QCOMPARE(held[0].text, QStringLiteral("Ein Knopf, der alle Minen ausbaut"));
        QCOMPARE(json::str(held[0].snapshot, "version"), SettingsScreen::VERSION);
        // The snapshot must describe the planet the player is on, not just any planet.
        QCOMPARE(json::integer(json::obj(held[0].snapshot, "planet"), "id"), int64_t(home));
        QVERIFY(!json::obj(held[0].snapshot, "levels").empty());
        QTRY_VERIFY_WITH_TIMEOUT(toast_texts().contains(QStringLiteral("Danke für dein Feedback!")), WAIT_MS);
        // Once sent, the text is cleared so it cannot go out twice by mistake, while the chosen
        // kind stays selected.
        QCOMPARE(field->toPlainText(), QString());
        QCOMPARE(screen()->findChild<QComboBox*>("feedback_kind")->currentIndex(), 1);
    }
};

// Supplies main() with an application object and runs the private slots as tests.
QTEST_MAIN(SettingsE2ETest)
#include "settings_e2e_test.moc"
