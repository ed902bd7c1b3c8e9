#pragma once
// Set-up shared by the end-to-end tests: the real stand-in server on
// loopback, governors in its main universe, and the client window on it.

class GameServer;
class QObject;
class QString;
class Root;

namespace TestEnv {

// The stand-in server on a free loopback port, reading the test's clock, with a quick password hash;
// Api's base_url and ws_url point at it. Null when it could not listen.
GameServer* start_standin(QObject* parent);

// Registers an account and joins the main universe as `name`: the account's id, 0 when refused (the home planet's into *home).
int join_main_universe(GameServer& server, const QString& email, const QString& password, const QString& name,
                       int* home = nullptr);

// The client's window at a phone's size, shown, with frames running.
Root* open_root();

// Types the credentials into the entry screen shown and presses its button.
void submit_login(Root& root, const QString& email, const QString& password);

// Ends open_root and start_standin: frames stopped, sheets and window closed, game and live channel reset, server gone.
void close_standin(Root*& root, GameServer*& server);

} // namespace TestEnv
