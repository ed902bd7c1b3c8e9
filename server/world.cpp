/*
 * Runs the state of several game universes on a simulated clock. The clock moves in advance_to,
 * which carries out due events in time order and reports them to players through the sink.
 * Building, research and shipyard orders check their conditions, settle the planet, take the
 * payment and append a job that takes effect once advance_to reaches it. A planet's stock is
 * stored as of its settled time and projected from there on demand, so code that changes an output
 * rate has to settle first. Orders return an empty Outcome on success and a Refusal otherwise.
 */
#include "world.h"

#include "quests.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace standin {

namespace {

constexpr Millis HOUR = 3600 * 1000;
constexpr Millis DAY = 24 * HOUR;

// Rounds up, so a job is never shorter than its computed time and a positive duration never
// becomes zero: 0.0004 s gives 1 ms. _deliver_units divides by such a value.
Millis to_millis(double seconds) { return Millis(std::ceil(seconds * 1000.0)); }

Refusal refuse(int status, const char* message) { return {status, QString::fromUtf8(message)}; }

const Resources START_STOCK{800, 500, 100};

// Looks for Unicode control characters such as tabs and line breaks. Callers trim first, so what
// is left to find here sits inside the name.
bool has_control_chars(const QString& s)
{
    return std::any_of(s.begin(), s.end(), [](QChar c) { return c.category() == QChar::Other_Control; });
}

} // namespace

World::World(const Config& config)
    : _config(config), _now(config.start), _rng(config.seed)
{
    // Seeding draws on _now and _rng, so it can run only after both have been set up from the
    // config.
    _seed();
}

// ---------------------------------------------------------------- seeding

void World::_seed()
{
    const Millis t = _config.start;
    // The returned references are kept while more universes are added, so _universes must be a
    // container that does not move its elements on insertion. The configured speed multiplies the
    // universe's own: 2.0 with a configured 3.0 runs at 6.0.
    auto add = [&](int id, const char* name, double speed, std::optional<Millis> ends, int sectors, int systems) -> Universe& {
        Universe& u = _universes[id];
        u.id = id;
        u.name = QString::fromUtf8(name);
        u.speed = speed * _config.speed;
        u.ends = ends;
        u.sectors = sectors;
        u.systems = systems;
        return u;
    };
    Universe& main = add(MAIN_UNIVERSE, "Andromeda", 1.0, t + 60 * DAY, 4, 50);
    Universe& test = add(TEST_UNIVERSE, "Testgelände", 10.0, std::nullopt, 2, 20);
    test.is_test = true;
    Universe& invite = add(INVITE_UNIVERSE, "Nebula Prime", 2.0, t + 30 * DAY, 3, 40);
    invite.invite_only = true;
    Universe& orion = add(ENDED_UNIVERSE, "Orion", 1.0, t - 12 * DAY, 4, 50);
    Universe& lyra = add(OLDER_ENDED_UNIVERSE, "Lyra", 2.0, t - 75 * DAY, 4, 50);

    _seed_universe(main, 9, {});
    _seed_universe(test, 3, {});
    _seed_universe(invite, 5, {});
    _seed_universe(orion, 0, {{1, "Kael Varro", 48210}, {2, "Mira Solen", 39975}, {3, "Taro Vex", 31002}});
    _seed_universe(lyra, 0, {{1, "Ilsa Nord", 61250}, {2, "Brann Okoye", 52840}, {3, "Yuna Sato", 40117}});
}

