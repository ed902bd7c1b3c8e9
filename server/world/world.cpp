/*
 * Keeps the world's universes, governors and planets in maps by id and moves them along one clock,
 * _now. The constructor seeds this state; after that, advance_to repeatedly picks the earliest due
 * job of any kind, sets the clock to it and hands it to its handler. Once nothing more is due, it
 * refreshes the ranking if that is old enough and closes seasons that have run out.
 * _seasons_closed ties these steps together: a universe listed there keeps its points as they are
 * and is not closed again. Lookups hand out pointers into the maps, which stay valid while other
 * entries are added.
 */
#include "world/world.h"

#include "world/points.h"
#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

namespace standin {

namespace {

const Resources START_STOCK{800, 500, 100};
// Counted from the last refresh, whichever call made it, so the final count of a season also
// restarts the minute.
constexpr Millis RANKING_MILLIS = 60 * 1000;

} // namespace

World::World(const Config& config)
    : _config(config), _now(config.start), _rng(config.seed)
{
    // Seeding dates its entries by _now and draws from _rng, both set by the initialisers. The
    // ranking comes after it because points are computed from what the governors then have.
    _seed();
    _seed_market();
    refresh_ranking();
    _start_events();
}

// ---------------------------------------------------------------- seeding

void World::_seed()
{
    const Millis t = _config.start;
    // Creates the universe in the map and returns a reference to it. The references are still used
    // after further universes are added, which works because std::map does not move its entries.
    auto add = [&](int id, const char* name, double speed, std::optional<Millis> ends, int sectors, int systems) -> Universe& {
        Universe& u = _universes[id];
        u.id = id;
        u.name = QString::fromUtf8(name);
        // With a configured speed of 5, the test universe runs at 10 * 5 = 50 and the main one at
        // 5.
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
    // The end lies before the clock, so ended() holds from the start. Both finished seasons need a
    // podium below: without one they would not be marked closed, and the first advance_to would
    // end them anew.
    Universe& orion = add(ENDED_UNIVERSE, "Orion", 1.0, t - 12 * DAY, 4, 50);
    Universe& lyra = add(OLDER_ENDED_UNIVERSE, "Lyra", 2.0, t - 75 * DAY, 4, 50);

    _seed_universe(main, 9, {});
    _seed_universe(test, 3, {});
    _seed_universe(invite, 5, {});
    _seed_universe(orion, 0, {{1, "Kael Varro", 48210}, {2, "Mira Solen", 39975}, {3, "Taro Vex", 31002}});
    _seed_universe(lyra, 0, {{1, "Ilsa Nord", 61250}, {2, "Brann Okoye", 52840}, {3, "Yuna Sato", 40117}});
}

// Seeds in one of two ways: a podium makes a finished season and ignores `governors`; an empty one
// makes a running season with that many governors, each with one planet.
void World::_seed_universe(Universe& u, int governors, std::vector<SeasonPlace> podium)
{
    static const char* const NAMES[] = {"Kael Varro", "Mira Solen", "Taro Vex",  "Ilsa Nord",  "Brann Okoye",
                                        "Yuna Sato",  "Oren Pike",  "Sela Marr", "Dax Holloway", "Nia Quell"};
    // Both ends are included: roll(3, 12) takes the draw modulo 10, giving 0 to 9, and adds 3.
    // `hi` must not be below `lo`. Draws come from one sequence, so an extra roll shifts every
    // later one for the same seed.
    auto roll = [this](int lo, int hi) { return lo + int(_rng() % uint32_t(hi - lo + 1)); };

    if (!podium.empty()) {
        // A season that is over: its governors are only names on the podium.
        for (const SeasonPlace& place : podium) {
            Player& p = add_player(0, u.id, place.name);
            p.points = place.points;
        }
        // Only after the loop, which still reads the places from the list being moved.
        u.podium = std::move(podium);
        // Keeps refresh_ranking from replacing the points set above with computed ones; these
        // governors have no planets.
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
        // The floors matter for low rolls: with 3 mines, a roll of 3 gives max(1, 0) = 1 here, and
        // a roll of 5 gives max(0, -2) = 0 for helium.
        home.levels[QStringLiteral("siliconMine")] = std::max(1, mines - roll(0, 3));
        home.levels[QStringLiteral("heliumExtractor")] = std::max(0, mines - roll(2, 5));
        home.levels[QStringLiteral("solarPlant")] = mines + 1;
        home.levels[QStringLiteral("commandCenter")] = roll(1, 5);
        home.levels[QStringLiteral("researchLab")] = roll(0, 4);
        home.levels[QStringLiteral("shipyard")] = roll(0, 4);
        // Guards of their own, so an armada meets a real defence and the ranking has a spread.
        home.units[QStringLiteral("rocketLauncher")] = roll(200, 6000) / 40;
        // Follows the shipyard level rolled above: none without a shipyard, 16 at level 4.
        home.units[QStringLiteral("lightFighter")] = 4 * home.level(QStringLiteral("shipyard"));
        seeded.push_back(&p);
    }
    // A little history so the news feed of a fresh universe is not empty.
    for (size_t i = 0; i + 1 < seeded.size(); i += 3) {
        const Player& a = *seeded[i];
        const Player& b = *seeded[i + 1];
        const Planet& where = _planets.at(b.planets.front());
        // Nine governors give the pairs 0/1, 3/4 and 6/7, dated 63, 42 and 21 hours back. All fall
        // after the season's start 72 hours ago; eleven or more governors would put the first
        // fight before it.
        const Millis at = _now - Millis(seeded.size() - i) * 7 * HOUR;
        add_chronicle(u, QStringLiteral("combat"),
                      QStringLiteral("%1 hat eine Flotte von %2 bei [%3] zerschlagen.").arg(a.name, b.name, where.coords()),
                      at);
    }
}

// Account 0 marks a governor nobody plays, and many may share it; lookups by account and pushes
// leave it out. Ids only grow, so on equal points the governor added earlier ranks higher.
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

Planet& World::add_planet(Player& owner, const QString& name)
{
    const Universe& u = _universes.at(owner.universe_id);
    auto roll = [this](int lo, int hi) { return lo + int(_rng() % uint32_t(hi - lo + 1)); };
    Coords at;
    for (int attempt = 0; attempt < 10000; ++attempt) {
        // Braces evaluate the draws from left to right, so a seed gives the same places each time.
        // Only positions 3 to 13 are drawn; the main universe thus has 4 * 50 * 11 = 2200 places
        // to choose from.
        at = {roll(1, u.sectors), roll(1, u.systems), roll(3, 13)};
        if (!planet_at(u.id, at) && !anomaly_at(u.id, at))
            break;
    }
    Planet& p = _place_planet(owner, name, at);
    p.stock = START_STOCK;
    return p;
}

// Links planet and owner both ways and leaves the stock to the caller. The place is not checked
// here. The temperature varies by up to 10 degrees around its orbit's value: 101 to 121 at
// position 3, -29 to -9 at position 13.
Planet& World::_place_planet(Player& owner, const QString& name, const Coords& at)
{
    const int id = _next_planet++;
    Planet& p = _planets[id];
    p.id = id;
    p.player_id = owner.id;
    p.name = name;
    p.sector = at.sector;
    p.system = at.system;
    p.position = at.position;
    // Inner orbits are hot, outer ones cold.
    p.temperature = 150 - 13 * at.position + int(_rng() % 21) - 10;
    // Production is counted forward from this moment, so a planet founded late earns nothing for
    // the time before it existed.
    p.settled = _now;
    owner.planets.push_back(id);
    return p;
}

void World::add_chronicle(Universe& u, const QString& kind, const QString& text, std::optional<Millis> at)
{
    // Kept oldest first, so an entry dated back goes where its moment belongs.
    const ChronicleEntry entry{_next_chronicle++, kind, text, at.value_or(_now)};
    // upper_bound puts an entry behind those of the same moment, so they keep the order they were
    // added in. With entries at 10, 20 and 20, a new one at 20 goes last and one at 15 goes
    // second. Ids follow creation, not this order.
    auto place = std::upper_bound(u.chronicle.begin(), u.chronicle.end(), entry.at,
                                  [](Millis t, const ChronicleEntry& e) { return t < e.at; });
    u.chronicle.insert(place, entry);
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
    // find rather than [], which would create an empty universe for an unknown id.
    auto it = _universes.find(id);
    return it == _universes.end() ? nullptr : &it->second;
}

const Universe* World::universe(int id) const
{
    auto it = _universes.find(id);
    return it == _universes.end() ? nullptr : &it->second;
}

// The end moment itself already counts as over. This goes by the clock alone, so it can hold
// before _end_season has run.
bool World::ended(const Universe& u) const { return u.ends && *u.ends <= _now; }

int World::player_count(int universe_id) const
{
    return int(std::count_if(_players.begin(), _players.end(),
                             [&](const auto& e) { return e.second.universe_id == universe_id; }));
}

std::vector<const Player*> World::players_in(int universe_id) const
{
    std::vector<const Player*> list;
    for (const auto& [id, p] : _players)
        if (p.universe_id == universe_id)
            list.push_back(&p);
    return list;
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
    // Unplayed governors all carry account 0, so without this check the first of them would be
    // returned.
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

int World::rank_of(const Player& p) const
{
    // Counts those ahead. Equal points are split by the lower id, so no two governors of a
    // universe share a rank: 500, 300 and 300 points give 1, 2 and 3. Each call walks all players.
    int rank = 1;
    for (const auto& [id, other] : _players)
        if (other.universe_id == p.universe_id && other.id != p.id
            && (other.points > p.points || (other.points == p.points && other.id < p.id)))
            ++rank;
    return rank;
}

void World::refresh_ranking()
{
    // Closed seasons are left out, so their final points stand.
    for (auto& [id, p] : _players)
        if (!_seasons_closed.count(p.universe_id))
            p.points = Points::of(*this, p).total();
    _ranked_at = _now;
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

Planet* World::owned_planet(int account_id, int planet_id)
{
    // An unknown planet and one of another account both give null, so callers cannot tell them
    // apart.
    Planet* p = planet(planet_id);
    if (!p || account_id == 0)
        return nullptr;
    return _players.at(p->player_id).account_id == account_id ? p : nullptr;
}

const Universe& World::universe_of(const Planet& p) const
{
    return _universes.at(_players.at(p.player_id).universe_id);
}

Planet* World::planet_at(int universe_id, const Coords& at)
{
    // as_const selects the const overload; without it this function would call itself endlessly.
    // Casting const away is allowed because the world is not const here.
    return const_cast<Planet*>(std::as_const(*this).planet_at(universe_id, at));
}

const Planet* World::planet_at(int universe_id, const Coords& at) const
{
    // The same coordinates exist in several universes and a planet does not store its own, so the
    // owner's decides.
    for (const auto& [id, planet] : _planets)
        if (planet.at() == at && _players.at(planet.player_id).universe_id == universe_id)
            return &planet;
    return nullptr;
}

// ---------------------------------------------------------------- time

void World::advance_to(Millis t)
{
    if (t <= _now)
        return;
    // Every pass searches all jobs afresh, since handling one can change what is due next. A
    // handler must remove its job or move it to a later time, or the same job is picked forever.
    // Comparisons are strict, so on a tie the kind searched first wins: a build ending at the
    // moment a fleet lands is finished before the landing.
    for (;;) {
        enum class What { None, Build, Research, Units, Fleet, Armada, Decision, Events, Market } what = What::None;
        Millis best = std::numeric_limits<Millis>::max();
        int who = 0;
        // Points into the governor's own list, so it is used within the same pass, before another
        // decision can be added.
        Decision* decision = nullptr;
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
        for (auto& [id, player] : _players) {
            if (!player.research_queue.empty() && player.research_queue.front().finishes < best) {
                best = player.research_queue.front().finishes;
                what = What::Research;
                who = id;
            }
            for (Decision& d : player.decisions)
                if (d.open() && d.deadline < best) {
                    best = d.deadline;
                    what = What::Decision;
                    who = id;
                    decision = &d;
                }
        }
        for (auto& [id, u] : _universes)
            if (u.armada && u.armada->arrives < best) {
                best = u.armada->arrives;
                what = What::Armada;
                who = id;
            }
        if (const Millis due = _events_due(); due < best) {
            best = due;
            what = What::Events;
        }
        if (const Millis due = _market_due(); due < best) {
            best = due;
            what = What::Market;
        }
        // Only outbound and returning fleets have a due time here; one in any other status is
        // passed over until something else changes it.
        for (const auto& [id, f] : _fleets) {
            const std::optional<Millis> next = f.status == FleetStatus::Outbound    ? f.arrives
                                               : f.status == FleetStatus::Returning ? f.returns
                                                                                    : std::nullopt;
            if (next && *next < best) {
                best = *next;
                what = What::Fleet;
                who = id;
            }
        }
        // A job due exactly at t is still done.
        if (what == What::None || best > t)
            break;
        // A job may be overdue, and the clock must not run back for it: with _now at 500 and a job
        // due at 480, it stays at 500. Builds and research are therefore handed their own moment
        // as well.
        _now = std::max(_now, best);
        switch (what) {
        case What::Build: _finish_build(_planets.at(who), best); break;
        case What::Research: _finish_research(_players.at(who), best); break;
        case What::Units: _deliver_units(_planets.at(who), t); break;
        case What::Fleet: {
            Fleet& f = _fleets.at(who);
            if (f.status == FleetStatus::Outbound)
                _fleet_arrives(f);
            else
                _fleet_returns(f);
            break;
        }
        case What::Armada: _armada_arrives(_universes.at(who)); break;
        case What::Decision: _decision_expires(_players.at(who), *decision); break;
        case What::Events: _run_events(); break;
        case What::Market: _run_market(); break;
        case What::None: break;
        }
    }
    // Nothing due up to t is left, so the clock can jump there. The ranking is refreshed at most
    // once per call, even after a jump of hours.
    _now = t;
    if (_now - _ranked_at >= RANKING_MILLIS)
        refresh_ranking();
    for (auto& [id, u] : _universes)
        if (ended(u) && !_seasons_closed.count(id))
            _end_season(u);
}

void World::_push(int player_id, const Json& message)
{
    // Without a governor, an account or a sink the message is dropped silently. That includes all
    // pushes during construction, when no sink is set yet.
    const Player* p = player(player_id);
    if (p && p->account_id != 0 && _sink)
        _sink(p->account_id, message);
}

void World::_end_season(Universe& u)
{
    // The podium takes the final points, not those of the last minute's ranking.
    refresh_ranking();
    // Must follow the refresh: a season already marked closed would be skipped by it and keep its
    // older points.
    _seasons_closed.insert(u.id);
    std::vector<const Player*> ranked;
    for (const auto& [id, p] : _players)
        if (p.universe_id == u.id)
            ranked.push_back(&p);
    // Ranks are unique within a universe, which gives sort the strict order it needs.
    std::sort(ranked.begin(), ranked.end(), [this](const Player* a, const Player* b) { return rank_of(*a) < rank_of(*b); });
    u.podium.clear();
    // With fewer than three governors the podium is simply shorter.
    for (size_t i = 0; i < ranked.size() && i < 3; ++i)
        u.podium.push_back({int(i + 1), ranked[i]->name, std::round(ranked[i]->points)});
    add_chronicle(u, QStringLiteral("season"), QStringLiteral("Die Saison „%1“ ist zu Ende.").arg(u.name));
    // Groups digits the German way, so 1234.5 points are rounded and shown as 1.235, the same
    // whole number the podium holds.
    const QLocale german(QLocale::German);
    for (const Player* p : ranked)
        notify(p->id, QStringLiteral("system"), QStringLiteral("Die Saison „%1“ ist zu Ende").arg(u.name),
               QStringLiteral("Du hast Platz %1 mit %2 Punkten erreicht.")
                   .arg(german.toString(rank_of(*p)), german.toString(qlonglong(std::llround(p->points)))),
               Json::object());
}

// ---------------------------------------------------------------- orders

// The gate every order of a governor passes, in any domain.
Outcome World::_can_order(const Planet& p) const
{
    // An empty result lets the order go on. The season is checked first, so a governor on vacation
    // in a finished season is told about the season.
    const Player& owner = _players.at(p.player_id);
    if (ended(universe_of(p)))
        return refuse(409, "Diese Saison ist vorbei. Es sind keine Aufträge mehr möglich.");
    if (owner.vacation_since)
        return refuse(409, "Im Urlaubsmodus sind keine Aufträge möglich.");
    return std::nullopt;
}

} // namespace standin
