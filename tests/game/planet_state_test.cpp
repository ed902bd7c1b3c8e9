// The typed readers of the planet state: real values from a full record,
// the documented defaults from a minimal one, and sane values from a record
// full of wrong types.

#include "game/api.h"
#include "game/planet_state.h"

#include <QFile>
#include <QTest>

#include <algorithm>
#include <cmath>
#include <limits>

using namespace PlanetState;

namespace {

// Reads and parses a record from the fixture folder. QVERIFY cannot be used in here, because on
// failure it returns without a value. A file that does not open therefore gives a default Json,
// and it is left to the checks in the calling test to notice.
Json fixture(const char* name)
{
    QFile f(QStringLiteral(QUELVARN_FIXTURES "/") + QLatin1String(name));
    if (!f.open(QIODevice::ReadOnly))
        return Json();
    return json::parse(f.readAll());
}

// Expected moments go through the same parser as the readers' stamps, so both sides are Unix
// seconds as double: "2027-01-15T08:00:00Z" is 1800000000.
double at(const char* stamp) { return Api::parse_time(QLatin1String(stamp)); }

} // namespace

// QtTest calls each private slot as a test. A slot ending in _data is not a test of its own: it
// runs first and fills the rows for the slot of the same name, so the two names must stay in step.
class PlanetStateTest : public QObject {
    Q_OBJECT
private slots:
    void full_record_reads_every_section();
    void minimal_record_gives_documented_defaults();
    void hostile_record_reads_sane_values();
    void fleet_overview_is_keyed_by_decimal_text();
    void fleet_moments_data();
    void fleet_moments();
    void shipyard_next_unit_follows_deliveries();
    void unit_total_saturates();
    void stamps_read_as_unix_seconds_data();
    void stamps_read_as_unix_seconds();
    void vacation_is_on_whenever_a_value_is_given_data();
    void vacation_is_on_whenever_a_value_is_given();
};

