// The settings screen built from planet states against a scripted server:
// vacation asked before it starts and not before it ends, the notification
// section only with a push plugin and its status by permission and token,
// the test notification, the account and server lines, the feedback form
// (the kind kept and the text emptied only once the server took it, the
// snapshot of the moment), and what the player types surviving new states.

#include "base/frame_clock.h"
#include "base/platform.h"
#include "base/push_plugin.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/shell/settings.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>

#include <memory>

namespace {

using TestEnv::sheet_button;

// Shared by the states and by the game's planet id set in init(), so the orders checked below
// carry this same number as planetId.
constexpr int64_t PLANET = 7;

// Offset in seconds from the test clock, negative for the past; at(-60) is a minute ago. Fractions
// of a second are dropped.
std::string at(double offset)
{
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

// The vacation flag decides between a start time a minute back and an explicit null. The
// production of 3600 ore an hour is what the snapshot test reckons with, and the high capacity
// keeps that growth from being capped.
Json planet_state(bool vacation = false, double ore = 1000)
{
    return Json{{"serverTime", at(0)},
                {"planet", {{"id", PLANET}, {"name", "Neuland"}, {"coords", "1:2:3"}}},
                {"player", {{"name", "Ilse"}, {"vacationSince", vacation ? Json(at(-60)) : Json(nullptr)}}},
                {"universe", {{"id", 1}, {"name", "Andromeda"}, {"speed", 2}}},
                {"resources", {{"ore", ore}, {"silicon", 500}, {"helium", 20}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 3600}, {"silicon", 0}, {"helium", 0}}},
                {"levels", {{"oreMine", 4}, {"researchLab", 2}}},
                {"research", {{"energyTech", 3}}},
                {"units", {{"smallCargo", 5}}}};
}

// Stands in for the platform: it only counts what it is asked for. Permission changes when a test
// sets the flag, and a token arrives when a test emits the signal.
class FakePush : public PushPlugin {
public:
    void requestPermission() override { ++permission_asks; }
    void fetchToken() override { ++token_asks; }
    bool hasPermission() const override { return permitted; }
    bool permitted = false;
    int permission_asks = 0;
    int token_asks = 0;
};

// Matches the path exactly and returns copies in the order the server recorded them. Tests check
// the size before they index into the result.
QList<ScriptedServer::Request> posts(const ScriptedServer& server, const QString& path)
{
    QList<ScriptedServer::Request> out;
    for (const auto& r : server.requests)
        if (r.method == "POST" && r.path == path)
            out << r;
    return out;
}

// Keys come in the object's own order, and the snapshot test compares that order as well as the
// names.
QStringList keys_of(const Json& object)
{
    QStringList out;
    for (auto it = object.begin(); it != object.end(); ++it)
        out << QString::fromStdString(it.key());
    return out;
}

// QCOMPARE cannot print a Json value.
#define same_json(actual, ...)                                                                         \
    do {                                                                                              \
        const Json a_ = (actual), e_ = __VA_ARGS__;                                                   \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));      \
    } while (false)

} // namespace

