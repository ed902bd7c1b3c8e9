#include "wheel.h"

#include <QApplication>
#include <QSpontaneKeyEvent>
#include <QWheelEvent>
#include <QWidget>

namespace TestEnv {

QWidget* wheel_over(QWidget* over, int delta)
{
    QWidget* top = over->window();
    const QPoint in_top = over->mapTo(top, over->rect().center());
    QWidget* hit = top->childAt(in_top);
    if (!hit)
        hit = top;
    // A posted or sent wheel event stops at its receiver; only one from the
    // platform travels up the parents, so this one is marked as such.
    QWheelEvent turn(QPointF(hit->mapFrom(top, in_top)), QPointF(top->mapToGlobal(in_top)), QPoint(),
                     QPoint(0, delta), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&turn);
    qApp->notify(hit, &turn);
    return hit;
}

} // namespace TestEnv
