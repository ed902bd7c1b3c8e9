#include "game/api.h"

#include "base/frame_clock.h"
#include "base/json_reader.h"
#include "base/platform.h"
#include "base/tr.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QStandardPaths>
#include <QWebSocket>

#include <utility>

namespace {
// Only the scheme changes: a host may well contain "http".
QString ws_from_origin(const QString& origin)
{
    QString ws = origin;
    if (ws.startsWith(QLatin1String("https://"), Qt::CaseInsensitive))
        ws.replace(0, 5, QStringLiteral("wss"));
    else if (ws.startsWith(QLatin1String("http://"), Qt::CaseInsensitive))
        ws.replace(0, 4, QStringLiteral("ws"));
    return ws + QStringLiteral("/ws");
}

// Every path begins with "/", so an origin given as "https://host/" would
// make every request miss.
QString without_trailing_slash(QString origin)
{
    while (origin.endsWith(QLatin1Char('/')))
        origin.chop(1);
    return origin;
}
} // namespace

QString Api::BASE_URL() { return QStringLiteral(QUELVARN_DEFAULT_ORIGIN); }
QString Api::WS_URL() { return ws_from_origin(BASE_URL()); }
QString Api::ANSWER_TOO_LARGE_TEXT()
{
    return QStringLiteral("Die Antwort des Servers war zu groß (über %1 MB) und wurde verworfen.")
        .arg(MAX_ANSWER_BYTES / (1024 * 1024));
}

namespace {
Api* g_api = nullptr;
} // namespace

Api& Api::instance()
{
    if (!g_api) {
        g_api = new Api;
        // Run by the application object's destructor while it still exists.
        qAddPostRoutine(&Api::teardown);
    }
    return *g_api;
}

void Api::teardown() { delete std::exchange(g_api, nullptr); }

Api::Api()
{
    _net = new QNetworkAccessManager(this);
    _answers = new JsonReader(this);
    _live_reader = new JsonReader(this);
    reset();
    connect(&FrameClock::instance(), &FrameClock::frame, this, [this](double) { _deliver_inbox(); });
    connect(&_reconnect, &Ticker::tick, this, [this] {
        if (_live_wanted)
            _connect_ws();
    });
    connect(&_handshake_limit, &Ticker::tick, this, [this] {
        _drop_ws();
        _on_ws_closed();
    });
}

Api::~Api()
{
    // Nothing may answer into an Api that is going: the socket and the
    // manager, with its worker thread, end here and now.
    _drop_requests();
    if (_ws) {
        _ws->disconnect(this);
        _ws->abort();
        _ws.reset();
    }
    // Their workers end with them, a parse under way first.
    delete _answers;
    _answers = nullptr;
    delete _live_reader;
    _live_reader = nullptr;
    delete _net;
    _net = nullptr;
}

void Api::_drop_requests()
{
    for (QNetworkReply* reply : _net->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly)) {
        reply->disconnect(this);
        reply->abort();
        reply->deleteLater();
    }
    // Answers that came and wait for their turn to be read go the same way.
    if (_answers)
        _answers->drop();
}

void Api::reset()
{
    // An answer still on its way belongs to what came before.
    _drop_requests();
    stop_live();
    base_url = BASE_URL();
    ws_url = WS_URL();
    token.clear();
    clock_offset = 0.0;
    answer_limit = MAX_ANSWER_BYTES;
    _local_clock = nullptr;
}

void Api::resolve(const QStringList& args)
{
    base_url = BASE_URL();
    ws_url = WS_URL();
    if (Platform::is_browser()) {
        const QString origin = without_trailing_slash(Platform::page_origin());
        if (origin.startsWith(QStringLiteral("http"))) {
            base_url = origin;
            ws_url = ws_from_origin(origin);
        }
    }
    for (const QString& arg : args) {
        if (arg.startsWith(QStringLiteral("--api="))) {
            base_url = without_trailing_slash(arg.mid(6));
            ws_url = ws_from_origin(base_url);
        }
    }
    _read_session();
}

double Api::local_now() const
{
    if (_local_clock)
        return _local_clock();
    return QDateTime::currentMSecsSinceEpoch() / 1000.0;
}

void Api::set_local_clock(std::function<double()> clock) { _local_clock = std::move(clock); }

