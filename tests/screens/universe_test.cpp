// The universe selection against a scripted server: the universe panels and
// their lines, the podiums, joining, and what the view does with failures
// and hostile records.

#include "base/json.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/entry/universe.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/ui.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QtTest>

namespace {
// The server's clock in every answer: 2027-01-15T08:00:00Z.
const QByteArray SERVER_TIME = "2027-01-15T08:00:00Z";
// The same instant as SERVER_TIME in seconds since 1970, for the tests that pass the time to a
// function directly. The two must be changed together, and the end dates in the rows of
// days_part_data are reckoned from this instant.
const double SERVER_NOW = 1'800'000'000.0;

// The list is pasted in as raw JSON, so it has to be a complete array text. That lets tests put
// numbers, null or strings where records belong.
QByteArray universes(const QByteArray& list)
{
    return R"({"serverTime":")" + SERVER_TIME + R"(","universes":)" + list + "}";
}
QByteArray seasons(const QByteArray& list)
{
    return R"({"serverTime":")" + SERVER_TIME + R"(","seasons":)" + list + "}";
}

// Universe 3 is already joined and has an end, while 4 is not joined, has no end and has a
// fractional speed. Tests rely on this pairing: a click on 3 enters directly, a click on 4 sends a
// join. Each record leaves out the flag that the other one sets, so an absent flag is covered too.
const QByteArray TWO_UNIVERSES = R"([
    {"id":3,"name":"Andara","isTest":true,"endsAt":"2027-01-16T20:00:00Z","speed":2,"playerCount":5,"joined":true},
    {"id":4,"name":"Borvik","inviteOnly":true,"endsAt":null,"speed":1.5,"playerCount":12,"joined":false}])";
} // namespace

// QtTest runs the private slots as tests, with init() before and cleanup() after each run,
// including each row of a _data function. Tests register their routes first, then open the view,
// then wait with the QTRY macros, which keep the event loop running so that the scripted answers
// can arrive. Widgets are found by object name, so those names are a contract with the view.
class UniverseTest : public QObject {
    Q_OBJECT
    ScriptedServer* server = nullptr;
    // Has no parent, so the test owns it. A test that opens a second view must delete the first
    // one itself, because open() simply overwrites the pointer.
    Universe* view = nullptr;

    // Returns without waiting for an answer, so what is checked directly after it is the state
    // before the universes have arrived.
    void open()
    {
        view = new Universe;
        view->resize(540, 960);
        view->show();
    }
    // Opens the view and waits until the universes are shown (the seasons
    // are asked for right after that).
    void open_loaded()
    {
        // The wait is for a count of exactly 1, so this helper suits the first view of a test. It
        // also needs a successful universes answer, since after a failed one the seasons are not
        // requested.
        open();
        QTRY_COMPARE(server->count("GET", "/api/seasons"), 1);
    }

    // Gives null for an id that has no panel, and go() and badges() use the result unchecked.
    // Tests verify the panel first where its existence is in question. The lookup is repeated on
    // each call, so it finds the current widgets after a relayout.
    QWidget* panel(int id) const { return view->findChild<QWidget*>(QStringLiteral("universe_%1").arg(id)); }
    QAbstractButton* go(int id) const { return panel(id)->findChild<QAbstractButton*>("go"); }
    QLineEdit* name_field() const { return view->findChild<QLineEdit*>("name"); }
    // A hidden label counts as no error, whatever text it still holds. isHidden() looks at the
    // label's own hide flag and does not depend on whether its parents are on screen.
    QString error_line() const
    {
        auto* l = view->findChild<QLabel*>("error");
        return l->isHidden() ? QString() : l->text();
    }
    QStringList badges(int id) const
    {
        QStringList out;
        for (auto* b : panel(id)->findChildren<Ui::Badge*>())
            out << b->text();
        return out;
    }
    // Compares the whole text, not a part of it, and passes over labels that are explicitly
    // hidden.
    bool shows(const QString& text) const
    {
        for (QLabel* l : view->findChildren<QLabel*>())
            if (l->text() == text && !l->isHidden())
                return true;
        return false;
    }
    // Collects the lines season by season, so two seasons with one line each give one flat list of
    // two in display order. podiums() compares that list with its expected lines.
    QList<QLabel*> places() const
    {
        QList<QLabel*> out;
        for (auto* season : view->findChildren<QWidget*>("season"))
            out += season->findChildren<QLabel*>("place");
        return out;
    }

private slots:
    void init()
    {
        // Api and Game are singletons that outlive a test, so they are put back before the new
        // server is set up. The server itself is new for each run, which is why tests can compare
        // request counts with fixed numbers.
        TestEnv::reset_api();
        Game::instance().reset();
        server = new ScriptedServer(this);
        QVERIFY(server->listen());
        Api::instance().base_url = server->origin();
        Api::instance().save_token("tok");
    }
    void cleanup()
    {
        // The view goes first, while the game state and the server it works with still exist.
        // Deleting null is harmless, which matters for runs that open no view, such as
        // days_part().
        delete view;
        // Without this, the cleanup after a run that opens no view would delete the previous view
        // a second time.
        view = nullptr;
        Game::instance().reset();
        // The server is also a child of the test object, so without this delete the servers of
        // finished tests would pile up until the whole program ends.
        delete server;
        server = nullptr;
    }

