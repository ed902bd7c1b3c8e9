#pragma once
// Themed whole-number spinner. Every value - set, stepped or typed - is snapped
// to the step grid that starts at the minimum and then clamped to the range;
// the maximum itself stays reachable when it lies off the grid.
//
// It shows its value grouped in thousands as every other amount does
// ("12.345") and reads typed numbers with or without the points: a point is
// only ever a group mark, since amounts are whole.
//
// The wheel turns it only while it has focus (from a click or Tab); over an
// unfocused spinner the wheel passes on and scrolls what lies below it.

#include <QSpinBox>

#include <optional>

namespace Ui {

class SpinBox : public QSpinBox {
    Q_OBJECT
public:
    explicit SpinBox(int minimum = 0, int maximum = 100, int step = 1, QWidget* parent = nullptr);

    // The value snapped and clamped as typed values are.
    int snapped(int v) const;
    // setValue with snapping (QSpinBox::setValue itself only clamps).
    void set_value(int v);

    // The whole number a player typed, group points left out ("1.000",
    // "1000", " -12.345 "), or nothing when the text is no whole number.
    static std::optional<qint64> read_typed(const QString& text);

protected:
    QValidator::State validate(QString& input, int& pos) const override;
    int valueFromText(const QString& text) const override;
    QString textFromValue(int value) const override;
    void fixup(QString& input) const override;
    void wheelEvent(QWheelEvent* event) override;
};

} // namespace Ui
