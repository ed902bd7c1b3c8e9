#pragma once
// Small helpers shared by the world's domain files (world/*.cpp); nothing
// outside the world includes this.

#include "world/outcome.h"
#include "world/world_model.h"

#include <cmath>

namespace standin {

constexpr Millis HOUR = 3600 * 1000;
constexpr Millis DAY = 24 * HOUR;

inline Millis to_millis(double seconds) { return Millis(std::ceil(seconds * 1000.0)); }

inline Refusal refuse(int status, const char* message) { return {status, QString::fromUtf8(message)}; }

} // namespace standin
