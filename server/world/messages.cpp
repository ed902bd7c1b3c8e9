// The mailbox: the reports and notices the world writes, mail between
// governors and to the own alliance, reading and deleting. Every new message
// is pushed to its recipient here, and only here, so none is announced twice.

#include "world/messages.h"

#include "time_text.h"
#include "world/world.h"
#include "world/world_internal.h"

#include <QLocale>
#include <QStringList>

#include <algorithm>

namespace standin {

namespace {

// Stores every message as a Report in its recipient's own list and builds the JSON the screen
// shows from that list. notify, send_mail and send_alliance_mail all end in _deliver, which gives
// the message its id and time, keeps the list within its limit and pushes the announcement. Mail
// passes all its checks before the first delivery, so refused mail reaches nobody. Unread figures
// are counted afresh from the read flags and stored nowhere, so marking and deleting have no
// counter to keep in step.
std::string s(const QString& text) { return text.toStdString(); }

bool is_report(const QString& kind)
{
    return kind == QLatin1String("combat") || kind == QLatin1String("espionage") || kind == QLatin1String("fleet")
           || kind == QLatin1String("expedition");
}

// The kinds that shows accepts as a filter of their own. A kind missing here would still appear
// under the empty filter but could not be asked for by name.
const QStringList& kinds()
{
    static const QStringList list = {QStringLiteral("combat"), QStringLiteral("espionage"), QStringLiteral("fleet"),
                                     QStringLiteral("expedition"), QStringLiteral("player"), QStringLiteral("alliance"),
                                     QStringLiteral("system")};
    return list;
}

// Counts Unicode code points, not the UTF-16 units size() would give: an emoji stored as two units
// counts as one character towards the limits.
qsizetype characters(const QString& text) { return text.toUcs4().size(); }

// A subject is one line; a text may break lines and hold tabs.
bool has_control_chars(const QString& text, bool multi_line)
{
    return std::any_of(text.begin(), text.end(), [multi_line](QChar c) {
        // Line feeds and tabs pass only in a multi-line text. A lone carriage return is refused
        // even there, since read_mail_text turns only the pair with a line feed into a plain line
        // break.
        return c.category() == QChar::Other_Control && !(multi_line && (c == u'\n' || c == u'\t'));
    });
}

struct MailText {
    QString title, body;
};

// Cleans and checks both texts for either kind of mail. The result is written into out along the
// way, so out may be used only when no refusal comes back.
Outcome read_mail_text(const QString& title, const QString& body, MailText& out)
{
    out.title = title.trimmed();
    // Works on a copy because replace changes the string in place. Without this step the carriage
    // returns of Windows line breaks would count towards the length and then be refused as control
    // characters.
    out.body = QString(body).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).trimmed();
    if (out.body.isEmpty())
        return refuse(400, "Bitte schreib einen Text.");
    const QLocale german(QLocale::German);
    if (characters(out.title) > Mailbox::MAX_TITLE)
        return Refusal{400, QStringLiteral("Der Betreff darf höchstens %1 Zeichen lang sein.")
                                .arg(german.toString(Mailbox::MAX_TITLE))};
    if (characters(out.body) > Mailbox::MAX_BODY)
        return Refusal{400, QStringLiteral("Der Text darf höchstens %1 Zeichen lang sein.")
                                .arg(german.toString(Mailbox::MAX_BODY))};
    if (has_control_chars(out.title, false) || has_control_chars(out.body, true))
        return refuse(400, "Die Nachricht enthält unerlaubte Zeichen.");
    if (out.title.isEmpty())
        out.title = QStringLiteral("Ohne Betreff");
    return std::nullopt;
}

} // namespace

// ---------------------------------------------------------------- the mailbox record

namespace Mailbox {

const std::vector<QString>& filters()
{
    // The empty filter has to stay first, because list_json takes the overall unread figure from
    // the first category.
    static const std::vector<QString> list = {QString(), QStringLiteral("reports"), QStringLiteral("player"),
                                              QStringLiteral("alliance"), QStringLiteral("system")};
    return list;
}

// Has three answers: shown, not shown, or none for an unknown filter. "combat" is not among
// filters() but is still valid as a kind, and then shows only combat messages, where "reports"
// shows four kinds.
std::optional<bool> shows(const QString& filter, const QString& kind)
{
    if (filter.isEmpty())
        return true;
    if (filter == QLatin1String("reports"))
        return is_report(kind);
    if (kinds().contains(filter))
        return filter == kind;
    return std::nullopt;
}

Json message_json(const Report& m)
{
    // An empty sender, as on the messages notify writes, becomes null in "from".
    return Json{{"id", m.id},
                {"kind", s(m.kind)},
                {"title", s(m.title)},
                {"body", s(m.body)},
                {"read", m.read},
                {"createdAt", TimeText::iso_std(m.at)},
                {"from", m.from.isEmpty() ? Json(nullptr) : Json(s(m.from))},
                {"data", m.data}};
}

Json list_json(const Player& player, const QString& filter)
{
    // Holds pointers into player.reports, which stays untouched while they are in use, so sorting
    // copies no message.
    std::vector<const Report*> shown;
    for (const Report& m : player.reports)
        if (shows(filter, m.kind).value_or(false))
            shown.push_back(&m);
    // Newest first; messages of one moment in the order they came.
    std::sort(shown.begin(), shown.end(),
              [](const Report* a, const Report* b) { return a->at != b->at ? a->at > b->at : a->id > b->id; });
    Json messages = Json::array();
    for (const Report* m : shown)
        messages.push_back(message_json(*m));

    Json categories = Json::array();
    // The counts cover the whole mailbox whatever filter was asked for, and one message can count
    // in several categories: a combat report adds to both the empty filter and "reports".
    for (const QString& f : filters()) {
        int count = 0, unread = 0;
        for (const Report& m : player.reports)
            if (shows(f, m.kind).value_or(false)) {
                ++count;
                unread += m.read ? 0 : 1;
            }
        categories.push_back(Json{{"kind", s(f)}, {"count", count}, {"unread", unread}});
    }
    return Json{{"messages", messages}, {"unread", categories[0]["unread"]}, {"categories", categories}};
}

} // namespace Mailbox

