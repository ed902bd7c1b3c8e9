/*
 * Turns numbers and Unix times into display texts. The functions taking a double first bring it to
 * a bounded whole number through to_int64, and the rest is integer arithmetic and text. Signed and
 * counted figures build on format_num, while both clock texts go through shifted, which adds
 * utc_offset(). The one piece of shared state is the offset override.
 */
#include "base/format.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <optional>

namespace Ui {

namespace {

// Optional rather than a plain number, because 0 is a valid fixed offset.
std::optional<int> g_offset_override;

// Whole number of a double, saturated to 64 bits (NaN gives 0) so absurd
// server numbers cannot hit undefined behaviour.
int64_t to_int64(double v)
{
    if (std::isnan(v))
        return 0;
    // The bound lies just under 2^63 (about 9.223e18), so whatever passes both checks fits the
    // cast below.
    if (v >= 9.2e18)
        return std::numeric_limits<int64_t>::max();
    if (v <= -9.2e18)
        return std::numeric_limits<int64_t>::min();
    return static_cast<int64_t>(v);
}

QString grouped(int64_t n)
{
    // Digits of |n| without overflowing on the most negative value.
    const uint64_t mag = n < 0 ? uint64_t(0) - static_cast<uint64_t>(n) : static_cast<uint64_t>(n);
    const QString digits = QString::number(mag);
    QString out;
    out.reserve(digits.size() + digits.size() / 3 + 1);
    const int len = static_cast<int>(digits.size());
    for (int i = 0; i < len; ++i) {
        // A dot goes in where a multiple of three digits is left: for 1234567 that is at i = 1 and
        // i = 4, giving 1.234.567.
        if (i > 0 && (len - i) % 3 == 0)
            out += QLatin1Char('.');
        out += digits[i];
    }
    return n < 0 ? QLatin1Char('-') + out : out;
}

QDateTime shifted(double unix_seconds)
{
    // Beyond the calendar's reach a time is meaningless; bounding it keeps
    // the offset addition from overflowing.
    const int64_t whole = std::clamp<int64_t>(to_int64(std::trunc(unix_seconds)), -1e13, 1e13);
    // The offset is already added, so the result is read as UTC; reading it as local time would
    // apply the zone twice.
    return QDateTime::fromSecsSinceEpoch(whole + utc_offset(), Qt::UTC);
}

} // namespace

QString format_num(double value, bool compact)
{
    const int64_t n = to_int64(std::floor(value));
    const double mag = std::fabs(static_cast<double>(n));
    // The larger threshold must be tested first, since such values also pass the one for "k".
    if (compact && mag >= 10000000.0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(n) / 1000000.0);
        return QString::fromLatin1(buf).replace(QLatin1Char('.'), QLatin1Char(',')) +
               QStringLiteral(" Mio");
    }
    if (compact && mag >= 100000.0) {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.0f", static_cast<double>(n) / 1000.0);
        return QString::fromLatin1(buf) + QLatin1Char('k');
    }
    return grouped(n);
}

QString signed_num(double value)
{
    // The sign is chosen after rounding, so 0.4 gives "0" without a plus. The value is whole by
    // then and the floor in format_num leaves it alone.
    const int64_t n = to_int64(std::round(value));
    return (n > 0 ? QStringLiteral("+") : QString()) + format_num(static_cast<double>(n));
}

QString format_duration(double seconds)
{
    // Rounding up keeps a countdown at "1s" until it has really ended. 183845 splits into 2 days,
    // 3 hours, 4 minutes and 5 seconds: "2T 03:04:05".
    const int64_t s = std::isnan(seconds) || seconds <= 0 ? 0 : to_int64(std::ceil(seconds));
    const int64_t days = s / 86400;
    const int hours = static_cast<int>((s % 86400) / 3600);
    const int minutes = static_cast<int>((s % 3600) / 60);
    const int secs = static_cast<int>(s % 60);
    if (days > 0)
        return QString::asprintf("%lldT %02d:%02d:%02d", static_cast<long long>(days), hours, minutes,
                                 secs);
    if (hours > 0)
        return QString::asprintf("%d:%02d:%02d", hours, minutes, secs);
    if (minutes > 0)
        return QString::asprintf("%d:%02d", minutes, secs);
    return QString::asprintf("%ds", secs);
}

QString count_text(int64_t n, const QString& one, const QString& many)
{
    // Both texts go into one arg call, so a percent marker inside a noun is not replaced in turn.
    return QStringLiteral("%1 %2").arg(QString::number(n), n == 1 ? one : many);
}

QString count_text_num(double value, const QString& one, const QString& many)
{
    // The noun follows the written figure, not the value: 1.7 is floored to "1" and takes the
    // singular.
    const QString figure = format_num(value);
    return QStringLiteral("%1 %2").arg(figure, figure == QLatin1String("1") ? one : many);
}

QString clock(double unix_seconds)
{
    // Seconds are dropped, not rounded: 14:05:59 shows as 14:05.
    const QTime t = shifted(unix_seconds).time();
    return QString::asprintf("%02d:%02d", t.hour(), t.minute());
}

QString date_time(double unix_seconds)
{
    const QDateTime dt = shifted(unix_seconds);
    return QString::asprintf("%02d.%02d. %02d:%02d", dt.date().day(), dt.date().month(),
                             dt.time().hour(), dt.time().minute());
}

int utc_offset()
{
    if (g_offset_override)
        return *g_offset_override;
    // Asked anew on each call, so a daylight saving change takes effect with the next text.
    return QDateTime::currentDateTime().offsetFromUtc();
}

void set_utc_offset_for_tests(int seconds)
{
    g_offset_override = seconds;
}

void clear_utc_offset_for_tests()
{
    g_offset_override.reset();
}

} // namespace Ui
