#include "ui/dropdown.h"

#include "ui/ui.h"

#include <QAbstractItemView>

namespace Ui {

Dropdown::Dropdown(const QStringList& items, QWidget* parent) : QComboBox(parent)
{
    setFont(Ui::font(500, false, 26));
    addItems(items);
    setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    setMinimumContentsLength(4);
    view()->setFont(font());
}

} // namespace Ui
