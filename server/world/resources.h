#pragma once
// A set of the three stored resources, as costs, stock, capacity and rates.

#include "base/json.h"

namespace standin {

struct Resources {
    double ore = 0.0;
    double silicon = 0.0;
    double helium = 0.0;

    Resources operator+(const Resources& o) const { return {ore + o.ore, silicon + o.silicon, helium + o.helium}; }
    Resources operator-(const Resources& o) const { return {ore - o.ore, silicon - o.silicon, helium - o.helium}; }
    Resources operator*(double f) const { return {ore * f, silicon * f, helium * f}; }
    Resources& operator+=(const Resources& o) { return *this = *this + o; }
    Resources& operator-=(const Resources& o) { return *this = *this - o; }

    bool covers(const Resources& cost) const
    {
        return ore >= cost.ore && silicon >= cost.silicon && helium >= cost.helium;
    }
    double total() const { return ore + silicon + helium; }
    // Whole units, as costs are shown and paid.
    Resources rounded() const;
    // As much of this as `room` holds, shared out evenly, in whole units.
    Resources fitted(double room) const;
    Json to_json() const;
    // Only the resources that are not zero (effect records list changes only).
    Json to_json_nonzero() const;
};

} // namespace standin
