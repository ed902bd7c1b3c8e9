#pragma once
// The amount picker of a unit card: "−" and "+" around a whole-number
// spinner, and "Max" for as many as can be ordered now. The spinner runs from
// 1 to the orderable number (at least 1). A new limit keeps the player's
// amount, clamped into the new range, so a state that arrives while a job
// runs does not take the choice away.

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <functional>

namespace Ui {
class Button;
class SpinBox;
}

class AmountPicker : public QWidget {
    Q_OBJECT
public:
    // The most one order asks for. A "canBuild" above it (a server may send
    // anything up to 1e18) is taken as this, so the spinner stays an int and
    // "+" can never overflow.
    static constexpr int64_t MAX_AMOUNT = 1'000'000'000;

    // unit: the unit's name, which names the spinner ("Anzahl Leichter Jäger").
    explicit AmountPicker(const QString& unit);

    // The orderable number now; 0 or less: none.
    void set_limit(int64_t can_build);
    int64_t limit() const { return _limit; }
    // The spinner's value, taking a typed number that has not been confirmed.
    int amount();
    void reset();
    Ui::SpinBox* spin() const { return _spin; }
    // Called whenever the amount changes (set again by every build).
    void set_on_change(std::function<void()> on_change) { _on_change = std::move(on_change); }

private:
    void _step(int by);

    Ui::SpinBox* _spin = nullptr;
    Ui::Button* _max = nullptr;
    int64_t _limit = -1;
    std::function<void()> _on_change;
};
