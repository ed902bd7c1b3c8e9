#pragma once
// The cost of an item as icon + amount pairs ("ore", "silicon", "helium";
// amounts of 0 or less are left out), each amount red while the stock is
// short of it. Set anew every second against the counted-forward stock, so
// `set` changes only the texts and colours that differ and builds entries
// only when the resources of the cost change. A screen reader reads it as
// one line: "Kosten: Erz 1.200, Silizium 400 (zu wenig)".

#include "game/planet_state.h"

#include <QWidget>

#include <array>

class QLabel;

namespace Ui {
class Label;
}

class CostLine : public QWidget {
    Q_OBJECT
public:
    // size: text size in units.
    explicit CostLine(double size = 21, QWidget* parent = nullptr);

    // `have` null: no amount is checked.
    void set(const PlanetState::ResourceSet& cost, const PlanetState::ResourceSet* have);
    // The line as a reader hears it; empty for no cost.
    static QString spoken(const PlanetState::ResourceSet& cost, const PlanetState::ResourceSet* have);

private:
    double _size;
    // Which resources have an entry, in RESOURCES order.
    std::array<bool, 3> _shown{false, false, false};
    std::array<Ui::Label*, 3> _amounts{nullptr, nullptr, nullptr};
};
