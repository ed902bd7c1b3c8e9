#pragma once
// Non-throwing readers for server records. nlohmann throws on a wrong type;
// a server may send anything, so every field is read through these and gets
// its default when it is missing or of the wrong type.

#include <QByteArray>
#include <QString>
#include <nlohmann/json.hpp>

#include <cstdint>
#include <string_view>

using Json = nlohmann::ordered_json;

namespace json {

// How deep arrays and objects may nest in parsed text.
constexpr int MAX_DEPTH = 256;

// Parses text; anything that is not valid JSON, or nests deeper than
// MAX_DEPTH, yields a discarded value.
Json parse(const QByteArray& bytes);
// Parses text and keeps it only when it is an object; else an empty object.
Json parse_object(const QByteArray& bytes);
QByteArray dump(const Json& value);

bool has(const Json& j, std::string_view key);
// A number (an integer, a float or a boolean counts as one); the default otherwise.
double num(const Json& j, std::string_view key, double fallback = 0.0);
// An integer, rounded towards zero from a float and clamped to 64 bits.
int64_t integer(const Json& j, std::string_view key, int64_t fallback = 0);
// A text; a number is written as text, anything else gives the default.
QString str(const Json& j, std::string_view key, const QString& fallback = {});
bool boolean(const Json& j, std::string_view key, bool fallback = false);
// The object under the key, or an empty object.
const Json& obj(const Json& j, std::string_view key);
// The array under the key, or an empty array.
const Json& arr(const Json& j, std::string_view key);

// The same readers for a value itself (an array element, say).
double as_num(const Json& v, double fallback = 0.0);
int64_t as_int(const Json& v, int64_t fallback = 0);
QString as_str(const Json& v, const QString& fallback = {});
bool as_bool(const Json& v, bool fallback = false);

const Json& empty_object();
const Json& empty_array();

Json from_qstring(const QString& s);

} // namespace json
