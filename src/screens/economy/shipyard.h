#pragma once
// The shipyard screen ("shipyard", tab "Werft"): the planet's shipyard queue
// with live progress, then on two tabs every ship or defence type as an item
// card with its combat values, the number present and queued, and an amount
// picker to order several units at once. Units of a job arrive one after the
// other. Built from the planet state and rebuilt with every new one; orders
// go through Game::act.
//
// A picked amount outlives new states of the same planet (a running job
// brings one with every delivered unit) and a new scale: it is clamped into
// the new range and goes back to 1 after its card's successful order, on
// another planet or tab.

#include "base/json.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <vector>

class Shipyard : public ScreenBase {
    Q_OBJECT
public:
    static inline const QString SHIPS = QStringLiteral("ship");
    static inline const QString DEFENSE = QStringLiteral("defense");
    // Most cards and queue rows built; the rest are counted.
    static constexpr size_t MAX_CARDS = 200;
    static constexpr size_t MAX_QUEUE_ROWS = 20;

    explicit Shipyard(QWidget* parent = nullptr);

    // SHIPS or DEFENSE.
    const QString& tab() const { return _tab; }

    static QString order_path(int64_t planet_id);

protected:
    void build() override;

private:
    void _build_tabs();
    void _build_queue(const std::vector<PlanetState::ShipyardJob>& queue);
    void _build_cards(const Json& state, bool vacation);
    void _show_tab(const QString& tab);

    QString _tab = SHIPS;
    // The planet the shown state describes; orders go to it.
    int64_t _planet_id = 0;
    // The amounts picked on the shown tab by type, kept apart from the
    // pickers: a build from scratch makes new ones.
    QHash<QString, int> _amounts;
};
