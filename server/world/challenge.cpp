// The weekly challenge of a running universe: whoever gains the most ranked
// points in the week wins its prize, paid to the home world at the week's
// end. Weeks run from the server's start, seven days of server time each;
// the season's end closes the challenge, and a week it cuts short pays
// nobody, since nothing can be done with a prize once the season is over.

#include "world/world.h"

#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace standin {

namespace {

constexpr Millis WEEK = 7 * DAY;
const Resources PRIZE{20000, 12000, 6000};

QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

} // namespace

double World::challenge_value(const Player& p) const
{
    const Challenge& c = events_of(p.universe_id).challenge;
    auto base = c.base.find(p.id);
    // A governor who joined during the week gained all the points they have.
    return p.points - (base == c.base.end() ? 0.0 : base->second);
}

std::vector<const Player*> World::challenge_standings(int universe_id) const
{
    std::vector<const Player*> out;
    for (const auto& [id, p] : _players)
        if (p.universe_id == universe_id)
            out.push_back(&p);
    // Most gained first; of equal gains the one who settled first.
    std::stable_sort(out.begin(), out.end(), [this](const Player* a, const Player* b) {
        return challenge_value(*a) > challenge_value(*b);
    });
    return out;
}

void World::_start_challenge_week(Universe& u, Millis starts)
{
    Challenge& c = _events[u.id].challenge;
    c.open = true;
    c.name = QStringLiteral("Aufsteiger der Woche");
    c.description = QStringLiteral("Wer in dieser Woche die meisten Punkte dazugewinnt, holt die Siegprämie. "
                                   "Es zählen die Punkte der Rangliste.");
    c.unit = QStringLiteral("Punkte");
    c.prize = PRIZE;
    c.starts = starts;
    c.ends = starts + WEEK;
    c.base.clear();
    for (const auto& [id, p] : _players)
        if (p.universe_id == u.id)
            c.base[id] = p.points;
}

void World::_end_challenge_week(Universe& u)
{
    Challenge& c = _events[u.id].challenge;
    if (ended(u)) {
        c.open = false;
        return;
    }
    // The week's values from the points now, not from the last minute's ranking.
    refresh_ranking();
    const std::vector<const Player*> standings = challenge_standings(u.id);
    const Player* winner = nullptr;
    if (!standings.empty() && challenge_value(*standings.front()) > 0 && !standings.front()->planets.empty())
        winner = standings.front();
    ChallengeResult result{c.name, std::nullopt, 0};
    if (winner) {
        result.winner = winner->name;
        result.value = std::round(challenge_value(*winner));
        Planet& home = _planets.at(winner->planets.front());
        settle(home);
        home.stock += c.prize;
        add_chronicle(u, QStringLiteral("challenge"),
                      QStringLiteral("%1 hat die Wochen-Herausforderung „%2“ mit %3 %4 gewonnen.")
                          .arg(winner->name, c.name, whole(result.value), c.unit));
        notify(winner->id, QStringLiteral("system"), QStringLiteral("Wochen-Herausforderung gewonnen!"),
               QStringLiteral("Mit %1 %2 hast du „%3“ gewonnen. Die Siegprämie ging an %4.")
                   .arg(whole(result.value), c.unit, c.name, home.name),
               Json{{"reward", c.prize.to_json()}});
    }
    _start_challenge_week(u, c.ends);
    c.last = result;
}

} // namespace standin
