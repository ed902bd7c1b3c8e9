#include "http/api_routes.h"

#include "http/route_helpers.h"

namespace standin {

// The account's honors. What has been reached is recorded as the profile or
// the hall of fame is read, so both always show the world as it is now.
void ApiRoutes::_add_profile_routes()
{
    _add("GET", "profile", true, [this](Call& c) {
        _world.check_honors(c.account);
        return ok(Honors::profile(_world, c.account));
    });

    // Exactly one of "emblem" and "title", a text or null; the answer is the
    // profile as it stands afterwards.
    _add("POST", "profile", true, [this](Call& c) {
        if (c.body.size() != 1 || (!c.body.contains("emblem") && !c.body.contains("title")))
            return fail(400, QStringLiteral("Schicke genau eines der Felder „emblem“ oder „title“."));
        const bool emblem = c.body.contains("emblem");
        const Json& value = c.body.begin().value();
        if (!value.is_string() && !value.is_null())
            return fail(400, QStringLiteral("Das Feld „%1“ muss ein Text oder null sein.")
                                 .arg(emblem ? QStringLiteral("emblem") : QStringLiteral("title")));
        const std::optional<QString> chosen =
            value.is_null() ? std::nullopt : std::optional<QString>(json::as_str(value));
        _world.check_honors(c.account);
        if (Outcome no = emblem ? _world.wear_emblem(c.account, chosen) : _world.wear_title(c.account, chosen))
            return fail(*no);
        return ok(Honors::profile(_world, c.account));
    });

    _add("GET", "halloffame", true, [this](Call&) {
        _world.check_all_honors();
        return ok(Honors::hall_of_fame(_world));
    });
}

} // namespace standin
