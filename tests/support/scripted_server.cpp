/*
 * Answers HTTP requests on one port and WebSocket upgrades on another, driven by Qt signals. An
 * HTTP request is gathered in _buffers, recorded in requests and matched to a route, the handler
 * or a 404; its reply is then dropped, held, delayed or sent through _answer. Upgrades arrive at
 * _ws_front, which passes the socket to _ws or to _botch_handshake, depending on the mode set when
 * the connection is taken. Call listen() before port(), origin() or ws_origin(), since the ports
 * are picked there.
 */
#include "scripted_server.h"

#include <QCoreApplication>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <QWebSocketServer>

ScriptedServer::ScriptedServer(QObject* parent)
    : QObject(parent)
{
    _tcp = new QTcpServer(this);
    _ws_front = new QTcpServer(this);
    _ws = new QWebSocketServer(QStringLiteral("scripted"), QWebSocketServer::NonSecureMode, this);
    connect(_ws_front, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = _ws_front->nextPendingConnection()) {
            ++ws_attempts;
            if (_handshake == Handshake::Normal) {
                // _ws never listens itself; it takes over the socket and reports newConnection
                // once the handshake is done. So ws_attempts can be higher than the number of
                // ws_urls.
                _ws->handleConnection(s);
                continue;
            }
            connect(s, &QTcpSocket::readyRead, this, [this, s] { _botch_handshake(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                _buffers.remove(s);
                s->deleteLater();
            });
        }
    });
    connect(_tcp, &QTcpServer::newConnection, this, [this] {
        while (QTcpSocket* s = _tcp->nextPendingConnection()) {
            connect(s, &QTcpSocket::readyRead, this, [this, s] { _on_ready(s); });
            connect(s, &QTcpSocket::disconnected, this, [this, s] {
                _buffers.remove(s);
                s->deleteLater();
            });
        }
    });
    connect(_ws, &QWebSocketServer::newConnection, this, [this] {
        while (QWebSocket* c = _ws->nextPendingConnection()) {
            ws_urls.append(c->requestUrl().toString(QUrl::FullyEncoded));
            _clients.append(c);
            connect(c, &QWebSocket::disconnected, this, [this, c] {
                _clients.removeAll(c);
                c->deleteLater();
            });
            emit ws_connected();
        }
    });
}

ScriptedServer::~ScriptedServer() = default;

namespace {
// Ports only go up within one test process: a port handed out again to the
// next test case could receive a request the previous case's client retries.
quint16 next_port()
{
    // The process id spreads the starting port over 20000 to 39999, so parallel test processes
    // tend to start apart: id 45123 starts at 25123. After 60000 the count wraps to 20000.
    static quint16 port = quint16(20000 + QCoreApplication::applicationPid() % 20000);
    if (port > 60000)
        port = 20000;
    return port++;
}
// A port that is already taken costs one attempt, and the next number is tried.
template <typename Server> bool listen_fresh(Server* server)
{
    for (int attempt = 0; attempt < 200; ++attempt)
        if (server->listen(QHostAddress::LocalHost, next_port()))
            return true;
    return false;
}
} // namespace

bool ScriptedServer::listen()
{
    return listen_fresh(_tcp) && listen_fresh(_ws_front);
}

quint16 ScriptedServer::port() const { return _tcp->serverPort(); }

QString ScriptedServer::origin() const { return QStringLiteral("http://127.0.0.1:%1").arg(port()); }

QString ScriptedServer::ws_origin() const
{
    return QStringLiteral("ws://127.0.0.1:%1").arg(_ws_front->serverPort());
}

// The key is the method, a space and the request target with its query, so a route for "/a" does
// not match "/a?x=1". A second call with the same key replaces the reply.
void ScriptedServer::route(const QByteArray& method, const QString& path, Reply reply)
{
    _routes.insert(QString::fromLatin1(method) + QLatin1Char(' ') + path, reply);
}

void ScriptedServer::set_handler(Handler handler) { _handler = std::move(handler); }

int ScriptedServer::count(const QByteArray& method, const QString& path) const
{
    int n = 0;
    for (const Request& r : requests)
        n += (r.method == method && r.path == path) ? 1 : 0;
    return n;
}

