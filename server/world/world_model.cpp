/*
 * Read-only helpers on the world's records: coordinates as text, ship totals, level lookups and
 * units as JSON.
 */
#include "world/world_model.h"

namespace standin {

Json units_json(const Ships& units)
{
    Json out = Json::object();
    // Walks the rules rather than the map, so a type the catalogue does not list is left out.
    for (const UnitRule& rule : Rules::units()) {
        auto it = units.find(rule.type);
        if (it != units.end() && it->second > 0)
            out[rule.type.toStdString()] = it->second;
    }
    return out;
}

QString Coords::text() const
{
    return QStringLiteral("%1:%2:%3").arg(sector).arg(system).arg(position);
}

QString Planet::coords() const { return at().text(); }

int64_t Fleet::ship_count() const
{
    int64_t n = 0;
    for (const auto& [type, count] : ships)
        n += count;
    return n;
}

int Planet::level(const QString& type) const
{
    // A type without an entry reads as level 0, and the lookup adds none.
    auto it = levels.find(type);
    return it == levels.end() ? 0 : it->second;
}

int Player::level(const QString& type) const
{
    auto it = research.find(type);
    return it == research.end() ? 0 : it->second;
}

} // namespace standin