// The screen is a child of the window, and its buttons talk to the scripted server and the fake
// plugin. Both must therefore outlive the window, which cleanup() takes care of by its order.
class SettingsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    std::unique_ptr<ScriptedServer> server;
    // Owned here; the plugin registry is given only a raw pointer, so it has to be cleared before
    // this object goes.
    std::unique_ptr<FakePush> push;
    // The window owns the screen. The guarded pointer turns null when the window deletes it,
    // instead of dangling.
    QPointer<SettingsScreen> screen;

    // The state is applied before the screen starts, so the first build already has it. Anything
    // else a build depends on, such as the plugin, the token or the base address, must be set
    // before this call.
    void show_with(const Json& state)
    {
        Game::instance()._apply(state);
        screen = new SettingsScreen(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
        QCoreApplication::processEvents();
    }
    // Returns null when there is no such widget, which some tests check for. Look widgets up again
    // after a rebuild, since an earlier pointer may belong to a replaced one.
    template <class T = QWidget>
    T* find(const char* name) const
    {
        return screen->findChild<T*>(QLatin1String(name));
    }
    // A label that is not there gives a marker text, so the comparison fails readably instead of
    // crashing on null.
    QString text_of(const char* name) const
    {
        auto* label = find<Ui::Label>(name);
        return label ? label->text() : QStringLiteral("<none>");
    }
    QPlainTextEdit* feedback_field() const { return find<QPlainTextEdit>("feedback_text"); }
    // The question tells its answer on the next frame.
    static void answer(const QString& label)
    {
        // The button is in the overlay's sheet and not below the screen, so find() would not reach
        // it. A failed QVERIFY leaves only this helper; the calling test goes on.
        QAbstractButton* b = sheet_button(label);
        QVERIFY(b);
        b->click();
        // Without this frame the answer would not reach the screen, and a check right after it
        // would see the old state.
        FrameClock::instance().advance(0.05);
        QCoreApplication::processEvents();
    }

private slots:
    // Puts back the process-wide settings as well as the members, because a test that fails
    // halfway returns before its own clean-up. Each test then begins without a plugin, outside the
    // browser and at scale 1.
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        // Must equal the id in planet_state(), which the request bodies are compared with.
        Game::instance().planet_id = PLANET;
        Overlay::instance().reset();
        PushPlugin::set_instance(nullptr);
        Platform::set_page_origin_for_tests(QString(), false);
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        server = std::make_unique<ScriptedServer>();
        // The API has to point to the new server before a screen exists that might send something.
        QVERIFY(TestEnv::serve_api(*server));
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window goes first and takes the screen with it, while the plugin and the server are
        // still alive.
        TestEnv::close_window(window);
        // Unregistered before it is destroyed, so nobody can reach a dead plugin through the
        // instance.
        PushPlugin::set_instance(nullptr);
        push.reset();
        server.reset();
        // The browser test's opener refers to a local variable of that test, so it must not stay
        // set once the test is over.
        Platform::set_url_opener({});
    }

    // ---- vacation ---------------------------------------------------------------

    void starting_vacation_asks_and_declining_sends_nothing()
    {
        // The reply is a full planet state with the vacation running. The button below changes
        // from this reply alone; the test applies no second state.
        server->route("POST", SettingsScreen::vacation_path(), {200, json::dump(planet_state(true))});
        show_with(planet_state(false));
        // Created after the screen is shown, so only toasts caused by the presses are counted.
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        auto* button = find<Ui::Button>("vacation_button");
        QCOMPARE(button->text(), QStringLiteral("Urlaubsmodus starten"));
        QVERIFY(button->button_style() == Ui::PRIMARY_BUTTON);

        button->click();
        QVERIFY(Overlay::instance().has_sheet());
        answer(QStringLiteral("Abbrechen"));
        // Lets a request that was wrongly sent reach the server first; checked at once, the empty
        // list would prove nothing.
        QVERIFY(TestEnv::settle());
        QVERIFY(posts(*server, SettingsScreen::vacation_path()).isEmpty());

        find<QAbstractButton>("vacation_button")->click();
        QVERIFY(Overlay::instance().has_sheet());
        answer(QStringLiteral("Starten"));
        // Polls while the event loop runs, since the order travels over the network and arrives
        // later.
        QTRY_COMPARE(posts(*server, SettingsScreen::vacation_path()).size(), 1);
        same_json(json::parse(posts(*server, SettingsScreen::vacation_path())[0].body),
                  Json{{"enable", true}, {"planetId", PLANET}});
        // The button is looked up again after the reply, as the new state may have rebuilt it.
        QTRY_COMPARE(find<Ui::Button>("vacation_button")->text(), QStringLiteral("Urlaubsmodus beenden"));
        QVERIFY(find<Ui::Button>("vacation_button")->button_style() == Ui::SECONDARY_BUTTON);
        QVERIFY(find<QAbstractButton>("vacation_button")->isEnabled());
        // One toast in all: declining the question earlier gave none.
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Gute Erholung, Gouverneur!"));
    }

    // The mirror of the test above: the state has the vacation running, the reply has it ended,
    // and no sheet may open in between.
    void ending_vacation_sends_at_once_without_a_question()
    {
        server->route("POST", SettingsScreen::vacation_path(), {200, json::dump(planet_state(false))});
        show_with(planet_state(true));
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        find<QAbstractButton>("vacation_button")->click();
        QVERIFY(!Overlay::instance().has_sheet());
        // Pressed again while the order is on its way: still one order.
        find<QAbstractButton>("vacation_button")->click();
        QTRY_COMPARE(posts(*server, SettingsScreen::vacation_path()).size(), 1);
        same_json(json::parse(posts(*server, SettingsScreen::vacation_path())[0].body),
                  Json{{"enable", false}, {"planetId", PLANET}});
        QTRY_COMPARE(find<Ui::Button>("vacation_button")->text(), QStringLiteral("Urlaubsmodus starten"));
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Urlaubsmodus beendet"));
        // The wait above stops at the first order seen. Counting again after the reply catches a
        // second one that came later.
        QCOMPARE(posts(*server, SettingsScreen::vacation_path()).size(), 1);
    }

    // ---- notifications ------------------------------------------------------------

    void without_a_push_plugin_there_is_no_notification_section()
    {
        show_with(planet_state());
        // The other sections must be there, or the missing push widgets could simply mean that
        // nothing was built.
        QVERIFY(find("vacation_panel"));
        QVERIFY(find("feedback_panel"));
        QVERIFY(!find("push_panel"));
        QVERIFY(!find("push_status"));
        QVERIFY(!find("push_button"));
        // The heading may have no object name, so the labels are searched by their text as well.
        for (const QLabel* label : screen->findChildren<QLabel*>())
            QVERIFY2(!label->text().contains(QStringLiteral("Benachrichtigungen")), qPrintable(label->text()));
    }

    // The three cases a player can meet. The button depends on the permission alone, the status on
    // both: only permission together with a token counts as active.
    void push_status_and_button_follow_permission_and_token_data()
    {
        QTest::addColumn<bool>("permitted");
        QTest::addColumn<QString>("token");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("good");
        QTest::addColumn<QString>("button");
        const QString allow = QStringLiteral("Benachrichtigungen erlauben");
        const QString test = QStringLiteral("Test-Benachrichtigung (kommt in 15 s – App solange schließen)");
        QTest::newRow("not allowed") << false << QString() << "Status: nicht erlaubt – bitte erlauben" << false << allow;
        QTest::newRow("allowed, no token yet") << true << QString() << "Status: wird eingerichtet …" << false << test;
        QTest::newRow("allowed with a token") << true << "tok-1" << "Status: aktiv" << true << test;
    }
    void push_status_and_button_follow_permission_and_token()
    {
        QFETCH(bool, permitted);
        QFETCH(QString, token);
        QFETCH(QString, status);
        QFETCH(bool, good);
        QFETCH(QString, button);
        push = std::make_unique<FakePush>();
        push->permitted = permitted;
        // Plugin and token are set before the screen is built, because the first build already
        // shows the status.
        PushPlugin::set_instance(push.get());
        Game::instance().push_token = token;
        show_with(planet_state());
        QVERIFY(find("push_panel"));
        QCOMPARE(text_of("push_status"), status);
        QCOMPARE(find<Ui::Label>("push_status")->colour(), good ? Ui::GOOD : Ui::WARN);
        QCOMPARE(find<QAbstractButton>("push_button")->text(), button);
        // Once permission is given, the button carries the long test text and uses font size 20;
        // the shorter request for permission keeps the plain secondary style.
        QVERIFY(find<Ui::Button>("push_button")->button_style() ==
                (permitted ? Ui::SECONDARY_BUTTON.with_font_size(20) : Ui::SECONDARY_BUTTON));
    }

    // Follows the whole path: the press asks the plugin, the answer comes later through the
    // signal, and the screen must notice without a new planet state.
    void allowing_asks_the_plugin_and_the_arriving_token_turns_the_status_active()
    {
        push = std::make_unique<FakePush>();
        PushPlugin::set_instance(push.get());
        show_with(planet_state());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        find<QAbstractButton>("push_button")->click();
        // One press asks for the permission and for the token, each exactly once. The fake answers
        // neither, so the hint toast appears regardless of the outcome.
        QCOMPARE(push->permission_asks, 1);
        QCOMPARE(push->token_asks, 1);
        QCOMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(),
                 QStringLiteral("Falls keine Abfrage erscheint: Android-Einstellungen › Apps › Quelvarn › Benachrichtigungen"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("info"));

        // The player allows, the platform delivers a token later.
        push->permitted = true;
        emit push->token_received(QStringLiteral("tok-9"));
        QTRY_COMPARE(text_of("push_status"), QStringLiteral("Status: aktiv"));
        QCOMPARE(find<Ui::Label>("push_status")->colour(), Ui::GOOD);
        // The token must also reach the server, and only once.
        QTRY_COMPARE(posts(*server, QStringLiteral("/api/push/register")).size(), 1);
    }

    // On success the client shows its own text as information; on a refusal it shows the server's
    // message as an error.
    void the_test_notification_toasts_the_answer_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("kind");
        QTest::newRow("sent") << 200 << "Jetzt die App schließen oder wechseln …" << "info";
        QTest::newRow("refused") << 409 << "Kein Gerät angemeldet." << "error";
    }
    void the_test_notification_toasts_the_answer()
    {
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(QString, kind);
        // The 409 reply carries the very message that the data row expects in the toast.
        server->route("POST", SettingsScreen::push_test_path(),
                      {status, status == 200 ? QByteArray(R"({"queued":true})")
                                             : QByteArray(R"({"message":"Kein Gerät angemeldet."})")});
        push = std::make_unique<FakePush>();
        push->permitted = true;
        PushPlugin::set_instance(push.get());
        Game::instance().push_token = QStringLiteral("tok-1");
        show_with(planet_state());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        find<QAbstractButton>("push_button")->click();
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(toasts[0][1].toString(), kind);
        QCOMPARE(posts(*server, SettingsScreen::push_test_path()).size(), 1);
        // The request still has a body: an empty object and not an empty string.
        same_json(json::parse(posts(*server, SettingsScreen::push_test_path())[0].body), Json::object());
    }

    // ---- account ------------------------------------------------------------------

    void the_server_line_drops_only_a_leading_https_data()
    {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("shown");
        QTest::newRow("https") << "https://spiel.quelvarn.de" << "spiel.quelvarn.de";
        QTest::newRow("plain http keeps its scheme") << "http://127.0.0.1:47615" << "http://127.0.0.1:47615";
        QTest::newRow("https further on stays") << "http://proxy.test/https://x" << "http://proxy.test/https://x";
    }
    void the_server_line_drops_only_a_leading_https()
    {
        QFETCH(QString, base);
        QFETCH(QString, shown);
        // Replaces the address that init() set, before the build that writes it into the two
        // lines.
        Api::instance().base_url = base;
        show_with(planet_state());
        QCOMPARE(text_of("version_line"), QStringLiteral("Quelvarn 1.3.1 (App) · Server: ") + shown);
        // This line keeps the full address with its scheme, unlike the server line above it.
        QCOMPARE(text_of("browser_line"), QStringLiteral("Du kannst auch im Browser spielen: %1/spielen/").arg(base));
        QVERIFY(!find("app_download"));
    }

    // A fraction is written with a decimal comma, so 1.5 becomes 1,5. Without a speed the pace
    // falls back to 1.
    void the_account_line_names_governor_universe_and_pace_data()
    {
        QTest::addColumn<Json>("speed");
        QTest::addColumn<QString>("pace");
        QTest::newRow("whole") << Json(2) << "×2";
        QTest::newRow("fraction") << Json(1.5) << "×1,5";
        QTest::newRow("missing") << Json(nullptr) << "×1";
    }
    void the_account_line_names_governor_universe_and_pace()
    {
        QFETCH(Json, speed);
        QFETCH(QString, pace);
        Json state = planet_state();
        // A name with markup in it must appear letter by letter, which the plain text format at
        // the end ensures.
        state["player"]["name"] = "<b>Ilse</b>";
        // Removes the key altogether, which is not the same as sending a null.
        if (speed.is_null())
            state["universe"].erase("speed");
        else
            state["universe"]["speed"] = speed;
        show_with(state);
        QCOMPARE(text_of("account_line"),
                 QStringLiteral("Spieler: <b>Ilse</b> · Universum: Andromeda (Tempo %1)").arg(pace));
        QCOMPARE(find<QLabel>("account_line")->textFormat(), Qt::PlainText);
    }

    void the_browser_build_offers_the_app_instead()
    {
        QUrl opened;
        // Records the address instead of opening it, so the click can be checked without starting
        // a browser.
        Platform::set_url_opener([&opened](const QUrl& url) { opened = url; });
        Platform::set_page_origin_for_tests(QStringLiteral("https://spiel.quelvarn.de"), true);
        Api::instance().base_url = QStringLiteral("https://spiel.quelvarn.de");
        show_with(planet_state());
        // Put back right after the build and before the first check, so a failed check cannot
        // leave the browser setting behind.
        Platform::set_page_origin_for_tests(QString(), false);
        QCOMPARE(text_of("version_line"), QStringLiteral("Quelvarn 1.3.1 (Browser) · Server: spiel.quelvarn.de"));
        QVERIFY(!find("browser_line"));
        auto* download = find<QAbstractButton>("app_download");
        QVERIFY(download);
        QCOMPARE(download->text(), QStringLiteral("Android-App herunterladen"));
        download->click();
        QCOMPARE(opened, QUrl(QStringLiteral("https://spiel.quelvarn.de/download/quelvarn.apk")));
    }

    // ---- feedback -----------------------------------------------------------------

    void feedback_keeps_the_kind_and_empties_the_text_only_when_taken_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("text_after");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("kind");
        const QString typed = QStringLiteral("  Mehr Monde, bitte!\n");
        QTest::newRow("taken") << 200 << QString() << "Danke für dein Feedback!" << "good";
        QTest::newRow("refused") << 400 << typed << "Der Text ist zu lang." << "error";
        QTest::newRow("server down") << 503 << typed << "Wartung" << "error";
    }
    void feedback_keeps_the_kind_and_empties_the_text_only_when_taken()
    {
        QFETCH(int, status);
        QFETCH(QString, text_after);
        QFETCH(QString, toast);
        QFETCH(QString, kind);
        // On failure the server's message is the expected toast itself, so the row proves that the
        // message is passed on as it came.
        ScriptedServer::Reply reply{status, status == 200 ? QByteArray(R"({"received":true})")
                                                          : json::dump(Json{{"message", toast.toStdString()}})};
        // Holding the reply back keeps the request on its way long enough to test the second press
        // and the disabled button. It must be set before the reply is handed to the route.
        reply.hold = true;
        server->route("POST", SettingsScreen::feedback_path(), reply);
        show_with(planet_state());
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        auto* kinds = find<QComboBox>("feedback_kind");
        QCOMPARE(kinds->count(), 2);
        QCOMPARE(kinds->itemText(0), QStringLiteral("Fehler (Bug)"));
        QCOMPARE(kinds->itemText(1), QStringLiteral("Idee / Wunsch"));
        QCOMPARE(kinds->currentIndex(), 0);
        // Not the default kind, so its survival at the end shows that it was kept and not set back
        // to the first.
        kinds->setCurrentIndex(1);
        feedback_field()->setPlainText(QStringLiteral("  Mehr Monde, bitte!\n"));

        auto* send = find<QAbstractButton>("feedback_send");
        QCOMPARE(send->text(), QStringLiteral("Absenden"));
        send->click();
        // A second press while it is on its way sends nothing more.
        send->click();
        // Waits until the request has reached the server; there is nothing to release before that.
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(!send->isEnabled());
        server->release(0);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(toasts[0][1].toString(), kind);
        QCOMPARE(posts(*server, SettingsScreen::feedback_path()).size(), 1);
        const Json body = json::parse(posts(*server, SettingsScreen::feedback_path())[0].body);
        // The second entry of the list goes out as "idea"; the wire name does not depend on the
        // label shown.
        QCOMPARE(json::str(body, "kind"), QStringLiteral("idea"));
        // The text is trimmed for sending only. The field keeps what was typed, as the failing
        // rows show.
        QCOMPARE(json::str(body, "text"), QStringLiteral("Mehr Monde, bitte!"));

        QCOMPARE(feedback_field()->toPlainText(), text_after);
        // The screen's own copy must agree with the field, because a rebuild fills the field from
        // what the screen remembers.
        QCOMPARE(screen->feedback_text(), text_after);
        QCOMPARE(find<QComboBox>("feedback_kind")->currentIndex(), 1);
        // Enabled again after failures too, so the player can send the kept text once more.
        QVERIFY(find<QAbstractButton>("feedback_send")->isEnabled());
    }

    // Blanks alone are trimmed to nothing, yet the request still goes out. The kind was not
    // touched, so it is the first entry, "bug".
    void an_empty_feedback_is_sent_as_an_empty_text()
    {
        server->route("POST", SettingsScreen::feedback_path(), {200, "{}"});
        show_with(planet_state());
        feedback_field()->setPlainText(QStringLiteral("   "));
        find<QAbstractButton>("feedback_send")->click();
        QTRY_COMPARE(posts(*server, SettingsScreen::feedback_path()).size(), 1);
        const Json body = json::parse(posts(*server, SettingsScreen::feedback_path())[0].body);
        QCOMPARE(json::str(body, "kind"), QStringLiteral("bug"));
        // The text must be sent as a string, not as a null.
        QVERIFY(body["text"].is_string());
        QCOMPARE(json::str(body, "text"), QString());
    }

    // The snapshot mixes two sources: planet, levels, research and units go out as the state gave
    // them, while the stocks are reckoned for the moment of sending.
    void the_snapshot_is_taken_when_sent()
    {
        server->route("POST", SettingsScreen::feedback_path(), {200, "{}"});
        const Json state = planet_state();
        show_with(state);
        // An hour after the state arrived the stock has grown by the hour's ore.
        TestEnv::set_now(TestEnv::now() + 3600);
        find<QAbstractButton>("feedback_send")->click();
        QTRY_COMPARE(posts(*server, SettingsScreen::feedback_path()).size(), 1);
        const Json snapshot = json::obj(json::parse(posts(*server, SettingsScreen::feedback_path())[0].body), "snapshot");
        // The order of the keys is part of the check.
        QCOMPARE(keys_of(snapshot), QStringList({"planet", "levels", "research", "units", "resources", "version", "os",
                                                 "screen"}));
        same_json(snapshot["planet"], state["planet"]);
        same_json(snapshot["levels"], state["levels"]);
        same_json(snapshot["research"], state["research"]);
        same_json(snapshot["units"], state["units"]);
        // 1000 ore at the start plus one hour at 3600 an hour gives 4600. A snapshot kept from the
        // build would still say 1000.
        QCOMPARE(json::num(json::obj(snapshot, "resources"), "ore"), 1000.0 + 3600.0);
        // Silicon has no production, so it stays at 500 however far the clock moves.
        QCOMPARE(json::num(json::obj(snapshot, "resources"), "silicon"), 500.0);
        QCOMPARE(json::str(snapshot, "version"), QStringLiteral("1.3.1"));
        // Only the start is compared; what follows the platform's name may differ between
        // machines.
        QVERIFY(json::str(snapshot, "os").startsWith(Platform::name()));
        QCOMPARE(json::str(snapshot, "screen"), QStringLiteral("720x1280"));
    }

    // Two different demands: a new state must keep the very same field, while a new scale may
    // replace it as long as text and kind carry over.
    void typed_feedback_survives_new_states_and_a_new_scale()
    {
        show_with(planet_state());
        QPlainTextEdit* field = feedback_field();
        field->setFocus();
        // Real key presses need the focus and go in at the cursor, so a state that disturbed
        // either would garble the text.
        QTest::keyClicks(field, QStringLiteral("Die Flotte"));
        find<QComboBox>("feedback_kind")->setCurrentIndex(1);

        // The state ticks while the player types: the same field, its cursor and focus stay.
        for (int round = 1; round <= 3; ++round) {
            // The second round switches the vacation on and the third switches it off again, so
            // the screen has something to change around the field and does not merely receive the
            // same state.
            Game::instance()._apply(planet_state(round == 2, 1000 + round));
            QCOMPARE(feedback_field(), field);
            QTest::keyClicks(field, QStringLiteral(" %1").arg(round));
        }
        QCOMPARE(field->toPlainText(), QStringLiteral("Die Flotte 1 2 3"));
        // The cursor still stands behind the last typed character. Had a state set it back to the
        // start, the digits would have landed in front.
        QCOMPARE(field->textCursor().position(), field->toPlainText().size());
        QVERIFY(field->hasFocus());
        // Shows that the states did reach the screen: after the third one no vacation is running.
        QCOMPARE(find<Ui::Button>("vacation_button")->text(), QStringLiteral("Urlaubsmodus starten"));

        // A new scale builds everything anew, from what was typed and chosen.
        Ui::scale = 0.75;
        // From here on the old pointer is not used again; the field is looked up afresh because
        // this build may have made a new one.
        emit Game::instance().layout_changed();
        QVERIFY(feedback_field());
        QCOMPARE(feedback_field()->toPlainText(), QStringLiteral("Die Flotte 1 2 3"));
        QCOMPARE(find<QComboBox>("feedback_kind")->currentIndex(), 1);
    }
};

QTEST_MAIN(SettingsTest)
#include "settings_test.moc"
