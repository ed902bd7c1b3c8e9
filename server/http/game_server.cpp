/*
 * Ties the world to the network: requests and a timer move it to the current time, and its results
 * go out as answers or live messages. The constructor builds the world, then the routes that work
 * on it, and starts the timer last. handleRequest sorts requests by path into live channel, admin
 * page, web files and API. _take_sockets enters accepted live connections into _sockets, where
 * _push and _close_sessions find them by account or token, and a socket's disconnect handler takes
 * it out again.
 */
#include "http/game_server.h"

#include "time_text.h"

#include <QDateTime>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUrlQuery>
#include <QWebSocket>

#include <cmath>
#include <vector>

using namespace standin;

namespace {

// The names must be spelled as in the routes' _add() calls, which the API request is matched
// against. Methods without a case of their own become OTHER.
QString method_name(QHttpServerRequest::Method m)
{
    switch (m) {
    case QHttpServerRequest::Method::Get: return QStringLiteral("GET");
    case QHttpServerRequest::Method::Post: return QStringLiteral("POST");
    case QHttpServerRequest::Method::Delete: return QStringLiteral("DELETE");
    case QHttpServerRequest::Method::Put: return QStringLiteral("PUT");
    case QHttpServerRequest::Method::Patch: return QStringLiteral("PATCH");
    case QHttpServerRequest::Method::Head: return QStringLiteral("HEAD");
    case QHttpServerRequest::Method::Options: return QStringLiteral("OPTIONS");
    default: return QStringLiteral("OTHER");
    }
}

// Header names are compared without regard to case, as HTTP demands. The first match wins, and an
// absent header gives an empty array.
QByteArray header(const QHttpServerRequest& request, const char* name)
{
    for (const auto& [key, value] : request.headers())
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

// The code stands in the URL fragment, as in #code=abc, which browsers do not send to the server;
// the script therefore reads it and posts it itself. An answer with "email" counts as signed in,
// otherwise its message is shown. The page must not contain a closing parenthesis directly
// followed by a double quote, which would end the raw string.
const char ADMIN_PAGE[] = R"(<!doctype html>
<html lang="de"><head><meta charset="utf-8"><title>Quelvarn – Admin-Bereich</title></head>
<body style="font-family:sans-serif;background:#0b1020;color:#dde4f0;padding:2em">
<h1>Admin-Bereich</h1>
<p id="state">Prüfe den Zugangscode …</p>
<script>
const code = new URLSearchParams(location.hash.slice(1)).get('code') || '';
fetch('/api/admin/redeem', {method: 'POST', headers: {'Content-Type': 'application/json'},
                            body: JSON.stringify({code})})
  .then(r => r.json())
  .then(d => { document.getElementById('state').textContent =
      d.email ? 'Angemeldet als ' + d.email + '. Der Stand-in-Server bietet hier keine weiteren Werkzeuge.'
              : (d.message || 'Kein Zugang.'); });
</script>
</body></html>
)";

} // namespace

GameServer::GameServer(const Config& config, QObject* parent)
    : QAbstractHttpServer(parent), _clock(config.clock), _accounts(config.password_iterations),
      _web(config.web_folder)
{
    for (const QString& email : config.admins)
        _accounts.add_admin(email);
    World::Config world_config;
    // A speed of 0 or less falls back to 1.0.
    world_config.speed = config.speed > 0 ? config.speed : 1.0;
    world_config.seed = config.seed;
    // now() can be used here because _clock and _offset are initialised before the constructor's
    // body runs. Seconds are rounded down to whole milliseconds: 12.3456 gives 12345.
    world_config.start = Millis(std::floor(now() * 1000.0));
    _world = std::make_unique<World>(world_config);
    _world->set_event_sink([this](int account, const Json& message) { _push(account, message); });
    // The routes work on this world and these accounts. _routes is declared after both members and
    // is therefore destroyed before them.
    _routes = std::make_unique<ApiRoutes>(*_world, _accounts);
    _routes->on_logout = [this](const QString& token) { _close_sessions(token); };
    const QStringList invites = config.invites;
    // A newly registered account gets an invitation to each invite-only universe that exists at
    // that moment. Only the configured address is normalised here, so email has to arrive
    // normalised to match.
    _routes->on_registered = [this, invites](int account, const QString& email) {
        for (const QString& invited : invites)
            if (Accounts::normalized(invited) == email)
                for (const Universe* u : _world->universes())
                    if (u->invite_only)
                        _world->invite(account, u->id);
    };

    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &GameServer::_take_sockets);
    connect(&_timer, &QTimer::timeout, this, &GameServer::_tick);
    // The floor of 10 ms matters for a tick_ms of 0, with which the timer would fire each time the
    // event loop is idle.
    _timer.start(std::max(10, config.tick_ms));
}

