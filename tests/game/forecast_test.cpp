// The early warnings' arithmetic: when a store is full at its production,
// when a queue runs empty, and how both are worded.

#include "base/format.h"
#include "game/forecast.h"

#include <QTest>

#include <cmath>
#include <limits>
#include <optional>

namespace {

constexpr double NOW = 1'800'000'000.0; // 2027-01-15 08:00:00 UTC
// Works as a marker because no expected duration or moment in the tables is negative.
constexpr double NONE = -1.0;           // no forecast, in the tables
const double INF = std::numeric_limits<double>::infinity();
const double NaN = std::numeric_limits<double>::quiet_NaN();

} // namespace

// Each data-driven test fetches the columns its _data partner declares, so a column's name and
// type must match in both places.
class ForecastTest : public QObject {
    Q_OBJECT
private slots:
    // Runs before every table row. Pinning the offset to 0 makes the clock times in the expected
    // texts, such as 09:05, independent of the machine's time zone; cleanup() lifts it again.
    void init() { Ui::set_utc_offset_for_tests(0); }
    void cleanup() { Ui::clear_utc_offset_for_tests(); }

    void store_full_time_data()
    {
        QTest::addColumn<double>("stock");
        QTest::addColumn<double>("per_hour");
        QTest::addColumn<double>("capacity");
        QTest::addColumn<double>("seconds"); // NONE: no forecast
        QTest::newRow("full already") << 1000.0 << 3600.0 << 1000.0 << 0.0;
        QTest::newRow("above the cap") << 1200.0 << 3600.0 << 1000.0 << 0.0;
        // Being full is judged before the sign of the production: the same -360 per hour gives no
        // forecast at a stock of 500, but 0 seconds at the cap.
        QTest::newRow("full already, draining") << 1000.0 << -360.0 << 1000.0 << 0.0;
        QTest::newRow("negative production") << 500.0 << -360.0 << 1000.0 << NONE;
        QTest::newRow("zero production") << 500.0 << 0.0 << 1000.0 << NONE;
        // 100 are missing and 3600 per hour is one per second, hence 100 s.
        QTest::newRow("normal") << 900.0 << 3600.0 << 1000.0 << 100.0;
        QTest::newRow("fraction of a second") << 999.5 << 3600.0 << 1000.0 << 0.5;
        QTest::newRow("capacity 0") << 0.0 << 3600.0 << 0.0 << NONE;
        QTest::newRow("capacity 0, some stock") << 50.0 << 3600.0 << 0.0 << NONE;
        QTest::newRow("negative capacity") << 50.0 << 3600.0 << -10.0 << NONE;
        // 1e18 / 1e15 is 1000 hours, or 3.6e6 s: the size of the figures does not matter as long
        // as the moment is near.
        QTest::newRow("huge but near") << 0.0 << 1e15 << 1e18 << 3.6e6;
        QTest::newRow("beyond a year") << 0.0 << 1.0 << 1e9 << NONE;
        // 1e308 / 1e-300 exceeds what a double holds and becomes infinite, which has to end as no
        // forecast.
        QTest::newRow("overflowing quotient") << 0.0 << 1e-300 << 1e308 << NONE;
        QTest::newRow("infinite capacity") << 0.0 << 3600.0 << INF << NONE;
        QTest::newRow("infinite production") << 0.0 << INF << 1000.0 << NONE;
        QTest::newRow("stock not a number") << NaN << 3600.0 << 1000.0 << NONE;
    }
    void store_full_time()
    {
        QFETCH(double, stock);
        QFETCH(double, per_hour);
        QFETCH(double, capacity);
        QFETCH(double, seconds);
        const std::optional<double> got = Forecast::seconds_until_full(stock, per_hour, capacity);
        QCOMPARE(got.has_value(), seconds != NONE);
        // Reached only when both sides agree that there is a forecast. The tolerance is absolute
        // up to one second and relative above it, so 3.6e6 s may be off by 0.0036 s.
        if (got)
            QVERIFY2(std::abs(*got - seconds) <= 1e-9 * std::max(1.0, seconds), qPrintable(QString::number(*got)));
    }

    void full_text_data()
    {
        QTest::addColumn<double>("seconds"); // NONE: no forecast
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << NONE << QString();
        QTest::newRow("full") << 0.0 << QStringLiteral("voll");
        QTest::newRow("minutes") << 200.0 << QStringLiteral("voll in 3:20");
        QTest::newRow("hours") << 7205.0 << QStringLiteral("voll in 2:00:05");
        // Any remainder still reads as time left; the plain "voll" belongs to exactly 0.
        QTest::newRow("under a second rounds up") << 0.2 << QStringLiteral("voll in 1s");
    }
    void full_text()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Forecast::full_text(seconds == NONE ? std::nullopt : std::optional<double>(seconds)), text);
    }

    void queue_end_is_the_latest_moment()
    {
        QVERIFY(!Forecast::queue_empty_at({}));
        // The latest moment stands in the middle, so taking the first or the last entry would
        // fail.
        QCOMPARE(Forecast::queue_empty_at({NOW + 100, NOW + 300, NOW + 200}).value_or(0), NOW + 300);
        // Jobs without a readable end do not count; without any there is no moment.
        QCOMPARE(Forecast::queue_empty_at({0.0, NOW + 50, NaN, INF}).value_or(0), NOW + 50);
        QVERIFY(!Forecast::queue_empty_at({0.0, -5.0, NaN}));
    }

    void empty_text_data()
    {
        QTest::addColumn<double>("at"); // NONE: no moment
        QTest::addColumn<QString>("text");
        QTest::newRow("none") << NONE << QString();
        QTest::newRow("later today") << NOW + 3900 << QStringLiteral("Bauliste leer um 09:05");
        // 17 hours after 08:00 is 01:00 on the next date, yet no date is shown: the distance of 24
        // hours decides, not the calendar day.
        QTest::newRow("after midnight, within a day") << NOW + 17 * 3600.0 << QStringLiteral("Bauliste leer um 01:00");
        QTest::newRow("a day or more ahead") << NOW + 86400 + 3600 << QStringLiteral("Bauliste leer am 16.01. um 09:00");
        // A moment that has passed keeps its clock time, here one minute before 08:00.
        QTest::newRow("already past") << NOW - 60 << QStringLiteral("Bauliste leer um 07:59");
    }
    void empty_text()
    {
        QFETCH(double, at);
        QFETCH(QString, text);
        const std::optional<double> moment = at == NONE ? std::nullopt : std::optional<double>(at);
        QCOMPARE(Forecast::empty_text(QStringLiteral("Bauliste"), moment, NOW), text);
    }
};

QTEST_GUILESS_MAIN(ForecastTest)
#include "forecast_test.moc"
