// Item cards, progress rows and effect rows: what they show and when a
// card's button may be pressed.

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "test_env.h"
#include "ui/touch_scroll.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QDateTime>
#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTest>

#include <memory>

namespace {

// The cast drops any fraction of a second and Qt::ISODate prints none, so a time that goes through
// this text comes back in whole seconds.
QString stamp(double unix_seconds)
{
    return QDateTime::fromSecsSinceEpoch(qint64(unix_seconds), Qt::UTC).toString(Qt::ISODate);
}

// A planet state at "now" with this stock, production and a roomy store.
void apply_state(double ore, double ore_per_hour = 0.0)
{
    // serverTime is the test clock itself, so the stock given here is the stock at this moment.
    // Production adds to it only once a test moves the clock on.
    Game::instance()._apply(Json{
        {"serverTime", stamp(TestEnv::now()).toStdString()},
        {"planet", {{"id", 7}, {"name", "Neuland"}, {"coords", "1:1:1"}}},
        {"resources", {{"ore", ore}, {"silicon", 1000}, {"helium", 1000}}},
        {"capacity", {{"ore", 1e9}, {"silicon", 1e9}, {"helium", 1e9}}},
        {"production", {{"ore", ore_per_hour}, {"silicon", 0}, {"helium", 0}}},
    });
}

// Only the item JSON varies between the tests. The name, level and button text stay fixed, so
// "Erzmine" also heads cards whose item has another type.
Cards::Card card_for(const Json& item)
{
    return Cards::item_card(QStringLiteral("oreMine"), QStringLiteral("Erzmine"), QStringLiteral("Stufe 3"),
                            QStringLiteral("Fördert Erz."), item, QStringLiteral("Ausbauen"), {});
}

// The texts of the labels below `w`, in creation order.
QStringList texts(const QWidget* w)
{
    QStringList out;
    // findChildren searches the whole subtree, so labels inside nested holders are included.
    for (const QLabel* l : w->findChildren<QLabel*>())
        out << l->text();
    return out;
}

// Takes the first label whose text matches exactly, so the text must be formatted just as the card
// formats it.
QColor colour_of(const QWidget* root, const QString& text)
{
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->text() == text)
            return l->palette().color(QPalette::WindowText);
    // An invalid colour equals none of the Ui colours, so a missing label fails the comparison
    // instead of slipping through.
    return QColor();
}

} // namespace

