// Alliances: founding with a unique tag and name, joining, leaving, the
// founder removing members, and the projects the members fund together from
// their planets' stock. A project's bonus counts on every member's planets:
// "beacon" raises mine output (inputs_of), "drydock" shortens shipyard times,
// "navNet" speeds fleets up.

#include "world/world.h"

#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

// Rounds to the nearest whole number, halves away from zero, and groups digits the German way:
// 1234567.5 becomes "1.234.568".
QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

// Letters and digits of any script pass, umlauts included. The test sees one UTF-16 unit at a
// time, so a character made of a surrogate pair is refused.
bool tag_char(QChar c) { return c.isLetterOrNumber(); }

bool name_char(QChar c)
{
    return c.isLetterOrNumber() || c == QLatin1Char(' ') || c == QLatin1Char('-') || c == QLatin1Char('.')
           || c == QLatin1Char('\'') || c == QLatin1Char('&');
}

// Letters and digits in the tag; the name also spaces and a few marks.
// Lengths count characters as the player sees them, not UTF-16 units.
Outcome check_founding(const QString& tag, const QString& name, const QString& description)
{
    // Expects text that is already trimmed, as found_alliance passes it. The checks run in a fixed
    // order, and the first that fails decides the message.
    const qsizetype tag_len = tag.toUcs4().size();
    if (tag_len < AllianceRules::MIN_TAG || tag_len > AllianceRules::MAX_TAG)
        return refuse(400, "Das Kürzel muss 2 bis 5 Zeichen lang sein.");
    if (!std::all_of(tag.begin(), tag.end(), tag_char))
        return refuse(400, "Das Kürzel darf nur Buchstaben und Ziffern enthalten.");
    const qsizetype name_len = name.toUcs4().size();
    if (name_len < AllianceRules::MIN_NAME || name_len > AllianceRules::MAX_NAME)
        return refuse(400, "Der Name muss 3 bis 30 Zeichen lang sein.");
    if (!std::all_of(name.begin(), name.end(), name_char))
        return refuse(400, "Der Name darf nur Buchstaben, Ziffern, Leerzeichen und - . ' & enthalten.");
    // Longer runs of spaces contain a double one, so this catches them too.
    if (name.contains(QLatin1String("  ")))
        return refuse(400, "Der Name darf keine doppelten Leerzeichen enthalten.");
    // toUcs4 yields one entry per code point: 200 emoji take 400 UTF-16 units and still fit.
    if (description.toUcs4().size() > AllianceRules::MAX_DESCRIPTION)
        return refuse(400, "Die Beschreibung darf höchstens 200 Zeichen lang sein.");
    // Line breaks and tabs are control characters as well, so a description stays on one line.
    for (QChar c : description)
        if (c.category() == QChar::Other_Control)
            return refuse(400, "Die Beschreibung enthält unerlaubte Steuerzeichen.");
    // An empty Outcome means no objection; callers test it with "if (Outcome no = ...)" and pass a
    // refusal on.
    return std::nullopt;
}

} // namespace

namespace AllianceRules {

// Built once on the first call and not changed afterwards, so pointers into it stay valid. The
// type strings are also the keys of Alliance::projects and the names project_bonus is asked for;
// changing one cuts existing progress off from its rule.
const std::vector<ProjectRule>& projects()
{
    static const std::vector<ProjectRule> list{
        {QStringLiteral("beacon"), QStringLiteral("Leuchtfeuer"), 5, 0.05, {20000, 10000, 0}},
        {QStringLiteral("drydock"), QStringLiteral("Trockendock"), 5, 0.04, {15000, 15000, 5000}},
        {QStringLiteral("navNet"), QStringLiteral("Navigationsnetz"), 5, 0.05, {10000, 10000, 10000}},
    };
    return list;
}

const ProjectRule* project(const QString& type)
{
    for (const ProjectRule& r : projects())
        if (r.type == type)
            return &r;
    return nullptr;
}

// The level passed in is the one already reached, so level 0 gives the price of level 1. For the
// beacon that is 20000 ore and 10000 silicon; at level 4 the factor is 16, which makes 320000 and
// 160000. At level 5 there is no next cost.
std::optional<Resources> next_cost(const ProjectRule& rule, int level)
{
    if (level >= rule.max_level)
        return std::nullopt;
    return rule.base * std::pow(2.0, level);
}

} // namespace AllianceRules

