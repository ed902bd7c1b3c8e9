#include "ui/panel.h"

#include <QPainter>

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

void Panel::set_press_scale(double s)
{
    _press_scale = s;
    update();
}

void Panel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (_press_scale != 1.0) {
        const QPointF c = QRectF(rect()).center();
        p.translate(c);
        p.scale(_press_scale, _press_scale);
        p.translate(-c);
    }
    paint_box(p, box_rect(rect(), _box), _box);
}

} // namespace Ui
