// Power orders in the stand-in world: an order sets only the buildings it
// names, the planet state's power record, energy and production agree with
// each other at every setting (what the energy menu previews is what the
// world then produces), a refused order changes nothing at all, and the
// stock up to an order is counted at the setting before it.

#include "world/planet_state.h"
#include "world/world.h"

#include <QTest>

#include <cmath>

using namespace standin;

namespace {

// START is handed to the world as its starting time, and advance_to takes absolute times, so the
// tests move the clock to START + HOUR and not by HOUR.
constexpr Millis START = 1'800'000'000'000;
constexpr Millis HOUR = 3'600'000;

// Each test function, and each data row, builds its own Fixture, so no order or clock change
// carries over. home is a plain pointer obtained from world and must not be used after the Fixture
// is gone.
struct Fixture {
    World world;
    Planet* home = nullptr;

    Fixture() : world(World::Config{1.0, 7, START})
    {
        int home_id = 0;
        world.join(1, 1, QStringLiteral("Ingenieurin"), &home_id);
        home = world.planet(home_id);
        // Short of energy at full power: the solar plant and the reactor
        // cannot feed all three mines.
        home->levels[QStringLiteral("oreMine")] = 8;
        home->levels[QStringLiteral("siliconMine")] = 6;
        home->levels[QStringLiteral("heliumExtractor")] = 5;
        home->levels[QStringLiteral("solarPlant")] = 6;
        home->levels[QStringLiteral("fusionReactor")] = 2;
    }
    Json state() { return PlanetState::build(world, *home); }
};

// Gives -1 both when the record has no item of this type and when the item has no percent, so -1
// can't be mistaken for a building set to 0.
int percent_of(const Json& state, const char* type)
{
    for (const Json& item : json::arr(json::obj(state, "power"), "items"))
        if (json::str(item, "type") == QLatin1String(type))
            return int(json::integer(item, "percent", -1));
    return -1;
}

} // namespace

