/*
 * Measures and paints a button made of a styled box, an optional icon and a text that can be shown
 * whole, cut with an ellipsis or wrapped. Setters store the new value and ask for a new layout and
 * a repaint; the size methods and paintEvent then work from the same fields. Both sides take the
 * text from shown_text() and reckon icon, gap and margins alike, so a change to one side's sums
 * must be made in the other, or text is cut or the height is wrong.
 */
#include "ui/button.h"

#include "ui/accessible.h"
#include "ui/ui.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace Ui {

Button::Button(const QString& text, const ButtonStyle& style, QWidget* parent)
    : QAbstractButton(parent), _style(style), _font_size(style.font_size)
{
    set_text(text);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover, true);
    _apply_font();
    // click() emits pressed as well, so Enter through press_on_enter shows the same effect as the
    // pointer.
    connect(this, &QAbstractButton::pressed, this, [this] { press_fx(this); });
}

void Button::set_text(const QString& text)
{
    if (text != this->text())
        setText(text);
    _name();
}

// The visible text wins over the icon's meaning. This runs on each set_text and set_icon, so a
// different name given from outside is overwritten by the next of those calls.
void Button::_name()
{
    const QString name = text().isEmpty() ? icon_meaning(_icon) : text();
    if (accessibleName() != name)
        setAccessibleName(name);
}

// Takes the font size from the style too: a size from set_font_size is lost here and has to be set
// again afterwards.
void Button::set_button_style(const ButtonStyle& style)
{
    _style = style;
    _font_size = style.font_size;
    _apply_font();
    updateGeometry();
    update();
}

void Button::set_fit(Fit fit)
{
    if (fit == _fit)
        return;
    _fit = fit;
    QSizePolicy policy = sizePolicy();
    // Keeps the policy's flag in step with hasHeightForWidth(), so the layout asks for a height by
    // width just while the text may wrap.
    policy.setHeightForWidth(fit == Fit::Wrap);
    setSizePolicy(policy);
    updateGeometry();
    update();
}

void Button::set_font_size(double units)
{
    _font_size = units;
    _apply_font();
    updateGeometry();
    update();
}

void Button::set_icon(const QString& name, double size, const QColor& tint)
{
    _icon = name;
    _icon_size = size;
    _icon_tint = tint;
    _name();
    updateGeometry();
    update();
}

void Button::_apply_font()
{
    setFont(Ui::font(_style.weight, false, _font_size));
}

// Cuts the text once and keeps the result until the text changes. Comparing size and data pointer
// first avoids a full comparison on most calls; `_source` shares the buffer and keeps it alive, so
// an equal pointer with an equal size means the same text.
QString Button::shown_text() const
{
    const QString t = text();
    if (t.size() != _source.size() || (t.constData() != _source.constData() && t != _source)) {
        _source = t;
        _shown = cut_text(t, Label::MAX_LINE);
    }
    return _shown;
}

// The order decides: disabled beats everything, and a checked button keeps the pressed box even
// under the pointer.
const Box& Button::current_box() const
{
    if (!isEnabled())
        return _style.disabled;
    if (isDown() || isChecked())
        return _style.pressed;
    if (underMouse())
        return _style.hover;
    return _style.normal;
}

// Every style insets its box by the same amount, the room the glow of the
// theme's button needs, so buttons of different styles line up.
static double glow_inset()
{
    return std::round(pxf(4));
}

static QMargins text_margins(const Box& b)
{
    const int inset = static_cast<int>(glow_inset());
    return QMargins(px(b.margin.left()) + inset, px(b.margin.top()) + inset,
                    px(b.margin.right()) + inset, px(b.margin.bottom()) + inset);
}

namespace {

// The text broken into lines `room` pixels wide, at word boundaries where a
// word fits a line, centred; the lines' height.
double wrap_lines(QTextLayout& layout, int room)
{
    QTextOption option(Qt::AlignHCenter);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    double y = 0;
    // createLine() gives an invalid line once the text is used up. Each line starts where the one
    // before ended, so `y` finishes as the total height.
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        // _text_room can return 0 for a very narrow button; the line still gets a positive width.
        line.setLineWidth(std::max(1, room));
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    layout.endLayout();
    return y;
}

} // namespace

