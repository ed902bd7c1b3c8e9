// Touch scrolling: taps still press, drags scroll instead of pressing,
// sideways swipes are left alone, glides stop at the edges, and only the
// topmost layer scrolls. A touch on a slider moves it only once it turns
// sideways or was held; a vertical drag from a slider scrolls and leaves it.

#include "base/frame_clock.h"
#include "ui/overlay.h"
#include "ui/touch_scroll.h"
#include "ui/ui.h"

#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace {

QPointingDevice* touch_device()
{
    static QPointingDevice* device = QTest::createTouchDevice();
    return device;
}

void frames(double seconds, double step = 1.0 / 60.0)
{
    for (double t = 0.0; t < seconds - 1e-9; t += step)
        FrameClock::instance().advance(step);
}

// A tall column whose top is one big button, and the scroll view around it.
struct Column {
    QWidget* content = nullptr;
    QScrollArea* scroll = nullptr;
    QPushButton* button = nullptr;
    int clicks = 0;

    explicit Column(int content_height)
    {
        content = new QWidget;
        auto* list = new QVBoxLayout(content);
        list->setContentsMargins(0, 0, 0, 0);
        button = new QPushButton(QStringLiteral("Bauen"));
        button->setFixedHeight(300);
        list->addWidget(button);
        list->addStretch(1);
        content->setMinimumHeight(content_height);
        QObject::connect(button, &QPushButton::clicked, content, [this] { ++clicks; });
    }

    // A screen's own scroll view.
    void make_scroll()
    {
        scroll = Ui::scroll_area(content);
        TouchScroll::attach(scroll);
    }
    // The column as the content of a sheet, scrolled by the sheet's view.
    void open_as_sheet(bool full)
    {
        QWidget* layer = Overlay::instance().sheet(QStringLiteral("Blatt"), content, full);
        scroll = layer->findChild<QScrollArea*>(QStringLiteral("sheet_scroll"));
    }

    int value() const { return scroll->verticalScrollBar()->value(); }
    int max() const { return scroll->verticalScrollBar()->maximum(); }
};

// A tall column with a slider (0..100 in steps of 1, at 50) near its top,
// content y 100 to 160, in a scroll view of 400 x 560 on its own window.
struct SliderColumn {
    std::unique_ptr<QWidget> window;
    QScrollArea* scroll = nullptr;
    Ui::Slider* slider = nullptr;

    SliderColumn()
    {
        window = std::make_unique<QWidget>();
        window->resize(400, 600);
        auto* content = new QWidget;
        auto* list = new QVBoxLayout(content);
        list->setContentsMargins(0, 100, 0, 0);
        list->setSpacing(0);
        slider = Ui::slider(0, 100, 1, 50);
        slider->setFixedHeight(60);
        list->addWidget(slider);
        list->addStretch(1);
        content->setMinimumHeight(3000);
        scroll = Ui::scroll_area(content);
        TouchScroll::attach(scroll);
        scroll->setParent(window.get());
        scroll->setGeometry(0, 0, 400, 560);
    }

    bool show()
    {
        window->show();
        return QTest::qWaitForWindowExposed(window.get());
    }
    int value() const { return scroll->verticalScrollBar()->value(); }
    // The knob's centre at the slider's value 50, in window coordinates.
    QPoint knob() const { return slider->mapTo(window.get(), slider->rect().center()); }
};

} // namespace

class TouchScrollTest : public QObject {
    Q_OBJECT
private:
    std::unique_ptr<QWidget> window;
    std::unique_ptr<Column> column;

    // A touch of the first finger along `path` (window coordinates).
    void touch(const QList<QPoint>& path)
    {
        QTest::touchEvent(window.get(), touch_device()).press(0, path.first());
        for (qsizetype i = 1; i < path.size(); ++i)
            QTest::touchEvent(window.get(), touch_device()).move(0, path[i]);
        QTest::touchEvent(window.get(), touch_device()).release(0, path.last());
    }

private slots:
    void initTestCase() { Ui::make_theme(); }

