/*
 * Reads label texts and finds buttons by searching the live widget tree, starting for sheets at
 * the overlay's current top sheet. Time passes by hand: events are processed, then the shared
 * frame clock advances one step.
 */
#include "widget_probe.h"

#include "base/frame_clock.h"
#include "ui/overlay.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>

namespace TestEnv {

QStringList texts_in(const QWidget* w)
{
    QStringList out;
    if (w)
        for (const QLabel* l : w->findChildren<QLabel*>())
            out << l->text();
    return out;
}

QAbstractButton* sheet_button(const QString& text)
{
    if (QWidget* layer = Overlay::instance().top_sheet())
        for (QAbstractButton* b : layer->findChildren<QAbstractButton*>())
            if (b->text() == text)
                return b;
    return nullptr;
}

bool sheet_at_rest()
{
    const QWidget* layer = Overlay::instance().top_sheet();
    if (!layer)
        return false;
    const QWidget* cover = layer->findChild<QWidget*>(QStringLiteral("sheet_snapshot"), Qt::FindDirectChildrenOnly);
    return !cover || cover->isHidden();
}

void frames(double seconds, double step)
{
    // A duration between two steps is rounded up: 0.04 s at 1/60 s runs three frames, 0.05 s in
    // all.
    for (double t = 0.0; t < seconds; t += step) {
        QCoreApplication::processEvents();
        FrameClock::instance().advance(step);
    }
    QCoreApplication::processEvents();
}

} // namespace TestEnv
