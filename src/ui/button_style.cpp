/*
 * Builds the looks of the push buttons as constants. Each with_ method copies the style, replaces
 * one field and returns the copy, so calls chain and the style they start from stays as it was.
 * The four variants start from PRIMARY_BUTTON and inherit whatever they don't replace, such as the
 * disabled box and the font weight. A name from the caller is turned into one of these constants
 * by button_style.
 */
#include "ui/button_style.h"

namespace Ui {

ButtonStyle ButtonStyle::with_normal(const Box& b) const
{
    ButtonStyle s = *this;
    s.normal = b;
    return s;
}

ButtonStyle ButtonStyle::with_hover(const Box& b) const
{
    ButtonStyle s = *this;
    s.hover = b;
    return s;
}

ButtonStyle ButtonStyle::with_pressed(const Box& b) const
{
    ButtonStyle s = *this;
    s.pressed = b;
    return s;
}

ButtonStyle ButtonStyle::with_disabled(const Box& b) const
{
    ButtonStyle s = *this;
    s.disabled = b;
    return s;
}

ButtonStyle ButtonStyle::with_text(const QColor& c) const
{
    ButtonStyle s = *this;
    s.text = c;
    return s;
}

ButtonStyle ButtonStyle::with_font_size(double units) const
{
    ButtonStyle s = *this;
    s.font_size = units;
    return s;
}

static Box flat(const QColor& fill, double radius, double margin)
{
    Box b;
    b.fill = fill;
    b.radius = radius;
    b.margin = QMarginsF(margin, margin, margin, margin);
    return b;
}

// The theme's own button: a filled accent box with a glow.
static ButtonStyle primary()
{
    ButtonStyle s;
    s.normal = flat(darkened(ACCENT, 0.15), 14, 14)
                   .with_border(lightened(ACCENT, 0.3), 2)
                   .with_shadow(at_alpha(ACCENT, 0.35), 8);
    s.hover = s.normal.with_fill(ACCENT);
    // Derived from normal, so the border, radius and margin stay the same while the fill darkens
    // and the shadow shrinks from 8 to 2.
    s.pressed = s.normal.with_fill(darkened(ACCENT, 0.35)).with_shadow(at_alpha(ACCENT, 0.35), 2);
    s.disabled = flat(rgba(0.20, 0.24, 0.36, 0.70), 14, 14).with_border(at_alpha(WHITE, 0.08), 1);
    s.text = WHITE;
    s.text_disabled = MUTED;
    s.weight = 700;
    return s;
}

// Must stay above the other variants: constants in one source file are initialised from top to
// bottom, and the ones below copy this one while they are built.
const ButtonStyle PRIMARY_BUTTON = primary();

const ButtonStyle SECONDARY_BUTTON = [] {
    const Box normal = flat(rgba(0.08, 0.12, 0.24, 0.85), 14, 14).with_border(ACCENT, 2);
    const Box lit = normal.with_fill(rgba(0.12, 0.18, 0.34, 0.95));
    return PRIMARY_BUTTON.with_normal(normal).with_hover(lit).with_pressed(lit).with_text(
        lightened(ACCENT, 0.3));
}();

// The three boxes share radius and margin, so only the white fill changes between states, from
// 0.04 to 0.10 to 0.14 alpha.
const ButtonStyle GHOST_BUTTON = [] {
    return PRIMARY_BUTTON.with_normal(flat(at_alpha(WHITE, 0.04), 12, 10))
        .with_hover(flat(at_alpha(WHITE, 0.10), 12, 10))
        .with_pressed(flat(at_alpha(WHITE, 0.14), 12, 10))
        .with_text(TEXT);
}();

// Hover uses the normal box, and pressed and disabled remain those of the primary style.
const ButtonStyle GOOD_BUTTON = [] {
    const Box b = flat(hex(0x1f9e6e), 14, 14).with_border(GOOD, 2).with_shadow(at_alpha(GOOD, 0.3), 8);
    return PRIMARY_BUTTON.with_normal(b).with_hover(b);
}();

const ButtonStyle DANGER_BUTTON = [] {
    const Box b = flat(hex(0xb8323a), 14, 14)
                      .with_border(lightened(BAD, 0.2), 2)
                      .with_shadow(at_alpha(BAD, 0.3), 8);
    return PRIMARY_BUTTON.with_normal(b).with_hover(b);
}();

// The match is exact and case-sensitive, so "Good" gives the primary style. The reference stays
// valid for the whole run because it points to a constant.
const ButtonStyle& button_style(const QString& name)
{
    if (name == QLatin1String("secondary"))
        return SECONDARY_BUTTON;
    if (name == QLatin1String("ghost"))
        return GHOST_BUTTON;
    if (name == QLatin1String("good"))
        return GOOD_BUTTON;
    if (name == QLatin1String("danger"))
        return DANGER_BUTTON;
    return PRIMARY_BUTTON;
}

} // namespace Ui
