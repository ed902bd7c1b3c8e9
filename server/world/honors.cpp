// Achievements measured over an account's governors in every universe,
// recorded once when first seen reached; the emblem and title worn; the hall
// of fame of records, collectors and past podiums.

#include "world/honors.h"

#include "time_text.h"
#include "world/world.h"
#include "world/world_internal.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace standin {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

Json text_or_null(const std::optional<QString>& text) { return text ? Json(s(*text)) : Json(nullptr); }

// Tells how an account's figure is formed from its governors: these measures are added up, the
// rest take the best single governor. 10 and 15 victories make 25, but 60,000 and 50,000 points
// stay 60,000.
bool summed(Honors::Measure m)
{
    return m == Honors::Measure::Victories || m == Honors::Measure::Expeditions || m == Honors::Measure::Podium;
}

// 0 when there are no levels at all.
int highest(const Levels& levels)
{
    int best = 0;
    for (const auto& [type, level] : levels)
        best = std::max(best, level);
    return best;
}

// Counts only once the universe has ended; a podium in a running one gives nothing. The places
// hold names rather than ids, so the governor is matched by name within their own universe.
bool on_podium(const World& world, const Player& p)
{
    const Universe* u = world.universe(p.universe_id);
    return u && world.ended(*u)
           && std::any_of(u->podium.begin(), u->podium.end(),
                          [&](const SeasonPlace& place) { return place.name == p.name; });
}

// One governor's figure for a goal.
double value_of(const World& world, const Player& p, Honors::Measure m)
{
    using M = Honors::Measure;
    switch (m) {
    // The first planet is not a colony. The lower bound keeps a governor without planets at 0
    // instead of -1.
    case M::Colonies: return std::max(0.0, double(p.planets.size()) - 1.0);
    case M::Planets: return double(p.planets.size());
    case M::Victories: return p.battles_won;
    case M::ResearchLevel: return highest(p.research);
    case M::BuildingLevel: {
        int best = 0;
        // Ids that lead to no planet are skipped, and the best level over all remaining planets
        // counts.
        for (int id : p.planets)
            if (const Planet* planet = world.planet(id))
                best = std::max(best, highest(planet->levels));
        return best;
    }
    case M::Points: return p.points;
    // Follows the alliance's present founder_id, so the figure moves to whoever takes over that
    // role. An achievement already recorded is unaffected, because check_honors does not measure
    // it again.
    case M::Founder: {
        const Alliance* a = world.alliance_of(p);
        return a && a->founder_id == p.id ? 1.0 : 0.0;
    }
    case M::Expeditions: return p.expeditions;
    case M::Podium: return on_podium(world, p) ? 1.0 : 0.0;
    }
    return 0.0;
}

QString universe_name(const World& world, const Player& p)
{
    const Universe* u = world.universe(p.universe_id);
    return u ? u->name : QString();
}

// Every governor of every universe, by universe and then by id.
std::vector<const Player*> all_governors(const World& world)
{
    std::vector<const Player*> out;
    for (const Universe* u : world.universes())
        for (const Player* p : world.players_in(u->id))
            out.push_back(p);
    return out;
}

// The name an account goes by in the hall of fame: its governor in a running
// universe, else its latest one. Never the e-mail address.
QString account_name(const World& world, int account_id)
{
    const std::vector<const Player*> governors = world.players_of_account(account_id);
    for (const Player* p : governors) {
        const Universe* u = world.universe(p->universe_id);
        // A governor without planets is passed over even in a running universe.
        if (u && !world.ended(*u) && !p->planets.empty())
            return p->name;
    }
    // The list may be empty, and back() must not be called on it then.
    return governors.empty() ? QStringLiteral("Unbekannt") : governors.back()->name;
}

// A standing record: what it measures of one governor, held once above `held_above`.
struct RecordRule {
    const char* label;
    const char* detail; // null for none
    // Exclusive: the figure must be greater. For the largest empire it is 1, so a governor with
    // one planet holds nothing and two planets are needed.
    double held_above;
    // A plain function pointer, so the lambdas in RECORDS cannot capture anything and see only the
    // governor.
    double (*of)(const Player&);
};

const RecordRule RECORDS[] = {
    {"Höchste Punktzahl einer Saison", nullptr, 0, [](const Player& p) { return p.points; }},
    {"Größte Schlacht", "Wert der zerstörten Einheiten", 0, [](const Player& p) { return p.largest_battle; }},
    {"Größtes Reich", "Planeten in einer Saison", 1, [](const Player& p) { return double(p.planets.size()); }},
    {"Meiste Siege einer Saison", "gewonnene Angriffe", 0, [](const Player& p) { return double(p.battles_won); }},
};

