// The economy of a planet: stock and production, the build, research and
// shipyard queues with their orders and finished jobs, requirements, power and
// specialization.

#include "world/world.h"

#include "world/world_internal.h"

#include <algorithm>
#include <cmath>

namespace standin {

// ---------------------------------------------------------------- stock and production

EconomyInputs World::inputs_of(const Planet& p) const
{
    const Player& owner = _players.at(p.player_id);
    EconomyInputs in;
    in.levels = p.levels;
    in.percent = p.power_percent;
    in.temperature = p.temperature;
    in.energy_tech = owner.level(QStringLiteral("energyTech"));
    in.speed = universe_of(p).speed;
    in.active = !owner.vacation_since.has_value();
    if (p.specialization)
        if (const SpecializationRule* spec = Rules::specialization(*p.specialization)) {
            auto it = spec->effect.find(QStringLiteral("mine"));
            if (it != spec->effect.end())
                in.mine_bonus = it->second;
        }
    in.mine_bonus += project_bonus(owner, QStringLiteral("beacon"));
    return in;
}

Economy World::economy_of(const Planet& p) const { return Rules::economy(inputs_of(p)); }

Resources World::stock_at(const Planet& p, Millis t) const
{
    if (t <= p.settled)
        return p.stock;
    const double hours = double(t - p.settled) / double(HOUR);
    const Economy e = economy_of(p);
    // A stock at or above its capacity does not grow; consumption still drains it.
    auto step = [hours](double base, double cap, double rate) {
        if (rate >= 0)
            return base >= cap ? base : std::min(cap, base + rate * hours);
        return std::max(0.0, base + rate * hours);
    };
    return {step(p.stock.ore, e.capacity.ore, e.production.ore),
            step(p.stock.silicon, e.capacity.silicon, e.production.silicon),
            step(p.stock.helium, e.capacity.helium, e.production.helium)};
}

void World::_settle_to(Planet& p, Millis t)
{
    if (t <= p.settled)
        return;
    p.stock = stock_at(p, t);
    p.settled = t;
}

void World::settle(Planet& p) { _settle_to(p, _now); }

void World::_settle_player(Player& player, Millis t)
{
    for (int id : player.planets)
        _settle_to(_planets.at(id), t);
}

// ---------------------------------------------------------------- finished jobs

void World::_finish_build(Planet& p, Millis at)
{
    _settle_to(p, at);
    const BuildJob job = p.build_queue.front();
    p.build_queue.pop_front();
    p.levels[job.building] = job.level;
    _push(p.player_id, Json{{"type", "event_done"}, {"planetId", p.id}, {"building", job.building.toStdString()},
                         {"level", job.level}});
}

void World::_finish_research(Player& player, Millis at)
{
    // Research can change the output of every planet (energy technology), so
    // all of them are settled at the old rates first.
    _settle_player(player, at);
    const ResearchJob job = player.research_queue.front();
    player.research_queue.pop_front();
    player.research[job.research] = job.level;
    _push(player.id, Json{{"type", "event_done"}, {"planetId", job.planet_id},
                          {"research", job.research.toStdString()}, {"level", job.level}});
}

void World::_deliver_units(Planet& p, Millis until)
{
    ShipyardJob& job = p.shipyard_queue.front();
    const int64_t due = std::min(job.count, (until - job.starts) / job.unit_ms);
    if (due > job.delivered) {
        p.units[job.unit] += due - job.delivered;
        job.delivered = due;
    }
    if (job.delivered >= job.count) {
        const ShipyardJob done = job;
        p.shipyard_queue.pop_front();
        _push(p.player_id, Json{{"type", "event_done"}, {"planetId", p.id}, {"unit", done.unit.toStdString()},
                                {"count", done.count}});
    }
}

// ---------------------------------------------------------------- requirements and limits

std::vector<Requirement> World::missing(const Planet& p, const std::vector<Requirement>& needs) const
{
    const Player& owner = _players.at(p.player_id);
    std::vector<Requirement> out;
    for (const Requirement& r : needs) {
        const bool met = r.kind == Requirement::Kind::Station ? p.station
                         : r.kind == Requirement::Kind::Building ? p.level(r.type) >= r.level
                                                                 : owner.level(r.type) >= r.level;
        if (!met)
            out.push_back(r);
    }
    return out;
}

int World::queued_levels(const Planet& p, const QString& building) const
{
    return int(std::count_if(p.build_queue.begin(), p.build_queue.end(),
                             [&](const BuildJob& j) { return j.building == building; }));
}

int World::queued_research(const Player& player, const QString& research) const
{
    return int(std::count_if(player.research_queue.begin(), player.research_queue.end(),
                             [&](const ResearchJob& j) { return j.research == research; }));
}

int64_t World::in_shipyard_queue(const Planet& p, const QString& unit) const
{
    int64_t n = 0;
    for (const ShipyardJob& j : p.shipyard_queue)
        if (j.unit == unit)
            n += j.count - j.delivered;
    return n;
}

static double spec_effect(const Planet& p, const char* key)
{
    if (!p.specialization)
        return 0.0;
    const SpecializationRule* spec = Rules::specialization(*p.specialization);
    if (!spec)
        return 0.0;
    auto it = spec->effect.find(QString::fromLatin1(key));
    return it == spec->effect.end() ? 0.0 : it->second;
}

double World::research_time_bonus(const Planet& p) const { return spec_effect(p, "researchTime"); }
double World::shipyard_time_bonus(const Planet& p) const
{
    // A time bonus below 0 shortens; the alliance's dry dock adds to the specialization's.
    return spec_effect(p, "shipyardTime") - project_bonus(_players.at(p.player_id), QStringLiteral("drydock"));
}
double World::defense_bonus(const Planet& p) const { return spec_effect(p, "defense"); }

int64_t World::can_build(const Planet& p, const UnitRule& rule) const
{
    // Whatever order_units would refuse outright offers none.
    if (_can_order(p) || p.level(QStringLiteral("shipyard")) <= 0 || !missing(p, rule.needs).empty()
        || int(p.shipyard_queue.size()) >= Rules::SHIPYARD_QUEUE_MAX)
        return 0;
    const Resources stock = stock_at(p, _now);
    int64_t n = Rules::MAX_ORDER_UNITS;
    auto limit = [&n](double have, double cost) {
        if (cost > 0)
            n = std::min<int64_t>(n, int64_t(std::floor(have / cost)));
    };
    limit(stock.ore, rule.cost.ore);
    limit(stock.silicon, rule.cost.silicon);
    limit(stock.helium, rule.cost.helium);
    if (rule.max_count > 0) {
        auto it = p.units.find(rule.type);
        const int64_t have = (it == p.units.end() ? 0 : it->second) + in_shipyard_queue(p, rule.type);
        n = std::min<int64_t>(n, rule.max_count - have);
    }
    return std::max<int64_t>(0, n);
}

// ---------------------------------------------------------------- orders

Outcome World::upgrade(Planet& p, const QString& type)
{
    const BuildingRule* rule = Rules::building(type);
    if (!rule)
        return refuse(404, "Dieses Gebäude gibt es nicht.");
    if (Outcome no = _can_order(p))
        return no;
    if (int(p.build_queue.size()) >= Rules::BUILD_QUEUE_MAX)
        return refuse(409, "Die Bauliste ist voll.");
    if (!missing(p, rule->needs).empty())
        return refuse(409, "Die Voraussetzungen für dieses Gebäude sind noch nicht erfüllt.");
    settle(p);
    const int level = p.level(type) + queued_levels(p, type) + 1;
    const Resources cost = Rules::building_cost(*rule, level);
    if (!p.stock.covers(cost))
        return refuse(409, "Nicht genug Rohstoffe für diesen Ausbau.");
    p.stock -= cost;
    BuildJob job;
    job.building = type;
    job.level = level;
    job.starts = p.build_queue.empty() ? _now : p.build_queue.back().finishes;
    const double seconds =
        Rules::building_seconds(cost, p.level(QStringLiteral("commandCenter")), universe_of(p).speed);
    job.finishes = job.starts + to_millis(seconds);
    job.paid = cost;
    p.build_queue.push_back(job);
    return std::nullopt;
}

Outcome World::cancel_build(Planet& p)
{
    if (p.build_queue.empty())
        return refuse(409, "Es gibt keinen Bauauftrag zum Abbrechen.");
    settle(p);
    p.stock += p.build_queue.back().paid;
    p.build_queue.pop_back();
    return std::nullopt;
}

Outcome World::start_research(Planet& p, const QString& type)
{
    const ResearchRule* rule = Rules::research_rule(type);
    if (!rule)
        return refuse(404, "Diese Forschung gibt es nicht.");
    if (Outcome no = _can_order(p))
        return no;
    Player& owner = _players.at(p.player_id);
    if (int(owner.research_queue.size()) >= Rules::RESEARCH_QUEUE_MAX)
        return refuse(409, "Die Forschungsliste ist voll.");
    const int lab = p.level(QStringLiteral("researchLab"));
    if (lab <= 0)
        return refuse(409, "Auf diesem Planeten steht kein Forschungslabor.");
    if (!missing(p, rule->needs).empty())
        return refuse(409, "Die Voraussetzungen für diese Forschung sind noch nicht erfüllt.");
    settle(p);
    const int level = owner.level(type) + queued_research(owner, type) + 1;
    const Resources cost = Rules::research_cost(*rule, level);
    if (!p.stock.covers(cost))
        return refuse(409, "Nicht genug Rohstoffe für diese Forschung.");
    p.stock -= cost;
    ResearchJob job;
    job.research = type;
    job.level = level;
    job.starts = owner.research_queue.empty() ? _now : owner.research_queue.back().finishes;
    const double seconds = Rules::research_seconds(cost, lab, universe_of(p).speed, research_time_bonus(p));
    job.finishes = job.starts + to_millis(seconds);
    job.planet_id = p.id;
    job.paid = cost;
    owner.research_queue.push_back(job);
    return std::nullopt;
}

Outcome World::cancel_research(Planet& p)
{
    Player& owner = _players.at(p.player_id);
    if (owner.research_queue.empty())
        return refuse(409, "Es gibt keine Forschung zum Abbrechen.");
    const ResearchJob job = owner.research_queue.back();
    owner.research_queue.pop_back();
    // The refund goes to the planet that paid for it.
    Planet* payer = planet(job.planet_id);
    if (!payer)
        payer = &p;
    settle(*payer);
    payer->stock += job.paid;
    return std::nullopt;
}

Outcome World::order_units(Planet& p, const QString& type, int64_t count)
{
    const UnitRule* rule = Rules::unit(type);
    if (!rule)
        return refuse(404, "Diese Einheit gibt es nicht.");
    if (count < 1 || count > Rules::MAX_ORDER_UNITS)
        return refuse(400, "Die Anzahl muss zwischen 1 und 100000 liegen.");
    if (Outcome no = _can_order(p))
        return no;
    if (p.level(QStringLiteral("shipyard")) <= 0)
        return refuse(409, "Auf diesem Planeten steht keine Raumwerft.");
    if (!missing(p, rule->needs).empty())
        return refuse(409, "Die Voraussetzungen für diese Einheit sind noch nicht erfüllt.");
    if (int(p.shipyard_queue.size()) >= Rules::SHIPYARD_QUEUE_MAX)
        return refuse(409, "Die Werftliste ist voll.");
    if (rule->max_count > 0) {
        auto it = p.units.find(type);
        const int64_t have = (it == p.units.end() ? 0 : it->second) + in_shipyard_queue(p, type);
        if (have + count > rule->max_count)
            return refuse(409, "Davon kann auf einem Planeten nur eine Einheit stehen.");
    }
    settle(p);
    const Resources total = rule->cost * double(count);
    if (!p.stock.covers(total))
        return refuse(409, "Nicht genug Rohstoffe für diesen Auftrag.");
    p.stock -= total;
    ShipyardJob job;
    job.unit = type;
    job.count = count;
    job.starts = p.shipyard_queue.empty() ? _now : p.shipyard_queue.back().finishes();
    job.unit_ms = to_millis(Rules::unit_seconds(rule->cost, p.level(QStringLiteral("shipyard")),
                                                universe_of(p).speed, shipyard_time_bonus(p)));
    p.shipyard_queue.push_back(job);
    return std::nullopt;
}

Outcome World::choose_specialization(Planet& p, const QString& type)
{
    if (!Rules::specialization(type))
        return refuse(400, "Diese Spezialisierung gibt es nicht.");
    if (Outcome no = _can_order(p))
        return no;
    if (p.level(QStringLiteral("commandCenter")) < Rules::SPECIALIZATION_COMMAND_CENTER)
        return Refusal{409, QStringLiteral("Dafür braucht der Planet eine Kommandozentrale der Stufe %1.")
                                .arg(Rules::SPECIALIZATION_COMMAND_CENTER)};
    if (p.specialization == type)
        return refuse(409, "Diese Spezialisierung ist bereits eingerichtet.");
    if (p.specialization_ready && *p.specialization_ready > _now)
        return refuse(409, "Die Spezialisierung kann erst später wieder geändert werden.");
    settle(p);
    if (p.specialization) {
        const Resources cost = Rules::specialization_change_cost();
        if (!p.stock.covers(cost))
            return refuse(409, "Nicht genug Rohstoffe für den Wechsel.");
        p.stock -= cost;
    }
    // Every choice, the free first one too, starts the waiting time: at most
    // one a day of game time, so a fast universe allows them sooner.
    p.specialization = type;
    p.specialization_ready = _now + Millis(Rules::SPECIALIZATION_WAIT_HOURS * HOUR / universe_of(p).speed);
    return std::nullopt;
}

Outcome World::set_power(Planet& p, const std::map<QString, int>& percent)
{
    const Economy e = economy_of(p);
    for (const auto& [type, value] : percent) {
        // An init-capture: clang before 16 cannot capture a structured binding.
        const bool adjustable = std::any_of(e.power.begin(), e.power.end(), [&type = type](const PowerItem& i) { return i.type == type; });
        if (!adjustable)
            return refuse(400, "Dieses Gebäude lässt sich nicht regeln.");
        if (value < 0 || value > 100 || value % Rules::POWER_STEP != 0)
            return refuse(400, "Die Leistung muss zwischen 0 und 100 % in Zehnerschritten liegen.");
    }
    settle(p);
    for (const auto& [type, value] : percent)
        p.power_percent[type] = value;
    return std::nullopt;
}

} // namespace standin