// Pixels left for text in a button of this width. With 200 wide, 20 of margin on each side, a 24
// pixel icon and a gap of 10, 126 remain. The normal box is used whatever the state, so hovering
// or pressing does not change the size.
int Button::_text_room(int width) const
{
    const QMargins m = text_margins(_style.normal);
    const int icon_px = _icon.isEmpty() ? 0 : px(_icon_size);
    const int gap = (!_icon.isEmpty() && !text().isEmpty()) ? px(10) : 0;
    return std::max(0, width - m.left() - m.right() - icon_px - gap);
}

int Button::_wrapped_height(int room) const
{
    QTextLayout layout(shown_text(), font());
    return static_cast<int>(std::ceil(wrap_lines(layout, room)));
}

bool Button::hasHeightForWidth() const { return _fit == Fit::Wrap; }

int Button::heightForWidth(int width) const
{
    if (_fit != Fit::Wrap)
        return QAbstractButton::heightForWidth(width);
    const QMargins m = text_margins(_style.normal);
    const int inset = static_cast<int>(glow_inset());
    int h = shown_text().isEmpty() ? 0 : _wrapped_height(_text_room(width));
    if (!_icon.isEmpty())
        h = std::max(h, px(_icon_size));
    // text_margins includes the glow inset, which is taken off again at top and bottom. With text
    // 30 high, box margins of 15 and an inset of 4 this is 30 + 19 + 19 - 8 = 60.
    return std::max(minimumHeight(), h + m.top() + m.bottom() - 2 * inset);
}

QSize Button::sizeHint() const
{
    const QFontMetricsF fm(font());
    const QMargins m = text_margins(_style.normal);
    const QString shown = shown_text();
    // The spare pixel absorbs rounding: paintEvent truncates the inner width and measures in whole
    // pixels, and without it a button at its hint could show an ellipsis.
    int w = shown.isEmpty() ? 0 : static_cast<int>(std::ceil(fm.horizontalAdvance(shown))) + 1;
    int h = static_cast<int>(std::ceil(fm.height()));
    if (!_icon.isEmpty()) {
        const int icon_px = px(_icon_size);
        w += icon_px + (shown.isEmpty() ? 0 : px(10));
        h = std::max(h, icon_px);
    }
    // The glow inset counts only sideways: a box style's margins alone set
    // the content height, so a button asked for 60 units stays 60.
    const int inset = static_cast<int>(glow_inset());
    return QSize(w + m.left() + m.right(),
                 std::max(minimumHeight(), h + m.top() + m.bottom() - 2 * inset));
}

// How far a layout may shrink the button: not at all for Whole, to the widest word for Wrap, else
// to the ellipsis. The icon always keeps its full width.
QSize Button::minimumSizeHint() const
{
    if (_fit == Fit::Whole)
        return sizeHint();
    const QMargins m = text_margins(_style.normal);
    const QFontMetrics fm(font());
    int w = m.left() + m.right();
    if (!text().isEmpty() && _fit == Fit::Wrap) {
        // The widest word on a line of its own.
        int widest = 0;
        for (const QString& word : shown_text().split(QLatin1Char(' '), Qt::SkipEmptyParts))
            widest = std::max(widest, fm.horizontalAdvance(word));
        w += widest + 1;
    } else if (!text().isEmpty()) {
        w += fm.horizontalAdvance(QStringLiteral("…"));
    }
    if (!_icon.isEmpty())
        w += px(_icon_size) + (text().isEmpty() ? 0 : px(10));
    // The height of a single line; what wrapped text needs comes from heightForWidth.
    return QSize(w, sizeHint().height());
}

// current_box() reads underMouse(), so entering and leaving each need a repaint to switch the
// hover box.
void Button::enterEvent(QEnterEvent* e)
{
    QAbstractButton::enterEvent(e);
    update();
}

void Button::leaveEvent(QEvent* e)
{
    QAbstractButton::leaveEvent(e);
    update();
}

void Button::keyPressEvent(QKeyEvent* e)
{
    if (!press_on_enter(this, e))
        QAbstractButton::keyPressEvent(e);
}

