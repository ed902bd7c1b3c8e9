#pragma once
// The layout numbers the root derives from its size: the column and sheet
// and sheet margins and the content width.

struct LayoutSteps {
    static constexpr double MAX_COLUMN = 760.0;
    static constexpr double MAX_COLUMN_WIDE = 2000.0;
    static constexpr double MAX_SHEET_WIDE = 1000.0;
    static constexpr double WIDE_SCALE = 0.8;
    static constexpr double PORTRAIT_WIDTH = 720.0;  // the canvas a phone shows
    static constexpr double PORTRAIT_HEIGHT = 1280.0;
    static constexpr double COLUMN_MIN = 420.0;

    double pad = 0.0;          // holder inset on each side, units
    double content_width = 0.0;
    double sheet_pad = 0.0;    // overlay inset on each side, units

    // A window counts as landscape when it is more than 1.05 times as wide as high.
    static bool is_landscape(double width_px, double height_px);
    // Pixels per layout unit: the portrait canvas fitted into the window,
    // times WIDE_SCALE in landscape.
    static double scale_for(double width_px, double height_px);
    // The steps for a root `width` units wide.
    static LayoutSteps compute(double width, bool landscape);
    // What the root does for a window of that size: sets Ui's scale, wide
    // flag and content width, and returns the steps.
    static LayoutSteps apply_to_ui(double width_px, double height_px);
};