void PlanetStateTest::full_record_reads_every_section()
{
    const Json s = fixture("planet_full.json");
    QVERIFY(is_planet_state(s));

    const Planet p = planet(s);
    QCOMPARE(p.id, 101);
    QCOMPARE(p.coords, QStringLiteral("1:10:4"));
    QCOMPARE(p.temperature, -120);
    QCOMPARE(server_time(s).at, 1'800'000'000.0);

    const auto all = planets(s);
    // The size is compared before the elements are read: a failed QCOMPARE leaves the function, so
    // the indexing below cannot run past the end.
    QCOMPARE(all.size(), size_t(9));
    QVERIFY(all[0].station);
    QVERIFY(!all[1].station);

    const Player pl = player(s);
    QCOMPARE(pl.unread, 7);
    QVERIFY(pl.has_alliance);
    QCOMPARE(pl.alliance_tag, QStringLiteral("NOVA"));
    QVERIFY(!pl.on_vacation);
    QCOMPARE(universe(s).speed, 2.0);
    QVERIFY(!universe(s).ended());

    QCOMPARE(resources(s).ore, 1234567.25);
    // A negative rate is passed through as it is, not raised to zero.
    QCOMPARE(production(s).helium, -720.0);
    QCOMPARE(energy(s).ratio, 0.93);
    QCOMPARE(level(s, "commandCenter"), 10);

    const auto b = buildings(s);
    QCOMPARE(b.size(), size_t(18));
    QCOMPARE(b[0].type, QStringLiteral("oreMine"));
    // The next level is three above the present one in this record, so next_level cannot be worked
    // out as level + 1.
    QCOMPARE(b[0].next_level, b[0].level + 3);
    QVERIFY(b[0].effect.has_value());
    QVERIFY(b[0].effect->production.ore > 0);
    // Effects carry a sign: this mine adds ore to production while its energy figure is below
    // zero.
    QVERIFY(b[0].effect->energy < 0);
    QVERIFY(!b[9].effect.has_value()); // "effect": null
    const auto locked = std::find_if(b.begin(), b.end(), [](const Item& i) { return i.type == "terraformer"; });
    // The comparison with end() must come first, since the arrow on end() would be undefined. When
    // the check fails the function returns, which also protects the two reads of missing[1] that
    // follow.
    QVERIFY(locked != b.end() && locked->locked());
    QCOMPARE(locked->missing[1].kind, QStringLiteral("building"));
    QCOMPARE(locked->missing[1].level, 10);

    QCOMPARE(research_items(s).size(), size_t(16));
    const auto sh = ships(s);
    QVERIFY(sh[0].cargo.has_value());
    QCOMPARE(sh[0].in_queue, 10);
    const auto def = defense(s);
    QVERIFY(!def[0].cargo.has_value()); // defence carries nothing

    // The queue in this record is exactly full: it has as many entries as the limit allows.
    QCOMPARE(build_queue(s).size(), size_t(build_queue_max(s)));
    QCOMPARE(build_queue(s)[1].level, 20);
    QCOMPARE(research_queue(s).size(), size_t(5));
    // An entry of the research queue carries a planet id of its own. Here it is 103 while the
    // record is that of planet 101, so the queue is not limited to the planet shown.
    QCOMPARE(research_queue(s)[2].planet_id, 103);
    QVERIFY(current_research(s).has_value());
    QCOMPARE(current_research(s)->research, QStringLiteral("energyTech"));
    QCOMPARE(shipyard_queue(s)[0].delivered, 4);

    QCOMPARE(fleets(s).size(), size_t(60));
    // Fleets and planets are separate sections of the record, and the coordinates must agree in
    // text between them.
    QCOMPARE(fleets(s)[0].origin_coords, planets(s)[0].coords);
    QCOMPARE(incoming(s).size(), size_t(4));
    QVERIFY(incoming(s)[0].hostile());
    QVERIFY(incoming(s)[1].hostile());
    QVERIFY(!incoming(s)[2].hostile());
    // As many entries as planets(s) returned above, nine.
    QCOMPARE(fleet_overview(s).size(), size_t(9));
    QCOMPARE(ships_here(s).of(QStringLiteral("probe")), 200);

    // Optional sections are tested for a value before they are dereferenced; reading through an
    // empty optional would be undefined behaviour instead of a failed check.
    QVERIFY(station(s).has_value());
    QCOMPARE(station(s)->phalanx_range, 8);
    QVERIFY(armada(s).has_value());
    QVERIFY(armada(s)->arrives.valid());
    QCOMPARE(decisions(s).size(), size_t(3));
    QVERIFY(tutorial(s).next.has_value());
    QVERIFY(tutorial(s).next->done);
    const Specialization special = specialization(s);
    QVERIFY(special.present);
    QCOMPARE(special.current, QStringLiteral("mining"));
    QCOMPARE(special.options.size(), size_t(4));
    QVERIFY(special.change_cost.has_value());
    QCOMPARE(power(s).items.size(), size_t(4));
    QCOMPARE(power(s).items[1].percent, 90);
    QCOMPARE(chronicle(s).size(), size_t(20));
}

void PlanetStateTest::minimal_record_gives_documented_defaults()
{
    const Json s = fixture("planet_minimal.json");
    QVERIFY(is_planet_state(s));
    QCOMPARE(planet(s).id, 7);
    // Without a value to the contrary a planet counts as active, so the default here is true and
    // not the usual zero or empty.
    QVERIFY(active(s));
    // Both queue limits fall back to 5, not to 0, although the queues themselves come out empty.
    QCOMPARE(build_queue_max(s), 5);
    QCOMPARE(research_queue_max(s), 5);
    QVERIFY(build_queue(s).empty());
    QVERIFY(research_queue(s).empty());
    QVERIFY(shipyard_queue(s).empty());
    QVERIFY(!current_research(s).has_value());
    QVERIFY(fleets(s).empty());
    QVERIFY(incoming(s).empty());
    QVERIFY(fleet_overview(s).empty());
    QVERIFY(ships_here(s).empty());
    QVERIFY(decisions(s).empty());
    QVERIFY(!station(s).has_value());
    QVERIFY(!armada(s).has_value());
    QVERIFY(!specialization(s).present);
    QVERIFY(power(s).items.empty());
    QCOMPARE(power(s).step, 10.0);
    QCOMPARE(power(s).solar, 0.0);
    // The default ratio is 1.0; a default of 0 would read as no energy at all. The hostile record
    // below must end at the same value.
    QCOMPARE(energy(s).ratio, 1.0);
    QVERIFY(resources(s).is_zero());
    QVERIFY(!player(s).has_alliance);
    QVERIFY(!player(s).on_vacation);
    QVERIFY(!tutorial(s).next.has_value());

    // A planet state has to be an object whose "planet" is itself an object. The three cases break
    // this in turn: no such key, a number under it, and a proper record wrapped in an array.
    QVERIFY(!is_planet_state(Json::object()));
    QVERIFY(!is_planet_state(Json::parse(R"({"planet": 5})")));
    QVERIFY(!is_planet_state(Json::parse(R"([{"planet": {}}])")));
}

void PlanetStateTest::hostile_record_reads_sane_values()
{
    const Json s = fixture("planet_hostile.json");
    // Checked apart from is_planet_state, so that a fixture which did not load or parse is told
    // from one that the reader refuses.
    QVERIFY(s.is_object());
    QVERIFY(is_planet_state(s));

    const Planet p = planet(s);
    QCOMPARE(p.id, 3);
    QCOMPARE(p.name, QStringLiteral("<b>Evil</b><script>alert(1)</script>")); // kept as text, never rendered
    QCOMPARE(p.coords, QString());
    // The limit of int64_t is a value the reader may return, so code that calculates with such
    // numbers has to allow for overflow.
    QCOMPARE(p.system, std::numeric_limits<int64_t>::max());
    QVERIFY(!server_time(s).valid()); // a number is no time stamp

    const auto all = planets(s);
    QCOMPARE(all.size(), size_t(3)); // null and 17 are skipped
    QCOMPARE(all[0].id, 0);
    QVERIFY(!all[0].station);
    QCOMPARE(all[1].name, QStringLiteral("<img src=x onerror=alert(1)>&amp;"));
    QVERIFY(all[1].station);

    const Player pl = player(s);
    QCOMPARE(pl.unread, 0);
    QVERIFY(!pl.has_alliance); // a text is no alliance record
    QVERIFY(pl.on_vacation); // "vacationSince": false is a value, not null
    // The flag and the stamp are read separately: on_vacation can be true with no usable time
    // beside it, so callers must test valid() before they use vacation_since.
    QVERIFY(!pl.vacation_since.valid());
    QCOMPARE(universe(s).speed, 1.0);
    QVERIFY(!universe(s).ends.valid());

    QCOMPARE(resources(s).ore, 0.0);
    // A huge but finite double is kept. The readers do not cap amounts, so a sum of several can
    // still reach infinity.
    QCOMPARE(resources(s).silicon, 1e308);
    QCOMPARE(resources(s).helium, 0.0);
    QVERIFY(capacity(s).is_zero());
    QCOMPARE(energy(s).ratio, 1.0);
    QVERIFY(active(s)); // a text is no boolean
    QCOMPARE(level(s, "oreMine"), 0);

    const auto b = buildings(s);
    QCOMPARE(b.size(), size_t(3));
    QCOMPARE(b[0].level, std::numeric_limits<int64_t>::max());
    // The level is already the largest int64_t, and the next level stays there too. Adding one
    // would overflow a signed integer, which is undefined behaviour.
    QCOMPARE(b[0].next_level, std::numeric_limits<int64_t>::max());
    QCOMPARE(b[0].seconds, 0.0);
    // A negative cost is kept like any other number; the reader does not judge whether an amount
    // makes sense.
    QCOMPARE(b[0].cost.silicon, -50.0);
    QVERIFY(!b[0].locked());
    QVERIFY(!b[0].effect.has_value());
    QCOMPARE(b[1].type, QStringLiteral("42"));
    QCOMPARE(b[1].missing.size(), size_t(1));
    // An effect can be present while its energy reads as 0.0, so has_value() says nothing about
    // the figures inside.
    QVERIFY(b[1].effect.has_value());
    QCOMPARE(b[1].effect->energy, 0.0);
    QVERIFY(research_items(s).empty());
    QVERIFY(defense(s).empty());

    const auto sh = ships(s);
    QCOMPARE(sh.size(), size_t(1));
    QVERIFY(!sh[0].cargo.has_value());
    QCOMPARE(sh[0].in_queue, std::numeric_limits<int64_t>::max());

    const auto q = build_queue(s);
    QCOMPARE(q.size(), size_t(2));
    // An entry without a usable finishing time stays in the list. Dropping it would shift the
    // positions of those after it.
    QVERIFY(!q[0].finishes.valid());
    QVERIFY(q[1].finishes.valid());
    // The limit is 0 here although two entries were just read, so code must not rely on the queue
    // being shorter than its limit. The research limit does fall back to 5.
    QCOMPARE(build_queue_max(s), 0);
    QCOMPARE(research_queue_max(s), 5);
    QVERIFY(!current_research(s).has_value());
    QVERIFY(research_queue(s).empty());
    QCOMPARE(shipyard_queue(s)[0].next_unit_at(), at("2027-01-15T07:00:00Z"));

    const UnitCounts here = ships_here(s);
    QCOMPARE(here.entries.size(), size_t(2)); // the text count is skipped
    QCOMPARE(here.of(QStringLiteral("cruiser")), 0);
    QCOMPARE(here.total(), std::numeric_limits<int64_t>::max());

    QVERIFY(fleets(s).empty());
    QCOMPARE(incoming(s).size(), size_t(1));
    QVERIFY(!incoming(s)[0].hostile());
    QVERIFY(!station(s).has_value());
    QVERIFY(!armada(s).has_value());
    QCOMPARE(decisions(s).size(), size_t(1));
    QVERIFY(!tutorial(s).next.has_value());

    const Specialization special = specialization(s);
    // The section counts as present even though its options, cost and time are all unusable; each
    // of them needs its own check.
    QVERIFY(special.present);
    QCOMPARE(special.current, QStringLiteral("5"));
    QVERIFY(special.options.empty());
    QVERIFY(!special.change_cost.has_value());
    QVERIFY(!special.ready.valid());

    const Power pw = power(s);
    QCOMPARE(pw.items.size(), size_t(1));
    QCOMPARE(pw.items[0].percent, 100);
    QCOMPARE(pw.step, 10.0);
    QVERIFY(chronicle(s).empty());
}

void PlanetStateTest::fleet_overview_is_keyed_by_decimal_text()
{
    const Json s = fixture("planet_hostile.json");
    const auto overview = fleet_overview(s);
    // Only "12" is decimal text with an object; "abc", "-0", "0x1F", " 8" and "7": 5 are not.
    QCOMPARE(overview.size(), size_t(1));
    // The key comes back as a number, so the rest of the program can compare it with planet ids.
    QCOMPARE(overview[0].first, 12);
    QCOMPARE(overview[0].second.of(QStringLiteral("cruiser")), 2);
    QCOMPARE(ships_on(s, 12).of(QStringLiteral("cruiser")), 2);
    // The record does have a key "7", but a number stands under it. The lookup treats that like a
    // planet without ships.
    QVERIFY(ships_on(s, 7).empty());

    // A record with this one section is enough: the reader does not ask for a "planet" object
    // first.
    const Json numeric = Json::parse(R"({"fleetOverview": {"101": {"probe": 3}}})");
    QCOMPARE(ships_on(numeric, 101).of(QStringLiteral("probe")), 3);
    // The text "10" is the beginning of "101", so this shows that the whole id is compared and not
    // a prefix.
    QVERIFY(ships_on(numeric, 10).empty());
}

// Expected times are given as hour and minute only; fleet_moments completes them to a full stamp
// of the same day. An empty text stands for no moment.
void PlanetStateTest::fleet_moments_data()
{
    QTest::addColumn<QString>("fleet");
    QTest::addColumn<QString>("due");
    QTest::addColumn<QString>("ends");

    const QString arrive = QStringLiteral("\"arriveAt\": \"2027-01-15T09:00:00Z\"");
    const QString ret = QStringLiteral("\"returnAt\": \"2027-01-15T10:00:00Z\"");
    QTest::newRow("outbound is due on arrival")
        << QStringLiteral("{\"status\": \"outbound\", %1, %2}").arg(arrive, ret) << "09:00" << "10:00";
    QTest::newRow("returning is due on return")
        << QStringLiteral("{\"status\": \"returning\", %1, %2}").arg(arrive, ret) << "10:00" << "10:00";
    QTest::newRow("holding is due on return")
        << QStringLiteral("{\"status\": \"holding\", %1, %2}").arg(arrive, ret) << "10:00" << "10:00";
    QTest::newRow("without return it ends on arrival")
        << QStringLiteral("{\"status\": \"outbound\", %1, \"returnAt\": null}").arg(arrive) << "09:00" << "09:00";
    // The two moments fall back differently: without a return time due() has nothing to give,
    // while ends() still uses the arrival.
    QTest::newRow("holding without return is never due")
        << QStringLiteral("{\"status\": \"holding\", %1}").arg(arrive) << "" << "09:00";
}

void PlanetStateTest::fleet_moments()
{
    QFETCH(QString, fleet);
    QFETCH(QString, due);
    QFETCH(QString, ends);
    const Json s = Json::parse("{\"fleets\": [" + fleet.toStdString() + "]}");
    const auto list = fleets(s);
    QCOMPARE(list.size(), size_t(1));
    // Turns "09:00" into the seconds of 2027-01-15T09:00:00Z, and an empty text into 0.0, the
    // value of a stamp without a time.
    const auto moment = [](const QString& hm) {
        return hm.isEmpty() ? 0.0 : Api::parse_time(QStringLiteral("2027-01-15T%1:00Z").arg(hm));
    };
    QCOMPARE(list[0].due().at, moment(due));
    QCOMPARE(list[0].ends().at, moment(ends));
}

void PlanetStateTest::shipyard_next_unit_follows_deliveries()
{
    const Json s = Json::parse(R"({"shipyardQueue": [
        {"unit": "probe", "count": 10, "delivered": 0, "startsAt": "2027-01-15T08:00:00Z", "unitSeconds": 8},
        {"unit": "probe", "count": 10, "delivered": 3, "startsAt": "2027-01-15T08:00:00Z", "unitSeconds": 8},
        {"unit": "probe", "count": 10, "delivered": 3, "unitSeconds": 8}]})");
    const auto q = shipyard_queue(s);
    const double start = at("2027-01-15T08:00:00Z");
    QCOMPARE(q[0].next_unit_at(), start + 8);
    // The next unit is ready at startsAt + (delivered + 1) * unitSeconds: with 3 delivered that is
    // 4 * 8 = 32 seconds after the start, and with none delivered 8.
    QCOMPARE(q[1].next_unit_at(), start + 32);
    // Without a start there is nothing to count from, so the result is 0.0 and not 32 seconds
    // after 1970.
    QCOMPARE(q[2].next_unit_at(), 0.0);
}