class PowerServerTest : public QObject {
    Q_OBJECT
private slots:
    void state_agrees_with_its_power_settings_data()
    {
        QTest::addColumn<int>("ore_mine");
        QTest::addColumn<int>("reactor");
        QTest::newRow("all at full power") << 100 << 100;
        QTest::newRow("ore mine throttled") << 40 << 100;
        QTest::newRow("ore mine off, reactor at half") << 0 << 50;
    }
    void state_agrees_with_its_power_settings()
    {
        QFETCH(int, ore_mine);
        QFETCH(int, reactor);
        Fixture f;
        // An empty outcome means the order was accepted; a filled one carries the refusal.
        QVERIFY(!f.world.set_power(*f.home, {{QStringLiteral("oreMine"), ore_mine},
                                             {QStringLiteral("fusionReactor"), reactor}}));
        const Json s = f.state();
        QCOMPARE(percent_of(s, "oreMine"), ore_mine);
        QCOMPARE(percent_of(s, "fusionReactor"), reactor);
        // The order did not name this mine, so it must still be at full power.
        QCOMPARE(percent_of(s, "siliconMine"), 100);

        // Energy and production from the record's own items, as the menu reads them.
        const Json& power = json::obj(s, "power");
        double produced = json::num(power, "solar");
        double consumed = 0.0;
        for (const Json& item : json::arr(power, "items")) {
            const double share = json::num(item, "percent") / 100.0;
            // The sign of fullEnergy tells producers from consumers: an item of -200 at 40 percent
            // gives -80 and adds 80 to consumed.
            const double energy = json::num(item, "fullEnergy") * share;
            (energy > 0 ? produced : consumed) += std::abs(energy);
        }
        const Json& energy = json::obj(s, "energy");
        QVERIFY(std::abs(json::num(energy, "produced") - produced) <= 3.0);
        QVERIFY(std::abs(json::num(energy, "consumed") - consumed) <= 3.0);
        // With 300 produced and 400 consumed the ratio is 0.75; a surplus is capped at 1, as spare
        // energy must not raise output.
        const double ratio = std::min(1.0, produced / consumed);
        QVERIFY(std::abs(json::num(energy, "ratio") - ratio) < 0.01);
        // Guards the fixture: with the ore mine at 100, energy has to be short, or the scaling by
        // ratio below would go untested.
        QVERIFY(ratio < 1.0 || ore_mine < 100);

        double ore = 30.0;  // the yield that needs no mine
        double helium = 0.0;
        for (const Json& item : json::arr(power, "items")) {
            const double share = json::num(item, "percent") / 100.0;
            // Only consumers suffer from the shortage. At 40 percent and a ratio of 0.75 a mine
            // yields 0.3 of its full output, while a producer keeps its plain share.
            const double scale = json::num(item, "fullEnergy") < 0 ? share * ratio : share;
            ore += json::num(json::obj(item, "fullOutput"), "ore") * scale;
            helium += json::num(json::obj(item, "fullOutput"), "helium") * scale;
        }
        const Json& production = json::obj(s, "production");
        QVERIFY2(std::abs(json::num(production, "ore") - ore) < 0.02 * ore + 2.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(json::num(production, "ore")).arg(ore)));
        // The helium sum may be negative. Without std::abs in the tolerance, -200 would give a
        // bound of -2, which no difference could meet.
        QVERIFY2(std::abs(json::num(production, "helium") - helium) < 0.02 * std::abs(helium) + 2.0,
                 qPrintable(QStringLiteral("%1 vs %2").arg(json::num(production, "helium")).arg(helium)));
        QCOMPARE(json::integer(json::obj(s, "levels"), "solarPlant"), int64_t(6));
        QCOMPARE(json::num(power, "step"), 10.0);
    }

    void refused_order_changes_nothing_data()
    {
        QTest::addColumn<QString>("second");  // besides oreMine: 50
        QTest::addColumn<int>("value");
        QTest::addColumn<QString>("message");
        const QString range = QStringLiteral("Die Leistung muss zwischen 0 und 100 % in Zehnerschritten liegen.");
        const QString fixed = QStringLiteral("Dieses Gebäude lässt sich nicht regeln.");
        QTest::newRow("off the step") << "siliconMine" << 45 << range;
        QTest::newRow("above 100") << "siliconMine" << 110 << range;
        QTest::newRow("below 0") << "siliconMine" << -10 << range;
        QTest::newRow("the solar plant") << "solarPlant" << 50 << fixed;
        QTest::newRow("a building without power") << "shipyard" << 50 << fixed;
        QTest::newRow("an unknown type") << "<b>x</b>" << 50 << fixed;
    }
    void refused_order_changes_nothing()
    {
        QFETCH(QString, second);
        QFETCH(int, value);
        QFETCH(QString, message);
        Fixture f;
        const Json before = f.state();
        // The oreMine part is valid by itself, so an order applied entry by entry would leave it
        // behind and fail the checks below.
        const Outcome o = f.world.set_power(*f.home, {{QStringLiteral("oreMine"), 50}, {second, value}});
        QVERIFY(o);
        QCOMPARE(o->status, 400);
        QCOMPARE(o->message, message);
        // The fixture gives no orders, so the stored settings must still be empty, not merely
        // unchanged in effect.
        QVERIFY(f.home->power_percent.empty());
        QVERIFY(f.state()["power"] == before["power"]);
    }

    void a_mine_not_built_is_not_adjustable()
    {
        Fixture f;
        f.home->levels.erase(QStringLiteral("heliumExtractor"));
        QVERIFY(f.world.set_power(*f.home, {{QStringLiteral("heliumExtractor"), 50}}));
        QCOMPARE(percent_of(f.state(), "heliumExtractor"), -1);
    }

    void stock_until_the_order_counts_at_the_old_setting()
    {
        Fixture f;
        f.home->stock = {};
        // Settling at START, after the stock is emptied, leaves just the two hours that follow to
        // be counted.
        f.world.settle(*f.home);
        const double full = f.world.economy_of(*f.home).production.ore;
        f.world.advance_to(START + HOUR);
        // No settle is called before this order, so set_power has to book the first hour itself.
        // With full at 500 and off at 30 the stock must end at 530; booking both hours at the new
        // setting would give 60.
        QVERIFY(!f.world.set_power(*f.home, {{QStringLiteral("oreMine"), 0}}));
        const double off = f.world.economy_of(*f.home).production.ore;
        // If the order had no effect, full and off would be equal and the final sum would hold
        // without proving anything.
        QVERIFY(off < full);
        f.world.advance_to(START + 2 * HOUR);
        f.world.settle(*f.home);
        QVERIFY2(std::abs(f.home->stock.ore - (full + off)) < 1e-6, qPrintable(QString::number(f.home->stock.ore)));
    }
};

// The generated main runs the private slots, feeding each test the rows of its _data namesake. The
// class with Q_OBJECT is defined in this source file, hence the moc include after it.
QTEST_MAIN(PowerServerTest)
#include "power_server_test.moc"
