/*
 * Builds the buildings screen from the game state: a header, the construction queue with its
 * cancel button, a link to the tech tree and one card per building, grouped by a fixed table.
 * build() reads the planet, queue and queue limit first, since the parts after it depend on them.
 * The queue section redirects `target` to its own panel and sets it back before the cards are
 * added. Upgrades and cancellations go out through Game::act with a path made from the planet id;
 * nothing here changes the state itself.
 */
#include "screens/economy/buildings.h"

#include "base/tr.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/economy/queue_end_line.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const QColor QUEUE_FILL = Ui::rgba(0.06, 0.12, 0.26, 0.85);
const QString STATION_TITLE = QStringLiteral("Orbitalstation");
constexpr size_t MAX_QUEUE_ROWS = 20;

// The type id is part of the translation key: "oreMine" is looked up as "B_oreMine".
QString building_name(const QString& type) { return tr_key(QStringLiteral("B_") + type); }

// "Ausbauen auf" while nothing of the building is queued (the next level is
// the one above the current), "Einreihen" once further levels are.
QString action_text(const PlanetState::Item& item)
{
    // The limit is tested first because level + 1 would overflow at the largest value. At level 4,
    // a next level of 5 reads "Ausbauen auf 5"; a next level of 7 means 5 and 6 are queued and
    // reads "Einreihen: Stufe 7".
    const bool nothing_queued =
        item.level < std::numeric_limits<int64_t>::max() && item.next_level == item.level + 1;
    return nothing_queued ? QStringLiteral("Ausbauen auf %1").arg(item.next_level)
                          : QStringLiteral("Einreihen: Stufe %1").arg(item.next_level);
}

} // namespace

const std::vector<Buildings::Group>& Buildings::GROUPS()
{
    // Both groups and types appear on screen in this order. _build_groups() walks this table and
    // not the record, so a building type missing here gets no card even when the server sends it.
    static const std::vector<Group> groups = {
        {STATION_TITLE, {QStringLiteral("sensorPhalanx"), QStringLiteral("jumpGate")}},
        {QStringLiteral("Rohstoffe & Energie"),
         {QStringLiteral("oreMine"), QStringLiteral("siliconMine"), QStringLiteral("heliumExtractor"),
          QStringLiteral("solarPlant"), QStringLiteral("fusionReactor")}},
        {QStringLiteral("Lager"),
         {QStringLiteral("oreStorage"), QStringLiteral("siliconStorage"), QStringLiteral("heliumStorage")}},
        {QStringLiteral("Einrichtungen"),
         {QStringLiteral("commandCenter"), QStringLiteral("researchLab"), QStringLiteral("shipyard"),
          QStringLiteral("bunker")}},
    };
    return groups;
}

Buildings::Buildings(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("buildings"));
}

QString Buildings::upgrade_path(int64_t planet_id, const QString& type)
{
    // The id is filled in before the type, so a percent sign in the type could not be taken for a
    // placeholder.
    return QStringLiteral("/api/planets/%1/buildings/%2/upgrade").arg(planet_id).arg(type);
}

QString Buildings::cancel_path(int64_t planet_id)
{
    return QStringLiteral("/api/planets/%1/buildings/cancel").arg(planet_id);
}

void Buildings::build()
{
    const Json& state = Game::instance().state;
    _planet_id = PlanetState::planet(state).id;
    const std::vector<PlanetState::BuildJob> queue = PlanetState::build_queue(state);
    // Written by each build despite its constant-like name. It must be set before the header shows
    // it and before `block` is worked out below.
    MAX_QUEUE = PlanetState::build_queue_max(state);

    header(QStringLiteral("Gebäude"),
           QStringLiteral("Bauliste %1/%2 · Kommandozentrale Stufe %3 verkürzt die Bauzeit")
               .arg(qsizetype(queue.size()))
               .arg(MAX_QUEUE)
               .arg(PlanetState::level(state, "commandCenter")));

    _build_queue(queue);

    Ui::Button* tree = Ui::button(QStringLiteral("Technikbaum ansehen"), QStringLiteral("secondary"), 58);
    tree->setObjectName(QStringLiteral("techtree_button"));
    connect(tree, &QAbstractButton::clicked, this, [] { Game::instance().goto_(QStringLiteral("techtree")); });
    add(tree);

    // A full queue or a player on vacation blocks all cards alike: with a limit of 5, the fifth
    // queued job sets this. The cards are still built and receive the flag.
    const bool block = int64_t(queue.size()) >= MAX_QUEUE || PlanetState::player(state).on_vacation;
    _build_groups(state, block);
}

