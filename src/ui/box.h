#pragma once
// A box style and the one painter that draws every panel, button state, bar
// and badge. All sizes are layout units; paint_box turns them into pixels
// with Ui::scale.

#include "ui/palette.h"

#include <QColor>
#include <QMarginsF>
#include <QRectF>

class QPainter;

namespace Ui {

struct Box {
    QColor fill = CLEAR;
    double radius = 16.0;
    // Content margins (left, top, right, bottom) in units.
    QMarginsF margin{16.0, 16.0, 16.0, 16.0};
    QColor border = CLEAR;
    double border_width = 0.0;
    QColor shadow = CLEAR;
    double shadow_size = 0.0;

    // Variants are made from a base with a few fields changed:
    // `Box hover = normal.with_fill(ACCENT);`
    Box with_fill(const QColor& c) const;
    Box with_radius(double r) const;
    Box with_margin(double all) const;
    Box with_margin(const QMarginsF& m) const;
    Box with_border(const QColor& c, double width) const;
    Box with_shadow(const QColor& c, double size) const;

    bool operator==(const Box&) const = default;
};

// Draws the box: fill and border inside `rect` (pixels), the shadow as a soft
// glow around it, outside `rect`. The border is drawn only when its width is
// above 0; the fill only when it is not fully transparent.
void paint_box(QPainter& p, const QRectF& rect, const Box& box);

// How many shadow glows were rendered (tests check the cache with it).
int shadow_renders();

// How far (pixels) a widget insets its box from its own edges so that part of
// the shadow glow fits inside the widget (a widget cannot paint outside itself).
double shadow_bleed(const Box& box);
// The widget rectangle minus the shadow bleed: where a widget draws its box.
QRectF box_rect(const QRectF& widget_rect, const Box& box);
// The box's content margins in pixels, plus the shadow bleed.
QMargins content_margins(const Box& box);

} // namespace Ui
