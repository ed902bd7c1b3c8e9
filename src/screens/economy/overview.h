#pragma once
// The overview ("overview", tab "Planet"), the game's home screen: the
// current planet turning in its orbit, rank, points and the season's end,
// then whatever needs attention — hostile fleets, a pirate armada, waiting
// expedition decisions, the station's tools, the next mission, running jobs,
// fleets under way, the specialization, the universe's news and the stores.
// Every panel leads with one tap to where the player acts. Built from the
// planet state and rebuilt with every new one; a panel whose values did not
// change is kept as it is, so the planet and its orbit turn on undisturbed.

#include "base/json.h"
#include "screens/screen_base.h"

#include <QString>

#include <array>
#include <cstdint>

class Overview : public ScreenBase {
    Q_OBJECT
public:
    explicit Overview(QWidget* parent = nullptr);

    // The caption of a planet kind (empty for a kind without one).
    static QString kind_name(const QString& kind);
    static QString claim_path(const QString& mission_id);

    // At most this many panels of each: a hostile server could send
    // thousands of entries. Hostile fleets end with a "+N weitere" line, as
    // they are a threat; decisions and news are cut silently (the decisions
    // are all on the fleet screen, the news in the chronicle).
    static constexpr size_t MAX_HOSTILE = 10;
    static constexpr size_t MAX_DECISIONS = 10;
    static constexpr size_t MAX_NEWS = 10;

protected:
    void build() override;
    void tick_fast() override;

private:
    // The lists the panels go into: all the column in portrait, two or three
    // side by side in landscape.
    std::array<QWidget*, 3> _lists();

    void _hero(const Json& state);
    void _names(const Json& state);
    void _tiles(const Json& state, double now);
    void _notice(const Json& state);
    void _hostile(const Json& state, double now);
    void _armada(const Json& state);
    void _decisions(const Json& state);
    void _station(const Json& state);
    void _mission(const Json& state);
    void _jobs(const Json& state);
    void _fleets(const Json& state);
    void _specialization(const Json& state);
    void _news(const Json& state);
    void _stores(const Json& state);

    // The planet the shown state describes; orders go to it.
    int64_t _planet_id = 0;
};
