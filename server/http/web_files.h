#pragma once
// The browser build's files under /spielen/, read from a folder given at
// start. Each kind gets its content type (a browser compiles wasm while it
// streams in only when it comes as application/wasm); a browser that takes
// gzip gets a pre-compressed NAME.gz lying beside the file, else the file
// compressed once and kept; an ETag lets a reload skip what did not change.
// Nothing outside the folder is ever read.

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QString>

#include <utility>
#include <vector>

namespace standin {

struct WebReply {
    int status = 200;
    QByteArray body;
    std::vector<std::pair<QByteArray, QByteArray>> headers;

    QByteArray header(const QByteArray& name) const;
};

class WebFiles {
public:
    // The URL path the files are served under, with its trailing slash.
    static constexpr const char* PREFIX = "/spielen/";

    explicit WebFiles(const QString& folder = QString());
    bool enabled() const { return !_folder.isEmpty(); }
    QString folder() const { return _folder; }

    // The answer to a GET of `path`, an URL path beginning with /spielen
    // (already percent-decoded).
    WebReply get(const QString& path, const QByteArray& accept_encoding, const QByteArray& if_none_match) const;

    static QByteArray content_type(const QString& file_name);
    // Whether an Accept-Encoding header admits gzip (a zero q refuses it).
    static bool accepts_gzip(const QByteArray& accept_encoding);
    // A gzip member (RFC 1952) holding `data`.
    static QByteArray gzip(const QByteArray& data);

private:
    struct Packed {
        qint64 size = -1;
        QDateTime modified;
        QByteArray gz;
    };

    QString _resolve(const QString& relative) const;

    QString _folder; // canonical, empty when nothing is served
    mutable QHash<QString, Packed> _packed;
};

} // namespace standin
