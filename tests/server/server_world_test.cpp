// The stand-in server's world and rules, without HTTP: production, energy,
// speed, the order of finished jobs, the empire's one research at a time,
// queue limits, what the stock and a unit's limit allow the shipyard, refunds
// and the end of a season.

#include "world/planet_state.h"
#include "world/quests.h"
#include "world/world.h"

#include "base/tr.h"

#include <QTest>

using namespace standin;

namespace {

// Drives a World directly through a small fixture and moves its clock by hand, so hours of game
// time pass in one call. A test writes levels, stock or units straight into a planet, gives an
// order through World, moves time with advance_to, and then reads the planet, the player's queue,
// the collected events or the JSON from PlanetState::build. An order returns an Outcome that is
// empty when it was taken and holds a status and message when it was refused, so a leading ! means
// accepted. advance_to takes an absolute time, hence START plus an offset. The last test leaves
// the world aside and holds the rule tables against the translations.
constexpr Millis START = 1'800'000'000'000;
// Times are in milliseconds: 60 * 60 * 1000 = 3,600,000.
constexpr Millis HOUR = 3'600'000;

// One world with one player who has joined universe 1. The event sink captures this, so a Fixture
// has to stay where it was built; in a copy the sink would still write to the old object. player
// and home point into the world and are valid only while it lives.
struct Fixture {
    World world;
    // Copies of the world's messages in the order they were sent;
    // jobs_finish_in_the_order_they_end depends on that order.
    std::vector<Json> events;
    Player* player = nullptr;
    Planet* home = nullptr;

