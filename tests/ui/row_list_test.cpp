// The long list: only the rows in sight (and a margin) exist as widgets, a
// scroll hands leaving rows to arriving ones, the scroll position and the
// widgets survive a new set of rows, two columns place rows side by side,
// Tab and the arrow keys walk into rows not made yet, a touch drag scrolls
// through it, and a hostile count is held to MAX_ROWS with its last row
// still in reach.

#include "base/frame_clock.h"
#include "ui/row_list.h"
#include "ui/touch_scroll.h"
#include "ui/ui.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <set>

namespace {

constexpr int ROW = 50;
constexpr int GAP = 10;
constexpr int VIEW = 600;

// A row: a button whose text is the row it shows.
QPushButton* row_button(QWidget* row) { return qobject_cast<QPushButton*>(row); }

struct Scene {
    std::unique_ptr<QScrollArea> area;
    QWidget* head = nullptr;
    RowList* list = nullptr;
    int made = 0;
    int binds = 0;
    QString generation = QStringLiteral("a");

    explicit Scene(size_t count, int columns = 1)
    {
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        head = new QWidget;
        head->setFixedHeight(200);
        column->addWidget(head);
        list = new RowList;
        column->addWidget(list);
        column->addStretch(1);
        area = std::make_unique<QScrollArea>();
        area->setWidgetResizable(true);
        area->setWidget(content);
        area->resize(400, VIEW);
        list->set_shape(ROW, columns, GAP);
        set(count);
        area->show();
        QVERIFY(QTest::qWaitForWindowExposed(area.get()));
    }
    void set(size_t count)
    {
        list->set_rows(
            count,
            [this] {
                ++made;
                auto* b = new QPushButton;
                b->setFocusPolicy(Qt::StrongFocus);
                return b;
            },
            [this](QWidget* row, size_t i) {
                ++binds;
                const QString text = generation + QString::number(i);
                row_button(row)->setText(text);
                row->setAccessibleName(QStringLiteral("Zeile ") + text);
            });
    }
    QScrollBar* bar() const { return area->verticalScrollBar(); }
    // The rows a person sees: made, shown, and inside the viewport.
    std::vector<size_t> in_sight() const
    {
        std::vector<size_t> out;
        const QRect view = area->viewport()->rect();
        for (size_t i : list->made()) {
            QWidget* w = list->row(i);
            const QRect at(w->mapTo(area->viewport(), QPoint()), w->size());
            if (w->isVisible() && view.intersects(at))
                out.push_back(i);
        }
        return out;
    }
    // Every made row shows its own index, where its index belongs.
    bool rows_show_their_index() const
    {
        for (size_t i : list->made()) {
            QWidget* w = list->row(i);
            if (row_button(w)->text() != generation + QString::number(i) || w->geometry() != list->row_rect(i))
                return false;
        }
        return true;
    }
};

// At most the lines in the view, one cut at each edge, and the margins.
size_t most_made(int columns = 1)
{
    return size_t((VIEW / (ROW + GAP) + 2 + 2 * RowList::MARGIN) * columns);
}

} // namespace

class RowListTest : public QObject {
    Q_OBJECT

private slots:
    void only_the_rows_in_sight_are_made_data()
    {
        QTest::addColumn<int>("count");
        QTest::newRow("3 rows") << 3;
        QTest::newRow("100 000 rows") << 100000;
    }
    void only_the_rows_in_sight_are_made()
    {
        QFETCH(int, count);
        Scene s{size_t(count)};
        QCOMPARE(s.list->count(), size_t(count));
        QCOMPARE(s.list->height(), count * (ROW + GAP) - GAP);
        QVERIFY(s.list->made().size() <= most_made());
        if (count <= 3)
            QCOMPARE(s.list->made().size(), size_t(count));
        QCOMPARE(s.list->made().front(), size_t(0));
        QVERIFY(s.rows_show_their_index());
        QCOMPARE(s.list->findChildren<QPushButton*>().size(), qsizetype(s.list->made().size()));
        // Under the 200-unit head the first rows fill the rest of the view.
        QCOMPARE(s.in_sight().size(), std::min<size_t>(size_t(count), size_t((VIEW - 200) / (ROW + GAP) + 1)));
    }

