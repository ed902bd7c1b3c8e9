#include "ui/ui.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace Ui {

void press_fx(QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return;
    if (widget->metaObject()->indexOfProperty("press_scale") < 0)
        return;
    // A new press restarts the effect instead of stacking a second one.
    static const char* NAME = "press_fx";
    if (auto* running = widget->findChild<QSequentialAnimationGroup*>(
            QString::fromLatin1(NAME), Qt::FindDirectChildrenOnly))
        delete running;
    auto* group = new QSequentialAnimationGroup(widget);
    group->setObjectName(QString::fromLatin1(NAME));
    auto* in = new QPropertyAnimation(widget, "press_scale", group);
    in->setDuration(60);
    in->setStartValue(1.0);
    in->setEndValue(0.94);
    in->setEasingCurve(QEasingCurve::OutQuad);
    auto* out = new QPropertyAnimation(widget, "press_scale", group);
    out->setDuration(120);
    out->setStartValue(0.94);
    out->setEndValue(1.0);
    QEasingCurve back(QEasingCurve::OutBack);
    back.setOvershoot(1.2);
    out->setEasingCurve(back);
    group->addAnimation(in);
    group->addAnimation(out);
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace Ui
