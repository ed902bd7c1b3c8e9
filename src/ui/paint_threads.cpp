/*
 * Caps Qt's global thread pool at PAINT_THREADS for the whole process.
 */
#include "ui/paint_threads.h"

#include <QThreadPool>

namespace Ui {

void limit_paint_threads()
{
    QThreadPool::globalInstance()->setMaxThreadCount(PAINT_THREADS);
}

} // namespace Ui
