#pragma once
// A long list of rows of one height that makes widgets only for the rows in
// sight.
//
// The list stands in a scroll column as one widget as tall as all its rows
// and asks the nearest scroll view what part of it shows. Only the rows in
// that part, and MARGIN lines above and below it, exist as widgets; the
// others are numbers. When the player scrolls, a row that leaves the view is
// handed to a row that comes into it (`bind` sets the new row's content on a
// widget that showed another), so a scroll costs the rows that change, and a
// list of 100 000 rows costs what 20 cost. `set_rows` with the same count
// binds the rows in sight again: a screen's rebuild keeps the list, its
// height and so the scroll position.
//
// Kinetic, wheel and bar scrolling are the scroll view's, untouched. Tab
// moves through the rows' controls in reading order; at the edge of the rows
// that exist, the next row is brought into view and takes the focus. A row
// holding the focus is kept while it is out of sight. Each row widget names
// itself for a screen reader, as it would anywhere else.
//
// A widget is at most QWIDGETSIZE_MAX pixels tall. A list taller than
// MAX_HEIGHT keeps that height and moves its rows faster than the bar, so
// that the last of MAX_ROWS rows can still be reached. More than MAX_ROWS
// rows are not shown: the bound against a server that sends millions.

#include <QPointer>
#include <QWidget>

#include <cstddef>
#include <functional>
#include <map>
#include <optional>
#include <vector>

class QAbstractScrollArea;

class RowList : public QWidget {
    Q_OBJECT
public:
    static constexpr size_t MAX_ROWS = 1'000'000;
    // Lines made beyond each edge of the view, so that a slow scroll or a
    // Tab finds its next row made.
    static constexpr int MARGIN = 3;
    // Pixels; the tallest a list grows before its rows move faster than the bar.
    static constexpr int MAX_HEIGHT = 8'000'000;

    // A new, empty row widget of the list's kind.
    using Make = std::function<QWidget*()>;
    // Shows row `index` on `row` (made by Make; it may have shown another).
    using Bind = std::function<void(QWidget* row, size_t index)>;

    explicit RowList(QWidget* parent = nullptr);
    ~RowList() override;

    // Rows of `row_height` pixels (0: as tall as the first row's size hint)
    // in `columns` equal columns, `gap` pixels apart both ways.
    void set_shape(int row_height, int columns, int gap);
    // Shows `count` rows (at most MAX_ROWS), binding the ones in sight anew.
    void set_rows(size_t count, Make make, Bind bind);

    size_t count() const { return _count; }
    int row_height() const { return _row_height; }
    int columns() const { return _columns; }
    // The widget showing row `index`, or null when the row is not made.
    QWidget* row(size_t index) const;
    // The indices of the rows that exist, in order.
    std::vector<size_t> made() const;
    // The row a widget of this list shows (the widget or one inside it).
    std::optional<size_t> index_of(const QWidget* widget) const;
    // Scrolls the nearest scroll view so that row `index` is in sight.
    void show_row(size_t index);
    // Where row `index` stands in the list, in pixels.
    QRect row_rect(size_t index) const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    // Up and Down that a row's control leaves alone move to the row above
    // or below.
    void keyPressEvent(QKeyEvent* event) override;

private:
    size_t _lines() const;
    // The lines' height in pixels without the cap, and the list's with it.
    qint64 _full_height() const;
    int _height() const;
    // The pixels of the list that show now: [top, bottom).
    std::pair<int, int> _visible() const;
    // The controls of made rows that Tab reaches, by row, then in reading order.
    std::vector<QWidget*> _tab_stops() const;
    // Brings row `index` into sight and gives its first control the focus.
    bool _focus_row(size_t index, bool first);
    void _follow_scroll_view();
    void _measure();
    // Makes, binds and places the rows for the part in sight.
    void _place(bool bind_all = false);
    QWidget* _take_widget();

    size_t _count = 0;
    int _row_height = 0;
    bool _measured_height = false;
    int _columns = 1;
    int _gap = 0;
    Make _make;
    Bind _bind;
    std::map<size_t, QWidget*> _rows;
    std::vector<QWidget*> _spare;
    qint64 _rows_offset = 0;
    QPointer<QAbstractScrollArea> _area;
    bool _placing = false;
    bool _moving = false; // between ParentAboutToChange and ParentChange
};
