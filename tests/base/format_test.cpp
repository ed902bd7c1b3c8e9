// Number, duration and clock texts against the German conventions.

#include "base/format.h"

#include <QTest>

#include <ctime>
#include <limits>

// Each case reads a table of inputs and expected texts from its _data slot and compares whole
// strings, so separators, signs and padding are checked as well.
class FormatTest : public QObject {
    Q_OBJECT

private slots:
    // The offset override is global to Ui. Clearing it after every row keeps it from reaching the
    // system zone case, which needs it unset.
    void cleanup() { Ui::clear_utc_offset_for_tests(); }

    // Plain numbers are floored, so -0.5 gives -1. The compact form starts at a magnitude of
    // 100000 and turns to Mio at 10 million. The unit is chosen before rounding: 9999999 is still
    // below the limit, and 9999.999 then rounds to 10000k.
    void format_num_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("compact");
        QTest::addColumn<QString>("text");
        QTest::newRow("groups") << 1234567.0 << false << "1.234.567";
        QTest::newRow("three digits") << 999.0 << false << "999";
        QTest::newRow("fraction cut") << 999.99 << false << "999";
        QTest::newRow("first group") << 1000.0 << false << "1.000";
        QTest::newRow("zero") << 0.0 << false << "0";
        QTest::newRow("negative") << -1234.0 << false << "-1.234";
        QTest::newRow("floor not truncation") << -0.5 << false << "-1";
        QTest::newRow("floor positive") << 2.9 << false << "2";
        QTest::newRow("compact below k") << 99999.0 << true << "99.999";
        QTest::newRow("compact k") << 100000.0 << true << "100k";
        QTest::newRow("compact k rounds") << 123456.0 << true << "123k";
        QTest::newRow("compact 10000k") << 9999999.0 << true << "10000k";
        QTest::newRow("compact Mio") << 10000000.0 << true << "10,0 Mio";
        QTest::newRow("compact Mio decimal") << 12345678.0 << true << "12,3 Mio";
        QTest::newRow("compact negative k") << -250000.0 << true << "-250k";
        QTest::newRow("compact negative Mio") << -12345678.0 << true << "-12,3 Mio";
        // The figure before Mio gets no group dots: 1234567890123 / 1000000 gives 1234567,9.
        QTest::newRow("compact billions") << 1234567890123.0 << true << "1234567,9 Mio";
        // 1e30 does not fit into 64 bits, so the largest signed value, 2^63 - 1, is shown.
        QTest::newRow("huge saturates") << 1e30 << false << "9.223.372.036.854.775.807";
        // Converting NaN to an integer is undefined in C++, so it has to be caught before the
        // conversion.
        QTest::newRow("nan is zero") << std::numeric_limits<double>::quiet_NaN() << false << "0";
    }

    void format_num()
    {
        QFETCH(double, value);
        QFETCH(bool, compact);
        QFETCH(QString, text);
        QCOMPARE(Ui::format_num(value, compact), text);
    }

    // Only the figure 1 takes the singular; -1 does not. In the as_num rows the value is floored
    // first, so 1.9 reads as 1 and takes the singular too.
    void counts_take_the_singular_only_for_one_data()
    {
        QTest::addColumn<double>("n");
        QTest::addColumn<bool>("as_num");
        QTest::addColumn<QString>("text");
        QTest::newRow("one") << 1.0 << false << "1 Planet";
        QTest::newRow("zero") << 0.0 << false << "0 Planeten";
        QTest::newRow("two") << 2.0 << false << "2 Planeten";
        QTest::newRow("eleven") << 11.0 << false << "11 Planeten";
        QTest::newRow("minus one") << -1.0 << false << "-1 Planeten";
        QTest::newRow("grouped one") << 1.0 << true << "1 Planet";
        QTest::newRow("grouped thousand") << 1000.0 << true << "1.000 Planeten";
        // The noun follows the figure the player reads.
        QTest::newRow("fraction shown as one") << 1.9 << true << "1 Planet";
        QTest::newRow("fraction shown as zero") << 0.5 << true << "0 Planeten";
    }
    void counts_take_the_singular_only_for_one()
    {
        QFETCH(double, n);
        QFETCH(bool, as_num);
        QFETCH(QString, text);
        const QString one = QStringLiteral("Planet"), many = QStringLiteral("Planeten");
        // The rows for count_text() hold whole numbers, so the cast to int64_t loses nothing.
        QCOMPARE(as_num ? Ui::count_text_num(n, one, many) : Ui::count_text(int64_t(n), one, many), text);
    }
    // Kept out of the table because its column is a double, which cannot hold 2^63 - 1 exactly.
    // The figure also shows that count_text() sets no group dots.
    void counts_keep_huge_figures_whole()
    {
        QCOMPARE(Ui::count_text(std::numeric_limits<int64_t>::max(), QStringLiteral("Schiff"), QStringLiteral("Schiffe")),
                 QStringLiteral("9223372036854775807 Schiffe"));
    }

    // Unlike format_num() this rounds to the nearest whole number, halves away from zero: -3.2
    // gives -3, where flooring would give -4. The sign follows the rounded value, so 0.49 is a
    // bare 0.
    void signed_num_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("positive rounds") << 1234.6 << "+1.235";
        QTest::newRow("zero has no sign") << 0.0 << "0";
        QTest::newRow("negative") << -3.2 << "-3";
        QTest::newRow("below half") << 0.49 << "0";
        QTest::newRow("half away from zero") << 0.5 << "+1";
        QTest::newRow("negative half") << -0.5 << "-1";
    }

    void signed_num()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(Ui::signed_num(value), text);
    }

    // Seconds are rounded up before they are split, so 59.2 becomes 60 and reads 1:00, not 60s.
    // The leading unit has no padding, those after it have two digits, and with days the hours are
    // padded too. Negative values count as zero.
    void format_duration_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("days") << double(2 * 86400 + 3 * 3600 + 4 * 60 + 5) << "2T 03:04:05";
        QTest::newRow("hours") << double(3 * 3600 + 4 * 60 + 5) << "3:04:05";
        QTest::newRow("minutes") << double(4 * 60 + 5) << "4:05";
        QTest::newRow("seconds") << 5.0 << "5s";
        QTest::newRow("zero") << 0.0 << "0s";
        QTest::newRow("fraction rounds up") << 0.1 << "1s";
        QTest::newRow("rounds up into a minute") << 59.2 << "1:00";
        QTest::newRow("one hour") << 3600.0 << "1:00:00";
        QTest::newRow("one day") << 86400.0 << "1T 00:00:00";
        QTest::newRow("negative") << -5.0 << "0s";
    }

    void format_duration()
    {
        QFETCH(double, seconds);
        QFETCH(QString, text);
        QCOMPARE(Ui::format_duration(seconds), text);
    }

    void clock_and_date_data()
    {
        QTest::addColumn<double>("unix_time");
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("date_time");
        // 2026-03-07 23:30:00 UTC
        const double late = 1772926200.0;
        // 23:30 UTC plus one hour is 00:30 on the next day, so the offset has to move the date
        // along with the clock.
        QTest::newRow("offset crosses midnight") << late << 3600 << "00:30" << "08.03. 00:30";
        QTest::newRow("utc") << late << 0 << "23:30" << "07.03. 23:30";
        // 59.9 s later it is still 23:30; rounding would show 23:31.
        QTest::newRow("fraction dropped") << late + 59.9 << 0 << "23:30" << "07.03. 23:30";
        QTest::newRow("negative offset") << late << -5 * 3600 << "18:30" << "07.03. 18:30";
        QTest::newRow("padding") << 1772874300.0 << 0 << "09:05" << "07.03. 09:05";
    }

    void clock_and_date()
    {
        QFETCH(double, unix_time);
        QFETCH(int, offset);
        QFETCH(QString, clock);
        QFETCH(QString, date_time);
        Ui::set_utc_offset_for_tests(offset);
        QCOMPARE(Ui::clock(unix_time), clock);
        QCOMPARE(Ui::date_time(unix_time), date_time);
    }

    void clock_follows_the_system_zone_without_override_data()
    {
        QTest::addColumn<QByteArray>("zone"); // POSIX TZ: the sign is west of UTC
        QTest::addColumn<int>("offset");
        QTest::addColumn<QString>("clock");
        QTest::addColumn<QString>("date_time");
        // 2026-03-07 23:30:00 UTC
        QTest::newRow("east, with half an hour") << QByteArray("XST-3:30") << 12600 << "03:00" << "08.03. 03:00";
        QTest::newRow("west") << QByteArray("YST+5") << -18000 << "18:30" << "07.03. 18:30";
        QTest::newRow("utc") << QByteArray("UTC0") << 0 << "23:30" << "07.03. 23:30";
    }
    void clock_follows_the_system_zone_without_override()
    {
        QFETCH(QByteArray, zone);
        QFETCH(int, offset);
        QFETCH(QString, clock);
        QFETCH(QString, date_time);
        const QByteArray before = qgetenv("TZ");
        // Asked separately, because an unset TZ and an empty one both read as an empty array but
        // have to be restored differently.
        const bool had_zone = qEnvironmentVariableIsSet("TZ");
        qputenv("TZ", zone);
        // Makes the C library take up the changed TZ; it is called again after the old value is
        // restored.
        tzset();
        const double late = 1772926200.0;
        // All results are collected before the zone is put back and compared only afterwards. A
        // failing QCOMPARE returns from the function at once and would otherwise leave the foreign
        // zone in place for later rows.
        const int seen = Ui::utc_offset();
        const QString seen_clock = Ui::clock(late);
        const QString seen_date = Ui::date_time(late);
        if (had_zone)
            qputenv("TZ", before);
        else
            qunsetenv("TZ");
        tzset();
        QCOMPARE(seen, offset);
        QCOMPARE(seen_clock, clock);
        QCOMPARE(seen_date, date_time);
    }
};

// Formatting needs no widgets, so a main with only a QCoreApplication is enough.
QTEST_GUILESS_MAIN(FormatTest)
#include "format_test.moc"
