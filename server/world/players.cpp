// Orders of a governor that are not about the economy: joining a universe,
// naming a planet, vacation mode and the tutorial rewards.

#include "world/world.h"

#include "world/quests.h"
#include "world/world_internal.h"

#include <algorithm>

namespace standin {

namespace {

bool has_control_chars(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

Outcome World::join(int account_id, int universe_id, const QString& player_name, int* home_planet)
{
    Universe* u = universe(universe_id);
    if (!u)
        return refuse(404, "Dieses Universum gibt es nicht.");
    if (ended(*u))
        return refuse(409, "Diese Saison ist bereits vorbei.");
    if (player_of(account_id, universe_id))
        return refuse(409, "Du hast in diesem Universum schon einen Gouverneur.");
    if (u->invite_only && !u->invited.count(account_id))
        return refuse(403, "Diesem Universum kannst du nur auf Einladung beitreten.");
    const QString name = player_name.trimmed();
    if (name.size() < 3 || name.size() > 20)
        return refuse(400, "Der Gouverneursname muss 3 bis 20 Zeichen lang sein.");
    if (has_control_chars(name))
        return refuse(400, "Der Gouverneursname enthält unerlaubte Zeichen.");
    for (const auto& [id, p] : _players)
        if (p.universe_id == universe_id && p.name.compare(name, Qt::CaseInsensitive) == 0)
            return refuse(409, "Dieser Gouverneursname ist in diesem Universum schon vergeben.");

    Player& player = add_player(account_id, universe_id, name);
    Planet& home = add_planet(player, QStringLiteral("Heimatwelt"));
    add_chronicle(*u, QStringLiteral("join"), QStringLiteral("%1 hat sich in [%2] niedergelassen.").arg(name, home.coords()));
    if (home_planet)
        *home_planet = home.id;
    return std::nullopt;
}

Outcome World::rename(Planet& p, const QString& name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty() || trimmed.size() > 20)
        return refuse(400, "Der Name muss 1 bis 20 Zeichen lang sein.");
    if (has_control_chars(trimmed))
        return refuse(400, "Der Name enthält unerlaubte Zeichen.");
    p.name = trimmed;
    return std::nullopt;
}

Outcome World::set_vacation(Player& player, bool enable)
{
    if (enable == player.vacation_since.has_value())
        return enable ? refuse(409, "Der Urlaubsmodus ist bereits aktiv.")
                      : refuse(409, "Der Urlaubsmodus ist nicht aktiv.");
    if (enable) {
        // A fleet under way (one waiting at an expedition too) would fight,
        // land or be lost while its owner is shielded and stopped.
        if (fleets_used(player) > 0)
            return refuse(409, "Der Urlaubsmodus geht nur, wenn alle Flotten zu Hause sind.");
    } else {
        // Twelve hours as the player lives them: a universe's own pace must
        // not shorten the shield from attacks. Only the server's demo time
        // factor does, as it does every time.
        const Millis least = Millis(12 * HOUR / _config.speed);
        if (_now - *player.vacation_since < least)
            return refuse(409, "Der Urlaubsmodus kann frühestens nach 12 Stunden beendet werden.");
    }
    // Stocks are settled at the old rates before production stops or resumes.
    _settle_player(player, _now);
    if (enable)
        player.vacation_since = _now;
    else
        player.vacation_since.reset();
    return std::nullopt;
}

Outcome World::claim_quest(Player& player, Planet& p, const QString& quest_id)
{
    // The reward goes only into a planet of the governor who earned it.
    if (p.player_id != player.id)
        return refuse(404, "Diesen Planeten gibt es nicht.");
    const QuestRule* quest = Quests::find(quest_id);
    if (!quest)
        return refuse(404, "Diese Mission gibt es nicht.");
    if (player.quests_claimed.count(quest_id))
        return refuse(409, "Diese Belohnung hast du schon abgeholt.");
    if (!Quests::done(*this, player, *quest))
        return refuse(409, "Diese Mission ist noch nicht erfüllt.");
    if (Outcome no = _can_order(p))
        return no;
    settle(p);
    p.stock += quest->reward;
    player.quests_claimed.insert(quest_id);
    return std::nullopt;
}

} // namespace standin
