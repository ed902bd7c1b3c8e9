// Bounties: a governor puts resources on the head of a rival, taken off one
// of their planets and held by the world. Whoever defeats the wanted governor
// in an attack and destroys enough collects every stake on that head; a stake
// nobody collects goes back to its planet when its time runs out.

#include "world/world.h"

#include "world/bounty_rules.h"
#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <set>

namespace standin {

namespace {

QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

} // namespace

double World::bounty_on(const Player& target) const
{
    double sum = 0;
    for (const Bounty& b : events_of(target.universe_id).bounties)
        if (b.target_id == target.id)
            sum += b.stake.total();
    return sum;
}

Outcome World::place_bounty(Player& sponsor, Planet& from, const QString& target, const Resources& stake)
{
    if (from.player_id != sponsor.id)
        return refuse(404, "Diesen Planeten gibt es nicht.");
    if (Outcome no = _can_order(from))
        return no;
    const QString name = target.trimmed();
    if (name.isEmpty())
        return refuse(400, "Bitte gib den Namen eines Gouverneurs an.");
    Player* wanted = nullptr;
    for (auto& [id, p] : _players)
        if (p.universe_id == sponsor.universe_id && p.name.compare(name, Qt::CaseInsensitive) == 0)
            wanted = &p;
    if (!wanted)
        return refuse(404, "Einen Gouverneur dieses Namens gibt es in diesem Universum nicht.");
    if (wanted->id == sponsor.id)
        return refuse(409, "Auf dich selbst kannst du kein Kopfgeld aussetzen.");
    if (stake.ore < 0 || stake.silicon < 0 || stake.helium < 0)
        return refuse(400, "Der Einsatz darf nicht negativ sein.");
    if (stake.total() < BountyRules::MIN_TOTAL)
        return Refusal{409, QStringLiteral("Ein Kopfgeld muss mindestens %1 Rohstoffe betragen.")
                                .arg(whole(BountyRules::MIN_TOTAL))};
    settle(from);
    if (!from.stock.covers(stake))
        return Refusal{409, QStringLiteral("So viele Rohstoffe liegen auf %1 nicht.").arg(from.name)};

    from.stock -= stake;
    Bounty b;
    b.id = _next_bounty++;
    b.target_id = wanted->id;
    b.sponsor_id = sponsor.id;
    b.planet_id = from.id;
    b.stake = stake;
    b.placed = _now;
    b.expires = _now + BountyRules::DAYS * DAY;
    _events[sponsor.universe_id].bounties.push_back(b);

    add_chronicle(_universes.at(sponsor.universe_id), QStringLiteral("bounty"),
                  QStringLiteral("%1 hat ein Kopfgeld von %2 Rohstoffen auf %3 ausgesetzt.")
                      .arg(sponsor.name, whole(stake.total()), wanted->name));
    notify(wanted->id, QStringLiteral("system"), QStringLiteral("Kopfgeld auf dich ausgesetzt"),
           QStringLiteral("%1 hat %2 Rohstoffe auf deinen Kopf ausgesetzt. Wer dich im Kampf besiegt, kassiert.")
               .arg(sponsor.name, whole(stake.total())),
           Json::object());
    return std::nullopt;
}

Resources World::_claim_bounties(const Fleet& victor, const Player& target, double destroyed)
{
    auto& list = _events[target.universe_id].bounties;
    const double total = bounty_on(target);
    Planet* pay_to = planet(victor.origin_planet);
    const Player* winner = player(victor.player_id);
    if (total <= 0 || destroyed < total * BountyRules::CLAIM_SHARE || !pay_to || !winner)
        return {};
    Resources won;
    std::vector<int> sponsors;
    for (const Bounty& b : list)
        if (b.target_id == target.id) {
            won += b.stake;
            if (std::find(sponsors.begin(), sponsors.end(), b.sponsor_id) == sponsors.end())
                sponsors.push_back(b.sponsor_id);
        }
    std::erase_if(list, [&](const Bounty& b) { return b.target_id == target.id; });
    settle(*pay_to);
    pay_to->stock += won;

    add_chronicle(_universes.at(target.universe_id), QStringLiteral("bounty"),
                  QStringLiteral("%1 hat %2 besiegt und das Kopfgeld von %3 Rohstoffen kassiert.")
                      .arg(winner->name, target.name, whole(won.total())));
    for (int id : sponsors)
        if (id != winner->id)
            notify(id, QStringLiteral("system"), QStringLiteral("Dein Kopfgeld auf %1 ist kassiert").arg(target.name),
                   QStringLiteral("%1 hat %2 im Kampf besiegt und das Kopfgeld eingestrichen.")
                       .arg(winner->name, target.name),
                   Json::object());
    return won;
}

void World::_bounty_expires(const Bounty& bounty)
{
    Player* sponsor = player(bounty.sponsor_id);
    if (!sponsor)
        return;
    Planet* back = planet(bounty.planet_id);
    if ((!back || back->player_id != sponsor->id) && !sponsor->planets.empty())
        back = planet(sponsor->planets.front());
    if (!back)
        return;
    settle(*back);
    back->stock += bounty.stake;
    const Player* target = player(bounty.target_id);
    const QString wanted = target ? target->name : QString();
    add_chronicle(_universes.at(sponsor->universe_id), QStringLiteral("bounty"),
                  QStringLiteral("Das Kopfgeld von %1 auf %2 ist verfallen – niemand hat es kassiert.")
                      .arg(sponsor->name, wanted));
    notify(sponsor->id, QStringLiteral("system"), QStringLiteral("Kopfgeld auf %1 verfallen").arg(wanted),
           QStringLiteral("Niemand hat %1 rechtzeitig besiegt. Dein Einsatz ist zurück auf %2.")
               .arg(wanted, back->name),
           Json{{"reward", bounty.stake.to_json()}});
}

} // namespace standin
