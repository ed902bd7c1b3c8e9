// What a fleet does at its target: fight, spy, deliver, station, settle,
// gather wreckage or explore the expanses, and the reports it writes for the
// governors involved. Each returns whether the fleet flies home, ends here or
// waits; fleets.cpp moves it on.

#include "world/world.h"

#include "world/combat.h"
#include "world/fleet_rules.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// Settles what happens when a fleet arrives: each mission changes the fleet, the planet or the
// universe in place, tells the governors through notify and hands back the next step. The planet
// can be null, and its owner is looked at on arrival, since either may differ from what held at
// departure. Free cargo room is always worked out from the ships the fleet has at that moment, so
// losses must be applied before anything is loaded. Gone is returned when no ships are left or
// when they have become part of a planet, Hold when the fleet waits for a decision.
std::string s(const QString& text) { return text.toStdString(); }

QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

// A fleet without a governor behind it, such as the pirates', fights with default research levels.
Levels research_of(const Player* p) { return p ? p->research : Levels{}; }

// Never negative: a fleet that lost ships may carry more than the rest can hold. With room for
// 5000 and a load of 6000 the result is 0, not -1000.
double room_of(const Fleet& f) { return std::max(0.0, FleetRules::cargo_capacity(f.ships) - f.cargo.total()); }

// Looks the type up without inserting it, so asking for an absent one gives 0 and leaves the map
// as it was.
int64_t count_of(const Ships& ships, const char* type)
{
    auto it = ships.find(QString::fromLatin1(type));
    return it == ships.end() ? 0 : it->second;
}

// Picks either the ships or the defence units of a planet by the flag in their rule. Types without
// a rule and types with a count of zero are left out.
Ships present(const Planet& p, bool defense)
{
    Ships out;
    for (const auto& [type, count] : p.units)
        if (const UnitRule* rule = Rules::unit(type); rule && rule->defense == defense && count > 0)
            out[type] = count;
    return out;
}

Json round_json(const Combat::Round& r)
{
    return Json{{"attackerDamage", r.attacker_damage}, {"defenderDamage", r.defender_damage},
                {"attackerShots", r.attacker_shots},   {"defenderShots", r.defender_shots},
                {"attackerUnits", units_json(r.attacker_units)}, {"defenderUnits", units_json(r.defender_units)}};
}

} // namespace

World::Next World::_attack(Fleet& fleet, Planet* there)
{
    // No battle if the planet is gone or belongs to the fleet's own governor by now; the fleet
    // turns back without a report.
    if (!there || there->player_id == fleet.player_id)
        return Next::Home;
    Player& defender = _players.at(there->player_id);
    Ships guards; // every ship and every defence unit on the planet
    for (const auto& [type, count] : there->units)
        if (count > 0)
            guards[type] = count;
    // Copied because fleet.ships is about to be replaced by the survivors, while the report still
    // has to show the strength at the start.
    const Ships start = fleet.ships;
    const Combat::Battle battle =
        Combat::fight({start, research_of(player(fleet.player_id))}, {guards, defender.research}, _rng);

    // Has to happen before the loot is worked out, since room_of must see only the surviving
    // ships.
    fleet.ships = battle.attacker_left;
    for (const auto& [type, lost] : battle.defender_losses)
        there->units[type] -= lost;
    // Rebuilt units are added back to the planet, but the losses themselves are not reduced. If 10
    // units fell and 7 came back, the planet is 3 short, while debris, bounty and the honours
    // record still reckon with all 10.
    const Ships rebuilt = Combat::rebuilt_defense(battle.defender_losses);
    for (const auto& [type, count] : rebuilt)
        there->units[type] += count;
    const Resources debris = Combat::debris(battle.attacker_losses) + Combat::debris(battle.defender_losses);
    // Added to whatever wreckage already lies at this position, so several battles there build up
    // a single field. A battle without debris creates no entry.
    if (debris.total() > 0)
        _universes.at(fleet.universe_id).debris[fleet.target] += debris;
    // On a draw both flags are false, which gives no loot and no bounty and picks the third title
    // in the notices below.
    const bool won = battle.winner == QLatin1String("attacker");
    const bool lost = battle.winner == QLatin1String("defender");
    Honors::note_battle(player(fleet.player_id), defender, won,
                        Combat::value(battle.attacker_losses) + Combat::value(battle.defender_losses));
    Resources loot;
    if (won) {
        loot = Combat::loot(there->stock, room_of(fleet));
        // Exactly the amount loaded into the fleet leaves the planet, so nothing is created or
        // lost in the looting.
        there->stock -= loot;
        fleet.cargo += loot;
    }
    // Pirates hunt no bounties; a governor who wins collects those on the defender.
    const Resources bounty = won && fleet.player_id != 0
                                 ? _claim_bounties(fleet, defender, Combat::value(battle.defender_losses))
                                 : Resources{};

    Json rounds = Json::array();
    for (const Combat::Round& r : battle.rounds)
        rounds.push_back(round_json(r));
    // Both governors get this same record; only the titles of their notices differ.
    const Json data{{"winner", s(battle.winner)},
                    {"attacker", s(fleet.owner)},
                    {"defender", s(defender.name)},
                    {"armada", false},
                    {"planet", s(there->name)},
                    {"coords", s(there->coords())},
                    {"attackerStart", units_json(start)},
                    {"defenderStart", units_json(guards)},
                    {"attackerLosses", units_json(battle.attacker_losses)},
                    {"defenderLosses", units_json(battle.defender_losses)},
                    {"rounds", rounds},
                    {"stationCreated", false},
                    {"defenseRebuilt", units_json(rebuilt)},
                    {"loot", loot.to_json()},
                    {"bounty", bounty.to_json()},
                    {"debris", debris.to_json()}};
    const QString where = QStringLiteral("%1 [%2]").arg(there->name, there->coords());
    // For a pirate fleet this reaches nobody, as notify passes over an id without a governor.
    notify(fleet.player_id, QStringLiteral("combat"),
           (won    ? QStringLiteral("Sieg bei %1")
            : lost ? QStringLiteral("Niederlage bei %1")
                   : QStringLiteral("Unentschieden bei %1"))
               .arg(where),
           {}, data);
    notify(defender.id, QStringLiteral("combat"),
           (won    ? QStringLiteral("Angriff von %1 auf %2 – verloren")
            : lost ? QStringLiteral("Angriff von %1 auf %2 abgewehrt")
                   : QStringLiteral("Angriff von %1 auf %2 – unentschieden"))
               .arg(fleet.owner, where),
           {}, data);
    // If no ship survived, the fleet ends here and whatever it was carrying goes with it.
    return fleet.ships.empty() ? Next::Gone : Next::Home;
}

