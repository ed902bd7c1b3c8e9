/*
 * Gives admins a one-time code and lets them trigger hostile fleets, armadas and expedition
 * decisions on demand. A code is put into _admin_codes by admin/handoff and taken out by
 * redeem_admin_code, which the admin/redeem route calls and other code may call directly. The
 * triggering routes check the admin right first, then the body, then the ranges, and call the
 * world last, so a request turned down by these checks schedules nothing.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"

#include <QRandomGenerator>

#include <limits>

namespace standin {

namespace {

// 24 bytes become 32 Base64 characters. The URL alphabet uses "-" and "_" in place of "+" and "/",
// so the code can stand in a link unescaped.
QString random_code()
{
    // The bytes may start uninitialized because the loop overwrites each of them.
    QByteArray bytes(24, Qt::Uninitialized);
    for (auto& b : bytes)
        b = char(QRandomGenerator::system()->bounded(256));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Both expiry checks use <=, so a code made at time t is already refused at exactly t + 60000.
constexpr Millis ADMIN_CODE_MILLIS = 60 * 1000;

} // namespace

void ApiRoutes::_add_admin_routes()
{
    _add("POST", "admin/handoff", true, [this](Call& c) {
        // The login flag in the table only proves a valid session, so each admin route has to test
        // the admin right itself.
        if (!_accounts.is_admin(c.account))
            return fail(403, QStringLiteral("Kein Zugriff auf den Admin-Bereich."));
        // One-time codes that expire soon; old ones are dropped on the way.
        for (auto it = _admin_codes.begin(); it != _admin_codes.end();)
            it = it->second.expires <= _world.now() ? _admin_codes.erase(it) : std::next(it);
        const QString code = random_code();
        _admin_codes[code] = {c.account, _world.now() + ADMIN_CODE_MILLIS};
        return ok(Json{{"code", s(code)}});
    });

    // Needs no login, as the code itself shows who is asking; c.account stays 0 here.
    _add("POST", "admin/redeem", false, [this](Call& c) {
        Fields f(c.body);
        const auto code = f.text("code");
        if (f.error)
            return fail(*f.error);
        return redeem_admin_code(*code);
    });

    // Lets an admin send a hostile fleet towards any planet, so alerts can be seen.
    _add("POST", "admin/incoming", true, [this](Call& c) {
        if (!_accounts.is_admin(c.account))
            return fail(403, QStringLiteral("Kein Zugriff auf den Admin-Bereich."));
        Fields f(c.body);
        const auto planet_id = f.whole("planetId");
        const auto mission = f.text("mission", false);
        const auto seconds = f.number("seconds", false);
        const auto ships = f.whole("ships", false);
        if (f.error)
            return fail(*f.error);
        // The range is checked before the cast: with a 32-bit int, 4294967297 would otherwise wrap
        // to 1 and hit planet 1. Reading *planet_id relies on the f.error check above.
        Planet* p = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max() ? _world.planet(int(*planet_id))
                                                                                    : nullptr;
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        const QString kind = mission.value_or(QStringLiteral("attack"));
        if (kind != QLatin1String("attack") && kind != QLatin1String("espionage"))
            return fail(400, QStringLiteral("Die Mission muss „attack“ oder „espionage“ sein."));
        const double wait = seconds.value_or(600.0);
        if (wait < 1.0 || wait > 7 * 86400.0)
            return fail(400, QStringLiteral("Die Flugzeit muss zwischen 1 Sekunde und 7 Tagen liegen."));
        // The default depends on the mission: 40 ships for an attack, 3 for espionage. It applies
        // only when the field is missing; an explicit 0 is kept and refused below.
        const int64_t count = ships.value_or(kind == QLatin1String("attack") ? 40 : 3);
        if (count < 1 || count > 1000000)
            return fail(400, QStringLiteral("Die Zahl der Schiffe muss zwischen 1 und 1000000 liegen."));
        _world.schedule_incoming(*p, kind, QStringLiteral("Piratenfürst Skarn"), count, wait);
        return ok(Json{{"scheduled", true}});
    });

    // Announces a pirate armada to a whole universe.
    _add("POST", "admin/armada", true, [this](Call& c) {
        if (!_accounts.is_admin(c.account))
            return fail(403, QStringLiteral("Kein Zugriff auf den Admin-Bereich."));
        Fields f(c.body);
        const auto universe_id = f.whole("universeId", false);
        const auto seconds = f.number("seconds", false);
        const auto strength = f.number("strength", false);
        if (f.error)
            return fail(*f.error);
        // Without a universeId the armada goes to the main universe. The id is held as int64_t
        // until the range check has passed, so that the cast below cannot wrap.
        const int64_t id = universe_id.value_or(World::MAIN_UNIVERSE);
        if (id <= 0 || id > std::numeric_limits<int>::max())
            return fail(404, QStringLiteral("Dieses Universum gibt es nicht."));
        const double wait = seconds.value_or(600.0);
        if (wait < 1.0 || wait > 7 * 86400.0)
            return fail(400, QStringLiteral("Die Flugzeit muss zwischen 1 Sekunde und 7 Tagen liegen."));
        // Since an explicit strength below 1 is refused, the 0 passed to schedule_armada can only
        // mean that none was given.
        if (strength && (*strength < 1 || *strength > 1e12))
            return fail(400, QStringLiteral("Die Stärke muss zwischen 1 und einer Billion liegen."));
        // An Outcome that tests true carries a refusal, which goes to the client as it is.
        if (Outcome no = _world.schedule_armada(int(id), wait, strength.value_or(0)))
            return fail(*no);
        return ok(Json{{"scheduled", true}});
    });

    // Stops an expedition of the planet's governor for a decision.
    _add("POST", "admin/decision", true, [this](Call& c) {
        if (!_accounts.is_admin(c.account))
            return fail(403, QStringLiteral("Kein Zugriff auf den Admin-Bereich."));
        Fields f(c.body);
        const auto planet_id = f.whole("planetId");
        const auto seconds = f.number("seconds", false);
        if (f.error)
            return fail(*f.error);
        Planet* p = *planet_id > 0 && *planet_id <= std::numeric_limits<int>::max() ? _world.planet(int(*planet_id))
                                                                                    : nullptr;
        if (!p)
            return fail(404, QString::fromUtf8(NO_PLANET));
        const double wait = seconds.value_or(600.0);
        if (wait < 1.0 || wait > 7 * 86400.0)
            return fail(400, QStringLiteral("Die Frist muss zwischen 1 Sekunde und 7 Tagen liegen."));
        // The planet only serves to find its governor; the decision is added for the player, and
        // the planet itself is not passed on.
        const Decision& d = _world.add_decision(*_world.player(p->player_id), wait);
        return ok(Json{{"decisionId", d.id}});
    });
}

ApiReply ApiRoutes::redeem_admin_code(const QString& code)
{
    auto it = _admin_codes.find(code);
    // Unknown and expired codes get the same answer. An expired one is also dropped here, without
    // waiting for the next handoff to sweep it out.
    if (it == _admin_codes.end() || it->second.expires <= _world.now()) {
        if (it != _admin_codes.end())
            _admin_codes.erase(it);
        return fail(403, QStringLiteral("Der Code ist ungültig oder abgelaufen."));
    }
    // The account is copied first because erasing the entry invalidates the iterator.
    const int account = it->second.account;
    _admin_codes.erase(it); // each code opens the area once
    const Account* a = _accounts.account(account);
    return ok(Json{{"email", a ? s(a->email) : std::string()}});
}

} // namespace standin
