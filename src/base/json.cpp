/*
 * Parses, writes and reads JSON so that odd content leads to defaults instead of exceptions. Text
 * is checked for nesting before the library builds a value from it. The readers that take a key
 * look it up through find and pass the value to their as_ counterparts, so one fallback covers
 * both a missing key and a wrong type. obj and arr return references, either into the record
 * passed in or to a shared empty value, so lookups can be chained without null checks, but the
 * record must outlive the result.
 */
#include "base/json.h"

#include <cmath>
#include <limits>

namespace json {

namespace {

// One pass over the bytes, skipping the contents of strings: whether arrays
// and objects nest deeper than MAX_DEPTH anywhere. A value that deep is
// copied and compared recursively (the ordered map copies its elements as it
// grows), which can overflow the stack, so it is refused before it is built.
bool too_deep(const QByteArray& bytes)
{
    // Only depth is counted, not whether brackets match. A stray closing bracket can push the
    // count too low, but the parser gives up at that byte and builds nothing from what follows.
    int depth = 0;
    bool in_string = false;
    const char* p = bytes.constData();
    const char* const end = p + bytes.size();
    // The test is "less than" because a backslash as the last byte moves p beyond end.
    for (; p < end; ++p) {
        const char c = *p;
        if (in_string) {
            if (c == '\\')
                ++p; // the escaped byte cannot end the string
            else if (c == '"')
                in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // 256 open levels pass; the 257th is refused.
            if (++depth > MAX_DEPTH)
                return true;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return false;
}

} // namespace

Json parse(const QByteArray& bytes)
{
    if (too_deep(bytes))
        return Json(Json::value_t::discarded);
    // The last argument turns exceptions off, so invalid text comes back as a discarded value,
    // like text nested too deep.
    return Json::parse(bytes.constBegin(), bytes.constEnd(), nullptr, false);
}

Json parse_object(const QByteArray& bytes)
{
    Json j = parse(bytes);
    // A discarded value is not an object either, so callers see invalid text and a top-level array
    // alike as an empty object.
    return j.is_object() ? std::move(j) : Json::object();
}

QByteArray dump(const Json& value)
{
    // Replace broken UTF-8 instead of throwing on it.
    const std::string s = value.dump(-1, ' ', false, Json::error_handler_t::replace);
    return QByteArray(s.data(), qsizetype(s.size()));
}

const Json& empty_object()
{
    // Lives until the program ends, so references handed out by obj stay valid.
    static const Json e = Json::object();
    return e;
}

const Json& empty_array()
{
    static const Json e = Json::array();
    return e;
}

// The pointer leads into j itself and holds only while j is alive and unchanged.
static const Json* find(const Json& j, std::string_view key)
{
    if (!j.is_object())
        return nullptr;
    auto it = j.find(key);
    return it == j.end() ? nullptr : &*it;
}

// A key whose value is null counts as present, although the typed readers give their fallback for
// it.
bool has(const Json& j, std::string_view key) { return find(j, key) != nullptr; }

double as_num(const Json& v, double fallback)
{
    if (v.is_number()) {
        // Integers beyond 2^53 can lose their last digits as a double; as_int reads integers
        // without that detour.
        const double d = v.get<double>();
        return std::isfinite(d) ? d : fallback;
    }
    if (v.is_boolean())
        return v.get<bool>() ? 1.0 : 0.0;
    return fallback;
}

int64_t as_int(const Json& v, int64_t fallback)
{
    if (v.is_number_integer())
        return v.get<int64_t>();
    if (v.is_number_unsigned()) {
        const uint64_t u = v.get<uint64_t>();
        return u > uint64_t(std::numeric_limits<int64_t>::max()) ? std::numeric_limits<int64_t>::max()
                                                                   : int64_t(u);
    }
    if (v.is_number_float()) {
        const double d = v.get<double>();
        if (!std::isfinite(d))
            return fallback;
        // Casting a float outside the 64-bit range is undefined, so values near the limits
        // saturate first. Below that the cast cuts the fraction: 2.9 gives 2 and -2.9 gives -2.
        if (d >= 9.2e18)
            return std::numeric_limits<int64_t>::max();
        if (d <= -9.2e18)
            return std::numeric_limits<int64_t>::min();
        return int64_t(d);
    }
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    return fallback;
}

QString as_str(const Json& v, const QString& fallback)
{
    if (v.is_string()) {
        const auto& s = v.get_ref<const std::string&>();
        return QString::fromUtf8(s.data(), qsizetype(s.size()));
    }
    // Integers are written by the library with all their digits, which suits long ids.
    if (v.is_number_integer() || v.is_number_unsigned())
        return QString::fromStdString(v.dump());
    // Fifteen significant digits hide binary rounding noise: 0.1 + 0.2 reads "0.3".
    if (v.is_number_float())
        return QString::number(v.get<double>(), 'g', 15);
    return fallback;
}

bool as_bool(const Json& v, bool fallback)
{
    if (v.is_boolean())
        return v.get<bool>();
    // Any finite number but zero is true, 0.5 included; a text such as "true" gives the fallback.
    if (v.is_number())
        return as_num(v) != 0.0;
    return fallback;
}

double num(const Json& j, std::string_view key, double fallback)
{
    const Json* v = find(j, key);
    return v ? as_num(*v, fallback) : fallback;
}

int64_t integer(const Json& j, std::string_view key, int64_t fallback)
{
    const Json* v = find(j, key);
    return v ? as_int(*v, fallback) : fallback;
}

QString str(const Json& j, std::string_view key, const QString& fallback)
{
    const Json* v = find(j, key);
    return v ? as_str(*v, fallback) : fallback;
}

bool boolean(const Json& j, std::string_view key, bool fallback)
{
    const Json* v = find(j, key);
    return v ? as_bool(*v, fallback) : fallback;
}

const Json& obj(const Json& j, std::string_view key)
{
    const Json* v = find(j, key);
    // Both branches are const references, so nothing is copied, however large the object.
    return v && v->is_object() ? *v : empty_object();
}

const Json& arr(const Json& j, std::string_view key)
{
    const Json* v = find(j, key);
    return v && v->is_array() ? *v : empty_array();
}

Json from_qstring(const QString& s)
{
    // toStdString yields UTF-8, the encoding the library expects in its strings.
    return Json(s.toStdString());
}

} // namespace json
