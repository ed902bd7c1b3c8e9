/*
 * Draws the source's rendering scaled about its centre; a changed scale schedules the next draw.
 */
#include "ui/press_effect.h"

#include <QPainter>

namespace Ui {

PressEffect::PressEffect(QObject* parent) : QGraphicsEffect(parent) {}

void PressEffect::set_scale(double s)
{
    if (s == _scale)
        return;
    _scale = s;
    update();
}

void PressEffect::draw(QPainter* painter)
{
    // At exactly 1.0 the source draws directly, with no pixmap to scale.
    if (_scale == 1.0) {
        drawSource(painter);
        return;
    }
    QPoint offset;
    const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &offset, QGraphicsEffect::NoPad);
    if (pixmap.isNull())
        return;
    const QPointF centre = sourceBoundingRect(Qt::LogicalCoordinates).center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform, true);
    // The last translate acts on the pixmap first: at 0.94 a 100 wide source starts at 3, not 0.
    painter->translate(centre);
    painter->scale(_scale, _scale);
    painter->translate(-centre);
    painter->drawPixmap(offset, pixmap);
    painter->restore();
}

} // namespace Ui
