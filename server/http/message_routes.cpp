/*
 * Lists, marks, deletes and sends a governor's messages. Each route first asks the shared mailbox
 * lambda which governor is meant and returns its refusal if there is none. Marking and deleting
 * answer with the remaining unread count, so the client can update its counter without loading the
 * list again.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "world/messages.h"

namespace standin {

void ApiRoutes::_add_message_routes()
{
    // The mailbox a call reaches: the account's governor in the universe the
    // query "universeId" names, else the one routing picks, else (every season
    // over) one with planets, so the notice of the season's end can be read.
    // Nobody reaches another governor's messages: an id not in it is unknown.
    auto mailbox = [this](const Call& c, ApiReply& refused) -> Player* {
        const QUrlQuery& query = c.request.query;
        // The parameter's presence decides, not its value: an empty universeId gets the 400 below
        // and does not fall back to the active governor.
        if (!query.hasQueryItem(QStringLiteral("universeId"))) {
            if (Player* p = _active_player(c.account))
                return p;
            // The first governor in the account's list that still has a planet is taken.
            for (const Player* p : _world.players_of_account(c.account))
                if (!p->planets.empty())
                    return _world.player(p->id);
            refused = fail(404, QStringLiteral("Du hast noch keinen Gouverneur."));
            return nullptr;
        }
        bool number = false;
        const int id = query.queryItemValue(QStringLiteral("universeId")).toInt(&number);
        // A number too large for int, such as 3000000000, fails the conversion and ends here too.
        if (!number || id <= 0) {
            refused = fail(400, QStringLiteral("Bitte gib ein gültiges Universum an."));
            return nullptr;
        }
        Player* p = _world.player_of(c.account, id);
        if (!p)
            refused = fail(404, QStringLiteral("In diesem Universum hast du keinen Gouverneur."));
        return p;
    };
    auto unread = [this](const Player& p) { return ok(Json{{"unread", _world.unread_of(p)}}); };

    _add("GET", "messages", true, [mailbox](Call& c) {
        // mailbox() sets this only when it returns null, so it must not be sent in any other case.
        ApiReply refused;
        Player* p = mailbox(c, refused);
        if (!p)
            return refused;
        const QString filter = c.request.query.queryItemValue(QStringLiteral("kind"), QUrl::FullyDecoded);
        // Asks only whether the filter is known; no value means it is not, and the list is then
        // never built.
        if (!Mailbox::shows(filter, QString()).has_value())
            return fail(400, QStringLiteral("Diesen Nachrichtenfilter gibt es nicht."));
        return ok(Mailbox::list_json(*p, filter));
    });

    _add("POST", "messages/read", true, [this, mailbox, unread](Call& c) {
        ApiReply refused;
        Player* p = mailbox(c, refused);
        if (!p)
            return refused;
        Fields f(c.body);
        const auto all = f.flag("all", false);
        if (f.error)
            return fail(*f.error);
        // When "all" is true, "ids" is neither read nor checked.
        if (all.value_or(false)) {
            _world.mark_all_read(*p);
            return unread(*p);
        }
        auto list = c.body.find("ids");
        if (list == c.body.end() || !list->is_array())
            return fail(400, QStringLiteral("Gib die gelesenen Nachrichten als „ids“ an oder „all“."));
        // Tested before the loop, so the number of entries copied is bounded.
        if (list->size() > Mailbox::MAX_IDS)
            return fail(400, QStringLiteral("Zu viele Nachrichten auf einmal."));
        std::vector<int64_t> ids;
        // The ids are collected completely before anything is marked. With [3, 4, "x"] the answer
        // is 400, and 3 and 4 stay as they were.
        for (const Json& id : *list) {
            // A number written with a fraction, even 5.0, is not an integer to the JSON library
            // and is refused.
            if (!id.is_number_integer())
                return fail(400, QStringLiteral("Die Nachrichten in „ids“ müssen ganze Zahlen sein."));
            ids.push_back(id.get<int64_t>());
        }
        if (Outcome no = _world.mark_read(*p, ids))
            return fail(*no);
        return unread(*p);
    });

    _add("DELETE", "messages/#", true, [this, mailbox, unread](Call& c) {
        ApiReply refused;
        Player* p = mailbox(c, refused);
        if (!p)
            return refused;
        if (Outcome no = _world.delete_message(*p, c.ids[0]))
            return fail(*no);
        // Counted after the deletion, so removing an unread message already shows in the number.
        return unread(*p);
    });

    // To the alliance when "toAlliance" is true (any "to" is then ignored), else to "to".
    _add("POST", "messages/send", true, [this, mailbox](Call& c) {
        ApiReply refused;
        Player* p = mailbox(c, refused);
        if (!p)
            return refused;
        Fields f(c.body);
        // All four fields are optional here; a missing text is passed on as an empty one, and
        // whether that will do is for the world to decide.
        const auto to_alliance = f.flag("toAlliance", false);
        const auto to = f.text("to", false);
        const auto title = f.text("title", false);
        const auto body = f.text("body", false);
        if (f.error)
            return fail(*f.error);
        // Stands for the single recipient of an ordinary message; the alliance call receives a
        // pointer to it to report its own count.
        int sent = 1;
        const Outcome outcome = to_alliance.value_or(false)
                                    ? _world.send_alliance_mail(*p, title.value_or(QString()), body.value_or(QString()), &sent)
                                    : _world.send_mail(*p, to.value_or(QString()), title.value_or(QString()),
                                                       body.value_or(QString()));
        if (outcome)
            return fail(*outcome);
        return ok(Json{{"sent", sent}});
    });
}

} // namespace standin
