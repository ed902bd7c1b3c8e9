// The wheel over the themed controls: a spinner, slider or drop-down the
// player has not chosen lets the wheel pass to the view below, which
// scrolls, and keeps its value and stays unfocused; one the player gave
// focus by Tab or a click takes the wheel and the view stays put. The same
// in a screen's touch-scrolled view and in a sheet of the overlay.

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/touch_scroll.h"
#include "ui/ui.h"
#include "wheel.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

constexpr int NOTCH = 120;

void frames(double seconds, double step = 1.0 / 60.0)
{
    for (double t = 0.0; t < seconds - 1e-9; t += step) {
        FrameClock::instance().advance(step);
        QCoreApplication::processEvents();
    }
}

QWidget* make_control(const QString& kind)
{
    if (kind == QLatin1String("spin box"))
        return Ui::spin_box(0, 100, 1, 50);
    if (kind == QLatin1String("slider"))
        return Ui::slider(0, 100, 10, 50);
    return Ui::dropdown({QStringLiteral("Erz"), QStringLiteral("Silizium"), QStringLiteral("Helium")}, 1);
}

int setting(const QWidget* control)
{
    if (const auto* spin = qobject_cast<const QSpinBox*>(control))
        return spin->value();
    if (const auto* slider = qobject_cast<const QAbstractSlider*>(control))
        return slider->value();
    return qobject_cast<const QComboBox*>(control)->currentIndex();
}

// Tall room above and below the control, so the view can scroll both ways.
QWidget* column_around(QWidget* control)
{
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setContentsMargins(0, 0, 0, 0);
    list->addSpacing(900);
    list->addWidget(control);
    list->addSpacing(900);
    return content;
}

} // namespace

class WheelTest : public QObject {
    Q_OBJECT
    std::unique_ptr<QWidget> window;

    // The control in a screen's view (touch scrolling attached) or in a
    // sheet's, scrolled so that it stands in the middle of the view.
    QScrollArea* host(QWidget* control, const QString& where)
    {
        QScrollArea* scroll = nullptr;
        if (where == QLatin1String("sheet")) {
            QWidget* layer = Overlay::instance().sheet(QStringLiteral("Blatt"), column_around(control), true);
            scroll = layer->findChild<QScrollArea*>(QStringLiteral("sheet_scroll"));
            frames(0.6);
        } else {
            scroll = Ui::scroll_area(column_around(control));
            TouchScroll::attach(scroll);
            scroll->setParent(window.get());
            scroll->setGeometry(window->rect());
            scroll->show();
            QCoreApplication::processEvents();
        }
        scroll->ensureWidgetVisible(control);
        scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->value() + 100);
        scroll->ensureWidgetVisible(control);
        return scroll;
    }

private slots:
    void initTestCase()
    {
        Ui::load_fonts();
        Ui::make_theme();
    }
    void init()
    {
        Ui::scale = 1.0;
        Ui::wide = false;
        window = std::make_unique<QWidget>();
        window->resize(400, 700);
        Overlay::instance().reset();
        Overlay::instance().set_host(window.get());
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }
    void cleanup()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void wheel_turns_a_control_only_while_it_has_focus_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("where");
        QTest::addColumn<bool>("by_click"); // focus by a click, else by Tab
        for (const char* where : {"view", "sheet"}) {
            for (const char* kind : {"spin box", "slider", "dropdown"}) {
                QTest::addRow("%s in a %s, Tab", kind, where) << kind << where << false;
                // A click on a drop-down opens its list, which then has the wheel.
                if (QByteArray(kind) != "dropdown")
                    QTest::addRow("%s in a %s, click", kind, where) << kind << where << true;
            }
        }
    }
    void wheel_turns_a_control_only_while_it_has_focus()
    {
        QFETCH(QString, kind);
        QFETCH(QString, where);
        QFETCH(bool, by_click);
        QWidget* control = make_control(kind);
        QScrollArea* scroll = host(control, where);
        QScrollBar* bar = scroll->verticalScrollBar();
        QVERIFY(bar->value() > 0 && bar->value() < bar->maximum());
        const int start = setting(control);

        // Unfocused: the view scrolls, the control stays as it was.
        for (int delta : {-NOTCH, NOTCH, NOTCH}) {
            const int scrolled = bar->value();
            QWidget* hit = TestEnv::wheel_over(control, delta);
            QVERIFY2(hit == control || control->isAncestorOf(hit), "the pointer is not on the control");
            QCOMPARE(setting(control), start);
            QVERIFY(!control->hasFocus());
            // A turn towards the player moves the content up.
            if (delta < 0)
                QVERIFY2(bar->value() > scrolled, "the view did not scroll down");
            else
                QVERIFY2(bar->value() < scrolled, "the view did not scroll up");
        }

        // Focused by the player: the control takes the wheel, the view stays.
        if (by_click) {
            QWidget* at = control->childAt(control->rect().center());
            QTest::mouseClick(at ? at : control, Qt::LeftButton, {}, (at ? at : control)->rect().center());
        } else {
            control->setFocus(Qt::TabFocusReason);
        }
        QVERIFY(control->hasFocus());
        const int chosen = setting(control);
        const int resting = bar->value();
        TestEnv::wheel_over(control, NOTCH);
        QVERIFY2(setting(control) != chosen, "the focused control did not take the wheel");
        QCOMPARE(bar->value(), resting);
    }
};

QTEST_MAIN(WheelTest)
#include "wheel_test.moc"