void World::_seed_universe(Universe& u, int governors, std::vector<SeasonPlace> podium)
{
    static const char* const NAMES[] = {"Kael Varro", "Mira Solen", "Taro Vex",  "Ilsa Nord",  "Brann Okoye",
                                        "Yuna Sato",  "Oren Pike",  "Sela Marr", "Dax Holloway", "Nia Quell"};
    // Both bounds are included: roll(3, 12) picks one of ten values. The draws share one
    // generator, so adding, removing or reordering a roll changes everything seeded after it for
    // the same seed.
    auto roll = [this](int lo, int hi) { return lo + int(_rng() % uint32_t(hi - lo + 1)); };

    if (!podium.empty()) {
        // A season that is over: its governors are only names on the podium.
        for (const SeasonPlace& place : podium) {
            // Account 0 marks a governor nobody plays. These get no planet, so code that takes
            // planets.front() must not be used on them.
            Player& p = add_player(0, u.id, place.name);
            p.points = place.points;
        }
        u.podium = std::move(podium);
        // Marks the season as closed already. Its end lies in the past, so without this entry the
        // next advance_to would run _end_season, rebuild the podium and add another chronicle
        // entry.
        _seasons_closed.insert(u.id);
        return;
    }

    add_chronicle(u, QStringLiteral("season"), QStringLiteral("Die Saison „%1“ hat begonnen.").arg(u.name),
                  _now - 3 * DAY);
    std::vector<Player*> seeded;
    for (int i = 0; i < governors; ++i) {
        Player& p = add_player(0, u.id, QString::fromUtf8(NAMES[i % 10]));
        Planet& home = add_planet(p, QStringLiteral("Kolonie"));
        const int mines = roll(3, 12);
        home.levels[QStringLiteral("oreMine")] = mines;
        // The lower bounds matter for small mines: with mines at 3, the silicon mine could drop to
        // 0 and is held at 1, while the helium extractor could reach -2 and is held at 0.
        home.levels[QStringLiteral("siliconMine")] = std::max(1, mines - roll(0, 3));
        home.levels[QStringLiteral("heliumExtractor")] = std::max(0, mines - roll(2, 5));
        home.levels[QStringLiteral("solarPlant")] = mines + 1;
        home.levels[QStringLiteral("commandCenter")] = roll(1, 5);
        home.levels[QStringLiteral("researchLab")] = roll(0, 4);
        home.levels[QStringLiteral("shipyard")] = roll(0, 4);
        p.points = roll(200, 6000);
        seeded.push_back(&p);
    }
    // A little history so the news feed of a fresh universe is not empty.
    for (size_t i = 0; i + 1 < seeded.size(); i += 3) {
        const Player& a = *seeded[i];
        const Player& b = *seeded[i + 1];
        const Planet& where = _planets.at(b.planets.front());
        // Entries run from oldest to newest. With nine governors, i is 0, 3 and 6, which gives 63,
        // 42 and 21 hours ago, all after the season start set three days back.
        const Millis at = _now - Millis(seeded.size() - i) * 7 * HOUR;
        add_chronicle(u, QStringLiteral("combat"),
                      QStringLiteral("%1 hat eine Flotte von %2 bei [%3] zerschlagen.").arg(a.name, b.name, where.coords()),
                      at);
    }
}

Player& World::add_player(int account_id, int universe_id, const QString& name)
{
    const int id = _next_player++;
    Player& p = _players[id];
    p.id = id;
    p.account_id = account_id;
    p.universe_id = universe_id;
    p.name = name;
    return p;
}

// Coordinates are unique per universe only, and a planet does not store its universe, so the owner
// is looked up for each one. The scan covers the planets of all universes.
bool World::_free_slot(const Universe& u, int sector, int system, int position) const
{
    for (const auto& [id, planet] : _planets) {
        const Player& owner = _players.at(planet.player_id);
        if (owner.universe_id == u.id && planet.sector == sector && planet.system == system
            && planet.position == position)
            return false;
    }
    return true;
}

Planet& World::add_planet(Player& owner, const QString& name)
{
    const Universe& u = _universes.at(owner.universe_id);
    auto roll = [this](int lo, int hi) { return lo + int(_rng() % uint32_t(hi - lo + 1)); };
    int sector = 1, system = 1, position = 1;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        sector = roll(1, u.sectors);
        system = roll(1, u.systems);
        // Positions stay within 3 to 13, which also bounds the temperature below: 111 at position
        // 3 and -19 at position 13, each shifted by up to 10 degrees.
        position = roll(3, 13);
        if (_free_slot(u, sector, system, position))
            break;
    }
    const int id = _next_planet++;
    Planet& p = _planets[id];
    p.id = id;
    p.player_id = owner.id;
    p.name = name;
    p.sector = sector;
    p.system = system;
    p.position = position;
    // Inner orbits are hot, outer ones cold.
    p.temperature = 150 - 13 * position + roll(-10, 10);
    p.stock = START_STOCK;
    // Production counts from this moment. The starting stock is therefore not topped up for time
    // before the planet existed.
    p.settled = _now;
    // Ownership is recorded on both sides. _settle_player walks this list while most lookups go
    // through player_id, so the two have to agree.
    owner.planets.push_back(id);
    return p;
}

