#pragma once
// Ui: how the client looks. Palette, fonts, the theme of the standard widgets
// and the constructors every screen builds itself from. No instances: shared
// values and free functions for the whole run.
//
// Every size argument is in layout units of a ~720-unit-wide portrait canvas;
// `px` turns units into pixels with `scale`, which the root sets.

#include "base/format.h"
#include "base/json.h"
#include "ui/badge.h"
#include "ui/box.h"
#include "ui/button.h"
#include "ui/button_style.h"
#include "ui/dropdown.h"
#include "ui/flow_layout.h"
#include "ui/icon_button.h"
#include "ui/icon_view.h"
#include "ui/label.h"
#include "ui/palette.h"
#include "ui/panel.h"
#include "ui/progress_bar.h"
#include "ui/slider.h"
#include "ui/spin_box.h"
#include "ui/switch.h"
#include "ui/text_area.h"
#include "ui/text_field.h"

#include <QFont>
#include <QHBoxLayout>
#include <QPalette>
#include <QPixmap>
#include <QVBoxLayout>

class QScrollArea;
class QStyle;
class QSvgRenderer;

namespace Ui {

// ---- shared layout values (set by the root) ---------------------------------

inline bool wide = false;             // the window is in landscape
inline double content_width = 720.0;  // usable width of the content column, units
inline double scale = 1.0;            // pixels per layout unit

// Units to pixels, rounded to whole pixels / unrounded.
int px(double units);
double pxf(double units);

// floor(content_width / minimum), clamped to 1..4.
int columns(double minimum = 520.0);

// ---- fonts and theme ---------------------------------------------------------

inline const QString FONT_TITLE = QStringLiteral("Orbitron");
inline const QString FONT_TEXT = QStringLiteral("Exo 2");

// Registers the shipped font files with QFontDatabase (once; later calls do
// nothing). Returns false when a file could not be registered.
bool load_fonts();
// The title family (falling back to the text family for glyphs it lacks) or
// the text family, at that weight (100..900) and pixel size px(size).
QFont font(int weight = 400, bool title = false, double size = 26);

// The theme's palette and its style (a QProxyStyle over Fusion): the
// application's when the theme was applied, else one kept for the run.
QPalette theme_palette();
QStyle* theme_style();
// Applies the theme: the style always to the whole application (a widget's
// style would not reach its children); palette and default font (font(500),
// size 26) to `target`, or to the whole application when target is null.
// Call again after `scale` changed so the default font follows.
void make_theme(QWidget* target = nullptr);

// ---- boxes -------------------------------------------------------------------

// A flat box. The border applies only when border_width > 0.
Box box(const QColor& fill, double radius = 16, double margin = 16.0,
        const QColor& border = CLEAR, double border_width = 0);

// ---- constructors (each returns a new, unattached widget) ---------------------

Label* label(const QString& text, double size = 26, const QColor& colour = TEXT,
             Qt::Alignment align = Qt::AlignLeft, bool wrap = false);
Label* title(const QString& text, double size = 34, const QColor& colour = TEXT);
// Sets the label's font to the text font at `weight`, keeping its size.
QLabel* bold(QLabel* label, int weight = 700);

// Minimum height `height`, text size 26; unknown style names are "primary".
// Every press plays press_fx.
Button* button(const QString& text, const QString& style = QStringLiteral("primary"),
               double height = 76);
Button* button(const QString& text, const ButtonStyle& style, double height = 76);
IconButton* icon_button(const QString& icon_name, double size = 64,
                        const QColor& tint = WHITE);
// Scale to 0.94 in 0.06 s, back to 1.0 in 0.12 s with a slight overshoot:
// the whole widget with its children, about its centre (a PressEffect for
// the length of the effect). A new press restarts it. Does nothing for a
// null widget, one not currently shown, a window, or one that carries
// another graphics effect.
void press_fx(QWidget* widget);

// In the wide layout the radius is at most 14 and the margin at most 14.
Box panel_box(const QColor& fill = GLASS, double radius = 20, double margin = 18.0);
Panel* panel(const QColor& fill = GLASS, double radius = 20, double margin = 18.0);

QHBoxLayout* hbox(double separation = 10);
QVBoxLayout* vbox(double separation = 12);
// Empty, pointer-transparent; with expand it takes all free room both ways.
QWidget* spacer(double height = 0.0, bool expand = false);

ProgressBar* progress(double value = 0.0, const QColor& colour = ACCENT, double height = 12);
Badge* badge(const QString& text, const QColor& colour = ACCENT, double size = 18);
// The cost as icon + amount entries for "ore", "silicon", "helium" (amounts
// <= 0 skipped); an amount is BAD when `have` is non-empty and short of it.
QWidget* cost_row(const Json& cost, const Json& have = Json::object(), double size = 20);

// A widget holding an empty FlowLayout (gaps in units), taking the full width.
QWidget* flow_row(double h_gap = 12, double v_gap = 4);

// A frameless, transparent vertical scroll area (no horizontal bar) whose
// widget resizes with it.
QScrollArea* scroll_area(QWidget* content = nullptr);

// ---- icons ------------------------------------------------------------------

// The renderer of :/assets/icons/<name>.svg, or null when there is none.
// Loaded once per shipped icon; a name that is none is checked against the
// folder's list, read once, and kept nowhere.
const QSvgRenderer* icon(const QString& name);
// How many times the icon folder was read or a file loaded (tests check the
// cache with it).
int icon_lookups();
// The icon rendered at `pixels` (device pixels) and tinted (SourceIn) with
// `tint`; an invalid tint keeps the file's own colour. Null when missing.
// Cached per name, size and tint.
QPixmap icon_pixmap(const QString& name, QSize pixels, const QColor& tint = QColor());
// Paints the icon fitted into `rect` (keeping aspect), centred and tinted.
void paint_icon(QPainter& p, const QRectF& rect, const QString& name,
                const QColor& tint = QColor());
// Image view of the icon; size in units is its minimum size.
IconView* icon_rect(const QString& name, double size = 72.0);

// ---- themed standard widgets ----------------------------------------------------

// height in units; max_length 0 = unlimited.
TextField* text_field(const QString& placeholder = {}, FieldKind kind = FieldKind::Text,
                      int max_length = 0, double height = 72);
TextArea* text_area(const QString& placeholder = {}, double height = 220, int max_length = 0);
SpinBox* spin_box(int minimum, int maximum, int step = 1, int value = 0, double height = 60);
Dropdown* dropdown(const QStringList& items = {}, int current = 0, double height = 64);
Switch* toggle(bool on = false);
Slider* slider(int minimum = 0, int maximum = 100, int step = 1, int value = 0);

} // namespace Ui