World::Next World::_spy(Fleet& fleet, Planet* there)
{
    if (!there || there->player_id == fleet.player_id)
        return Next::Home;
    const Player& owner = _players.at(there->player_id);
    const Player* spy = player(fleet.player_id);
    // Weighs the number of probes and the two espionage levels against each other. A fleet without
    // a governor counts with level 0.
    const int depth = FleetRules::espionage_depth(count_of(fleet.ships, "probe"),
                                                  spy ? spy->level(QStringLiteral("espionageTech")) : 0,
                                                  owner.level(QStringLiteral("espionageTech")));
    // Resources are in every report, however shallow the look; the sections after it are added
    // only where the depth allows.
    Json seen{{"resources", there->stock.rounded().to_json()}};
    if (FleetRules::sees(depth, FleetRules::Sight::Ships))
        seen["ships"] = units_json(present(*there, false));
    if (FleetRules::sees(depth, FleetRules::Sight::Defense))
        seen["defense"] = units_json(present(*there, true));
    if (FleetRules::sees(depth, FleetRules::Sight::Buildings)) {
        // Only levels above zero are listed. An empty section therefore means that nothing is
        // built, while a missing one means that the probes could not see that far.
        Json levels = Json::object();
        for (const BuildingRule& rule : Rules::buildings())
            if (there->level(rule.type) > 0)
                levels[s(rule.type)] = there->level(rule.type);
        seen["buildings"] = levels;
    }
    if (FleetRules::sees(depth, FleetRules::Sight::Research)) {
        Json levels = Json::object();
        for (const ResearchRule& rule : Rules::research())
            if (owner.level(rule.type) > 0)
                levels[s(rule.type)] = owner.level(rule.type);
        seen["research"] = levels;
    }
    const QString where = QStringLiteral("%1 [%2]").arg(there->name, there->coords());
    notify(fleet.player_id, QStringLiteral("espionage"), QStringLiteral("Spionagebericht: %1").arg(where), {},
           Json{{"planet", s(there->name)}, {"coords", s(there->coords())}, {"owner", s(owner.name)}, {"report", seen}});
    // The owner of the planet hears of the visit whatever depth the probes reached.
    notify(owner.id, QStringLiteral("fleet"), QStringLiteral("Fremde Sonden bei %1").arg(where),
           QStringLiteral("Spionagesonden von %1 haben deinen Planeten ausgespäht.").arg(fleet.owner), Json::object());
    return Next::Home;
}

