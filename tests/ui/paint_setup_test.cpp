// What the process is set up with before it paints: a tall fill wakes at
// most PAINT_THREADS worker threads, and a window-sized picture made again
// after one was dropped takes no fresh pages from the system.

#include "ui/paint_setup.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>
#include <QThread>

#include <sys/resource.h>

#include <memory>

namespace {

// The threads of this process, as the kernel counts them.
int thread_count()
{
    return int(QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).size());
}

long minor_faults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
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

class PaintSetupTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { Ui::setup_painting(); }
    void a_tall_fill_wakes_at_most_the_paint_threads();
    void a_picture_made_again_takes_no_fresh_pages();
};

void PaintSetupTest::a_tall_fill_wakes_at_most_the_paint_threads()
{
    if (!QDir(QStringLiteral("/proc/self/task")).exists())
        QSKIP("no per-thread process view on this system");
    if (QThread::idealThreadCount() <= Ui::PAINT_THREADS)
        QSKIP("the pool is no wider than the limit on this machine");
    const int before = thread_count();
    paint_tall_fills();
    QVERIFY2(thread_count() - before <= Ui::PAINT_THREADS,
             qPrintable(QStringLiteral("%1 threads more").arg(thread_count() - before)));
}

void PaintSetupTest::a_picture_made_again_takes_no_fresh_pages()
{
#if !defined(__GLIBC__)
    QSKIP("the allocator is left as it is here");
#endif
    // A backdrop and a picture of a 540×960 window, made and dropped
    // together, as every transition does.
    const std::size_t bytes = 540u * 960u * 4u;
    const auto picture = [bytes] {
        std::unique_ptr<char[]> backdrop(new char[bytes]);
        std::unique_ptr<char[]> look(new char[bytes]);
        // Every page touched, through pointers the compiler cannot see past.
        volatile char* a = backdrop.get();
        volatile char* b = look.get();
        for (std::size_t at = 0; at < bytes; at += 1024)
            a[at] = b[at] = 1;
        return a[bytes / 2] + b[bytes / 3];
    };
    (void)picture();
    const long before = minor_faults();
    for (int i = 0; i < 5; ++i)
        (void)picture();
    // A fresh block would fault once per page (about 500 a picture, two at a time).
    const long faults = minor_faults() - before;
    QVERIFY2(faults < 50, qPrintable(QStringLiteral("%1 page faults").arg(faults)));
}

QTEST_MAIN(PaintSetupTest)
#include "paint_setup_test.moc"
