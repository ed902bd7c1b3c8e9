#include "http/api_routes.h"

#include "http/route_helpers.h"

namespace standin {

namespace {
// A text and a few records of one planet stay far below this.
constexpr qsizetype MAX_FEEDBACK_BYTES = 64 * 1024;
} // namespace

void ApiRoutes::_add_feedback_routes()
{
    _add("POST", "feedback", true, [this](Call& c) {
        if (c.request.body.size() > MAX_FEEDBACK_BYTES)
            return fail(413, QStringLiteral("Das Feedback ist zu umfangreich (höchstens 64 KB)."));
        Fields f(c.body);
        const auto kind = f.text("kind");
        const auto text = f.text("text");
        if (f.error)
            return fail(*f.error);
        Json snapshot = Json::object();
        if (auto it = c.body.find("snapshot"); it != c.body.end() && !it->is_null()) {
            if (!it->is_object())
                return fail(400, QStringLiteral("Das Feld „snapshot“ muss ein Objekt sein."));
            snapshot = *it;
        }
        if (Outcome no = _world.add_feedback(c.account, *kind, *text, std::move(snapshot)))
            return fail(*no);
        return ok(Json{{"received", true}});
    });

    // There is no push service behind the stand-in: it answers as the real
    // one would, which sends only to a device the account has registered.
    _add("POST", "push/test", true, [this](Call& c) {
        const Account* account = _accounts.account(c.account);
        if (!account || account->push_tokens.isEmpty())
            return fail(409, QStringLiteral("Für dein Konto ist noch kein Gerät für Benachrichtigungen angemeldet."));
        return ok(Json{{"queued", true}, {"devices", account->push_tokens.size()}});
    });
}

} // namespace standin