Json record_json(const World& world, const RecordRule& rule)
{
    const Player* holder = nullptr;
    // Starting from the threshold lets one strict comparison do two jobs: it shuts out figures
    // that do not exceed the threshold, and it keeps the earlier governor when a later one merely
    // equals the best.
    double best = rule.held_above;
    // Governors the world plays itself hold no records; on a tie the first to settle keeps it.
    for (const Player* p : all_governors(world))
        if (p->account_id != 0 && rule.of(*p) > best) {
            best = rule.of(*p);
            holder = p;
        }
    // An unheld record keeps its place in the list with the same keys, all null but the label.
    if (!holder)
        return Json{{"label", rule.label}, {"value", nullptr}, {"name", nullptr}, {"detail", nullptr},
                    {"universe", nullptr}};
    return Json{{"label", rule.label},
                {"value", std::round(best)},
                {"name", s(holder->name)},
                {"detail", rule.detail ? Json(rule.detail) : Json(nullptr)},
                {"universe", s(universe_name(world, *holder))}};
}

// Gathers each account with its count, sorts all of them and cuts the list afterwards, so names
// are looked up only for the accounts shown.
Json collectors_json(const World& world)
{
    struct Collector {
        int account = 0;
        size_t count = 0;
        Millis last = 0; // when the count was reached: the earlier, the higher
    };
    std::vector<Collector> list;
    for (const auto& [account, honors] : world.all_honors()) {
        if (honors.earned.empty())
            continue;
        // The latest award is the moment the present count was reached: awards at 100, 300 and 200
        // give 300.
        Millis last = 0;
        for (const auto& [id, earned] : honors.earned)
            last = std::max(last, earned.at);
        list.push_back({account, honors.earned.size(), last});
    }
    // More achievements first, then the earlier last award, then the lower account id. The id
    // settles full ties, which std::sort would otherwise leave in an unspecified order.
    std::sort(list.begin(), list.end(), [](const Collector& a, const Collector& b) {
        if (a.count != b.count)
            return a.count > b.count;
        return a.last != b.last ? a.last < b.last : a.account < b.account;
    });
    Json out = Json::array();
    for (size_t i = 0; i < list.size() && i < Honors::MAX_COLLECTORS; ++i) {
        const AccountHonors& h = world.honors_of(list[i].account);
        out.push_back(Json{{"name", s(account_name(world, list[i].account))},
                           {"title", text_or_null(h.title)},
                           {"emblem", text_or_null(h.emblem)},
                           {"count", list[i].count}});
    }
    return out;
}

Json seasons_json(const World& world)
{
    std::vector<const Universe*> ended;
    for (const Universe* u : world.universes())
        if (world.ended(*u) && u->ends && !u->podium.empty())
            ended.push_back(u);
    // Latest end first; seasons that ended at the same moment keep the order of universes().
    std::stable_sort(ended.begin(), ended.end(), [](const Universe* a, const Universe* b) { return *a->ends > *b->ends; });
    Json out = Json::array();
    for (const Universe* u : ended) {
        const std::vector<const Player*> governors = world.players_in(u->id);
        Json podium = Json::array();
        for (const SeasonPlace& place : u->podium) {
            // Names are unique in a universe; the tag is the one the governor held at the end.
            const auto who = std::find_if(governors.begin(), governors.end(),
                                          [&](const Player* p) { return p->name == place.name; });
            // Rank, name and points come from the stored podium, so a place is still listed when
            // its governor can no longer be found; only the tag is null then.
            const Alliance* a = who == governors.end() ? nullptr : world.alliance_of(**who);
            podium.push_back(Json{{"rank", place.rank},
                                  {"name", s(place.name)},
                                  {"alliance", a ? Json(s(a->tag)) : Json(nullptr)},
                                  {"points", std::round(place.points)}});
        }
        out.push_back(Json{{"name", s(u->name)}, {"endedAt", TimeText::iso_std(*u->ends)}, {"podium", podium}});
    }
    return out;
}

} // namespace