QString Api::session_path() const
{
    if (!_session_path.isEmpty())
        return _session_path;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/session.cfg");
}

void Api::set_session_path(const QString& path) { _session_path = path; }

void Api::_read_session()
{
    if (_session_path.isEmpty() && Platform::session_in_browser_storage()) {
        token = Platform::browser_session_token();
        return;
    }
    const QString path = session_path();
    if (!QFileInfo::exists(path))
        return;
    QSettings settings(path, QSettings::IniFormat);
    if (settings.status() != QSettings::NoError)
        return;
    token = settings.value(QStringLiteral("session/token")).toString();
}

void Api::save_token(const QString& value)
{
    token = value;
    if (_session_path.isEmpty() && Platform::session_in_browser_storage()) {
        Platform::save_browser_session_token(value);
        return;
    }
    const QString path = session_path();
    QDir().mkpath(QFileInfo(path).absolutePath());
    constexpr auto owner_only = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
    // Create the file owner-only before anything is written into it; the
    // settings writer keeps the permissions of the file it replaces.
    if (!QFileInfo::exists(path)) {
        QFile f(path);
        if (f.open(QIODevice::WriteOnly))
            f.close();
    }
    QFile::setPermissions(path, owner_only);
    {
        QSettings settings(path, QSettings::IniFormat);
        settings.clear();
        settings.setValue(QStringLiteral("session/token"), value);
        settings.sync();
    }
    QFile::setPermissions(path, owner_only);
}

void Api::clear_session()
{
    save_token(QString());
    stop_live();
}

double Api::server_now() const { return local_now() + clock_offset; }

namespace {
// Days from 1970-01-01 to a proleptic Gregorian date.
int64_t days_from_civil(int64_t y, int64_t m, int64_t d)
{
    y -= m <= 2 ? 1 : 0;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}
} // namespace

// Plain arithmetic instead of a calendar parser: a planet state holds some
// hundreds of stamps, and a general date parser made reading them cost
// milliseconds.
double Api::parse_time(std::string_view s)
{
    const auto digits = [&s](size_t from, size_t count, int64_t& out) {
        out = 0;
        for (size_t i = from; i < from + count; ++i) {
            if (s[i] < '0' || s[i] > '9')
                return false;
            out = out * 10 + (s[i] - '0');
        }
        return true;
    };
    int64_t y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
    const bool plain = s.size() >= 19 && s[4] == '-' && s[7] == '-' && s[10] == 'T' && s[13] == ':' &&
                       s[16] == ':' && digits(0, 4, y) && digits(5, 2, mo) && digits(8, 2, d) &&
                       digits(11, 2, h) && digits(14, 2, mi) && digits(17, 2, sec);
    if (!plain)
        return 0.0;
    static constexpr int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    const bool valid = y >= 1 && mo >= 1 && mo <= 12 && d >= 1 &&
                       d <= month_days[mo - 1] + (mo == 2 && leap ? 1 : 0) && h <= 23 && mi <= 59 &&
                       sec <= 59;
    if (!valid)
        return 0.0;
    double seconds = double(days_from_civil(y, mo, d) * 86400 + h * 3600 + mi * 60 + sec);
    const size_t dot = s.find('.');
    if (dot != std::string_view::npos) {
        // At most three digits after the dot: milliseconds, cut not rounded.
        int millis = 0;
        int count = 0;
        for (size_t i = dot + 1; i < s.size() && count < 3 && s[i] >= '0' && s[i] <= '9'; ++i, ++count)
            millis = millis * 10 + (s[i] - '0');
        for (; count < 3; ++count)
            millis *= 10;
        seconds += millis / 1000.0;
    }
    return seconds;
}

double Api::parse_time(const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    return parse_time(std::string_view(utf8.constData(), size_t(utf8.size())));
}

void Api::api_get(const QString& path, QObject* context, ApiCallback callback)
{
    _request(Method::Get, path, nullptr, context, std::move(callback));
}

void Api::api_post(const QString& path, const Json& body, QObject* context, ApiCallback callback)
{
    _request(Method::Post, path, &body, context, std::move(callback));
}

void Api::api_delete(const QString& path, QObject* context, ApiCallback callback)
{
    _request(Method::Delete, path, nullptr, context, std::move(callback));
}

