#pragma once
// A battle at a planet, round by round, and what it leaves: loot, debris and
// rebuilt defence. Pure rules; the world applies the outcome (missions.cpp).
//
// Every unit fires once a round. Its shots spread over the other side's unit
// types by their numbers; a shot loses the target's shield from its attack,
// but keeps a tenth of it at least. Damage piles up on a type; every full
// hull of damage destroys one unit. Both sides fire at once, a luck factor of
// ±15 % per side and round comes from the world's random generator, and the
// battle ends when a side is gone or after six rounds.

#include "world/world_model.h"

#include <random>
#include <vector>

namespace standin {

namespace Combat {

constexpr int MAX_ROUNDS = 6;
constexpr double LOOT_SHARE = 0.5;   // of the defender's stock, when the attacker wins
constexpr double DEBRIS_SHARE = 0.3; // of the ore and silicon of destroyed ships
constexpr double REBUILT_SHARE = 0.7; // of the destroyed defence, standing again after the battle

struct Side {
    Ships units;     // ships and, for the defender, defence
    Levels research; // weapons, shields and armour raise the values
};

struct Round {
    double attacker_damage = 0, defender_damage = 0;
    int64_t attacker_shots = 0, defender_shots = 0;
    Ships attacker_units, defender_units; // left after the round
};

struct Battle {
    QString winner; // "attacker", "defender" or "draw"
    std::vector<Round> rounds;
    Ships attacker_left, defender_left;
    Ships attacker_losses, defender_losses;
};

Battle fight(const Side& attacker, const Side& defender, std::mt19937& rng);

// The share of the stock the attacker carries off, as much of it as fits.
Resources loot(const Resources& stock, double room);
// The wreckage of destroyed ships; defence leaves none.
Resources debris(const Ships& lost);
Ships rebuilt_defense(const Ships& lost);
// What units are worth: the resources they cost, all kinds together.
double value(const Ships& units);

} // namespace Combat

} // namespace standin