const Alliance* World::alliance(int id) const
{
    auto it = _alliances.find(id);
    return it == _alliances.end() ? nullptr : &it->second;
}

// An alliance_id of 0 stands for no alliance. An id that is unknown or belongs to another universe
// counts as none too, so callers need only test the pointer.
const Alliance* World::alliance_of(const Player& p) const
{
    const Alliance* a = p.alliance_id ? alliance(p.alliance_id) : nullptr;
    return a && a->universe_id == p.universe_id ? a : nullptr;
}

std::vector<const Alliance*> World::alliances(int universe_id) const
{
    std::vector<const Alliance*> list;
    for (const auto& [id, a] : _alliances)
        if (a.universe_id == universe_id)
            list.push_back(&a);
    return list;
}

// Reads the level at the moment of the call: drydock at level 3 gives 0.12. No alliance, an
// unknown type or a missing entry gives 0. Because nothing is remembered, whatever changes
// membership or a level has to settle the affected players first.
double World::project_bonus(const Player& p, const QString& type) const
{
    const Alliance* a = alliance_of(p);
    const ProjectRule* rule = AllianceRules::project(type);
    if (!a || !rule)
        return 0.0;
    auto it = a->projects.find(type);
    return it == a->projects.end() ? 0.0 : AllianceRules::bonus(*rule, it->second.level);
}

// All checks come before the first change, so a refusal leaves the founder and the alliances as
// they were, and alliance_id is not written.
Outcome World::found_alliance(Player& founder, const QString& tag_in, const QString& name_in,
                              const QString& description_in, int* alliance_id)
{
    Universe& u = _universes.at(founder.universe_id);
    if (ended(u))
        return refuse(409, "Diese Saison ist vorbei.");
    if (alliance_of(founder))
        return refuse(409, "Du bist schon in einer Allianz.");
    // Trimming comes first, so that the length limits and the search for duplicates apply to the
    // text that is stored.
    const QString tag = tag_in.trimmed(), name = name_in.trimmed(), description = description_in.trimmed();
    if (Outcome no = check_founding(tag, name, description))
        return no;
    // Tags and names are unique within one universe only, and case does not count: "abc" is
    // refused where "ABC" exists.
    for (const Alliance* other : alliances(founder.universe_id)) {
        if (other->tag.compare(tag, Qt::CaseInsensitive) == 0)
            return Refusal{409, QStringLiteral("Das Kürzel [%1] ist schon vergeben.").arg(other->tag)};
        if (other->name.compare(name, Qt::CaseInsensitive) == 0)
            return refuse(409, "Diesen Namen trägt schon eine Allianz.");
    }

    // Production changes with the alliance's bonuses: what was made so far counts at the old rate.
    _settle_player(founder, _now);
    Alliance a;
    a.id = _next_alliance++;
    a.universe_id = founder.universe_id;
    a.tag = tag;
    a.name = name;
    a.description = description;
    a.founder_id = founder.id;
    a.members = {founder.id};
    // Each rule gets its entry at level 0 from the start.
    for (const ProjectRule& rule : AllianceRules::projects())
        a.projects[rule.type] = {};
    founder.alliance_id = a.id;
    if (alliance_id)
        *alliance_id = a.id;
    add_chronicle(u, QStringLiteral("alliance"),
                  QStringLiteral("%1 hat die Allianz [%2] %3 gegründet.").arg(founder.name, a.tag, a.name));
    // The move comes last because it leaves the strings of a in an unspecified state; the
    // chronicle text above still needs them.
    _alliances.emplace(a.id, std::move(a));
    return std::nullopt;
}