// Qt Test runs the private slots as tests. A slot ending in _data fills the table for the slot of
// the same name, which then runs once per row, with init() before every run.
class CardsTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        // The Game is one shared instance, so stock and production applied by one test would
        // otherwise still count in the next.
        TestEnv::reset_api();
        Game::instance().reset();
    }

    void locked_card_lists_requirements_and_has_no_button()
    {
        // A million ore against a cost of 10: the card is affordable, so the missing requirements
        // alone take its button away.
        apply_state(1e6);
        const Json item = {{"type", "sensorPhalanx"},
                           {"cost", {{"ore", 10}}},
                           {"missing",
                            {{{"kind", "station"}, {"type", "orbitalStation"}, {"level", 1}},
                             {{"kind", "building"}, {"type", "shipyard"}, {"level", 2}}}}};
        const Cards::Card card = card_for(item);
        // The card is built without a parent widget, so the test has to delete the panel. The
        // children found below go with it.
        std::unique_ptr<QWidget> owner(card->panel);

        const auto* need = card->panel->findChild<QLabel*>(QStringLiteral("card_requirements"));
        QVERIFY(need);
        // The station is named without its level although the item says 1, while the building
        // keeps its level 2.
        QCOMPARE(need->text(), QStringLiteral("Benötigt: Orbitalstation, ") + tr_key(QStringLiteral("B_shipyard")) +
                                   QStringLiteral(" 2"));
        // Both pointers are null on a locked card, so code that works on cards in general must
        // check them first, as refresh_cost has to in the call below.
        QVERIFY(!card->button);
        QVERIFY(!card->cost_holder);
        QVERIFY(card->panel->findChildren<Ui::Button*>().isEmpty());
        QVERIFY(card->item == item);
        // Refreshing a locked card is harmless and adds nothing.
        Cards::refresh_cost(card, {});
        QVERIFY(card->panel->findChildren<Ui::Button*>().isEmpty());
    }

    void locked_card_names_a_bounded_number_of_requirements()
    {
        apply_state(1e6);
        Json missing = Json::array();
        // The levels differ but the type is the same throughout, so counting the translated name
        // in the text counts the requirements that are spelled out.
        for (int i = 0; i < 10000; ++i)
            missing.push_back({{"kind", "building"}, {"type", "shipyard"}, {"level", i}});
        const Cards::Card card = card_for(Json{{"type", "jumpGate"}, {"missing", missing}});
        std::unique_ptr<QWidget> owner(card->panel);
        const QString text = card->panel->findChild<QLabel*>(QStringLiteral("card_requirements"))->text();
        // Six are named and the rest is summed up: 10000 - 6 = 9994, the number at the end of the
        // text.
        QCOMPARE(text.count(tr_key(QStringLiteral("B_shipyard"))), 6);
        QVERIFY2(text.endsWith(QStringLiteral(", +9994 weitere")), qPrintable(text.right(40)));
    }

    void locked_card_keeps_its_lock_beside_the_text_when_stretched()
    {
        apply_state(1e6);
        const Cards::Card locked =
            card_for(Json{{"type", "jumpGate"}, {"missing", {{{"kind", "building"}, {"type", "shipyard"}, {"level", 2}}}}});
        // The cost and the time make this card taller than the locked one, which is what stretches
        // the shared grid row.
        const Cards::Card open = card_for(Json{{"type", "oreMine"}, {"cost", {{"ore", 10}}}, {"seconds", 60}});
        // Side by side in one grid row: the locked card is stretched to the open one's height.
        QWidget row;
        // Adding the panels to this layout makes them children of `row`, which deletes them. An
        // owning pointer as in the other tests would delete them twice.
        auto* grid = new QGridLayout(&row);
        grid->addWidget(locked->panel, 0, 0);
        grid->addWidget(open->panel, 0, 1);
        row.resize(1200, 400);
        row.show();
        // The layout hands out final sizes only once the window is shown, so every measurement has
        // to come after this wait.
        QVERIFY(QTest::qWaitForWindowExposed(&row));
        // Checks the setup: if the locked card were not stretched, the position checks below would
        // pass without testing anything.
        QVERIFY(locked->panel->height() > locked->panel->sizeHint().height());
        const auto* text = locked->panel->findChild<QLabel*>(QStringLiteral("card_requirements"));
        QWidget* lock = nullptr;
        for (Ui::IconView* icon : locked->panel->findChildren<Ui::IconView*>())
            if (icon->icon_name() == QLatin1String("nav_lock"))
                lock = icon;
        QVERIFY(text && lock);
        // Label and icon may sit in different parents, so both tops are mapped to the panel before
        // they are compared.
        const int text_top = text->mapTo(locked->panel, QPoint(0, 0)).y();
        const int lock_top = lock->mapTo(locked->panel, QPoint(0, 0)).y();
        QVERIFY2(std::abs(text_top - lock_top) <= 6, qPrintable(QStringLiteral("%1 vs %2").arg(text_top).arg(lock_top)));
        // Not stretched itself: a taller label would draw its (centred) text away from the lock.
        QVERIFY2(text->height() <= text->heightForWidth(text->width()) + 2,
                 qPrintable(QStringLiteral("%1 > %2").arg(text->height()).arg(text->heightForWidth(text->width()))));
    }

    void card_without_seconds_or_cost_shows_zero_time_and_no_cost()
    {
        // With no ore at all the button must still be enabled, because an item without a cost asks
        // for nothing.
        apply_state(0);
        const Cards::Card card = card_for(Json{{"type", "oreMine"}});
        std::unique_ptr<QWidget> owner(card->panel);

        QCOMPARE(card->panel->findChild<QLabel*>(QStringLiteral("card_time"))->text(), Ui::format_duration(0));
        QCOMPARE(Ui::format_duration(0), QStringLiteral("0s"));
        QVERIFY(card->cost_holder->findChildren<QLabel*>().isEmpty());
        QVERIFY(card->button->isEnabled());
        QCOMPARE(card->button->text(), QStringLiteral("Ausbauen"));
    }

    void refresh_cost_decides_the_button_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("cost");
        QTest::addColumn<bool>("block");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("covered") << 500.0 << 100.0 << false << true;
        QTest::newRow("exactly covered") << 100.0 << 100.0 << false << true;
        // 99.6 would round up to 100, so this row fails if a rounded stock is compared with the
        // cost instead of the real one.
        QTest::newRow("short") << 99.6 << 100.0 << false << false;
        QTest::newRow("covered but blocked") << 500.0 << 100.0 << true << false;
        // With a cost of 0 nothing can be short, so the block alone disables the button. The
        // colour check is skipped, as it runs only for a cost above 0.
        QTest::newRow("no cost but blocked") << 0.0 << 0.0 << true << false;
    }
    void refresh_cost_decides_the_button()
    {
        QFETCH(double, stock);
        QFETCH(double, cost);
        QFETCH(bool, block);
        QFETCH(bool, enabled);
        apply_state(stock);
        const Cards::Card card = card_for(Json{{"cost", {{"ore", cost}}}});
        std::unique_ptr<QWidget> owner(card->panel);

        PlanetState::ResourceSet set;
        set.ore = cost;
        // The cost is passed in again as a ResourceSet, so it has to match the number in the item
        // the card was built from.
        Cards::refresh_cost(card, set, block);
        QCOMPARE(card->button->isEnabled(), enabled);
        if (cost > 0) {
            const QColor shown = colour_of(card->cost_holder, Ui::format_num(cost));
            // The colour depends on stock and cost only. A covered cost that is blocked keeps the
            // normal text colour although its button is disabled.
            QCOMPARE(shown, stock >= cost ? Ui::TEXT : Ui::BAD);
        }
    }

    void button_enables_once_production_covers_the_cost()
    {
        apply_state(90, 3600); // one ore a second
        const Cards::Card card = card_for(Json{{"cost", {{"ore", 100}}}});
        std::unique_ptr<QWidget> owner(card->panel);
        QVERIFY(!card->button->isEnabled());

        // No new state is applied: 90 ore plus 10 seconds at 3600 an hour gives exactly 100, which
        // is just enough.
        TestEnv::set_now(TestEnv::now() + 10);
        PlanetState::ResourceSet set;
        set.ore = 100;
        // The moved clock takes effect through this call, which works out the stock anew and then
        // sets button and colour.
        Cards::refresh_cost(card, set);
        QVERIFY(card->button->isEnabled());
        QCOMPARE(colour_of(card->cost_holder, QStringLiteral("100")), Ui::TEXT);
    }

    void progress_row_shows_progress_data()
    {
        QTest::addColumn<double>("from");  // seconds from now
        QTest::addColumn<double>("to");
        QTest::addColumn<QString>("remain");
        QTest::addColumn<double>("fraction");
        // Before the start the text counts down to the end, 70 seconds away, not to the start in
        // 10 seconds, and the bar stays at 0.
        QTest::newRow("waiting") << 10.0 << 70.0 << QStringLiteral("wartet · ") + Ui::format_duration(70) << 0.0;
        // 30 of 60 seconds have passed, so the bar stands at 0.5.
        QTest::newRow("half done") << -30.0 << 30.0 << Ui::format_duration(30) << 0.5;
        // 100 seconds since the start of a 90 second job would give 1.11 and a negative rest, so
        // both values have to be clamped, to 1 and to 0.
        QTest::newRow("ended") << -100.0 << -10.0 << Ui::format_duration(0) << 1.0;
    }
    void progress_row_shows_progress()
    {
        QFETCH(double, from);
        QFETCH(double, to);
        QFETCH(QString, remain);
        QFETCH(double, fraction);
        const double now = TestEnv::now();
        const Cards::Progress row = Cards::progress_row(QStringLiteral("oreMine"), QStringLiteral("Erzmine 4"),
                                                        stamp(now + from), stamp(now + to));
        std::unique_ptr<QWidget> owner(row->root);
        QCOMPARE(row->remain->text(), remain);
        QCOMPARE(row->bar->value(), fraction);
    }

    void tick_progress_follows_the_clock_and_new_times()
    {
        const double now = TestEnv::now();
        const Cards::Progress row =
            Cards::progress_row(QStringLiteral("x"), QStringLiteral("x"), stamp(now + 10), stamp(now + 110));
        std::unique_ptr<QWidget> owner(row->root);
        // 60 - 10 = 50 of the 100 seconds have passed, and 110 - 60 = 50 remain.
        TestEnv::set_now(now + 60);
        Cards::tick_progress(row);
        QCOMPARE(row->remain->text(), Ui::format_duration(50));
        QCOMPARE(row->bar->value(), 0.5);
        // The caller may move the start after creation.
        row->starts = stamp(now + 100);
        // The clock stands at 60 and the start is now 100, so the row waits again. The end is
        // still 110, hence the same 50 seconds. The times are read at every tick, not kept from
        // creation.
        Cards::tick_progress(row);
        QCOMPARE(row->remain->text(), QStringLiteral("wartet · ") + Ui::format_duration(50));
        QCOMPARE(row->bar->value(), 0.0);
    }

    void effect_row_shows_what_rounds_to_a_number_data()
    {
        QTest::addColumn<QByteArray>("effect");
        QTest::addColumn<QStringList>("shown");  // empty: no row at all
        QTest::addColumn<QStringList>("colours"); // of the entries after the caption
        // 0.4 rounds to 0, and an entry that would read as zero is left out. With no entry left
        // there is no row, not even the caption.
        QTest::newRow("ore 0.4 only") << QByteArray(R"({"production":{"ore":0.4}})") << QStringList() << QStringList();
        QTest::newRow("not a map") << QByteArray("[1]") << QStringList() << QStringList();
        QTest::newRow("capacity below 0.5") << QByteArray(R"({"capacity":{"helium":0.49}})") << QStringList()
                                            << QStringList();
        // A negative energy value is a warning, while negative production in the next row gets the
        // BAD colour.
        QTest::newRow("energy -12") << QByteArray(R"({"energy":-12})")
                                    << QStringList{QStringLiteral("Stufe 3:"), QStringLiteral("-12 Energie")}
                                    << QStringList{Ui::WARN.name()};
        // The JSON names capacity first and silicon before ore. The row has its own order: ore,
        // silicon, energy, capacity.
        QTest::newRow("all kinds, in order")
            << QByteArray(R"({"capacity":{"ore":5000},"energy":20,"production":{"silicon":-30,"ore":140}})")
            << QStringList{QStringLiteral("Stufe 3:"), QStringLiteral("+140/h"), QStringLiteral("-30/h"),
                           QStringLiteral("+20 Energie"), QStringLiteral("+5.000 Lagerplatz")}
            << QStringList{Ui::GOOD.name(), Ui::BAD.name(), Ui::GOOD.name(), Ui::GOOD.name()};
    }
    void effect_row_shows_what_rounds_to_a_number()
    {
        QFETCH(QByteArray, effect);
        QFETCH(QStringList, shown);
        QFETCH(QStringList, colours);
        // The result may be null, which unique_ptr accepts. The 3 is the level that the caption
        // "Stufe 3:" shows.
        std::unique_ptr<QWidget> row(Cards::effect_row(json::parse(effect), 3));
        if (shown.isEmpty()) {
            QVERIFY(!row);
            return;
        }
        QVERIFY(row);
        QCOMPARE(texts(row.get()), shown);
        const QList<QLabel*> labels = row->findChildren<QLabel*>();
        QCOMPARE(labels.first()->palette().color(QPalette::WindowText), Ui::MUTED);
        // Label 0 is the muted caption, so colour i belongs to label i + 1.
        for (int i = 0; i < colours.size(); ++i)
            QCOMPARE(labels[i + 1]->palette().color(QPalette::WindowText).name(), colours[i]);
    }

    void scroll_column_is_vertical_with_touch_scrolling()
    {
        const Cards::ScrollColumn column = Cards::scroll_column(20);
        std::unique_ptr<QWidget> owner(column.scroll);
        QCOMPARE(column.scroll->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
        // The list lives inside the scroll area, so deleting the scroll area through `owner`
        // deletes both.
        QVERIFY(column.scroll->isAncestorOf(column.list));
        // The spacing is given in design units and scaled by Ui::px, so a comparison with a bare
        // 20 would hold only at scale 1.
        QCOMPARE(column.list->layout()->spacing(), Ui::px(20));
        QVERIFY(TouchScroll::of(column.scroll));
    }
};

// Supplies main() with the application object that widgets need. The moc include after it is
// required because the Q_OBJECT class is defined in this .cpp file.
QTEST_MAIN(CardsTest)
#include "cards_test.moc"
