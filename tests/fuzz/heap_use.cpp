/*
 * Asks the C library and the kernel for memory totals, converted to mebibytes.
 */
#include "heap_use.h"

#include <QFile>
#include <QList>

#include <malloc.h>

namespace Fuzz {

double heap_mb()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd) / (1024.0 * 1024.0);
}

double resident_mb()
{
    QFile f(QStringLiteral("/proc/self/statm"));
    if (!f.open(QIODevice::ReadOnly))
        return 0.0;
    const QList<QByteArray> fields = f.readAll().split(' ');
    // The second field counts resident pages, taken as 4096 bytes each: 25600 pages give 100.0.
    return fields.size() > 1 ? fields[1].toDouble() * 4096.0 / (1024.0 * 1024.0) : 0.0;
}

} // namespace Fuzz