Outcome World::join_alliance(Player& player, int alliance_id)
{
    // An alliance of another universe is answered just like an unknown id.
    auto it = _alliances.find(alliance_id);
    if (it == _alliances.end() || it->second.universe_id != player.universe_id)
        return refuse(404, "Diese Allianz gibt es nicht.");
    if (ended(_universes.at(player.universe_id)))
        return refuse(409, "Diese Saison ist vorbei.");
    if (alliance_of(player))
        return refuse(409, "Du bist schon in einer Allianz. Verlasse sie zuerst.");
    Alliance& a = it->second;
    // Must run before alliance_id is set, so that production up to now is counted without the new
    // alliance's bonuses.
    _settle_player(player, _now);
    // The copy is taken before the newcomer is added, so only the earlier members get the notice.
    const std::vector<int> before = a.members;
    // New members go to the back; leave_alliance relies on this order to find the longest member.
    a.members.push_back(player.id);
    player.alliance_id = a.id;
    add_chronicle(_universes.at(player.universe_id), QStringLiteral("alliance"),
                  QStringLiteral("%1 ist der Allianz [%2] beigetreten.").arg(player.name, a.tag));
    for (int id : before)
        notify(id, QStringLiteral("alliance"), QStringLiteral("Neues Mitglied: %1").arg(player.name),
               QStringLiteral("%1 ist [%2] beigetreten.").arg(player.name, a.tag), Json::object());
    return std::nullopt;
}

// Cuts both sides of the link, the member list and the player's alliance_id. Settling comes first,
// while the bonuses still apply to the time already passed. A founder who goes or a list that
// becomes empty is left to the caller, and the entry in donated remains.
void World::_drop_member(Alliance& a, Player& member)
{
    _settle_player(member, _now);
    std::erase(a.members, member.id);
    member.alliance_id = 0;
}

Outcome World::leave_alliance(Player& player)
{
    // This check also guarantees that the lookup with at() below finds an entry.
    if (!alliance_of(player))
        return refuse(409, "Du bist in keiner Allianz.");
    Alliance& a = _alliances.at(player.alliance_id);
    Universe& u = _universes.at(player.universe_id);
    _drop_member(a, player);
    if (a.members.empty()) {
        // The chronicle needs the tag and name, so it is written before the erase. After that the
        // reference a is dead, hence the immediate return.
        add_chronicle(u, QStringLiteral("alliance"),
                      QStringLiteral("Die Allianz [%1] %2 hat sich aufgelöst.").arg(a.tag, a.name));
        _alliances.erase(a.id);
        return std::nullopt;
    }
    // An alliance never stands without a founder: the longest member takes over.
    if (a.founder_id == player.id) {
        // Erasing keeps the order of the rest, so the front is whoever joined earliest: if founder
        // 7 leaves the list 7, 12, 9, then 12 takes over.
        a.founder_id = a.members.front();
        // The parameter named player hides the member function, so the lookup needs this->.
        if (Player* next = this->player(a.founder_id))
            notify(next->id, QStringLiteral("alliance"), QStringLiteral("Du führst jetzt [%1]").arg(a.tag),
                   QStringLiteral("%1 hat die Allianz verlassen. Als längstes Mitglied bist du jetzt Gründer.")
                       .arg(player.name),
                   Json::object());
    }
    // The leaver is already out of the list and gets no notice; a new founder gets this one as
    // well as the one above.
    for (int id : a.members)
        notify(id, QStringLiteral("alliance"), QStringLiteral("%1 hat die Allianz verlassen").arg(player.name),
               QStringLiteral("%1 ist nicht mehr Mitglied von [%2].").arg(player.name, a.tag), Json::object());
    return std::nullopt;
}

Outcome World::remove_member(Player& founder, int member_id)
{
    const Alliance* mine = alliance_of(founder);
    if (!mine)
        return refuse(409, "Du bist in keiner Allianz.");
    if (mine->founder_id != founder.id)
        return refuse(403, "Nur der Gründer kann Mitglieder entfernen.");
    // With self-removal refused, the founder always remains in the list, so neither a successor
    // nor a dissolution has to be handled here.
    if (member_id == founder.id)
        return refuse(409, "Als Gründer kannst du dich nicht selbst entfernen.");
    Player* member = player(member_id);
    if (!member || member->alliance_id != mine->id)
        return refuse(404, "Dieser Gouverneur ist nicht in deiner Allianz.");
    // alliance_of gives a const pointer; the entry is fetched again to be changed.
    Alliance& a = _alliances.at(mine->id);
    _drop_member(a, *member);
    // Only the removed player is told; unlike a voluntary departure, this sends nothing to the
    // remaining members.
    notify(member->id, QStringLiteral("alliance"), QStringLiteral("Aus [%1] entfernt").arg(a.tag),
           QStringLiteral("%1 hat dich aus der Allianz [%2] entfernt.").arg(founder.name, a.tag), Json::object());
    return std::nullopt;
}

