/*
 * Builds the JSON replies the routes return and checks the types of body fields. A handler makes
 * one Fields over the body, reads what it needs, then tests error once before dereferencing the
 * results. Range and meaning are left to the caller or the world.
 */
#pragma once
// Helpers shared by the route files (http/*_routes.cpp and api_routes.cpp):
// answers, refusals and strict readers for request bodies. Internal to http/.

#include "http/api_routes.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>

namespace standin {

inline std::string s(const QString& text) { return text.toStdString(); }

inline ApiReply fail(int status, const QString& message)
{
    return {status, Json{{"message", s(message)}}};
}

inline ApiReply fail(const Refusal& r) { return fail(r.status, r.message); }

inline ApiReply ok(Json body = Json::object()) { return {200, std::move(body)}; }

// Strict readers for request bodies: a missing field is reported when it is
// required, a field of the wrong type always is.
class Fields {
public:
    explicit Fields(const Json& body) : _body(body) {}
    // Holds the first problem found. While it is set, further reads return nothing, so a handler
    // can read several fields and check once.
    std::optional<Refusal> error;

    std::optional<QString> text(const char* key, bool required = true)
    {
        const Json* v = _find(key, required);
        if (!v)
            return std::nullopt;
        if (!v->is_string())
            return _wrong(key, "ein Text");
        return json::as_str(*v);
    }

    std::optional<int64_t> whole(const char* key, bool required = true)
    {
        const Json* v = _find(key, required);
        if (!v)
            return std::nullopt;
        if (v->is_number_integer())
            return v->get<int64_t>();
        if (v->is_number_unsigned() && v->get<uint64_t>() <= uint64_t(std::numeric_limits<int64_t>::max()))
            return int64_t(v->get<uint64_t>());
        if (v->is_number_float()) {
            const double d = v->get<double>();
            // A float counts when it has no fraction: 3.0 gives 3, 3.5 is refused. The bound lies
            // just below 2^53, up to which a double holds whole numbers exactly, and keeps the
            // cast within int64_t.
            if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9e15)
                return int64_t(d);
        }
        return _wrong(key, "eine ganze Zahl");
    }

    std::optional<double> number(const char* key, bool required = true)
    {
        const Json* v = _find(key, required);
        if (!v)
            return std::nullopt;
        if (v->is_number() && std::isfinite(v->get<double>()))
            return v->get<double>();
        return _wrong(key, "eine Zahl");
    }

    // Takes only JSON true and false; 1 or "true" is reported as a wrong type.
    std::optional<bool> flag(const char* key, bool required = true)
    {
        const Json* v = _find(key, required);
        if (!v)
            return std::nullopt;
        if (!v->is_boolean())
            return _wrong(key, "wahr oder falsch");
        return v->get<bool>();
    }

private:
    const Json* _find(const char* key, bool required)
    {
        if (error)
            return nullptr;
        auto it = _body.find(key);
        // Null counts as absent for an optional field. For a required one it is passed on, and the
        // reader then reports the wrong type instead of a missing field.
        if (it == _body.end() || (it->is_null() && !required)) {
            if (required)
                error = Refusal{400, QStringLiteral("Das Feld „%1“ fehlt.").arg(QLatin1String(key))};
            return nullptr;
        }
        // The pointer leads into the body itself and holds only while the body lives unchanged.
        return &*it;
    }

    std::nullopt_t _wrong(const char* key, const char* what)
    {
        error = Refusal{400, QStringLiteral("Das Feld „%1“ muss %2 sein.").arg(QLatin1String(key), QString::fromUtf8(what))};
        return std::nullopt;
    }

    // Kept by reference, so the body must outlive the reader; a temporary must not be passed in.
    const Json& _body;
};

// The "ships" object of an order, {type: whole count}, as it came: which
// types and counts are allowed is the world's to check.
inline std::optional<Refusal> read_ships(const Json& body, Ships& out)
{
    auto it = body.find("ships");
    if (it == body.end() || !it->is_object())
        return Refusal{400, QStringLiteral("Das Feld „ships“ muss ein Objekt sein.")};
    for (auto one = it->begin(); one != it->end(); ++one) {
        // Reads from the inner object, so a bad count is reported under its ship type's name.
        // Entries read before it stay in out, which the caller should drop on a refusal.
        Fields f(*it);
        const auto count = f.whole(one.key().c_str());
        if (f.error)
            return f.error;
        out[QString::fromStdString(one.key())] = *count;
    }
    return std::nullopt;
}

constexpr const char* NO_PLANET = "Diesen Planeten gibt es nicht.";

} // namespace standin
