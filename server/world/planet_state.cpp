/*
 * Turns the world at its current moment into one JSON record about a planet, its owner and their
 * universe. build drives it: it settles the planet, computes the economy once, then gathers the
 * parts from helpers that take the world as const and return a piece of JSON. The economy inputs
 * and result are shared by several parts, so production, energy, building effects and power
 * figures rest on the same numbers. Optional parts such as an alliance, an armada or a station are
 * sent as null instead of being left out. The smaller records for requirements, decisions and
 * chronicle entries can also be made on their own.
 */
#include "world/planet_state.h"

#include "time_text.h"
#include "world/points.h"
#include "world/quests.h"

#include <cmath>

namespace standin {

namespace PlanetState {

namespace {

// QString holds UTF-16 and toStdString gives UTF-8, so umlauts in names and texts survive on the
// way into the JSON.
std::string s(const QString& text) { return text.toStdString(); }

Json stamp(Millis t) { return TimeText::iso_std(t); }

// Rounds to two decimals, with halves going away from zero: 57.128 becomes 5712.8, then 5713, then
// 57.13.
double round2(double v) { return std::round(v * 100.0) / 100.0; }

Json planet_record(const Planet& p)
{
    return Json{{"id", p.id},         {"name", s(p.name)},         {"coords", s(p.coords())},
                {"sector", p.sector}, {"system", p.system},       {"position", p.position},
                {"temperature", p.temperature}};
}

// The limits for planets and fleets are worked out from the player's research levels on each call,
// so they follow a finished research at once. Points are rounded to a whole number for display
// only.
Json player_record(const World& world, const Player& player)
{
    // One field answers two questions: null means the player is not on vacation, a time means they
    // are and since when.
    const Json vacation = player.vacation_since ? stamp(*player.vacation_since) : Json(nullptr);
    const Alliance* alliance = world.alliance_of(player);
    const Json alliance_json = alliance ? Json{{"id", alliance->id}, {"tag", s(alliance->tag)}, {"name", s(alliance->name)}}
                                        : Json(nullptr);
    return Json{{"id", player.id},
                {"name", s(player.name)},
                {"rank", world.rank_of(player)},
                {"points", std::round(Points::of(world, player).total())},
                {"unread", world.unread_of(player)},
                {"maxPlanets", Rules::max_planets(player.level(QStringLiteral("astrophysics")))},
                {"fleetsUsed", world.fleets_used(player)},
                {"maxFleets", Rules::max_fleets(player.level(QStringLiteral("computerTech")))},
                {"alliance", alliance_json},
                {"vacationSince", vacation}};
}

// The status comes from asking the world whether the universe has ended, not from a stored flag. A
// universe without a set end sends null for endsAt.
Json universe_record(const World& world, const Universe& u)
{
    return Json{{"id", u.id},
                {"name", s(u.name)},
                {"speed", u.speed},
                {"status", world.ended(u) ? "ended" : "running"},
                {"endsAt", u.ends ? stamp(*u.ends) : Json(nullptr)},
                {"sectors", u.sectors},
                {"systems", u.systems}};
}

// Makes one item per building rule, in the order of the rules, so buildings at level 0 are listed
// too. An empty missing list means that no requirement is open.
Json building_items(const World& world, const Planet& p, const EconomyInputs& in)
{
    Json items = Json::array();
    const double speed = world.universe_of(p).speed;
    // Build times use the command center level reached now. An upgrade of it that is still queued
    // does not shorten the seconds shown.
    const int command_center = p.level(QStringLiteral("commandCenter"));
    for (const BuildingRule& rule : Rules::buildings()) {
        const int level = p.level(rule.type);
        // Levels already queued count as if built, because a new order would come after them. At
        // level 4 with 2 levels queued, next is 4 + 2 + 1 = 7, so cost and seconds are those of
        // level 7.
        const int next = level + world.queued_levels(p, rule.type) + 1;
        const Resources cost = Rules::building_cost(rule, next);
        // The effect is asked for with the level just below next, which is 6 in a case where next
        // is 7, so it also builds on the queued levels and not on the current one.
        const BuildingEffect effect = Rules::building_effect(rule.type, next - 1, in);
        // Stays null for a building whose effect is empty, so the client can tell "no effect" from
        // an object of numbers.
        Json effect_json = nullptr;
        if (effect.any()) {
            effect_json = Json::object();
            effect_json["production"] = effect.production.to_json_nonzero();
            effect_json["capacity"] = effect.capacity.to_json_nonzero();
            effect_json["energy"] = effect.energy;
        }
        items.push_back(Json{{"type", s(rule.type)},
                             {"level", level},
                             {"nextLevel", next},
                             {"cost", cost.to_json()},
                             {"seconds", Rules::building_seconds(cost, command_center, speed)},
                             {"missing", missing_json(world.missing(p, rule.needs))},
                             {"effect", effect_json}});
    }
    return items;
}

// Levels and the queue belong to the player, but the lab level and time bonus come from this
// planet. The same research therefore has the same cost on the owner's planets, while its seconds
// can differ from one to another.
Json research_items(const World& world, const Planet& p, const Player& owner)
{
    Json items = Json::array();
    const double speed = world.universe_of(p).speed;
    const int lab = p.level(QStringLiteral("researchLab"));
    for (const ResearchRule& rule : Rules::research()) {
        const int level = owner.level(rule.type);
        // Queued levels are added as for buildings: level 2 with 1 queued gives 2 + 1 + 1 = 4 as
        // the next level to pay for.
        const int next = level + world.queued_research(owner, rule.type) + 1;
        const Resources cost = Rules::research_cost(rule, next);
        items.push_back(Json{{"type", s(rule.type)},
                             {"level", level},
                             {"nextLevel", next},
                             {"cost", cost.to_json()},
                             {"seconds", Rules::research_seconds(cost, lab, speed, world.research_time_bonus(p))},
                             {"missing", missing_json(world.missing(p, rule.needs))}});
    }
    return items;
}

// Builds the same item for ships and defenses; build sorts them into two lists afterwards.
Json unit_item(const World& world, const Planet& p, const Player& owner, const UnitRule& rule)
{
    // A unit type the planet has none of may lack an entry in the map. Using find reads it as 0
    // without adding one, which a const planet would not allow anyway.
    auto have = p.units.find(rule.type);
    const int64_t count = have == p.units.end() ? 0 : have->second;
    const double speed = world.universe_of(p).speed;
    // Attack, shield and hull are each scaled by their own technology of the owner, so the client
    // gets the values in force now and not the base ones. A negative cargo in the rule is a marker
    // and goes out as null, while 0 stays a real 0.
    Json item{{"type", s(rule.type)},
              {"attack", round2(rule.attack * Rules::combat_factor(owner.level(QStringLiteral("weaponsTech"))))},
              {"shield", round2(rule.shield * Rules::combat_factor(owner.level(QStringLiteral("shieldTech"))))},
              {"hull", round2(rule.hull * Rules::combat_factor(owner.level(QStringLiteral("armorTech"))))},
              {"cargo", rule.cargo < 0 ? Json(nullptr) : Json(rule.cargo)},
              {"speed", rule.speed},
              {"count", count},
              {"inQueue", world.in_shipyard_queue(p, rule.type)},
              {"canBuild", world.can_build(p, rule)},
              {"cost", rule.cost.to_json()},
              {"seconds", Rules::unit_seconds(rule.cost, p.level(QStringLiteral("shipyard")), speed,
                                              world.shipyard_time_bonus(p))},
              {"missing", missing_json(world.missing(p, rule.needs))}};
    return item;
}

// Writes its keys straight into the state instead of returning a record, since the three queues
// and their limits sit at the top level.
void add_queues(const World& world, const Planet& p, const Player& owner, Json& state)
{
    Json build = Json::array();
    for (const BuildJob& j : p.build_queue)
        build.push_back(Json{{"building", s(j.building)},
                             {"level", j.level},
                             {"startsAt", stamp(j.starts)},
                             {"finishesAt", stamp(j.finishes)}});
    state["buildQueue"] = build;
    state["buildQueueMax"] = Rules::BUILD_QUEUE_MAX;

    auto research_job = [](const ResearchJob& j) {
        return Json{{"research", s(j.research)}, {"level", j.level},           {"startsAt", stamp(j.starts)},
                    {"finishesAt", stamp(j.finishes)}, {"planetId", j.planet_id}};
    };
    // The first job can still lie in the future, and then nothing counts as running although the
    // queue is filled. The test for an empty queue must come first, because front() on an empty
    // container is undefined.
    const bool running = !owner.research_queue.empty() && owner.research_queue.front().starts <= world.now();
    state["currentResearch"] = running ? research_job(owner.research_queue.front()) : Json(nullptr);
    Json research = Json::array();
    // The running job is listed here again, so researchQueue is the whole queue and
    // currentResearch only points out its head.
    for (const ResearchJob& j : owner.research_queue)
        research.push_back(research_job(j));
    state["researchQueue"] = research;
    state["researchQueueMax"] = Rules::RESEARCH_QUEUE_MAX;

    Json shipyard = Json::array();
    // A shipyard job covers several units: finishesAt is worked out for the job as a whole, while
    // unitSeconds is the time for one, so 1500 ms goes out as 1.5.
    for (const ShipyardJob& j : p.shipyard_queue)
        shipyard.push_back(Json{{"unit", s(j.unit)},
                                {"count", j.count},
                                {"delivered", j.delivered},
                                {"startsAt", stamp(j.starts)},
                                {"finishesAt", stamp(j.finishes())},
                                {"unitSeconds", double(j.unit_ms) / 1000.0}});
    state["shipyardQueue"] = shipyard;
}

// Used both for the planet shown and for the overview of the owner's planets, so the two agree on
// what counts as a ship.
Json ships_of(const Planet& p)
{
    Ships ships;
    for (const auto& [type, count] : p.units)
        if (const UnitRule* rule = Rules::unit(type); rule && !rule->defense)
            ships[type] = count;
    return units_json(ships);
}

// Describes the owner's own fleets in full, with ships and cargo. Foreign fleets get a shorter
// record in build.
Json fleet_record(const World& world, const Fleet& f)
{
    // Holding is the fallback: a status that is neither outbound nor returning is sent as holding,
    // so a newly added status would show up under that name until it gets its own case.
    const char* status = f.status == FleetStatus::Outbound    ? "outbound"
                         : f.status == FleetStatus::Returning ? "returning"
                                                              : "holding";
    // The origin is looked up by id and may no longer be found, in which case it is sent as null.
    // The target needs no lookup, as the fleet carries its coordinates.
    const Planet* origin = world.planet(f.origin_planet);
    return Json{{"id", f.id},
                {"status", status},
                {"mission", s(f.mission)},
                {"origin", origin ? Json{{"coords", s(origin->coords())}} : Json(nullptr)},
                {"target", s(f.target.text())},
                {"departAt", stamp(f.departs)},
                {"arriveAt", stamp(f.arrives)},
                {"returnAt", f.returns ? stamp(*f.returns) : Json(nullptr)},
                {"ships", units_json(f.ships)},
                {"cargo", f.cargo.rounded().to_json()}};
}

// Null for a planet without a station. For jumpReadyAt, null means the gate has no wait left: a
// ready time equal to or before now is not sent.
Json station_record(const World& world, const Planet& p)
{
    if (!p.station)
        return nullptr;
    const int phalanx = p.level(QStringLiteral("sensorPhalanx"));
    const double speed = world.universe_of(p).speed;
    return Json{{"phalanxLevel", phalanx},
                {"phalanxRange", Rules::phalanx_range(phalanx)},
                {"phalanxCost", Rules::PHALANX_COST},
                {"jumpGateLevel", p.level(QStringLiteral("jumpGate"))},
                {"jumpReadyAt", p.jump_ready > world.now() ? stamp(p.jump_ready) : Json(nullptr)},
                {"jumpCooldown", Rules::jump_cooldown_seconds(speed)}};
}

// Picks the first quest in list order that is not claimed yet, and tests only that one for being
// done. Rewards can be claimed out of order, so with the first and third claimed, next is the
// second. Once all are claimed, next stays null.
Json tutorial_record(const World& world, const Player& owner)
{
    const auto& quests = Quests::all();
    Json next = nullptr;
    for (const QuestRule& q : quests)
        if (!owner.quests_claimed.count(q.id)) {
            next = Json{{"id", s(q.id)}, {"reward", q.reward.to_json()}, {"done", Quests::done(world, owner, q)}};
            break;
        }
    return Json{{"claimed", int(owner.quests_claimed.size())}, {"total", int(quests.size())}, {"next", next}};
}

// Lists all options whether or not the planet may choose yet; available only compares the command
// center level with the required one and says nothing about a waiting time, which readyAt carries.
// A change cost is sent only when a specialization is already chosen.
Json specialization_record(const World& world, const Planet& p)
{
    Json options = Json::array();
    for (const SpecializationRule& rule : Rules::specializations()) {
        Json effect = Json::object();
        for (const auto& [key, value] : rule.effect)
            effect[s(key)] = value;
        options.push_back(Json{{"type", s(rule.type)}, {"effect", effect}});
    }
    // The optional is tested before it is read. A ready time that has passed counts as no wait and
    // goes out as null.
    const bool ready_later = p.specialization_ready && *p.specialization_ready > world.now();
    return Json{{"current", p.specialization ? Json(s(*p.specialization)) : Json(nullptr)},
                {"available", p.level(QStringLiteral("commandCenter")) >= Rules::SPECIALIZATION_COMMAND_CENTER},
                {"requiresCommandCenter", Rules::SPECIALIZATION_COMMAND_CENTER},
                {"options", options},
                {"changeCost", p.specialization ? Rules::specialization_change_cost().to_json() : Json(nullptr)},
                {"readyAt", ready_later ? stamp(*p.specialization_ready) : Json(nullptr)}};
}

// Sets the armada's strength beside the defense of the whole universe, not of the planet shown.
// Null when no armada is set.
Json armada_record(const World& world, const Universe& u)
{
    if (!u.armada)
        return nullptr;
    return Json{{"arriveAt", stamp(u.armada->arrives)},
                {"strength", std::round(u.armada->strength)},
                {"defense", std::round(world.home_defense(u.id))}};
}

// Reads the finished economy instead of computing anew, so these figures match the energy and
// production sent in the same record.
Json power_record(const Economy& e)
{
    Json items = Json::array();
    for (const PowerItem& item : e.power) {
        Json output = item.full_output.rounded().to_json();
        items.push_back(Json{{"type", s(item.type)},
                             {"level", item.level},
                             {"percent", item.percent},
                             {"fullEnergy", std::round(item.full_energy)},
                             {"fullOutput", output}});
    }
    return Json{{"items", items}, {"solar", std::round(e.solar)}, {"step", Rules::POWER_STEP}};
}

} // namespace

// Turns open requirements into entries of kind, type and, where it applies, level. The order of
// the input is kept, and an empty input gives an empty array, not null.
Json missing_json(const std::vector<Requirement>& missing)
{
    Json out = Json::array();
    for (const Requirement& r : missing) {
        const char* kind = r.kind == Requirement::Kind::Station    ? "station"
                           : r.kind == Requirement::Kind::Building ? "building"
                                                                   : "research";
        Json entry{{"kind", kind}, {"type", s(r.type)}};
        // A station is either there or not, so its entry has no level key at all. Readers must
        // look at kind before they ask for level.
        if (r.kind != Requirement::Kind::Station)
            entry["level"] = r.level;
        out.push_back(entry);
    }
    return out;
}

// Handles open and decided decisions alike, although build passes only open ones. Choice is null
// until an option is picked, and fleetId is null for a decision not tied to a fleet.
Json decision_record(const Decision& d)
{
    Json options = Json::array();
    for (const DecisionOption& o : d.options)
        options.push_back(Json{{"id", s(o.id)}, {"label", s(o.label)}, {"risky", o.risky}, {"hint", s(o.hint)}});
    return Json{{"id", d.id},
                {"title", s(d.title)},
                {"text", s(d.text)},
                {"deadline", stamp(d.deadline)},
                {"status", d.open() ? "open" : "decided"},
                {"options", options},
                {"choice", d.choice ? Json(s(*d.choice)) : Json(nullptr)},
                {"fleetId", d.fleet_id ? Json(*d.fleet_id) : Json(nullptr)}};
}

Json chronicle_entry(const ChronicleEntry& e)
{
    return Json{{"id", e.id}, {"kind", s(e.kind)}, {"text", s(e.text)}, {"at", stamp(e.at)}};
}

// The planet must have an owner the world knows, since the owner is used without a test. The world
// is not const because settling changes it.
Json build(World& world, Planet& p)
{
    // Must stay first: the economy inputs and the stock are read below, and would otherwise belong
    // to an earlier moment than serverTime.
    world.settle(p);
    const Player& owner = *world.player(p.player_id);
    const Universe& u = world.universe_of(p);
    const EconomyInputs in = world.inputs_of(p);
    const Economy e = Rules::economy(in);

    Json state = Json::object();
    state["serverTime"] = stamp(world.now());
    state["planet"] = planet_record(p);

    Json planets = Json::array();
    Json fleet_overview = Json::object();
    for (int id : owner.planets) {
        const Planet* other = world.planet(id);
        // An id in the owner's list that leads to no planet is left out of both the list and the
        // overview, so these two keep the same planets.
        if (!other)
            continue;
        planets.push_back(Json{{"id", other->id},
                               {"name", s(other->name)},
                               {"coords", s(other->coords())},
                               {"temperature", other->temperature},
                               {"station", other->station}});
        // JSON object keys are strings, so planet 12 is found under "12". The planet shown has its
        // entry here as well when it is in the owner's list.
        fleet_overview[std::to_string(other->id)] = ships_of(*other);
    }
    state["planets"] = planets;
    state["player"] = player_record(world, owner);
    state["universe"] = universe_record(world, u);
    state["resources"] = p.stock.to_json();
    state["capacity"] = e.capacity.to_json();
    state["production"] = e.production.to_json();
    // The ratio keeps three decimals: 0.87654 becomes 876.54, then 877, then 0.877. It is rounded
    // from the exact value, so dividing the rounded produced and consumed figures may give a
    // slightly different result.
    state["energy"] = Json{{"produced", std::round(e.produced)},
                           {"consumed", std::round(e.consumed)},
                           {"ratio", std::round(e.ratio * 1000.0) / 1000.0}};
    state["active"] = in.active;

    // The keys come from the rules and not from what the planet holds, so a building not yet built
    // still has its key. Research and units below work the same way.
    Json levels = Json::object();
    for (const BuildingRule& rule : Rules::buildings())
        levels[s(rule.type)] = p.level(rule.type);
    state["levels"] = levels;
    Json research = Json::object();
    for (const ResearchRule& rule : Rules::research())
        research[s(rule.type)] = owner.level(rule.type);
    state["research"] = research;
    Json units = Json::object();
    for (const UnitRule& rule : Rules::units()) {
        auto it = p.units.find(rule.type);
        units[s(rule.type)] = it == p.units.end() ? 0 : it->second;
    }
    state["units"] = units;

    state["buildings"] = building_items(world, p, in);
    state["researchItems"] = research_items(world, p, owner);
    Json ships = Json::array();
    Json defense = Json::array();
    // The choice yields a reference to one of the two arrays, so the item lands in that array and
    // not in a copy. One pass keeps the rule order within both lists.
    for (const UnitRule& rule : Rules::units())
        (rule.defense ? defense : ships).push_back(unit_item(world, p, owner, rule));
    state["ships"] = ships;
    state["defense"] = defense;

    add_queues(world, p, owner, state);
    state["shipsHere"] = ships_of(p);
    state["fleetOverview"] = fleet_overview;
    Json fleets = Json::array();
    Json incoming = Json::array();
    // Goes through the fleets of the whole world and sorts them into the owner's own and those
    // coming at any of the owner's planets, not just the one shown.
    for (const auto& [id, fleet] : world.fleets()) {
        if (fleet.player_id == owner.id) {
            fleets.push_back(fleet_record(world, fleet));
            // Without this step, a fleet sent between two of the owner's planets would also appear
            // as incoming.
            continue;
        }
        // Another's fleet on its way to one of ours, while it is still headed there.
        const Planet* target = world.planet(fleet.target_planet);
        // The target is tested before its owner and position are read. The last condition compares
        // where the planet is with the coordinates the fleet set out for, and drops the fleet if
        // they differ.
        if (fleet.status != FleetStatus::Outbound || !target || target->player_id != owner.id
            || target->at() != fleet.target)
            continue;
        // Tells less than the record of an own fleet: the number of ships, but neither their types
        // nor the cargo. Both texts go into one arg call, which fills the places in a single pass,
        // so a planet name containing "%2" stays as it is.
        incoming.push_back(Json{{"id", fleet.id},
                                {"mission", s(fleet.mission)},
                                {"owner", s(fleet.owner)},
                                {"origin", s(fleet.origin.text())},
                                {"target", s(QStringLiteral("%1 [%2]").arg(target->name, target->coords()))},
                                {"shipCount", fleet.ship_count()},
                                {"arriveAt", stamp(fleet.arrives)}});
    }
    state["fleets"] = fleets;
    state["incoming"] = incoming;
    state["station"] = station_record(world, p);
    state["armada"] = armada_record(world, u);
    Json decisions = Json::array();
    // Decisions already made are left out, so the list holds only what still waits for an answer.
    for (const Decision& d : owner.decisions)
        if (d.open())
            decisions.push_back(decision_record(d));
    state["decisions"] = decisions;
    state["tutorial"] = tutorial_record(world, owner);
    state["specialization"] = specialization_record(world, p);
    state["power"] = power_record(e);

    Json chronicle = Json::array();
    const auto& entries = u.chronicle;
    // Walks from the back and stops after five, so with seven stored entries it sends the seventh
    // down to the third. A shorter chronicle is sent whole, an empty one as an empty array.
    for (auto it = entries.rbegin(); it != entries.rend() && chronicle.size() < 5; ++it)
        chronicle.push_back(chronicle_entry(*it));
    state["chronicle"] = chronicle;
    return state;
}

} // namespace PlanetState

} // namespace standin
