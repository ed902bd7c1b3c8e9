// The raster engine spreads a tall fill over the global thread pool: limited,
// painting never wakes more than that many worker threads.

#include "ui/paint_threads.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>

namespace {

// The threads of this process, as the kernel counts them.
int thread_count()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

// Window-sized translucent fills, as a sheet's slide paints them.
void paint_tall_fills()
{
    QImage image(540, 960, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter p(&image);
    for (int i = 0; i < 50; ++i)
        p.fillRect(image.rect(), QColor(10, 20, 30, 100 + i));
}

} // namespace

class PaintThreadsTest : public QObject {
    Q_OBJECT
private slots:
    void a_tall_fill_wakes_at_most_the_paint_threads();
};

void PaintThreadsTest::a_tall_fill_wakes_at_most_the_paint_threads()
{
    if (!QDir(QStringLiteral("/proc/self/task")).exists())
        QSKIP("no per-thread process view on this system");
    if (QThread::idealThreadCount() <= Ui::PAINT_THREADS)
        QSKIP("the pool is no wider than the limit on this machine");
    const int before = thread_count();
    Ui::limit_paint_threads();
    paint_tall_fills();
    QVERIFY2(thread_count() - before <= Ui::PAINT_THREADS,
             qPrintable(QStringLiteral("%1 threads more").arg(thread_count() - before)));
}

QTEST_MAIN(PaintThreadsTest)
#include "paint_threads_test.moc"
