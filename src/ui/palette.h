#pragma once
// The client's colours and the colour arithmetic every screen uses.

#include <QColor>
#include <QHash>
#include <QString>

namespace Ui {

// A colour from red, green, blue and alpha in 0..1, kept at 16 bits a channel
// so that values like 0.78 survive without rounding to 8 bits.
constexpr QColor rgba(double r, double g, double b, double a = 1.0)
{
    return QColor(QColor::Rgb, static_cast<ushort>(a * 65535.0 + 0.5),
                  static_cast<ushort>(r * 65535.0 + 0.5), static_cast<ushort>(g * 65535.0 + 0.5),
                  static_cast<ushort>(b * 65535.0 + 0.5));
}

// An opaque colour from 0xRRGGBB.
constexpr QColor hex(unsigned rgb)
{
    return QColor(static_cast<int>((rgb >> 16) & 0xff), static_cast<int>((rgb >> 8) & 0xff),
                  static_cast<int>(rgb & 0xff));
}

constexpr QColor BG = hex(0x070b1a);
constexpr QColor GLASS = rgba(0.07, 0.10, 0.20, 0.78);
constexpr QColor GLASS_LIGHT = rgba(0.12, 0.16, 0.30, 0.85);
constexpr QColor BORDER = rgba(0.36, 0.50, 0.85, 0.35);
constexpr QColor ACCENT = hex(0x5b9dff);
constexpr QColor ACCENT2 = hex(0x8a6bff);
constexpr QColor TEXT = hex(0xe6edff);
constexpr QColor MUTED = hex(0x8f9cc4);
constexpr QColor BAD = hex(0xff6b6b);
constexpr QColor GOOD = hex(0x5ee6a8);
constexpr QColor WARN = hex(0xffd166);
constexpr QColor WHITE = rgba(1.0, 1.0, 1.0, 1.0);
constexpr QColor BLACK = rgba(0.0, 0.0, 0.0, 1.0);
constexpr QColor CLEAR = rgba(0.0, 0.0, 0.0, 0.0);

// "ore", "silicon", "helium", "energy" → their colour.
extern const QHash<QString, QColor> RES_COLORS;
// The resource's colour, TEXT for an unknown id.
QColor res_color(const QString& resource);

// Each of red, green and blue multiplied by (1 - f); alpha unchanged.
QColor darkened(const QColor& c, double f);
// Each of red, green and blue replaced by v + (1 - v) * f; alpha unchanged.
// A negative f moves the channels away from white by the same formula.
QColor lightened(const QColor& c, double f);
// c with its alpha replaced by a (0..1).
QColor at_alpha(const QColor& c, double a);

} // namespace Ui
