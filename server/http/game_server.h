#pragma once
// The stand-in game server: HTTP JSON under /api/, the live channel at /ws on
// the same port, loopback only. It owns the world and the accounts, runs the
// world on its clock with a timer, and pushes finished jobs to the player's
// live connections.

#include "accounts.h"
#include "http/api_routes.h"
#include "http/web_files.h"
#include "world/world.h"

#include <QAbstractHttpServer>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>

class QWebSocket;

struct GameServerConfig {
    double speed = 1.0;                 // world time factor
    uint32_t seed = 7;
    int password_iterations = standin::Accounts::DEFAULT_ITERATIONS;
    QStringList admins;                 // e-mail addresses
    QStringList invites;                // e-mail addresses invited to invite-only universes
    std::function<double()> clock;      // Unix seconds; the system clock when empty
    int tick_ms = 250;                  // how often the world is run on its own
    QString web_folder;                 // the browser build served under /spielen/; none when empty
};

class GameServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    using Config = GameServerConfig;
    explicit GameServer(const Config& config = Config(), QObject* parent = nullptr);
    ~GameServer() override;

    // Listens on 127.0.0.1; port 0 picks a free one. False when the port is taken.
    bool listen_local(quint16 port);
    quint16 port() const { return _port; }

    // The server clock. Tests set it or move it forward; advancing also runs
    // the world at once, so finished jobs are processed and pushed. The world
    // never runs backwards.
    void set_clock(std::function<double()> clock);
    void advance_clock(double seconds);
    double now() const;

    standin::World& world() { return *_world; }
    standin::Accounts& accounts() { return _accounts; }
    int live_connections() const { return int(_sockets.size()); }

signals:
    // A live message was sent to an account (for tests and logs).
    void pushed(int account_id, const Json& message);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    void _tick();
    void _take_sockets();
    void _push(int account_id, const Json& message);
    void _close_sessions(const QString& token);
    void _reply(const QHttpServerRequest& request, QTcpSocket* socket, const standin::ApiReply& reply);
    void _admin_page(const QHttpServerRequest& request, QTcpSocket* socket);
    void _web_page(const QHttpServerRequest& request, QTcpSocket* socket);

    std::function<double()> _clock;
    double _offset = 0.0;
    standin::Accounts _accounts;
    std::unique_ptr<standin::World> _world;
    std::unique_ptr<standin::ApiRoutes> _routes;
    standin::WebFiles _web;
    QTimer _timer;
    quint16 _port = 0;
    struct Live {
        int account = 0;
        QString token;
    };
    std::map<QWebSocket*, Live> _sockets;
};
