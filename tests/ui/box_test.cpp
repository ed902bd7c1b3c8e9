// Box painting: the shadow glow looks as when each panel kept an image of its
// own size, and costs the same for a panel of any size.

#include "ui/ui.h"

#include <QPainter>
#include <QPainterPath>
#include <QTest>

#include <algorithm>
#include <cmath>

namespace {

// Restores the shared layout values a test changed.
struct LayoutGuard {
    // Copied when the guard is built, so the guard has to stand before the first write to
    // Ui::scale. The destructor also runs when a failed check leaves the test early.
    double scale = Ui::scale;
    ~LayoutGuard() { Ui::scale = scale; }
};

QPainterPath rounded(const QRectF& r, double radius)
{
    QPainterPath path;
    // A radius above half the shorter side is cut to that half: the 260 by 40 pill with radius 40
    // gets 20.
    const double rr = std::clamp(radius, 0.0, std::min(r.width(), r.height()) / 2.0);
    path.addRoundedRect(r, rr, rr);
    return path;
}

// The glow as it was drawn when each panel kept an image of its own size:
// one-pixel rings, each wider and fainter than the last, outside the box only.
void reference_glow(QPainter& p, const QRectF& rect, const Ui::Box& box)
{
    // A fractional size rounds up, so 7.5 pixels give 8 rings.
    const int rings = static_cast<int>(std::ceil(Ui::pxf(box.shadow_size)));
    const double radius = Ui::pxf(box.radius);
    const qreal dpr = p.device()->devicePixelRatioF();
    // The size is in device pixels: a 400 by 300 box with 10 rings at density 2 needs 840 by 640.
    QImage image(((rect.size() + QSizeF(2 * rings, 2 * rings)) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    // A new QImage holds undefined pixels, so it has to be cleared before rings are blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter ip(&image);
    ip.setRenderHint(QPainter::Antialiasing, true);
    const QRectF local(QPointF(rings, rings), rect.size());
    QPainterPath inner = rounded(local, radius);
    for (int i = 1; i <= rings; ++i) {
        // With 10 rings the falloff is 1 for the first, 0.25 for the sixth (t = 0.5) and 0.01 for
        // the last.
        const double t = static_cast<double>(i - 1) / rings;
        const double falloff = (1.0 - t) * (1.0 - t);
        const QPainterPath outer = rounded(local.adjusted(-i, -i, i, i), radius + i);
        QPainterPath ring = outer;
        ring.addPath(inner);
        // The area covered by both paths counts as outside, which leaves just the band between
        // them.
        ring.setFillRule(Qt::OddEvenFill);
        ip.fillPath(ring, Ui::at_alpha(box.shadow, box.shadow.alphaF() * falloff * 0.55));
        // The next ring starts where this one ends, so no two rings add up on the same band.
        inner = outer;
    }
    ip.end();
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    // The box sits at (rings, rings) inside the image, so the image is shifted back by that much.
    p.drawPixmap(rect.topLeft() - QPointF(rings, rings), QPixmap::fromImage(image));
    p.restore();
}

QImage canvas(QSize size, double dpr)
{
    QImage image((QSizeF(size) * dpr).toSize(), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    return image;
}

// The largest gap in any single channel, over premultiplied values. Both images must have 32-bit
// pixels, and b must be at least as large as a, whose size sets the loops.
int max_difference(const QImage& a, const QImage& b)
{
    int worst = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* pa = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* pb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            worst = std::max({worst, std::abs(qAlpha(pa[x]) - qAlpha(pb[x])), std::abs(qRed(pa[x]) - qRed(pb[x])),
                              std::abs(qGreen(pa[x]) - qGreen(pb[x])), std::abs(qBlue(pa[x]) - qBlue(pb[x]))});
        }
    }
    return worst;
}

} // namespace

class BoxTest : public QObject {
    Q_OBJECT

private slots:
    void glow_looks_as_when_kept_whole_data()
    {
        QTest::addColumn<QSizeF>("size");
        QTest::addColumn<double>("radius");
        QTest::addColumn<double>("shadow");
        QTest::addColumn<double>("scale");
        QTest::addColumn<double>("dpr");
        QTest::addColumn<double>("offset");  // of the box from whole pixels
        QTest::newRow("panel") << QSizeF(400, 300) << 20.0 << 10.0 << 1.0 << 1.0 << 0.0;
        QTest::newRow("panel at three quarters") << QSizeF(400, 300) << 20.0 << 10.0 << 0.75 << 1.0 << 0.0;
        QTest::newRow("panel at a third more") << QSizeF(380, 260) << 20.0 << 10.0 << 4.0 / 3.0 << 1.0 << 0.0;
        QTest::newRow("tall list") << QSizeF(300, 3000) << 20.0 << 10.0 << 1.0 << 1.0 << 0.0;
        QTest::newRow("pill") << QSizeF(260, 40) << 40.0 << 14.0 << 1.0 << 1.0 << 0.0;
        QTest::newRow("small square") << QSizeF(30, 30) << 16.0 << 10.0 << 1.0 << 1.0 << 0.0;
        // Even at radius 0 the glow is rounded, since ring i is drawn with radius i.
        QTest::newRow("square corners") << QSizeF(200, 120) << 0.0 << 24.0 << 1.0 << 1.0 << 0.0;
        QTest::newRow("fractional box") << QSizeF(200.5, 120.25) << 16.0 << 10.0 << 1.0 << 1.0 << 0.0;
        QTest::newRow("high density screen") << QSizeF(400, 300) << 20.0 << 10.0 << 1.0 << 2.0 << 0.0;
        QTest::newRow("one and a half density") << QSizeF(301, 203) << 20.0 << 10.0 << 0.75 << 1.5 << 0.0;
        QTest::newRow("off the pixel grid") << QSizeF(300, 200) << 20.0 << 10.0 << 1.0 << 1.0 << 0.5;
    }

