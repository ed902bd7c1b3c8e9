// The login view against a scripted server: the local checks and their
// order, what is sent, the busy state, and what happens with the answer.

#include "base/json.h"
#include "base/tr.h"
#include "game/api.h"
#include "screens/entry/login.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

// Drives a real Login widget with simulated typing, clicks and key presses, and checks both what
// it shows and which requests reach a ScriptedServer. Before a test runs, init() points the shared
// Api at a new server and shows a new view; cleanup() takes both down again. Widgets are found by
// object name and compared with literal German texts, so renaming either in the view breaks tests
// here. Refusals made locally are compared straight after the click, while outcomes that need an
// answer are awaited with the QTRY macros, which keep the event loop turning. A slot ending in
// _data supplies the rows for the test of the same name.
class LoginTest : public QObject {
    Q_OBJECT
    ScriptedServer* server = nullptr;
    // Created without a parent, so cleanup() has to delete it. The server has the test object as
    // parent, yet is deleted by hand too, so that none lasts until the end of the run.
    Login* view = nullptr;

    // The name must belong to a QLineEdit somewhere below the view: findChild gives null for an
    // unknown name or another type, and the callers use the result directly.
    QLineEdit* field(const char* name) const { return view->findChild<QLineEdit*>(name); }
    QAbstractButton* button(const char* name) const { return view->findChild<QAbstractButton*>(name); }
    QLabel* text(const char* name) const { return view->findChild<QLabel*>(name); }

    // Replaces whatever the fields hold. With two arguments the repeat field is emptied as well,
    // since its default is an empty string.
    void fill(const QString& email, const QString& password, const QString& repeat = {})
    {
        field("email")->setText(email);
        field("password")->setText(password);
        field("repeat")->setText(repeat);
    }
    // The switch button toggles, so it is pressed only in login mode; calling this twice stays in
    // registration. A failing QVERIFY here leaves just this helper, and the calling test runs on.
    void to_registration()
    {
        if (!view->registering())
            QTest::mouseClick(button("switch"), Qt::LeftButton);
        QVERIFY(view->registering());
    }
    // Nothing went out: whatever was sent has been answered by now.
    bool nothing_sent() const { return TestEnv::settle() && server->requests.isEmpty(); }
    // A hidden label counts as no error, whatever text it may still carry. isHidden() looks at the
    // label's own flag and does not depend on the window being on screen.
    QString error_line() const { return text("error")->isHidden() ? QString() : text("error")->text(); }

private slots:
    // Qt Test calls this before every test function and again for every data row, so rows share
    // neither a view nor recorded requests. The address is set before the view exists, so nothing
    // it sends can go to an earlier one.
    void init()
    {
        TestEnv::reset_api();
        server = new ScriptedServer(this);
        QVERIFY(server->listen());
        Api::instance().base_url = server->origin();
        view = new Login;
        view->resize(540, 960);
        view->show();
    }
    // Runs after a failed test as well. Deleting null is allowed, which covers the network test:
    // if it fails before it creates its second server, the member is still null here.
    void cleanup()
    {
        delete view;
        view = nullptr;
        delete server;
        server = nullptr;
    }

    void starts_in_login_mode_with_its_texts()
    {
        QVERIFY(!view->registering());
        QCOMPARE(text("form_title")->text(), QString("Anmelden"));
        QVERIFY(text("hint")->isHidden());
        QVERIFY(field("repeat")->isHidden());
        QVERIFY(text("error")->isHidden());
        QCOMPARE(button("submit")->text(), QString("Anmelden"));
        QCOMPARE(button("switch")->text(), QString("Noch kein Konto? Jetzt registrieren"));
        QCOMPARE(field("email")->placeholderText(), QString("E-Mail"));
        QCOMPARE(field("password")->placeholderText(), QString("Passwort"));
        QCOMPARE(field("password")->echoMode(), QLineEdit::Password);
        QCOMPARE(field("repeat")->echoMode(), QLineEdit::Password);
        // Tests a single bit of the flags, so the view may set further input hints without failing
        // here.
        QVERIFY(field("email")->inputMethodHints() & Qt::ImhEmailCharactersOnly);
        QVERIFY(field("password")->inputMethodHints() & Qt::ImhSensitiveData);
    }