    void universe_panels_show_badges_line_and_button()
    {
        server->route("GET", "/api/universes", {200, universes(TWO_UNIVERSES)});
        server->route("GET", "/api/seasons", {200, seasons("[]")});
        open_loaded();
        QVERIFY(panel(3) && panel(4));
        QCOMPARE(panel(3)->findChild<QLabel*>("name")->text(), QString("Andara"));
        QCOMPARE(badges(3), QStringList{"Test"});
        QCOMPARE(badges(4), QStringList{"Auf Einladung"});
        QCOMPARE(go(3)->text(), QString("Weiter"));
        QCOMPARE(go(4)->text(), QString("Beitreten"));
        // 36 hours left: one whole day.
        QCOMPARE(panel(3)->findChild<QLabel*>("info")->text(), QString("Tempo ×2 · 5 Spieler · noch 1 Tag"));
        // The speed uses a decimal comma, and an end of null drops the days part together with its
        // separator.
        QCOMPARE(panel(4)->findChild<QLabel*>("info")->text(), QString("Tempo ×1,5 · 12 Spieler"));
        // The panels keep the order received.
        QTRY_VERIFY(panel(3)->y() < panel(4)->y());
        QVERIFY(error_line().isEmpty());
    }

    // Holds back the seasons answer, remembers a button, then releases the answer. A view that
    // rebuilt its panels to add the podiums would fail here, and a click in progress would be lost
    // with the old button.
    void seasons_arriving_later_leave_the_universe_buttons_in_place()
    {
        server->route("GET", "/api/universes", {200, universes(TWO_UNIVERSES)});
        ScriptedServer::Reply later{200, seasons(R"([{"name":"S","top":[{"rank":1,"name":"A","points":1}]}])")};
        later.hold = true;
        server->route("GET", "/api/seasons", later);
        open();
        QTRY_COMPARE(server->held(), 1);
        // QPointer turns null when the button is destroyed. A plain pointer could not tell a
        // surviving button from a new one at the same address.
        QPointer<QAbstractButton> button = go(4);
        server->release(0);
        QTRY_VERIFY(view->findChild<QWidget*>("podiums"));
        QVERIFY(button);
        QCOMPARE(button.data(), go(4));
    }

    void a_universe_without_badges_has_no_badge_row()
    {
        server->route("GET", "/api/universes",
                      {200, universes(R"([{"id":9,"name":"C","endsAt":null,"speed":1,"playerCount":0,"joined":false}])")});
        server->route("GET", "/api/seasons", {200, seasons("[]")});
        open_loaded();
        QVERIFY(panel(9));
        // Null means that the row is not created at all, as opposed to an empty one that would
        // still take up space.
        QCOMPARE(panel(9)->findChild<QWidget*>("badges"), nullptr);
    }