World::Next World::_transport(Fleet& fleet, Planet* there)
{
    if (!there)
        return Next::Home;
    // Kept because the cargo is emptied next and both notices have to state what was delivered.
    const Resources delivered = fleet.cargo;
    there->stock += delivered;
    fleet.cargo = {};
    const QString where = QStringLiteral("%1 [%2]").arg(there->name, there->coords());
    const Json data{{"cargo", delivered.to_json()}};
    notify(fleet.player_id, QStringLiteral("fleet"), QStringLiteral("Lieferung an %1 angekommen").arg(where), {}, data);
    // On a planet of one's own the first notice is enough; a second goes out only when somebody
    // else receives the goods.
    if (there->player_id != fleet.player_id)
        notify(there->player_id, QStringLiteral("fleet"), QStringLiteral("Lieferung von %1 auf %2").arg(fleet.owner, where),
               {}, data);
    return Next::Home;
}

World::Next World::_deploy(Fleet& fleet, Planet* there)
{
    // Stationing needs a planet the governor still holds. Otherwise the fleet flies home with
    // ships and cargo untouched.
    if (!there || there->player_id != fleet.player_id)
        return Next::Home;
    for (const auto& [type, count] : fleet.ships)
        there->units[type] += count;
    there->stock += fleet.cargo;
    notify(fleet.player_id, QStringLiteral("fleet"),
           QStringLiteral("Flotte auf %1 [%2] stationiert").arg(there->name, there->coords()), {},
           Json{{"cargo", fleet.cargo.to_json()}});
    // Ships and cargo now belong to the planet, so the fleet must end; sending it home as well
    // would count both twice.
    return Next::Gone;
}

World::Next World::_colonize(Fleet& fleet, Planet* there)
{
    // at throws for an unknown id, so only a fleet that belongs to a governor may get here.
    Player& owner = _players.at(fleet.player_id);
    const QString where = fleet.target.text();
    const int room = Rules::max_planets(owner.level(QStringLiteral("astrophysics")));
    // Both conditions are tested on arrival, as the position may have been settled during the
    // flight and the governor may have gained planets. An occupied position takes precedence in
    // the text when both apply.
    if (there || int(owner.planets.size()) >= room) {
        notify(owner.id, QStringLiteral("fleet"), QStringLiteral("Kolonisierung von [%1] gescheitert").arg(where),
               there ? QStringLiteral("Die Position ist inzwischen besiedelt. Die Flotte kehrt um.")
                     : QStringLiteral("Für einen weiteren Planeten fehlt dir Astrophysik. Die Flotte kehrt um."),
               Json::object());
        return Next::Home;
    }
    // The colony ship becomes the colony; the rest of the fleet and its load stay with it.
    Planet& colony = _place_planet(owner, QStringLiteral("Kolonie"), fleet.target);
    // Assigned, not added: the cargo replaces whatever stock the new planet came with.
    colony.stock = fleet.cargo;
    // Just one colony ship is used up. A fleet of 2 colony ships and 5 freighters leaves 1 and 5
    // on the colony, and with a single colony ship no entry of zero is made.
    for (const auto& [type, count] : fleet.ships)
        if (const int64_t n = count - (type == QLatin1String("colonyShip") ? 1 : 0); n > 0)
            colony.units[type] += n;
    add_chronicle(_universes.at(owner.universe_id), QStringLiteral("colony"),
                  QStringLiteral("%1 hat %2 [%3] besiedelt.").arg(owner.name, colony.name, colony.coords()));
    _spawn_anomalies(_universes.at(owner.universe_id));
    notify(owner.id, QStringLiteral("fleet"), QStringLiteral("Neue Kolonie auf [%1]").arg(where), {},
           Json{{"cargo", fleet.cargo.to_json()}});
    return Next::Gone;
}

World::Next World::_recycle(Fleet& fleet)
{
    auto& fields = _universes.at(fleet.universe_id).debris;
    auto field = fields.find(fleet.target);
    Resources collected;
    // The field may be gone by the time the fleet arrives. The governor then still gets the
    // report, with nothing collected.
    if (field != fields.end()) {
        // Takes no more than the free room allows, so a fleet that is already full leaves the
        // field as it is.
        collected = field->second.fitted(room_of(fleet));
        field->second -= collected;
        // What remains below one unit in total is dropped, so that no field lingers on a fraction.
        // The collected amount is a copy and survives the erase.
        if (field->second.total() < 1)
            fields.erase(field);
        fleet.cargo += collected;
    }
    notify(fleet.player_id, QStringLiteral("fleet"),
           QStringLiteral("Wrackfeld bei [%1] geborgen").arg(fleet.target.text()), {},
           Json{{"collected", collected.to_json()}});
    return Next::Home;
}

