#include "game/forecast.h"

#include "base/format.h"

#include <cmath>

namespace Forecast {

std::optional<double> seconds_until_full(double stock, double production_per_hour, double capacity)
{
    if (!std::isfinite(stock) || !std::isfinite(production_per_hour) || !std::isfinite(capacity))
        return std::nullopt;
    if (capacity <= 0.0)
        return std::nullopt;
    // The store counts as full the way the stock is counted forward: a stock
    // at or above its cap stays where it is.
    if (stock >= capacity)
        return 0.0;
    if (production_per_hour <= 0.0)
        return std::nullopt;
    const double seconds = (capacity - stock) / production_per_hour * 3600.0;
    if (!std::isfinite(seconds) || seconds > HORIZON_SECONDS)
        return std::nullopt;
    return seconds;
}

QString full_text(std::optional<double> seconds)
{
    if (!seconds)
        return {};
    if (*seconds <= 0.0)
        return QStringLiteral("voll");
    return QStringLiteral("voll in %1").arg(Ui::format_duration(*seconds));
}

std::optional<double> queue_empty_at(const std::vector<double>& finishes)
{
    std::optional<double> last;
    for (const double at : finishes)
        if (std::isfinite(at) && at > 0.0 && (!last || at > *last))
            last = at;
    return last;
}

QString empty_text(const QString& what, std::optional<double> at, double now)
{
    if (!at)
        return {};
    const QString time = Ui::clock(*at);
    if (*at - now < 86400.0)
        return QStringLiteral("%1 leer um %2").arg(what, time);
    // date_time gives "DD.MM. HH:MM"; the day part alone goes in front.
    return QStringLiteral("%1 leer am %2 um %3").arg(what, Ui::date_time(*at).left(6), time);
}

} // namespace Forecast
