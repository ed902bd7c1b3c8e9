/*
 * A square button showing a tinted icon on a faint round backdrop. Its size is fixed in pixels at
 * construction, while painting works from the size in units. Changes of icon or tint store the
 * value and request a repaint, and paintEvent reads the current state.
 */
#include "ui/icon_button.h"

#include "ui/accessible.h"
#include "ui/ui.h"

#include <QKeyEvent>
#include <QPainter>

#include <cmath>

namespace Ui {

IconButton::IconButton(const QString& icon_name, double size, const QColor& tint, QWidget* parent)
    : QAbstractButton(parent), _icon(icon_name), _size(size), _tint(tint)
{
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_Hover, true);
    setFixedSize(px(size), px(size));
    setAccessibleName(icon_meaning(icon_name));
    connect(this, &QAbstractButton::pressed, this, [this] { press_fx(this); });
}

void IconButton::set_icon_name(const QString& name)
{
    _icon = name;
    // The accessible name comes from the icon, so it has to change with it or a screen reader
    // would announce the old meaning.
    setAccessibleName(icon_meaning(name));
    update();
}

void IconButton::set_tint(const QColor& tint)
{
    _tint = tint;
    update();
}

QSize IconButton::sizeHint() const
{
    return QSize(px(_size), px(_size));
}

void IconButton::enterEvent(QEnterEvent* e)
{
    QAbstractButton::enterEvent(e);
    update();
}

void IconButton::leaveEvent(QEvent* e)
{
    QAbstractButton::leaveEvent(e);
    update();
}

void IconButton::keyPressEvent(QKeyEvent* e)
{
    // The base class gets only the keys that press_on_enter did not handle, so one key press is
    // not acted on twice.
    if (!press_on_enter(this, e))
        QAbstractButton::keyPressEvent(e);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, true);
    const bool down = isDown() || isChecked();
    // Half the size as radius makes the square round. A checked button keeps the stronger backdrop
    // of a pressed one.
    const Box backdrop = box(at_alpha(WHITE, down ? 0.15 : 0.06), std::floor(_size / 2.0), 6);
    paint_box(p, rect(), backdrop);
    // Rounded down in units before scaling: a size of 48 gives 29.76, so the icon is 29 units
    // wide, centred in the button.
    const double icon_units = std::floor(_size * 0.62);
    const double icon_px = pxf(icon_units);
    const QRectF r(QRectF(rect()).center().x() - icon_px / 2.0,
                   QRectF(rect()).center().y() - icon_px / 2.0, icon_px, icon_px);
    paint_icon(p, r, _icon, isEnabled() ? _tint : MUTED);
    // Painted last so the ring lies over backdrop and icon.
    if (shows_focus_ring(this))
        paint_focus_ring(p, rect(), std::floor(pxf(_size) / 2.0));
}

} // namespace Ui
