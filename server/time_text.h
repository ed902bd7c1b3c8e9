#pragma once
// Server time stamps: ISO 8601 in UTC with milliseconds ("2026-12-30T10:00:00.250Z").

#include <QString>

#include <cstdint>
#include <string>

namespace standin {

namespace TimeText {

QString iso(int64_t unix_millis);
std::string iso_std(int64_t unix_millis);

} // namespace TimeText

} // namespace standin