    void glow_looks_as_when_kept_whole()
    {
        QFETCH(QSizeF, size);
        QFETCH(double, radius);
        QFETCH(double, shadow);
        QFETCH(double, scale);
        QFETCH(double, dpr);
        QFETCH(double, offset);
        LayoutGuard guard;
        Ui::scale = scale;
        const Ui::Box box = Ui::box(Ui::GLASS, radius, 18, Ui::BORDER, 1).with_shadow(Ui::at_alpha(Ui::BLACK, 0.6), shadow);
        // Room for the whole glow plus 4 pixels: a scaled shadow of 10 gives a margin of 14, and a
        // 400 by 300 box a canvas of 428 by 328.
        const double margin = std::ceil(Ui::pxf(shadow)) + 4;
        const QRectF rect(QPointF(margin + offset, margin + offset), size);
        const QSize area = (size + QSizeF(2 * margin, 2 * margin)).toSize();

        QImage painted = canvas(area, dpr);
        {
            // The block ends the painter before the picture is read.
            QPainter p(&painted);
            Ui::paint_box(p, rect, box);
        }
        QImage expected = canvas(area, dpr);
        {
            QPainter p(&expected);
            reference_glow(p, rect, box);
            // The box itself is painted by the same code in both pictures, without its shadow
            // here, so a difference can come only from the glow.
            Ui::paint_box(p, rect, box.with_shadow(Ui::CLEAR, 0));
        }
        const int difference = max_difference(painted, expected);
        // Rounding may shift a channel by up to 2 of 255.
        QVERIFY2(difference <= 2, qPrintable(QStringLiteral("differs by %1").arg(difference)));
    }

    // A list of a thousand rows makes a panel tens of thousands of pixels
    // tall: its glow must cost what a small panel's does.
    void glow_costs_the_same_for_any_panel_size()
    {
        const Ui::Box box = Ui::box(Ui::GLASS, 20, 18, Ui::BORDER, 1).with_shadow(Ui::at_alpha(Ui::BLACK, 0.35), 10);
        QImage target(400, 400, QImage::Format_ARGB32_Premultiplied);
        // The counter runs on across tests, so only its growth is compared. It may not grow at all
        // if a fitting glow was rendered earlier.
        const int before = Ui::shadow_renders();
        // The second pass repeats all four sizes, so a glow rendered again for a size seen before
        // would count too.
        for (int pass = 0; pass < 2; ++pass)
            for (const QSizeF size : {QSizeF(300, 200), QSizeF(300, 2000), QSizeF(300, 100'000), QSizeF(20'000, 300)}) {
                target.fill(Qt::transparent);
                QPainter p(&target);
                Ui::paint_box(p, QRectF(QPointF(20, 20), size), box);
                // Painting has to be finished before the pixel is read.
                p.end();
                // The glow is there along the left side however long the box.
                QVERIFY(qAlpha(target.pixel(15, 200)) > 0);
            }
        QVERIFY2(Ui::shadow_renders() - before <= 1, qPrintable(QString::number(Ui::shadow_renders() - before)));
    }
};

QTEST_MAIN(BoxTest)
#include "box_test.moc"
