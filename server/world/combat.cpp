#include "world/combat.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace Combat {

namespace {

struct Group {
    QString type;
    int64_t start = 0;
    double attack = 0, shield = 0, hull = 1;
    double damage = 0;
    double pending = 0; // taken this round, applied when both sides have fired

    int64_t alive() const
    {
        const int64_t destroyed = int64_t(std::floor(damage / hull + 1e-9));
        return start - std::min(start, destroyed);
    }
};

int tech(const Levels& research, const char* type)
{
    auto it = research.find(QString::fromLatin1(type));
    return it == research.end() ? 0 : it->second;
}

std::vector<Group> groups_of(const Side& side)
{
    const double weapons = Rules::combat_factor(tech(side.research, "weaponsTech"));
    const double shields = Rules::combat_factor(tech(side.research, "shieldTech"));
    const double armor = Rules::combat_factor(tech(side.research, "armorTech"));
    std::vector<Group> out;
    for (const UnitRule& rule : Rules::units()) {
        auto it = side.units.find(rule.type);
        if (it == side.units.end() || it->second <= 0)
            continue;
        out.push_back({rule.type, it->second, rule.attack * weapons, rule.shield * shields,
                       std::max(1.0, rule.hull * armor)});
    }
    return out;
}

int64_t alive(const std::vector<Group>& side)
{
    int64_t n = 0;
    for (const Group& g : side)
        n += g.alive();
    return n;
}

// One side's shots of a round, held as pending damage on the other side.
int64_t fire(const std::vector<Group>& from, std::vector<Group>& at, double luck)
{
    const int64_t targets = alive(at);
    if (targets == 0)
        return 0;
    int64_t shots = 0;
    for (const Group& g : from) {
        const int64_t a = g.alive();
        if (a == 0 || g.attack <= 0)
            continue;
        shots += a;
        for (Group& t : at) {
            const int64_t ta = t.alive();
            if (ta == 0)
                continue;
            const double per_shot = std::max(0.1 * g.attack, g.attack - t.shield);
            t.pending += double(a) * (double(ta) / double(targets)) * per_shot * luck;
        }
    }
    return shots;
}

// Applies the pending damage; what hits an already destroyed unit is not counted.
double take(std::vector<Group>& side)
{
    double dealt = 0;
    for (Group& g : side) {
        const double room = double(g.start) * g.hull - g.damage;
        const double applied = std::min(g.pending, std::max(0.0, room));
        g.damage += applied;
        g.pending = 0;
        dealt += applied;
    }
    return dealt;
}

Ships left_of(const std::vector<Group>& side)
{
    Ships out;
    for (const Group& g : side)
        if (g.alive() > 0)
            out[g.type] = g.alive();
    return out;
}

Ships losses_of(const std::vector<Group>& side)
{
    Ships out;
    for (const Group& g : side)
        if (g.start > g.alive())
            out[g.type] = g.start - g.alive();
    return out;
}

} // namespace

Battle fight(const Side& attacker, const Side& defender, std::mt19937& rng)
{
    std::vector<Group> att = groups_of(attacker);
    std::vector<Group> def = groups_of(defender);
    std::uniform_real_distribution<double> luck(0.85, 1.15);
    Battle battle;
    while (int(battle.rounds.size()) < MAX_ROUNDS && alive(att) > 0 && alive(def) > 0) {
        Round r;
        const double att_luck = luck(rng);
        const double def_luck = luck(rng);
        r.attacker_shots = fire(att, def, att_luck);
        r.defender_shots = fire(def, att, def_luck);
        r.attacker_damage = std::round(take(def));
        r.defender_damage = std::round(take(att));
        r.attacker_units = left_of(att);
        r.defender_units = left_of(def);
        battle.rounds.push_back(std::move(r));
    }
    const int64_t att_left = alive(att), def_left = alive(def);
    battle.winner = att_left > 0 && def_left == 0   ? QStringLiteral("attacker")
                    : att_left == 0 && def_left > 0 ? QStringLiteral("defender")
                                                    : QStringLiteral("draw");
    battle.attacker_left = left_of(att);
    battle.defender_left = left_of(def);
    battle.attacker_losses = losses_of(att);
    battle.defender_losses = losses_of(def);
    return battle;
}

Resources loot(const Resources& stock, double room)
{
    const Resources share{std::max(0.0, stock.ore), std::max(0.0, stock.silicon), std::max(0.0, stock.helium)};
    return (share * LOOT_SHARE).fitted(room);
}

Resources debris(const Ships& lost)
{
    Resources out;
    for (const auto& [type, count] : lost)
        if (const UnitRule* rule = Rules::unit(type); rule && !rule->defense) {
            out.ore += rule->cost.ore * double(count) * DEBRIS_SHARE;
            out.silicon += rule->cost.silicon * double(count) * DEBRIS_SHARE;
        }
    return out.rounded();
}

Ships rebuilt_defense(const Ships& lost)
{
    Ships out;
    for (const auto& [type, count] : lost)
        if (const UnitRule* rule = Rules::unit(type); rule && rule->defense) {
            const int64_t n = int64_t(std::floor(double(count) * REBUILT_SHARE));
            if (n > 0)
                out[type] = n;
        }
    return out;
}

double value(const Ships& units)
{
    double sum = 0;
    for (const auto& [type, count] : units)
        if (const UnitRule* rule = Rules::unit(type))
            sum += rule->cost.total() * double(count);
    return sum;
}

} // namespace Combat

} // namespace standin