void Api::_request(Method method, const QString& path, const Json* body, QObject* context,
                   ApiCallback callback)
{
    QNetworkRequest request(QUrl(base_url + path));
    // A followed redirect keeps every header: the Bearer token must never go
    // to another origin.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setRawHeader("Accept", "application/json");
    const QString sent_token = token;
    if (!sent_token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + sent_token.toUtf8());

    QNetworkReply* reply = nullptr;
    switch (method) {
    case Method::Get:
        reply = _net->get(request);
        break;
    case Method::Delete:
        reply = _net->deleteResource(request);
        break;
    case Method::Post: {
        request.setRawHeader("Content-Type", "application/json");
        const bool empty = body == nullptr || body->is_null() || body->is_discarded();
        reply = _net->post(request, empty ? QByteArray("{}") : json::dump(*body));
        break;
    }
    }

    // The limit is on the whole request: Qt's transfer time-out restarts with
    // every byte, so an answer trickling in would never end. On the clock's
    // time line, which is real time in the application and moved by tests.
    auto* limit = new Ticker(TIMEOUT_SECONDS, reply, true);
    connect(limit, &Ticker::tick, reply, &QNetworkReply::abort);
    limit->start();
    // Qt's HTTP/1 reader keeps no header at all from a head beyond its limits
    // (more than 100 lines, a line over 8 KB). Without Content-Length it would
    // read the body until the server closes, which a kept-alive connection
    // never does: such an answer cannot be read, so it ends here.
    connect(reply, &QNetworkReply::metaDataChanged, reply, [reply] {
        if (reply->rawHeaderList().isEmpty() && !reply->attribute(QNetworkRequest::Http2WasUsedAttribute).toBool())
            reply->abort();
    });

    // Beyond the limit the answer is not read on: memory stays bounded
    // whatever a server sends (the declared length counts before any byte).
    connect(reply, &QNetworkReply::downloadProgress, reply, [this, reply](qint64 received, qint64 total) {
        if (received > answer_limit || total > answer_limit) {
            reply->setProperty("too_large", true);
            reply->abort();
        }
    });

    Waiting waiting{sent_token, context != nullptr, QPointer<QObject>(context), std::move(callback)};
    connect(reply, &QNetworkReply::finished, this, [this, reply, limit, waiting = std::move(waiting)]() {
        limit->stop();
        reply->deleteLater();
        const QVariant code = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        // Errors below 200 are the transport's (connection, time-out, encryption,
        // proxy, a redirect off the origin): a status line may have come, but
        // the body is cut short, so it is no answer.
        const QNetworkReply::NetworkError error = reply->error();
        const bool transport_failed = error != QNetworkReply::NoError && error < 200;
        if (reply->property("too_large").toBool()) {
            // In its turn among the answers, as every failure.
            _answers->pass([this, waiting](Json&) {
                ApiResult result;
                result.message = ANSWER_TOO_LARGE_TEXT();
                emit answer_too_large(result.message);
                _hand_over(waiting, result);
            });
        } else if (!code.isValid() || transport_failed) {
            _answers->pass([this, waiting](Json&) {
                ApiResult result;
                result.message = tr_key(QStringLiteral("ERR_NETWORK"));
                _hand_over(waiting, result);
            });
        } else {
            const int status = code.toInt();
            // The clock is set as of the answer's arrival, however long its reading takes.
            const double arrived_at = local_now();
            QByteArray body = reply->readAll();
            const qsizetype bytes = body.size();
            _answers->read(std::move(body), [this, waiting, status, arrived_at, bytes](Json& value) {
                ApiResult result = _result_of(status, value, arrived_at, waiting.sent_token);
                _hand_over(waiting, result);
                // What the callback left is freed off the interface thread when it is large.
                if (_answers)
                    _answers->dispose(std::move(result.data), bytes);
            });
        }
    });
}

