#pragma once
// The planet state record: everything the client shows about one planet and
// the empire around it, made from the world at its current moment.

#include "world/world.h"

#include "base/json.h"

namespace standin {

namespace PlanetState {

// Settles the planet's stock to the world's moment first, so "resources"
// and "serverTime" belong together.
Json build(World& world, Planet& planet);

Json missing_json(const std::vector<Requirement>& missing);
Json decision_record(const Decision& d);
Json chronicle_entry(const ChronicleEntry& e);

} // namespace PlanetState

} // namespace standin
