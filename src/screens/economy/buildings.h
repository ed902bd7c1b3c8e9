#pragma once
// The buildings screen ("buildings", tab "Bauen"): the planet's building
// queue with live progress and a cancel for the last job, then every building
// as an item card, grouped by purpose. Built from the planet state and
// rebuilt with every new one; orders go through Game::act.
//
// A type of the groups that the state's `buildings` list lacks gets no card,
// and a group left without any card is not shown at all: the screen shows
// only what the server describes.

#include "base/json.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"

#include <QString>

#include <cstdint>
#include <vector>

class Buildings : public ScreenBase {
    Q_OBJECT
public:
    struct Group {
        QString title;
        std::vector<QString> types; // in card order
    };
    // In the order shown; the first group only on a planet with a station.
    static const std::vector<Group>& GROUPS();

    explicit Buildings(QWidget* parent = nullptr);

    // The queue limit of the state last built ("buildQueueMax", 5 without it).
    int64_t MAX_QUEUE = 5;

    static QString upgrade_path(int64_t planet_id, const QString& type);
    static QString cancel_path(int64_t planet_id);

protected:
    void build() override;

private:
    void _build_queue(const std::vector<PlanetState::BuildJob>& queue);
    void _build_groups(const Json& state, bool block);
    void _confirm_cancel();

    // The planet the shown state describes. Orders go to it: right after a
    // planet switch the store's current id already names the next planet
    // while these cards still show this one.
    int64_t _planet_id = 0;
};
