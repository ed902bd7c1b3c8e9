#include "ui/flow_layout.h"

#include "ui/ui.h"

#include <QWidget>

#include <algorithm>

namespace Ui {

FlowLayout::FlowLayout(double h_gap, double v_gap, QWidget* parent)
    : QLayout(parent), _h_gap(px(h_gap)), _v_gap(px(v_gap))
{
    setContentsMargins(0, 0, 0, 0);
}

FlowLayout::~FlowLayout()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

// Adding and taking invalidate, as Qt's own layouts do: the widget and its
// ancestors then ask for its size again (an emptied row must give up its
// height).
void FlowLayout::addItem(QLayoutItem* item)
{
    _items.append(item);
    invalidate();
}

int FlowLayout::count() const
{
    return static_cast<int>(_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return _items.value(index);
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    if (index < 0 || index >= _items.size())
        return nullptr;
    QLayoutItem* item = _items.takeAt(index);
    invalidate();
    return item;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return _arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : _items)
        size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // One line of everything: what the row wants when there is room.
    int w = 0;
    int h = 0;
    for (const QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        if (w > 0)
            w += _h_gap;
        w += item->sizeHint().width();
        h = std::max(h, item->sizeHint().height());
    }
    const QMargins m = contentsMargins();
    return QSize(w + m.left() + m.right(), h + m.top() + m.bottom());
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    _arrange(rect, true);
}

// Items keep their size hint; a line's items share its top and are centred
// vertically within the line's height.
int FlowLayout::_arrange(const QRect& rect, bool apply) const
{
    const QMargins m = contentsMargins();
    const QRect area = rect.marginsRemoved(m);
    int x = area.x();
    int y = area.y();
    int line_h = 0;
    QList<QPair<QLayoutItem*, QRect>> line;
    auto flush = [&] {
        if (apply)
            for (auto& [item, r] : line)
                item->setGeometry(QRect(r.x(), y + (line_h - r.height()) / 2, r.width(), r.height()));
        line.clear();
    };
    for (QLayoutItem* item : _items) {
        if (item->isEmpty())
            continue;
        QSize s = item->sizeHint().boundedTo(item->maximumSize()).expandedTo(item->minimumSize());
        s.setWidth(std::min(s.width(), std::max(1, area.width())));
        if (x > area.x() && x + s.width() > area.x() + area.width()) {
            flush();
            x = area.x();
            y += line_h + _v_gap;
            line_h = 0;
        }
        line.append({item, QRect(QPoint(x, y), s)});
        x += s.width() + _h_gap;
        line_h = std::max(line_h, s.height());
    }
    flush();
    return y + line_h - rect.y() + m.bottom();
}

} // namespace Ui
