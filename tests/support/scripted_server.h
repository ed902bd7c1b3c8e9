#pragma once
// A loopback HTTP + WebSocket server whose answers a test scripts: status,
// body, delay, or held until the test releases it (to decide the order in
// which answers arrive).

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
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
    void ws_send(const QString& text);
    void ws_close_all();

signals:
    void request_received();
    void ws_connected();

private:
    void _on_ready(QTcpSocket* socket);
    void _answer(QTcpSocket* socket, const Reply& reply);

    QTcpServer* _tcp = nullptr;
    QWebSocketServer* _ws = nullptr;
    QMap<QString, Reply> _routes;
    Handler _handler;
    QMap<QTcpSocket*, QByteArray> _buffers;
    struct Held {
        QTcpSocket* socket;
        Reply reply;
    };
    QList<Held> _held;
    QList<QWebSocket*> _clients;
};
