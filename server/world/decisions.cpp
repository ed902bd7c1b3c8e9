// Expedition decisions: an expedition stops and waits for its governor. The
// governor chooses one of the options: a safe one pays its reward, a risky one
// pays a bigger one or costs ships, as the world's draw falls. When nobody
// chooses before the deadline, the first option applies. A fleet that waited
// takes the outcome home.

#include "world/world.h"

#include "world/fleet_rules.h"
#include "world/world_internal.h"

#include <algorithm>
#include <utility>

namespace standin {

namespace {

struct Choice {
    DecisionOption option;
    const char* gained; // the outcome's title when it pays off
    const char* lost;   // the title when a risky option goes wrong; null for a safe one
};

struct DecisionText {
    const char* title;
    const char* text;
    std::vector<Choice> choices;
};

Choice choice(const char* id, const char* label, bool risky, const char* hint, Resources reward, const char* gained,
              const char* lost = nullptr)
{
    return {{QString::fromLatin1(id), QString::fromUtf8(label), risky, QString::fromUtf8(hint), reward}, gained, lost};
}

const std::vector<DecisionText>& situations()
{
    static const std::vector<DecisionText> list = {
        {"Notsignal im Nebel",
         "Deine Expedition empfängt aus einem Nebel ein schwaches Notsignal. Die Sensoren zeigen ein treibendes "
         "Wrack – und Schatten, die sich darum bewegen.",
         {choice("course", "Kurs halten", false,
                 "Die Flotte fliegt weiter und sammelt unterwegs etwas Erz und Silizium ein.", {2500, 1000, 0},
                 "Unterwegs Erz und Silizium eingesammelt"),
          choice("signal", "Dem Signal folgen", true, "Reiche Beute im Wrack – oder ein Hinterhalt.",
                 {9000, 6000, 2000}, "Reiche Beute im Wrack", "Hinterhalt am Wrack")}},
        {"Uralte Ruinen",
         "Auf einem Mond am Rand des Systems hat die Expedition uralte Ruinen entdeckt. Die Mannschaft drängt "
         "darauf, sie zu erkunden.",
         {choice("orbit", "Aus dem Orbit vermessen", false, "Die Messdaten bringen etwas Silizium ein.",
                 {0, 2500, 500}, "Die Vermessung brachte Silizium"),
          choice("land", "Landetrupp absetzen", true, "Fremde Technik – oder ein Trupp, der nicht zurückkehrt.",
                 {4000, 8000, 4000}, "Fremde Technik geborgen", "Der Landetrupp kehrt nicht zurück")}},
    };
    return list;
}

// The titles of an option's two outcomes; a plain pair for an option no
// situation lists.
std::pair<QString, QString> outcome_titles(const DecisionOption& option)
{
    for (const DecisionText& s : situations())
        for (const Choice& c : s.choices)
            if (c.option.id == option.id)
                return {QString::fromUtf8(c.gained), QString::fromUtf8(c.lost ? c.lost : c.gained)};
    return {QStringLiteral("„%1“ hat sich gelohnt").arg(option.label),
            QStringLiteral("„%1“ ging schief").arg(option.label)};
}

// A third of every type; a small fleet loses one ship at least.
int64_t lose_a_third(Ships& ships)
{
    int64_t lost = 0;
    for (auto& [type, count] : ships) {
        lost += count / 3;
        count -= count / 3;
    }
    if (lost == 0 && !ships.empty()) {
        --ships.begin()->second;
        lost = 1;
    }
    std::erase_if(ships, [](const auto& e) { return e.second <= 0; });
    return lost;
}

} // namespace

Decision& World::add_decision(Player& player, double seconds)
{
    const int id = _next_decision++;
    const DecisionText& what = situations()[size_t(id - 1) % situations().size()];
    Decision d;
    d.id = id;
    d.title = QString::fromUtf8(what.title);
    d.text = QString::fromUtf8(what.text);
    d.deadline = _now + to_millis(std::max(1.0, seconds));
    for (const Choice& c : what.choices)
        d.options.push_back(c.option);
    player.decisions.push_back(d);
    return player.decisions.back();
}

Outcome World::decide(Player& player, int decision_id, const QString& choice, DecisionOutcome* outcome)
{
    const auto found = std::find_if(player.decisions.begin(), player.decisions.end(),
                                    [decision_id](const Decision& d) { return d.id == decision_id; });
    if (found == player.decisions.end())
        return refuse(404, "Diese Entscheidung gibt es nicht.");
    Decision& decision = *found;
    if (!decision.open())
        return refuse(409, "Diese Entscheidung ist bereits gefallen.");
    // The clock applies the first option at the deadline; a choice after it
    // would decide a second time.
    if (decision.deadline <= _now)
        return refuse(409, "Die Frist für diese Entscheidung ist abgelaufen.");
    if (ended(_universes.at(player.universe_id)))
        return refuse(409, "Diese Saison ist vorbei. Es sind keine Aufträge mehr möglich.");
    const auto taken = std::find_if(decision.options.begin(), decision.options.end(),
                                    [&choice](const DecisionOption& o) { return o.id == choice; });
    if (taken == decision.options.end())
        return refuse(400, "Diese Möglichkeit gibt es bei dieser Entscheidung nicht.");

    decision.choice = taken->id;
    const auto [gain_title, loss_title] = outcome_titles(*taken);
    DecisionOutcome result;
    result.gain = !taken->risky || _rng() % 2 == 0;
    result.title = result.gain ? gain_title : loss_title;
    QString where;
    Fleet* waiting = decision.fleet_id ? fleet(*decision.fleet_id) : nullptr;
    if (waiting && (waiting->status != FleetStatus::Holding || waiting->player_id != player.id))
        waiting = nullptr;
    if (result.gain) {
        result.reward = _decision_reward(player, decision, taken->reward, &where);
    } else if (waiting) {
        result.ships_lost = lose_a_third(waiting->ships);
        const int origin = waiting->origin_planet;
        if (waiting->ships.empty()) {
            _fleets.erase(waiting->id);
            where = QStringLiteral("Keines der Schiffe kehrt zurück.");
        } else {
            _fly_home(*waiting);
            where = result.ships_lost == 1
                        ? QStringLiteral("Ein Schiff ging verloren, der Rest fliegt nach Hause.")
                        : QStringLiteral("%1 Schiffe gingen verloren, der Rest fliegt nach Hause.").arg(result.ships_lost);
        }
        _push(player.id, Json{{"type", "fleet"}, {"planetId", origin}});
    } else {
        where = QStringLiteral("Die Expedition kehrt mit leeren Händen zurück.");
    }
    notify(player.id, QStringLiteral("expedition"), result.title,
           QStringLiteral("„%1“: Du hast „%2“ gewählt. %3").arg(decision.title, taken->label, where).trimmed(),
           result.gain ? Json{{"reward", result.reward.to_json()}} : Json::object());
    if (outcome)
        *outcome = result;
    return std::nullopt;
}

Resources World::_decision_reward(Player& player, const Decision& decision, const Resources& reward, QString* where)
{
    Fleet* waiting = decision.fleet_id ? fleet(*decision.fleet_id) : nullptr;
    if (waiting && waiting->status == FleetStatus::Holding && waiting->player_id == player.id) {
        // The fleet loads what fits and flies home with it.
        const double room = FleetRules::cargo_capacity(waiting->ships) - waiting->cargo.total();
        const Resources gained = reward.fitted(room);
        waiting->cargo += gained;
        _fly_home(*waiting);
        _push(player.id, Json{{"type", "fleet"}, {"planetId", waiting->origin_planet}});
        *where = QStringLiteral("Die Flotte hat geladen, was Platz hatte, und fliegt nach Hause.");
        return gained;
    }
    if (player.planets.empty())
        return {};
    Planet& home = _planets.at(player.planets.front());
    settle(home);
    home.stock += reward;
    *where = QStringLiteral("Der Fund ging an %1.").arg(home.name);
    return reward;
}

void World::_decision_expires(Player& player, Decision& decision)
{
    const DecisionOption& first = decision.options.front();
    decision.choice = first.id;
    QString where;
    const Resources gained = _decision_reward(player, decision, first.reward, &where);
    add_chronicle(_universes.at(player.universe_id), QStringLiteral("expedition"),
                  QStringLiteral("Die Expedition von %1 wartete vergeblich auf Befehle – es galt „%2“.")
                      .arg(player.name, first.label));
    notify(player.id, QStringLiteral("expedition"), QStringLiteral("Frist abgelaufen: „%1“").arg(first.label),
           QStringLiteral("„%1“ blieb ohne Befehl, es galt „%2“. %3").arg(decision.title, first.label, where).trimmed(),
           Json{{"reward", gained.to_json()}});
}

} // namespace standin
