/*
 * Rounds, scales and serialises resource sets.
 */
#include "world/resources.h"

#include <cmath>

namespace standin {

Resources Resources::rounded() const
{
    return {std::round(ore), std::round(silicon), std::round(helium)};
}

Resources Resources::fitted(double room) const
{
    const double sum = total();
    if (sum <= 0 || room <= 0)
        return {};
    // Scaling by one factor keeps the mix: 300 ore and 100 silicon in a room of 200 become 150 and
    // 50.
    const Resources taken = sum <= room ? *this : *this * (room / sum);
    // Rounding down keeps the sum from exceeding the room.
    return {std::floor(taken.ore), std::floor(taken.silicon), std::floor(taken.helium)};
}

Json Resources::to_json() const
{
    return Json{{"ore", ore}, {"silicon", silicon}, {"helium", helium}};
}

Json Resources::to_json_nonzero() const
{
    Json j = Json::object();
    if (ore != 0.0)
        j["ore"] = ore;
    if (silicon != 0.0)
        j["silicon"] = silicon;
    if (helium != 0.0)
        j["helium"] = helium;
    return j;
}

} // namespace standin