// Without a time the entry is stamped with the current clock. Ids follow the order of the calls,
// not the time stamps, which seeding sets in the past.
void World::add_chronicle(Universe& u, const QString& kind, const QString& text, std::optional<Millis> at)
{
    u.chronicle.push_back({_next_chronicle++, kind, text, at.value_or(_now)});
}

void World::invite(int account_id, int universe_id)
{
    if (Universe* u = universe(universe_id))
        u->invited.insert(account_id);
}

// ---------------------------------------------------------------- lookups

std::vector<const Universe*> World::universes() const
{
    std::vector<const Universe*> out;
    for (const auto& [id, u] : _universes)
        out.push_back(&u);
    return out;
}

Universe* World::universe(int id)
{
    auto it = _universes.find(id);
    return it == _universes.end() ? nullptr : &it->second;
}

const Universe* World::universe(int id) const
{
    auto it = _universes.find(id);
    return it == _universes.end() ? nullptr : &it->second;
}

// The end itself counts as over: at exactly *u.ends orders are already refused. A universe without
// an end date never ends.
bool World::ended(const Universe& u) const { return u.ends && *u.ends <= _now; }

int World::player_count(int universe_id) const
{
    return int(std::count_if(_players.begin(), _players.end(),
                             [&](const auto& e) { return e.second.universe_id == universe_id; }));
}

Player* World::player(int id)
{
    auto it = _players.find(id);
    return it == _players.end() ? nullptr : &it->second;
}

const Player* World::player(int id) const
{
    auto it = _players.find(id);
    return it == _players.end() ? nullptr : &it->second;
}

Player* World::player_of(int account_id, int universe_id)
{
    // All seeded governors share account 0, so a search for it would hand out one of them as if it
    // belonged to the caller.
    if (account_id == 0)
        return nullptr;
    for (auto& [id, p] : _players)
        if (p.account_id == account_id && p.universe_id == universe_id)
            return &p;
    return nullptr;
}

std::vector<const Player*> World::players_of_account(int account_id) const
{
    std::vector<const Player*> out;
    if (account_id == 0)
        return out;
    for (const auto& [id, p] : _players)
        if (p.account_id == account_id)
            out.push_back(&p);
    return out;
}

// Counts the players of the same universe who stand ahead. Equal points are decided by the lower
// id, so no two players share a rank: points of 50, 50 and 40 for ids 1, 2 and 3 give ranks 1, 2
// and 3.
int World::rank_of(const Player& p) const
{
    int rank = 1;
    for (const auto& [id, other] : _players)
        if (other.universe_id == p.universe_id && other.id != p.id
            && (other.points > p.points || (other.points == p.points && other.id < p.id)))
            ++rank;
    return rank;
}

Planet* World::planet(int id)
{
    auto it = _planets.find(id);
    return it == _planets.end() ? nullptr : &it->second;
}

const Planet* World::planet(int id) const
{
    auto it = _planets.find(id);
    return it == _planets.end() ? nullptr : &it->second;
}

// Gives the same null for an unknown planet, someone else's planet and account 0, so the caller
// cannot tell these cases apart.
Planet* World::owned_planet(int account_id, int planet_id)
{
    Planet* p = planet(planet_id);
    if (!p || account_id == 0)
        return nullptr;
    return _players.at(p->player_id).account_id == account_id ? p : nullptr;
}

const Universe& World::universe_of(const Planet& p) const
{
    return _universes.at(_players.at(p.player_id).universe_id);
}

