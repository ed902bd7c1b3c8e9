#pragma once
// Themed drop-down (a QComboBox painted by the theme style). The wheel
// changes its choice only while it has focus (from a click or Tab); over an
// unfocused drop-down the wheel passes on and scrolls what lies below it.

#include <QComboBox>

namespace Ui {

class Dropdown : public QComboBox {
    Q_OBJECT
public:
    explicit Dropdown(const QStringList& items = {}, QWidget* parent = nullptr);

protected:
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace Ui
