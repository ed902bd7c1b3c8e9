#pragma once
// German number, duration and clock texts.

#include <QString>

#include <cstdint>

namespace Ui {

// Rounded down (towards -inf), thousands grouped with "."; compact: "123k"
// from 100000, "12,3 Mio" from 10000000.
QString format_num(double value, bool compact = false);
// Rounded half away from zero, "+" in front when positive: "+1.235".
QString signed_num(double value);
// Countdown: "2T 03:04:05", "3:04:05", "4:05", "5s" (rounded up, negative = 0).
QString format_duration(double seconds);
// Local "HH:MM" of a Unix time, with the system's current UTC offset.
QString clock(double unix_seconds);
// Local "DD.MM. HH:MM" of a Unix time.
QString date_time(double unix_seconds);

// A count and its noun, the singular only when the figure reads 1:
// "1 Planet", "0 Planeten", "3 Planeten". `one` and `many` may carry an
// adjective too ("weitere Flotte", "weitere Flotten").
QString count_text(int64_t n, const QString& one, const QString& many);
// The same with the figure as format_num writes it: "1 Schiff", "1.000 Schiffe".
QString count_text_num(double value, const QString& one, const QString& many);

// The UTC offset (seconds) used by clock and date_time: the system's current
// one, unless a test has fixed it.
int utc_offset();
void set_utc_offset_for_tests(int seconds);
void clear_utc_offset_for_tests();

} // namespace Ui
