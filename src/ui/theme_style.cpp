/*
 * Restyles Qt's standard controls on top of the Fusion style. The sub-control rectangles computed
 * here are the shared geometry: the painting code asks for them to place arrows, grabbers and
 * knobs, and Qt's hit test uses the same ones, so what is drawn is also what reacts to a press.
 * Sizes go through the layout unit scale at each call. Controls, metrics and hints that are not
 * handled here fall through to the base style.
 */
#include "ui/theme_style.h"

#include "ui/ui.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QSlider>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

namespace Ui {

namespace {

// These are the same values that the text field and text area use for their own boxes, so a change
// here has to be made there too or the controls stop matching.
Box field_box(bool focused)
{
    return box(rgba(0.04, 0.06, 0.14, 0.90), 12, 16, focused ? ACCENT : BORDER, 2);
}

// Width of the arrow column of spinners and drop-downs, in units.
constexpr double ARROW_COLUMN = 48;

} // namespace

// QProxyStyle takes ownership of the Fusion style passed to it. The knob images are made once, and
// their order must match the state numbers that the slider painting picks.
ThemeStyle::ThemeStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion")))
{
    _knobs[0] = slider_knob(WHITE);
    _knobs[1] = slider_knob(lightened(WARN, 0.6));
    _knobs[2] = slider_knob(MUTED);
}

QImage ThemeStyle::_knob(int state) const
{
    // Clamping sends an out-of-range state to the nearest image instead of reading past the array.
    return _knobs[std::clamp(state, 0, 2)];
}

int ThemeStyle::pixelMetric(PixelMetric metric, const QStyleOption* option,
                            const QWidget* widget) const
{
    switch (metric) {
    case PM_TextCursorWidth:
        // Our text field paints its own caret in the accent colour.
        return qobject_cast<const TextField*>(widget) ? 0 : std::max(2, px(2));
    case PM_ScrollBarExtent:
        return std::max(4, px(8));
    // subControlRect uses the same 40 units as its lower limit for the grabber; keep the two
    // equal.
    case PM_ScrollBarSliderMin:
        return px(40);
    // The knob size in subControlRect is also 44 units, but there it shrinks to fit a lower
    // slider.
    case PM_SliderLength:
    case PM_SliderThickness:
    case PM_SliderControlThickness:
        return px(44);
    // Layouts get no outer margin by default, so one that needs space at its edges must set it
    // itself.
    case PM_LayoutLeftMargin:
    case PM_LayoutTopMargin:
    case PM_LayoutRightMargin:
    case PM_LayoutBottomMargin:
        return 0;
    case PM_LayoutHorizontalSpacing:
        return px(10);
    case PM_LayoutVerticalSpacing:
        return px(12);
    case PM_DefaultFrameWidth:
    case PM_SpinBoxFrameWidth:
    case PM_ComboBoxFrameWidth:
        return std::max(1, px(2));
    // A zero shift keeps a button's label still while it is pressed; only the box changes.
    case PM_ButtonShiftHorizontal:
    case PM_ButtonShiftVertical:
        return 0;
    default:
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
}

int ThemeStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                          QStyleHintReturn* data) const
{
    switch (hint) {
    case SH_Slider_AbsoluteSetButtons:
        // A press on the track jumps there, as a finger expects.
        return Qt::LeftButton;
    case SH_Slider_PageSetButtons:
        return Qt::MiddleButton;
    // Zero makes the list open as a drop-down instead of a menu laid over the current item.
    case SH_ComboBox_Popup:
        return 0;
    case SH_UnderlineShortcut:
        return 0;
    case SH_LineEdit_PasswordCharacter:
        return 0x2022;
    case SH_ScrollBar_Transient:
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
}

void ThemeStyle::_draw_field(QPainter* p, const QRect& r, bool focused, bool enabled) const
{
    // The box is a local copy, so dimming the fill of a disabled field affects this one paint; the
    // border keeps its colour.
    Box b = field_box(focused);
    if (!enabled)
        b.fill = at_alpha(b.fill, 0.5);
    paint_box(*p, r, b);
}

void ThemeStyle::_draw_chevron(QPainter* p, const QRectF& r, bool up, const QColor& c) const
{
    // The arrow is sized from the shorter side, so it fits both the flat halves of a spinner and
    // the tall column of a drop-down. In a 48 by 30 area it is 12.6 wide and 6.3 high, centred on
    // the middle.
    const double w = std::min(r.width(), r.height()) * 0.42;
    const double h = w * 0.5;
    const QPointF m = r.center();
    QPainterPath path;
    if (up) {
        path.moveTo(m.x() - w / 2, m.y() + h / 2);
        path.lineTo(m.x(), m.y() - h / 2);
        path.lineTo(m.x() + w / 2, m.y() + h / 2);
    } else {
        path.moveTo(m.x() - w / 2, m.y() - h / 2);
        path.lineTo(m.x(), m.y() + h / 2);
        path.lineTo(m.x() + w / 2, m.y() - h / 2);
    }
    // The caller goes on using this painter, so the pen, brush and render hint must not leak out.
    p->save();
    p->setRenderHint(QPainter::Antialiasing, true);
    QPen pen(c, std::max(1.5, pxf(3)));
    pen.setCapStyle(Qt::RoundCap);
    pen.setJoinStyle(Qt::RoundJoin);
    p->setPen(pen);
    p->setBrush(Qt::NoBrush);
    p->drawPath(path);
    p->restore();
}

void ThemeStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option,
                               QPainter* painter, const QWidget* widget) const
{
    switch (element) {
    case PE_FrameFocusRect:
        return;  // no focus ring
    case PE_FrameLineEdit:
        return;  // part of the panel below
    case PE_PanelLineEdit: {
        // The edit inside a spinner or drop-down is drawn with its parent.
        if (widget && (qobject_cast<const QAbstractSpinBox*>(widget->parentWidget()) ||
                       qobject_cast<const QComboBox*>(widget->parentWidget())))
            return;
        const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
        // A line width of 0 means the edit has its frame switched off, as TextField does because
        // it paints its own box; drawing here as well would double it.
        if (frame && frame->lineWidth > 0)
            _draw_field(painter, option->rect, option->state & State_HasFocus,
                        option->state & State_Enabled);
        return;
    }
    case PE_PanelButtonCommand: {
        // Plain push buttons get the primary look; ours paint themselves.
        const Box* b = &PRIMARY_BUTTON.normal;
        // The order decides which look wins when several states apply: disabled first, then
        // pressed or checked, then hover.
        if (!(option->state & State_Enabled))
            b = &PRIMARY_BUTTON.disabled;
        else if (option->state & (State_Sunken | State_On))
            b = &PRIMARY_BUTTON.pressed;
        else if (option->state & State_MouseOver)
            b = &PRIMARY_BUTTON.hover;
        paint_box(*painter, box_rect(option->rect, *b), *b);
        return;
    }
    default:
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
}

void ThemeStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                    QPainter* painter, const QWidget* widget) const
{
    // A case that returns has painted the whole control. One that breaks, for example on an option
    // of the wrong type or a vertical slider, leaves the work to the base style at the end.
    switch (control) {
    case CC_SpinBox: {
        const auto* spin = qstyleoption_cast<const QStyleOptionSpinBox*>(option);
        if (!spin)
            break;
        _draw_field(painter, option->rect, option->state & State_HasFocus,
                    option->state & State_Enabled);
        if (spin->buttonSymbols == QAbstractSpinBox::NoButtons)
            return;
        const QRect up = subControlRect(control, option, SC_SpinBoxUp, widget);
        const QRect down = subControlRect(control, option, SC_SpinBoxDown, widget);
        const bool enabled = option->state & State_Enabled;
        // An arrow is also greyed when the spinner is enabled but cannot step that way, such as
        // the up arrow at the maximum.
        _draw_chevron(painter, up, true,
                      enabled && (spin->stepEnabled & QAbstractSpinBox::StepUpEnabled) ? TEXT
                                                                                      : at_alpha(MUTED, 0.5));
        _draw_chevron(painter, down, false,
                      enabled && (spin->stepEnabled & QAbstractSpinBox::StepDownEnabled) ? TEXT
                                                                                        : at_alpha(MUTED, 0.5));
        return;
    }
    case CC_ComboBox: {
        _draw_field(painter, option->rect, option->state & State_HasFocus,
                    option->state & State_Enabled);
        const QRect arrow = subControlRect(control, option, SC_ComboBoxArrow, widget);
        _draw_chevron(painter, arrow, false, option->state & State_Enabled ? ACCENT : MUTED);
        return;
    }
    case CC_ScrollBar: {
        // Only the grabber; the track is not drawn.
        const QRect r = subControlRect(control, option, SC_ScrollBarSlider, widget);
        if (r.isValid() && !r.isEmpty()) {
            const auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(option);
            // With nothing to scroll the grabber would fill the whole bar, so it is left out.
            if (sb && sb->maximum > sb->minimum)
                paint_box(*painter, r, box(at_alpha(WHITE, 0.18), 4, 0));
        }
        return;
    }
    case CC_Slider: {
        const auto* sl = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!sl || sl->orientation != Qt::Horizontal)
            break;
        const QRect groove = subControlRect(control, option, SC_SliderGroove, widget);
        const QRect handle = subControlRect(control, option, SC_SliderHandle, widget);
        const double thickness = pxf(14);
        // QRect::center() rounds down to a whole pixel, and the added 0.5 moves to the middle of
        // that pixel. For a groove 45 high starting at 0 the centre is 22, so a track 14 thick
        // runs from 15.5 to 29.5.
        const QRectF track(groove.left(), groove.center().y() + 0.5 - thickness / 2.0,
                           groove.width(), thickness);
        paint_box(*painter, track, box(at_alpha(BLACK, 0.5), 8, 0, at_alpha(WHITE, 0.08), 1));
        // The filled part ends under the middle of the knob, which is painted last and hides the
        // edge. The test avoids a rectangle with no width.
        const double knob_centre = QRectF(handle).center().x();
        if (knob_centre > track.left()) {
            QRectF filled = track;
            filled.setRight(knob_centre);
            paint_box(*painter, filled, box(at_alpha(WARN, 0.85), 8, 0));
        }
        int state = 0;
        // Disabled is tested first so that hover or focus cannot highlight a slider that does not
        // respond.
        if (!(option->state & State_Enabled))
            state = 2;
        else if ((option->state & (State_MouseOver | State_Sunken | State_HasFocus)) ||
                 (option->activeSubControls & SC_SliderHandle))
            state = 1;
        painter->save();
        // The prepared image is scaled to the handle's current size, so smoothing is needed for a
        // clean edge.
        painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter->drawImage(QRectF(handle), _knob(state));
        painter->restore();
        return;
    }
    default:
        break;
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

QRect ThemeStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option,
                                 SubControl sub, const QWidget* widget) const
{
    const QRect r = option->rect;
    switch (control) {
    case CC_SpinBox: {
        // The arrow column takes at most a third of the width: 48 of 300, but 30 of 90.
        // QRect::right() is left + width - 1, hence the + 1 below: at width 300 the column starts
        // at 299 - 48 + 1 = 252, just where the edit field ends.
        const int col = std::min(px(ARROW_COLUMN), r.width() / 3);
        const int border = std::max(1, px(2));
        switch (sub) {
        case SC_SpinBoxFrame:
            return r;
        case SC_SpinBoxEditField:
            return QRect(r.left() + px(12), r.top() + border, r.width() - col - px(12),
                         r.height() - 2 * border);
        case SC_SpinBoxUp:
            return QRect(r.right() - col + 1, r.top(), col, r.height() / 2);
        case SC_SpinBoxDown:
            // The lower half takes the odd pixel, so a height of 45 splits into 22 and 23 with no
            // gap between the arrows.
            return QRect(r.right() - col + 1, r.top() + r.height() / 2, col,
                         r.height() - r.height() / 2);
        default:
            break;
        }
        break;
    }
    case CC_ComboBox: {
        const int col = std::min(px(ARROW_COLUMN), r.width() / 3);
        switch (sub) {
        case SC_ComboBoxFrame:
        case SC_ComboBoxListBoxPopup:
            return r;
        case SC_ComboBoxEditField:
            return QRect(r.left() + px(16), r.top(), r.width() - col - px(16), r.height());
        case SC_ComboBoxArrow:
            return QRect(r.right() - col + 1, r.top(), col, r.height());
        default:
            break;
        }
        break;
    }
    case CC_ScrollBar: {
        const auto* sb = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!sb)
            break;
        const bool horizontal = sb->orientation == Qt::Horizontal;
        const int len = horizontal ? r.width() : r.height();
        // 64-bit arithmetic keeps both this difference and the product below from overflowing on
        // large ranges.
        const qint64 range = qint64(sb->maximum) - sb->minimum;
        int slider_len = len;
        if (range > 0) {
            // The grabber's share of the bar is the page's share of the content. With length 200,
            // page 100 and range 300 it is 200 * 100 / 400 = 50; a range of 1900 gives 10, which
            // is raised to the minimum. The inner std::min keeps the lower limit from exceeding
            // the length on very short bars, as std::clamp requires.
            slider_len = static_cast<int>(qint64(len) * sb->pageStep / (range + sb->pageStep));
            slider_len = std::clamp(slider_len, std::min(len, px(40)), len);
        }
        // The grabber travels only the length it does not fill. In the example above that is 150,
        // so position 150 of 300 puts it at 75.
        const int pos = range > 0 ? sliderPositionFromValue(sb->minimum, sb->maximum,
                                                            sb->sliderPosition, len - slider_len,
                                                            sb->upsideDown)
                                  : 0;
        // Maps a stretch along the bar to a rectangle, so the cases below need not care about the
        // orientation.
        auto span = [&](int from, int length) {
            return horizontal ? QRect(r.left() + from, r.top(), length, r.height())
                              : QRect(r.left(), r.top() + from, r.width(), length);
        };
        switch (sub) {
        case SC_ScrollBarSlider:
            return span(pos, slider_len);
        case SC_ScrollBarGroove:
            return r;
        // The page areas are what is left on either side of the grabber. For a grabber at 75 with
        // length 50 they are 0 to 75 and 125 to 200, and they still take presses though no track
        // is drawn.
        case SC_ScrollBarSubPage:
            return span(0, pos);
        case SC_ScrollBarAddPage:
            return span(pos + slider_len, len - pos - slider_len);
        case SC_ScrollBarAddLine:
        case SC_ScrollBarSubLine:
        case SC_ScrollBarFirst:
        case SC_ScrollBarLast:
            // Empty rectangles remove the line buttons, leaving the whole length to the grabber
            // and page areas.
            return QRect();
        default:
            break;
        }
        break;
    }
    case CC_Slider: {
        const auto* sl = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (!sl || sl->orientation != Qt::Horizontal)
            break;
        // The knob is square and never taller than the control, with at least one pixel so that it
        // does not vanish.
        const int knob = std::min(px(44), std::max(1, r.height()));
        switch (sub) {
        case SC_SliderGroove:
            return r;
        case SC_SliderHandle: {
            // Travel is the width less the knob, which keeps the knob inside at both ends. In a
            // 300 by 30 slider the knob is 30, so value 50 of 0 to 100 gives x = 135 and a centre
            // at 150.
            const int x = sliderPositionFromValue(sl->minimum, sl->maximum, sl->sliderPosition,
                                                  r.width() - knob, sl->upsideDown);
            return QRect(r.left() + x, r.top() + (r.height() - knob) / 2, knob, knob);
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
    return QProxyStyle::subControlRect(control, option, sub, widget);
}

QStyle::SubControl ThemeStyle::hitTestComplexControl(ComplexControl control,
                                                     const QStyleOptionComplex* option,
                                                     const QPoint& pos, const QWidget* widget) const
{
    // The base hit test asks proxy()->subControlRect, i.e. the rectangles above.
    return QProxyStyle::hitTestComplexControl(control, option, pos, widget);
}

void ThemeStyle::polish(QWidget* widget)
{
    QProxyStyle::polish(widget);
    // Qt repaints a widget when the pointer enters or leaves only if this attribute is set; the
    // slider knob needs that to switch its highlight on and off.
    if (qobject_cast<QSlider*>(widget) || qobject_cast<QScrollBar*>(widget))
        widget->setAttribute(Qt::WA_Hover, true);
}

} // namespace Ui