ApiResult Api::_result_of(int status, Json& body, double arrived_at, const QString& sent_token)
{
    ApiResult result;
    result.status = status;
    if (body.is_object())
        result.data = std::move(body);
    // A stamp that does not parse would put the clock back to 1970.
    const double server_time = parse_time(json::str(result.data, "serverTime"));
    if (server_time > 0.0)
        clock_offset = server_time - arrived_at;
    // Only the token that was refused is cleared: a late 401 for a
    // session already ended (or replaced by a new login) changes nothing.
    if (result.status == 401 && !sent_token.isEmpty() && token == sent_token) {
        clear_session();
        emit session_expired();
    }
    result.ok = result.status >= 200 && result.status <= 299;
    if (!result.ok) {
        const Json& msg = result.data.contains("message") ? result.data["message"] : Json();
        result.message =
            msg.is_string() || msg.is_number() ? json::as_str(msg) : tr_key(QStringLiteral("ERR_UNKNOWN"));
    }
    return result;
}

void Api::_hand_over(const Waiting& waiting, ApiResult& result)
{
    if (waiting.has_context && waiting.guard.isNull())
        return;
    if (waiting.callback)
        waiting.callback(result);
}

void Api::start_live()
{
    _live_wanted = true;
    _connect_ws();
}

void Api::stop_live()
{
    _live_wanted = false;
    _reconnect.stop();
    _handshake_limit.stop();
    _inbox.clear();
    if (_live_reader)
        _live_reader->drop();
    _drop_ws();
}

bool Api::live_open() const
{
    return _ws && _ws->state() == QAbstractSocket::ConnectedState;
}

bool Api::live_connecting() const { return _ws && _handshake_limit.active(); }

int Api::requests_in_flight() const
{
    int n = 0;
    for (const QNetworkReply* reply : _net->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly))
        n += reply->isFinished() ? 0 : 1;
    // An answer that came is not taken before its body has been read.
    return n + _answers->waiting();
}

void Api::_drop_ws()
{
    if (!_ws)
        return;
    // Later, not now: this may run inside one of the socket's own signals.
    QWebSocket* old = _ws.release();
    old->disconnect(this);
    old->abort();
    old->deleteLater();
}

void Api::_connect_ws()
{
    _reconnect.stop();
    _handshake_limit.stop();
    _drop_ws();
    if (token.isEmpty())
        return;
    _ws = std::make_unique<QWebSocket>();
    QWebSocket* ws = _ws.get();
    ws->setMaxAllowedIncomingMessageSize(quint64(answer_limit));
    ws->setMaxAllowedIncomingFrameSize(quint64(answer_limit));
    connect(ws, &QWebSocket::textMessageReceived, this,
            [this](const QString& message) { _receive(message.toUtf8()); });
    connect(ws, &QWebSocket::binaryMessageReceived, this, &Api::_receive);
    connect(ws, &QWebSocket::connected, this, [this] { _handshake_limit.stop(); });
    connect(ws, &QWebSocket::disconnected, this, &Api::_on_ws_closed);
    connect(ws, &QWebSocket::stateChanged, this, [this](QAbstractSocket::SocketState state) {
        if (state == QAbstractSocket::UnconnectedState)
            _on_ws_closed();
    });
    // A refused handshake (a wrong accept key, a 101 without the upgrade
    // headers) is reported as an error while the socket itself stays open.
    connect(ws, qOverload<QAbstractSocket::SocketError>(&QWebSocket::error), this, [this] {
        _drop_ws();
        _on_ws_closed();
    });
    const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(token));
    _handshake_limit.start();
    ws->open(QUrl(ws_url + QStringLiteral("?token=") + encoded));
}

void Api::_on_ws_closed()
{
    _handshake_limit.stop();
    if (_live_wanted && !_reconnect.active())
        _reconnect.start();
}

void Api::_receive(QByteArray message)
{
    _inbox.push_back(std::move(message));
    // Handed on in the next frame, which runs for this even on a still screen.
    FrameClock::instance().request_frame();
}

void Api::_deliver_inbox()
{
    // Messages that arrived just before a close are still delivered; a
    // listener that stops the channel ends the delivery.
    while (!_inbox.empty() && _live_wanted) {
        QByteArray text = std::move(_inbox.front());
        _inbox.pop_front();
        const qsizetype bytes = text.size();
        // A long message is read off the interface thread; those after it wait their turn.
        _live_reader->read(std::move(text), [this, bytes](Json& message) {
            if (_live_wanted && message.is_object())
                emit live_event(message);
            _live_reader->dispose(std::move(message), bytes);
        });
    }
}
