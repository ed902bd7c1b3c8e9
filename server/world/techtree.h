#pragma once
// The tech tree of a planet: every building, research, ship and defence of
// the rules as a node with its requirements, each marked met or not for this
// planet and its owner's research, and how far the planet has it (a
// building's level here, the owner's research level, the units stationed).

#include "base/json.h"

namespace standin {

class World;
struct Planet;

namespace Techtree {

// The "nodes" of the answer, in the order of the rules: buildings, research, ships, defence.
Json nodes(const World& world, const Planet& planet);

} // namespace Techtree

} // namespace standin
