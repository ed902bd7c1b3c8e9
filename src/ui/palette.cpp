/*
 * Maps resource ids to colours and derives new colours from RGB copies, leaving the argument
 * untouched.
 */
#include "ui/palette.h"

#include <algorithm>

namespace Ui {

const QHash<QString, QColor> RES_COLORS = {
    {QStringLiteral("ore"), hex(0xe2b78a)},
    {QStringLiteral("silicon"), hex(0x86d6ff)},
    {QStringLiteral("helium"), hex(0xc19bff)},
    {QStringLiteral("energy"), hex(0xffd166)},
};

QColor res_color(const QString& resource)
{
    return RES_COLORS.value(resource, TEXT);
}

// Holds a channel in 0..1 when f or a lies outside it: darkening 0.8 by f = -0.5 gives 1.2, stored
// as 1.0.
static float channel(double v)
{
    return static_cast<float>(std::clamp(v, 0.0, 1.0));
}

QColor darkened(const QColor& c, double f)
{
    QColor out = c.toRgb();
    out.setRgbF(channel(out.redF() * (1.0 - f)), channel(out.greenF() * (1.0 - f)),
                channel(out.blueF() * (1.0 - f)), out.alphaF());
    return out;
}

QColor lightened(const QColor& c, double f)
{
    QColor out = c.toRgb();
    // At f = 0.5 a channel of 0.4 becomes 0.7; at f = -0.5 it becomes 0.1.
    auto light = [f](double v) { return channel(v + (1.0 - v) * f); };
    out.setRgbF(light(out.redF()), light(out.greenF()), light(out.blueF()), out.alphaF());
    return out;
}

QColor at_alpha(const QColor& c, double a)
{
    QColor out = c.toRgb();
    out.setAlphaF(channel(a));
    return out;
}

} // namespace Ui
