#pragma once
// Themed whole-number spinner. Every value - set, stepped or typed - is snapped
// to the step grid that starts at the minimum and then clamped to the range;
// the maximum itself stays reachable when it lies off the grid.

#include <QSpinBox>

namespace Ui {

class SpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinBox(int minimum = 0, int maximum = 100, int step = 1, QWidget* parent = nullptr);

    // The value snapped and clamped as typed values are.
    int snapped(int v) const;
    // setValue with snapping (QSpinBox::setValue itself only clamps).
    void set_value(int v);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    void fixup(QString& input) const override;
};

} // namespace Ui
