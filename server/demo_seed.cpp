#include "demo_seed.h"

#include "http/game_server.h"

using namespace standin;

namespace DemoSeed {

namespace {

void set_levels(Planet& p, std::initializer_list<std::pair<const char*, int>> levels)
{
    for (const auto& [type, level] : levels)
        p.levels[QString::fromLatin1(type)] = level;
}

void set_units(Planet& p, std::initializer_list<std::pair<const char*, int64_t>> units)
{
    for (const auto& [type, count] : units)
        p.units[QString::fromLatin1(type)] = count;
}

constexpr int MAIN_UNIVERSE = World::MAIN_UNIVERSE;
constexpr int INVITE_UNIVERSE = World::INVITE_UNIVERSE;
constexpr int ENDED_UNIVERSE = World::ENDED_UNIVERSE;

// A home world of one of the governors the world plays itself, in the main
// universe; not one of `skip`'s.
Planet* first_seeded_planet(World& world, int skip = 0)
{
    for (int id = 1; Planet* p = world.planet(id); ++id) {
        const Player* owner = world.player(p->player_id);
        if (owner && owner->account_id == 0 && owner->universe_id == MAIN_UNIVERSE && owner->id != skip)
            return p;
    }
    return nullptr;
}

// Moves the planet to a free position in the system beside `near`, so that
// its phalanx sees the neighbour's system.
void place_beside(World& world, Planet& p, const Planet& near)
{
    const Universe& u = world.universe_of(near);
    const int system = near.system < u.systems ? near.system + 1 : near.system - 1;
    for (int position = 3; position <= 13; ++position) {
        const Coords at{near.sector, system, position};
        if (world.planet_at(u.id, at))
            continue;
        p.sector = at.sector;
        p.system = at.system;
        p.position = at.position;
        return;
    }
}

// A little of everything the mailbox holds, dated back over the last day.
// The delivery, the probes and the pirates' attack take place for real, as
// if their fleets had just arrived, so the reports match the planets.
void seed_mailbox(World& world, Player& player, Planet& home, const Planet& ember, const Planet* neighbour)
{
    constexpr Millis HOUR = 3600 * 1000;
    auto dated = [&](Millis hours_ago, bool read) {
        if (player.reports.empty())
            return;
        Report& latest = player.reports.back();
        latest.at = world.now() - hours_ago * HOUR;
        latest.read = read;
    };
    // There and, already, back: no demo fleet of these stays under way.
    auto fly = [&](const FleetOrder& order) {
        int id = 0;
        if (world.launch_fleet(home, order, &id))
            return false;
        world.arrive_now(id);
        world.arrive_now(id);
        return true;
    };
    auto order = [](const char* mission, const Planet& to, Ships ships, Resources cargo = {}) {
        FleetOrder o;
        o.mission = QString::fromLatin1(mission);
        o.sector = to.sector;
        o.system = to.system;
        o.position = to.position;
        o.ships = std::move(ships);
        o.cargo = cargo;
        return o;
    };

    world.notify(player.id, QStringLiteral("system"), QStringLiteral("Willkommen in Andromeda"),
                 QStringLiteral("Die Saison läuft 60 Tage. Baue dein Reich aus – und behalte die Piraten im Blick."),
                 Json::object());
    dated(20, true);

    if (fly(order("transport", ember, {{QStringLiteral("smallCargo"), 3}}, {6000, 3000, 1000})))
        dated(9, true);

    if (neighbour && fly(order("espionage", *neighbour, {{QStringLiteral("probe"), 4}})))
        dated(6, false);

    world.notify(player.id, QStringLiteral("expedition"), QStringLiteral("Expedition: Rohstoffe gefunden"),
                 QStringLiteral("In den unbekannten Weiten hat die Expedition Rohstoffe eingesammelt."),
                 Json{{"collected", Resources{3600, 1800, 600}.to_json()}});
    dated(4, true);

    world.arrive_now(world.schedule_incoming(home, QStringLiteral("attack"), QStringLiteral("Piratenfürst Skarn"), 40, 1));
    dated(2, false);

    if (neighbour) {
        Player& them = *world.player(neighbour->player_id);
        if (!world.send_mail(them, player.name, QStringLiteral("Deine Jäger über meinem System"),
                             QStringLiteral("Gouverneur, deine Jäger über %1 waren nicht zu übersehen. Lass uns reden, "
                                            "bevor das eskaliert.\n\n%2")
                                 .arg(neighbour->name, them.name)))
            dated(1, false);
    }
}

// Events to see at once: an anomaly in the home system, a bounty the
// neighbour put on the demo governor and one another governor put on the
// neighbour. The sponsors had saved up their stakes.
void seed_events(World& world, const Player& player, const Planet& home, const Planet* neighbour)
{
    const Universe& u = world.universe_of(home);
    for (int position = 15; position >= 1; --position)
        if (world.add_anomaly(u.id, {home.sector, home.system, position}, {7200, 4800, 1600}, 18.0 * 3600.0 / u.speed))
            break;
    if (!neighbour)
        return;
    Player& rival = *world.player(neighbour->player_id);
    Planet& rival_home = *world.planet(neighbour->id);
    const Resources on_demo{6000, 4000, 2000};
    rival_home.stock += on_demo;
    world.place_bounty(rival, rival_home, player.name, on_demo);
    if (Planet* other = first_seeded_planet(world, rival.id)) {
        const Resources on_rival{9000, 6000, 0};
        other->stock += on_rival;
        world.place_bounty(*world.player(other->player_id), *other, rival.name, on_rival);
    }
}

} // namespace

Outcome seed(GameServer& server, const QString& email, const QString& password, DemoAccount* out)
{
    World& world = server.world();
    DemoAccount demo;
    if (Outcome no = server.accounts().register_account(email, password, &demo.account_id))
        return no;
    world.invite(demo.account_id, INVITE_UNIVERSE);

    // A governor in a season that is over, without a planet: routing skips it.
    Player& veteran = world.add_player(demo.account_id, ENDED_UNIVERSE, QStringLiteral("Gouverneur Demo"));
    veteran.points = 28750;

    if (Outcome no = world.join(demo.account_id, MAIN_UNIVERSE, QStringLiteral("Gouverneur Demo"), &demo.home_planet))
        return no;
    Player& player = *world.player_of(demo.account_id, MAIN_UNIVERSE);
    demo.player_id = player.id;
    for (const auto& [type, level] : std::initializer_list<std::pair<const char*, int>>{
             {"energyTech", 6}, {"laserTech", 6}, {"ionTech", 3}, {"combustionDrive", 6}, {"impulseDrive", 4},
             {"weaponsTech", 3}, {"shieldTech", 4}, {"armorTech", 3}, {"espionageTech", 4}, {"computerTech", 4},
             {"astrophysics", 5}})
        player.research[QString::fromLatin1(type)] = level;

    Planet& home = *world.planet(demo.home_planet);
    home.temperature = 38;
    set_levels(home, {{"oreMine", 12}, {"siliconMine", 10}, {"heliumExtractor", 7}, {"solarPlant", 14},
                      {"fusionReactor", 2}, {"oreStorage", 4}, {"siliconStorage", 3}, {"heliumStorage", 2},
                      {"commandCenter", 5}, {"researchLab", 6}, {"shipyard", 6}, {"bunker", 1}, {"jumpGate", 1}});
    home.station = true;
    set_units(home, {{"smallCargo", 12}, {"largeCargo", 4}, {"lightFighter", 30}, {"heavyFighter", 8},
                     {"cruiser", 3}, {"colonyShip", 1}, {"recycler", 2}, {"probe", 10},
                     {"rocketLauncher", 40}, {"laserTurret", 20}, {"smallShield", 1}});
    home.stock = {62000, 44000, 15000};

    const Planet* neighbour = first_seeded_planet(world);
    Planet& frost = world.add_planet(player, QStringLiteral("Eisfeste"));
    if (neighbour)
        place_beside(world, frost, *neighbour);
    frost.temperature = -85;
    frost.station = true;
    set_levels(frost, {{"oreMine", 8}, {"siliconMine", 7}, {"heliumExtractor", 9}, {"solarPlant", 10},
                       {"commandCenter", 3}, {"researchLab", 2}, {"shipyard", 4}, {"oreStorage", 2},
                       {"sensorPhalanx", 2}, {"jumpGate", 1}});
    set_units(frost, {{"smallCargo", 4}, {"lightFighter", 12}, {"probe", 3}, {"rocketLauncher", 15}});
    frost.stock = {9000, 7000, 26000}; // helium for a few phalanx scans
    demo.station_planet = frost.id;

    Planet& ember = world.add_planet(player, QStringLiteral("Glutkern"));
    ember.temperature = 210;
    set_levels(ember, {{"oreMine", 6}, {"siliconMine", 5}, {"solarPlant", 7}, {"commandCenter", 1}});
    ember.stock = {3500, 2100, 300};

    // Something running everywhere the screens show progress.
    world.order_units(home, QStringLiteral("lightFighter"), 5);
    world.upgrade(home, QStringLiteral("oreMine"));
    world.upgrade(home, QStringLiteral("siliconMine"));
    world.start_research(home, QStringLiteral("espionageTech"));
    world.upgrade(frost, QStringLiteral("heliumExtractor"));

    // Ships under way: a delivery to the station world, and a raid on a
    // neighbour that is on its way back with its loot.
    FleetOrder delivery;
    delivery.mission = QStringLiteral("transport");
    delivery.sector = frost.sector;
    delivery.system = frost.system;
    delivery.position = frost.position;
    delivery.ships = {{QStringLiteral("smallCargo"), 5}};
    delivery.cargo = {8000, 5000, 0};
    world.launch_fleet(home, delivery);
    if (neighbour) {
        FleetOrder raid;
        raid.mission = QStringLiteral("attack");
        raid.sector = neighbour->sector;
        raid.system = neighbour->system;
        raid.position = neighbour->position;
        raid.ships = {{QStringLiteral("lightFighter"), 10}, {QStringLiteral("smallCargo"), 2}};
        int id = 0;
        if (!world.launch_fleet(home, raid, &id)) {
            Fleet& back = *world.fleet(id);
            const Millis flight = back.flight();
            back.departs -= flight + flight / 3;
            back.arrives = back.departs + flight;
            back.returns = back.arrives + flight;
            back.status = FleetStatus::Returning;
            back.cargo = {4200, 2600, 900};
            // The battle left wreckage behind, in reach of the station's phalanx.
            world.universe(MAIN_UNIVERSE)->debris[neighbour->at()] += Resources{6400, 3900, 0};
        }
    }

    // The first missions are collected; the next one is done and waits to be claimed.
    for (const char* quest : {"firstOreMine", "firstSolarPlant", "firstSiliconMine"})
        world.claim_quest(player, home, QString::fromLatin1(quest));

    seed_mailbox(world, player, home, ember, neighbour);
    seed_events(world, player, home, neighbour);

    // The news of the demo's own empire, after its settling.
    Universe& main = *world.universe(MAIN_UNIVERSE);
    for (const Planet* colony : {&frost, &ember})
        world.add_chronicle(main, QStringLiteral("colony"),
                            QStringLiteral("%1 hat %2 [%3] besiedelt.").arg(player.name, colony->name, colony->coords()));
    world.add_chronicle(main, QStringLiteral("station"),
                        QStringLiteral("Über %1 [%2] kreist jetzt eine Orbitalstation von %3.")
                            .arg(frost.name, frost.coords(), player.name));

    // The ranking shows the seeded empire at once, not only after the first minute.
    world.refresh_ranking();

    if (out)
        *out = demo;
    return std::nullopt;
}

} // namespace DemoSeed
