/*
 * Formats Unix milliseconds as UTC text; the Z is a quoted literal, so the value must be in UTC.
 */
#include "time_text.h"

#include <QDateTime>
#include <QTimeZone>

namespace standin {

namespace TimeText {

QString iso(int64_t unix_millis)
{
    return QDateTime::fromMSecsSinceEpoch(unix_millis, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz'Z'"));
}

std::string iso_std(int64_t unix_millis) { return iso(unix_millis).toStdString(); }

} // namespace TimeText

} // namespace standin
