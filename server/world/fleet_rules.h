#pragma once
// The rules of flying: distances, speeds, flight times and fuel, what probes
// see and what an expedition finds. Pure functions of their inputs; the world
// (fleets.cpp, missions.cpp) keeps the fleets.

#include "world/outcome.h"
#include "world/rules.h"
#include "world/world_model.h"

#include <cstdint>
#include <vector>

namespace standin {

namespace FleetRules {

constexpr int EXPANSES = 16; // the position beyond a system's planets

// The mission ids in the order the dispatch form shows them.
const std::vector<QString>& missions();
bool known_mission(const QString& mission);
// Deploy and colonize leave the ships at their target.
bool returns_home(const QString& mission);

// The ships an order asks of a planet, as they came: ship types only, none
// negative, at least one, no more than stand there. `chosen` gets those above 0.
Outcome ships_from(const Planet& origin, const Ships& asked, Ships* chosen);

double distance(const Coords& from, const Coords& to);
// One ship's speed with its drive research.
double ship_speed(const UnitRule& rule, const Levels& research);
// The slowest ship sets the pace.
double fleet_speed(const Ships& ships, const Levels& research);
// One way, in seconds of the server clock; a faster universe flies sooner.
double flight_seconds(double distance, double speed, double universe_speed);
// Helium for the whole trip, out and back.
double fuel(const Ships& ships, double distance);
double cargo_capacity(const Ships& ships);

// How far probes see: their number against the gap in espionage research.
int espionage_depth(int64_t probes, int own_tech, int their_tech);
enum class Sight { Ships = 2, Defense = 3, Buildings = 5, Research = 7 };
inline bool sees(int depth, Sight what) { return depth >= int(what); }

enum class ExpeditionFind { Resources, Ships, Losses, Nothing, Hold };
// `roll` is a draw from 0 to 99.
ExpeditionFind expedition_find(uint32_t roll);
// What a find of resources holds, before the cargo room limits it.
Resources expedition_resources(int64_t ships);
// How long a holding expedition waits for its governor.
double hold_seconds(double universe_speed);

} // namespace FleetRules

} // namespace standin
