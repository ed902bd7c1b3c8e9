#pragma once
// Looks of a push button, one box per state. Variants are constants made from
// a base with a few fields changed (see button_style.cpp).

#include "ui/box.h"

#include <QString>

namespace Ui {

struct ButtonStyle {
    Box normal;
    Box hover;
    Box pressed;   // also the look of a checked toggle button
    Box disabled;
    QColor text = WHITE;
    QColor text_disabled = MUTED;
    int weight = 700;       // font weight of the text
    double font_size = 26;  // units

    ButtonStyle with_normal(const Box& b) const;
    ButtonStyle with_hover(const Box& b) const;
    ButtonStyle with_pressed(const Box& b) const;
    ButtonStyle with_disabled(const Box& b) const;
    ButtonStyle with_text(const QColor& c) const;
    ButtonStyle with_font_size(double units) const;

    bool operator==(const ButtonStyle&) const = default;
};

extern const ButtonStyle PRIMARY_BUTTON;
extern const ButtonStyle SECONDARY_BUTTON;
extern const ButtonStyle GHOST_BUTTON;
extern const ButtonStyle GOOD_BUTTON;
extern const ButtonStyle DANGER_BUTTON;

// "primary", "secondary", "ghost", "good", "danger"; any other name is primary.
const ButtonStyle& button_style(const QString& name);

} // namespace Ui