    // The days are whole days rounded down: 36 hours are 1.5 days and give 1, and one millisecond
    // short of 48 hours still gives 1. The singular "Tag" belongs to 1 alone, so 0 takes the
    // plural.
    void days_part_data()
    {
        QTest::addColumn<QByteArray>("universe");
        QTest::addColumn<QString>("days");
        QTest::newRow("36 hours left") << QByteArray(R"({"endsAt":"2027-01-16T20:00:00Z"})") << " · noch 1 Tag";
        QTest::newRow("just under two days")
            << QByteArray(R"({"endsAt":"2027-01-17T07:59:59.999Z"})") << " · noch 1 Tag";
        QTest::newRow("ten days") << QByteArray(R"({"endsAt":"2027-01-25T08:00:00Z"})") << " · noch 10 Tage";
        QTest::newRow("an hour left") << QByteArray(R"({"endsAt":"2027-01-15T09:00:00Z"})") << " · noch 0 Tage";
        // The end lies 25 hours back, which would be a negative number of days. The result stops
        // at 0.
        QTest::newRow("ended yesterday") << QByteArray(R"({"endsAt":"2027-01-14T07:00:00Z"})") << " · noch 0 Tage";
        QTest::newRow("ended long ago") << QByteArray(R"({"endsAt":"2026-01-01T00:00:00Z"})") << " · noch 0 Tage";
        // From here on there is no readable end. The part is then empty, which is different from
        // "noch 0 Tage" for a universe whose end has passed.
        QTest::newRow("null") << QByteArray(R"({"endsAt":null})") << "";
        QTest::newRow("missing") << QByteArray("{}") << "";
        QTest::newRow("not a time stamp") << QByteArray(R"({"endsAt":"bald"})") << "";
        QTest::newRow("a number") << QByteArray(R"({"endsAt":12345})") << "";
        QTest::newRow("not an object") << QByteArray("[1]") << "";
    }
    // days_part() takes the current time as an argument, so it is tested without a view and
    // without depending on the machine's clock.
    void days_part()
    {
        QFETCH(QByteArray, universe);
        QFETCH(QString, days);
        QCOMPARE(Universe::days_part(json::parse(universe), SERVER_NOW), days);
    }

    // None of these records has an end, so the expected lines stop after the players. A missing or
    // wrongly typed speed counts as 1 and a player count as 0.
    void info_line_survives_odd_numbers_data()
    {
        QTest::addColumn<QByteArray>("universe");
        QTest::addColumn<QString>("line");
        QTest::newRow("missing fields") << QByteArray("{}") << "Tempo ×1 · 0 Spieler";
        QTest::newRow("wrong types") << QByteArray(R"({"speed":"schnell","playerCount":"viele"})")
                                     << "Tempo ×1 · 0 Spieler";
        // 1e30 does not fit into a signed 64-bit integer, so the count stops at the largest value,
        // 2^63 - 1. The speed stays a floating-point number and switches to exponent form.
        QTest::newRow("huge") << QByteArray(R"({"speed":1e300,"playerCount":1e30})")
                              << "Tempo ×1E+300 · 9223372036854775807 Spieler";
        // The speed is written as 1000, not 1.000, unlike the points on the podiums, which are
        // grouped. A negative player count is raised to 0.
        QTest::newRow("thousands without grouping") << QByteArray(R"({"speed":1000,"playerCount":-3})")
                                                    << "Tempo ×1000 · 0 Spieler";
    }
    void info_line_survives_odd_numbers()
    {
        QFETCH(QByteArray, universe);
        QFETCH(QString, line);
        QCOMPARE(Universe::info_line(json::parse(universe), SERVER_NOW), line);
    }

    // For a joined universe the click emits the signal at once, which is why the count is compared
    // without waiting. The name typed beforehand must not lead to a request.
    void weiter_sends_nothing()
    {
        server->route("GET", "/api/universes", {200, universes(TWO_UNIVERSES)});
        server->route("GET", "/api/seasons", {200, seasons("[]")});
        open_loaded();
        QSignalSpy spy(view, &Universe::joined);
        name_field()->setText("Irgendwer");
        QTest::mouseClick(go(3), Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
        const auto posted = [this] {
            for (const auto& r : server->requests)
                if (r.method == "POST")
                    return true;
            return false;
        };
        // The check for a POST comes after settle(), since a request that had only just been
        // started might not have reached the server's list yet.
        QVERIFY(TestEnv::settle());
        QVERIFY(!posted());
    }

    // An empty name is a valid input: it is sent as an empty string and does not block the join.
    // Blanks inside the name stay, as in "Zed Vorn".
    void join_sends_the_trimmed_name_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("sent");
        QTest::newRow("empty") << "" << "";
        QTest::newRow("blanks only") << "   " << "";
        QTest::newRow("surrounding blanks") << "  Zed Vorn  " << "Zed Vorn";
    }
    // The answer is held back so that the time between click and answer can be examined: the
    // clicked button is disabled, the other universe's button is not, and the signal waits for the
    // server's success.
    void join_sends_the_trimmed_name()
    {
        QFETCH(QString, typed);
        QFETCH(QString, sent);
        server->route("GET", "/api/universes", {200, universes(TWO_UNIVERSES)});
        server->route("GET", "/api/seasons", {200, seasons("[]")});
        ScriptedServer::Reply held{200, R"({"ok":true})"};
        held.hold = true;
        server->route("POST", "/api/universes/4/join", held);
        open_loaded();
        QSignalSpy spy(view, &Universe::joined);
        name_field()->setText(typed);
        QTest::mouseClick(go(4), Qt::LeftButton);
        // Checked directly after the click, before the event loop runs again, so there is no gap
        // in which a second click could send another join.
        QVERIFY(!go(4)->isEnabled());
        QVERIFY(go(3)->isEnabled());
        QTRY_COMPARE(server->held(), 1);
        const Json body = json::parse_object(server->requests.last().body);
        // Presence and type are checked apart from the value. Otherwise the rows that expect an
        // empty string might pass with the field missing.
        QVERIFY(body.contains("playerName") && body["playerName"].is_string());
        QCOMPARE(json::str(body, "playerName"), sent);
        QCOMPARE(spy.count(), 0);
        server->release(0);
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(go(4)->isEnabled());
    }