    void init()
    {
        Ui::scale = 1.0;
        window = std::make_unique<QWidget>();
        window->resize(400, 600);
        column = std::make_unique<Column>(3000);
        column->make_scroll();
        column->scroll->setParent(window.get());
        column->scroll->setGeometry(0, 0, 400, 560);  // a strip below stays outside
        Overlay::instance().reset();
        Overlay::instance().set_host(window.get());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QVERIFY(column->max() > 2000);
    }

    void cleanup()
    {
        Overlay::instance().reset();
        Overlay::instance().set_host(nullptr);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        column.reset();
        window.reset();
    }

    void tap_under_the_threshold_presses_data()
    {
        QTest::addColumn<QPoint>("drift");
        QTest::newRow("still") << QPoint(0, 0);
        QTest::newRow("11 down") << QPoint(0, 11);
        QTest::newRow("11.3 diagonal") << QPoint(8, -8);
    }

    void tap_under_the_threshold_presses()
    {
        QFETCH(QPoint, drift);
        const QPoint start(200, 150);
        touch({start, start + drift / 2, start + drift});
        QCOMPARE(column->clicks, 1);
        QCOMPARE(column->value(), 0);
    }

    void vertical_drag_from_a_button_scrolls_and_does_not_fire()
    {
        // The finger ends still on the (tall) button: only the cancelled
        // press keeps it from firing.
        touch({{200, 250}, {200, 240}, {200, 220}, {200, 210}});
        QCOMPARE(column->clicks, 0);
        QVERIFY(!column->button->isDown());
        // The move that crosses the threshold and the ones after it scroll by
        // their own step; the first 10 px were still a tap.
        QCOMPARE(column->value(), 30);
        // A later tap on the button works again.
        touch({{200, 150}});
        QCOMPARE(column->clicks, 1);
    }

    void sideways_swipe_does_not_scroll()
    {
        // More sideways than down beyond the threshold gives the touch up; a
        // later vertical turn changes nothing.
        touch({{100, 150}, {130, 155}, {130, 300}, {130, 50}});
        QCOMPARE(column->value(), 0);
        TouchScroll* scroller = TouchScroll::of(column->scroll);
        QVERIFY(!scroller->dragging());
        frames(0.5);
        QCOMPARE(column->value(), 0);
    }

    void fling_stops_exactly_at_the_edge_data()
    {
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("step");  // finger movement per event
        QTest::addColumn<bool>("to_end");
        QTest::newRow("towards the end") << -120 << -40 << true;
        QTest::newRow("towards the start") << 120 << 40 << false;
    }

    void fling_stops_exactly_at_the_edge()
    {
        QFETCH(int, from);
        QFETCH(int, step);
        QFETCH(bool, to_end);
        column->scroll->verticalScrollBar()->setValue(to_end ? column->max() + from : from);
        QList<QPoint> path{{200, 300}};
        for (int i = 1; i <= 4; ++i)
            path.append({200, 300 + i * step / 2});
        touch(path);
        TouchScroll* scroller = TouchScroll::of(column->scroll);
        QVERIFY(std::abs(scroller->velocity()) > 600.0);

        frames(3.0);
        QCOMPARE(column->value(), to_end ? column->max() : 0);
        QCOMPARE(scroller->velocity(), 0.0);
    }

    void slow_glide_comes_to_rest()
    {
        column->scroll->verticalScrollBar()->setValue(1000);
        touch({{200, 300}, {200, 285}, {200, 280}, {200, 275}});
        TouchScroll* scroller = TouchScroll::of(column->scroll);
        const double speed = scroller->velocity();
        QVERIFY(speed > TouchScroll::MIN_SPEED);

        frames(0.5);
        const int moved = column->value();
        QVERIFY(moved > 1025);
        QVERIFY(scroller->velocity() < speed);
        frames(2.0);
        const int rest = column->value();
        QVERIFY(std::abs(scroller->velocity()) < TouchScroll::MIN_SPEED);
        frames(1.0);
        QCOMPARE(column->value(), rest);  // below the minimum speed it no longer moves
        QVERIFY(rest < column->max());
    }

