/*
 * Runs a Root widget against a scripted local server and checks which top view it shows after
 * start, failure, expiry, logout, pause and back. The networked cases save a token and script
 * their routes before begin(), then wait with the QTRY macros, because answers arrive only while
 * the event loop runs. Animation time is stepped by hand through frames(). Api, Game and Overlay
 * are singletons shared by the cases, so init() and cleanup() have to reset them around each one.
 * The layout cases check the arithmetic of LayoutSteps and Ui instead.
 */
#include "app/layout_steps.h"
#include "app/loading_view.h"
#include "app/root.h"
#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/shell/shell.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLayout>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The routing case swaps the id by replacing the exact text "id":7, so that spelling, without a
// space, has to stay.
const QByteArray PLANET_7 =
    R"({"serverTime":"2027-01-15T08:00:00Z","planet":{"id":7,"name":"Heimat","coords":"1:2:3"},
        "resources":{"ore":100,"silicon":50,"helium":0}})";

// The players text goes into the JSON as it stands, so a caller can pass an array or, as one
// routing row does, a bare string to try a wrong type.
QByteArray me(const QByteArray& players, bool admin = false)
{
    return R"({"serverTime":"2027-01-15T08:00:00Z","user":{"isAdmin":)" + QByteArray(admin ? "true" : "false") +
           R"(},"players":)" + players + "}";
}
} // namespace

class RootTest : public QObject {
    Q_OBJECT
    ScriptedServer* server = nullptr;
    // Has no parent: cleanup() deletes it by hand, ahead of the server it talks to.
    Root* root = nullptr;