namespace Honors {

// Built on the first call and kept until the program ends, so the pointers that achievement()
// hands out stay valid. Its order is also the order in which profile lists the achievements and
// check_honors awards them.
const std::vector<Achievement>& achievements()
{
    // The id is the key under which an earned achievement is stored. Changing one cuts existing
    // awards off from their entry here, and with it the right to wear their emblem and title.
    static const std::vector<Achievement> list{
        {"colonist", "Siedler", "Gründe deine erste Kolonie.", "colonyShip", "Siedler", Measure::Colonies, 1},
        {"empire", "Sternenreich", "Herrsche in einer Saison über 6 Planeten.", "nav_planet", "Sternenfürst",
         Measure::Planets, 6},
        {"firstVictory", "Erster Sieg", "Gewinne einen Angriff.", "lightFighter", "Draufgänger", Measure::Victories, 1},
        {"veteran", "Veteran", "Gewinne 25 Angriffe.", "battleship", "Veteran", Measure::Victories, 25},
        {"scholar", "Gelehrter", "Bringe eine Forschung auf Stufe 8.", "researchLab", "Gelehrter",
         Measure::ResearchLevel, 8},
        {"builder", "Baumeister", "Baue ein Gebäude auf Stufe 15.", "commandCenter", "Baumeister",
         Measure::BuildingLevel, 15},
        {"rising", "Aufsteiger", "Erreiche 10.000 Punkte in einer Saison.", "nav_star", "Aufsteiger", Measure::Points,
         10000},
        {"power", "Großmacht", "Erreiche 100.000 Punkte in einer Saison.", "orbitalStation", "Großmacht",
         Measure::Points, 100000},
        {"founder", "Bündnisstifter", "Gründe eine Allianz oder übernimm ihre Führung.", "nav_alliance", "Bündnisstifter",
         Measure::Founder, 1},
        {"explorer", "Entdecker", "Schicke eine Expedition in die unbekannten Weiten.", "pathfinder", "Entdecker",
         Measure::Expeditions, 1},
        {"podium", "Siegertreppchen", "Beende eine Saison unter den ersten drei.", "nav_trophy", "Champion",
         Measure::Podium, 1},
    };
    return list;
}

// A linear search over the list; null for an id that is not in it.
const Achievement* achievement(const QString& id)
{
    for (const Achievement& a : achievements())
        if (id == QLatin1String(a.id))
            return &a;
    return nullptr;
}

// Combines the account's governors into one figure and names the one to credit. With 10 and 15
// victories the value is 25 and the credit goes to the governor with 15.
Reached reached(const World& world, int account_id, const Achievement& a)
{
    Reached out;
    double best = 0;
    for (const Player* p : world.players_of_account(account_id)) {
        const double v = value_of(world, *p, a.measure);
        out.value = summed(a.measure) ? out.value + v : std::max(out.value, v);
        // Credited to the governor who did most towards it.
        if (v > best) {
            best = v;
            out.by = p;
        }
    }
    return out;
}

// The attacker may be null, in which case only the defender's figure is kept. Both sides get the
// same destroyed value whoever won, while a victory is counted for the attacker alone: a
// successful defence adds nothing to battles_won.
void note_battle(Player* attacker, Player& defender, bool attacker_won, double destroyed)
{
    if (attacker) {
        attacker->battles_won += attacker_won ? 1 : 0;
        attacker->largest_battle = std::max(attacker->largest_battle, destroyed);
    }
    defender.largest_battle = std::max(defender.largest_battle, destroyed);
}

// Earned entries come from the stored record, so they stay earned even if the figure has dropped
// since. Only the open ones are measured afresh, and just these carry progress.
Json profile(const World& world, int account_id)
{
    const AccountHonors& h = world.honors_of(account_id);
    Json list = Json::array();
    for (const Achievement& a : achievements()) {
        Json e{{"id", a.id},       {"name", a.name},   {"description", a.description},
               {"emblem", a.emblem}, {"title", a.title}};
        const auto earned = h.earned.find(QString::fromLatin1(a.id));
        e["earned"] = earned != h.earned.end();
        if (earned != h.earned.end()) {
            e["earnedAt"] = TimeText::iso_std(earned->second.at);
            e["universe"] = earned->second.universe.isEmpty() ? Json(nullptr) : Json(s(earned->second.universe));
            e["progress"] = nullptr;
        } else {
            e["earnedAt"] = nullptr;
            e["universe"] = nullptr;
            // Rounded down so that an open goal does not look reached too early: 9999.6 points
            // show as 9999 of 10000. The value can still pass the goal if check_honors has not run
            // since.
            e["progress"] = Json{{"value", std::floor(reached(world, account_id, a).value)}, {"goal", a.goal}};
        }
        list.push_back(std::move(e));
    }
    return Json{{"achievements", list}, {"emblem", text_or_null(h.emblem)}, {"title", text_or_null(h.title)}};
}

// Everything is worked out anew from the world on each call; nothing is kept between calls.
Json hall_of_fame(const World& world)
{
    Json records = Json::array();
    for (const RecordRule& rule : RECORDS)
        records.push_back(record_json(world, rule));
    return Json{{"records", records},
                {"collectors", collectors_json(world)},
                {"totalAchievements", achievements().size()},
                {"seasons", seasons_json(world)}};
}

Json worn_emblem(const World& world, const Player& p) { return text_or_null(world.honors_of(p.account_id).emblem); }

Json worn_title(const World& world, const Player& p) { return text_or_null(world.honors_of(p.account_id).title); }

} // namespace Honors