// ---------------------------------------------------------------- delivery

void World::_deliver(Player& to, Report message)
{
    // Overwrites the zeros callers pass for id and time, so both always come from the world's own
    // counter and clock.
    message.id = _next_report++;
    message.at = _now;
    // Built before the message is moved into the list, as its kind and title may no longer be read
    // afterwards.
    const Json announce{{"type", "message"}, {"kind", s(message.kind)}, {"title", s(message.title)}};
    to.reports.push_back(std::move(message));
    // New messages go to the end, so the front one is the oldest. One is added per call, so
    // removing one is enough: the 501st pushes out the first, read or not.
    if (to.reports.size() > Mailbox::MAX_MESSAGES)
        to.reports.erase(to.reports.begin());
    _push(to.id, announce);
}

// An id without a governor is passed over silently, so callers can notify a fleet's owner without
// first checking that there is one.
void World::notify(int player_id, const QString& kind, const QString& title, const QString& body, Json data)
{
    if (Player* p = player(player_id))
        _deliver(*p, Report{0, kind, title, body, 0, std::move(data)});
}

Outcome World::send_mail(Player& from, const QString& to, const QString& title, const QString& body)
{
    if (ended(_universes.at(from.universe_id)))
        return refuse(409, "Diese Saison ist vorbei. Es sind keine Nachrichten mehr möglich.");
    const QString name = to.trimmed();
    if (name.isEmpty())
        return refuse(400, "Bitte gib einen Empfänger an.");
    Player* recipient = nullptr;
    for (auto& [id, p] : _players)
        if (p.universe_id == from.universe_id && p.name.compare(name, Qt::CaseInsensitive) == 0)
            recipient = &p;
    if (!recipient)
        return refuse(404, "Einen Gouverneur dieses Namens gibt es in diesem Universum nicht.");
    // Compared by id after the lookup, so writing one's own name in different case is caught as
    // well.
    if (recipient->id == from.id)
        return refuse(409, "Du kannst dir nicht selbst schreiben.");
    MailText text;
    if (Outcome no = read_mail_text(title, body, text))
        return no;
    _deliver(*recipient, Report{0, QStringLiteral("player"), text.title, text.body, 0, nullptr, from.name});
    return std::nullopt;
}

Outcome World::send_alliance_mail(Player& from, const QString& title, const QString& body, int* sent)
{
    if (ended(_universes.at(from.universe_id)))
        return refuse(409, "Diese Saison ist vorbei. Es sind keine Nachrichten mehr möglich.");
    if (from.alliance_id == 0)
        return refuse(409, "Du bist in keiner Allianz.");
    // The recipients are gathered first, so an alliance without other members can be refused
    // before anything is delivered.
    std::vector<Player*> members;
    for (auto& [id, p] : _players)
        if (p.universe_id == from.universe_id && p.alliance_id == from.alliance_id && p.id != from.id)
            members.push_back(&p);
    if (members.empty())
        return refuse(409, "In deiner Allianz ist außer dir noch niemand.");
    MailText text;
    if (Outcome no = read_mail_text(title, body, text))
        return no;
    for (Player* member : members)
        _deliver(*member, Report{0, QStringLiteral("alliance"), text.title, text.body, 0, nullptr, from.name});
    if (sent)
        *sent = int(members.size());
    return std::nullopt;
}

// ---------------------------------------------------------------- reading

Outcome World::mark_read(Player& player, const std::vector<int64_t>& ids)
{
    // Works in two passes so that it is all or nothing: one unknown id refuses the request before
    // any message is marked. An id given twice does no harm.
    std::vector<Report*> found;
    for (int64_t id : ids) {
        auto it = std::find_if(player.reports.begin(), player.reports.end(), [id](const Report& m) { return m.id == id; });
        if (it == player.reports.end())
            return refuse(404, "Diese Nachricht gibt es nicht.");
        found.push_back(&*it);
    }
    for (Report* m : found)
        m->read = true;
    return std::nullopt;
}

void World::mark_all_read(Player& player)
{
    for (Report& m : player.reports)
        m.read = true;
}

Outcome World::delete_message(Player& player, int64_t id)
{
    auto it = std::find_if(player.reports.begin(), player.reports.end(), [id](const Report& m) { return m.id == id; });
    if (it == player.reports.end())
        return refuse(404, "Diese Nachricht gibt es nicht.");
    player.reports.erase(it);
    return std::nullopt;
}

int World::unread_of(const Player& player) const
{
    return int(std::count_if(player.reports.begin(), player.reports.end(), [](const Report& m) { return !m.read; }));
}

} // namespace standin
