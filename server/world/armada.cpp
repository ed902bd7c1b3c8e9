// Pirate armadas: announced to a whole universe, fought by the home worlds of
// all its governors together. The rule is simple on purpose: the armada is
// beaten when the combined defence at its arrival is at least its strength.

#include "world/world.h"

#include "world/world_internal.h"

#include <QLocale>

#include <cmath>

namespace standin {

namespace {

// Without a given strength the armada is a tenth stronger than the defence it
// was announced to, so the governors must build up to fight it off.
constexpr double DEFAULT_STRENGTH_FACTOR = 1.1;

QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

} // namespace

double World::defense_of(const Planet& p) const
{
    const Player& owner = _players.at(p.player_id);
    const double weapons = Rules::combat_factor(owner.level(QStringLiteral("weaponsTech")));
    const double guard = 1.0 + defense_bonus(p);
    double sum = 0;
    for (const auto& [type, count] : p.units)
        if (const UnitRule* rule = Rules::unit(type))
            sum += rule->attack * weapons * double(count) * (rule->defense ? guard : 1.0);
    return sum;
}

double World::home_defense(int universe_id) const
{
    double sum = 0;
    for (const auto& [id, player] : _players)
        if (player.universe_id == universe_id && !player.planets.empty())
            if (const Planet* home = planet(player.planets.front()))
                sum += defense_of(*home);
    return sum;
}

Outcome World::schedule_armada(int universe_id, double seconds, double strength)
{
    Universe* u = universe(universe_id);
    if (!u)
        return refuse(404, "Dieses Universum gibt es nicht.");
    if (ended(*u))
        return refuse(409, "Diese Saison ist vorbei.");
    if (u->armada)
        return refuse(409, "In diesem Universum ist schon eine Piraten-Armada unterwegs.");
    Armada armada;
    armada.arrives = _now + to_millis(std::max(1.0, seconds));
    armada.strength = strength > 0 ? strength : std::round(home_defense(universe_id) * DEFAULT_STRENGTH_FACTOR);
    u->armada = armada;
    const QString warning =
        QStringLiteral("Die Armada (Stärke %1) greift die Heimatwelten von %2 gemeinsam an. Eure vereinte Abwehr "
                       "beträgt jetzt %3.")
            .arg(whole(armada.strength), u->name, whole(home_defense(universe_id)));
    for (const auto& [id, player] : _players)
        if (player.universe_id == universe_id)
            notify(id, QStringLiteral("system"), QStringLiteral("Eine Piraten-Armada ist im Anmarsch!"), warning,
                   Json::object());
    return std::nullopt;
}

void World::_armada_arrives(Universe& u)
{
    const Armada armada = *u.armada;
    u.armada.reset();
    const double defense = home_defense(u.id);
    const bool beaten = defense >= armada.strength;
    const QString text =
        beaten ? QStringLiteral("Die Heimatwelten von %1 haben die Piraten-Armada gemeinsam zurückgeschlagen "
                                "(Abwehr %2 gegen Stärke %3).")
               : QStringLiteral("Die Piraten-Armada hat die vereinte Abwehr der Heimatwelten von %1 durchbrochen "
                                "(Abwehr %2 gegen Stärke %3).");
    const QString told = text.arg(u.name, whole(defense), whole(armada.strength));
    add_chronicle(u, QStringLiteral("armada"), told);
    const QString title = beaten ? QStringLiteral("Die Piraten-Armada wurde zurückgeschlagen!")
                                 : QStringLiteral("Die Piraten-Armada hat die Abwehr durchbrochen!");
    for (const auto& [id, player] : _players)
        if (player.universe_id == u.id)
            notify(id, QStringLiteral("system"), title, told, Json::object());
}

} // namespace standin