    // Frames run for the glide only: not while the finger drags, not once it
    // came to rest, not after a new touch stopped it.
    void glide_wants_frames_only_while_it_moves()
    {
        FrameClock& clock = FrameClock::instance();
        TouchScroll* scroller = TouchScroll::of(column->scroll);
        column->scroll->verticalScrollBar()->setValue(1000);
        QTest::touchEvent(window.get(), touch_device()).press(0, {200, 300});
        for (const int y : {260, 220, 180})
            QTest::touchEvent(window.get(), touch_device()).move(0, {200, y});
        QVERIFY(scroller->dragging());
        QVERIFY(!clock.wants_frames(scroller));
        QTest::touchEvent(window.get(), touch_device()).release(0, {200, 180});
        QVERIFY(clock.wants_frames(scroller));
        frames(0.1);
        QVERIFY(clock.wants_frames(scroller));
        frames(3.0);
        QVERIFY(std::abs(scroller->velocity()) < TouchScroll::MIN_SPEED);
        QVERIFY(!clock.frames_wanted());

        touch({{200, 300}, {200, 260}, {200, 220}});
        QVERIFY(clock.wants_frames(scroller));
        QTest::touchEvent(window.get(), touch_device()).press(0, {200, 300});
        QVERIFY(!clock.wants_frames(scroller));
        QTest::touchEvent(window.get(), touch_device()).release(0, {200, 300});
        QVERIFY(!clock.frames_wanted());
    }

    void a_new_touch_stops_a_glide()
    {
        column->scroll->verticalScrollBar()->setValue(1000);
        touch({{200, 300}, {200, 260}, {200, 220}});
        frames(0.05);
        // Anywhere, even outside the view: here on the strip below it.
        QTest::touchEvent(window.get(), touch_device()).press(0, {200, 580});
        const int held = column->value();
        frames(0.5);
        QCOMPARE(column->value(), held);
        QTest::touchEvent(window.get(), touch_device()).release(0, {200, 580});
        QCOMPARE(TouchScroll::of(column->scroll)->velocity(), 0.0);
    }

    void only_the_topmost_layer_scrolls()
    {
        Overlay& overlay = Overlay::instance();
        Column lower(3000);
        Column upper(3000);
        lower.open_as_sheet(true);
        upper.open_as_sheet(false);
        QVERIFY(upper.scroll && lower.scroll);
        frames(0.5);
        QVERIFY(upper.max() > 0 && lower.max() > 0);

        // Both sheets' scroll views lie under this point; the screen's too.
        const QList<QPoint> drag{{200, 500}, {200, 480}, {200, 440}, {200, 400}};
        QVERIFY(upper.scroll->isVisible() && lower.scroll->isVisible());
        touch(drag);
        QVERIFY(upper.value() > 0);
        QCOMPARE(lower.value(), 0);
        QCOMPARE(column->value(), 0);

        // A drag that starts on the dimmer: its press closes the upper sheet,
        // and the screen behind does not scroll.
        touch({{200, 100}, {200, 80}, {200, 40}});
        QCOMPARE(overlay.sheet_count(), 1);
        QCOMPARE(column->value(), 0);

        touch(drag);
        QVERIFY(lower.value() > 0);
        QCOMPARE(column->value(), 0);

        overlay.close_all();
        touch(drag);
        QVERIFY(column->value() > 0);
    }

    void vertical_drag_from_a_slider_scrolls_and_leaves_it_data()
    {
        QTest::addColumn<int>("dx");  // where the finger lands, from the knob
        QTest::newRow("on the knob") << 0;
        QTest::newRow("on the track") << -120;
    }