// One readyRead may bring part of a request or several at once. The loop answers each complete
// request and leaves an unfinished rest in the buffer for the next call.
void ScriptedServer::_on_ready(QTcpSocket* socket)
{
    QByteArray& buf = _buffers[socket];
    buf += socket->readAll();
    for (;;) {
        const qsizetype head_end = buf.indexOf("\r\n\r\n");
        if (head_end < 0)
            return;
        // Splitting at the line feed leaves a carriage return on each line, which trimmed()
        // removes.
        const QList<QByteArray> lines = buf.left(head_end).split('\n');
        Request req;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        req.method = first.value(0);
        req.path = QString::fromUtf8(first.value(1));
        for (int i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon > 0)
                req.headers.insert(line.left(colon).trimmed().toLower(), line.mid(colon + 1).trimmed());
        }
        const qsizetype length = req.headers.value("content-length", "0").toLongLong();
        // With the head ending at 40 and a length of 5, 49 bytes are needed: head, four bytes of
        // blank line, body. Until then nothing is removed, and the head is parsed again on the
        // next call.
        if (buf.size() < head_end + 4 + length)
            return;
        req.body = buf.mid(head_end + 4, length);
        buf.remove(0, head_end + 4 + length);

        // Recorded before the reply is chosen, so a handler already finds the current request in
        // the list, and count() includes requests that are never answered.
        requests.append(req);
        const QString key = QString::fromLatin1(req.method) + QLatin1Char(' ') + req.path;
        Reply reply;
        if (_routes.contains(key))
            reply = _routes.value(key);
        else if (_handler)
            reply = _handler(req);
        else
            reply = Reply{404, R"({"message":"Nicht gefunden"})"};
        emit request_received();

        // hang is tested before hold, and hold before delay_ms: a hanging reply never shows up in
        // held(), and a held one ignores its delay.
        if (reply.hang)
            continue;
        if (reply.hold)
            _held.append({socket, reply});
        else if (reply.delay_ms > 0) {
            // The client may disconnect during the delay and the socket be deleted; the guard is
            // then null and the reply is dropped.
            QPointer<QTcpSocket> guard(socket);
            QTimer::singleShot(reply.delay_ms, this, [this, guard, reply] {
                if (guard)
                    _answer(guard, reply);
            });
        } else
            _answer(socket, reply);
    }
}

// Taking an entry out moves the later ones down: after release(0) the former number 1 is number 0.
// An index out of range does nothing, and a reply whose socket is gone is discarded.
void ScriptedServer::release(int i)
{
    if (i < 0 || i >= _held.size())
        return;
    const Held h = _held.takeAt(i);
    if (h.socket)
        _answer(h.socket, h.reply);
}

void ScriptedServer::_answer(QTcpSocket* socket, const Reply& reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Scripted\r\n";
    for (int i = 0; i < reply.extra_headers; ++i)
        out += "X-Filler-" + QByteArray::number(i) + ": " + QByteArray::number(i) + "\r\n";
    out += "Content-Type: application/json\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: keep-alive\r\n\r\n";
    // The head already announces the full body length, so the client keeps waiting while the bytes
    // trickle in.
    if (reply.trickle_ms > 0) {
        socket->write(out);
        socket->flush();
        _trickle(socket, reply.body, reply.trickle_ms);
        return;
    }
    out += reply.body;
    socket->write(out);
    socket->flush();
}

// Each call sends one byte after the interval and starts the next call with the rest, so 10 bytes
// at 50 ms take about 500 ms. It ends when nothing is left or the socket is no longer connected.
void ScriptedServer::_trickle(QTcpSocket* socket, QByteArray rest, int interval_ms)
{
    if (rest.isEmpty())
        return;
    QPointer<QTcpSocket> guard(socket);
    QTimer::singleShot(interval_ms, this, [this, guard, rest, interval_ms] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState)
            return;
        guard->write(rest.left(1));
        guard->flush();
        _trickle(guard, rest.mid(1), interval_ms);
    });
}

// Waits for the complete request head before answering. The mode is read again here, so set it
// before the client connects and leave it until the answer is out.
void ScriptedServer::_botch_handshake(QTcpSocket* socket)
{
    QByteArray& buf = _buffers[socket];
    buf += socket->readAll();
    const qsizetype head_end = buf.indexOf("\r\n\r\n");
    if (head_end < 0)
        return;
    // buf refers to this entry and must not be used after its removal.
    _buffers.remove(socket);
    // One answer per connection; whatever the client sends next is ignored.
    disconnect(socket, &QTcpSocket::readyRead, this, nullptr);
    switch (_handshake) {
    case Handshake::WrongAccept:
        socket->write("HTTP/1.1 101 Switching Protocols\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
                      "Sec-WebSocket-Accept: AAAAAAAAAAAAAAAAAAAAAAAAAAA=\r\n\r\n");
        break;
    case Handshake::NoUpgrade:
        socket->write("HTTP/1.1 101 Switching Protocols\r\n\r\n");
        break;
    // Nothing is written and the socket stays open, so the client has to end the wait itself.
    case Handshake::Silent:
    case Handshake::Normal:
        break;
    }
    socket->flush();
}

void ScriptedServer::ws_send(const QString& text)
{
    for (QWebSocket* c : _clients)
        c->sendTextMessage(text);
}

void ScriptedServer::ws_close_all()
{
    for (QWebSocket* c : _clients)
        c->close();
}
