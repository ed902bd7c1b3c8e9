#pragma once
// The one connection to the game server: where it is, the login token, the
// request envelope, the server clock and the live channel.

#include "base/json.h"
#include "base/ticker.h"

#include <QMetaType>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <deque>
#include <functional>
#include <memory>
#include <string_view>

class JsonReader;
class QNetworkAccessManager;
class QWebSocket;

Q_DECLARE_METATYPE(Json)

struct ApiResult {
    bool ok = false;
    int status = 0;
    Json data = Json::object();
    QString message;
};

// The result is the callback's to keep: it may move the data out (a planet
// state is large). A callback taking `const ApiResult&` fits as well.
using ApiCallback = std::function<void(ApiResult&)>;

class Api : public QObject {
    Q_OBJECT
public:
    static constexpr double WS_RETRY_SECONDS = 5.0;
    // A live channel whose upgrade has not completed by then counts as closed.
    static constexpr double WS_HANDSHAKE_SECONDS = 5.0;
    // The limit of a whole request, from sending to the last byte.
    static constexpr double TIMEOUT_SECONDS = 15.0;
    // The most one answer or live message may hold. A longer answer is cut
    // off and fails with ANSWER_TOO_LARGE_TEXT; a longer live message closes
    // the channel, which is opened again as after any close.
    static constexpr qint64 MAX_ANSWER_BYTES = qint64(64) * 1024 * 1024;
    static QString BASE_URL();
    static QString WS_URL();
    static QString ANSWER_TOO_LARGE_TEXT();

    // Made on first use. It ends with `teardown`, which main calls before
    // the application object goes; one nobody ends goes with the application
    // object all the same, never after it (the network manager's worker
    // thread must not outlive it). The next `instance` makes a new one.
    static Api& instance();
    static void teardown();

    // Resolves the server from the built-in origin, the browser page and the
    // command-line arguments, then reads the session file.
    void resolve(const QStringList& args);
    // Back to the state right after construction (tests).
    void reset();

    // The answer reaches `callback` only while `context` lives; with a null
    // context it always does.
    void api_get(const QString& path, QObject* context, ApiCallback callback);
    void api_post(const QString& path, const Json& body, QObject* context, ApiCallback callback);
    void api_delete(const QString& path, QObject* context, ApiCallback callback);

    void save_token(const QString& value);
    void clear_session();

    double server_now() const;
    static double parse_time(const QString& text);
    static double parse_time(std::string_view text);

    void start_live();
    void stop_live();
    bool live_wanted() const { return _live_wanted; }
    // Whether the live channel is connected right now (the settings line and tests).
    bool live_open() const;
    // Whether an attempt to open the live channel is on its way (tests wait for it).
    bool live_connecting() const;
    // Requests sent and not answered yet (tests wait for them to be taken).
    int requests_in_flight() const;

    QString base_url;
    QString ws_url;
    QString token;
    double clock_offset = 0.0;
    // MAX_ANSWER_BYTES; tests lower it.
    qint64 answer_limit = MAX_ANSWER_BYTES;

    // Reads the answers' bodies in the order the answers came, the long ones
    // off the interface thread (tests look at what it parsed in place).
    const JsonReader& answer_reader() const { return *_answers; }

    // Local Unix time in seconds; tests replace it to set "now".
    double local_now() const;
    void set_local_clock(std::function<double()> clock);

    QString session_path() const;
    // Tests point the session file elsewhere.
    void set_session_path(const QString& path);

signals:
    void live_event(const Json& message);
    void session_expired();
    // An answer was longer than answer_limit; the request fails with `message`.
    void answer_too_large(const QString& message);

private:
    Api();
    ~Api() override;
    enum class Method { Get, Post, Delete };
    // Who waits for an answer, and the token its request carried.
    struct Waiting {
        QString sent_token;
        bool has_context = false;
        QPointer<QObject> guard;
        ApiCallback callback;
    };
    // The envelope of an answer whose body has been read (Algorithms of the request, steps 5 to 9).
    ApiResult _result_of(int status, Json& body, double arrived_at, const QString& sent_token);
    void _hand_over(const Waiting& waiting, ApiResult& result);
    void _request(Method method, const QString& path, const Json* body, QObject* context,
                  ApiCallback callback);
    void _read_session();
    // Forgets every request on its way: its answer reaches nobody.
    void _drop_requests();
    void _connect_ws();
    void _drop_ws();
    // The channel is closed or given up: a new attempt follows after WS_RETRY_SECONDS.
    void _on_ws_closed();
    void _receive(QByteArray message);
    void _deliver_inbox();

    QNetworkAccessManager* _net = nullptr;
    JsonReader* _answers = nullptr;
    JsonReader* _live_reader = nullptr;
    std::function<double()> _local_clock;
    QString _session_path;

    std::unique_ptr<QWebSocket> _ws;
    bool _live_wanted = false;
    Ticker _reconnect{WS_RETRY_SECONDS, this, true};
    Ticker _handshake_limit{WS_HANDSHAKE_SECONDS, this, true};
    // Messages wait here for the next frame, in arrival order.
    std::deque<QByteArray> _inbox;
};