void PlanetStateTest::unit_total_saturates()
{
    // Each of the two large counts fits into int64_t, whose limit is about 9.22e18, but their sum
    // of 1.8e19 does not. The further 2 must not wrap a total that is already at the limit.
    const UnitCounts counts =
        UnitCounts::from(Json::parse(R"({"a": 9000000000000000000, "b": 9000000000000000000, "c": 2})"));
    QCOMPARE(counts.total(), std::numeric_limits<int64_t>::max());
    // A fraction is cut before adding: 3.9 counts as 3, which makes 5. Rounding would give 6.
    QCOMPARE(UnitCounts::from(Json::parse(R"({"a": 2, "b": 3.9})")).total(), 5);
}

void PlanetStateTest::stamps_read_as_unix_seconds_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<qint64>("millis"); // Unix time in milliseconds, 0: no time
    const qint64 base = 1'800'000'000'000; // 2027-01-15T08:00:00Z
    QTest::newRow("whole second") << "2027-01-15T08:00:00Z" << base;
    QTest::newRow("half") << "2027-01-15T08:00:00.5Z" << base + 500;
    QTest::newRow("micro cut to milli") << "2027-01-15T08:00:00.123456Z" << base + 123;
    QTest::newRow("six nines cut, not rounded") << "2027-01-15T08:00:00.999999Z" << base + 999;
    // The digit 1 alone is a tenth, so 100 ms; the 9 behind the x is not read.
    QTest::newRow("fraction ends at a non-digit") << "2027-01-15T08:00:00.1x9Z" << base + 100;
    QTest::newRow("dot without digits") << "2027-01-15T08:00:00." << base;
    // The clock reading is taken as it stands: 10:00 is two hours, or 7200000 ms, after the base,
    // although with its offset it would be the same instant as the base.
    QTest::newRow("zone not applied") << "2027-01-15T10:00:00+02:00" << base + 7'200'000;
    QTest::newRow("leap day") << "2028-02-29T23:59:59.250Z" << qint64(1'835'481'599'250);
    // Years divisible by 100 are leap years only when 400 divides them too: 2000 has this day,
    // while 1900 is among the refused rows below.
    QTest::newRow("leap day of a 400th year") << "2000-02-29T00:00:00Z" << qint64(951'782'400'000);
    QTest::newRow("first second") << "1970-01-01T00:00:01Z" << qint64(1000);
    QTest::newRow("last moment of the calendar") << "9999-12-31T23:59:59.999Z" << qint64(253'402'300'799'999);
    QTest::newRow("year end") << "2026-12-31T23:59:59Z" << qint64(1'798'761'599'000);
    QTest::newRow("after February") << "2027-03-01T00:00:00Z" << qint64(1'803'859'200'000);
    // Each of these must read as no time: days and months that do not exist, hour 24, minute or
    // second 60, a blank in place of the T, short or missing fields, year 0, a moment before 1970,
    // plain words, nothing at all, and a leading sign.
    for (const char* t : {"2027-02-29T00:00:00Z", "1900-02-29T00:00:00Z", "2027-13-01T00:00:00Z",
                          "2027-01-15T24:00:00Z", "2027-01-15T23:60:00Z", "2027-01-15T23:59:60Z",
                          "2027-01-15 08:00:00Z", "2027-1-15T08:00:00Z", "2027-01-15T08:00", "0000-01-01T00:00:00Z",
                          "1969-12-31T23:59:59Z", "gestern", "", "+2027-01-15T08:00:00Z"})
        QTest::newRow(t) << QString::fromLatin1(t) << qint64(0);
}