    void vertical_drag_from_a_slider_scrolls_and_leaves_it()
    {
        QFETCH(int, dx);
        SliderColumn column;
        QVERIFY(column.show());
        QSignalSpy changed(column.slider, &QAbstractSlider::valueChanged);
        QSignalSpy pressed(column.slider, &Ui::Slider::drag_started);
        QSignalSpy released(column.slider, &Ui::Slider::drag_ended);

        // A little sideways wobble on the way up, as a thumb does.
        const QPoint start = column.knob() + QPoint(dx, 0);
        QTest::touchEvent(column.window.get(), touch_device()).press(0, start);
        for (const QPoint step : {QPoint(3, -6), QPoint(5, -20), QPoint(6, -40), QPoint(6, -70)})
            QTest::touchEvent(column.window.get(), touch_device()).move(0, start + step);
        QTest::touchEvent(column.window.get(), touch_device()).release(0, start + QPoint(6, -70));

        QCOMPARE(column.value(), 64);  // the moves from the threshold on: 14 + 20 + 30
        QCOMPARE(column.slider->value(), 50);
        QCOMPARE(changed.count(), 0);
        QCOMPARE(pressed.count(), 0);
        QCOMPARE(released.count(), 0);
        QVERIFY(!column.slider->isSliderDown());
    }

    void sideways_drag_on_a_slider_moves_it()
    {
        SliderColumn column;
        QVERIFY(column.show());
        QSignalSpy pressed(column.slider, &Ui::Slider::drag_started);
        QSignalSpy released(column.slider, &Ui::Slider::drag_ended);

        const QPoint start = column.knob();
        QTest::touchEvent(column.window.get(), touch_device()).press(0, start);
        // Under the threshold nothing moves yet.
        QTest::touchEvent(column.window.get(), touch_device()).move(0, start + QPoint(8, 2));
        QCOMPARE(column.slider->value(), 50);
        QTest::touchEvent(column.window.get(), touch_device()).move(0, start + QPoint(40, 6));
        QVERIFY(column.slider->value() > 50);
        QVERIFY(column.slider->isSliderDown());
        // Once the slider has it, the finger may wander off vertically too.
        QTest::touchEvent(column.window.get(), touch_device()).move(0, start + QPoint(300, 80));
        QTest::touchEvent(column.window.get(), touch_device()).release(0, start + QPoint(300, 80));

        QCOMPARE(column.slider->value(), 100);
        QCOMPARE(column.value(), 0);
        QCOMPARE(pressed.count(), 1);
        QCOMPARE(released.count(), 1);
        QVERIFY(!column.slider->isSliderDown());
    }

    void tap_on_a_slider_sets_it()
    {
        SliderColumn column;
        QVERIFY(column.show());
        QSignalSpy released(column.slider, &Ui::Slider::drag_ended);

        const QPoint at = column.slider->mapTo(column.window.get(), QPoint(22, column.slider->height() / 2));
        QTest::touchEvent(column.window.get(), touch_device()).press(0, at);
        QTest::touchEvent(column.window.get(), touch_device()).release(0, at);

        QCOMPARE(column.slider->value(), 0);  // the left end of the track
        QCOMPARE(released.count(), 1);
        QVERIFY(!column.slider->isSliderDown());
    }

    void held_touch_on_a_slider_moves_it_at_once()
    {
        SliderColumn column;
        QVERIFY(column.show());

        const QPoint start = column.knob();
        QTest::touchEvent(column.window.get(), touch_device()).press(0, start);
        frames(TouchScroll::HOLD + 0.05);
        QVERIFY(column.slider->isSliderDown());
        // A small move, under the threshold, and a vertical one: both the slider's.
        QTest::touchEvent(column.window.get(), touch_device()).move(0, start + QPoint(8, 0));
        QVERIFY(column.slider->value() > 50);
        QTest::touchEvent(column.window.get(), touch_device()).move(0, start + QPoint(8, -80));
        QTest::touchEvent(column.window.get(), touch_device()).release(0, start + QPoint(8, -80));
        QCOMPARE(column.value(), 0);
        QVERIFY(!column.slider->isSliderDown());
    }
};

QTEST_MAIN(TouchScrollTest)
#include "touch_scroll_test.moc"
