// Pirate armadas: announced to a whole universe, fought by the home worlds of
// all its governors together. The rule is simple on purpose: the armada is
// beaten when the combined defence at its arrival is at least its strength.

#include "world/world.h"

#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// Without a given strength the armada is a tenth stronger than the defence it
// was announced to, so the governors must build up to fight it off.
constexpr double DEFAULT_STRENGTH_FACTOR = 1.1;

// An armada's ships are worth what light fighters of its strength would cost
// (4 000 resources for an attack of 50); that is how its value and the value
// the defenders destroy are told.
constexpr double VALUE_PER_STRENGTH = 80.0;
// Of the armada's value, what the home worlds share as their reward when they
// fight it off, as ore, silicon and helium.
constexpr double REWARD_SHARE = 0.05;
const Resources REWARD_SPLIT{0.5, 0.3, 0.2};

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

double World::armada_value(double strength) { return std::round(strength * VALUE_PER_STRENGTH); }

std::vector<ArmadaDefender> World::armada_defenders(int universe_id) const
{
    std::vector<ArmadaDefender> out;
    for (const auto& [id, player] : _players)
        if (player.universe_id == universe_id && !player.planets.empty())
            if (const Planet* home = planet(player.planets.front()))
                out.push_back({id, player.name, defense_of(*home), 0});
    std::stable_sort(out.begin(), out.end(),
                     [](const ArmadaDefender& a, const ArmadaDefender& b) { return a.defense > b.defense; });
    return out;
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
    const double worlds = double(std::max<size_t>(1, armada_defenders(universe_id).size()));
    armada.reward = (REWARD_SPLIT * (armada_value(armada.strength) * REWARD_SHARE / worlds)).rounded();
    u->armada = armada;
    const QString warning =
        QStringLiteral("Die Armada (Stärke %1) greift die Heimatwelten von %2 gemeinsam an. Eure vereinte Abwehr "
                       "beträgt jetzt %3. Schlagt ihr sie zurück, erhält jede Heimatwelt %4 Rohstoffe als "
                       "Belohnung.")
            .arg(whole(armada.strength), u->name, whole(home_defense(universe_id)), whole(armada.reward.total()));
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
    // Every home world destroys its defence's worth of the armada; together
    // never more than there is of it.
    ArmadaStrike strike{armada, beaten, armada_defenders(u.id)};
    const double destroyed_share = defense > 0 ? std::min(1.0, armada.strength / defense) : 0.0;
    for (ArmadaDefender& d : strike.defenders) {
        d.destroyed = std::round(armada_value(d.defense) * destroyed_share);
        if (beaten) {
            Planet& home = _planets.at(_players.at(d.player_id).planets.front());
            settle(home);
            home.stock += armada.reward;
        }
    }
    _events[u.id].last_armada = strike;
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
            notify(id, QStringLiteral("system"), title, told,
                   beaten && !player.planets.empty() ? Json{{"reward", armada.reward.to_json()}} : Json::object());
}

} // namespace standin