// ---------------------------------------------------------------- economy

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
    return in;
}

Economy World::economy_of(const Planet& p) const { return Rules::economy(inputs_of(p)); }

// Projects the stock from the settled time to t without changing the planet. The present rates are
// applied to the whole span, which is right only if they have not changed since p.settled. A time
// at or before that returns the stored stock.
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

// Writes the projected stock back and moves the settled time along with it; changing one without
// the other would count production twice or lose it. An earlier t is ignored, so settled never
// runs backwards.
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

// ---------------------------------------------------------------- time

void World::advance_to(Millis t)
{
    if (t <= _now)
        return;
    // Each turn picks the earliest due event by scanning all queues afresh, since handling one
    // event can remove jobs and shift indexes. Comparisons are strict, so on a tie the first one
    // scanned wins: a planet's building before its units, then research, then fleets. A handler
    // has to remove or advance its event, or the loop would pick it forever.
    for (;;) {
        enum class What { None, Build, Research, Units, Incoming } what = What::None;
        Millis best = std::numeric_limits<Millis>::max();
        int who = 0;
        for (auto& [id, p] : _planets) {
            if (!p.build_queue.empty() && p.build_queue.front().finishes < best) {
                best = p.build_queue.front().finishes;
                what = What::Build;
                who = id;
            }
            if (!p.shipyard_queue.empty() && p.shipyard_queue.front().next_delivery() < best) {
                best = p.shipyard_queue.front().next_delivery();
                what = What::Units;
                who = id;
            }
        }
        for (auto& [id, player] : _players)
            if (!player.research_queue.empty() && player.research_queue.front().finishes < best) {
                best = player.research_queue.front().finishes;
                what = What::Research;
                who = id;
            }
        for (size_t i = 0; i < _incoming.size(); ++i)
            if (_incoming[i].arrives < best) {
                best = _incoming[i].arrives;
                what = What::Incoming;
                who = int(i);
            }
        if (what == What::None || best > t)
            break;
        // The clock follows the events, so handlers see the time of the event rather than t. The
        // maximum keeps an overdue event from turning the clock back.
        _now = std::max(_now, best);
        switch (what) {
        case What::Build: _finish_build(_planets.at(who), best); break;
        case What::Research: _finish_research(_players.at(who), best); break;
        // Units get t instead of best, so one call delivers everything due by then. A large order
        // would otherwise need a turn of the loop, with a full scan, for each unit.
        case What::Units: _deliver_units(_planets.at(who), t); break;
        case What::Incoming: _land_incoming(size_t(who)); break;
        case What::None: break;
        }
    }
    _now = t;
    // Runs after the clock has reached t. _seasons_closed makes sure that each season is closed
    // only once, however often time advances afterwards.
    for (auto& [id, u] : _universes)
        if (ended(u) && !_seasons_closed.count(id))
            _end_season(u);
}

// Governors without an account have nobody to notify, and no sink may be set; in both cases the
// message is dropped.
void World::_push(int player_id, const Json& message)
{
    const Player* p = player(player_id);
    if (p && p->account_id != 0 && _sink)
        _sink(p->account_id, message);
}

