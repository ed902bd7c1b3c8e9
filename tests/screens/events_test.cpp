// The events screen against a scripted server: one load, the loading line
// and a refused load, answers that come after the screen was left; the
// armada by its state (none, announced, struck), the shared goal and its bar,
// the defenders and the reward; the challenge's leaderboard and last week;
// the anomalies and the way to the fleet screen; countdowns on the fast tick;
// and records a hostile server made.

#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "screen_env.h"
#include "screens/messages/events.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widget_probe.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <climits>
#include <memory>

namespace {

using TestEnv::texts_in;

// Shared by the routes and the request counts, so both speak of the same address.
const QString PATH = QStringLiteral("/api/events");

std::string at(double offset)
{
    // The cast drops the fraction of a second. The time is taken from the test clock when at() is
    // called, so a later set_now() does not move texts already made.
    return QDateTime::fromSecsSinceEpoch(qint64(TestEnv::now() + offset), Qt::UTC).toString(Qt::ISODate).toStdString();
}

Json challenge()
{
    // The ranks skip 3 on purpose: the third line then carries rank 4, which tells a screen that
    // uses the served rank from one that counts lines. The silicon and helium rewards of 0 stand
    // beside the one that has a value.
    return Json{{"name", "Erzrausch"},
                {"description", "Wer fördert am meisten Erz?"},
                {"endsAt", at(3 * 3600)},
                {"reward", {{"ore", 50000}, {"silicon", 0}, {"helium", 0}}},
                {"unit", "Erz"},
                {"leaderboard", Json::array({{{"rank", 1}, {"name", "Vega"}, {"value", 12000}, {"me", false}},
                                             {{"rank", 2}, {"name", "Ilse"}, {"value", 9000}, {"me", true}},
                                             {{"rank", 4}, {"name", "Orin"}, {"value", 100}, {"me", false}}})},
                {"mine", 9000},
                {"last", {{"name", "Flottenbau"}, {"winner", "Orin"}, {"value", 42}, {"unit", "Schiffe"}}}};
}

Json armada(const char* status = "announced")
{
    // The figures suit the checks: 300 of 1000 is 30 percent against a goal of 40, 65 seconds read
    // as 1:05, and 12345 needs a thousands separator.
    return Json{{"status", status},
                {"arriveAt", at(65)},
                {"targets", 12},
                {"sentValue", 1000},
                {"destroyedValue", 300},
                {"goalShare", 0.4},
                {"success", false},
                {"mine", {{"sent", 12345}}},
                {"defenders", Json::array()}};
}

Json anomaly(int sector, int system, int position, double expires = 30)
{
    // The place is given twice, as a text and as three numbers. The screen shows the text, while
    // the fleet screen is handed the numbers.
    return Json{{"coords", QStringLiteral("%1:%2:%3").arg(sector).arg(system).arg(position).toStdString()},
                {"sector", sector},
                {"system", system},
                {"position", position},
                {"expiresAt", at(expires)},
                {"content", {{"ore", 4000}, {"silicon", 2000}, {"helium", 0}}},
                {"share", 0.25}};
}

Json record(Json a = nullptr, Json anomalies = Json::array())
{
    // Without arguments this is a record with no armada, the standard challenge and an empty list
    // of anomalies.
    return Json{{"armada", std::move(a)}, {"challenge", challenge()}, {"anomalies", std::move(anomalies)}};
}

// The labels of `name` under `w`, in the order their lines stand.
QList<Ui::Label*> in_order(const QWidget* w, const QString& name)
{
    // findChildren() follows the object tree, which need not match the screen, so the labels are
    // sorted by their height within `w`. That needs a finished layout, which is why show_screen()
    // lets pending events through before it returns.
    QList<Ui::Label*> out = w->findChildren<Ui::Label*>(name);
    std::sort(out.begin(), out.end(), [w](const QWidget* a, const QWidget* b) {
        return a->mapTo(w, QPoint()).y() < b->mapTo(w, QPoint()).y();
    });
    return out;
}

QStringList rich_labels(const QWidget* root)
{
    // A QLabel guesses its format unless told otherwise, so a name with tags from the server could
    // be drawn as markup. A label left at that guess is listed here too, even if its present text
    // is harmless.
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->textFormat() != Qt::PlainText)
            out << l->text();
    return out;
}

// QCOMPARE cannot print a Json value.
#define same_json(actual, ...)                                                                         \
    do {                                                                                              \
        const Json a_ = (actual), e_ = __VA_ARGS__;                                                   \
        QVERIFY2(a_ == e_, qPrintable(QString::fromStdString(a_.dump() + " != " + e_.dump())));      \
    } while (false)

} // namespace

