#pragma once
// The research screen ("research", tab "Forschung"): the empire's research
// queue with live progress and the lab each job runs in, a cancel for the
// last job, then every research field as an item card, grouped by subject.
// Research levels belong to the player and count on every planet; a job runs
// in the lab of the planet it was started from. Built from the planet state
// and rebuilt with every new one; orders go through Game::act.

#include "base/json.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"

#include <QString>

#include <cstdint>
#include <vector>

class Research : public ScreenBase {
    Q_OBJECT
public:
    struct Group {
        QString title;
        std::vector<QString> types; // in card order
    };
    static const std::vector<Group>& GROUPS();

    explicit Research(QWidget* parent = nullptr);

    static QString start_path(int64_t planet_id, const QString& type);
    static QString cancel_path(int64_t planet_id);
    // Where a job runs, for one started on another planet.
    static QString lab_line(int64_t job_planet, int64_t shown_planet);

protected:
    void build() override;

private:
    void _build_queue(const std::vector<PlanetState::ResearchJob>& queue, int64_t limit);
    void _build_groups(const Json& state, bool block, bool queue_empty);
    void _confirm_cancel();

    // The planet the shown state describes; orders go to it.
    int64_t _planet_id = 0;
};
