// The shipyard screen built from planet states: tabs, queue, unit cards with
// their statistics and badge, the amount picker and the cost it drives, and
// the orders it sends.

#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "screens/economy/amount_picker.h"
#include "screens/economy/shipyard.h"
#include "scripted_server.h"
#include "test_env.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QAbstractButton>
#include <QDateTime>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <memory>

namespace {

// Drives the shipyard screen from the outside: a test builds a planet state as JSON, puts it into
// the Game store and starts the screen, then reads the widgets by object name and clicks their
// buttons. Later states go straight into the store, and the tests check what the screen keeps and
// what it replaces. Time is moved by hand, through the test clock for the current time and the
// frame clock for periodic updates. Orders travel over HTTP to a scripted server created anew for
// each run, whose recorded requests are compared. The store, overlay, API client and UI metrics
// are shared singletons or globals, so setup and teardown must reset them in order.
constexpr int64_t PLANET = 7;

// The cast drops fractions of a second, so a stamp can lie up to one second before the time passed
// in.
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// A light fighter as a server describes it: 3000 ore and 1000 silicon a unit.
Json ship(const char* type, Json can_build = 5)
{
    // `can_build` is itself Json, so a caller can pass a number or a value of the wrong type. The
    // empty `missing` list makes the unit orderable; a test that wants a locked card fills it.
    return {{"type", type},     {"attack", 50}, {"shield", 10},          {"hull", 4000},
            {"cargo", 50},      {"speed", 12500}, {"count", 0},          {"inQueue", 0},
            {"canBuild", can_build}, {"cost", {{"ore", 3000}, {"silicon", 1000}}}, {"seconds", 72},
            {"missing", Json::array()}};
}

// A null cargo and a speed of 0 are what make the statistics leave out both rows. The count of 40
// gives the badge a value that differs from the ships' 0.
Json defence(const char* type)
{
    return {{"type", type}, {"attack", 80},     {"shield", 20}, {"hull", 2000},
            {"cargo", nullptr}, {"speed", 0},  {"count", 40},  {"inQueue", 0},
            {"canBuild", 9}, {"cost", {{"ore", 2000}}}, {"seconds", 30}, {"missing", Json::array()}};
}

Json planet_state(int64_t planet = PLANET)
{
    // Production is zero, so the stock stays put while a test advances time. One million ore pays
    // for 333 units at 3000, far above the default `canBuild` of 5, so cost blocks an order only
    // where a test lowers the stock.
    return Json{{"serverTime", stamp(TestEnv::now()).toStdString()},
                {"planet", {{"id", planet}, {"name", "Werftwelt"}, {"coords", "1:2:3"}}},
                {"player", {{"name", "Ilse"}, {"vacationSince", nullptr}}},
                {"resources", {{"ore", 1e6}, {"silicon", 1e6}, {"helium", 1e6}}},
                {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
                {"production", {{"ore", 0}, {"silicon", 0}, {"helium", 0}}},
                {"levels", {{"shipyard", 4}}},
                {"ships", {ship("lightFighter"), ship("smallCargo"), ship("probe")}},
                {"defense", {defence("rocketLauncher"), defence("laserTurret")}},
                {"shipyardQueue", Json::array()}};
}

// Returns a reference into `state`, so assigning to the result edits the state in place. The
// reference must not be kept once its list is replaced.
Json& record_of(Json& state, const char* type)
{
    for (const char* list : {"ships", "defense"})
        for (Json& u : state[list])
            if (u["type"] == type)
                return u;
    // qFatal ends the program, so a misspelt type stops the run here and no return value is
    // needed.
    qFatal("no record of %s", type);
}

// A job of `count` units, `delivered` of them done, one every `unit` seconds.
Json job(const char* type, int count, int delivered, double starts, double unit)
{
    // The finish time covers the whole job, not the units left: 20 units of 12 seconds, started 24
    // seconds ago, finish 216 seconds from now. `delivered` is not checked against the start time,
    // so the caller has to keep the two consistent.
    return {{"unit", type},
            {"count", count},
            {"delivered", delivered},
            {"startsAt", stamp(starts).toStdString()},
            {"finishesAt", stamp(starts + unit * count).toStdString()},
            {"unitSeconds", unit}};
}

// Cards carry the object name "unit_" plus the type. The result is null when the tab shown has no
// such card.
QWidget* card_of(const QWidget* screen, const QString& type)
{
    return screen->findChild<QWidget*>(QStringLiteral("unit_") + type);
}

// Looks inside one card only, because the same button names occur on each card. Null means that
// the card or the button is absent, which is the case for a locked unit.
QAbstractButton* part(const QWidget* screen, const QString& type, const char* name)
{
    QWidget* card = card_of(screen, type);
    return card ? card->findChild<QAbstractButton*>(name) : nullptr;
}

Ui::SpinBox* spin_of(const QWidget* screen, const QString& type)
{
    QWidget* card = card_of(screen, type);
    return card ? card->findChild<Ui::SpinBox*>("amount_spin") : nullptr;
}

// The unit types of the card grid, cell by cell.
QStringList card_types(const QWidget* screen)
{
    QStringList out;
    const QWidget* grid = screen->findChild<QWidget*>("grid");
    auto* cells = grid ? qobject_cast<QGridLayout*>(grid->layout()) : nullptr;
    if (!cells)
        return out;
    // A missing property reads as 0, and the lower bound of 1 keeps the division below valid.
    const int columns = std::max(1, grid->property("grid_columns").toInt());
    for (int n = 0;; ++n) {
        // Cells are read row by row: with two columns, n = 3 is row 1, column 1. The first empty
        // cell ends the list, so a gap in the grid would hide the cards behind it and fail the
        // comparison.
        QLayoutItem* cell = cells->itemAtPosition(n / columns, n % columns);
        if (!cell || !cell->widget())
            return out;
        // Cuts off the five characters of "unit_", leaving the bare type.
        out << cell->widget()->objectName().mid(5);
    }
}

// The amount of one resource on the card's cost line: its text and colour.
std::pair<QString, QColor> cost_entry(const QWidget* screen, const QString& type, const char* resource)
{
    // If the card, the entry or the label is absent, the result is an empty text with an invalid
    // colour, so a comparison fails instead of dereferencing null.
    QWidget* card = card_of(screen, type);
    QWidget* entry = card ? card->findChild<QWidget*>(resource) : nullptr;
    auto* amount = entry ? entry->findChild<Ui::Label*>() : nullptr;
    return amount ? std::pair{amount->text(), amount->colour()} : std::pair{QString(), QColor()};
}

// Gives names and values alternately, as the labels were added: "Angriff", "50", "Schild", "10"
// and so on. The card and its statistics must exist, as neither lookup is checked.
QStringList stat_texts(const QWidget* screen, const QString& type)
{
    QStringList out;
    QWidget* stats = card_of(screen, type)->findChild<QWidget*>("unit_stats");
    for (const QLabel* l : stats->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// Advances the frame clock synchronously, without real waiting. It does not touch TestEnv::now(),
// so a countdown also needs set_now().
void frames(double seconds, double step = 0.05)
{
    // The tolerance absorbs rounding in the summed steps. 0.3 seconds at 0.05 makes six steps; a
    // sum falling just short of 0.3 would otherwise add a seventh.
    for (double t = 0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

using TestEnv::fixture;

} // namespace

// Qt Test runs the private slots as tests and calls init() and cleanup() around each data row, so
// no row sees the widgets or requests of another. A slot ending in `_data` supplies the rows for
// the test of the same name.
class ShipyardTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;
    // Owned by `window` as its parent and destroyed with it, so it must not be deleted here.
    Shipyard* screen = nullptr;
    std::unique_ptr<ScriptedServer> server;

    // The state goes into the store before start(), so the screen has data when it starts. Tests
    // send later states through _apply() alone, to exercise the update of a running screen.
    void show_with(const Json& state)
    {
        Game::instance()._apply(state);
        screen->start();
    }
    // Goes through QAbstractButton::click(), which does nothing on a disabled button. A null
    // button fails the test, but QVERIFY leaves only this helper, so the caller's next lines still
    // run.
    void click(QAbstractButton* b, int times = 1)
    {
        QVERIFY(b);
        for (int i = 0; i < times; ++i)
            b->click();
    }

private slots:
    void init()
    {
        TestEnv::reset_api();
        Game::instance().reset();
        Overlay::instance().reset();
        // Fixed metrics keep the layout independent of the machine and of whatever ran before.
        Ui::scale = 1.0;
        Ui::wide = false;
        Ui::content_width = 720.0;
        server = std::make_unique<ScriptedServer>();
        QVERIFY(server->listen());
        // The origin is read only once the server is listening, and both API fields are set before
        // the screen exists, so no request can go elsewhere.
        Api::instance().base_url = server->origin();
        Api::instance().token = QStringLiteral("t0ken");

        window = std::make_unique<QWidget>();
        window->resize(720, 1280);
        Overlay::instance().set_host(window.get());
        screen = new Shipyard(window.get());
        screen->resize(720, 1280);
        window->show();
    }
    // Takes things down in order of dependence: the overlay lets go of its host before the window
    // dies, the screen goes with the window, and the store and server are cleared only when no
    // widget is left to use them.
    void cleanup()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        window.reset();
        // Runs pending deleteLater() calls now, while the store and the server still exist,
        // instead of during the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Game::instance().reset();
        server.reset();
    }

    void picker_range_and_button_follow_can_build_data()
    {
        QTest::addColumn<QVariant>("can_build"); // a text: the wrong type
        QTest::addColumn<bool>("vacation");
        QTest::addColumn<QString>("max_text");
        QTest::addColumn<int>("top");
        QTest::addColumn<bool>("enabled");
        // The label shows the real limit of 0, but the spinner's range cannot drop below its
        // minimum of 1. So `top` is 1 and the disabled button is what prevents the order.
        QTest::newRow("none orderable") << QVariant(0) << false << "Max 0" << 1 << false;
        QTest::newRow("seven") << QVariant(7) << false << "Max 7" << 7 << true;
        QTest::newRow("seven on vacation") << QVariant(7) << true << "Max 7" << 7 << false;
        QTest::newRow("below zero") << QVariant(-4) << false << "Max 0" << 1 << false;
        // 1e18 does not fit an int. The picker has to cap it at MAX_AMOUNT in both the label and
        // the range.
        QTest::newRow("absurdly many")
            << QVariant(1e18) << false << QString("Max %1").arg(AmountPicker::MAX_AMOUNT)
            << int(AmountPicker::MAX_AMOUNT) << true;
        QTest::newRow("wrong type") << QVariant("viele") << false << "Max 0" << 1 << false;
    }
    void picker_range_and_button_follow_can_build()
    {
        QFETCH(QVariant, can_build);
        QFETCH(bool, vacation);
        QFETCH(QString, max_text);
        QFETCH(int, top);
        QFETCH(bool, enabled);
        Json state = planet_state();
        // Only the text row is passed on as a string. The others become doubles, which can carry
        // 1e18 as well as -4.
        record_of(state, "lightFighter")["canBuild"] = can_build.typeId() == QMetaType::QString
                                                           ? Json(can_build.toString().toStdString())
                                                           : Json(can_build.toDouble());
        // Any start of vacation other than null locks the button, while the range stays as
        // `canBuild` gives it.
        if (vacation)
            state["player"]["vacationSince"] = stamp(TestEnv::now() - 60).toStdString();
        show_with(state);

        Ui::SpinBox* spin = spin_of(screen, "lightFighter");
        QVERIFY(spin);
        QCOMPARE(spin->value(), 1);
        QCOMPARE(spin->minimum(), 1);
        QCOMPARE(spin->maximum(), top);
        QCOMPARE(part(screen, "lightFighter", "amount_max")->text(), max_text);
        QCOMPARE(part(screen, "lightFighter", "card_button")->isEnabled(), enabled);
        // "Max" takes the spinner to its top, and "+" goes no further.
        click(part(screen, "lightFighter", "amount_max"));
        QCOMPARE(spin->value(), top);
        click(part(screen, "lightFighter", "amount_plus"));
        QCOMPARE(spin->value(), top);
        // The once-a-second check keeps the verdict for one unit.
        spin->setValue(1);
        // Slightly more than a second, so the check is sure to run. The stock covers one unit in
        // all these rows, so a check of the cost alone would wrongly enable the button where
        // nothing is orderable or the player is on vacation.
        frames(1.1);
        QCOMPARE(part(screen, "lightFighter", "card_button")->isEnabled(), enabled);
    }

    void amount_drives_the_cost_in_range()
    {
        Json state = planet_state();
        // The limit of 7 lies above the 5 units the silicon pays for, so the picker can reach
        // amounts that are in range but too expensive.
        record_of(state, "lightFighter")["canBuild"] = 7;
        state["resources"]["silicon"] = 5000; // five units' worth
        show_with(state);
        Ui::SpinBox* spin = spin_of(screen, "lightFighter");
        QAbstractButton* order = part(screen, "lightFighter", "card_button");
        QCOMPARE(cost_entry(screen, "lightFighter", "silicon"), std::pair(Ui::format_num(1000), Ui::TEXT));

        click(part(screen, "lightFighter", "amount_minus"));
        QCOMPARE(spin->value(), 1);
        // Seven units cost 21000 ore, which the stock covers, and 7000 silicon, which exceeds the
        // 5000 there. One short resource is enough to disable the order, and only its entry turns
        // BAD.
        click(part(screen, "lightFighter", "amount_max"));
        QCOMPARE(spin->value(), 7);
        QCOMPARE(cost_entry(screen, "lightFighter", "ore"), std::pair(Ui::format_num(21000), Ui::TEXT));
        QCOMPARE(cost_entry(screen, "lightFighter", "silicon"), std::pair(Ui::format_num(7000), Ui::BAD));
        QVERIFY(!order->isEnabled());
        // The slow tick checks the total, not one unit.
        frames(1.1);
        QCOMPARE(cost_entry(screen, "lightFighter", "silicon"), std::pair(Ui::format_num(7000), Ui::BAD));
        QVERIFY(!order->isEnabled());

        // Down from 7 to 5, where the cost of 5000 silicon equals the stock. An exact match counts
        // as affordable.
        click(part(screen, "lightFighter", "amount_minus"), 2);
        QCOMPARE(spin->value(), 5);
        QCOMPARE(cost_entry(screen, "lightFighter", "silicon"), std::pair(Ui::format_num(5000), Ui::TEXT));
        QVERIFY(order->isEnabled());
        // Four clicks would reach 1; the fifth shows that the amount stops there.
        click(part(screen, "lightFighter", "amount_minus"), 5);
        QCOMPARE(spin->value(), 1);

        // A typed amount is clamped to the range.
        spin->findChild<QLineEdit*>()->setText("99");
        spin->interpretText();
        QCOMPARE(spin->value(), 7);
        QCOMPARE(cost_entry(screen, "lightFighter", "ore"), std::pair(Ui::format_num(21000), Ui::TEXT));
    }

    void statistics_show_cargo_only_for_carriers_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<QStringList>("texts");
        // Five pairs of name and value, ten texts in all, in the order shown on the card.
        QTest::newRow("ship with cargo")
            << "lightFighter" << Shipyard::SHIPS
            << QStringList{"Angriff", "50", "Schild", "10", "Hülle", Ui::format_num(4000), "Ladung", "50", "Tempo",
                           Ui::format_num(12500)};
        QTest::newRow("defence")
            << "rocketLauncher" << Shipyard::DEFENSE
            << QStringList{"Angriff", "80", "Schild", "20", "Hülle", Ui::format_num(2000)};
        // A cargo that is not a number counts as none.
        QTest::newRow("ship with a text for cargo")
            << "probe" << Shipyard::SHIPS << QStringList{"Angriff", "50", "Schild", "10", "Hülle", Ui::format_num(4000)};
    }
    void statistics_show_cargo_only_for_carriers()
    {
        QFETCH(QString, type);
        QFETCH(QString, tab);
        QFETCH(QStringList, texts);
        Json state = planet_state();
        record_of(state, "probe")["cargo"] = "voll";
        show_with(state);
        // Only the chosen tab has cards, and the screen opens on the ships, so a defence card must
        // be brought up first.
        if (tab == Shipyard::DEFENSE)
            click(screen->findChild<QAbstractButton*>("tab_defense"));
        QCOMPARE(stat_texts(screen, type), texts);
    }

    void badge_counts_present_and_queued_data()
    {
        QTest::addColumn<double>("count");
        QTest::addColumn<double>("in_queue");
        QTest::addColumn<QString>("badge");
        QTest::newRow("some queued") << 12.0 << 3.0 << "12× (+3)";
        QTest::newRow("none queued") << 12.0 << 0.0 << "12×";
        // A queue of zero or less adds no suffix, so "(+-2)" can never appear.
        QTest::newRow("a negative queue") << 12.0 << -2.0 << "12×";
        QTest::newRow("thousands") << 25000.0 << 1.0 << Ui::format_num(25000) + "× (+1)";
    }
    void badge_counts_present_and_queued()
    {
        QFETCH(double, count);
        QFETCH(double, in_queue);
        QFETCH(QString, badge);
        Json state = planet_state();
        record_of(state, "smallCargo")["count"] = count;
        record_of(state, "smallCargo")["inQueue"] = in_queue;
        show_with(state);
        auto* shown = card_of(screen, "smallCargo")->findChild<Ui::Badge*>();
        QVERIFY(shown);
        QCOMPARE(shown->text(), badge);
        // A card whose record was left alone still shows its badge, with a zero, and does not pick
        // up its neighbour's numbers.
        QCOMPARE(card_of(screen, "lightFighter")->findChild<Ui::Badge*>()->text(), QStringLiteral("0×"));
    }

    void defence_tab_survives_a_new_state()
    {
        Json state = planet_state();
        state["shipyardQueue"] = {job("rocketLauncher", 20, 2, TestEnv::now() - 24, 12)};
        show_with(state);
        QCOMPARE(screen->tab(), Shipyard::SHIPS);
        QCOMPARE(card_types(screen), QStringList({"lightFighter", "smallCargo", "probe"}));
        // The second label of the header. Its 4 is the shipyard level from the state's `levels`.
        QCOMPARE(screen->findChild<QWidget*>("header")->findChildren<QLabel*>().value(1)->text(),
                 QStringLiteral("Werft Stufe 4 · Einheiten werden nacheinander fertig"));

        click(screen->findChild<QAbstractButton*>("tab_defense"));
        // Widgets awaiting deferred deletion can still be found by name, so they are cleared
        // before the grid is read again.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(screen->tab(), Shipyard::DEFENSE);
        QCOMPARE(card_types(screen), QStringList({"rocketLauncher", "laserTurret"}));
        auto* chosen = qobject_cast<Ui::Button*>(screen->findChild<QAbstractButton*>("tab_defense"));
        auto* other = qobject_cast<Ui::Button*>(screen->findChild<QAbstractButton*>("tab_ship"));
        QVERIFY(chosen->button_style() == Ui::button_style("primary"));
        QVERIFY(other->button_style() == Ui::button_style("secondary"));
        QVERIFY(screen->findChild<QWidget*>("queue_panel")); // on both tabs

        // The server's order, whatever it is.
        std::swap(state["defense"][0], state["defense"][1]);
        record_of(state, "laserTurret")["count"] = 41;
        Game::instance()._apply(state);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(screen->tab(), Shipyard::DEFENSE);
        QCOMPARE(card_types(screen), QStringList({"laserTurret", "rocketLauncher"}));
        QCOMPARE(card_of(screen, "laserTurret")->findChild<Ui::Badge*>()->text(), QStringLiteral("41×"));
    }

    void queue_rows_show_each_job_and_count_down()
    {
        Json state = planet_state();
        const double now = TestEnv::now();
        // Built with a valid count so that its times are well formed, then spoilt. The text "zehn"
        // and the -3 delivered must both show as 0, and the row must still appear.
        Json garbled = job("probe", 1, -3, now + 300, 8);
        garbled["count"] = "zehn";
        // The first job started 160 seconds ago with 4 of 10 units done at 40 seconds each, so 240
        // seconds remain. The second starts exactly then, which makes it a waiting row.
        state["shipyardQueue"] = {job("smallCargo", 10, 4, now - 160, 40), job("probe", 3, 0, now + 240, 8), garbled};
        show_with(state);
        QWidget* panel = screen->findChild<QWidget*>("queue_panel");
        QVERIFY(panel);
        QCOMPARE(screen->progress_refs.size(), size_t(3));
        QStringList rows;
        for (const Cards::Progress& row : screen->progress_refs) {
            QVERIFY(panel->isAncestorOf(row->root));
            rows << row->root->findChild<QLabel*>()->text();
        }
        QCOMPARE(rows, QStringList({"10× " + tr_key("U_smallCargo") + " (4 fertig)",
                                    "3× " + tr_key("U_probe") + " (0 fertig)",
                                    "0× " + tr_key("U_probe") + " (0 fertig)"}));
        QCOMPARE(screen->progress_refs[0]->remain->text(), Ui::format_duration(240));
        QVERIFY(screen->progress_refs[1]->remain->text().startsWith("wartet · "));
        // The clock supplies the new time and the frames make the rows redraw; either alone would
        // leave the old text. Ten seconds on, 240 becomes 230.
        TestEnv::set_now(now + 10);
        frames(0.3);
        QCOMPARE(screen->progress_refs[0]->remain->text(), Ui::format_duration(230));

        // Without jobs there is no panel.
        state["shipyardQueue"] = Json::array();
        Game::instance()._apply(state);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!screen->findChild<QWidget*>("queue_panel"));
        QVERIFY(screen->progress_refs.empty());
    }

    void new_state_with_the_same_cards_rebuilds_none()
    {
        Json state = planet_state();
        state["shipyardQueue"] = {job("probe", 3, 1, TestEnv::now() - 10, 8)};
        show_with(state);
        frames(0.1);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Taken after the first frames and deletions have settled. The later comparison is by
        // pointer and order, so a single widget rebuilt, added or moved would fail it.
        const QList<QWidget*> before = screen->findChildren<QWidget*>();

        Json next = state;
        // 3050 ore lies between the two prices that follow: smallCargo at 3000 stays affordable,
        // while lightFighter, raised to 3100, turns BAD. Stock and price thus both reach the cards
        // without a rebuild.
        next["resources"]["ore"] = 3050;
        record_of(next, "smallCargo")["count"] = 13;
        record_of(next, "smallCargo")["canBuild"] = 2;
        record_of(next, "lightFighter")["cost"]["ore"] = 3100;
        Game::instance()._apply(next);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        QCOMPARE(screen->findChildren<QWidget*>(), before);
        QCOMPARE(card_of(screen, "smallCargo")->findChild<Ui::Badge*>()->text(), QStringLiteral("13×"));
        QCOMPARE(part(screen, "smallCargo", "amount_max")->text(), QStringLiteral("Max 2"));
        QCOMPARE(cost_entry(screen, "lightFighter", "ore"), std::pair(Ui::format_num(3100), Ui::BAD));
        QCOMPARE(cost_entry(screen, "smallCargo", "ore"), std::pair(Ui::format_num(3000), Ui::TEXT));
    }

    void picked_amount_survives_new_states_clamped()
    {
        Json state = planet_state();
        record_of(state, "lightFighter")["canBuild"] = 7;
        show_with(state);
        // Four steps up from 1 give 5 units, or 15000 ore.
        click(part(screen, "lightFighter", "amount_plus"), 4);
        Ui::SpinBox* spin = spin_of(screen, "lightFighter");
        QCOMPARE(spin->value(), 5);

        // A unit delivered: the state comes again with other numbers.
        record_of(state, "lightFighter")["count"] = 1;
        Game::instance()._apply(state);
        // The same spinner object must remain: a replaced one would lose the amount and leave
        // `spin` dangling for the checks below.
        QCOMPARE(spin_of(screen, "lightFighter"), spin);
        QCOMPARE(spin->value(), 5);
        QCOMPARE(cost_entry(screen, "lightFighter", "ore"), std::pair(Ui::format_num(15000), Ui::TEXT));
        // The periodic check must also work with the picked amount and not fall back to the price
        // of one unit.
        frames(1.1);
        QCOMPARE(cost_entry(screen, "lightFighter", "ore"), std::pair(Ui::format_num(15000), Ui::TEXT));

        // Fewer orderable: the amount is clamped, and the cost follows.
        record_of(state, "lightFighter")["canBuild"] = 3;
        Game::instance()._apply(state);
        QCOMPARE(spin->value(), 3);
        QCOMPARE(cost_entry(screen, "lightFighter", "ore"), std::pair(Ui::format_num(9000), Ui::TEXT));
        QVERIFY(part(screen, "lightFighter", "card_button")->isEnabled());
        // With nothing orderable the amount falls to the minimum of 1, not 0, and the button is
        // disabled instead.
        record_of(state, "lightFighter")["canBuild"] = 0;
        Game::instance()._apply(state);
        QCOMPARE(spin->value(), 1);
        QVERIFY(!part(screen, "lightFighter", "card_button")->isEnabled());
    }

    void picked_amount_starts_over_data()
    {
        QTest::addColumn<QString>("change");
        QTest::newRow("another planet") << "planet";
        QTest::newRow("to the other tab and back") << "tab";
    }
    void picked_amount_starts_over()
    {
        QFETCH(QString, change);
        show_with(planet_state());
        click(part(screen, "lightFighter", "amount_plus"), 3);
        QCOMPARE(spin_of(screen, "lightFighter")->value(), 4);
        if (change == "planet") {
            // The other planet has the same unit types with the same numbers, so only its id tells
            // the screen to start over.
            Game::instance()._apply(planet_state(PLANET + 1));
        } else {
            click(screen->findChild<QAbstractButton*>("tab_defense"));
            click(screen->findChild<QAbstractButton*>("tab_ship"));
        }
        // Without this, spin_of() could find the spinner of a discarded card and report the old
        // amount of 4.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(spin_of(screen, "lightFighter"));
        QCOMPARE(spin_of(screen, "lightFighter")->value(), 1);
        QCOMPARE(cost_entry(screen, "lightFighter", "ore"), std::pair(Ui::format_num(3000), Ui::TEXT));
    }

    void order_sends_type_and_amount_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<int>("after"); // the picker's amount once answered
        // An accepted order puts the picker back to 1, while a refused one leaves the 3 in place
        // for another try. The refusal's toast is the server's own message.
        QTest::newRow("taken") << 200 << "3× " + tr_key("U_lightFighter") + " in Auftrag gegeben" << "good" << 1;
        QTest::newRow("refused") << 409 << "Nicht genug Rohstoffe für diesen Auftrag." << "error" << 3;
    }
    void order_sends_type_and_amount()
    {
        QFETCH(int, status);
        QFETCH(QString, toast);
        QFETCH(QString, kind);
        QFETCH(int, after);
        const QString path = Shipyard::order_path(PLANET);
        QCOMPARE(path, QStringLiteral("/api/planets/7/shipyard"));
        // A successful reply is a complete planet state, and the queue panel checked at the end
        // comes from the job in it. The refusal carries only a message.
        Json answer = planet_state();
        record_of(answer, "lightFighter")["inQueue"] = 3;
        answer["shipyardQueue"] = {job("lightFighter", 3, 0, TestEnv::now(), 72)};
        server->route("POST", path,
                      {status, status == 200 ? QByteArray::fromStdString(answer.dump())
                                             : QByteArray(R"({"message":"Nicht genug Rohstoffe für diesen Auftrag."})")});
        show_with(planet_state());
        click(part(screen, "lightFighter", "amount_plus"), 2);
        click(part(screen, "probe", "amount_plus"), 1); // another card's amount is its own
        // Must be attached before the click, since a spy records only signals sent after it was
        // created.
        QSignalSpy toasts(&Game::instance(), &Game::toast);

        click(part(screen, "lightFighter", "card_button"));
        // The request and its answer need the event loop, which the QTRY macros keep running until
        // the value matches or time runs out.
        QTRY_COMPARE(server->count("POST", path), 1);
        QTRY_COMPARE(toasts.size(), 1);
        // Parsing and dumping both sides the same way keeps the comparison independent of how the
        // sent body was spaced.
        QCOMPARE(json::dump(json::parse(server->requests.last().body)), json::dump(Json{{"type", "lightFighter"}, {"count", 3}}));
        QCOMPARE(toasts[0][0].toString(), toast);
        QCOMPARE(toasts[0][1].toString(), kind);
        QTRY_COMPARE(spin_of(screen, "lightFighter")->value(), after);
        // The other card keeps its own amount in both cases, even when the answer brings a new
        // state.
        QCOMPARE(spin_of(screen, "probe")->value(), 2);
        QCOMPARE(screen->findChild<QWidget*>("queue_panel") != nullptr, status == 200);
    }

