#pragma once
// The resource picker of the market's offer form: a muted caption over one
// row of three icon toggles (ore, silicon, helium) and the amount spinner.
// Exactly the chosen resource's toggle shows as pressed; pressing the chosen
// one again keeps it chosen.

#include <QString>
#include <QWidget>

#include <array>

namespace Ui {
class Button;
class SpinBox;
}

class MarketPicker : public QWidget {
    Q_OBJECT
public:
    // The spinner's range and grid.
    static constexpr int MAX_AMOUNT = 1'000'000'000;
    static constexpr int STEP = 100;

    MarketPicker(const QString& caption, const QString& choice, int amount);

    const QString& choice() const { return _choice; }
    void choose(const QString& resource);
    // The spinner's value, taking a number still being typed.
    int amount();
    Ui::SpinBox* spin() const { return _spin; }

signals:
    void chosen(const QString& resource);
    // Only for what the player changed, not for the starting value.
    void amount_changed(int amount);

private:
    QString _choice;
    std::array<Ui::Button*, 3> _buttons{};
    Ui::SpinBox* _spin = nullptr;
};