    // Goes through two refusals. The first message must vanish with the second click itself, not
    // with the second answer, so the empty line is compared without waiting while that answer is
    // still held.
    void a_refused_join_shows_the_message_until_the_next_try()
    {
        server->route("GET", "/api/universes", {200, universes(TWO_UNIVERSES)});
        server->route("GET", "/api/seasons", {200, seasons("[]")});
        ScriptedServer::Reply refused{403, R"({"message":"Dieses Universum ist nur auf Einladung offen."})"};
        refused.hold = true;
        server->route("POST", "/api/universes/4/join", refused);
        open_loaded();
        QSignalSpy spy(view, &Universe::joined);
        QTest::mouseClick(go(4), Qt::LeftButton);
        QTRY_COMPARE(server->held(), 1);
        server->release(0);
        QTRY_COMPARE(error_line(), QString("Dieses Universum ist nur auf Einladung offen."));
        QVERIFY(go(4)->isEnabled());
        QCOMPARE(spy.count(), 0);
        QTest::mouseClick(go(4), Qt::LeftButton);
        QCOMPARE(error_line(), QString());
        QTRY_COMPARE(server->held(), 1);
        server->release(0);
        QTRY_COMPARE(error_line(), QString("Dieses Universum ist nur auf Einladung offen."));
    }

