// quelvarn-server: the stand-in game server on loopback.

#include "demo_seed.h"
#include "http/game_server.h"
#include "server_options.h"

#include <QCoreApplication>

#include <cstdio>

using namespace standin;

// Options are checked first, then the world is prepared, and only then does the server listen, so
// the first client already finds the season end and the demo in place. Bad options or a failed
// demo exit with 2, a failed listen with 1.
int main(int argc, char** argv)
{
    // Has to exist before arguments() is called below.
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("quelvarn-server"));

    const ServerOptions options = parse_server_options(QCoreApplication::arguments());
    // Tested before the error, so --help together with a bad value still prints the help.
    if (options.help) {
        std::printf("%s", qPrintable(server_options_help()));
        return 0;
    }
    if (!options.error.isEmpty()) {
        std::fprintf(stderr, "quelvarn-server: %s\n", qPrintable(options.error));
        return 2;
    }

    GameServer::Config config;
    config.speed = options.speed;
    config.seed = options.seed;
    config.admins = options.admins;
    config.invites = options.invites;
    config.web_folder = options.web_folder;
    GameServer server(config);

    if (options.season_ends > 0) {
        World& world = server.world();
        // Seconds become milliseconds, so 60 ends the season 60000 ms after the world's present
        // time. Without the option season_ends is not above 0 and the universe keeps its own end.
        world.universe(World::MAIN_UNIVERSE)->ends = world.now() + Millis(options.season_ends * 1000.0);
    }
    if (options.demo) {
        DemoAccount demo;
        // On success demo carries the ids of the governor and home planet that the steps below
        // look up, so seeding has to come first.
        if (Outcome no = DemoSeed::seed(server, options.demo_email, options.demo_password, &demo)) {
            std::fprintf(stderr, "quelvarn-server: demo account: %s\n", qPrintable(no->message));
            return 2;
        }
        World& world = server.world();
        if (options.demo_vacation) {
            // Vacation starts only with every fleet at home, and the demo's
            // history has fleets under way: the demo picture sets it as if
            // it had begun before they were sent.
            Player& governor = *world.player(demo.player_id);
            // An Outcome that holds something is a refusal. Only then is the start time set
            // directly; otherwise set_vacation has done the work.
            if (world.set_vacation(governor, true))
                governor.vacation_since = world.now();
        }
        // The fleets from --attack and --spy are aimed at this planet, each with its own arrival
        // in seconds.
        Planet& home = *world.planet(demo.home_planet);
        for (double seconds : options.attacks)
            world.schedule_incoming(home, QStringLiteral("attack"), QStringLiteral("Piratenfürst Skarn"), 40, seconds);
        for (double seconds : options.spies)
            world.schedule_incoming(home, QStringLiteral("espionage"), QStringLiteral("Kael Varro"), 3, seconds);
        if (options.armada > 0)
            world.schedule_armada(World::MAIN_UNIVERSE, options.armada);
        for (double seconds : options.decisions)
            world.add_decision(*world.player(demo.player_id), seconds);
        // Test data, printed so that ./run can be tried at once.
        std::printf("Demo-Konto: %s / %s\n", qPrintable(options.demo_email), qPrintable(options.demo_password));
    }

    if (!server.listen_local(options.port)) {
        std::fprintf(stderr, "quelvarn-server: cannot listen on 127.0.0.1:%u\n", unsigned(options.port));
        return 1;
    }
    // Prints the port actually bound, not the one asked for: with --port 0 the two differ.
    std::printf("quelvarn-server listening on http://127.0.0.1:%u (speed x%g)\n", unsigned(server.port()),
                options.speed);
    if (!options.web_folder.isEmpty())
        std::printf("Im Browser spielen: http://127.0.0.1:%u/spielen/\n", unsigned(server.port()));
    // Output to a pipe is buffered and exec() does not return while the server runs, so without
    // the flush a script waiting for the address might never see it.
    std::fflush(stdout);
    return app.exec();
}
