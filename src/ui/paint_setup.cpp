#include "ui/paint_setup.h"

#include <QtGlobal>

#if QT_CONFIG(thread)
#include <QThreadPool>
#endif

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Ui {

void setup_painting()
{
#if QT_CONFIG(thread)
    QThreadPool::globalInstance()->setMaxThreadCount(PAINT_THREADS);
#endif
#if defined(__GLIBC__)
    // Fixed thresholds also end the allocator's own adjusting of them.
    mallopt(M_MMAP_THRESHOLD, int(PICTURE_BYTES));
    mallopt(M_TRIM_THRESHOLD, int(PICTURE_BYTES));
#endif
}

} // namespace Ui
