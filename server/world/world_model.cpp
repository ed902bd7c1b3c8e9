#include "world/world_model.h"

namespace standin {

QString Planet::coords() const
{
    return QStringLiteral("%1:%2:%3").arg(sector).arg(system).arg(position);
}

int Planet::level(const QString& type) const
{
    auto it = levels.find(type);
    return it == levels.end() ? 0 : it->second;
}

int Player::level(const QString& type) const
{
    auto it = research.find(type);
    return it == research.end() ? 0 : it->second;
}

} // namespace standin
