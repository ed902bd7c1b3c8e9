// Expedition decisions: an expedition stops and waits for its governor. When
// nobody chooses before the deadline, the first option applies; a fleet that
// waited for it loads the reward and flies home.

#include "world/world.h"

#include "world/fleet_rules.h"
#include "world/world_internal.h"

namespace standin {

namespace {

struct DecisionText {
    const char* title;
    const char* text;
    std::vector<DecisionOption> options;
};

DecisionOption option(const char* id, const char* label, bool risky, const char* hint, Resources reward)
{
    return {QString::fromLatin1(id), QString::fromUtf8(label), risky, QString::fromUtf8(hint), reward};
}

const std::vector<DecisionText>& situations()
{
    static const std::vector<DecisionText> list = {
        {"Notsignal im Nebel",
         "Deine Expedition empfängt aus einem Nebel ein schwaches Notsignal. Die Sensoren zeigen ein treibendes "
         "Wrack – und Schatten, die sich darum bewegen.",
         {option("course", "Kurs halten", false, "Die Flotte fliegt weiter und sammelt unterwegs etwas Erz und Silizium ein.",
                 {2500, 1000, 0}),
          option("signal", "Dem Signal folgen", true, "Reiche Beute im Wrack – oder ein Hinterhalt.",
                 {9000, 6000, 2000})}},
        {"Uralte Ruinen",
         "Auf einem Mond am Rand des Systems hat die Expedition uralte Ruinen entdeckt. Die Mannschaft drängt "
         "darauf, sie zu erkunden.",
         {option("orbit", "Aus dem Orbit vermessen", false, "Die Messdaten bringen etwas Silizium ein.",
                 {0, 2500, 500}),
          option("land", "Landetrupp absetzen", true, "Fremde Technik – oder ein Trupp, der nicht zurückkehrt.",
                 {4000, 8000, 4000})}},
    };
    return list;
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
    d.options = what.options;
    player.decisions.push_back(d);
    return player.decisions.back();
}

void World::_decision_expires(Player& player, Decision& decision)
{
    const DecisionOption& first = decision.options.front();
    decision.choice = first.id;
    Fleet* waiting = decision.fleet_id ? fleet(*decision.fleet_id) : nullptr;
    Resources gained; // what reached the governor
    QString where;
    if (waiting && waiting->status == FleetStatus::Holding) {
        // The fleet loads what fits and flies home with it.
        const double room = FleetRules::cargo_capacity(waiting->ships) - waiting->cargo.total();
        gained = first.reward.fitted(room);
        waiting->cargo += gained;
        _fly_home(*waiting);
        _push(player.id, Json{{"type", "fleet"}, {"planetId", waiting->origin_planet}});
        where = QStringLiteral("Die Flotte hat geladen, was Platz hatte, und fliegt nach Hause.");
    } else if (!player.planets.empty()) {
        Planet& home = _planets.at(player.planets.front());
        settle(home);
        home.stock += first.reward;
        gained = first.reward;
        where = QStringLiteral("Der Fund ging an %1.").arg(home.name);
    }
    add_chronicle(_universes.at(player.universe_id), QStringLiteral("expedition"),
                  QStringLiteral("Die Expedition von %1 wartete vergeblich auf Befehle – es galt „%2“.")
                      .arg(player.name, first.label));
    notify(player.id, QStringLiteral("expedition"), QStringLiteral("Frist abgelaufen: „%1“").arg(first.label),
           QStringLiteral("„%1“ blieb ohne Befehl, es galt „%2“. %3").arg(decision.title, first.label, where).trimmed(),
           Json{{"reward", gained.to_json()}});
}

} // namespace standin
