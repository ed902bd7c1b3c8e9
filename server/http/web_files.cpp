/*
 * Serves static files of one folder as HTTP replies. A request passes from the URL path through
 * _resolve to a canonical file, then to its content type, the choice of gzip, the ETag and at last
 * the body. Compressed bodies come from a .gz sibling or from _packed, which get fills although it
 * is const, so calls must not overlap across threads.
 */
#include "http/web_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <array>

namespace standin {

namespace {

// CRC-32 as gzip wants it (reflected, polynomial 0xEDB88320).
quint32 crc32(const QByteArray& data)
{
    // Built once, on the first call. Entry i is what eight single-bit steps make of the byte i, so
    // the loop below can take a whole byte at a time.
    static const std::array<quint32, 256> table = [] {
        std::array<quint32, 256> t{};
        for (quint32 i = 0; i < 256; ++i) {
            quint32 c = i;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    // Starting from all ones and inverting at the end belong to this CRC; without them a decoder
    // would reject the member.
    quint32 c = 0xFFFFFFFFu;
    for (char ch : data)
        c = table[(c ^ quint8(ch)) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

// Writes the lowest byte first whatever the machine's own order: 0x12345678 becomes 78 56 34 12.
void append_le32(QByteArray& out, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Compares beginnings, so a charset after the type does not matter. Types not named here, such as
// image/png and font/ttf, go out as they are.
bool compressible(const QByteArray& type)
{
    return type.startsWith("text/") || type.startsWith("application/wasm") || type.startsWith("application/json")
           || type.startsWith("image/svg+xml");
}

// Size and modification time, both in hex, stand in for the content, so no file is read for it. A
// file of 255 bytes gets a tag starting with ff. The -gz ending keeps the compressed and the plain
// body apart, as they differ byte for byte.
QByteArray etag_of(const QFileInfo& info, bool gz)
{
    return "\"" + QByteArray::number(info.size(), 16) + "-"
           + QByteArray::number(info.lastModified().toMSecsSinceEpoch(), 16) + (gz ? "-gz" : "") + "\"";
}

// Takes the header's comma-separated list. A leading W/ is dropped, so weak and strong forms of a
// tag match, and * matches whatever the tag is.
bool etag_matches(const QByteArray& if_none_match, const QByteArray& etag)
{
    for (QByteArray candidate : if_none_match.split(',')) {
        candidate = candidate.trimmed();
        if (candidate.startsWith("W/"))
            candidate = candidate.mid(2);
        if (candidate == etag || candidate == "*")
            return true;
    }
    return false;
}

// Short text replies are marked no-store, so a 404 is not kept once the file is there.
WebReply plain(int status, const QByteArray& text)
{
    WebReply r;
    r.status = status;
    r.body = text;
    r.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"Cache-Control", "no-store"}};
    return r;
}

} // namespace

// Header names match without regard to case; the first match wins, and a missing header gives an
// empty value.
QByteArray WebReply::header(const QByteArray& name) const
{
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

WebFiles::WebFiles(const QString& folder)
{
    if (folder.isEmpty())
        return;
    const QFileInfo info(folder);
    // Must be canonical, because _resolve compares canonical file paths with it. If the folder is
    // not a directory, _folder stays empty and get answers 404.
    if (info.isDir())
        _folder = info.canonicalFilePath();
}

QByteArray WebFiles::content_type(const QString& file_name)
{
    // Only the part after the last dot counts, in lower case: app.min.JS is served as js.
    const QString ext = QFileInfo(file_name).suffix().toLower();
    if (ext == QLatin1String("html") || ext == QLatin1String("htm"))
        return "text/html; charset=utf-8";
    if (ext == QLatin1String("js") || ext == QLatin1String("mjs"))
        return "text/javascript; charset=utf-8";
    if (ext == QLatin1String("wasm"))
        return "application/wasm";
    if (ext == QLatin1String("css"))
        return "text/css; charset=utf-8";
    if (ext == QLatin1String("json"))
        return "application/json; charset=utf-8";
    if (ext == QLatin1String("svg"))
        return "image/svg+xml";
    if (ext == QLatin1String("png"))
        return "image/png";
    if (ext == QLatin1String("ico"))
        return "image/x-icon";
    if (ext == QLatin1String("txt"))
        return "text/plain; charset=utf-8";
    if (ext == QLatin1String("ttf"))
        return "font/ttf";
    return "application/octet-stream";
}

bool WebFiles::accepts_gzip(const QByteArray& accept_encoding)
{
    // gzip's own entry decides; only without one does a wildcard.
    double gzip_q = -1;
    // Here -1 means not mentioned, which differs from a q of 0. With "gzip;q=0, *" gzip_q is 0 and
    // any_q is 1, and gzip is refused.
    double any_q = -1;
    for (const QByteArray& part : accept_encoding.split(',')) {
        const QList<QByteArray> fields = part.split(';');
        const QByteArray coding = fields.first().trimmed().toLower();
        double q = 1.0;
        for (int i = 1; i < fields.size(); ++i) {
            const QByteArray f = fields[i].trimmed().toLower();
            // A q that is not a number reads as 0 and so counts as a refusal.
            if (f.startsWith("q="))
                q = f.mid(2).toDouble();
        }
        if (coding == "gzip" || coding == "x-gzip")
            gzip_q = std::max(gzip_q, q);
        else if (coding == "*")
            any_q = q;
    }
    return gzip_q >= 0 ? gzip_q > 0 : any_q > 0;
}

QByteArray WebFiles::gzip(const QByteArray& data)
{
    // qCompress gives a 4-byte length and a zlib stream (2-byte header,
    // deflate data, 4-byte Adler-32): the deflate data in the middle is what
    // a gzip member wraps.
    const QByteArray z = qCompress(data, 6);
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    QByteArray out("\x1f\x8b\x08\x00\x00\x00\x00\x00\x00\x03", 10);
    // Skips 4 + 2 bytes in front and leaves off 4 behind, 10 in all: 110 bytes from qCompress give
    // 100 here.
    out.append(z.constData() + 6, z.size() - 10);
    // Checksum and length describe the uncompressed data, checksum first.
    append_le32(out, crc32(data));
    append_le32(out, quint32(data.size()));
    return out;
}

QString WebFiles::_resolve(const QString& relative) const
{
    QString rel = relative;
    // "sub/" becomes "sub/index.html". "sub" without the slash names a directory, fails the isFile
    // test and ends as a 404.
    if (rel.isEmpty() || rel.endsWith(QLatin1Char('/')))
        rel += QStringLiteral("index.html");
    if (rel.contains(QChar(0)) || rel.contains(QLatin1Char('\\')))
        return {};
    // Compares whole segments, so a name like "a..b" is allowed while "../x" is not.
    for (const QString& segment : rel.split(QLatin1Char('/')))
        if (segment == QLatin1String(".."))
            return {};
    const QFileInfo info(QDir(_folder).filePath(rel));
    if (!info.isFile())
        return {};
    // A link that leads out of the folder is not followed.
    const QString canonical = info.canonicalFilePath();
    // The added slash matters: without it a folder /srv/web would also admit /srv/web-old/x. This
    // also stops an absolute rel, which filePath returns unchanged.
    if (!canonical.startsWith(_folder + QLatin1Char('/')))
        return {};
    return canonical;
}

WebReply WebFiles::get(const QString& path, const QByteArray& accept_encoding, const QByteArray& if_none_match) const
{
    if (!enabled())
        return plain(404, "Die Browser-Version liegt auf diesem Server nicht bereit.\n");
    const QString prefix = QString::fromLatin1(PREFIX);
    // Redirects to the form with the slash, so that relative links in the page resolve below the
    // folder.
    if (path == prefix.chopped(1)) {
        WebReply r = plain(301, QByteArray());
        r.headers.push_back({"Location", PREFIX});
        return r;
    }
    if (!path.startsWith(prefix))
        return plain(404, "Diese Adresse gibt es nicht.\n");
    const QString file = _resolve(path.mid(prefix.size()));
    if (file.isEmpty())
        return plain(404, "Diese Adresse gibt es nicht.\n");

    const QFileInfo info(file);
    const QByteArray type = content_type(file);
    // Decided before the ETag, since the tag depends on which body would be sent.
    const bool gz = compressible(type) && accepts_gzip(accept_encoding);
    const QByteArray etag = etag_of(info, gz);

    WebReply r;
    r.headers = {{"Content-Type", type}, {"Cache-Control", "no-cache"}, {"ETag", etag}};
    // Sent with the plain body too, so a shared cache keeps the two encodings apart.
    if (compressible(type))
        r.headers.push_back({"Vary", "Accept-Encoding"});
    // Answers before a body is read or compressed, with the ETag still among the headers.
    if (!if_none_match.isEmpty() && etag_matches(if_none_match, etag)) {
        r.status = 304;
        return r;
    }

    if (gz) {
        r.headers.push_back({"Content-Encoding", "gzip"});
        const QFileInfo sibling(file + QStringLiteral(".gz"));
        // A sibling older than the file is passed over, as it would hold the previous build's
        // content.
        if (sibling.isFile() && sibling.lastModified() >= info.lastModified()) {
            QFile f(sibling.filePath());
            if (f.open(QIODevice::ReadOnly))
                r.body = f.readAll();
        }
        // Reached with no fresh sibling, or with one that could not be read or was empty.
        if (r.body.isEmpty()) {
            Packed& p = _packed[file];
            // A new entry has size -1, which no file has, so the first request compresses. Later
            // ones reuse the result until size or time changes. If the open fails, the entry is
            // left as it was and the next request tries again.
            if (p.size != info.size() || p.modified != info.lastModified()) {
                QFile f(file);
                if (!f.open(QIODevice::ReadOnly))
                    return plain(500, "Die Datei ließ sich nicht lesen.\n");
                p.gz = gzip(f.readAll());
                p.size = info.size();
                p.modified = info.lastModified();
            }
            r.body = p.gz;
        }
    } else {
        QFile f(file);
        if (!f.open(QIODevice::ReadOnly))
            return plain(500, "Die Datei ließ sich nicht lesen.\n");
        r.body = f.readAll();
    }
    return r;
}

} // namespace standin