    void scrolling_hands_leaving_rows_to_arriving_ones()
    {
        Scene s(100000);
        // Past the head, with margins on both sides, as many rows as a scroll will need.
        s.bar()->setValue(2000);
        const int made_at_start = s.made;
        std::set<QWidget*> widgets;
        for (size_t i : s.list->made())
            widgets.insert(s.list->row(i));
        // A slow scroll, a few pixels a step, then a jump to the middle and the end.
        for (int step = 0; step < 200; ++step)
            s.bar()->setValue(s.bar()->value() + 7);
        QVERIFY(s.rows_show_their_index());
        s.bar()->setValue(s.bar()->maximum() / 2);
        QVERIFY(s.rows_show_their_index());
        const std::vector<size_t> middle = s.in_sight();
        QVERIFY(!middle.empty());
        QVERIFY(middle.front() > 40000 && middle.back() < 60000);
        s.bar()->setValue(s.bar()->maximum());
        QCOMPARE(s.in_sight().back(), size_t(99999));
        QVERIFY(s.rows_show_their_index());
        // The same widgets all along: none made after the first view.
        QCOMPARE(s.made, made_at_start);
        for (size_t i : s.list->made())
            QVERIFY(widgets.count(s.list->row(i)));
        // The accessible name goes with the row shown, not the widget.
        QWidget* last = s.list->row(99999);
        QCOMPARE(last->accessibleName(), QStringLiteral("Zeile a99999"));
    }

    void new_rows_keep_the_widgets_and_the_scroll_position()
    {
        Scene s(10000);
        s.bar()->setValue(250000);
        const std::vector<size_t> before = s.made <= 0 ? std::vector<size_t>{} : s.list->made();
        std::vector<QWidget*> widgets;
        for (size_t i : before)
            widgets.push_back(s.list->row(i));
        const int made = s.made;
        s.generation = QStringLiteral("b");
        s.set(10000);
        QCOMPARE(s.bar()->value(), 250000);
        QCOMPARE(s.list->made(), before);
        for (size_t k = 0; k < before.size(); ++k)
            QCOMPARE(s.list->row(before[k]), widgets[k]);
        QCOMPARE(s.made, made);
        QVERIFY(s.rows_show_their_index());

        // Fewer rows: the list shrinks, the bar is clamped, rows past the end go.
        s.set(20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QTRY_COMPARE(s.list->height(), 20 * (ROW + GAP) - GAP);
        QVERIFY(s.list->made().back() < 20);
        QVERIFY(s.rows_show_their_index());
        QTRY_COMPARE(s.list->findChildren<QPushButton*>().size(), qsizetype(s.list->made().size()));
    }

    void two_columns_stand_side_by_side()
    {
        Scene s(1001, 2);
        QVERIFY(s.list->made().size() <= most_made(2));
        const QRect a = s.list->row_rect(0), b = s.list->row_rect(1), c = s.list->row_rect(2);
        QCOMPARE(a.top(), b.top());
        QCOMPARE(b.left(), a.right() + 1 + GAP);
        QCOMPARE(b.right(), s.list->width() - 1);
        QCOMPARE(c.top(), a.bottom() + 1 + GAP);
        QCOMPARE(s.list->height(), 501 * (ROW + GAP) - GAP);
        s.bar()->setValue(s.bar()->maximum());
        QCOMPARE(s.in_sight().back(), size_t(1000));
        QVERIFY(s.rows_show_their_index());
    }

    void tab_and_arrows_walk_into_rows_not_made_yet()
    {
        Scene s(500);
        const size_t last_made = s.list->made().back();
        QPushButton* edge = row_button(s.list->row(last_made));
        edge->setFocus(Qt::TabFocusReason);
        QVERIFY(edge->hasFocus());
        QTest::keyClick(edge, Qt::Key_Tab);
        QWidget* focus = QApplication::focusWidget();
        QCOMPARE(s.list->index_of(focus), std::optional<size_t>(last_made + 1));
        // The row with the focus is in sight, and rows around it were made.
        const std::vector<size_t> seen = s.in_sight();
        QVERIFY(std::find(seen.begin(), seen.end(), last_made + 1) != seen.end());
        QVERIFY(s.list->made().back() > last_made + 1);

        QTest::keyClick(focus, Qt::Key_Down);
        QCOMPARE(s.list->index_of(QApplication::focusWidget()), std::optional<size_t>(last_made + 2));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up);
        QCOMPARE(s.list->index_of(QApplication::focusWidget()), std::optional<size_t>(last_made));

        s.bar()->setValue(s.bar()->maximum());
        QWidget* held = QApplication::focusWidget();
        // The row with the focus stays while it is out of sight.
        QCOMPARE(s.list->row(last_made), held);
        QCOMPARE(row_button(held)->text(), QStringLiteral("a") + QString::number(last_made));
        // Backtab from the first row made at the end makes the one before it.
        const size_t first_made = s.list->made()[1];
        QVERIFY(!s.list->row(first_made - 1));
        QPushButton* top = row_button(s.list->row(first_made));
        top->setFocus(Qt::TabFocusReason);
        QTest::keyClick(top, Qt::Key_Backtab);
        QCOMPARE(s.list->index_of(QApplication::focusWidget()), std::optional<size_t>(first_made - 1));
        QVERIFY(s.rows_show_their_index());
    }