    void switching_the_mode_clears_only_the_repeat_field()
    {
        // A refused login comes first, so that an error line is on show and its disappearance on
        // switching can be checked further down.
        server->route("POST", "/api/auth/login", {401, R"({"message":"Falsches Passwort."})"});
        fill("a@b.de", "geheim123");
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        QTRY_COMPARE(error_line(), QString("Falsches Passwort."));

        to_registration();
        QCOMPARE(text("form_title")->text(), QString("Neues Konto erstellen"));
        QVERIFY(!text("hint")->isHidden());
        QCOMPARE(text("hint")->text(),
                 QString("Wähle ein Passwort mit mindestens 8 Zeichen. Mit diesem Konto spielst du in der App und im Browser."));
        QVERIFY(!field("repeat")->isHidden());
        QCOMPARE(field("repeat")->placeholderText(), QString("Passwort wiederholen"));
        QCOMPARE(button("submit")->text(), QString("Konto erstellen"));
        QCOMPARE(button("switch")->text(), QString("Ich habe schon ein Konto – anmelden"));
        QVERIFY(text("error")->isHidden());

        // The repeat field gets a value first, otherwise finding it empty after switching back
        // would prove nothing.
        field("repeat")->setText("geheim123");
        QTest::mouseClick(button("switch"), Qt::LeftButton);
        QVERIFY(!view->registering());
        QCOMPARE(field("email")->text(), QString("a@b.de"));
        QCOMPARE(field("password")->text(), QString("geheim123"));
        QCOMPARE(field("repeat")->text(), QString());
        QVERIFY(field("repeat")->isHidden());
    }

