/*
 * Turns a window's pixel size into a scale and margins in layout units, which apply_to_ui also
 * stores in Ui's shared state.
 */
#include "app/layout_steps.h"

#include "ui/ui.h"

#include <algorithm>

bool LayoutSteps::is_landscape(double width_px, double height_px)
{
    return width_px > 1.05 * height_px;
}

double LayoutSteps::scale_for(double width_px, double height_px)
{
    if (width_px <= 0 || height_px <= 0)
        return 1.0;
    const double fit = std::min(width_px / PORTRAIT_WIDTH, height_px / PORTRAIT_HEIGHT);
    // 1920 by 1080 fits at 0.84375, times 0.8 gives 0.675. The floor keeps the divisor in
    // apply_to_ui above zero.
    return std::max(0.05, fit) * (is_landscape(width_px, height_px) ? WIDE_SCALE : 1.0);
}

LayoutSteps LayoutSteps::compute(double width, bool landscape)
{
    LayoutSteps s;
    s.pad = std::max(0.0, (width - (landscape ? MAX_COLUMN_WIDE : MAX_COLUMN)) / 2.0);
    // In landscape, 2844 units leave a pad of 422 and 1972 for content.
    s.content_width = width - 2.0 * s.pad - 28.0;
    s.sheet_pad = std::max(0.0, (width - (landscape ? MAX_SHEET_WIDE : MAX_COLUMN)) / 2.0);
    return s;
}

LayoutSteps LayoutSteps::apply_to_ui(double width_px, double height_px)
{
    const bool landscape = is_landscape(width_px, height_px);
    Ui::scale = scale_for(width_px, height_px);
    Ui::wide = landscape;
    const LayoutSteps steps = compute(width_px / Ui::scale, landscape);
    Ui::content_width = steps.content_width;
    return steps;
}