    explicit Fixture(double speed = 1.0) : world(World::Config{speed, 7, START})
    {
        // The sink is in place before any time passes, so no finished job goes unrecorded. Its
        // first argument is dropped.
        world.set_event_sink([this](int, const Json& m) { events.push_back(m); });
        int home_id = 0;
        world.join(1, 1, QStringLiteral("Prüfer"), &home_id);
        // join hands back only the planet's id, so the planet is looked up first and its owner
        // through it.
        home = world.planet(home_id);
        player = world.player(home->player_id);
    }
};

// Turns an Outcome into text that a data row can hold: the message of a refusal, or an empty
// string for an order that was taken.
QString refusal(const Outcome& o) { return o ? o->message : QString(); }

// Stocks compared field by field: a refused order must leave every unit.
bool same_stock(const Resources& a, const Resources& b)
{
    // Exact comparison of doubles is right here: a refused order must not touch the stock at all,
    // so not even a rounding difference is allowed.
    return a.ore == b.ore && a.silicon == b.silicon && a.helium == b.helium;
}

// Finds a unit's entry in a built state, whichever of the two lists it is in, and gives an empty
// object when it is in neither. The result refers into the state passed in. With a temporary state
// it must be read within the same expression or copied into a Json, as the tests below do.
const Json& unit_of(const Json& state, const char* type)
{
    for (const char* list : {"ships", "defense"})
        for (const Json& item : json::arr(state, list))
            if (json::str(item, "type") == QLatin1String(type))
                return item;
    return json::empty_object();
}

} // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the rows
// for its namesake. The tests share no members; each builds its own Fixture, so their order does
// not matter.
class ServerWorldTest : public QObject {
    Q_OBJECT
private slots:
    // The rows cover both sides of the cap of 10000. From 9990 an hour's yield would pass it, so
    // the stock ends at 10000. A stock of 12000 is already above it and must neither grow nor be
    // cut back.
    void stock_grows_by_production_within_capacity_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<int>("mine");
        QTest::addColumn<int>("solar");
        QTest::addColumn<double>("hours");
        QTest::addColumn<bool>("reaches_cap");
        QTest::newRow("base yield below the cap") << 100.0 << 0 << 0 << 2.0 << false;
        QTest::newRow("mine with power below the cap") << 100.0 << 5 << 8 << 1.0 << false;
        QTest::newRow("stops at the cap") << 9990.0 << 5 << 8 << 1.0 << true;
        QTest::newRow("above the cap stays") << 12000.0 << 5 << 8 << 3.0 << true;
    }
    void stock_grows_by_production_within_capacity()
    {
        QFETCH(double, stock);
        QFETCH(int, mine);
        QFETCH(int, solar);
        QFETCH(double, hours);
        QFETCH(bool, reaches_cap);
        Fixture f;
        f.home->levels[QStringLiteral("oreMine")] = mine;
        f.home->levels[QStringLiteral("solarPlant")] = solar;
        f.home->stock.ore = stock;
        // The hourly production can be read once in advance because nothing is queued, so no level
        // changes during the time that follows.
        const Economy e = f.world.economy_of(*f.home);
        QCOMPARE(e.capacity.ore, 10000.0);
        QVERIFY(e.production.ore > 0);

        f.world.advance_to(START + Millis(hours * HOUR));
        // settle brings the planet's stock up to the world's current time; the stock is read only
        // after it.
        f.world.settle(*f.home);
        // Below the cap the growth is linear: the first row starts at 100 and gains two hours of
        // production. At the cap the larger value counts: max(9990, 10000) gives 10000 and
        // max(12000, 10000) gives 12000.
        const double expected = reaches_cap ? std::max(stock, e.capacity.ore) : stock + e.production.ore * hours;
        QVERIFY(!reaches_cap || expected >= e.capacity.ore);
        QVERIFY2(qAbs(f.home->stock.ore - expected) < 1e-6, qPrintable(QString::number(f.home->stock.ore)));
    }

    void reactor_drains_helium_to_zero_and_no_further()
    {
        Fixture f;
        // At level 3 the reactor burns more helium than the planet makes, which the check on
        // negative production confirms before time moves. Without that check the test could pass
        // or fail for the wrong reason.
        f.home->levels[QStringLiteral("fusionReactor")] = 3;
        f.home->stock.helium = 10;
        QVERIFY(f.world.economy_of(*f.home).production.helium < 0);
        // Ten hours in a single step: the world must stop at zero by itself within the step
        // instead of subtracting the whole span from the 10 in stock.
        f.world.advance_to(START + 10 * HOUR);
        f.world.settle(*f.home);
        QCOMPARE(f.home->stock.helium, 0.0);
    }

    void energy_shortage_slows_the_mines()
    {
        Fixture f;
        // A mine without any power plant: nothing is produced, so the ratio is 0 and the mine's
        // own share of the yield falls away.
        f.home->levels[QStringLiteral("oreMine")] = 6;
        const Economy dark = f.world.economy_of(*f.home);
        QCOMPARE(dark.ratio, 0.0);
        QCOMPARE(dark.production.ore, 30.0); // only the yield that needs no mine

        f.home->levels[QStringLiteral("solarPlant")] = 2;
        // The economy is worked out from the current levels at each call, so the new plant counts
        // at once without moving the clock. Two solar levels cover only part of what the mine
        // needs, which puts the ratio strictly between 0 and 1.
        const Economy dim = f.world.economy_of(*f.home);
        QVERIFY(dim.ratio > 0 && dim.ratio < 1);
        QCOMPARE(dim.ratio, dim.produced / dim.consumed);

        const Json state = PlanetState::build(f.world, *f.home);
        // The state carries rounded energy figures while Economy keeps the fractions, so the
        // expected value is rounded before comparing.
        QCOMPARE(json::num(state["energy"], "consumed"), std::round(dim.consumed));
        QCOMPARE(json::num(state["power"], "solar"), std::round(dim.solar));
        // The next solar level's effect is the energy it adds.
        for (const Json& b : state["buildings"])
            if (json::str(b, "type") == QLatin1String("solarPlant"))
                QVERIFY(json::num(json::obj(b, "effect"), "energy") > 0);
    }

    void speed_factor_runs_the_whole_world_faster()
    {
        // Two worlds that differ only in speed get the same levels and stock, so a difference
        // between them comes from the speed alone.
        Fixture slow(1.0), fast(10.0);
        for (Fixture* f : {&slow, &fast}) {
            f->home->levels[QStringLiteral("oreMine")] = 3;
            f->home->levels[QStringLiteral("solarPlant")] = 5;
            f->home->stock = {1e6, 1e6, 1e6};
        }
        // Production must scale exactly, 10 times the slow world's, because the factor is applied
        // to equal levels.
        QCOMPARE(fast.world.economy_of(*fast.home).production.ore, 10 * slow.world.economy_of(*slow.home).production.ore);
        QVERIFY(!slow.world.upgrade(*slow.home, QStringLiteral("heliumStorage")));
        QVERIFY(!fast.world.upgrade(*fast.home, QStringLiteral("heliumStorage")));
        // Both jobs start at START, so finishes - START is the build time. It should be ten times
        // longer in the slow world; the tolerance of 0.05 leaves room for rounded finish times.
        const double slow_ms = double(slow.home->build_queue[0].finishes - START);
        const double fast_ms = double(fast.home->build_queue[0].finishes - START);
        QVERIFY(qAbs(slow_ms / fast_ms - 10.0) < 0.05);
    }

    void jobs_finish_in_the_order_they_end()
    {
        Fixture f;
        // add_planet is called after the fixture stored home, and both are used side by side
        // afterwards, so adding a planet must not move the ones that exist.
        Planet& second = f.world.add_planet(*f.player, QStringLiteral("Zwei"));
        f.home->stock = second.stock = {1e6, 1e6, 1e6};
        // A long job first on one planet, a short one later on the other.
        QVERIFY(!f.world.upgrade(*f.home, QStringLiteral("heliumStorage")));
        // Two orders for the same building queue levels 1 and 2, one after the other, so index 1
        // is the last job of this planet. The check below makes sure even that one ends before the
        // storage ordered first.
        QVERIFY(!f.world.upgrade(second, QStringLiteral("oreMine")));
        QVERIFY(!f.world.upgrade(second, QStringLiteral("oreMine")));
        QVERIFY(f.home->build_queue[0].finishes > second.build_queue[1].finishes);

        // One jump past all three ends. The world has to work through the jobs by their end time
        // across planets; going planet by planet would report the storage first.
        f.world.advance_to(START + 24 * HOUR);
        QCOMPARE(f.events.size(), size_t(3));
        QCOMPARE(json::str(f.events[0], "building"), QStringLiteral("oreMine"));
        // Both mine jobs come before the storage, level 1 and then level 2.
        QCOMPARE(json::integer(f.events[1], "level"), int64_t(2));
        QCOMPARE(json::str(f.events[2], "building"), QStringLiteral("heliumStorage"));
        QCOMPARE(second.level(QStringLiteral("oreMine")), 2);
        QCOMPARE(f.home->level(QStringLiteral("heliumStorage")), 1);
    }

    // Research is one queue for the whole empire, so it can be cancelled from any planet of the
    // player, but the refund has to find the planet that was charged.
    void cancelled_research_goes_back_to_the_planet_that_paid()
    {
        Fixture f;
        Planet& other = f.world.add_planet(*f.player, QStringLiteral("Zwei"));
        f.home->levels[QStringLiteral("researchLab")] = 1;
        f.home->stock = {5000, 5000, 5000};
        // The other planet's stock is noted first, to show that the cancelling planet receives
        // nothing.
        const Resources before_other = other.stock;
        QVERIFY(!f.world.start_research(*f.home, QStringLiteral("energyTech")));
        QVERIFY(f.home->stock.silicon < 5000);

        // The order came from home and the cancel comes from the other planet. The clock has not
        // moved, so there is no production in between and home must be back at exactly 5000.
        QVERIFY(!f.world.cancel_research(other));
        QVERIFY(f.player->research_queue.empty());
        QCOMPARE(f.home->stock.silicon, 5000.0);
        QCOMPARE(other.stock.silicon, before_other.silicon);
        QVERIFY(f.world.cancel_research(other).has_value()); // nothing left to cancel
    }

    void research_from_a_second_planet_waits_for_the_running_one()
    {
        Fixture f;
        Planet& second = f.world.add_planet(*f.player, QStringLiteral("Zwei"));
        // Both planets need a lab of their own and enough stock, so that a refusal could come only
        // from the queue.
        for (Planet* p : {f.home, &second}) {
            p->levels[QStringLiteral("researchLab")] = 1;
            p->stock = {1e6, 1e6, 1e6};
        }
        QVERIFY(!f.world.start_research(*f.home, QStringLiteral("energyTech")));
        // Taken after the first order was paid: the second order must be charged to the second
        // planet and leave this amount as it is.
        const Resources home_paid = f.home->stock;
        QVERIFY(!f.world.start_research(second, QStringLiteral("energyTech")));

        // A reference to the live queue, so its contents change as jobs finish.
        const std::deque<ResearchJob>& queue = f.player->research_queue;
        QCOMPARE(queue.size(), size_t(2));
        QCOMPARE(queue[0].planet_id, f.home->id);
        QCOMPARE(queue[0].starts, START);
        // The empire's level counts: the second planet queues the next one.
        QCOMPARE(queue[1].level, 2);
        QCOMPARE(queue[1].planet_id, second.id);
        // The second job has a fixed start, the end of the first, so the two never overlap.
        QCOMPARE(queue[1].starts, queue[0].finishes);
        QVERIFY(same_stock(f.home->stock, home_paid));
        QVERIFY(second.stock.silicon < 1e6);

        // Both planets show the one queue; the running job is the first one's.
        const Json state = PlanetState::build(f.world, second);
        QCOMPARE(state["researchQueue"].size(), size_t(2));
        QCOMPARE(json::integer(state["currentResearch"], "planetId"), int64_t(f.home->id));
        QCOMPARE(json::integer(state["researchQueue"][1], "planetId"), int64_t(second.id));

        // The end times are copied now, because once the first job is done it leaves the queue and
        // index 0 means the second job.
        const Millis first_done = queue[0].finishes, second_done = queue[1].finishes;
        // One millisecond before the end the level is still 0, and at exactly the end it is 1: the
        // end time itself belongs to the finished side.
        f.world.advance_to(first_done - 1);
        QCOMPARE(f.player->level(QStringLiteral("energyTech")), 0);
        f.world.advance_to(first_done);
        QCOMPARE(f.player->level(QStringLiteral("energyTech")), 1);
        QCOMPARE(json::integer(PlanetState::build(f.world, *f.home)["currentResearch"], "planetId"),
                 int64_t(second.id));
        f.world.advance_to(second_done);
        QCOMPARE(f.player->level(QStringLiteral("energyTech")), 2);
        // Each finished research becomes "planet id:level", so a single comparison checks which
        // planet it is credited to, which level it reached and in what order.
        QStringList done;
        for (const Json& e : f.events)
            if (e.contains("research"))
                done << QStringLiteral("%1:%2").arg(json::integer(e, "planetId")).arg(json::integer(e, "level"));
        QCOMPARE(done, QStringList({QStringLiteral("%1:1").arg(f.home->id), QStringLiteral("%1:2").arg(second.id)}));
    }

    // The two queues differ in scope: a full research queue also refuses the player's other
    // planets, while each planet has a shipyard queue of its own.
    void a_full_queue_refuses_and_takes_nothing_data()
    {
        QTest::addColumn<QString>("queue");
        QTest::addColumn<bool>("from_second"); // the last order comes from another planet
        QTest::addColumn<QString>("message");  // empty: taken
        QTest::newRow("research") << "research" << false << "Die Forschungsliste ist voll.";
        QTest::newRow("research, the empire's queue") << "research" << true << "Die Forschungsliste ist voll.";
        QTest::newRow("shipyard") << "shipyard" << false << "Die Werftliste ist voll.";
        QTest::newRow("shipyard of another planet is its own") << "shipyard" << true << "";
    }
    void a_full_queue_refuses_and_takes_nothing()
    {
        QFETCH(QString, queue);
        QFETCH(bool, from_second);
        QFETCH(QString, message);
        Fixture f;
        Planet& second = f.world.add_planet(*f.player, QStringLiteral("Zwei"));
        // Both planets can pay and meet the requirements, so the last order is decided by the
        // queue alone.
        for (Planet* p : {f.home, &second}) {
            p->levels[QStringLiteral("researchLab")] = 1;
            p->levels[QStringLiteral("shipyard")] = 1;
            p->stock = {1e6, 1e6, 1e6};
        }
        const bool research = queue == QLatin1String("research");
        // One call for both kinds of order, so the steps below need no second copy. Repeated
        // research in the same field queues one level higher each time.
        auto order = [&](Planet& p) {
            return research ? f.world.start_research(p, QStringLiteral("computerTech"))
                            : f.world.order_units(p, QStringLiteral("rocketLauncher"), 1);
        };
        // For the shipyard this measures home's queue even when the last order comes from the
        // second planet. That is why it must stay at the limit in the row where that order is
        // taken.
        auto length = [&] { return research ? f.player->research_queue.size() : f.home->shipyard_queue.size(); };
        const size_t limit = size_t(research ? Rules::RESEARCH_QUEUE_MAX : Rules::SHIPYARD_QUEUE_MAX);
        // The limit itself can still be reached; only the order after it is refused.
        for (size_t i = 0; i < limit; ++i)
            QVERIFY(!order(*f.home));
        QCOMPARE(length(), limit);

        Planet& from = from_second ? second : *f.home;
        const Resources before = from.stock;
        const Outcome last = order(from);
        QCOMPARE(refusal(last), message);
        QCOMPARE(length(), limit);
        if (last) {
            QCOMPARE(last->status, 409);
            QVERIFY(same_stock(from.stock, before));
        } else {
            // The order taken on the second planet shows up in its own queue and is paid from its
            // own stock.
            QCOMPARE(second.shipyard_queue.size(), size_t(1));
            QVERIFY(from.stock.ore < before.ore);
        }
    }

    void a_full_shipyard_offers_no_units()
    {
        Fixture f;
        f.home->levels[QStringLiteral("shipyard")] = 1;
        f.home->stock = {1e6, 1e6, 1e6};
        // One launcher costs 2000 ore, so 1e6 pays for 500. Each order is a queue entry, whatever
        // its count, and the entries run out here.
        for (int i = 0; i < Rules::SHIPYARD_QUEUE_MAX; ++i)
            QVERIFY(!f.world.order_units(*f.home, QStringLiteral("rocketLauncher"), 1));
        QVERIFY(f.world.order_units(*f.home, QStringLiteral("rocketLauncher"), 1).has_value());
        // What the state offers is what an order would be taken for.
        QCOMPARE(json::integer(unit_of(PlanetState::build(f.world, *f.home), "rocketLauncher"), "canBuild"),
                 int64_t(0));
    }

    // The number offered is the stock divided by the price, rounded down: 7000 / 2000 gives 3, and
    // 1999 gives 0. It is capped at MAX_ORDER_UNITS, since 1e12 ore would pay for 500 million. A
    // count above that cap is a bad request with 400, whereas a lack of ore is a conflict with
    // 409.
    void the_shipyard_takes_only_what_the_stock_pays_for_data()
    {
        QTest::addColumn<double>("ore");
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("offered"); // canBuild before the order
        QTest::addColumn<int>("status");     // 0: taken
        QTest::addColumn<QString>("message");
        // A rocket launcher costs 2000 ore and nothing else.
        QTest::newRow("what the stock pays for") << 7000.0 << qint64(3) << qint64(3) << 0 << "";
        QTest::newRow("one more than it pays for") << 7000.0 << qint64(4) << qint64(3) << 409
                                                   << "Nicht genug Rohstoffe für diesen Auftrag.";
        QTest::newRow("not even one") << 1999.0 << qint64(1) << qint64(0) << 409
                                      << "Nicht genug Rohstoffe für diesen Auftrag.";
        QTest::newRow("a huge stock, the most one order takes")
            << 1e12 << qint64(Rules::MAX_ORDER_UNITS) << qint64(Rules::MAX_ORDER_UNITS) << 0 << "";
        QTest::newRow("a huge stock, one above the most")
            << 1e12 << qint64(Rules::MAX_ORDER_UNITS + 1) << qint64(Rules::MAX_ORDER_UNITS) << 400
            << "Die Anzahl muss zwischen 1 und 100000 liegen.";
    }
    void the_shipyard_takes_only_what_the_stock_pays_for()
    {
        QFETCH(double, ore);
        QFETCH(qint64, count);
        QFETCH(qint64, offered);
        QFETCH(int, status);
        QFETCH(QString, message);
        Fixture f;
        f.home->levels[QStringLiteral("shipyard")] = 1;
        f.home->stock = {ore, 0, 0};
        // The offer is read before the order, since a taken order lowers the stock and with it the
        // offer.
        QCOMPARE(json::integer(unit_of(PlanetState::build(f.world, *f.home), "rocketLauncher"), "canBuild"),
                 int64_t(offered));

        const Outcome o = f.world.order_units(*f.home, QStringLiteral("rocketLauncher"), count);
        QCOMPARE(o ? o->status : 0, status);
        QCOMPARE(refusal(o), message);
        // Copied out of the temporary state, which is gone at the end of this line.
        const Json after = unit_of(PlanetState::build(f.world, *f.home), "rocketLauncher");
        if (o) {
            QCOMPARE(f.home->stock.ore, ore);
            QVERIFY(f.home->shipyard_queue.empty());
        } else {
            // The whole price is taken when the order is placed: three launchers leave 7000 - 6000
            // = 1000 ore, and all three are still in the queue.
            QCOMPARE(f.home->stock.ore, ore - 2000.0 * double(count));
            QCOMPARE(json::integer(after, "inQueue"), int64_t(count));
        }
    }

    // Units that stand and units in the queue both count towards the limit, but those on the
    // player's other planets do not. An order for two is refused as a whole and not cut down to
    // one.
    void a_unit_allowed_once_per_planet_stays_once_data()
    {
        QTest::addColumn<qint64>("present");
        QTest::addColumn<qint64>("queued");
        QTest::addColumn<bool>("elsewhere"); // one stands on another planet of the player
        QTest::addColumn<qint64>("count");
        QTest::addColumn<qint64>("offered");
        QTest::addColumn<bool>("taken");
        QTest::newRow("the first") << qint64(0) << qint64(0) << false << qint64(1) << qint64(1) << true;
        QTest::newRow("two at once") << qint64(0) << qint64(0) << false << qint64(2) << qint64(1) << false;
        QTest::newRow("one stands") << qint64(1) << qint64(0) << false << qint64(1) << qint64(0) << false;
        QTest::newRow("one is queued") << qint64(0) << qint64(1) << false << qint64(1) << qint64(0) << false;
        QTest::newRow("one on another planet") << qint64(0) << qint64(0) << true << qint64(1) << qint64(1) << true;
    }
    void a_unit_allowed_once_per_planet_stays_once()
    {
        QFETCH(qint64, present);
        QFETCH(qint64, queued);
        QFETCH(bool, elsewhere);
        QFETCH(qint64, count);
        QFETCH(qint64, offered);
        QFETCH(bool, taken);
        const QString shield = QStringLiteral("smallShield");
        // The rows below rest on a limit of one; if the rule changes, this line fails first and
        // says why.
        QCOMPARE(Rules::unit(shield)->max_count, 1);
        Fixture f;
        Planet& second = f.world.add_planet(*f.player, QStringLiteral("Zwei"));
        // Research and shipyard are set to what the shield requires, so that the unit limit is the
        // only thing left to refuse an order.
        f.player->research[QStringLiteral("shieldTech")] = 2;
        f.home->levels[QStringLiteral("shipyard")] = 1;
        f.home->stock = {1e6, 1e6, 1e6};
        if (present)
            f.home->units[shield] = present;
        // A count of 0 is outside the range an order accepts, so rows without a queued unit skip
        // the call.
        if (queued)
            QVERIFY(!f.world.order_units(*f.home, shield, queued));
        if (elsewhere)
            second.units[shield] = 1;
        // The bytes from toLatin1 and the built state are both temporaries that last until the end
        // of this statement, so the offer is read inside it.
        QCOMPARE(json::integer(unit_of(PlanetState::build(f.world, *f.home), shield.toLatin1().constData()), "canBuild"),
                 int64_t(offered));

        const Resources before = f.home->stock;
        const Outcome o = f.world.order_units(*f.home, shield, count);
        QCOMPARE(!o, taken);
        if (o) {
            QCOMPARE(o->message, QStringLiteral("Davon kann auf einem Planeten nur eine Einheit stehen."));
            QVERIFY(same_stock(f.home->stock, before));
        }
        // A day passes so that anything queued is finished; the limit has to hold for delivered
        // units too, not only when ordering.
        f.world.advance_to(START + 24 * HOUR);
        QVERIFY(f.home->units[shield] <= 1);
    }

    void a_season_that_runs_out_gets_its_podium()
    {
        Fixture f;
        Universe* u = f.world.universe(1);
        // The end is set directly on the live universe and lies in the middle of the next step, so
        // the season closes while time is being advanced.
        u->ends = START + HOUR;
        f.world.advance_to(START + 2 * HOUR);
        QVERIFY(f.world.ended(*u));
        QCOMPARE(u->podium.size(), size_t(3));
        QVERIFY(u->podium[0].points >= u->podium[1].points);
        // After the end the world still answers, but it takes no more building orders, and the
        // state tells the client that the season is over.
        const Outcome refused = f.world.upgrade(*f.home, QStringLiteral("oreMine"));
        QVERIFY(refused.has_value());
        QCOMPARE(refused->status, 409);
        QCOMPARE(json::str(PlanetState::build(f.world, *f.home)["universe"], "status"), QStringLiteral("ended"));
    }

    void missing_requirements_lock_items_until_met()
    {
        Fixture f;
        Json state = PlanetState::build(f.world, *f.home);
        // Returns a copy of the item's list of unmet requirements, since the lambda's deduced type
        // is a plain Json. An item that is not found gives an empty list, the same as one with
        // nothing missing.
        auto missing_of = [](const Json& list, const char* type) {
            for (const Json& item : list)
                if (json::str(item, "type") == QLatin1String(type))
                    return json::arr(item, "missing");
            return json::empty_array();
        };
        QCOMPARE(json::str(missing_of(state["buildings"], "sensorPhalanx")[0], "kind"), QStringLiteral("station"));
        QCOMPARE(json::integer(missing_of(state["buildings"], "researchLab")[0], "level"), int64_t(1));
        // What the state lists as missing must also stop the order itself.
        QVERIFY(f.world.upgrade(*f.home, QStringLiteral("researchLab")).has_value());

        f.home->levels[QStringLiteral("commandCenter")] = 1;
        f.home->station = true;
        // A state is a snapshot, so it has to be built again to show the new levels and the
        // station.
        state = PlanetState::build(f.world, *f.home);
        QVERIFY(missing_of(state["buildings"], "researchLab").empty());
        QVERIFY(missing_of(state["buildings"], "sensorPhalanx").empty());
        QVERIFY(state["station"].is_object());
    }

    // The text keys are made of a prefix and the id, for example B_oreMine for the name and
    // DESC_B_oreMine for the description. A new entry in one of the rule tables therefore fails
    // here until its texts exist.
    void every_id_the_server_sends_has_a_german_name()
    {
        QStringList keys;
        for (const BuildingRule& r : Rules::buildings())
            keys << QStringLiteral("B_") + r.type << QStringLiteral("DESC_B_") + r.type;
        for (const ResearchRule& r : Rules::research())
            keys << QStringLiteral("R_") + r.type << QStringLiteral("DESC_R_") + r.type;
        for (const UnitRule& r : Rules::units())
            keys << QStringLiteral("U_") + r.type << QStringLiteral("DESC_U_") + r.type;
        for (const SpecializationRule& r : Rules::specializations())
            keys << QStringLiteral("SPEC_") + r.type << QStringLiteral("SPECD_") + r.type;
        for (const QuestRule& q : Quests::all())
            keys << QStringLiteral("Q_") + q.id;
        // Missions are not read from a table here but listed by hand, so another one has to be
        // added to this list to be checked.
        for (const char* mission : {"attack", "espionage"})
            keys << QStringLiteral("M_") + QLatin1String(mission);
        // Missing keys are gathered first, so that one run names all of them instead of stopping
        // at the first.
        QStringList missing;
        for (const QString& key : keys)
            if (!tr_has(key))
                missing << key;
        QVERIFY2(missing.isEmpty(), qPrintable(missing.join(QLatin1Char(' '))));
    }
};

// This main sets up a QCoreApplication without a GUI.
QTEST_GUILESS_MAIN(ServerWorldTest)
#include "server_world_test.moc"