    // A record without an id counts as id 0, so both entries share the panel name universe_0 and
    // the same join address. A click on one disables both, and the answer must enable both again,
    // not just the first one found.
    void entries_sharing_an_id_are_all_enabled_again_after_the_answer()
    {
        server->route("GET", "/api/universes", {200, universes(R"([
            {"name":"Ohne Nummer A","speed":1,"playerCount":1,"joined":false},
            {"name":"Ohne Nummer B","speed":1,"playerCount":1,"joined":false}])")});
        server->route("GET", "/api/seasons", {200, seasons("[]")});
        ScriptedServer::Reply refused{404, R"({"message":"Unbekanntes Universum."})"};
        refused.hold = true;
        server->route("POST", "/api/universes/0/join", refused);
        open_loaded();
        // panel(0) finds only the first of the two panels, so the buttons are gathered from the
        // parent they share.
        const QList<QAbstractButton*> buttons = panel(0)->parentWidget()->findChildren<QAbstractButton*>("go");
        QCOMPARE(buttons.size(), 2);
        QTest::mouseClick(buttons[0], Qt::LeftButton);
        QVERIFY(!buttons[0]->isEnabled());
        QVERIFY(!buttons[1]->isEnabled());
        QTRY_COMPARE(server->held(), 1);
        server->release(0);
        QTRY_COMPARE(error_line(), QString("Unbekanntes Universum."));
        QVERIFY(buttons[0]->isEnabled());
        QVERIFY(buttons[1]->isEnabled());
    }

    // The colour follows the rank, not the position: two entries of rank 1 are both gold, and rank
    // 7 gets the normal text colour. No more than three entries of a season are shown. Points lose
    // their fraction without rounding, so 12345.9 becomes 12.345, and exactly one point takes the
    // singular.
    void podiums_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QList<QColor>>("colours");
        const QColor gold = Ui::WARN, silver = Ui::hex(0xc0c8d8), bronze = Ui::hex(0xd8925a);
        QTest::newRow("two entries, two lines")
            << QByteArray(R"([{"name":"Saison 1","top":[{"rank":1,"name":"Ada","points":12345.9},
                                                     {"rank":2,"name":"Bo","points":900}]}])")
            << QStringList{"1. Ada – 12.345 Punkte", "2. Bo – 900 Punkte"} << QList<QColor>{gold, silver};
        QTest::newRow("only the first three of four")
            << QByteArray(R"([{"name":"S","top":[{"rank":1,"name":"A","points":4},{"rank":2,"name":"B","points":3},
                                              {"rank":3,"name":"C","points":2},{"rank":4,"name":"D","points":1}]}])")
            << QStringList{"1. A – 4 Punkte", "2. B – 3 Punkte", "3. C – 2 Punkte"}
            << QList<QColor>{gold, silver, bronze};
        QTest::newRow("a tie and a rank beyond the medals")
            << QByteArray(R"([{"name":"S","top":[{"rank":1,"name":"A","points":4},{"rank":1,"name":"B","points":4},
                                              {"rank":7,"name":"C","points":2}]}])")
            << QStringList{"1. A – 4 Punkte", "1. B – 4 Punkte", "7. C – 2 Punkte"}
            << QList<QColor>{gold, gold, Ui::TEXT};
        QTest::newRow("two seasons")
            << QByteArray(R"([{"name":"S1","top":[{"rank":1,"name":"A","points":1}]},
                             {"name":"S2","top":[{"rank":1,"name":"B","points":2}]}])")
            << QStringList{"1. A – 1 Punkt", "1. B – 2 Punkte"} << QList<QColor>{gold, gold};
        // An entry without a usable rank takes its position in the list. The string "kaputt" keeps
        // second place with an empty name and 0 points, and the rank "zwei" becomes 3. A top value
        // that is not an array and a season that is just a number add no lines.
        QTest::newRow("hostile entries")
            << QByteArray(R"([{"name":"<i>S</i>","top":[{"name":"<b>X</b>","points":"viel"},"kaputt",
                                                       {"rank":"zwei","name":null,"points":1e40}]},
                             {"name":7,"top":{"rank":1}}, 5])")
            << QStringList{"1. <b>X</b> – 0 Punkte", "2.  – 0 Punkte", "3.  – " + Ui::format_num(1e40) + " Punkte"}
            << QList<QColor>{gold, silver, bronze};
    }
    void podiums()
    {
        QFETCH(QByteArray, list);
        QFETCH(QStringList, lines);
        QFETCH(QList<QColor>, colours);
        server->route("GET", "/api/universes", {200, universes(TWO_UNIVERSES)});
        server->route("GET", "/api/seasons", {200, seasons(list)});
        open();
        QTRY_VERIFY(view->findChild<QWidget*>("podiums"));
        auto* heading = view->findChild<QLabel*>("podiums");
        QCOMPARE(heading->text(), QString("Siegerehrung"));
        QStringList shown;
        QList<QColor> shown_colours;
        for (QLabel* l : places()) {
            // A QLabel left on automatic format would render a name such as <b>X</b> as markup.
            // Plain text shows it letter by letter.
            QCOMPARE(l->textFormat(), Qt::PlainText);
            shown << l->text();
            // WindowText is the palette role in which a QLabel draws its text.
            shown_colours << l->palette().color(QPalette::WindowText);
        }
        QCOMPARE(shown, lines);
        QCOMPARE(shown_colours, colours);
    }

    // The seasons count is read after settle(), so that a request sent shortly after the failure
    // would still be noticed.
    void failed_universes_show_the_message_and_skip_the_seasons()
    {
        server->route("GET", "/api/universes", {503, R"({"message":"Wartungsarbeiten."})"});
        open();
        QTRY_COMPARE(error_line(), QString("Wartungsarbeiten."));
        QVERIFY(TestEnv::settle());
        QCOMPARE(server->count("GET", "/api/seasons"), 0);
        QCOMPARE(view->findChildren<QAbstractButton*>("go").size(), 0);
    }

    // A list in which no entry is a record must end in the same hint as an empty list, not in a
    // blank page.
    void no_universe_says_so_and_failed_seasons_show_nothing_data()
    {
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("empty") << QByteArray("[]");
        QTest::newRow("only entries that are no records") << QByteArray(R"([7, null, "Andromeda", []])");
    }
    // The failed seasons answer carries a message, but it must not reach the error line: the
    // podiums are simply left out.
    void no_universe_says_so_and_failed_seasons_show_nothing()
    {
        QFETCH(QByteArray, list);
        server->route("GET", "/api/universes", {200, universes(list)});
        server->route("GET", "/api/seasons", {500, R"({"message":"Fehler"})"});
        open();
        QTRY_COMPARE(server->count("GET", "/api/seasons"), 1);
        const QString empty = "Gerade ist kein Universum offen. Bald startet die nächste Saison – "
                              "oder der Admin lädt dich in ein Universum ein.";
        QTRY_VERIFY(shows(empty));
        QCOMPARE(view->findChildren<QAbstractButton*>("go").size(), 0);
        QVERIFY(TestEnv::settle());
        QVERIFY(!view->findChild<QWidget*>("podiums"));
        QVERIFY(error_line().isEmpty());
    }

    // Two of the four entries are records, the one with the unusable id and the one that has
    // nothing but an id, and both keep a panel with a button. The seasons value is an object where
    // an array belongs, so no podiums appear.
    void hostile_universes_do_not_break_the_view()
    {
        server->route("GET", "/api/universes", {200, universes(R"([
            {"id":"x","name":"<b>fett</b>","isTest":"ja","inviteOnly":1,"speed":null,"playerCount":[],"joined":"yes"},
            7, null, {"id":5}])")});
        server->route("GET", "/api/seasons", {200, R"({"seasons":{"name":"kein Feld"}})"});
        open();
        QTRY_COMPARE(server->count("GET", "/api/seasons"), 1);
        // 7 and null are no universes: no blank panel with a button stands for them.
        QCOMPARE(view->findChildren<QAbstractButton*>("go").size(), 2);
        QVERIFY(panel(5));
        // Stays false when no label carries the raw text, so a name that was dropped or altered
        // fails the test as well as one shown as markup.
        bool markup_plain = false;
        for (QLabel* l : view->findChildren<QLabel*>("name"))
            if (l->text() == "<b>fett</b>")
                markup_plain = l->textFormat() == Qt::PlainText;
        QVERIFY(markup_plain);
        QVERIFY(TestEnv::settle());
        QVERIFY(!view->findChild<QWidget*>("podiums"));

        // A universes value that is not an array counts as none.
        delete view;
        server->route("GET", "/api/universes", {200, R"({"universes":"viele"})"});
        open();
        // The server counts across both views of this test, so the second view brings the total to
        // 2. open_loaded(), which waits for 1, would not do here.
        QTRY_COMPARE(server->count("GET", "/api/seasons"), 2);
        QCOMPARE(view->findChildren<QAbstractButton*>("go").size(), 0);
    }

    // Opens one view without and one with the admin flag, which is set before the second view is
    // built. A refused handoff is reported through the toast signal of Game, not in the view's
    // error line.
    void admin_button_only_for_admins()
    {
        server->route("GET", "/api/universes", {200, universes("[]")});
        server->route("GET", "/api/seasons", {200, seasons("[]")});
        open();
        QCOMPARE(view->findChild<QAbstractButton*>("admin"), nullptr);
        delete view;

        Game::instance().is_admin = true;
        server->route("POST", "/api/admin/handoff", {403, R"({"message":"Kein Zugriff."})"});
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        open();
        auto* admin = view->findChild<QAbstractButton*>("admin");
        QVERIFY(admin);
        QCOMPARE(admin->text(), QString("Admin-Bereich öffnen"));
        QTest::mouseClick(admin, Qt::LeftButton);
        QTRY_COMPARE(server->count("POST", "/api/admin/handoff"), 1);
        QTRY_COMPARE(toasts.count(), 1);
        // The first index picks the emission, the second its argument.
        QCOMPARE(toasts[0][0].toString(), QString("Kein Zugriff."));
    }

    // The view only emits the signal on the click, and does so at once. Logging out is left to
    // whoever is connected to it.
    void logout_button_asks_the_root()
    {
        server->route("GET", "/api/universes", {200, universes("[]")});
        open();
        QSignalSpy spy(view, &Universe::logout_requested);
        auto* logout = view->findChild<QAbstractButton*>("logout");
        QCOMPARE(logout->text(), QString("Abmelden"));
        QTest::mouseClick(logout, Qt::LeftButton);
        QCOMPARE(spy.count(), 1);
    }

    // Types 26 letters as key presses and expects the first 20, up to "t", to remain. The excess
    // is cut off and the input as a whole is not refused.
    void name_field_takes_twenty_characters()
    {
        server->route("GET", "/api/universes", {200, universes("[]")});
        open();
        QCOMPARE(name_field()->placeholderText(), QString("Gouverneursname"));
        QTest::keyClicks(name_field(), "abcdefghijklmnopqrstuvwxyz");
        QCOMPARE(name_field()->text(), QString("abcdefghijklmnopqrst"));
    }

    void relayout_keeps_the_scroll_position()
    {
        // Builds twenty records, enough to make the list taller than the 960 pixel view, since
        // without overflow there would be no scroll range to test. The comma goes in front of
        // every entry but the first.
        QByteArray many = "[";
        for (int i = 1; i <= 20; ++i)
            many += (i > 1 ? "," : "") + QByteArray(R"({"id":)") + QByteArray::number(i) +
                    R"(,"name":"U","speed":1,"playerCount":1,"joined":false})";
        server->route("GET", "/api/universes", {200, universes(many + "]")});
        server->route("GET", "/api/seasons", {200, seasons("[]")});
        open_loaded();
        QTRY_VERIFY(view->findChild<QScrollArea*>()->verticalScrollBar()->maximum() > 0);
        auto* bar = view->findChild<QScrollArea*>()->verticalScrollBar();
        bar->setValue(bar->maximum() / 2);
        // The position is kept as a share of the range and not in pixels, because a relayout may
        // change the height of the content and with it the maximum.
        const double share = double(bar->value()) / bar->maximum();
        view->relayout();
        // Looked up again because the old scroll area may not survive the relayout. The range is
        // set when the new layout takes effect, hence the waiting, and the tolerance of 0.02
        // absorbs rounding to whole scroll steps.
        QScrollBar* again = view->findChild<QScrollArea*>()->verticalScrollBar();
        QTRY_VERIFY(again->maximum() > 0);
        QTRY_VERIFY(std::abs(double(again->value()) / again->maximum() - share) < 0.02);
    }

    // Relayouts in the middle of a join. The typed name, the panels, the podium line and the
    // disabled state of the button must all carry over to the rebuilt widgets.
    void relayout_keeps_name_list_and_pending_join()
    {
        server->route("GET", "/api/universes", {200, universes(TWO_UNIVERSES)});
        server->route("GET", "/api/seasons",
                      {200, seasons(R"([{"name":"S","top":[{"rank":1,"name":"A","points":1}]}])")});
        ScriptedServer::Reply held{200, "{}"};
        held.hold = true;
        server->route("POST", "/api/universes/4/join", held);
        open();
        QTRY_VERIFY(view->findChild<QWidget*>("podiums"));
        name_field()->setText("Zed");
        QTest::mouseClick(go(4), Qt::LeftButton);
        QTRY_COMPARE(server->held(), 1);
        // Taken once the join has reached the server, when the universes and seasons have already
        // been fetched. An equal count after the relayout shows that the view redraws from the
        // data it holds.
        const int requests = server->requests.size();

        Ui::scale = 1.25;
        view->relayout();
        // Put back before the first check, because a failing check leaves the function at once and
        // the larger scale would then leak into later tests.
        Ui::scale = 1.0;
        QCOMPARE(name_field()->text(), QString("Zed"));
        QVERIFY(panel(3) && panel(4));
        QCOMPARE(places().size(), 1);
        QVERIFY(!go(4)->isEnabled());
        // The scale is 1.0 again here, so the expected height is worked out as five quarters of
        // the unscaled one. If px(64) is 64, that makes 64 * 5 / 4 = 80. Multiplying first avoids
        // losing a fraction in the integer division.
        QCOMPARE(go(4)->minimumHeight(), Ui::px(64) * 5 / 4);
        QCOMPARE(server->requests.size(), requests);

        // The join was sent before the relayout, and its answer must still reach the view and
        // enable the button that now stands for universe 4.
        QSignalSpy spy(view, &Universe::joined);
        server->release(0);
        QTRY_COMPARE(spy.count(), 1);
        QVERIFY(go(4)->isEnabled());
    }
};

// Supplies main() with an application object, which widgets need. The moc file is included below
// because the Q_OBJECT class is defined in a source file and not in a header.
QTEST_MAIN(UniverseTest)
#include "universe_test.moc"
