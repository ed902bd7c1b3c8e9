#include "ui/press_effect.h"
#include "ui/ui.h"

#include <QPointer>
#include <QPropertyAnimation>
#include <QSequentialAnimationGroup>

namespace Ui {

void press_fx(QWidget* widget)
{
    // A window would scale as a whole.
    if (!widget || !widget->isVisible() || widget->isWindow())
        return;
    auto* effect = qobject_cast<PressEffect*>(widget->graphicsEffect());
    // Replacing another effect (a fade) would end it: the press shows no look then.
    if (!effect && widget->graphicsEffect())
        return;
    // A new press restarts the effect instead of stacking a second one.
    static const char* NAME = "press_fx";
    if (auto* running = widget->findChild<QSequentialAnimationGroup*>(
            QString::fromLatin1(NAME), Qt::FindDirectChildrenOnly))
        delete running;
    if (!effect) {
        effect = new PressEffect;
        widget->setGraphicsEffect(effect);
    }
    auto* group = new QSequentialAnimationGroup(widget);
    group->setObjectName(QString::fromLatin1(NAME));
    auto* in = new QPropertyAnimation(effect, "scale", group);
    in->setDuration(60);
    in->setStartValue(1.0);
    in->setEndValue(0.94);
    in->setEasingCurve(QEasingCurve::OutQuad);
    auto* out = new QPropertyAnimation(effect, "scale", group);
    out->setDuration(120);
    out->setStartValue(0.94);
    out->setEndValue(1.0);
    QEasingCurve back(QEasingCurve::OutBack);
    back.setOvershoot(1.2);
    out->setEasingCurve(back);
    group->addAnimation(in);
    group->addAnimation(out);
    // At rest a widget carries no effect: it would cost on every repaint.
    const QPointer<PressEffect> played(effect);
    QObject::connect(group, &QAbstractAnimation::finished, widget, [widget, played] {
        if (played && widget->graphicsEffect() == played)
            widget->setGraphicsEffect(nullptr);
    });
    group->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace Ui
