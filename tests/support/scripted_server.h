#pragma once
// A loopback HTTP + WebSocket server whose answers a test scripts: status,
// body, delay, or held until the test releases it (to decide the order in
// which answers arrive). It can also misbehave the way a hostile server
// does: trickle a body, send a flood of header lines, botch the WebSocket
// handshake.

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QTcpServer;
class QTcpSocket;
class QWebSocket;
class QWebSocketServer;

class ScriptedServer : public QObject {
    Q_OBJECT
public:
    struct Request {
        QByteArray method;
        QString path; // with its query
        QMap<QByteArray, QByteArray> headers; // names in lower case
        QByteArray body;
    };
    struct Reply {
        int status = 200;
        QByteArray body = "{}";
        int delay_ms = 0;
        bool hold = false; // kept until release()
        bool hang = false; // never answered (time-outs)
        int trickle_ms = 0; // > 0: the body follows the head one byte per this many ms
        int extra_headers = 0; // filler header lines sent before the real ones
    };
    // How the WebSocket side answers an upgrade request.
    enum class Handshake {
        Normal,
        WrongAccept, // 101 with all headers, but an accept key that does not match
        NoUpgrade, // a bare 101 without the upgrade headers
        Silent, // reads the request and never answers
    };
    using Handler = std::function<Reply(const Request&)>;

    explicit ScriptedServer(QObject* parent = nullptr);
    ~ScriptedServer() override;

    bool listen();
    quint16 port() const;
    QString origin() const; // http://127.0.0.1:port
    QString ws_origin() const; // ws://127.0.0.1:wsport (the WebSocket side has its own port)

    // A fixed reply for METHOD + path; a handler decides everything else.
    void route(const QByteArray& method, const QString& path, Reply reply);
    void set_handler(Handler handler);

    QList<Request> requests;
    int count(const QByteArray& method, const QString& path) const;

    int held() const { return int(_held.size()); }
    // Sends the held reply number i (in arrival order) and forgets it.
    void release(int i);

    // WebSocket side.
    int ws_clients() const { return int(_clients.size()); }
    QList<QString> ws_urls; // request URL of every WebSocket connection
    // Connections the WebSocket side accepted, whatever came of the handshake.
    int ws_attempts = 0;
    void set_ws_handshake(Handshake how) { _handshake = how; }
    void ws_send(const QString& text);
    void ws_close_all();

signals:
    void request_received();
    void ws_connected();

private:
    void _on_ready(QTcpSocket* socket);
    void _answer(QTcpSocket* socket, const Reply& reply);
    void _trickle(QTcpSocket* socket, QByteArray rest, int interval_ms);
    void _botch_handshake(QTcpSocket* socket);

    QTcpServer* _tcp = nullptr;
    // The WebSocket port: accepts every connection itself and hands it to
    // _ws for a normal handshake, or answers it the scripted wrong way.
    QTcpServer* _ws_front = nullptr;
    QWebSocketServer* _ws = nullptr;
    Handshake _handshake = Handshake::Normal;
    QMap<QString, Reply> _routes;
    Handler _handler;
    QMap<QTcpSocket*, QByteArray> _buffers;
    struct Held {
        QPointer<QTcpSocket> socket; // gone when the client gave up meanwhile
        Reply reply;
    };
    QList<Held> _held;
    QList<QWebSocket*> _clients;
};
