/*
 * Builds the research screen in one pass from the game's state: heading, tree button, queue, a
 * hint when the planet has no lab, then the cards. build() stores the planet's id before the rest,
 * because the queue rows, the cards and the cancel button read it. Rows and cards are handed to
 * the base class through progress_refs and cost_refs. Orders are sent from click handlers that
 * hold copied ids, so they need no state record later.
 */
#include "screens/economy/research.h"

#include "base/tr.h"
#include "game/game.h"
#include "screens/economy/queue_end_line.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QHash>

#include <algorithm>

namespace {

const QColor QUEUE_FILL = Ui::rgba(0.14, 0.07, 0.28, 0.85);
const QColor NO_LAB_FILL = Ui::rgba(0.20, 0.15, 0.02, 0.80);
// A queue longer than any limit is shown up to a screenful.
constexpr size_t MAX_QUEUE_ROWS = 20;

QString research_name(const QString& type) { return tr_key(QStringLiteral("R_") + type); }

} // namespace

// The table fixes the order of headings and cards and is built once, on the first call. It is also
// the filter: a type the state holds but no group names gets no card.
const std::vector<Research::Group>& Research::GROUPS()
{
    static const std::vector<Group> groups = {
        {QStringLiteral("Grundlagen"),
         {QStringLiteral("energyTech"), QStringLiteral("laserTech"), QStringLiteral("ionTech"),
          QStringLiteral("plasmaTech")}},
        {QStringLiteral("Antriebe"),
         {QStringLiteral("combustionDrive"), QStringLiteral("impulseDrive"), QStringLiteral("hyperDrive")}},
        {QStringLiteral("Kampf"), {QStringLiteral("weaponsTech"), QStringLiteral("shieldTech"), QStringLiteral("armorTech")}},
        {QStringLiteral("Weitere"),
         {QStringLiteral("espionageTech"), QStringLiteral("computerTech"), QStringLiteral("astrophysics")}},
    };
    return groups;
}

Research::Research(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("research"));
}

// The number goes in first, then the type fills the second placeholder: planet 7 with laserTech
// gives a path ending in 7/research/laserTech.
QString Research::start_path(int64_t planet_id, const QString& type)
{
    return QStringLiteral("/api/planets/%1/research/%2").arg(planet_id).arg(type);
}

QString Research::cancel_path(int64_t planet_id)
{
    return QStringLiteral("/api/planets/%1/research-cancel").arg(planet_id);
}

// Empty when the job names no planet (0) or runs on the one shown. With 12 as the job's planet and
// 7 shown, the line names planet 12, or speaks of another planet when its info has no name.
QString Research::lab_line(int64_t job_planet, int64_t shown_planet)
{
    if (job_planet == 0 || job_planet == shown_planet)
        return {};
    const QString name = json::str(Game::instance().planet_info(job_planet), "name");
    return QStringLiteral("   im Labor von %1").arg(name.isEmpty() ? QStringLiteral("einem anderen Planeten") : name);
}

void Research::build()
{
    const Json& state = Game::instance().state;
    _planet_id = PlanetState::planet(state).id;
    const std::vector<PlanetState::ResearchJob> queue = PlanetState::research_queue(state);
    const int64_t limit = PlanetState::research_queue_max(state);
    const int64_t lab = PlanetState::level(state, "researchLab");

    header(QStringLiteral("Forschung"),
           QStringLiteral("Labor hier: Stufe %1 · Forschung gilt für alle deine Planeten").arg(lab));

    Ui::Button* tree = Ui::button(QStringLiteral("Technikbaum ansehen"), QStringLiteral("secondary"), 58);
    tree->setObjectName(QStringLiteral("techtree_button"));
    connect(tree, &QAbstractButton::clicked, this, [] { Game::instance().goto_(QStringLiteral("techtree")); });
    add(tree);

    _build_queue(queue, limit);

    // A planet without a lab still gets the cards below, since the levels they show belong to the
    // player.
    if (lab <= 0) {
        const QString text =
            QStringLiteral("Auf diesem Planeten steht noch kein Forschungslabor. Baue eins unter „Bauen“.");
        kept(QStringLiteral("no_lab"), Json(text.toStdString()), [text] {
            Ui::Panel* panel = Ui::panel(NO_LAB_FILL);
            panel->setObjectName(QStringLiteral("no_lab_panel"));
            panel->setLayout(Ui::vbox(0));
            panel->layout()->addWidget(Ui::label(text, 20, Ui::WARN, Qt::AlignLeft, true));
            return panel;
        });
    }

    // A full queue or vacation mode blocks the cards but does not hide them. With a limit of 2,
    // the second queued job is the one that blocks; a limit of 0 blocks even an empty queue.
    const bool block = int64_t(queue.size()) >= limit || PlanetState::player(state).on_vacation;
    _build_groups(state, block, queue.empty());
}

