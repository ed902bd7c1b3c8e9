#pragma once
// Early warnings computed on the client from the held state: when a store
// will be full at its current production, and when a queue runs empty. Pure
// functions of their arguments; nothing of this is ever sent.

#include <QString>

#include <optional>
#include <vector>

namespace Forecast {

// Beyond this no warning is worth showing (a season does not last so long),
// and a countdown of absurd length would not fit its place.
constexpr double HORIZON_SECONDS = 365.0 * 86400.0;

// Seconds until `stock` reaches `capacity` at `production_per_hour`: 0 when
// the store is full already; none when the production is 0 or negative,
// the capacity unknown (0 or less), a number not finite, or the moment
// beyond HORIZON_SECONDS.
std::optional<double> seconds_until_full(double stock, double production_per_hour, double capacity);

// "voll in 3:20", "voll" when full already, "" without a forecast.
QString full_text(std::optional<double> seconds);

// The moment the last of the jobs ends: the latest of `finishes` (Unix
// seconds); none when no moment is given (0 or less and non-finite ones are
// no moments).
std::optional<double> queue_empty_at(const std::vector<double>& finishes);

// "<what> leer um 14:05", with the date in front ("am 16.01. um 14:05")
// when the moment is a day or more after `now`; "" without a moment.
QString empty_text(const QString& what, std::optional<double> at, double now);

} // namespace Forecast