GameServer::~GameServer()
{
    // The sockets are our children and would call back into members already gone.
    for (auto& [socket, live] : _sockets) {
        // The disconnect handler erases from _sockets. Were it still connected, a signal raised by
        // the delete would change the map under this loop.
        socket->disconnect(this);
        delete socket;
    }
    _sockets.clear();
}

bool GameServer::listen_local(quint16 port)
{
    // listen() returns the port really bound, or 0 on failure, so _port also tells whether the
    // server is listening.
    _port = listen(QHostAddress::LocalHost, port);
    return _port != 0;
}

void GameServer::set_clock(std::function<double()> clock)
{
    _clock = std::move(clock);
    // Earlier advances are dropped, so the new clock counts exactly as it reads. An empty function
    // brings back the system clock.
    _offset = 0.0;
    _tick();
}

void GameServer::advance_clock(double seconds)
{
    // Advances add up: 10 and then 20 seconds leave the server 30 seconds ahead of its clock until
    // set_clock() is called.
    _offset += seconds;
    _tick();
}

double GameServer::now() const
{
    const double base = _clock ? _clock() : double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    return base + _offset;
}

void GameServer::_tick()
{
    // Rounds down just as the constructor does for the start, so a clock standing still yields the
    // same millisecond in both places.
    if (_world)
        _world->advance_to(Millis(std::floor(now() * 1000.0)));
}

void GameServer::_push(int account_id, const Json& message)
{
    const QString text = QString::fromUtf8(json::dump(message));
    // A failed write may disconnect (and erase) a socket at once, as in
    // _close_sessions.
    std::vector<QWebSocket*> receivers;
    for (const auto& [socket, live] : _sockets)
        if (live.account == account_id)
            receivers.push_back(socket);
    // A pointer whose entry is erased during this loop stays valid, since the disconnect handler
    // frees the socket with deleteLater() and not at once.
    for (QWebSocket* socket : receivers)
        socket->sendTextMessage(text);
    // Emitted even when the account has no open connection.
    emit pushed(account_id, message);
}

void GameServer::_close_sessions(const QString& token)
{
    // Closing a socket whose peer is already gone (a reloaded page) emits
    // disconnected at once, and that handler erases it from _sockets: so the
    // sockets are picked first and closed after.
    std::vector<QWebSocket*> ending;
    // Matching goes by token and not by account, so connections opened with another login of the
    // same account stay open.
    for (const auto& [socket, live] : _sockets)
        if (live.token == token)
            ending.push_back(socket);
    for (QWebSocket* socket : ending)
        socket->close(QWebSocketProtocol::CloseCodeNormal, QStringLiteral("Abgemeldet"));
}

void GameServer::_take_sockets()
{
    while (hasPendingWebSocketConnections()) {
        // release() takes the socket out of its unique_ptr; from here on it must be given a parent
        // or be deleted by hand.
        QWebSocket* socket = nextPendingWebSocketConnection().release();
        if (!socket)
            continue;
        socket->setParent(this);
        const QString token =
            QUrlQuery(socket->requestUrl()).queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        const int account = _accounts.account_for_token(token);
        if (account == 0) {
            // A refused socket never enters _sockets and has no disconnect handler, so its
            // deletion is scheduled right here.
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated, QStringLiteral("Bitte melde dich an."));
            socket->deleteLater();
            continue;
        }
        _sockets[socket] = {account, token};
        connect(socket, &QWebSocket::disconnected, this, [this, socket] {
            _sockets.erase(socket);
            socket->deleteLater();
        });
    }
}

