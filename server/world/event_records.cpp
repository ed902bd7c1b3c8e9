/*
 * Turns the world's records of events and bounties into JSON answers for one viewing governor.
 * events() gathers three independent parts: the armada, either still flying or as it last struck,
 * the week's challenge, and the anomalies still active. bounties() folds single stakes into one
 * record per wanted head. The viewer is compared by id to set the "me", "mine" and "isMe" values,
 * so two governors get different answers from the same state. The world is read through const
 * references and nothing is kept between calls.
 */
#include "world/event_records.h"

#include "time_text.h"
#include "world/bounty_rules.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace EventRecords {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

Json stamp(Millis t) { return TimeText::iso_std(t); }

// The armada is beaten when the combined defence is at least its strength
// (armada.cpp), that is when the defenders destroy all of it.
constexpr double GOAL_SHARE = 1.0;
constexpr size_t LEADERBOARD = 10;

// The defenders are asked of the world at each call, so the list can still change before the
// armada arrives. The zeros for destroyed ships keep the keys in step with those of a strike that
// has happened.
Json armada_on_its_way(const World& world, const Universe& u, const Player& viewer)
{
    const std::vector<ArmadaDefender> defenders = world.armada_defenders(u.id);
    const double sent = World::armada_value(u.armada->strength);
    bool targeted = false;
    Json list = Json::array();
    for (const ArmadaDefender& d : defenders) {
        targeted = targeted || d.player_id == viewer.id;
        list.push_back(Json{{"name", s(d.name)}, {"destroyed", 0}, {"me", d.player_id == viewer.id}});
    }
    // The strength is split evenly, whatever each defender's own defence: 90000 sent against 4
    // defenders gives 22500 each. The floor of 1 keeps the division defined when nobody is
    // targeted.
    const double share_each = std::round(sent / double(std::max<size_t>(1, defenders.size())));
    return Json{{"status", "announced"},
                {"arriveAt", stamp(u.armada->arrives)},
                {"targets", defenders.size()},
                {"sentValue", sent},
                {"destroyedValue", 0},
                {"goalShare", GOAL_SHARE},
                {"mine", targeted ? Json{{"sent", share_each}} : Json(nullptr)},
                {"defenders", list}};
}

// Works from the defenders stored with the strike, not from the present governors, so later
// changes in the universe don't alter the report.
Json armada_that_struck(const ArmadaStrike& strike, const Player& viewer)
{
    const double sent = World::armada_value(strike.armada.strength);
    double destroyed = 0;
    bool targeted = false;
    Json list = Json::array();
    for (const ArmadaDefender& d : strike.defenders) {
        // The combined total is summed here from the defenders' shares; 3000 and 4500 destroyed
        // give a "destroyedValue" of 7500. The outcome is shared too: every defender gets the same
        // "won" or "lost", however much each one destroyed.
        destroyed += d.destroyed;
        targeted = targeted || d.player_id == viewer.id;
        list.push_back(Json{{"name", s(d.name)},
                            {"destroyed", d.destroyed},
                            {"me", d.player_id == viewer.id},
                            {"outcome", strike.beaten ? "won" : "lost"}});
    }
    // Stays null for a viewer who was not among the defenders. A defender gets the even share of
    // the strength, and the reward is added only if the armada was beaten.
    Json mine = nullptr;
    if (targeted) {
        mine = Json{{"sent", std::round(sent / double(std::max<size_t>(1, strike.defenders.size())))}};
        if (strike.beaten)
            mine["reward"] = strike.armada.reward.to_json();
    }
    return Json{{"status", "struck"},
                {"arriveAt", stamp(strike.armada.arrives)},
                {"targets", strike.defenders.size()},
                {"sentValue", sent},
                {"destroyedValue", destroyed},
                {"goalShare", GOAL_SHARE},
                {"success", strike.beaten},
                {"mine", mine},
                {"defenders", list}};
}

Json challenge_record(const World& world, const Universe& u, const Challenge& c, const Player& viewer)
{
    Json board = Json::array();
    // Leaving the loop at the first value that isn't positive relies on the standings coming with
    // the highest gain first. Values are rounded before that test, so a gain of 0.4 counts as 0
    // and ends the board. The rank is the board's size before the entry is added, plus one, so
    // equal values still get different ranks.
    for (const Player* p : world.challenge_standings(viewer.universe_id)) {
        const double value = std::round(world.challenge_value(*p));
        if (board.size() >= LEADERBOARD || value <= 0)
            break;
        board.push_back(
            Json{{"rank", board.size() + 1}, {"name", s(p->name)}, {"value", value}, {"me", p->id == viewer.id}});
    }
    // Null as long as no result is recorded; a recorded week without a winner is still sent, with
    // a null "winner".
    Json last = nullptr;
    if (c.last)
        last = Json{{"name", s(c.last->name)},
                    {"winner", c.last->winner ? Json(s(*c.last->winner)) : Json(nullptr)},
                    {"value", c.last->value},
                    {"unit", s(c.unit)}};
    return Json{{"name", s(c.name)},
                {"description", s(c.description)},
                {"endsAt", stamp(challenge_end(c, u))},
                {"reward", c.prize.to_json()},
                {"unit", s(c.unit)},
                {"leaderboard", board},
                {"mine", std::round(world.challenge_value(viewer))},
                {"last", last}};
}

