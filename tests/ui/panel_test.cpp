// A panel repainted in part looks exactly like the same part of a full paint.

#include "ui/ui.h"

#include <QImage>
#include <QPainter>
#include <QTest>

class PanelTest : public QObject {
    Q_OBJECT
private slots:
    void a_part_repaints_as_the_whole_data()
    {
        QTest::addColumn<QRect>("part");
        QTest::newRow("inside, away from every edge") << QRect(60, 120, 200, 80);
        QTest::newRow("over a rounded corner") << QRect(0, 0, 40, 40);
        QTest::newRow("along the border") << QRect(100, 0, 120, 12);
        // The box lies 5 px inside the widget (half its shadow) with a 1 px border.
        QTest::newRow("just inside the left border, between the corners") << QRect(8, 100, 40, 120);
        QTest::newRow("just inside the bottom border") << QRect(100, 360, 80, 30);
        QTest::newRow("inside, but within a corner's radius") << QRect(8, 8, 14, 14);
        QTest::newRow("the whole panel") << QRect(0, 0, 320, 400);
    }
    void a_part_repaints_as_the_whole()
    {
        QFETCH(QRect, part);
        Ui::Panel* panel = Ui::panel(Ui::GLASS);
        std::unique_ptr<QWidget> owner(panel);
        panel->resize(320, 400);
        const auto paint = [&](const QRegion& region) {
            // Something behind it, as the starfield is: the fill is translucent.
            QImage image(panel->size(), QImage::Format_ARGB32_Premultiplied);
            image.fill(QColor(40, 10, 90));
            panel->render(&image, region.boundingRect().topLeft(), region, QWidget::RenderFlags());
            return image;
        };
        const QImage whole = paint(QRegion(panel->rect()));
        const QImage partial = paint(QRegion(part));
        QCOMPARE(partial.copy(part), whole.copy(part));
    }
};

QTEST_MAIN(PanelTest)
#include "panel_test.moc"
