#include "ui/dropdown.h"

#include "ui/ui.h"

#include <QAbstractItemView>
#include <QWheelEvent>

namespace Ui {

Dropdown::Dropdown(const QStringList& items, QWidget* parent) : QComboBox(parent)
{
    setFont(Ui::font(500, false, 26));
    addItems(items);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
    view()->setFont(font());
    // Not Qt's wheel focus: a wheel that passes over the drop-down while the
    // player scrolls must neither focus it nor change its choice.
    setFocusPolicy(Qt::StrongFocus);
}

void Dropdown::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QComboBox::wheelEvent(event);
}

} // namespace Ui
