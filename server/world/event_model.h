#pragma once
// The records of what goes on in a universe besides the governors' orders:
// anomalies on free positions, the weekly challenge, bounties on governors
// and the latest armada that struck. Times are Unix milliseconds of the
// server clock.

#include "world/world_model.h"

#include <QString>

#include <algorithm>
#include <map>
#include <optional>
#include <vector>

namespace standin {

// A vortex of resources on a free position; the first fleet to reach it taps it.
struct Anomaly {
    int id = 0;
    Coords at;
    Resources content;
    Millis appears = 0, expires = 0;
};

struct ChallengeResult {
    QString name;
    std::optional<QString> winner; // none when nobody gained anything
    double value = 0;
};

// This week's contest: the most points gained since it began wins the prize.
struct Challenge {
    bool open = false; // false once the season is over
    QString name, description, unit;
    Resources prize;
    Millis starts = 0, ends = 0;
    std::map<int, double> base; // the ranked points of each governor when the week began
    std::optional<ChallengeResult> last;
};

// The week ends early when the season does; its end may be moved after the week began.
inline Millis challenge_end(const Challenge& c, const Universe& u)
{
    return u.ends ? std::min(c.ends, *u.ends) : c.ends;
}

// One governor's stake on the head of another, held until it is won or runs out.
struct Bounty {
    int id = 0;
    int target_id = 0;
    int sponsor_id = 0;
    int planet_id = 0; // where the stake was taken from, and where it goes back
    Resources stake;
    Millis placed = 0, expires = 0;
};

// A home world the armada meets, as it stood then.
struct ArmadaDefender {
    int player_id = 0;
    QString name;
    double defense = 0;
    double destroyed = 0; // value of pirate ships destroyed, in resources
};

struct ArmadaStrike {
    Armada armada;
    bool beaten = false;
    std::vector<ArmadaDefender> defenders; // most destroyed first
};

struct UniverseEvents {
    std::vector<Anomaly> anomalies;
    Challenge challenge;
    std::vector<Bounty> bounties; // oldest first
    std::optional<ArmadaStrike> last_armada;
};

} // namespace standin