    // The default of 30 steps at 0.02 s makes 0.6 s of animation time. It is declared outside the
    // private slots, so Qt Test does not run it as a case.
    void frames(int n = 30)
    {
        for (int i = 0; i < n; ++i)
            FrameClock::instance().advance(0.02);
    }

private slots:
    // Qt Test calls this before every case and every data row, so rows share neither server nor
    // Root.
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        server = new ScriptedServer(this);
        QVERIFY(server->listen());
        Api::instance().base_url = server->origin();
        Api::instance().ws_url = server->ws_origin() + "/ws";
        // Built last, so that anything Root reads from Api or Game already belongs to this case.
        root = new Root;
        root->resize(540, 960);
        root->show();
    }
    void cleanup()
    {
        // The overlay outlives the case, so its sheets are closed and its host is dropped while
        // the widgets of root still exist.
        Overlay::instance().close_all();
        Overlay::instance().set_host(nullptr);
        delete root;
        root = nullptr;
        Game::instance().reset();
        Api::instance().stop_live();
        delete server;
    }

    // In all four rows the content is the width less both pads and 28 units: 1000 - 2 * 120 - 28 =
    // 732, and 2400 - 2 * 200 - 28 = 1972. The landscape sheet pad leaves 1000 units for the
    // sheet: (2400 - 1000) / 2 = 700. In portrait it equals the normal pad.
    void layout_steps_data()
    {
        QTest::addColumn<double>("width");
        QTest::addColumn<bool>("landscape");
        QTest::addColumn<double>("pad");
        QTest::addColumn<double>("content");
        QTest::addColumn<double>("sheet_pad");
        QTest::addColumn<int>("columns");
        QTest::newRow("portrait 600") << 600.0 << false << 0.0 << 572.0 << 0.0 << 1;
        QTest::newRow("portrait 1000") << 1000.0 << false << 120.0 << 732.0 << 120.0 << 1;
        QTest::newRow("landscape 1200") << 1200.0 << true << 0.0 << 1172.0 << 100.0 << 2;
        QTest::newRow("landscape 2400") << 2400.0 << true << 200.0 << 1972.0 << 700.0 << 4;
    }
    void layout_steps()
    {
        QFETCH(double, width);
        QFETCH(bool, landscape);
        const LayoutSteps s = LayoutSteps::compute(width, landscape);
        QTEST(s.pad, "pad");
        QTEST(s.content_width, "content");
        QTEST(s.sheet_pad, "sheet_pad");
        // Ui::columns() takes the available width from this global, not as an argument, so it must
        // be set before the column check.
        Ui::content_width = s.content_width;
        QTEST(Ui::columns(LayoutSteps::COLUMN_MIN), "columns");
    }

    void orientation_and_scale()
    {
        // Landscape begins above a ratio of 1.05, with the limit itself still portrait: 1050 /
        // 1000 is not enough, 1051 / 1000 is.
        QVERIFY(!LayoutSteps::is_landscape(1050, 1000));
        QVERIFY(LayoutSteps::is_landscape(1051, 1000));
        // The reference size is 720 x 1280 in portrait: 540 / 720 and 960 / 1280 both give 0.75.
        // In landscape the height is measured against 1280 and the result shrunk by WIDE_SCALE.
        QCOMPARE(LayoutSteps::scale_for(540, 960), 0.75);
        QCOMPARE(LayoutSteps::scale_for(720, 1280), 1.0);
        QCOMPARE(LayoutSteps::scale_for(1920, 1080), 1080.0 / 1280.0 * LayoutSteps::WIDE_SCALE);
    }

    void layout_changed_only_when_the_column_count_changes()
    {
        // Created after init() has shown the window, so the spy counts only what the two resizes
        // below cause.
        QSignalSpy spy(&Game::instance(), &Game::layout_changed);
        root->resize(600, 1066);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 0);
        QVERIFY(!Ui::wide);
        root->resize(1920, 1080);
        QCoreApplication::processEvents();
        QCOMPARE(spy.count(), 1);
        QVERIFY(Ui::wide);
        // 1080 / 1280 * 0.8 is 0.675, so 1920 pixels are about 2844 units and the inset checked
        // below is about 922 on each side.
        QCOMPARE(Ui::scale, 1080.0 / 1280.0 * 0.8);
        QCOMPARE(Ui::columns(420), 4);
        // The overlay keeps sheets at most 1000 units wide.
        const double width_units = 1920 / Ui::scale;
        QCOMPARE(Overlay::instance().inset_left(), (width_units - 1000) / 2);
    }

    void no_token_shows_login()
    {
        // Without a saved token the login view must be there as soon as begin() returns, with no
        // request sent to find that out.
        root->begin();
        QCOMPARE(root->current_name(), QString("login"));
        QCOMPARE(server->requests.size(), 0);
    }

    // An empty planet_path marks rows that must end at the universe list; for them the planet
    // checks are skipped. A player counts as usable only if its universe is running and it has a
    // home planet.
    void routing_data()
    {
        QTest::addColumn<QByteArray>("players");
        QTest::addColumn<QString>("view");
        QTest::addColumn<QString>("planet_path");
        QTest::addColumn<qint64>("planet");
        QTest::newRow("only ended") << QByteArray(R"([{"universeStatus":"ended","homePlanetId":5}])")
                                    << "universes" << "" << qint64(0);
        QTest::newRow("none") << QByteArray("[]") << "universes" << "" << qint64(0);
        QTest::newRow("players not an array") << QByteArray(R"("x")") << "universes" << "" << qint64(0);
        // Entry one has no home and entry two has ended, so planet 7 is taken; planet 9 is usable
        // too but comes later and must not be requested.
        QTest::newRow("null home skipped, first usable wins")
            << QByteArray(R"([{"universeStatus":"running","homePlanetId":null},
                              {"universeStatus":"ended","homePlanetId":3},
                              {"universeStatus":"running","homePlanetId":7},
                              {"universeStatus":"running","homePlanetId":9}])")
            << "shell" << "/api/planets/7" << qint64(7);
        // An id beyond 32 bits must not wrap round to another planet (here: 7).
        QTest::newRow("id beyond 32 bits")
            << QByteArray(R"([{"universeStatus":"running","homePlanetId":4294967303}])")
            << "shell" << "/api/planets/4294967303" << qint64(4294967303);
    }
    void routing()
    {
        QFETCH(QByteArray, players);
        QFETCH(QString, view);
        QFETCH(QString, planet_path);
        QFETCH(qint64, planet);
        Api::instance().save_token("tok");
        server->route("GET", "/api/me", {200, me(players, true)});
        // Answered in every row, so an id wrongly cut down to 7 would load without an error and be
        // caught by the path count and planet_id below.
        server->route("GET", "/api/planets/7", {200, PLANET_7});
        if (!planet_path.isEmpty())
            server->route("GET", planet_path,
                          {200, QByteArray(PLANET_7).replace(R"("id":7)", R"("id":)" + QByteArray::number(planet))});
        server->route("GET", "/api/universes", {200, R"({"universes":[]})"});
        root->begin();
        // Checked before the event loop has run again, so no answer can have replaced the loading
        // view yet.
        QCOMPARE(root->current_name(), QString("loading"));
        QCOMPARE(root->loading_text(), QString("Verbinde mit dem Quelvarn …"));
        QTRY_COMPARE(root->current_name(), view);
        QVERIFY(Game::instance().is_admin);
        if (!planet_path.isEmpty()) {
            QCOMPARE(server->count("GET", planet_path), 1);
            QCOMPARE(server->count("GET", "/api/planets/9"), 0);
            QCOMPARE(Game::instance().planet_id, planet);
        }
    }

    void replaced_view_fades_out_and_goes()
    {
        Api::instance().save_token("tok");
        server->route("GET", "/api/me", {200, me("[]")});
        server->route("GET", "/api/universes", {200, R"({"universes":[]})"});
        root->begin();
        QTRY_COMPARE(root->current_name(), QString("universes"));
        QCOMPARE(root->findChildren<LoadingView*>().size(), 1);
        // The fade has to last longer than these 0.1 s and be over after the six further frames,
        // at 0.22 s in total.
        frames(5); // 0.1 s: still fading
        QVERIFY(root->findChildren<LoadingView*>().first()->isVisible());
        frames(6);
        // Faded out: hidden at once, not shown opaque until it is deleted.
        QVERIFY(!root->findChildren<LoadingView*>().first()->isVisible());
        // Qt carries out deleteLater() only from the event loop or when the deferred deletes are
        // sent explicitly, as here. Until then the hidden view is still found as a child.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(root->findChildren<LoadingView*>().size(), 0);
        QVERIFY(root->current()->isVisible());
    }

    void failing_me_offers_a_retry()
    {
        Api::instance().save_token("tok");
        server->route("GET", "/api/me", {500, R"({"message":"Wartungsarbeiten"})"});
        root->begin();
        QTRY_COMPARE(root->loading_text(), QString("Wartungsarbeiten"));
        auto* loading = qobject_cast<LoadingView*>(root->current());
        QVERIFY(loading && loading->has_retry());
        QCOMPARE(server->count("GET", "/api/me"), 1);
        frames(); // nothing is retried without the player
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", "/api/me"), 1);

        // Scripts a good answer only now, after the count has shown that the failure led to a
        // single request.
        server->route("GET", "/api/me", {200, me("[]")});
        server->route("GET", "/api/universes", {200, R"({"universes":[]})"});
        // The button is found by its visible text, so a change to that wording has to be made here
        // too.
        QAbstractButton* again = nullptr;
        for (auto* b : loading->findChildren<QAbstractButton*>())
            if (b->text() == "Erneut versuchen")
                again = b;
        QVERIFY(again);
        again->click();
        QTRY_COMPARE(root->current_name(), QString("universes"));
        QCOMPARE(server->count("GET", "/api/me"), 2);
    }

    void expired_token_returns_to_login()
    {
        Api::instance().save_token("tok");
        server->route("GET", "/api/me", {401, R"({"message":"Sitzung abgelaufen"})"});
        // The view the expiry brings stays; the refused request does not build a second one.
        QPointer<TopView> first_login;
        // Qt calls directly connected slots in the order of connection, so slots Root connected in
        // its constructor run before this one. The single shot keeps a second expiry from
        // overwriting the view noted first.
        connect(&Api::instance(), &Api::session_expired, this, [&] { first_login = root->current(); },
                Qt::SingleShotConnection);
        root->begin();
        QTRY_COMPARE(root->current_name(), QString("login"));
        QCOMPARE(Api::instance().token, QString());
        // QPointer turns null when its view is deleted, so this proves the first login view is
        // still alive, and the next line that it is still the current one.
        QVERIFY(first_login);
        QCOMPARE(root->current(), first_login.data());
    }

    void planet_that_cannot_be_loaded_offers_a_retry()
    {
        Api::instance().save_token("tok");
        server->route("GET", "/api/me", {200, me(R"([{"universeStatus":"running","homePlanetId":7}])")});
        server->route("GET", "/api/planets/7", {500, R"({"message":"Kaputt"})"});
        root->begin();
        QTRY_COMPARE(root->loading_text(), QString("Der Planet konnte nicht geladen werden."));
        auto* loading = qobject_cast<LoadingView*>(root->current());
        QVERIFY(loading && loading->has_retry());
        // Nothing runs behind the failure view: no live channel, no refreshes.
        QVERIFY(!Api::instance().live_wanted());
        QCOMPARE(Game::instance().planet_id, 0);
        QTRY_COMPARE(server->ws_clients(), 0);
        // If a live connection were still open, this event could set off a refresh; the count of
        // one below shows that none followed.
        server->ws_send(R"({"type":"building"})");
        frames();
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", "/api/planets/7"), 1);

        server->route("GET", "/api/planets/7", {200, PLANET_7});
        QAbstractButton* again = nullptr;
        for (auto* b : loading->findChildren<QAbstractButton*>())
            if (b->text() == "Erneut versuchen")
                again = b;
        QVERIFY(again);
        again->click();
        QTRY_COMPARE(root->current_name(), QString("shell"));
        // The retry has to bring back the live channel as well as the shell.
        QVERIFY(Api::instance().live_wanted());
        QTRY_COMPARE(server->ws_clients(), 1);
    }

    void loading_view_shows_every_line_of_a_long_message_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        const QString long_text = QStringLiteral(
            "Der Server wird gerade gewartet. Die Flotten, Bauaufträge und Forschungen laufen weiter; "
            "bitte versuche es in einigen Minuten noch einmal.");
        // The text is pasted into the JSON without escaping, which works as long as it has no
        // quotes or backslashes.
        QTest::newRow("server message") << QByteArray(R"({"message":")" + long_text.toUtf8() + R"("})")
                                        << long_text;
        QTest::newRow("unknown error") << QByteArray("{}") << tr_key("ERR_UNKNOWN");
    }
    void loading_view_shows_every_line_of_a_long_message()
    {
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        Api::instance().save_token("tok");
        server->route("GET", "/api/me", {500, body});
        root->begin();
        QTRY_COMPARE(root->loading_text(), text);
        QLabel* label = nullptr;
        for (QLabel* l : root->current()->findChildren<QLabel*>())
            if (l->text() == text)
                label = l;
        QVERIFY(label);
        // Carries out any pending layout now, so that the label's width and height below are the
        // final ones.
        root->current()->layout()->activate();
        // The text wraps at this width, so there is a last line to lose.
        QVERIFY(label->heightForWidth(label->width()) > QFontMetrics(label->font()).height());
        QVERIFY2(label->height() >= label->heightForWidth(label->width()),
                 qPrintable(QStringLiteral("%1 < %2 at width %3")
                                .arg(label->height())
                                .arg(label->heightForWidth(label->width()))
                                .arg(label->width())));
    }

    void logout_clears_the_token_even_when_the_server_fails()
    {
        Api::instance().save_token("tok");
        server->route("GET", "/api/me", {200, me(R"([{"universeStatus":"running","homePlanetId":7}])")});
        server->route("GET", "/api/planets/7", {200, PLANET_7});
        server->route("POST", "/api/auth/logout", {500, "{}"});
        root->begin();
        QTRY_COMPARE(root->current_name(), QString("shell"));
        Game::instance().push_token = "push-1";
        auto* shell = qobject_cast<Shell*>(root->current());
        QVERIFY(shell);
        // Emitted directly in place of a click, so the case depends only on how Root answers the
        // signal.
        emit shell->logout_requested();
        QTRY_COMPARE(root->current_name(), QString("login"));
        QCOMPARE(Api::instance().token, QString());
        QCOMPARE(Game::instance().push_token, QString());
        QVERIFY(!Game::instance().has_state());
        // The logout must be the last request and still carry the push token, although the token
        // is empty in Game by now. It therefore has to go into the body before the state is
        // cleared.
        const auto& post = server->requests.last();
        QCOMPARE(post.path, QString("/api/auth/logout"));
        QCOMPARE(post.body, QByteArray(R"({"pushToken":"push-1"})"));
    }

    void pause_and_resume_with_a_running_game()
    {
        Api::instance().save_token("tok");
        server->route("GET", "/api/me", {200, me(R"([{"universeStatus":"running","homePlanetId":7}])")});
        server->route("GET", "/api/planets/7", {200, PLANET_7});
        root->begin();
        QTRY_COMPARE(root->current_name(), QString("shell"));
        QVERIFY(Api::instance().live_wanted());
        root->on_pause();
        QVERIFY(!Api::instance().live_wanted());
        root->on_resume();
        QVERIFY(Api::instance().live_wanted());
        // One load comes from begin() and the second from on_resume(), which fetches the planet
        // again for changes missed during the pause.
        QTRY_COMPARE(server->count("GET", "/api/planets/7"), 2);
    }

    void back_closes_only_the_upper_sheet()
    {
        root->begin();
        Overlay& overlay = Overlay::instance();
        overlay.sheet("Eins", new QWidget);
        overlay.sheet("Zwei", new QWidget);
        // Two short steps let the sheets begin to open; the count must already include both.
        frames(2);
        QCOMPARE(overlay.sheet_count(), 2);
        root->on_back();
        QCOMPARE(overlay.sheet_count(), 1);
        root->on_back();
        QCOMPARE(overlay.sheet_count(), 0);
        root->on_back(); // nothing open, the login view offers no back: no change
        QCOMPARE(root->current_name(), QString("login"));
    }
};

// Root is a widget, so this main has to create a QApplication.
QTEST_MAIN(RootTest)
#include "root_test.moc"