// Takes from the planet only what the next level still lacks, and raises the level once the cost
// is covered. One donation can finish one level at most. The two out parameters are written only
// on success.
Outcome World::fund_project(Player& donor, Planet& from, const QString& type, const Resources& offer, bool* complete,
                            Resources* taken_out)
{
    if (from.player_id != donor.id)
        return refuse(404, "Diesen Planeten gibt es nicht.");
    const ProjectRule* rule = AllianceRules::project(type);
    if (!rule)
        return refuse(404, "Dieses Projekt gibt es nicht.");
    if (!alliance_of(donor))
        return refuse(409, "Du bist in keiner Allianz.");
    if (Outcome no = _can_order(from))
        return no;
    if (offer.ore < 0 || offer.silicon < 0 || offer.helium < 0)
        return refuse(400, "Eine Spende darf nicht negativ sein.");
    Alliance& a = _alliances.at(donor.alliance_id);
    // Creates the entry at level 0 if the alliance has none for this rule yet.
    AllianceProject& project = a.projects[rule->type];
    const std::optional<Resources> cost = AllianceRules::next_cost(*rule, project.level);
    if (!cost)
        return refuse(409, "Dieses Projekt ist voll ausgebaut.");

    // Caps each resource at what is still missing. With 18000 of 20000 ore funded, an offer of
    // 5000 gives 2000; a resource the project does not need gives 0.
    auto part = [](double offered, double need, double have) { return std::max(0.0, std::min(offered, need - have)); };
    const Resources taken{part(offer.ore, cost->ore, project.funded.ore),
                          part(offer.silicon, cost->silicon, project.funded.silicon),
                          part(offer.helium, cost->helium, project.funded.helium)};
    // Reached by an empty offer too, or by one made up solely of resources that are already
    // covered.
    if (taken.total() <= 0)
        return refuse(409, "Davon braucht das Projekt nichts mehr.");
    // Brings the stock up to date before it is compared, so that production since the last
    // settling counts.
    settle(from);
    // Compares with the amount taken, not the amount offered: offering more than the planet holds
    // is fine if the missing part is there. Otherwise the donation is refused whole, not reduced.
    if (!from.stock.covers(taken))
        return Refusal{409, QStringLiteral("So viele Rohstoffe liegen auf %1 nicht.").arg(from.name)};

    from.stock -= taken;
    project.funded += taken;
    // Ore, silicon and helium count alike here. The sum runs on across levels and projects and
    // feeds the donors list.
    a.donated[donor.id] += taken.total();
    const bool done = project.funded.covers(*cost);
    if (done) {
        // The bonus changes every member's production from now on.
        for (int id : a.members)
            if (Player* member = player(id))
                _settle_player(*member, _now);
        // Must follow the settling of all members: project_bonus reads this level directly, so
        // raising a beacon from 1 to 2 earlier would credit past hours with 0.10 instead of 0.05.
        ++project.level;
        // Starts the next level from nothing. No surplus is lost, since each donation was capped
        // at the cost.
        project.funded = {};
        add_chronicle(_universes.at(a.universe_id), QStringLiteral("project"),
                      QStringLiteral("[%1] hat das Projekt %2 auf Stufe %3 ausgebaut.")
                          .arg(a.tag, rule->title)
                          .arg(project.level));
        // Goes to the donor as well, who is one of the members.
        for (int id : a.members)
            notify(id, QStringLiteral("alliance"),
                   QStringLiteral("%1 erreicht Stufe %2").arg(rule->title).arg(project.level),
                   QStringLiteral("Das Projekt ist fertig; der Bonus gilt ab jetzt für alle Mitglieder. "
                                  "Zuletzt gespendet hat %1 (%2 Rohstoffe).")
                       .arg(donor.name, whole(taken.total())),
                   Json::object());
    }
    // Callers that do not need a result pass null for it.
    if (complete)
        *complete = done;
    if (taken_out)
        *taken_out = taken;
    return std::nullopt;
}

} // namespace standin