void PlanetStateTest::stamps_read_as_unix_seconds()
{
    QFETCH(QString, text);
    QFETCH(qint64, millis);
    const Stamp s = Stamp::from(Json(text.toStdString()));
    // The text is kept even when no time can be read from it, so it can still be shown.
    QCOMPARE(s.text, text);
    // In whole milliseconds: a double compared near 1.8e9 tolerates a few of them.
    QCOMPARE(qint64(std::llround(s.at * 1000.0)), millis);
    // Zero doubles as the mark for no time, so a stamp is valid only when it lies after the start
    // of 1970.
    QCOMPARE(s.valid(), millis > 0);
}

void PlanetStateTest::vacation_is_on_whenever_a_value_is_given_data()
{
    QTest::addColumn<QByteArray>("player");
    QTest::addColumn<bool>("on");
    QTest::addColumn<qint64>("since"); // Unix seconds, 0: none readable
    QTest::newRow("missing") << QByteArray("{}") << false << qint64(0);
    QTest::newRow("null") << QByteArray(R"({"vacationSince":null})") << false << qint64(0);
    QTest::newRow("time stamp") << QByteArray(R"({"vacationSince":"2027-01-15T08:00:00Z"})") << true
                                << qint64(1'800'000'000);
    QTest::newRow("unreadable text") << QByteArray(R"({"vacationSince":"seit gestern"})") << true << qint64(0);
    // The number would be a sensible Unix time, yet it is not taken as one: only text is read as a
    // stamp, while the vacation still counts as on.
    QTest::newRow("number") << QByteArray(R"({"vacationSince":1800000000})") << true << qint64(0);
    QTest::newRow("false") << QByteArray(R"({"vacationSince":false})") << true << qint64(0);
    QTest::newRow("object") << QByteArray(R"({"vacationSince":{}})") << true << qint64(0);
}

void PlanetStateTest::vacation_is_on_whenever_a_value_is_given()
{
    QFETCH(QByteArray, player);
    QFETCH(bool, on);
    QFETCH(qint64, since);
    const Json state{{"player", Json::parse(player.toStdString())}};
    // The qualified name is needed, since the local variable player hides the reader that the
    // using directive brings in.
    const Player p = PlanetState::player(state);
    QCOMPARE(p.on_vacation, on);
    QCOMPARE(qint64(p.vacation_since.at), since);
}

QTEST_GUILESS_MAIN(PlanetStateTest)
#include "planet_state_test.moc"