    void order_goes_to_the_planet_shown()
    {
        show_with(planet_state());
        // A switch on its way: the store names the next planet, the cards are still this one's.
        server->route("GET", "/api/planets/9", {200, "{}", 0, true});
        Game::instance().switch_planet(9);
        QTRY_COMPARE(server->held(), 1);
        click(part(screen, "smallCargo", "card_button"));
        // The order has to follow the planet whose cards are on screen, 7, and not the one the
        // store is already heading for.
        QTRY_COMPARE(server->count("POST", Shipyard::order_path(PLANET)), 1);
        QCOMPARE(json::dump(json::parse(server->requests.last().body)), json::dump(Json{{"type", "smallCargo"}, {"count", 1}}));
        QCOMPARE(server->count("POST", Shipyard::order_path(9)), 0);
    }

    void locked_unit_shows_its_needs_and_no_picker()
    {
        Json state = planet_state();
        // A single entry in `missing` locks the unit: the picker and order button give way to a
        // line naming the building and the level needed.
        record_of(state, "probe")["missing"] = {{{"kind", "building"}, {"type", "shipyard"}, {"level", 6}}};
        show_with(state);
        QWidget* card = card_of(screen, "probe");
        QVERIFY(card);
        QVERIFY(!card->findChild<QWidget*>("amount_picker"));
        QVERIFY(!card->findChild<QAbstractButton*>("card_button"));
        QCOMPARE(card->findChild<QLabel*>("card_requirements")->text(),
                 "Benötigt: " + tr_key("B_shipyard") + " 6");
        // The lock leaves the five pairs of statistics alone, but a locked card has no entry in
        // `cost_refs`: two for the three ships.
        QCOMPARE(stat_texts(screen, "probe").size(), 10);
        QCOMPARE(screen->cost_refs.size(), size_t(2));

        // Unlocked by the next state: the same statistics, now with a picker at 1.
        record_of(state, "probe")["missing"] = Json::array();
        Game::instance()._apply(state);
        QCOMPARE(spin_of(screen, "probe")->value(), 1);
        QCOMPARE(screen->cost_refs.size(), size_t(3));
        QVERIFY(part(screen, "probe", "card_button")->isEnabled());
    }

