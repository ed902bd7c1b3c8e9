#pragma once
// Themed drop-down (a QComboBox painted by the theme style).

#include <QComboBox>

namespace Ui {

class Dropdown : public QComboBox {
    Q_OBJECT
public:
    explicit Dropdown(const QStringList& items = {}, QWidget* parent = nullptr);
};

} // namespace Ui