// A test sets the answer for PATH, shows the screen and then reads its widgets by object name.
// init() and cleanup() run around each test function and data row. show_with() suits answers that
// become a record; tests with a held, refused or malformed answer set their own route and call
// show_screen(false), then wait for the sign that fits the case.
class EventsTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Outlives the screen in cleanup(), so a request still under way does not lose its server
    // first.
    std::unique_ptr<ScriptedServer> server;
    // The window owns the screen. The QPointer turns null when the screen is destroyed, which one
    // of the tests relies on.
    QPointer<Events> screen;

    // The screen shown; with `wait` until the first answer has been taken.
    void show_screen(bool wait = true)
    {
        // Made as a child of the window, so closing the window in cleanup() deletes it too.
        screen = new Events(window.get());
        screen->resize(720, 1280);
        screen->start();
        screen->show();
        // Waiting makes sense only when a usable answer will come. With a held or refused one
        // there is no record and the wait would run into its time limit.
        if (wait)
            QTRY_VERIFY(screen->record().has_value());
        QCoreApplication::processEvents();
    }
    void show_with(const Json& answer)
    {
        // The route has to stand before the screen starts, since the screen asks once and does not
        // repeat the request.
        server->route("GET", PATH, {200, json::dump(answer)});
        show_screen();
    }
    // Looked up anew on each call, because a panel can be replaced when its record changes.
    QWidget* panel(const char* name) const { return screen->findChild<QWidget*>(name); }