    void hostile_lists_are_bounded()
    {
        Json state = planet_state();
        Json many = Json::array();
        // An element that is not an object is skipped and does not count towards the total.
        many.push_back("kein Objekt");
        many.push_back({{"type", 12}}); // a number as type is its text
        for (int i = 0; i < 1000; ++i)
            many.push_back(ship(qPrintable(QStringLiteral("t%1").arg(i)), 1e18));
        many.push_back(ship("t0", 3)); // a type twice: its first record counts
        state["ships"] = many;
        Json jobs = Json::array();
        for (int i = 0; i < 500; ++i)
            jobs.push_back(job("probe", 1, 0, TestEnv::now() + i, 1));
        state["shipyardQueue"] = jobs;
        show_with(state);

        // The 1001 distinct types are t0 to t999 and "12"; the second t0 adds none. With "+801
        // weitere" left over, 200 cards are built, and "+480 weitere" of 500 jobs leaves 20 rows.
        QCOMPARE(screen->cost_refs.size(), Shipyard::MAX_CARDS);
        QCOMPARE(screen->progress_refs.size(), Shipyard::MAX_QUEUE_ROWS);
        QStringList lines;
        for (const QLabel* l : screen->findChildren<QLabel*>())
            lines << l->text();
        QVERIFY(lines.contains("+801 weitere")); // 1001 types
        QVERIFY(lines.contains("+480 weitere"));
        // The first t0 record allows 1e18 and the later one 3. Showing the cap proves that the
        // first was kept.
        QCOMPARE(part(screen, "t0", "amount_max")->text(), QString("Max %1").arg(AmountPicker::MAX_AMOUNT));
        click(part(screen, "t0", "amount_max"));
        click(part(screen, "t0", "amount_plus"));
        QCOMPARE(spin_of(screen, "t0")->value(), int(AmountPicker::MAX_AMOUNT));
    }

