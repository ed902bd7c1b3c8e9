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
    // Along a straight edge only the border's width (and a pixel for
    // antialiasing) must be kept clear; only the corners need their radius.
    const QRectF part(event->rect());
    const double edge = (_box.border_width > 0 ? pxf(_box.border_width) : 0.0) + 1.0;
    const double corner = std::max(pxf(_box.radius), edge) + 1.0;
    bool plain = area.adjusted(edge, edge, -edge, -edge).contains(part);
    if (plain) {
        const QSizeF square(corner, corner);
        for (const QPointF& at : {area.topLeft(), QPointF(area.right() - corner, area.top()),
                                  QPointF(area.left(), area.bottom() - corner),
                                  QPointF(area.right() - corner, area.bottom() - corner)})
            if (QRectF(at, square).intersects(part))
                plain = false;
    }
    if (plain) {
        if (_box.fill.alpha() > 0)
            p.fillRect(event->rect(), _box.fill);
        return;
    }
    paint_box(p, area, _box);
}

} // namespace Ui