// True means the request is dealt with; false passes it on to missingHandler, which answers 404.
bool GameServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket)
{
    // Run before anything is read, so the answer reflects jobs due by now. With the default tick
    // of 250 ms the state could otherwise lag by that much.
    _tick();
    const QString path = request.url().path();
    if (path == QLatin1String("/ws")) {
        // Returning without an answer lets the socket be upgraded. An unknown
        // token is refused before that; the hand-over checks it again.
        const QString token = request.query().queryItemValue(QStringLiteral("token"), QUrl::FullyDecoded);
        if (_accounts.account_for_token(token) == 0) {
            _reply(request, socket, {401, Json{{"message", "Bitte melde dich an."}}});
            return true;
        }
        if (header(request, "Upgrade").compare("websocket", Qt::CaseInsensitive) == 0)
            return true;
        _reply(request, socket, {400, Json{{"message", "Hier ist nur der Live-Kanal (WebSocket) erreichbar."}}});
        return true;
    }
    if (path == QLatin1String("/admin") || path == QLatin1String("/admin/")) {
        _admin_page(request, socket);
        return true;
    }
    if (path == QLatin1String("/spielen") || path.startsWith(QLatin1String(WebFiles::PREFIX))) {
        _web_page(request, socket);
        return true;
    }
    if (!path.startsWith(QLatin1String("/api/")))
        return false;

    ApiRequest api;
    api.method = method_name(request.method());
    // Cuts off "/api/", so /api/fleets/7/recall becomes fleets/7/recall, the form in which the
    // routes are registered.
    api.path = path.mid(5);
    api.query = request.query();
    api.body = request.body();
    const QByteArray auth = header(request, "Authorization");
    // Without this exact prefix the token keeps its default, and judging the request is left to
    // the routes.
    if (auth.startsWith("Bearer "))
        api.token = QString::fromLatin1(auth.mid(7).trimmed());
    _reply(request, socket, _routes->handle(api));
    return true;
}

void GameServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket)
{
    _reply(request, socket, {404, Json{{"message", "Diese Adresse gibt es nicht."}}});
}

void GameServer::_reply(const QHttpServerRequest& request, QTcpSocket* socket, const ApiReply& reply)
{
    // Every answer carries the server's time first.
    Json body = Json::object();
    body["serverTime"] = TimeText::iso_std(_world->now());
    // The reply's fields are copied in behind the time, and a serverTime of its own is skipped so
    // it cannot replace the server's. A body that is not an object is left out, and the answer
    // then holds only the time.
    if (reply.body.is_object())
        for (auto it = reply.body.begin(); it != reply.body.end(); ++it)
            if (it.key() != "serverTime")
                body[it.key()] = it.value();
    QHttpServerResponder responder = makeResponder(request, socket);
    responder.write(json::dump(body),
                    {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}},
                    QHttpServerResponder::StatusCode(reply.status));
}

void GameServer::_web_page(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    // HEAD is turned away here as well, as anything but GET gets 405.
    if (request.method() != QHttpServerRequest::Method::Get) {
        responder.write(QByteArray("Nur GET.\n"), {{"Content-Type", "text/plain; charset=utf-8"}, {"Allow", "GET"}},
                        QHttpServerResponder::StatusCode::MethodNotAllowed);
        return;
    }
    const WebReply reply =
        _web.get(request.url().path(), header(request, "Accept-Encoding"), header(request, "If-None-Match"));
    // The header list of write() is fixed at compile time; these vary.
    responder.writeStatusLine(QHttpServerResponder::StatusCode(reply.status));
    for (const auto& [key, value] : reply.headers)
        responder.writeHeader(key, value);
    // Has to be the last header before the body and match it in bytes, as the client finds the end
    // of the answer by it.
    responder.writeHeader("Content-Length", QByteArray::number(reply.body.size()));
    responder.writeBody(reply.body);
}

void GameServer::_admin_page(const QHttpServerRequest& request, QTcpSocket* socket)
{
    QHttpServerResponder responder = makeResponder(request, socket);
    // The policy allows inline script and style because the page carries both in itself; 'self'
    // covers its fetch to the API.
    responder.write(QByteArray(ADMIN_PAGE),
                    {{"Content-Type", "text/html; charset=utf-8"}, {"Cache-Control", "no-store"},
                     {"Content-Security-Policy", "default-src 'self'; script-src 'unsafe-inline'; style-src 'unsafe-inline'"}},
                    QHttpServerResponder::StatusCode::Ok);
}
