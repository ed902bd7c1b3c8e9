#include "ui/spin_box.h"

#include "base/format.h"
#include "ui/ui.h"

#include <QLineEdit>
#include <QWheelEvent>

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
    // Not Qt's wheel focus: a wheel that passes over the spinner while the
    // player scrolls must neither focus it nor turn it.
    setFocusPolicy(Qt::StrongFocus);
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

std::optional<qint64> SpinBox::read_typed(const QString& text)
{
    QString digits = text.trimmed();
    digits.remove(QLatin1Char('.'));
    bool ok = false;
    const qint64 n = digits.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QValidator::State SpinBox::validate(QString& input, int& pos) const
{
    Q_UNUSED(pos);
    QString t = input.trimmed();
    t.remove(QLatin1Char('.'));
    if (t.isEmpty() || t == QLatin1String("-") || t == QLatin1String("+"))
        return QValidator::Intermediate;
    // Any whole number is accepted as typed; valueFromText clamps and snaps it.
    return read_typed(input) ? QValidator::Acceptable : QValidator::Invalid;
}

int SpinBox::valueFromText(const QString& text) const
{
    const std::optional<qint64> typed = read_typed(text);
    if (!typed)
        return value();
    const qint64 bounded = std::clamp<qint64>(*typed, minimum(), maximum());
    return snapped(static_cast<int>(bounded));
}

QString SpinBox::textFromValue(int value) const { return format_num(value); }

void SpinBox::fixup(QString& input) const
{
    input = textFromValue(valueFromText(input));
}

void SpinBox::wheelEvent(QWheelEvent* event)
{
    if (!hasFocus()) {
        event->ignore();
        return;
    }
    QSpinBox::wheelEvent(event);
}

} // namespace Ui