private slots:
    void init()
    {
        TestEnv::reset_client();
        TestEnv::phone_layout();
        // A fixed offset of one hour makes local dates the same on every machine, whatever its
        // time zone.
        Ui::set_utc_offset_for_tests(3600);
        server = std::make_unique<ScriptedServer>();
        QVERIFY(TestEnv::serve_api(*server));
        window = TestEnv::overlay_window();
        window->show();
    }
    void cleanup()
    {
        // The window goes first and takes the screen with it, then the server. The offset is
        // global and is cleared so that it does not reach past this test.
        TestEnv::close_window(window);
        server.reset();
        Ui::clear_utc_offset_for_tests();
    }

    // ---- loading ------------------------------------------------------------------

    void loads_once_and_shows_only_the_loading_line_until_then()
    {
        // The final `true` holds the answer back until release() is called, which gives the test
        // time to look at the screen while it is loading.
        server->route("GET", PATH, {200, json::dump(record(armada())), 0, true});
        show_screen(false);
        // Once the server holds a request, the screen has asked and is waiting, so the checks
        // below see the loading state and not a screen that has yet to start.
        QTRY_COMPARE(server->held(), 1);
        QVERIFY(screen->findChild<QLabel*>("events_loading"));
        QVERIFY(!panel("armada_panel") && !panel("challenge_panel") && !panel("anomalies_panel"));
        QVERIFY(texts_in(screen).contains(QStringLiteral("Ereignisse")));

        // Lets the first held answer go; the panels then appear as soon as it has been read.
        server->release(0);
        QTRY_VERIFY(panel("armada_panel"));
        QVERIFY(panel("challenge_panel") && panel("anomalies_panel"));
        // Tried repeatedly, as the loading line may outlast the arrival of the panels by a moment.
        QTRY_VERIFY(!screen->findChild<QLabel*>("events_loading"));
        // Neither a new planet state nor a new layout asks again.
        Game::instance()._apply(Json{{"serverTime", at(0)}, {"planet", {{"id", 7}}}});
        // Both signals would be natural occasions to load again, so each is sent once before the
        // requests are counted.
        emit Game::instance().layout_changed();
        QCoreApplication::processEvents();
        QVERIFY(TestEnv::settle());
        // Counted after settle(), so that a second request would have had time to arrive.
        QCOMPARE(server->count("GET", PATH), 1);
        QVERIFY(panel("armada_panel"));
    }

    void a_refused_load_toasts_and_keeps_loading()
    {
        // The server's own message becomes the toast, with the kind "error".
        server->route("GET", PATH, {503, R"({"message":"Sensoren gestört"})"});
        QSignalSpy toasts(&Game::instance(), &Game::toast);
        show_screen(false);
        QTRY_COMPARE(toasts.size(), 1);
        QCOMPARE(toasts[0][0].toString(), QStringLiteral("Sensoren gestört"));
        QCOMPARE(toasts[0][1].toString(), QStringLiteral("error"));
        // After a refusal the screen stays in its loading state: the line remains and there is no
        // record, so empty panels are not mistaken for an answer.
        QVERIFY(screen->findChild<QLabel*>("events_loading"));
        QVERIFY(!screen->record());
    }

    void an_answer_after_leaving_is_dropped_data()
    {
        // A hidden screen still exists and could take the answer; a destroyed one must not be
        // touched by it at all.
        QTest::addColumn<bool>("destroyed");
        QTest::newRow("hidden by the shell") << false;
        QTest::newRow("disposed of") << true;
    }
    void an_answer_after_leaving_is_dropped()
    {
        QFETCH(bool, destroyed);
        server->route("GET", PATH, {200, json::dump(record(armada())), 0, true});
        show_screen(false);
        // The request has to be under way before the screen is left, otherwise there would be no
        // late answer to drop.
        QTRY_COMPARE(server->held(), 1);
        // As the shell leaves a screen: hidden at once, disposed of later.
        screen->hide();
        if (destroyed) {
            screen->deleteLater();
            // Deferred deletes are not run by ordinary event processing at this level, so they are
            // sent explicitly. The screen is then truly gone before the answer is released.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY(!screen);
        }
        server->release(0);
        QVERIFY(TestEnv::settle());
        // For the destroyed screen, getting this far without a crash is the check. The hidden one
        // can be asked: it took no record and built no panel.
        if (!destroyed) {
            QVERIFY(!screen->record());
            QVERIFY(!panel("armada_panel"));
        }
    }

    // ---- the armada -------------------------------------------------------------------

    void without_an_armada_only_the_quiet_panel_shows_data()
    {
        // Whatever is not an object counts as no armada. The array holds a valid armada and still
        // counts as none, so the screen must not unwrap it.
        QTest::addColumn<Json>("answer");
        QTest::newRow("null") << record(nullptr);
        Json missing = record();
        missing.erase("armada");
        QTest::newRow("missing") << missing;
        QTest::newRow("a text") << record("announced");
        QTest::newRow("an array") << record(Json::array({armada()}));
        QTest::newRow("a number") << record(3);
    }
    void without_an_armada_only_the_quiet_panel_shows()
    {
        QFETCH(Json, answer);
        show_with(answer);
        QWidget* armada_panel = panel("armada_panel");
        QVERIFY(armada_panel);
        const QStringList texts = texts_in(armada_panel);
        QVERIFY(texts.contains(QStringLiteral("Piraten-Armada")));
        QVERIFY(texts.contains(QStringLiteral("Ruhig – noch keine Armada gesichtet.")));
        QVERIFY(armada_panel->findChild<QLabel*>("armada_explanation"));
        // The parts of a live armada must be absent and not merely hidden, which is why the test
        // asks for the widgets themselves.
        QVERIFY(!armada_panel->findChild<QWidget*>("armada_goal"));
        QVERIFY(!armada_panel->findChild<QWidget*>("armada_percent"));
        QVERIFY(!armada_panel->findChild<QWidget*>("countdown"));
        QVERIFY(!armada_panel->findChild<QWidget*>("defender"));
        QVERIFY(!texts.contains(QStringLiteral("Deine Belohnung:")));
        // A quiet panel has the ordinary glass fill. The red fill is kept for an announced armada.
        QCOMPARE(static_cast<Ui::Panel*>(armada_panel)->box().fill, Ui::panel_box(Ui::GLASS).fill);
        // The other two panels stand as ever.
        QVERIFY(panel("challenge_panel") && panel("anomalies_panel"));
    }

    void the_armada_by_its_state_data()
    {
        QTest::addColumn<Json>("armada");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("red");
        QTest::addColumn<bool>("countdown");
        Json announced = armada();
        // Having a `mine` object is what makes the player a target, and its `sent` of 12345
        // appears in the line.
        QTest::newRow("announced, against me") << announced << "Gegen dich: Schiffe im Wert von 12.345 Rohstoffen"
                                               << Ui::WARN << true << true;
        // A missing `mine` and a null one must read the same: the player is spared, but the panel
        // stays red and keeps its countdown, since the armada is still on its way.
        Json spared = armada();
        spared.erase("mine");
        QTest::newRow("announced, mine missing") << spared << "Deine Kolonie ist diesmal nicht im Visier." << Ui::MUTED
                                                 << true << true;
        spared["mine"] = nullptr;
        QTest::newRow("announced, mine null") << spared << "Deine Kolonie ist diesmal nicht im Visier." << Ui::MUTED
                                              << true << true;
        // Only a real boolean true counts as smashed. A missing value or the text "true" gives the
        // line for a defeat, as the next rows show.
        Json smashed = armada("struck");
        smashed["success"] = true;
        QTest::newRow("struck, smashed") << smashed << "Zerschlagen!" << Ui::GOOD << false << false;
        Json overrun = armada("struck");
        overrun.erase("success");
        QTest::newRow("struck, success missing") << overrun << "Hat das Universum überrannt" << Ui::BAD << false << false;
        overrun["success"] = "true";
        QTest::newRow("struck, success a text") << overrun << "Hat das Universum überrannt" << Ui::BAD << false << false;
    }
    void the_armada_by_its_state()
    {
        QFETCH(Json, armada);
        QFETCH(QString, line);
        QFETCH(QColor, colour);
        QFETCH(bool, red);
        QFETCH(bool, countdown);
        show_with(record(armada));
        QWidget* armada_panel = panel("armada_panel");
        // `red` stands for the announced state and decides which of the two labels the panel has:
        // the player's own threat before the strike, the outcome after it.
        auto* shown = armada_panel->findChild<Ui::Label*>(red ? "armada_mine" : "armada_outcome");
        QVERIFY(shown);
        QCOMPARE(shown->text(), line);
        QCOMPARE(shown->colour(), colour);
        QCOMPARE(static_cast<Ui::Panel*>(armada_panel)->box().fill,
                 Ui::panel_box(red ? Ui::rgba(0.3, 0.05, 0.08, 0.85) : Ui::GLASS).fill);
        // The countdown runs towards the arrival, so it goes once the armada has struck and a date
        // takes its place.
        QCOMPARE(armada_panel->findChild<QWidget*>("countdown") != nullptr, countdown);
        const QStringList texts = texts_in(armada_panel);
        // The number of worlds is the record's `targets`. The advice to prepare appears only while
        // there is still time to follow it.
        QCOMPARE(texts.contains(QStringLiteral("Die Armada greift 12 Heimatwelten gleichzeitig an. Baue Verteidigung, "
                                               "hol deine Flotte nach Hause oder schick sie rechtzeitig weg.")),
                 red);
        // When it struck: its date and time, local.
        QCOMPARE(texts.contains(Ui::date_time(TestEnv::now() + 65)), !red);
    }

    void the_shared_goal_data()
    {
        // The share is destroyed / sent, with sent counted as at least 1, and the bar is that
        // share divided by the goal, cut at 1. For 300 of 1000 and a goal of 0.4 that gives 30
        // percent and a bar of 0.3 / 0.4 = 0.75. The goal is reached as soon as the share equals
        // it.
        QTest::addColumn<double>("destroyed");
        QTest::addColumn<double>("sent");
        QTest::addColumn<double>("goal");
        QTest::addColumn<QString>("percent");
        QTest::addColumn<double>("bar");
        QTest::addColumn<bool>("reached");
        QTest::newRow("three tenths of a 40 % goal") << 300.0 << 1000.0 << 0.4 << "30 % von 40 %" << 0.75 << false;
        QTest::newRow("goal reached") << 400.0 << 1000.0 << 0.4 << "40 % von 40 %" << 1.0 << true;
        QTest::newRow("beyond the goal") << 900.0 << 1000.0 << 0.4 << "90 % von 40 %" << 1.0 << true;
        // Rounding is for the text alone: 12.34 percent reads 12 and 35.5 reads 36, but the bar is
        // worked out from the unrounded figures.
        QTest::newRow("rounded to whole percent") << 1234.0 << 10000.0 << 0.355 << "12 % von 36 %" << 0.1234 / 0.355
                                                  << false;
        // With nothing sent the divisor is 1, so 0.2 destroyed is a share of 20 percent, half of
        // the goal.
        QTest::newRow("nothing sent counts as 1") << 0.2 << 0.0 << 0.4 << "20 % von 40 %" << 0.5 << false;
        // A goal of 0 would mean a division by zero for the bar, so it counts as reached and the
        // bar is full.
        QTest::newRow("a goal of nothing is reached") << 0.0 << 1000.0 << 0.0 << "0 % von 0 %" << 1.0 << true;
        // The share is far beyond int, so the percentage stops at INT_MAX in place of an undefined
        // conversion.
        QTest::newRow("absurd figures") << 1e300 << 1.0 << 0.4 << QStringLiteral("%1 % von 40 %").arg(INT_MAX) << 1.0
                                        << true;
    }
    void the_shared_goal()
    {
        QFETCH(double, destroyed);
        QFETCH(double, sent);
        QFETCH(double, goal);
        QFETCH(QString, percent);
        QFETCH(double, bar);
        QFETCH(bool, reached);
        Json a = armada();
        a["destroyedValue"] = destroyed;
        a["sentValue"] = sent;
        a["goalShare"] = goal;
        show_with(record(a));
        auto* text = screen->findChild<Ui::Label*>("armada_percent");
        QCOMPARE(text->text(), percent);
        QCOMPARE(text->colour(), reached ? Ui::GOOD : Ui::TEXT);
        auto* progress = screen->findChild<Ui::ProgressBar*>("armada_goal");
        // The bar's value is a quotient of doubles, so it is compared with a small tolerance.
        QVERIFY(qAbs(progress->value() - bar) < 1e-9);
        QCOMPARE(progress->colour(), reached ? Ui::GOOD : Ui::WARN);
    }

    void defenders_in_the_servers_order()
    {
        Json a = armada("struck");
        // Kaya destroyed the most and still stands fourth, so a screen that sorted the list itself
        // would fail. The last two have an unknown outcome and none at all, and Orin has no `me`.
        a["defenders"] = Json::array({{{"name", "Vega"}, {"destroyed", 500}, {"me", false}, {"outcome", "won"}},
                                      {{"name", "Ilse"}, {"destroyed", 0}, {"me", true}, {"outcome", "lost"}},
                                      {{"name", "Orin"}, {"destroyed", 10}, {"outcome", "draw"}},
                                      {{"name", "Kaya"}, {"destroyed", 900}, {"outcome", "absent"}},
                                      {{"name", "Juno"}, {"destroyed", 1}, {"outcome", "<b>?</b>"}},
                                      {{"name", "Rask"}, {"destroyed", 2}}});
        show_with(record(a));
        // Sorted by position on screen, so the expected list below really tests the order in which
        // the lines are seen.
        const QList<Ui::Label*> names = in_order(screen, "defender_name");
        QStringList shown;
        for (const Ui::Label* l : names)
            shown << l->text();
        // The numbers are places in the list, counted from 1, as a defender's record has no rank.
        QCOMPARE(shown, (QStringList{"1. Vega", "2. Ilse", "3. Orin", "4. Kaya", "5. Juno", "6. Rask"}));
        // The first three places stand out when they destroyed anything.
        const QList<QColor> colours = {Ui::WARN, Ui::TEXT, Ui::WARN, Ui::TEXT, Ui::TEXT, Ui::TEXT};
        // Ilse is second but destroyed nothing, and Kaya's 900 do not help in fourth place, so
        // both keep the normal colour.
        for (int i = 0; i < names.size(); ++i)
            QCOMPARE(names[i]->colour(), colours[i]);
        // The player's own line is bold; the others have the medium weight.
        QCOMPARE(int(names[1]->font().weight()), 700);
        QCOMPARE(int(names[0]->font().weight()), 500);
        QStringList outcomes;
        // The outcome is the second label of a line. The lines come in tree order here, so the
        // words are looked for without regard to their order.
        for (QWidget* line : screen->findChildren<QWidget*>("defender"))
            outcomes << line->findChildren<QLabel*>().value(1)->text();
        for (const char* word : {"gehalten", "überrannt", "unentschieden", "im Urlaub"})
            QVERIFY2(outcomes.contains(QString::fromUtf8(word)), word);
        // The two that wait are the unknown outcome and the missing one. Falling back to a fixed
        // word also keeps the server's markup off the screen.
        QCOMPARE(outcomes.count(QStringLiteral("wartet")), 2);
        QVERIFY(texts_in(screen).contains(QStringLiteral("Verteidiger")));
    }

    void the_reward_needs_an_object_data()
    {
        QTest::addColumn<Json>("mine");
        QTest::addColumn<bool>("shown");
        // The reward is drawn only if `mine` is an object and its `reward` is one too. The last
        // row wraps a valid reward in an array, which does not count.
        QTest::newRow("a reward") << Json{{"sent", 10}, {"reward", {{"ore", 700}, {"helium", 30}}}} << true;
        QTest::newRow("no reward") << Json{{"sent", 10}} << false;
        QTest::newRow("a reward that is no object") << Json{{"sent", 10}, {"reward", 700}} << false;
        QTest::newRow("mine not an object") << Json(Json::array({{{"reward", {{"ore", 1}}}}})) << false;
    }
    void the_reward_needs_an_object()
    {
        QFETCH(Json, mine);
        QFETCH(bool, shown);
        Json a = armada("struck");
        a["mine"] = mine;
        show_with(record(a));
        // With no usable reward the label is not made at all, so there is no heading with nothing
        // under it.
        QCOMPARE(screen->findChild<QLabel*>("armada_reward") != nullptr, shown);
        if (shown) {
            const QStringList texts = texts_in(panel("armada_panel"));
            QVERIFY(texts.contains(QStringLiteral("700")) && texts.contains(QStringLiteral("30")));
        }
    }

    // ---- the challenge -------------------------------------------------------------------

    void the_challenge_with_its_leaderboard()
    {
        // There is no armada in this record, so the challenge is seen to stand on its own.
        show_with(record());
        QWidget* p = panel("challenge_panel");
        const QStringList texts = texts_in(p);
        // Amounts are grouped in thousands and carry the challenge's own unit. The "Du" line comes
        // from the challenge's `mine`, not from the player's line in the leaderboard.
        for (const char* t : {"Wochen-Herausforderung", "Erzrausch", "Wer fördert am meisten Erz?", "Siegprämie:",
                              "50.000", "12.000 Erz", "9.000 Erz", "100 Erz", "Du: 9.000 Erz"})
            QVERIFY2(texts.contains(QString::fromUtf8(t)), t);
        const QList<Ui::Label*> ranks = in_order(p, "leader_rank");
        QCOMPARE(ranks.size(), 3);
        QCOMPARE(ranks[0]->text(), QStringLiteral("1."));
        QCOMPARE(ranks[0]->colour(), Ui::WARN);
        QCOMPARE(ranks[1]->colour(), Ui::WARN);
        // The third line has rank 4. Its number and its muted colour follow the rank, while by its
        // place in the list it would still be among the first three.
        QCOMPARE(ranks[2]->text(), QStringLiteral("4."));
        QCOMPARE(ranks[2]->colour(), Ui::MUTED);
        const QList<Ui::Label*> names = in_order(p, "leader_name");
        // Ilse's line is the one marked `me`, so it is bold.
        QCOMPARE(int(names[1]->font().weight()), 700);
        QCOMPARE(int(names[0]->font().weight()), 500);
        // Last week's line has its own unit, which differs from that of the running challenge.
        QCOMPARE(p->findChild<QLabel*>("challenge_last")->text(),
                 QStringLiteral("Letzte Woche („Flottenbau“): Orin mit 42 Schiffe"));
    }

    void last_week_and_an_empty_board_data()
    {
        QTest::addColumn<Json>("board");
        QTest::addColumn<Json>("last");
        QTest::addColumn<bool>("empty_line");
        QTest::addColumn<bool>("last_line");
        // The line about last week depends on a winner: null or missing leaves it out, even when a
        // name and a value are there.
        QTest::newRow("no winner") << challenge()["leaderboard"]
                                   << Json{{"name", "X"}, {"winner", nullptr}, {"value", 0}, {"unit", "Erz"}} << false
                                   << false;
        QTest::newRow("winner missing") << challenge()["leaderboard"] << Json{{"name", "X"}, {"value", 5}} << false
                                        << false;
        QTest::newRow("last null, empty board") << Json::array() << Json(nullptr) << true << false;
        // A board that is no list is treated like an empty one. The winner alone is enough for
        // last week's line, though value and unit are missing here.
        QTest::newRow("board no list") << Json("<b>viel</b>") << Json{{"name", "X"}, {"winner", "<i>Y</i>"}} << true
                                       << true;
    }
    void last_week_and_an_empty_board()
    {
        QFETCH(Json, board);
        QFETCH(Json, last);
        QFETCH(bool, empty_line);
        QFETCH(bool, last_line);
        Json answer = record();
        // Both fields are replaced inside an otherwise complete record, so a failure points to one
        // of them.
        answer["challenge"]["leaderboard"] = board;
        answer["challenge"]["last"] = last;
        show_with(answer);
        QWidget* p = panel("challenge_panel");
        QCOMPARE(texts_in(p).contains(QStringLiteral("Noch hat niemand gepunktet – leg los!")), empty_line);
        QCOMPARE(p->findChild<QLabel*>("challenge_last") != nullptr, last_line);
    }

    // ---- the anomalies ------------------------------------------------------------------

    void no_anomalies_say_so_data()
    {
        QTest::addColumn<Json>("anomalies");
        QTest::newRow("empty") << Json::array();
        QTest::newRow("missing") << Json(nullptr);
        // Entries that are no objects are dropped before the list is judged empty, so this list of
        // three gives the same line as an empty one.
        QTest::newRow("no objects") << Json::array({1, "x", nullptr});
    }
    void no_anomalies_say_so()
    {
        QFETCH(Json, anomalies);
        Json answer = record();
        // In the table null stands for a missing field, so it is removed from the record and not
        // sent as null.
        if (anomalies.is_null())
            answer.erase("anomalies");
        else
            answer["anomalies"] = anomalies;
        show_with(answer);
        QWidget* p = panel("anomalies_panel");
        QVERIFY(texts_in(p).contains(QStringLiteral("Gerade keine aktiv – die Sensoren lauschen weiter.")));
        QVERIFY(!p->findChild<QWidget*>("anomaly"));
    }

    void an_anomaly_sends_a_fleet_there()
    {
        show_with(record(nullptr, Json::array({anomaly(1, 4, 7), anomaly(2, 15, 9)})));
        QWidget* p = panel("anomalies_panel");
        QStringList coords;
        for (const Ui::Label* l : in_order(p, "anomaly_coords"))
            coords << l->text();
        QCOMPARE(coords, (QStringList{"[1:4:7]", "[2:15:9]"}));
        const auto* bar = p->findChild<Ui::ProgressBar*>("anomaly_share");
        // The bar takes the served share unchanged, as a fraction of 1.
        QCOMPARE(bar->value(), 0.25);
        QCOMPARE(bar->colour(), Ui::hex(0xc9a2ff));

        QSignalSpy opened(&Game::instance(), &Game::open_screen);
        // The box is picked by its coordinates, since the order of findChildren() need not be that
        // on screen. Using the second anomaly shows that a button sends its own place and not
        // simply the first.
        QWidget* second = nullptr;
        for (QWidget* box : p->findChildren<QWidget*>("anomaly"))
            if (box->findChild<QLabel*>("anomaly_coords")->text() == QLatin1String("[2:15:9]"))
                second = box;
        second->findChild<QAbstractButton*>("anomaly_send")->click();
        QCOMPARE(opened.size(), 1);
        QCOMPARE(opened[0][0].toString(), QStringLiteral("fleet"));
        // The fleet screen receives the three numbers and the mission, not the text with the
        // coordinates.
        same_json(opened[0][1].value<Json>(),
                  Json{{"target", {{"sector", 2}, {"system", 15}, {"position", 9}}}, {"mission", "anomaly"}});
    }

    void an_anomalys_position_is_taken_as_integers()
    {
        Json odd = anomaly(2, 15, 9);
        // Three ways a number can be wrong: a fraction is cut, so 3.9 gives 3 and not 4, while a
        // text, even one with digits, and a missing field both give 0. fleet_args() is called
        // without a screen.
        odd["sector"] = 3.9;
        odd["system"] = "15";
        odd.erase("position");
        same_json(Events::fleet_args(odd),
                  Json{{"target", {{"sector", 3}, {"system", 0}, {"position", 0}}}, {"mission", "anomaly"}});
    }

    // ---- countdowns ---------------------------------------------------------------------

    void countdowns_move_on_the_fast_tick()
    {
        // Three moments are set around the test clock: 65 seconds ahead, 30 ahead, and below one
        // that is already 100 seconds past.
        Json answer = record(armada(), Json::array({anomaly(2, 15, 9, 30)}));
        answer["challenge"]["endsAt"] = at(-100);
        show_with(answer);
        // The label is fetched on each call, so the test does not depend on a panel keeping the
        // same label between ticks.
        auto text_of = [this](const char* panel_name) {
            return panel(panel_name)->findChild<QLabel*>("countdown")->text();
        };
        QCOMPARE(text_of("armada_panel"), QStringLiteral("Ankunft in 1:05"));
        QCOMPARE(text_of("anomalies_panel"), QStringLiteral("erlischt in 30s"));
        // A moment that has passed stands at zero.
        QCOMPARE(text_of("challenge_panel"), QStringLiteral("Endet in 0s"));

        // Moving the clock alone changes no text. After 40 seconds the armada has 65 - 40 = 25
        // left, and the anomaly's 30 have run out.
        TestEnv::set_now(TestEnv::now() + 40);
        // Not before the fast tick.
        QCOMPARE(text_of("armada_panel"), QStringLiteral("Ankunft in 1:05"));
        // Long enough to set off one fast tick, which rewrites the countdowns. Those that have
        // passed stay at zero and do not turn negative.
        FrameClock::instance().advance(0.3);
        QCOMPARE(text_of("armada_panel"), QStringLiteral("Ankunft in 25s"));
        QCOMPARE(text_of("anomalies_panel"), QStringLiteral("erlischt in 0s"));
        QCOMPARE(text_of("challenge_panel"), QStringLiteral("Endet in 0s"));
    }

    // ---- kept panels --------------------------------------------------------------------

    // A panel is the same widget while what it shows stays, however its
    // record changed, and is made anew when a shown line changes.
    void a_panel_follows_what_it_shows_not_its_record_data()
    {
        // `kept` is true when the edit touches nothing visible: an entry past the cap, or a field
        // that is not drawn. An index of 120 or 100 has to lie beyond the cap of its list for its
        // row to hold.
        QTest::addColumn<QString>("panel_name");
        QTest::addColumn<QString>("list"); // where the list lies in the record
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("field");
        QTest::addColumn<bool>("kept");
        QTest::newRow("a defender beyond those shown") << "armada_panel" << "armada/defenders" << 120 << "name" << true;
        QTest::newRow("a shown defender") << "armada_panel" << "armada/defenders" << 0 << "name" << false;
        QTest::newRow("a field no line shows") << "armada_panel" << "armada/defenders" << 0 << "portrait" << true;
        QTest::newRow("a leader beyond those shown") << "challenge_panel" << "challenge/leaderboard" << 120 << "name"
                                                     << true;
        QTest::newRow("a shown leader") << "challenge_panel" << "challenge/leaderboard" << 3 << "name" << false;
        QTest::newRow("an anomaly beyond those shown") << "anomalies_panel" << "anomalies" << 100 << "coords" << true;
        QTest::newRow("a shown anomaly") << "anomalies_panel" << "anomalies" << 2 << "coords" << false;
    }
    void a_panel_follows_what_it_shows_not_its_record()
    {
        QFETCH(QString, panel_name);
        QFETCH(QString, list);
        QFETCH(int, index);
        QFETCH(QString, field);
        QFETCH(bool, kept);
        Json a = armada();
        Json anomalies = Json::array();
        Json board = Json::array();
        // With 200 entries, each list is longer than what its panel shows, so there are entries on
        // both sides of the cap.
        for (int i = 0; i < 200; ++i) {
            a["defenders"].push_back({{"name", "D" + std::to_string(i)}, {"destroyed", 200 - i}});
            anomalies.push_back(anomaly(1, 1 + i % 40, 1 + i % 15));
            board.push_back({{"rank", i + 1}, {"name", "L" + std::to_string(i)}, {"value", 200 - i}});
        }
        Json answer = record(a, anomalies);
        answer["challenge"]["leaderboard"] = board;
        show_with(answer);
        // A QPointer, because a replaced panel may be deleted. It then turns null, so a new panel
        // that happened to get the same address could not pass for the old one.
        const QPointer<QWidget> before = panel(qPrintable(panel_name));
        QVERIFY(before);

        // Follows the path part by part: "armada/defenders" leads to
        // answer["armada"]["defenders"], and "anomalies" is a single step. The pointer refers into
        // `answer`, so the edit below changes the record that is handed over next.
        Json* entries = &answer;
        for (const QString& part : list.split(QLatin1Char('/')))
            entries = &(*entries)[part.toStdString()];
        (*entries)[size_t(index)][field.toStdString()] = "Geändert";
        // Gives the second record straight to the screen, as the screen would not ask the server
        // again by itself.
        screen->take_record(answer);
        QCoreApplication::processEvents();

        QWidget* after = panel(qPrintable(panel_name));
        QVERIFY(after);
        // `before` is tested first, so a deleted panel counts as not kept.
        QCOMPARE(before && after == before.data(), kept);
        const QStringList texts = texts_in(after);
        const bool shows_change = std::any_of(texts.begin(), texts.end(),
                                              [](const QString& t) { return t.contains(QStringLiteral("Geändert")); });
        // A kept panel must not show the new text and a rebuilt one must, so a panel that is kept
        // by mistake fails here as well.
        QCOMPARE(shows_change, !kept);
        // The rest is counted against the full list of 200. The leader rows are measured with
        // MAX_DEFENDERS too, so this line needs MAX_LEADERS to have the same value.
        QVERIFY(texts.contains(QStringLiteral("+%1 weitere").arg(
            200 - (list.startsWith(QLatin1String("anomalies")) ? Events::MAX_ANOMALIES : Events::MAX_DEFENDERS))));
    }

    // ---- hostile records ---------------------------------------------------------------

    void long_lists_are_capped_and_say_so()
    {
        // The three lists have different lengths, so their remainders can be told apart in the
        // texts of the whole screen.
        Json a = armada("struck");
        Json defenders = Json::array();
        for (int i = 0; i < 3000; ++i)
            defenders.push_back({{"name", "D" + std::to_string(i)}, {"destroyed", i}});
        a["defenders"] = defenders;
        Json anomalies = Json::array();
        for (int i = 0; i < 2000; ++i)
            anomalies.push_back(anomaly(1, 1 + i % 40, 1 + i % 15));
        Json answer = record(a, anomalies);
        Json board = Json::array();
        for (int i = 0; i < 5000; ++i)
            board.push_back({{"rank", i + 1}, {"name", "L"}, {"value", i}});
        answer["challenge"]["leaderboard"] = board;
        show_with(answer);
        // The number of widgets must equal the cap. Thousands of lines built and hidden would fail
        // here just as thousands shown.
        QCOMPARE(screen->findChildren<QWidget*>("defender").size(), qsizetype(Events::MAX_DEFENDERS));
        QCOMPARE(screen->findChildren<QWidget*>("leader").size(), qsizetype(Events::MAX_LEADERS));
        QCOMPARE(screen->findChildren<QWidget*>("anomaly").size(), qsizetype(Events::MAX_ANOMALIES));
        const QStringList texts = texts_in(screen);
        // The remainder is worked out from the served length, so it must be taken before the list
        // is cut.
        QVERIFY(texts.contains(QStringLiteral("+%1 weitere").arg(3000 - Events::MAX_DEFENDERS)));
        QVERIFY(texts.contains(QStringLiteral("+%1 weitere").arg(5000 - Events::MAX_LEADERS)));
        QVERIFY(texts.contains(QStringLiteral("+%1 weitere").arg(2000 - Events::MAX_ANOMALIES)));
    }

    void a_hostile_record_breaks_nothing_data()
    {
        QTest::addColumn<Json>("answer");
        // The armada and the challenge are objects, so their panels are built, but their fields
        // have types the screen does not expect: numbers for texts, texts for numbers, arrays for
        // objects. Two of the anomalies are not objects at all.
        QTest::newRow("wrong types") << Json{
            {"armada",
             {{"status", 5}, {"arriveAt", 17}, {"targets", "viele"}, {"sentValue", "x"}, {"destroyedValue", nullptr},
              {"goalShare", Json::array()}, {"mine", Json::array()}, {"defenders", "alle"}}},
            {"challenge",
             {{"name", 3}, {"endsAt", "gestern"}, {"reward", "Ruhm"}, {"leaderboard", Json::object()}, {"mine", "viel"},
              {"last", "x"}}},
            {"anomalies", Json::array({1, Json::array(), {{"coords", Json::object()}, {"share", "voll"}}})}};
        // Each text the server can choose carries tags here, and numbers such as 1e308 and a
        // sector of 1e300 do not fit into an integer.
        QTest::newRow("markup in names") << Json{
            {"armada",
             {{"status", "announced"},
              {"mine", {{"sent", 1}}},
              {"defenders", Json::array({{{"name", "<b>Vega</b>"}, {"outcome", "<i>won</i>"}, {"destroyed", 1e308}}})}}},
            {"challenge",
             {{"name", "<h1>Rausch</h1>"}, {"description", "<img src=x>"}, {"unit", "<u>Erz</u>"},
              {"leaderboard", Json::array({{{"rank", -5}, {"name", "<a href='x'>L</a>"}, {"value", -1e308}}})},
              {"last", {{"name", "<b>"}, {"winner", "<script>"}}}}},
            {"anomalies", Json::array({{{"coords", "<b>1:1:1</b>"}, {"sector", 1e300}, {"share", 9}}})}};
        // The answer as a whole may be of the wrong kind. The screen must still leave its loading
        // state.
        QTest::newRow("not an object") << Json::array({1, 2, 3});
    }
    void a_hostile_record_breaks_nothing()
    {
        QFETCH(Json, answer);
        server->route("GET", PATH, {200, json::dump(answer)});
        show_screen(false);
        // Waits for the request and for the loading line to go, which is the sign that even such
        // an answer was taken.
        QTRY_VERIFY(server->count("GET", PATH) == 1 && !screen->findChild<QLabel*>("events_loading"));
        QVERIFY(panel("armada_panel") && panel("anomalies_panel"));
        // Sets off the fast tick, so that countdowns made from missing or senseless times are
        // worked through once too.
        FrameClock::instance().advance(0.3);
        // Comparing with an empty list prints the offending texts on failure, where a plain check
        // for emptiness would not.
        QCOMPARE(rich_labels(screen), QStringList());
        // Clicking runs fleet_args() on the odd anomalies, including the one whose sector is
        // 1e300. Coming through without a crash is the check.
        for (QAbstractButton* b : screen->findChildren<QAbstractButton*>("anomaly_send"))
            b->click();
    }
};

// Sets up the application and runs the slots of the class. The include below it brings in the
// meta-object code, which a class declared in a .cpp file needs.
QTEST_MAIN(EventsTest)
#include "events_test.moc"