void Button::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setRenderHint(QPainter::TextAntialiasing, true);
    const Box& b = current_box();
    const double inset = glow_inset();
    const QRectF outer = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
    paint_box(p, outer, b);
    // The ring goes on the widget's full rect, one inset outside the box. Its radius grows by the
    // same inset, so its corners stay parallel to the box's.
    if (shows_focus_ring(this))
        paint_focus_ring(p, outer.adjusted(-inset, -inset, inset, inset), pxf(b.radius) + inset);

    // Only the side margins are removed; text and icon are centred on the full height of the box.
    const QRectF inner = outer.marginsRemoved(
        QMarginsF(pxf(b.margin.left()), 0, pxf(b.margin.right()), 0));
    const QColor text_colour = isEnabled() ? _style.text : _style.text_disabled;
    const QFontMetrics fm(font());
    const int icon_px = _icon.isEmpty() ? 0 : px(_icon_size);
    const int gap = (!_icon.isEmpty() && !text().isEmpty()) ? px(10) : 0;
    const int room = std::max(0, static_cast<int>(inner.width()) - icon_px - gap);
    // Wrapping starts only when one line is too wide. A Wrap button whose text fits goes on to the
    // single-line path below.
    if (_fit == Fit::Wrap && fm.horizontalAdvance(shown_text()) > room) {
        _paint_wrapped(p, outer, inner, room, text_colour);
        return;
    }
    const QString shown = fm.elidedText(shown_text(), Qt::ElideRight, room);
    const double content_w = icon_px + gap + (shown.isEmpty() ? 0 : fm.horizontalAdvance(shown));
    // Icon, gap and text are centred as one group. In an inner width of 200 starting at 0, 24 + 10
    // + 66 = 100 starts at 50, and the text follows at 84.
    double x = inner.center().x() - content_w / 2.0;
    if (icon_px > 0) {
        // An invalid tint means the icon follows the text colour. A disabled button ignores the
        // tint altogether.
        const QColor tint = _icon_tint.isValid() ? _icon_tint : text_colour;
        const QRectF icon_r(x, inner.center().y() - icon_px / 2.0, icon_px, icon_px);
        paint_icon(p, icon_r, _icon, isEnabled() ? tint : _style.text_disabled);
        x += icon_px + gap;
    }
    if (!shown.isEmpty()) {
        p.setFont(font());
        p.setPen(text_colour);
        p.drawText(QRectF(x, outer.top(), inner.right() - x, outer.height()),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
    }
}

// The lines centred as a block beside the icon, the block centred in the box.
void Button::_paint_wrapped(QPainter& p, const QRectF& outer, const QRectF& inner, int room,
                            const QColor& text_colour)
{
    QTextLayout layout(shown_text(), font());
    const double h = wrap_lines(layout, room);
    double block_w = 0;
    // naturalTextWidth is the width of the text itself, while each line was set to `room`. With a
    // room of 200 and a widest line of 120, that line begins 40 in, so the layout is drawn 40
    // further left to put it right beside the icon.
    for (int i = 0; i < layout.lineCount(); ++i)
        block_w = std::max(block_w, layout.lineAt(i).naturalTextWidth());
    const int icon_px = _icon.isEmpty() ? 0 : px(_icon_size);
    // Needs no test for text: this is reached only when the text is wider than `room`, so it is
    // not empty.
    const int gap = icon_px > 0 ? px(10) : 0;
    double x = inner.center().x() - (icon_px + gap + block_w) / 2.0;
    if (icon_px > 0) {
        const QColor tint = _icon_tint.isValid() ? _icon_tint : text_colour;
        paint_icon(p, QRectF(x, inner.center().y() - icon_px / 2.0, icon_px, icon_px), _icon,
                   isEnabled() ? tint : _style.text_disabled);
        x += icon_px + gap;
    }
    p.setPen(text_colour);
    // The lines are laid out centred in `room`; the block starts where its widest line does.
    layout.draw(&p, QPointF(x - (room - block_w) / 2.0, outer.center().y() - h / 2.0));
}

} // namespace Ui
