#pragma once
// The command line of quelvarn-server.

#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

struct ServerOptions {
    quint16 port = QUELVARN_DEFAULT_PORT;
    double speed = 1.0;
    uint32_t seed = 7;
    QStringList admins;
    QStringList invites;
    bool demo = false;
    QString demo_email = QStringLiteral("demo@quelvarn.test");
    QString demo_password = QStringLiteral("demo-passwort");
    bool demo_vacation = false;
    std::vector<double> attacks; // seconds until a hostile fleet reaches the demo's home
    std::vector<double> spies;   // the same for espionage probes
    double season_ends = 0;      // above 0: the main universe's season ends after that many seconds
    double armada = 0;           // above 0: a pirate armada reaches the demo's universe after that many seconds
    std::vector<double> decisions; // seconds until each expedition decision of the demo governor is due

    QString web_folder;          // the browser build's files, served under /spielen/

    bool help = false;
    QString error; // not empty when the command line could not be read
};

ServerOptions parse_server_options(const QStringList& arguments);
QString server_options_help();
