/*
 * Starts a game server in the test process, points Api at it, and opens and closes the client
 * window. Server and client share the clock behind now(), so set_now() moves both. Start the
 * server before joining accounts or logging in, and finish with close_standin().
 */
#include "standin_env.h"

#include "test_env.h"

#include "app/root.h"
#include "base/frame_clock.h"
#include "game/api.h"
#include "game/game.h"
#include "http/game_server.h"
#include "ui/overlay.h"

#include <QAbstractButton>
#include <QLineEdit>

namespace TestEnv {

GameServer* start_standin(QObject* parent)
{
    GameServer::Config config;
    config.password_iterations = 1000; // a test needs no slow hash
    // Server and client read one clock, which only the test moves.
    config.clock = [] { return now(); };
    auto* server = new GameServer(config, parent);
    if (!server->listen_local(0)) {
        delete server;
        return nullptr;
    }
    // Port 0 asks for a free port, so the real number is known only after listening.
    const QString port = QString::number(server->port());
    Api::instance().base_url = QStringLiteral("http://127.0.0.1:") + port;
    Api::instance().ws_url = QStringLiteral("ws://127.0.0.1:") + port + QStringLiteral("/ws");
    return server;
}

int join_main_universe(GameServer& server, const QString& email, const QString& password, const QString& name,
                       int* home)
{
    int account = 0;
    // An Outcome that tests true is a refusal; joining is tried only when registration gave none.
    standin::Outcome refused = server.accounts().register_account(email, password, &account);
    if (!refused)
        refused = server.world().join(account, standin::World::MAIN_UNIVERSE, name, home);
    if (refused) {
        qWarning("%s could not join: %s", qPrintable(email), qPrintable(refused->message));
        return 0;
    }
    return account;
}

Root* open_root()
{
    FrameClock::instance().start();
    auto* root = new Root;
    root->resize(540, 960);
    root->show();
    return root;
}

// The fields are found by object name in the current screen and used unchecked, so the entry
// screen must already be showing.
void submit_login(Root& root, const QString& email, const QString& password)
{
    root.current()->findChild<QLineEdit*>("email")->setText(email);
    root.current()->findChild<QLineEdit*>("password")->setText(password);
    root.current()->findChild<QAbstractButton*>("submit")->click();
}

// The client side is taken down before the server it talks to, and the overlay drops its host
// before the window is deleted. Both pointers are set to null for the caller.
void close_standin(Root*& root, GameServer*& server)
{
    FrameClock::instance().stop();
    Overlay::instance().close_all();
    Overlay::instance().set_host(nullptr);
    delete root;
    root = nullptr;
    Game::instance().reset();
    Api::instance().stop_live();
    delete server;
    server = nullptr;
}

} // namespace TestEnv