    void fixtures_build_without_harm_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("ships");
        QTest::addColumn<int>("defences");
        QTest::newRow("full") << "planet_full.json" << 14 << 8;
        QTest::newRow("hostile") << "planet_hostile.json" << 1 << 0;
        // -1 means that the number of cards is not checked for this file.
        QTest::newRow("minimal") << "planet_minimal.json" << -1 << -1;
    }
    void fixtures_build_without_harm()
    {
        QFETCH(QString, file);
        QFETCH(int, ships);
        QFETCH(int, defences);
        const Json state = fixture(file);
        // Confirms that the fixture passes as a planet state, so the screen is tested with data
        // the check lets through.
        QVERIFY(PlanetState::is_planet_state(state));
        show_with(state);
        QVERIFY(screen->findChild<QWidget*>("header"));
        if (ships >= 0)
            QCOMPARE(card_types(screen).size(), ships);
        // The periodic update is run on both tabs, since their cards come from different lists.
        frames(1.1);
        click(screen->findChild<QAbstractButton*>("tab_defense"));
        if (defences >= 0)
            QCOMPARE(card_types(screen).size(), defences);
        // Names and messages come from the server. Plain text makes sure that markup in them is
        // shown literally and not interpreted by the label.
        for (QLabel* l : screen->findChildren<QLabel*>())
            QCOMPARE(l->textFormat(), Qt::PlainText);
        frames(1.1);
    }
};

// Supplies main() with an application object and runs the class. The moc output is included after
// it because a Q_OBJECT class defined in a .cpp file needs its generated code in the same unit.
QTEST_MAIN(ShipyardTest)
#include "shipyard_test.moc"
