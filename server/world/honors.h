#pragma once
// Honors: the achievements of the game, the emblem and title an account
// wears, and the hall of fame. Achievements belong to the account, not to a
// governor: whatever any of its governors reached, in any universe or season,
// counts. Whether one is reached is measured from the world's facts about
// those governors; the world records the moment it first sees it reached
// (World::check_honors) and from then on it stays earned, whatever becomes
// of the facts. The World functions are in honors.cpp.

#include "base/json.h"

#include <QString>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

namespace standin {

class World;
struct Player;

struct EarnedHonor {
    int64_t at = 0;   // server clock, Unix milliseconds
    QString universe; // the universe of the governor who reached it
};

// What the world keeps of one account.
struct AccountHonors {
    std::map<QString, EarnedHonor> earned; // by achievement id
    std::optional<QString> emblem;         // worn; always one of an earned achievement
    std::optional<QString> title;
};

namespace Honors {

// What a goal counts over the account's governors: the best single governor
// (a season's figure) or the sum of all of them (a career's).
enum class Measure {
    Colonies,      // planets beyond the home world, best governor
    Planets,       // planets, best governor
    Victories,     // attacks won, all governors together
    ResearchLevel, // the highest level of any research
    BuildingLevel, // the highest level of any building on any planet
    Points,        // ranked points, best governor
    Founder,       // 1 while a governor leads an alliance (founded it, or took over)
    Expeditions,   // expeditions that reached the expanses, all governors together
    Podium,        // seasons finished in the first three places
};

struct Achievement {
    const char* id;
    const char* name;
    const char* description;
    const char* emblem; // an icon name of the client
    const char* title;
    Measure measure;
    double goal;
};

// Every achievement of the game, in the order the profile lists them.
const std::vector<Achievement>& achievements();
const Achievement* achievement(const QString& id);

// How far the account's governors have got towards an achievement, and the
// governor whose universe it is credited to (null while nothing counts).
struct Reached {
    double value = 0;
    const Player* by = nullptr;
};
Reached reached(const World& world, int account_id, const Achievement& a);

// A battle fought: the attacker (null for pirates) counts a victory when it
// won, and both keep the largest value destroyed they ever saw.
void note_battle(Player* attacker, Player& defender, bool attacker_won, double destroyed);

// GET profile: every achievement with the account's progress, and what it wears.
Json profile(const World& world, int account_id);
// GET halloffame: standing records, collectors and the podiums of past seasons.
Json hall_of_fame(const World& world);

// What the owner of a governor wears, as a ranking row or a galaxy slot shows it.
Json worn_emblem(const World& world, const Player& p);
Json worn_title(const World& world, const Player& p);

// The hall of fame's bounds.
constexpr size_t MAX_COLLECTORS = 10;

} // namespace Honors

} // namespace standin
