/*
 * Keeps only a name, size and tint; each repaint looks the icon up again through paint_icon, so
 * the setters just store and schedule a repaint.
 */
#include "ui/icon_view.h"

#include "ui/ui.h"

#include <QPainter>
#include <QSvgRenderer>

namespace Ui {

IconView::IconView(const QString& name, double size, QWidget* parent)
    : QWidget(parent), _name(name), _size(size)
{
    setAttribute(Qt::WA_TransparentForMouseEvents, true);
    setMinimumSize(px(size), px(size));
}

void IconView::set_icon_name(const QString& name)
{
    _name = name;
    // No updateGeometry is needed, as the size hint comes from _size and not from the icon.
    update();
}

bool IconView::is_empty() const
{
    return icon(_name) == nullptr;
}

void IconView::set_tint(const QColor& tint)
{
    _tint = tint;
    update();
}

QSize IconView::sizeHint() const
{
    return QSize(px(_size), px(_size));
}

void IconView::paintEvent(QPaintEvent*)
{
    if (is_empty())
        return;
    QPainter p(this);
    paint_icon(p, rect(), _name, _tint);
}

} // namespace Ui