void World::_finish_build(Planet& p, Millis at)
{
    // Settles up to the finish time while the old level still applies, so the new level produces
    // from that moment on and not for the hours before it.
    _settle_to(p, at);
    // Copied because pop_front destroys the element, while its level, price and name are still
    // needed below.
    const BuildJob job = p.build_queue.front();
    p.build_queue.pop_front();
    p.levels[job.building] = job.level;
    Player& owner = _players.at(p.player_id);
    // Points come from what was spent: a total of 2500 resources is worth 2.5 points. They are
    // granted on completion, so a cancelled job earns none.
    owner.points += job.paid.total() / 1000.0;
    _push(owner.id, Json{{"type", "event_done"}, {"planetId", p.id}, {"building", job.building.toStdString()},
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
    player.points += job.paid.total() / 1000.0;
    _push(player.id, Json{{"type", "event_done"}, {"planetId", job.planet_id},
                          {"research", job.research.toStdString()}, {"level", job.level}});
}

void World::_deliver_units(Planet& p, Millis until)
{
    ShipyardJob& job = p.shipyard_queue.front();
    // Works out how many units should exist by now, instead of counting ticks. With 1000 ms per
    // unit and 3500 ms elapsed, 3 are due; if 1 was delivered before, 2 are added. The order size
    // caps the result.
    const int64_t due = std::min(job.count, (until - job.starts) / job.unit_ms);
    if (due > job.delivered) {
        const int64_t fresh = due - job.delivered;
        p.units[job.unit] += fresh;
        job.delivered = due;
        _players.at(p.player_id).points += job.unit_cost.total() * double(fresh) / 1000.0;
    }
    if (job.delivered >= job.count) {
        // job refers to the front of the queue and becomes invalid with pop_front, so the message
        // is built from a copy.
        const ShipyardJob done = job;
        p.shipyard_queue.pop_front();
        _push(p.player_id, Json{{"type", "event_done"}, {"planetId", p.id}, {"unit", done.unit.toStdString()},
                                {"count", done.count}});
    }
}

void World::_land_incoming(size_t index)
{
    // The stand-in has no combat: the fleet reaches its target, finds it
    // guarded and turns away. The player's view refreshes on the event.
    const Incoming fleet = _incoming[index];
    // Erasing moves later fleets down one place, so an index is valid only until this point. The
    // fleet was copied out beforehand for the same reason.
    _incoming.erase(_incoming.begin() + std::ptrdiff_t(index));
    if (const Planet* target = planet(fleet.target_planet))
        _push(target->player_id, Json{{"type", "fleet"}, {"planetId", target->id}});
}

void World::_end_season(Universe& u)
{
    // Entered first, so this universe counts as closed from here on and advance_to does not come
    // back to it.
    _seasons_closed.insert(u.id);
    std::vector<const Player*> ranked;
    for (const auto& [id, p] : _players)
        if (p.universe_id == u.id)
            ranked.push_back(&p);
    // rank_of gives every player of a universe a different rank, which makes the order
    // unambiguous. It scans all players on each comparison, so the cost grows quickly with their
    // number.
    std::sort(ranked.begin(), ranked.end(), [this](const Player* a, const Player* b) { return rank_of(*a) < rank_of(*b); });
    u.podium.clear();
    for (size_t i = 0; i < ranked.size() && i < 3; ++i)
        u.podium.push_back({int(i + 1), ranked[i]->name, std::round(ranked[i]->points)});
    add_chronicle(u, QStringLiteral("season"), QStringLiteral("Die Saison „%1“ ist zu Ende.").arg(u.name));
}

void World::schedule_incoming(Planet& target, const QString& mission, const QString& owner, int64_t ships,
                              double seconds)
{
    const Universe& u = universe_of(target);
    Incoming fleet;
    fleet.id = _next_incoming++;
    fleet.mission = mission;
    fleet.owner = owner;
    // The origin is only a label made from the target's coordinates; no planet has to exist there.
    // The remainder keeps it inside the universe: system 10 of 50 gives 1 + 70 % 50 = 21, and
    // sector 4 of 4 wraps to 1.
    fleet.origin = QStringLiteral("%1:%2:%3").arg(1 + target.sector % u.sectors).arg(1 + (target.system * 7) % u.systems).arg(8);
    fleet.target_planet = target.id;
    fleet.ship_count = ships;
    // At least one second ahead, so zero or negative delays still give an arrival after the
    // current time.
    fleet.arrives = _now + to_millis(std::max(1.0, seconds));
    _incoming.push_back(fleet);
    _push(target.player_id, Json{{"type", "incoming"}, {"mission", mission.toStdString()}, {"planetId", target.id}});
}

// ---------------------------------------------------------------- orders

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
    // The length is checked after trimming, so padding cannot stretch a short name. QString counts
    // UTF-16 units, so a character outside the basic plane, such as many emoji, counts as two.
    if (name.size() < 3 || name.size() > 20)
        return refuse(400, "Der Gouverneursname muss 3 bis 20 Zeichen lang sein.");
    if (has_control_chars(name))
        return refuse(400, "Der Gouverneursname enthält unerlaubte Zeichen.");
    // Seeded governors are compared too, and case is ignored: "kael varro" is refused where "Kael
    // Varro" already plays. The same name remains possible in another universe.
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

Outcome World::_can_order(const Planet& p) const
{
    const Player& owner = _players.at(p.player_id);
    if (ended(universe_of(p)))
        return refuse(409, "Diese Saison ist vorbei. Es sind keine Aufträge mehr möglich.");
    if (owner.vacation_since)
        return refuse(409, "Im Urlaubsmodus sind keine Aufträge möglich.");
    return std::nullopt;
}

// Returns the unmet requirements in their given order; an empty list means all are met. Station
// and building levels are read from this planet, research from its owner. Queued levels do not
// count until they are finished.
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

// upgrade adds this to the finished level to find the next one: level 3 with two jobs queued makes
// the new order level 6.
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

// Missing specialization, unknown type and missing key all give 0.0, so callers can pass the
// result on as "no bonus".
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
double World::shipyard_time_bonus(const Planet& p) const { return spec_effect(p, "shipyardTime"); }

// Answers how many units could be ordered now without changing the planet, which is why it
// projects the stock instead of settling it. The scarcest resource decides: 800 ore at 300 each
// allows 2, even if silicon would allow 5.
int64_t World::can_build(const Planet& p, const UnitRule& rule) const
{
    if (_can_order(p) || p.level(QStringLiteral("shipyard")) <= 0 || !missing(p, rule.needs).empty())
        return 0;
    const Resources stock = stock_at(p, _now);
    int64_t n = Rules::MAX_ORDER_UNITS;
    auto limit = [&n](double have, double cost) {
        // A resource the unit does not need sets no limit, and skipping it avoids a division by
        // zero.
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
    // The remaining allowance can go below zero when more units exist than max_count permits.
    return std::max<int64_t>(0, n);
}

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
    // The stored stock may be hours old. Settling has to come before the price check, or resources
    // produced since then would be ignored.
    settle(p);
    const int level = p.level(type) + queued_levels(p, type) + 1;
    const Resources cost = Rules::building_cost(*rule, level);
    if (!p.stock.covers(cost))
        return refuse(409, "Nicht genug Rohstoffe für diesen Ausbau.");
    p.stock -= cost;
    BuildJob job;
    job.building = type;
    job.level = level;
    // Jobs run one after another, each starting when the one before it finishes. The duration is
    // fixed here with the present command center level and is not recomputed if that level rises
    // later.
    job.starts = p.build_queue.empty() ? _now : p.build_queue.back().finishes;
    const double seconds =
        Rules::building_seconds(cost, p.level(QStringLiteral("commandCenter")), universe_of(p).speed);
    job.finishes = job.starts + to_millis(seconds);
    // Keeps the price actually paid, which serves as the refund on cancelling and as the basis for
    // points on completion.
    job.paid = cost;
    p.build_queue.push_back(job);
    return std::nullopt;
}

Outcome World::cancel_build(Planet& p)
{
    if (p.build_queue.empty())
        return refuse(409, "Es gibt keinen Bauauftrag zum Abbrechen.");
    // Settles before the refund, because a refund that lifts the stock to its capacity would stop
    // the projection from adding what was produced up to now.
    settle(p);
    p.stock += p.build_queue.back().paid;
    // Only the last job can be cancelled. The start times and levels of the jobs before it
    // therefore stay valid; with a single job, it is the one in progress.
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
    // The queue belongs to the player, so all planets share its limit, and a level queued from one
    // planet counts for orders from the others. The lab and the stock are those of the ordering
    // planet.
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
    // Falls back to the planet the request came from, so the refund is not lost when the paying
    // planet no longer exists.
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
        // Undelivered units count as present. With a maximum of 1 and one still in the queue,
        // another order would make 2 and is refused.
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
    // The time per unit is fixed when ordering, so finishes() of the last job is a dependable
    // start for the next one.
    job.starts = p.shipyard_queue.empty() ? _now : p.shipyard_queue.back().finishes();
    job.unit_ms = to_millis(Rules::unit_seconds(rule->cost, p.level(QStringLiteral("shipyard")),
                                                universe_of(p).speed, shipyard_time_bonus(p)));
    job.unit_cost = rule->cost;
    p.shipyard_queue.push_back(job);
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
    const Universe& u = _universes.at(player.universe_id);
    // Asking for the state already in force is refused. Past this check, disabling implies that
    // vacation_since is set, so it can be dereferenced below.
    if (enable == player.vacation_since.has_value())
        return enable ? refuse(409, "Der Urlaubsmodus ist bereits aktiv.")
                      : refuse(409, "Der Urlaubsmodus ist nicht aktiv.");
    if (!enable) {
        // Twelve hours of game time, so a fast universe lets it end sooner.
        const Millis least = Millis(12 * HOUR / u.speed);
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

Outcome World::choose_specialization(Planet& p, const QString& type)
{
    if (!Rules::specialization(type))
        return refuse(400, "Diese Spezialisierung gibt es nicht.");
    if (Outcome no = _can_order(p))
        return no;
    if (p.level(QStringLiteral("commandCenter")) < Rules::SPECIALIZATION_COMMAND_CENTER)
        return refuse(409, "Dafür braucht der Planet eine Kommandozentrale der Stufe 4.");
    if (p.specialization == type)
        return refuse(409, "Diese Spezialisierung ist bereits eingerichtet.");
    if (p.specialization_ready && *p.specialization_ready > _now)
        return refuse(409, "Die Spezialisierung kann erst später wieder geändert werden.");
    settle(p);
    // The first choice is free; only a change costs resources. Both start the waiting time below,
    // which shrinks with the universe's speed.
    if (p.specialization) {
        const Resources cost = Rules::specialization_change_cost();
        if (!p.stock.covers(cost))
            return refuse(409, "Nicht genug Rohstoffe für den Wechsel.");
        p.stock -= cost;
        p.specialization_changed = true;
    }
    p.specialization = type;
    p.specialization_ready = _now + Millis(Rules::SPECIALIZATION_WAIT_HOURS * HOUR / universe_of(p).speed);
    return std::nullopt;
}

Outcome World::set_power(Planet& p, const std::map<QString, int>& percent)
{
    const Economy e = economy_of(p);
    // Checks all entries before writing the first, so a single bad value leaves every setting as
    // it was. Only buildings listed in the planet's current power items can be set.
    for (const auto& [type, value] : percent) {
        const bool adjustable = std::any_of(e.power.begin(), e.power.end(), [&](const PowerItem& i) { return i.type == type; });
        if (!adjustable)
            return refuse(400, "Dieses Gebäude lässt sich nicht regeln.");
        if (value < 0 || value > 100 || value % Rules::POWER_STEP != 0)
            return refuse(400, "Die Leistung muss zwischen 0 und 100 % in Zehnerschritten liegen.");
    }
    // The old settings must cover the time up to now, since power_percent feeds the economy.
    // Buildings not named in percent keep their value.
    settle(p);
    for (const auto& [type, value] : percent)
        p.power_percent[type] = value;
    return std::nullopt;
}

Outcome World::claim_quest(Player& player, Planet& p, const QString& quest_id)
{
    const QuestRule* quest = Quests::find(quest_id);
    if (!quest)
        return refuse(404, "Diese Mission gibt es nicht.");
    if (player.quests_claimed.count(quest_id))
        return refuse(409, "Diese Belohnung hast du schon abgeholt.");
    if (!Quests::done(*this, player, *quest))
        return refuse(409, "Diese Mission ist noch nicht erfüllt.");
    // Settled first for the same reason as a refund: a reward that fills the store would otherwise
    // swallow the production still due. The reward itself may push the stock above capacity.
    settle(p);
    p.stock += quest->reward;
    // Recording the claim is what makes a second attempt fail, even though the quest's conditions
    // may still hold.
    player.quests_claimed.insert(quest_id);
    return std::nullopt;
}

} // namespace standin