// ---------------------------------------------------------------- the world's part

void World::check_honors(int account_id)
{
    // Account 0 belongs to governors the world plays itself, who collect nothing.
    if (account_id == 0)
        return;
    for (const Honors::Achievement& a : Honors::achievements()) {
        const QString id = QString::fromLatin1(a.id);
        // An existing award is left as it is, which keeps its first date and universe and prevents
        // a second chronicle entry. The count comes first because at() throws for an account
        // without a record.
        if (_honors.count(account_id) && _honors.at(account_id).earned.count(id))
            continue;
        const Honors::Reached r = Honors::reached(*this, account_id, a);
        if (!r.by || r.value < a.goal)
            continue;
        // For a summed goal this is the universe of the governor who contributed most, and the
        // chronicle entry goes there alone.
        Universe& u = _universes.at(r.by->universe_id);
        // Creates the account's record with its first award. The universe is stored by name, so
        // the award can be shown without looking the universe up again.
        _honors[account_id].earned[id] = {_now, u.name};
        add_chronicle(u, QStringLiteral("achievement"),
                      QStringLiteral("%1 hat die Errungenschaft „%2“ errungen.")
                          .arg(r.by->name, QString::fromUtf8(a.name)));
    }
}

void World::check_all_honors()
{
    // The set makes an account with governors in several universes be checked once instead of once
    // for each governor.
    std::set<int> accounts;
    for (const auto& [id, p] : _players)
        if (p.account_id != 0)
            accounts.insert(p.account_id);
    for (int account : accounts)
        check_honors(account);
}

// Unknown accounts share one empty record, so callers need no test for a missing one and a mere
// lookup adds no entry to _honors.
const AccountHonors& World::honors_of(int account_id) const
{
    static const AccountHonors NONE;
    const auto it = _honors.find(account_id);
    return it == _honors.end() ? NONE : it->second;
}

// An empty value takes the emblem off and needs no permission. Any other must belong to an
// achievement this account has earned, or the request is refused and the present emblem stays.
Outcome World::wear_emblem(int account_id, const std::optional<QString>& emblem)
{
    if (emblem) {
        const AccountHonors& h = honors_of(account_id);
        const bool earned = std::any_of(h.earned.begin(), h.earned.end(), [&](const auto& e) {
            const Honors::Achievement* a = Honors::achievement(e.first);
            // An award whose id is no longer in the list is passed over and unlocks nothing.
            return a && *emblem == QLatin1String(a->emblem);
        });
        if (!earned)
            return refuse(403, "Dieses Emblem hast du noch nicht freigeschaltet.");
    }
    // An emblem that passed the check implies an award and therefore a record, so operator[] finds
    // an existing entry. Taking off an emblem that was never worn leaves an account without a
    // record as it is.
    if (emblem || _honors.count(account_id))
        _honors[account_id].emblem = emblem;
    return std::nullopt;
}

// Works like wear_emblem, but independently of it: title and emblem may come from different
// achievements.
Outcome World::wear_title(int account_id, const std::optional<QString>& title)
{
    if (title) {
        const AccountHonors& h = honors_of(account_id);
        const bool earned = std::any_of(h.earned.begin(), h.earned.end(), [&](const auto& e) {
            const Honors::Achievement* a = Honors::achievement(e.first);
            // Titles are read as UTF-8 because they contain umlauts, as in "Draufgänger"; compared
            // as Latin-1 like the emblem ids, such a title would never match.
            return a && *title == QString::fromUtf8(a->title);
        });
        if (!earned)
            return refuse(403, "Diesen Titel hast du noch nicht freigeschaltet.");
    }
    if (title || _honors.count(account_id))
        _honors[account_id].title = title;
    return std::nullopt;
}

} // namespace standin
