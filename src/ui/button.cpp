#include "ui/button.h"

#include "ui/accessible.h"
#include "ui/ui.h"

#include <QEnterEvent>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>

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
    connect(this, &QAbstractButton::pressed, this, [this] { press_fx(this); });
}

void Button::set_text(const QString& text)
{
    if (text != this->text())
        setText(text);
    _name();
}

void Button::_name()
{
    const QString name = text().isEmpty() ? icon_meaning(_icon) : text();
    if (accessibleName() != name)
        setAccessibleName(name);
}

void Button::set_button_style(const ButtonStyle& style)
{
    _style = style;
    _font_size = style.font_size;
    _apply_font();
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

QString Button::shown_text() const
{
    const QString t = text();
    if (t.size() != _source.size() || (t.constData() != _source.constData() && t != _source)) {
        _source = t;
        _shown = cut_text(t, Label::MAX_LINE);
    }
    return _shown;
}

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

QSize Button::sizeHint() const
{
    const QFontMetricsF fm(font());
    const QMargins m = text_margins(_style.normal);
    const QString shown = shown_text();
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

QSize Button::minimumSizeHint() const
{
    const QMargins m = text_margins(_style.normal);
    const QFontMetrics fm(font());
    int w = m.left() + m.right();
    if (!text().isEmpty())
        w += fm.horizontalAdvance(QStringLiteral("…"));
    if (!_icon.isEmpty())
        w += px(_icon_size) + (text().isEmpty() ? 0 : px(10));
    return QSize(w, sizeHint().height());
}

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
    if (shows_focus_ring(this))
        paint_focus_ring(p, outer.adjusted(-inset, -inset, inset, inset), pxf(b.radius) + inset);

    const QRectF inner = outer.marginsRemoved(
        QMarginsF(pxf(b.margin.left()), 0, pxf(b.margin.right()), 0));
    const QColor text_colour = isEnabled() ? _style.text : _style.text_disabled;
    const QFontMetrics fm(font());
    const int icon_px = _icon.isEmpty() ? 0 : px(_icon_size);
    const int gap = (!_icon.isEmpty() && !text().isEmpty()) ? px(10) : 0;
    const int room = std::max(0, static_cast<int>(inner.width()) - icon_px - gap);
    const QString shown = fm.elidedText(shown_text(), Qt::ElideRight, room);
    const double content_w = icon_px + gap + (shown.isEmpty() ? 0 : fm.horizontalAdvance(shown));
    double x = inner.center().x() - content_w / 2.0;
    if (icon_px > 0) {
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

} // namespace Ui