void Buildings::_build_queue(const std::vector<PlanetState::BuildJob>& queue)
{
    // With nothing queued there is no panel and no cancel button, and `target` is left untouched.
    if (queue.empty())
        return;
    QWidget* panel = list_panel(QUEUE_FILL, 12);
    panel->setObjectName(QStringLiteral("queue_panel"));
    // From here on add() fills the panel, until `target` is set back to `col` at the end. An early
    // return in between would leave the following parts of the screen inside the panel.
    target = panel;
    // A queue longer than any planet's limit is shown up to a screenful.
    const size_t shown = std::min(queue.size(), MAX_QUEUE_ROWS);
    for (size_t i = 0; i < shown; ++i) {
        const PlanetState::BuildJob& job = queue[i];
        const Cards::Progress row =
            Cards::progress_row(job.building,
                                QStringLiteral("%1 » Stufe %2").arg(building_name(job.building), QString::number(job.level)),
                                job.starts.text, job.finishes.text);
        add(row->root);
        progress_refs.push_back(row);
    }
    // 23 jobs give 20 rows and "+3 weitere".
    if (queue.size() > shown)
        add(Ui::label(QStringLiteral("+%1 weitere").arg(qsizetype(queue.size() - shown)), 20, Ui::MUTED));
    std::vector<double> finishes;
    // Takes in the whole queue, not just the rows shown, so the end line also accounts for jobs
    // behind "weitere".
    for (const PlanetState::BuildJob& job : queue)
        finishes.push_back(job.finishes.at);
    QueueEndLine::add(*this, QStringLiteral("Bauliste"), finishes);
    Ui::Button* cancel =
        Ui::button(QStringLiteral("Letzten Auftrag abbrechen (volle Erstattung)"), QStringLiteral("ghost"), 56);
    cancel->setObjectName(QStringLiteral("cancel_button"));
    cancel->set_font_size(20);
    connect(cancel, &QAbstractButton::clicked, this, &Buildings::_confirm_cancel);
    add(cancel);
    target = col;
}

void Buildings::_build_groups(const Json& state, bool block)
{
    // The first record of each type, in the order received.
    QHash<QString, const Json*> records;
    // The hash holds pointers into `state`, not copies, so the state must stay unchanged while the
    // cards are built. Entries that are no objects or have no type are skipped, and a repeated
    // type keeps its first record.
    for (const Json& entry : json::arr(state, "buildings")) {
        const QString type = json::str(entry, "type");
        if (entry.is_object() && !type.isEmpty() && !records.contains(type))
            records.insert(type, &entry);
    }
    const bool has_station = PlanetState::station(state).has_value();
    // A local copy for the buttons' callbacks: each card orders for the planet it was built for,
    // even if the member changes later.
    const int64_t planet_id = _planet_id;

    for (const Group& group : GROUPS()) {
        if (group.title == STATION_TITLE && !has_station)
            continue;
        // Collected before anything is added, so a group without a single record leaves neither a
        // heading nor an empty grid. A type the record lacks yields a null pointer and is passed
        // over.
        std::vector<std::pair<QString, const Json*>> present;
        for (const QString& type : group.types)
            if (const Json* record = records.value(type))
                present.emplace_back(type, record);
        if (present.empty())
            continue;

        add(Cards::section(group.title));
        QWidget* cards = grid(520.0);
        // The order's path carries the table's own type id, never the record's text.
        for (const auto& entry : present) {
            const QString type = entry.first;
            const Json& record = *entry.second;
            const PlanetState::Item item = PlanetState::Item::from(record);
            // Can be null, hence the test before its size policy is set.
            QWidget* effect = Cards::effect_row(item.effect, item.next_level, type);
            // A card stretched to the height of its grid row keeps its effect
            // row at its own height.
            if (effect)
                effect->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
            // The callback captures the id and type by value and no reference to the record, which
            // it may outlive. Only the type is sent, not the level printed on the button.
            const Cards::Card card = Cards::item_card(
                type, building_name(type), QStringLiteral("Stufe %1").arg(item.level),
                tr_key(QStringLiteral("DESC_B_") + type), record, action_text(item),
                [planet_id, type] { Game::instance().act(upgrade_path(planet_id, type)); },
                effect);
            card->panel->setObjectName(QStringLiteral("building_") + type);
            card->cost = item.cost;
            card->block = block;
            // Cost and block flag are set on each card, but only one with a button is registered
            // in cost_refs and refreshed right away.
            if (card->button) {
                cost_refs.push_back(card);
                Cards::refresh_cost(card, item.cost, block);
            }
            grid_add(cards, card->panel);
        }
    }
}

void Buildings::_confirm_cancel()
{
    // Copied when the question opens, so a "yes" applies to the planet shown then, even if a
    // rebuild has since changed the member.
    const int64_t planet_id = _planet_id;
    Overlay::instance().confirm(
        QStringLiteral("Den zuletzt eingereihten Bauauftrag abbrechen? Du bekommst alle Rohstoffe zurück."),
        QStringLiteral("Abbrechen bestätigen"), QStringLiteral("danger"), this, [planet_id](bool yes) {
            if (yes)
                Game::instance().act(cancel_path(planet_id), Json::object(), QStringLiteral("Auftrag abgebrochen"));
        });
}
