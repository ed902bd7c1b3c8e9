/*
 * Wraps a layout in a clickable button and paints the box of the present state behind it. The
 * style and the contents margins are set together, because the layout is placed inside those
 * margins and both size hints add them. Hover, press, check and enabled state are not stored here:
 * current_box asks the base class on each paint, so a change of state needs only a repaint.
 */
#include "screens/shell/layout_button.h"

#include "ui/accessible.h"
#include "ui/ui.h"

#include <QChildEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPainter>

namespace {

Ui::ButtonStyle plain_style()
{
    Ui::Box clear;
    clear.margin = QMarginsF(0, 0, 0, 0);
    Ui::ButtonStyle s;
    s.normal = s.hover = s.pressed = s.disabled = clear;
    return s;
}

} // namespace

const Ui::ButtonStyle LayoutButton::PLAIN = plain_style();

LayoutButton::LayoutButton(const Ui::ButtonStyle& style, QWidget* parent)
    : QAbstractButton(parent), _style(style)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    // The margins come from the normal box alone, so the face does not shift between states.
    setContentsMargins(Ui::content_margins(_style.normal));
    connect(this, &QAbstractButton::pressed, this, [this] { Ui::press_fx(this); });
}

void LayoutButton::set_content(QLayout* layout)
{
    // Qt refuses a second layout on a widget, so the old one goes first.
    delete this->layout();
    setLayout(layout);
    // setLayout has made the face's widgets children of this button; only now can findChildren
    // reach them.
    _mute_children();
    if (accessibleName().isEmpty()) {
        QStringList texts;
        for (const QLabel* l : findChildren<QLabel*>())
            if (const QString t = l->text().trimmed(); !t.isEmpty())
                texts << t;
        setAccessibleName(texts.join(QStringLiteral(", ")));
    }
}

void LayoutButton::set_button_style(const Ui::ButtonStyle& style)
{
    _style = style;
    setContentsMargins(Ui::content_margins(_style.normal));
    update();
}

const Ui::Box& LayoutButton::current_box() const
{
    // Disabled beats pressed, and pressed beats hover: a checked button keeps the pressed box
    // under the pointer.
    if (!isEnabled())
        return _style.disabled;
    if (isDown() || isChecked())
        return _style.pressed;
    if (underMouse())
        return _style.hover;
    return _style.normal;
}

QSize LayoutButton::sizeHint() const
{
    const QSize inner = layout() ? layout()->sizeHint() : QSize();
    const QMargins m = contentsMargins();
    // The layout's own hint leaves out the widget's margins. With a minimum height of 100, a face
    // 60 high and margins of 10 above and below, the height is max(100, 80) = 100.
    return QSize(inner.width() + m.left() + m.right(),
                 std::max(minimumHeight(), inner.height() + m.top() + m.bottom()));
}

QSize LayoutButton::minimumSizeHint() const
{
    const QSize inner = layout() ? layout()->minimumSize() : QSize();
    const QMargins m = contentsMargins();
    return QSize(inner.width() + m.left() + m.right(),
                 std::max(minimumHeight(), inner.height() + m.top() + m.bottom()));
}

void LayoutButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const Ui::Box& b = current_box();
    Ui::paint_box(p, Ui::box_rect(rect(), b), b);
    if (Ui::shows_focus_ring(this))
        Ui::paint_focus_ring(p, rect(), Ui::pxf(std::max(b.radius, 8.0)));
}

void LayoutButton::keyPressEvent(QKeyEvent* e)
{
    if (!Ui::press_on_enter(this, e))
        QAbstractButton::keyPressEvent(e);
}

void LayoutButton::enterEvent(QEnterEvent* e)
{
    QAbstractButton::enterEvent(e);
    update();
}

void LayoutButton::leaveEvent(QEvent* e)
{
    QAbstractButton::leaveEvent(e);
    update();
}

bool LayoutButton::event(QEvent* e)
{
    // Widgets added to the face later must not take presses either.
    if (e->type() == QEvent::ChildAdded)
        if (auto* w = qobject_cast<QWidget*>(static_cast<QChildEvent*>(e)->child()))
            w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
    return QAbstractButton::event(e);
}

void LayoutButton::_mute_children()
{
    // The search covers all depths, while event() sees only direct children being added.
    for (QWidget* w : findChildren<QWidget*>())
        w->setAttribute(Qt::WA_TransparentForMouseEvents, true);
}
