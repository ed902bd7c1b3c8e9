#include "ui/panel.h"

#include "ui/ui.h"

#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace Ui {

Panel::Panel(const Box& box, QWidget* parent) : QWidget(parent)
{
    set_box(box);
}

void Panel::set_box(const Box& box)
{
    _box = box;
    setContentsMargins(content_margins(box));
    update();
}

void Panel::paintEvent(QPaintEvent* event)
{
    QPainter p(this);
    const QRectF area = box_rect(rect(), _box);
    // A label changing inside a tall card repaints a small part of it: away
    // from the rounded corners, the border and the shadow that part is plain
    // fill, far cheaper than filling the whole rounded shape clipped to it.
    const double edge = std::max(pxf(_box.radius), _box.border_width > 0 ? pxf(_box.border_width) : 0.0) + 1.0;
    const QRectF inner = area.adjusted(edge, edge, -edge, -edge);
    if (inner.contains(QRectF(event->rect()))) {
        if (_box.fill.alpha() > 0)
            p.fillRect(event->rect(), _box.fill);
        return;
    }
    paint_box(p, area, _box);
}

} // namespace Ui