Json anomalies_record(const World& world, int universe_id)
{
    std::vector<const Anomaly*> active;
    // The loop must bind by reference: an anomaly counts as active if the world's lookup at its
    // position returns this very record, compared by address. A copy would never match. The
    // collected pointers stay good because nothing changes the world while the answer is built.
    for (const Anomaly& a : world.events_of(universe_id).anomalies)
        if (world.anomaly_at(universe_id, a.at) == &a)
            active.push_back(&a);
    // The one that dies out first comes first.
    std::sort(active.begin(), active.end(), [](const Anomaly* a, const Anomaly* b) { return a->expires < b->expires; });
    Json list = Json::array();
    for (const Anomaly* a : active) {
        // The share of its lifetime still left, to three decimals. One that appeared at 0 and
        // expires at 10000 has a share of 0.25 at 7500. A lifetime of at least 1 ms avoids a
        // division by zero, and the clamp holds the share between 0 and 1 when the clock is
        // outside the lifetime.
        const double life = double(std::max<Millis>(1, a->expires - a->appears));
        const double left = std::clamp(double(a->expires - world.now()) / life, 0.0, 1.0);
        list.push_back(Json{{"coords", s(a->at.text())},
                            {"sector", a->at.sector},
                            {"system", a->at.system},
                            {"position", a->at.position},
                            {"expiresAt", stamp(a->expires)},
                            {"content", a->content.to_json()},
                            {"share", std::round(left * 1000.0) / 1000.0}});
    }
    return list;
}

} // namespace

// The viewer's universe must exist, since the lookup is dereferenced unchecked. An armada on its
// way takes precedence over the last strike, and "armada" is null when there is neither.
Json events(const World& world, const Player& viewer)
{
    const Universe& u = *world.universe(viewer.universe_id);
    const UniverseEvents& ev = world.events_of(u.id);
    Json armada = nullptr;
    if (u.armada)
        armada = armada_on_its_way(world, u, viewer);
    else if (ev.last_armada)
        armada = armada_that_struck(*ev.last_armada, viewer);
    return Json{{"armada", armada},
                {"challenge", challenge_record(world, u, ev.challenge, viewer)},
                {"anomalies", anomalies_record(world, u.id)}};
}

Json bounties(const World& world, const Player& viewer)
{
    // The running sums for one head while the stakes are read.
    struct Wanted {
        const Player* target = nullptr;
        std::vector<QString> sponsors;
        double total = 0;
        Millis expires = 0;
    };
    std::vector<Wanted> wanted; // in the order of the first stake on each head
    for (const Bounty& b : world.events_of(viewer.universe_id).bounties) {
        const Player* target = world.player(b.target_id);
        const Player* sponsor = world.player(b.sponsor_id);
        // A stake whose target or sponsor can't be found adds nothing to the total, the sponsors
        // or the expiry.
        if (!target || !sponsor)
            continue;
        auto it = std::find_if(wanted.begin(), wanted.end(), [&](const Wanted& w) { return w.target == target; });
        // insert returns an iterator to the new entry, so it stays usable even when the vector has
        // to move its storage.
        if (it == wanted.end())
            it = wanted.insert(wanted.end(), Wanted{target, {}, 0, 0});
        // A sponsor's name is listed once, yet each of their stakes counts. Stakes of 5000 and
        // 3000 from one governor and 2000 from another give two names and a total of 10000.
        if (std::find(it->sponsors.begin(), it->sponsors.end(), sponsor->name) == it->sponsors.end())
            it->sponsors.push_back(sponsor->name);
        it->total += b.stake.total();
        it->expires = std::max(it->expires, b.expires); // the head stays wanted until the last stake runs out
    }
    // Sorts by the unrounded totals; being stable, it leaves heads with equal totals in the order
    // they were first staked on.
    std::stable_sort(wanted.begin(), wanted.end(), [](const Wanted& a, const Wanted& b) { return a.total > b.total; });
    Json list = Json::array();
    for (const Wanted& w : wanted) {
        Json sponsors = Json::array();
        for (const QString& name : w.sponsors)
            sponsors.push_back(s(name));
        list.push_back(Json{{"target", s(w.target->name)},
                            {"isMe", w.target->id == viewer.id},
                            {"points", std::round(w.target->points)},
                            {"sponsors", sponsors},
                            {"total", std::round(w.total)},
                            {"expiresAt", stamp(w.expires)}});
    }
    return Json{{"bounties", list},
                {"claimShare", BountyRules::CLAIM_SHARE},
                {"minTotal", BountyRules::MIN_TOTAL},
                {"days", BountyRules::DAYS}};
}

// Gives the three amounts as flat, unrounded fields beside the expiry. Whether the anomaly is
// still active is not checked here.
Json anomaly_slot(const Anomaly& a)
{
    return Json{{"ore", a.content.ore},
                {"silicon", a.content.silicon},
                {"helium", a.content.helium},
                {"expiresAt", stamp(a.expires)}};
}

} // namespace EventRecords

} // namespace standin