    void refused_before_any_request_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("repeat");
        QTest::addColumn<QString>("message");
        const QString missing = "Bitte E-Mail und Passwort eingeben.";
        QTest::newRow("login, no e-mail") << false << "" << "x" << "" << missing;
        QTest::newRow("login, blank e-mail") << false << "   " << "x" << "" << missing;
        QTest::newRow("login, no password") << false << "a@b.de" << "" << "" << missing;
        // An empty password also breaks the length rule; the expected text shows that the check
        // for missing input comes first.
        QTest::newRow("register, no password") << true << "a@b.de" << "" << "" << missing;
        QTest::newRow("register, no @") << true << "ab.de" << "geheim123" << "geheim123"
                                        << "Bitte eine gültige E-Mail-Adresse eingeben.";
        QTest::newRow("register, no dot") << true << "a@bde" << "geheim123" << "geheim123"
                                          << "Bitte eine gültige E-Mail-Adresse eingeben.";
        // The address check comes before the length check.
        QTest::newRow("register, bad address and short password") << true << "ab" << "kurz" << "kurz"
                                                                   << "Bitte eine gültige E-Mail-Adresse eingeben.";
        // Marks the lower side of the limit: "geheim1" has 7 characters and is refused, while
        // "geheim12" with 8 is sent in sent_as_typed().
        QTest::newRow("register, seven characters") << true << "a@b.de" << "geheim1" << "geheim1"
                                                    << "Das Passwort braucht mindestens 8 Zeichen.";
        // Seven characters as seen, though more UTF-16 units.
        QTest::newRow("register, seven characters beyond the BMP")
            << true << "a@b.de" << QString::fromUtf8("🚀🚀🚀🚀🚀🚀🚀") << QString::fromUtf8("🚀🚀🚀🚀🚀🚀🚀")
            << "Das Passwort braucht mindestens 8 Zeichen.";
        QTest::newRow("register, mismatch") << true << "a@b.de" << "geheim123" << "geheim124"
                                            << "Die Passwörter stimmen nicht überein.";
        // Breaks two rules at once: "kurz" has 4 characters and differs from "anders". The
        // expected text shows that the length is checked before the two entries are compared.
        QTest::newRow("register, short password before mismatch") << true << "a@b.de" << "kurz" << "anders"
                                                                   << "Das Passwort braucht mindestens 8 Zeichen.";
    }
    void refused_before_any_request()
    {
        QFETCH(bool, registering);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, repeat);
        QFETCH(QString, message);
        if (registering)
            to_registration();
        // Filled after the mode is chosen, because switching can empty the repeat field.
        fill(email, password, repeat);
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        // Compared without waiting: a local refusal has to be on show by the time the click
        // returns, and the view must not have become busy.
        QCOMPARE(error_line(), message);
        QVERIFY(!view->busy());
        QVERIFY(button("submit")->isEnabled());
        QVERIFY(nothing_sent());
    }

    void sent_as_typed_data()
    {
        QTest::addColumn<bool>("registering");
        QTest::addColumn<QString>("email");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("sent_email");
        // Login mode checks neither format nor length.
        QTest::newRow("login, any text") << false << "x" << "1" << "/api/auth/login" << "x";
        // Blanks and the tab around the address are dropped, but the password goes out unchanged:
        // "pass word " keeps both its inner and its trailing blank.
        QTest::newRow("login, trimmed e-mail, trailing blank kept")
            << false << "  a@b.de \t" << "pass word " << "/api/auth/login" << "a@b.de";
        QTest::newRow("register, eight characters") << true << "a@b.de" << "geheim12" << "/api/auth/register"
                                                    << "a@b.de";
        QTest::newRow("register, trimmed e-mail, trailing blank kept")
            << true << " neu@b.de  " << "geheim12 " << "/api/auth/register" << "neu@b.de";
    }
    // No answer is scripted for these paths, as the test ends with the request itself. The
    // password is also put into the repeat field, which registration needs and login mode ignores.
    void sent_as_typed()
    {
        QFETCH(bool, registering);
        QFETCH(QString, email);
        QFETCH(QString, password);
        QFETCH(QString, path);
        QFETCH(QString, sent_email);
        if (registering)
            to_registration();
        fill(email, password, password);
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        QVERIFY(view->busy());
        QTRY_COMPARE(server->requests.size(), 1);
        QCOMPARE(server->requests[0].method, QByteArray("POST"));
        QCOMPARE(server->requests[0].path, path);
        const Json body = json::parse_object(server->requests[0].body);
        QCOMPARE(json::str(body, "email"), sent_email);
        QCOMPARE(json::str(body, "password"), password);
        // Exactly two members: the repeated password must not be sent along.
        QCOMPARE(body.size(), size_t(2));
    }

    void buttons_are_disabled_while_the_request_is_out()
    {
        ScriptedServer::Reply held{401, R"({"message":"Unbekannte E-Mail-Adresse."})"};
        // The server takes the request but keeps its answer until release(), so the busy state
        // lasts as long as the checks need.
        held.hold = true;
        server->route("POST", "/api/auth/login", held);
        fill("a@b.de", "x");
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        QVERIFY(!button("submit")->isEnabled());
        QVERIFY(!button("switch")->isEnabled());
        // Waits until the request has reached the server, so that the key press below surely falls
        // into the time it is out.
        QTRY_COMPARE(server->held(), 1);
        // Enter in the password field does not send a second request meanwhile.
        QTest::keyClick(field("password"), Qt::Key_Return);
        QVERIFY(TestEnv::settle(1));
        QCOMPARE(server->requests.size(), 1);

        server->release(0);
        // The refusal must give both buttons back and leave the typed text alone, so the player
        // can correct it and try again.
        QTRY_VERIFY(button("submit")->isEnabled());
        QVERIFY(button("switch")->isEnabled());
        QCOMPARE(error_line(), QString("Unbekannte E-Mail-Adresse."));
        QCOMPARE(field("email")->text(), QString("a@b.de"));
        QCOMPARE(field("password")->text(), QString("x"));
    }

    void success_stores_the_token_before_logged_in()
    {
        server->route("POST", "/api/auth/register", {200, R"({"token":"tok-42"})"});
        QString token_at_signal;
        // Copies the token at the moment of the signal. Both objects live in one thread, so the
        // slot runs inside the emit, and a token stored only afterwards would be seen as empty.
        connect(view, &Login::logged_in, this, [&] { token_at_signal = Api::instance().token; });
        QSignalSpy spy(view, &Login::logged_in);
        to_registration();
        fill("neu@b.de", "geheim123", "geheim123");
        QTest::keyClick(field("repeat"), Qt::Key_Return);
        QTRY_COMPARE(spy.count(), 1);
        QCOMPARE(token_at_signal, QString("tok-42"));
        // QSettings objects on one file within a process see each other's changes at once, so this
        // checks the key and the value, not when the file is written.
        QSettings session(TestEnv::session_file(), QSettings::IniFormat);
        QCOMPARE(session.value("session/token").toString(), QString("tok-42"));
        QVERIFY(text("error")->isHidden());
    }

    void failures_show_in_the_error_line_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::newRow("server text") << 409 << QByteArray(R"({"message":"<b>E-Mail</b> ist vergeben."})")
                                     << "<b>E-Mail</b> ist vergeben.";
        QTest::newRow("no message") << 500 << QByteArray("kaputt") << tr_key("ERR_UNKNOWN");
        // Status 200 alone is no success: with a null token the view reports an error, emits no
        // logged_in and leaves the token empty.
        QTest::newRow("success without a token") << 200 << QByteArray(R"({"token":null})") << tr_key("ERR_UNKNOWN");
    }
    void failures_show_in_the_error_line()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        server->route("POST", "/api/auth/login", {status, body});
        QSignalSpy spy(view, &Login::logged_in);
        fill("a@b.de", "x");
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        QTRY_VERIFY(!view->busy());
        QCOMPARE(error_line(), message);
        // With the text format fixed to plain, the tags of the first row appear as characters
        // instead of being rendered.
        QCOMPARE(text("error")->textFormat(), Qt::PlainText);
        QCOMPARE(spy.count(), 0);
        QVERIFY(Api::instance().token.isEmpty());
        // The next attempt hides the line first.
        field("password")->clear();
        // The password is empty now, so this attempt is refused locally and the earlier message
        // from the server must be gone at once.
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        QCOMPARE(error_line(), QString("Bitte E-Mail und Passwort eingeben."));
    }

    void network_failure_shows_the_network_text()
    {
        delete server;
        server = nullptr;
        // Port 1 on the local host normally has no listener, so the connection is refused quickly
        // and no HTTP answer exists to take a message from.
        Api::instance().base_url = "http://127.0.0.1:1";
        fill("a@b.de", "x");
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        QTRY_VERIFY(!view->busy());
        QCOMPARE(error_line(), tr_key("ERR_NETWORK"));
        server = new ScriptedServer(this);
    }

    void enter_moves_through_the_fields()
    {
        server->route("POST", "/api/auth/login", {401, R"({"message":"nein"})"});
        fill("a@b.de", "x");
        field("email")->setFocus();
        QTest::keyClick(field("email"), Qt::Key_Return);
        // focusWidget() names the child that last got the focus within the view, so this holds
        // even if the test window is not the active one.
        QCOMPARE(view->focusWidget(), field("password"));
        QTest::keyClick(field("password"), Qt::Key_Return);
        QVERIFY(view->busy());
        QTRY_VERIFY(!view->busy());

        // Possible only after the wait above, as the switch button is disabled while a request is
        // out.
        to_registration();
        fill("a@b.de", "geheim123", "geheim123");
        QTest::keyClick(field("password"), Qt::Key_Return);
        QCOMPARE(view->focusWidget(), field("repeat"));
        QVERIFY(!view->busy());
        // In registration, Enter in the password field moves on to the repeat field; the count is
        // still that of the login attempt.
        QCOMPARE(server->requests.size(), 1);
        QTest::keyClick(field("repeat"), Qt::Key_Return);
        QVERIFY(view->busy());
        QTRY_COMPARE(server->requests.size(), 2);
        QCOMPARE(server->requests[1].path, QString("/api/auth/register"));
    }

    void relayout_keeps_what_was_typed()
    {
        to_registration();
        fill("a@b.de", "geheim1", "geheim1");
        QTest::mouseClick(button("submit"), Qt::LeftButton);
        const QString error = error_line();
        QVERIFY(!error.isEmpty());
        const int old_height = field("email")->minimumHeight();
        // The scale is global and set back right after relayout(), before any comparison: a
        // failing QCOMPARE returns at once and would otherwise leave 1.5 to the tests that follow.
        Ui::scale = 1.5;
        view->relayout();
        Ui::scale = 1.0;
        // The product is cut to a whole pixel, not rounded: a height of 45 would have to become
        // 67, from 67.5.
        QCOMPARE(field("email")->minimumHeight(), int(old_height * 1.5));
        QVERIFY(view->registering());
        QCOMPARE(field("email")->text(), QString("a@b.de"));
        QCOMPARE(field("password")->text(), QString("geheim1"));
        QCOMPARE(field("repeat")->text(), QString("geheim1"));
        QVERIFY(!field("repeat")->isHidden());
        QCOMPARE(error_line(), error);
        QCOMPARE(button("submit")->text(), QString("Konto erstellen"));
    }
};

QTEST_MAIN(LoginTest)
#include "login_test.moc"