void Research::_build_queue(const std::vector<PlanetState::ResearchJob>& queue, int64_t limit)
{
    if (queue.empty())
        return;
    QWidget* panel = list_panel(QUEUE_FILL, 10);
    panel->setObjectName(QStringLiteral("queue_panel"));
    // From here add() and kept() fill the panel; the last line of the method points target back at
    // the column, or the lab hint and the cards would land in the queue panel.
    target = panel;
    add(Cards::section(QStringLiteral("Forschungsliste %1/%2").arg(qsizetype(queue.size())).arg(limit)));
    const size_t shown = std::min(queue.size(), MAX_QUEUE_ROWS);
    for (size_t i = 0; i < shown; ++i) {
        const PlanetState::ResearchJob& job = queue[i];
        const Cards::Progress row = Cards::progress_row(
            job.research, QStringLiteral("%1 » Stufe %2").arg(research_name(job.research)).arg(job.level),
            job.starts.text, job.finishes.text, Ui::ACCENT2);
        add(row->root);
        progress_refs.push_back(row);
        const QString where = lab_line(job.planet_id, _planet_id);
        if (!where.isEmpty())
            kept(QStringLiteral("lab_line"), Json(where.toStdString()), [where] {
                Ui::Label* line = Ui::label(where, 17, Ui::MUTED);
                line->setObjectName(QStringLiteral("lab_line"));
                return line;
            });
    }
    // With 25 jobs, 20 rows appear and the line reads "+5 weitere".
    if (queue.size() > shown) {
        const QString more = QStringLiteral("+%1 weitere").arg(qsizetype(queue.size() - shown));
        kept(QStringLiteral("more"), Json(more.toStdString()), [more] { return Ui::label(more, 20, Ui::MUTED); });
    }
    std::vector<double> finishes;
    // Every job counts here, also those without a row, as the queue runs empty only after the last
    // of them.
    for (const PlanetState::ResearchJob& job : queue)
        finishes.push_back(job.finishes.at);
    QueueEndLine::add(*this, QStringLiteral("Forschung"), finishes);
    Ui::Button* cancel =
        Ui::button(QStringLiteral("Letzten Auftrag abbrechen (volle Erstattung)"), QStringLiteral("ghost"), 56);
    cancel->setObjectName(QStringLiteral("cancel_button"));
    cancel->set_font_size(20);
    connect(cancel, &QAbstractButton::clicked, this, &Research::_confirm_cancel);
    add(cancel);
    target = col;
}

void Research::_build_groups(const Json& state, bool block, bool queue_empty)
{
    // The first record of each type, in the order received.
    QHash<QString, const Json*> records;
    // The pointers refer to entries inside the state, so they must not outlive it; the click
    // handler below therefore captures copies, not the record.
    for (const Json& entry : json::arr(state, "researchItems")) {
        const QString type = json::str(entry, "type");
        if (entry.is_object() && !type.isEmpty() && !records.contains(type))
            records.insert(type, &entry);
    }
    const int64_t planet_id = _planet_id;
    // The wording follows the queue at the time of drawing: with an empty queue the job starts,
    // otherwise it is lined up, and the buttons differ the same way.
    const QString done = queue_empty ? QStringLiteral("Forschung gestartet") : QStringLiteral("Forschung eingereiht");

    for (const Group& group : GROUPS()) {
        std::vector<std::pair<QString, const Json*>> present;
        for (const QString& type : group.types)
            if (const Json* record = records.value(type))
                present.emplace_back(type, record);
        // A field the server does not describe gets no card; a group without any, no heading.
        if (present.empty())
            continue;
        add(Cards::section(group.title));
        QWidget* cards = grid(520.0);
        for (const auto& [type, record] : present) {
            const PlanetState::Item item = PlanetState::Item::from(*record);
            const QString action = (queue_empty ? QStringLiteral("Erforschen: Stufe %1") : QStringLiteral("Einreihen: Stufe %1"))
                                       .arg(item.next_level);
            // The order's path carries the table's own type id, never the record's text.
            const QString id = type;
            const Cards::Card card = Cards::item_card(
                type, research_name(type), QStringLiteral("Stufe %1").arg(item.level),
                tr_key(QStringLiteral("DESC_R_") + type), *record, action,
                [planet_id, id, done] { Game::instance().act(start_path(planet_id, id), Json::object(), done); });
            card->panel->setObjectName(QStringLiteral("research_") + type);
            card->cost = item.cost;
            card->block = block;
            // Only a card that has a button gets cost tracking. cost and block are set before the
            // card is registered, and the refresh applies them at once.
            if (card->button) {
                cost_refs.push_back(card);
                Cards::refresh_cost(card, item.cost, block);
            }
            grid_add(cards, card->panel);
        }
    }
}

// Takes the planet's id before the question opens, so a rebuild for another planet while it is
// open does not redirect the order. Any answer but yes sends nothing.
void Research::_confirm_cancel()
{
    const int64_t planet_id = _planet_id;
    Overlay::instance().confirm(
        QStringLiteral("Die zuletzt eingereihte Forschung abbrechen? Die Rohstoffe gehen an den Planeten zurück, auf "
                       "dem sie gestartet wurde."),
        QStringLiteral("Abbrechen bestätigen"), QStringLiteral("danger"), this, [planet_id](bool yes) {
            if (yes)
                Game::instance().act(cancel_path(planet_id), Json::object(), QStringLiteral("Forschung abgebrochen"));
        });
}
