/*
 * Fills the whole bar, then draws the border line over the fill at the chosen edge.
 */
#include "screens/shell/bar_panel.h"

#include "ui/ui.h"

#include <QPainter>

namespace {
const QColor BAR_FILL = Ui::rgba(0.03, 0.05, 0.11, 0.88);
}

BarPanel::BarPanel(Edge line_at, QWidget* parent) : QWidget(parent), _edge(line_at) {}

void BarPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), BAR_FILL);
    // The line stays at least one pixel thick, even if px(1) gives 0.
    const int line = std::max(1, Ui::px(1));
    const int y = _edge == Edge::Top ? 0 : height() - line;
    p.fillRect(QRect(0, y, width(), line), Ui::BORDER);
}
