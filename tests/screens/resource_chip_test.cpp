// The resource bar's chips are rewritten four times a second: a new figure
// repaints the chip's line and lays nothing out.

#include "screens/shell/resource_chip.h"
#include "ui/ui.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QTest>
#include <QVBoxLayout>

namespace {

// Counts the layout passes asked for anywhere in the application.
struct LayoutProbe : QObject {
    int requests = 0;
    bool eventFilter(QObject*, QEvent* e) override
    {
        if (e->type() == QEvent::LayoutRequest)
            ++requests;
        return false;
    }
};

} // namespace

class ResourceChipTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        Ui::load_fonts();
        Ui::make_theme();
    }

    void new_figures_lay_nothing_out()
    {
        // A bar of chips inside a column, as the shell holds them.
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* bar = new QHBoxLayout;
        column->addLayout(bar);
        column->addStretch(1);
        ResourceChip* ore = nullptr;
        for (const char* key : {"ore", "silicon", "helium", "energy"}) {
            auto* chip = new ResourceChip(QString::fromLatin1(key));
            bar->addWidget(chip, 1);
            if (!ore)
                ore = chip;
        }
        window.resize(540, 300);
        ore->set_value(QStringLiteral("17.189"), Ui::TEXT);
        ore->set_sub(QStringLiteral("+1.159/h"), 3600.0, QStringLiteral("+1.159 pro Stunde"));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::processEvents();
        const int width = ore->value_label()->width();
        QVERIFY(width > 0);

        LayoutProbe probe;
        qApp->installEventFilter(&probe);
        for (int i = 0; i < 8; ++i) {
            ore->set_value(QStringLiteral("17.%1").arg(190 + i), i % 2 ? Ui::BAD : Ui::TEXT);
            ore->set_sub(QStringLiteral("+1.159/h"), 3599.0 - i, QStringLiteral("+1.159 pro Stunde"));
            QCoreApplication::processEvents();
        }
        qApp->removeEventFilter(&probe);
        QCOMPARE(probe.requests, 0);
        QCOMPARE(ore->value_label()->text(), QStringLiteral("17.197"));
        QCOMPARE(ore->value_label()->width(), width);
        // The two lines lie one over the other inside the chip.
        const QRect value = ore->value_label()->geometry(), sub = ore->sub_label()->geometry();
        QVERIFY(value.height() > 0 && sub.height() > 0);
        QCOMPARE(sub.top(), value.bottom() + 1);
    }
};

QTEST_MAIN(ResourceChipTest)
#include "resource_chip_test.moc"