    void a_touch_drag_scrolls_through_the_rows()
    {
        Scene s(100000);
        TouchScroll::attach(s.area.get());
        QPointingDevice* device = QTest::createTouchDevice();
        QWidget* viewport = s.area->viewport();
        const QPoint from(200, 500);
        QTest::touchEvent(viewport, device).press(0, from, viewport);
        for (int y = 490; y >= 100; y -= 10)
            QTest::touchEvent(viewport, device).move(0, QPoint(200, y), viewport);
        QTest::touchEvent(viewport, device).release(0, QPoint(200, 100), viewport);
        for (int i = 0; i < 120; ++i)
            FrameClock::instance().advance(1.0 / 60.0);
        QVERIFY(s.bar()->value() > 300);
        QVERIFY(s.in_sight().front() > 0);
        QVERIFY(s.rows_show_their_index());
    }

    void a_list_taken_out_binds_no_more_rows()
    {
        // A build that gives the list up may already have dropped the rows
        // it showed: binding one then would read what is gone.
        Scene s(1000);
        s.bar()->setValue(5000);
        const int binds = s.binds;
        std::unique_ptr<RowList> out(s.list);
        s.list->setParent(nullptr);
        out->resize(400, 3000);
        out->show();
        QCOMPARE(s.binds, binds);
        QCOMPARE(out->count(), size_t(0));
        QVERIFY(out->made().empty());
        s.list = nullptr;
    }

    void a_hostile_count_is_held_and_its_last_row_reached()
    {
        Scene s(50'000'000);
        QCOMPARE(s.list->count(), RowList::MAX_ROWS);
        QCOMPARE(s.list->height(), RowList::MAX_HEIGHT);
        QVERIFY(s.list->made().size() <= most_made());
        s.bar()->setValue(s.bar()->maximum() / 2);
        const std::vector<size_t> middle = s.in_sight();
        QVERIFY(!middle.empty());
        QVERIFY(middle.front() > RowList::MAX_ROWS * 4 / 10 && middle.back() < RowList::MAX_ROWS * 6 / 10);
        QVERIFY(s.rows_show_their_index());
        s.bar()->setValue(s.bar()->maximum());
        QCOMPARE(s.in_sight().back(), RowList::MAX_ROWS - 1);
        QVERIFY(s.rows_show_their_index());
        // Rows stand one under the other in the view, none over another.
        const std::vector<size_t> end = s.in_sight();
        for (size_t k = 1; k < end.size(); ++k)
            QCOMPARE(s.list->row_rect(end[k]).top(), s.list->row_rect(end[k - 1]).bottom() + 1 + GAP);
        QVERIFY(s.made <= int(most_made()) + 1);
        // A far row is brought into sight by asking for it.
        s.list->show_row(123456);
        const std::vector<size_t> asked = s.in_sight();
        QVERIFY(std::find(asked.begin(), asked.end(), size_t(123456)) != asked.end());
    }
};

QTEST_MAIN(RowListTest)
#include "row_list_test.moc"
