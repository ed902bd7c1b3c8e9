#include "ui/row_list.h"

#include "ui/reuse.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QScrollArea>
#include <QScrollBar>

#include <algorithm>

namespace {

// What a list outside any scroll view treats as in sight: a phone's height.
constexpr int UNSCROLLED_VIEW = 1600;

bool holds_focus(const QWidget* row)
{
    const QWidget* focus = QApplication::focusWidget();
    return focus && (focus == row || row->isAncestorOf(focus));
}

} // namespace

RowList::RowList(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("row_list"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

RowList::~RowList()
{
    // Spares stand outside the list, so nothing else deletes them.
    for (QWidget* w : _spare)
        if (!w->parentWidget())
            delete w;
}

void RowList::set_shape(int row_height, int columns, int gap)
{
    columns = std::max(1, columns);
    gap = std::max(0, gap);
    const bool measured = row_height <= 0;
    if (measured == _measured_height && (measured || row_height == _row_height) && columns == _columns && gap == _gap)
        return;
    _measured_height = measured;
    _row_height = measured ? 0 : row_height;
    _columns = columns;
    _gap = gap;
    setFixedHeight(_height());
    _place();
}

void RowList::set_rows(size_t count, Make make, Bind bind)
{
    _count = std::min(count, MAX_ROWS);
    _make = std::move(make);
    _bind = std::move(bind);
    // Rows past the new end go with the next placing.
    for (auto it = _rows.begin(); it != _rows.end();) {
        if (it->first >= _count) {
            _spare.push_back(it->second);
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    _measure();
    const int height = _height();
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
    _place(true);
}

void RowList::_measure()
{
    if (!_measured_height || _row_height > 0 || !_count || !_make || !_bind)
        return;
    QWidget* probe = _take_widget();
    {
        const Reuse::Suspend own_parts;
        _bind(probe, 0);
    }
    _row_height = std::max(1, probe->sizeHint().height());
    _spare.push_back(probe);
}

QWidget* RowList::row(size_t index) const
{
    const auto it = _rows.find(index);
    return it == _rows.end() ? nullptr : it->second;
}

std::vector<size_t> RowList::made() const
{
    std::vector<size_t> out;
    out.reserve(_rows.size());
    for (const auto& [index, widget] : _rows)
        out.push_back(index);
    return out;
}

std::optional<size_t> RowList::index_of(const QWidget* widget) const
{
    for (const QWidget* w = widget; w && w != this; w = w->parentWidget())
        if (w->parentWidget() == this)
            for (const auto& [index, row] : _rows)
                if (row == w)
                    return index;
    return std::nullopt;
}

size_t RowList::_lines() const
{
    return (_count + size_t(_columns) - 1) / size_t(_columns);
}

qint64 RowList::_full_height() const
{
    const size_t lines = _lines();
    if (!lines || _row_height <= 0)
        return 0;
    return qint64(lines) * (_row_height + _gap) - _gap;
}

int RowList::_height() const
{
    return int(std::min<qint64>(_full_height(), MAX_HEIGHT));
}

QRect RowList::row_rect(size_t index) const
{
    const int line_step = _row_height + _gap;
    const int column = int(index % size_t(_columns));
    const qint64 y = qint64(index / size_t(_columns)) * line_step - _rows_offset;
    const int column_width = std::max(0, (width() - (_columns - 1) * _gap) / _columns);
    // The last column takes what the division left over.
    const int x = column * (column_width + _gap);
    const int w = column == _columns - 1 ? width() - x : column_width;
    return QRect(x, int(std::clamp<qint64>(y, -line_step, MAX_HEIGHT + line_step)), w, _row_height);
}

std::pair<int, int> RowList::_visible() const
{
    // The height it is set to, also before the layout has given it.
    const int own = _height();
    if (_area && _area->viewport()->isAncestorOf(this)) {
        const QWidget* viewport = _area->viewport();
        const int top = -mapTo(viewport, QPoint(0, 0)).y();
        const int bottom = top + viewport->height();
        return {std::clamp(top, 0, own), std::clamp(bottom, 0, own)};
    }
    return {0, std::min(own, UNSCROLLED_VIEW)};
}

void RowList::_follow_scroll_view()
{
    QAbstractScrollArea* found = nullptr;
    for (QWidget* up = parentWidget(); up; up = up->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(up); area && area->viewport()->isAncestorOf(this)) {
            found = area;
            break;
        }
    if (found == _area)
        return;
    if (_area) {
        _area->verticalScrollBar()->disconnect(this);
        _area->viewport()->removeEventFilter(this);
    }
    _area = found;
    if (!found)
        return;
    connect(found->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { _place(); });
    found->viewport()->installEventFilter(this);
}

QWidget* RowList::_take_widget()
{
    if (!_spare.empty()) {
        QWidget* w = _spare.back();
        _spare.pop_back();
        if (w->parentWidget() != this)
            w->setParent(this);
        return w;
    }
    QWidget* w = nullptr;
    {
        const Reuse::Suspend own_parts;
        w = _make();
    }
    w->setParent(this);
    return w;
}

void RowList::_place(bool bind_all)
{
    if (_placing || _moving)
        return;
    _placing = true;
    if (!_area)
        _follow_scroll_view();

    size_t first = 0, last = 0;
    // Out of any parent (on its way out of a build) it shows nothing.
    if (_count && _make && _bind && _row_height > 0 && parentWidget()) {
        const auto [top, bottom] = _visible();
        const qint64 full = _full_height();
        const int own = _height();
        _rows_offset = 0;
        if (full > own) {
            // Past the cap the part in sight stands for the same share of all rows.
            const int view = bottom - top;
            const qint64 room = own - view;
            _rows_offset = room > 0 ? qint64(double(top) * double(full - view) / double(room)) - top : 0;
        }
        const qint64 step = _row_height + _gap;
        // As many lines wherever the view stands, so that a scroll hands
        // rows on instead of making and dropping one at every line.
        const qint64 in_view = (bottom - top + step - 1) / step + 1;
        const qint64 first_line = std::max<qint64>(0, (top + _rows_offset) / step - MARGIN);
        const qint64 last_line = std::min<qint64>(qint64(_lines()), first_line + in_view + 2 * MARGIN);
        first = size_t(first_line) * size_t(_columns);
        last = std::min(_count, size_t(std::max(first_line, last_line)) * size_t(_columns));
    }

    for (auto it = _rows.begin(); it != _rows.end();) {
        if ((it->first < first || it->first >= last) && !(it->first < _count && holds_focus(it->second))) {
            _spare.push_back(it->second);
            it = _rows.erase(it);
        } else {
            ++it;
        }
    }
    {
        const Reuse::Suspend own_parts;
        for (size_t i = first; i < last; ++i) {
            auto it = _rows.find(i);
            if (it == _rows.end()) {
                QWidget* w = _take_widget();
                _bind(w, i);
                _rows.emplace(i, w);
            } else if (bind_all) {
                _bind(it->second, i);
            }
        }
        if (bind_all)
            for (auto& [index, w] : _rows)
                if (index < first || index >= last)
                    _bind(w, index);
    }
    for (auto& [index, w] : _rows) {
        const QRect at = row_rect(index);
        if (w->geometry() != at)
            w->setGeometry(at);
        if (w->isHidden())
            w->show();
    }
    // A few rows wait out of the list for the next scroll near an end; the
    // rest goes. Out of the list, they are no part of what it shows.
    const size_t keep = size_t(2 * MARGIN + 2) * size_t(_columns);
    for (size_t k = 0; k < _spare.size(); ++k) {
        QWidget* w = _spare[k];
        if (w->parentWidget()) {
            w->hide();
            w->setParent(nullptr);
        }
        if (k >= keep)
            w->deleteLater();
    }
    if (_spare.size() > keep)
        _spare.resize(keep);
    _placing = false;
}

void RowList::show_row(size_t index)
{
    if (index >= _count)
        return;
    if (!_area)
        _follow_scroll_view();
    auto* area = qobject_cast<QScrollArea*>(_area.data());
    if (!area || !area->widget()) {
        _place();
        return;
    }
    const qint64 full = _full_height();
    const int own = _height();
    if (full > own) {
        // Past the cap: the bar position whose share of the rows puts this
        // one in the middle of the view.
        const int view = _area->viewport()->height();
        const qint64 line_top = qint64(index / size_t(_columns)) * (_row_height + _gap);
        const qint64 top = std::clamp<qint64>(line_top - (view - _row_height) / 2, 0, std::max<qint64>(0, full - view));
        const qint64 room = own - view;
        const int at = full > view ? int(double(top) * double(room) / double(full - view)) : 0;
        area->verticalScrollBar()->setValue(mapTo(area->widget(), QPoint()).y() + at);
    } else {
        const QPoint centre = mapTo(area->widget(), row_rect(index).center());
        area->ensureVisible(centre.x(), centre.y(), 0, _row_height / 2 + 1);
    }
    _place();
}

QSize RowList::sizeHint() const
{
    return QSize(0, _height());
}

QSize RowList::minimumSizeHint() const
{
    return QSize(0, _height());
}

bool RowList::event(QEvent* event)
{
    if (event->type() == QEvent::ParentAboutToChange) {
        // The move itself hides and moves the list: nothing to place for that.
        _moving = true;
    } else if (event->type() == QEvent::ParentChange) {
        _moving = false;
        // Taken out (a build gave the list up): what it showed may be gone
        // already, so it shows nothing from now on.
        if (!parentWidget()) {
            _count = 0;
            _make = nullptr;
            _bind = nullptr;
        }
        _follow_scroll_view();
        _place();
    } else if (event->type() == QEvent::Show) {
        _place();
    }
    return QWidget::event(event);
}

bool RowList::eventFilter(QObject* watched, QEvent* event)
{
    if (_area && watched == _area->viewport() && event->type() == QEvent::Resize)
        _place();
    return QWidget::eventFilter(watched, event);
}

void RowList::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    _place();
}

void RowList::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    _place();
}

std::vector<QWidget*> RowList::_tab_stops() const
{
    std::vector<QWidget*> out;
    for (const auto& [index, row] : _rows) {
        std::vector<QWidget*> in_row;
        if ((row->focusPolicy() & Qt::TabFocus) && row->isEnabled())
            in_row.push_back(row);
        for (QWidget* w : row->findChildren<QWidget*>())
            if ((w->focusPolicy() & Qt::TabFocus) && !w->focusProxy() && w->isVisible() && w->isEnabled())
                in_row.push_back(w);
        std::stable_sort(in_row.begin(), in_row.end(), [row = row](const QWidget* a, const QWidget* b) {
            const QPoint pa = a->mapTo(row, QPoint()), pb = b->mapTo(row, QPoint());
            return pa.y() != pb.y() ? pa.y() < pb.y() : pa.x() < pb.x();
        });
        out.insert(out.end(), in_row.begin(), in_row.end());
    }
    return out;
}

bool RowList::_focus_row(size_t index, bool first)
{
    show_row(index);
    QWidget* row = this->row(index);
    if (!row)
        return false;
    std::vector<QWidget*> stops;
    for (QWidget* w : _tab_stops())
        if (w == row || row->isAncestorOf(w))
            stops.push_back(w);
    if (stops.empty())
        return false;
    QWidget* target = first ? stops.front() : stops.back();
    target->window()->setAttribute(Qt::WA_KeyboardFocusChange);
    target->setFocus(first ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

bool RowList::focusNextPrevChild(bool next)
{
    // Within a row the window's own order holds; from a row's last control
    // (first, going back) the list moves to the next row with controls,
    // making it when it is not there yet.
    QWidget* focus = QApplication::focusWidget();
    const std::optional<size_t> here = index_of(focus);
    // Qt asks the same when a widget with the focus is hidden: that is no
    // step through the rows, and must not scroll.
    if (here && isVisible() && focus->isVisible()) {
        QWidget* row = this->row(*here);
        std::vector<QWidget*> own;
        for (QWidget* w : _tab_stops())
            if (w == row || row->isAncestorOf(w))
                own.push_back(w);
        const bool at_edge = !own.empty() && (next ? own.back() : own.front()) == focus;
        if (at_edge) {
            // Rows without controls are passed by; a few tries keep it cheap.
            for (size_t step = 1; step <= size_t(MARGIN + 1) * size_t(_columns); ++step) {
                if (next ? *here + step >= _count : step > *here)
                    break;
                if (_focus_row(next ? *here + step : *here - step, next))
                    return true;
            }
        }
    }
    return QWidget::focusNextPrevChild(next);
}

void RowList::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    const std::optional<size_t> here = index_of(QApplication::focusWidget());
    if (here && event->modifiers() == Qt::NoModifier && (key == Qt::Key_Up || key == Qt::Key_Down)) {
        const bool down = key == Qt::Key_Down;
        const size_t step = size_t(_columns);
        if (down ? *here + step < _count : *here >= step) {
            if (_focus_row(down ? *here + step : *here - step, true)) {
                event->accept();
                return;
            }
        }
    }
    QWidget::keyPressEvent(event);
}