World::Next World::_expedition(Fleet& fleet)
{
    Player& owner = _players.at(fleet.player_id);
    // Counted before the outcome is drawn, so an expedition that is lost completely counts for the
    // governor too.
    ++owner.expeditions;
    const QString kind = QStringLiteral("expedition");
    // The roll is a number from 0 to 99, and expedition_find turns it into the outcome.
    switch (FleetRules::expedition_find(uint32_t(_rng() % 100))) {
    case FleetRules::ExpeditionFind::Resources: {
        // The find depends on the size of the fleet and is then cut to the free room. A full hold
        // ends in the separate notice below, not in a find of zero.
        const Resources found = FleetRules::expedition_resources(fleet.ship_count()).fitted(room_of(fleet));
        if (found.total() <= 0) {
            notify(owner.id, kind, QStringLiteral("Expedition: Laderaum voll"),
                   QStringLiteral("Die Expedition stieß auf Rohstoffe, hatte aber keinen Platz mehr dafür."),
                   Json::object());
            break;
        }
        fleet.cargo += found;
        notify(owner.id, kind, QStringLiteral("Expedition: Rohstoffe gefunden"),
               QStringLiteral("In den unbekannten Weiten hat die Expedition Rohstoffe eingesammelt."),
               Json{{"collected", found.to_json()}});
        break;
    }
    case FleetRules::ExpeditionFind::Ships: {
        // One ship plus one for every full ten in the fleet, at most 50: a fleet of 34 is joined
        // by 4, and from 490 ships on it is 50.
        const int64_t n = std::min<int64_t>(50, 1 + fleet.ship_count() / 10);
        // A second draw decides between the two types with even chances, and all ships found are
        // of that one type.
        const QString type = _rng() % 2 ? QStringLiteral("smallCargo") : QStringLiteral("lightFighter");
        fleet.ships[type] += n;
        notify(owner.id, kind, QStringLiteral("Expedition: Schiffe gefunden"),
               n == 1 ? QStringLiteral("Ein verlassenes Schiff hat sich der Expedition angeschlossen.")
                      : QStringLiteral("%1 verlassene Schiffe haben sich der Expedition angeschlossen.")
                            .arg(whole(double(n))),
               Json::object());
        break;
    }
    case FleetRules::ExpeditionFind::Losses: {
        // A third of every type; a small fleet loses one ship at least.
        int64_t lost = 0;
        // Integer division rounds down per type: of 7 fighters and 2 freighters, 2 fighters and no
        // freighter are lost. The loss must be added up before count is reduced, or the second
        // division would start from the smaller number.
        for (auto& [type, count] : fleet.ships) {
            lost += count / 3;
            count -= count / 3;
        }
        // Nothing was lost only if no type had three ships. One ship of the first type in the map
        // then goes, which needs a fleet that is not empty and holds no zero entries.
        if (lost == 0) {
            --fleet.ships.begin()->second;
            lost = 1;
        }
        // Types that fell to zero must leave the map, because the test for a destroyed fleet asks
        // whether it is empty. A lone ship ends up here: its count drops to 0, the entry goes and
        // the fleet is Gone.
        std::erase_if(fleet.ships, [](const auto& e) { return e.second <= 0; });
        notify(owner.id, kind, QStringLiteral("Expedition: Verluste"),
               fleet.ships.empty()
                   ? QStringLiteral("Ein Ionensturm hat die Expedition zerrissen. Keines der Schiffe kehrt zurück.")
                   : lost == 1 ? QStringLiteral("Ein Ionensturm hat ein Schiff der Expedition zerstört.")
                               : QStringLiteral("Ein Ionensturm hat %1 Schiffe der Expedition zerstört.")
                                     .arg(whole(double(lost))),
               Json::object());
        return fleet.ships.empty() ? Next::Gone : Next::Home;
    }
    case FleetRules::ExpeditionFind::Nothing:
        notify(owner.id, kind, QStringLiteral("Expedition ohne Fund"),
               QStringLiteral("Die Expedition fand in den unbekannten Weiten nichts als Leere."), Json::object());
        break;
    case FleetRules::ExpeditionFind::Hold: {
        Decision& d = add_decision(owner, FleetRules::hold_seconds(_universes.at(owner.universe_id).speed));
        // Ties the decision to this fleet, so that the answer can be applied to the ships that are
        // waiting.
        d.fleet_id = fleet.id;
        fleet.status = FleetStatus::Holding;
        // The return is reckoned from the deadline, not from now: with a deadline in 60 minutes
        // and a flight of 20, the fleet is due home in 80.
        fleet.returns = d.deadline + fleet.flight();
        notify(owner.id, kind, d.title, d.text, Json{{"decision", Json{{"id", d.id}}}});
        return Next::Hold;
    }
    }
    // Reached by every outcome that left the switch with break; losses and a waiting fleet have
    // returned their own step already.
    return Next::Home;
}

} // namespace standin
