#include "ui/spin_box.h"

#include "ui/ui.h"

#include <QLineEdit>

#include <algorithm>
#include <cmath>

namespace Ui {

SpinBox::SpinBox(int minimum, int maximum, int step, QWidget* parent) : QSpinBox(parent)
{
    setRange(minimum, std::max(minimum, maximum));
    setSingleStep(std::max(1, step));
    setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    // A value is taken when typing ends, so a half-typed number never snaps
    // under the player's fingers.
    setKeyboardTracking(false);
    setAlignment(Qt::AlignCenter);
    setFont(Ui::font(500, false, 26));
    setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    QPalette pal = palette();
    pal.setColor(QPalette::Base, CLEAR);
    pal.setColor(QPalette::Text, TEXT);
    setPalette(pal);
    lineEdit()->setPalette(pal);
}

int SpinBox::snapped(int v) const
{
    // The range's ends are always reachable, even off the grid: a stock of
    // 1234 at steps of 500 can be taken whole.
    if (v >= maximum())
        return maximum();
    const qint64 lo = minimum();
    const qint64 step = std::max(1, singleStep());
    const double steps = std::round(static_cast<double>(v - lo) / static_cast<double>(step));
    const qint64 on_grid = lo + static_cast<qint64>(steps) * step;
    return static_cast<int>(std::clamp<qint64>(on_grid, minimum(), maximum()));
}

void SpinBox::set_value(int v)
{
    setValue(snapped(v));
}

QValidator::State SpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    const QString t = input.trimmed();
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return QValidator::Intermediate;
    bool ok = false;
    t.toLongLong(&ok);
    // Any whole number is accepted as typed; valueFromText clamps and snaps it.
    return ok ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinBox::valueFromText(const QString& text) const
{
    bool ok = false;
    const qint64 typed = text.trimmed().toLongLong(&ok);
    if (!ok)
        return value();
    const qint64 bounded = std::clamp<qint64>(typed, minimum(), maximum());
    return snapped(static_cast<int>(bounded));
}

void SpinBox::fixup(QString& input) const
{
    input = QString::number(valueFromText(input));
}

} // namespace Ui
