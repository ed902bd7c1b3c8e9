/*
 * Builds the sheet for one tech tree node: its state, what it needs, what it unlocks and a button
 * to the screen where it is made. open() puts the widget from content() into an overlay sheet.
 * Needs are read from the node itself; unlocks are found by searching the needs of all other
 * nodes, so the caller must pass the whole tree and not a filtered one. Everything is worked out
 * once, when the sheet is built.
 */
#include "screens/economy/techtree_details.h"

#include "base/tr.h"
#include "game/game.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QAbstractButton>

namespace TechTreeDetails {

namespace {

// The one kind of requirement treated apart: it has no icon and no level in its text, and it is
// left out of the search for unlocks.
const QString STATION = QStringLiteral("station");

Ui::Label* text(const QString& line, double size, const QColor& colour, const char* name, bool wrap = true)
{
    Ui::Label* label = Ui::label(line, size, colour, Qt::AlignLeft, wrap);
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// A level of 12 reads "12× vorhanden" for a node that counts units and "Stufe 12" for one that has
// levels. Without have() the level isn't shown at all.
QString state_text(const TreeCanvas::Node& node)
{
    if (!node.have())
        return QStringLiteral("noch nicht vorhanden");
    return node.counts_units() ? QStringLiteral("%1× vorhanden").arg(Ui::format_num(double(node.level)))
                               : QStringLiteral("Stufe %1").arg(node.level);
}

QWidget* head(const TreeCanvas::Node& node)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("details_head"));
    auto* line = Ui::hbox(16);
    line->setContentsMargins(0, 0, 0, 0);
    row->setLayout(line);
    line->addWidget(Ui::icon_rect(node.type, 96), 0, Qt::AlignTop);
    auto* texts = Ui::vbox(4);
    texts->addWidget(text(TreeCanvas::kind_name(node.kind), 20, TreeCanvas::kind_color(node.kind), "details_kind"));
    texts->addWidget(Ui::bold(text(state_text(node), 24, Ui::TEXT, "details_state")));
    const QString description = QStringLiteral("DESC_") + TreeCanvas::kind_prefix(node.kind) + node.type;
    // Without an entry the table would show its key; better nothing.
    if (tr_has(description))
        texts->addWidget(text(tr_key(description), 20, Ui::MUTED, "details_description"));
    line->addLayout(texts, 1);
    return row;
}

// The badge shows the met flag that came with the requirement; nothing is compared with the
// player's levels here. The text takes the spare width, which lines the badges up at the right
// edge.
QWidget* requirement_row(const TreeCanvas::Requirement& need)
{
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("requirement_row"));
    auto* line = Ui::hbox(12);
    line->setContentsMargins(0, 0, 0, 0);
    row->setLayout(line);
    if (need.kind != STATION)
        line->addWidget(Ui::icon_rect(need.type, 40), 0, Qt::AlignVCenter);
    line->addWidget(text(requirement_text(need), 21, Ui::TEXT, "requirement_name"), 1);
    Ui::Badge* badge = need.met ? Ui::badge(QStringLiteral("erfüllt"), Ui::GOOD)
                                : Ui::badge(QStringLiteral("fehlt"), Ui::WARN);
    badge->setObjectName(QStringLiteral("requirement_badge"));
    line->addWidget(badge, 0, Qt::AlignVCenter);
    return row;
}

QWidget* unlock_entry(const Unlock& u, bool with_level)
{
    auto* entry = new QWidget;
    entry->setObjectName(QStringLiteral("unlock_entry"));
    auto* line = Ui::hbox(6);
    line->setContentsMargins(0, 0, 0, 0);
    entry->setLayout(line);
    line->addWidget(Ui::icon_rect(u.node->type, 36), 0, Qt::AlignVCenter);
    QString name = TreeCanvas::name_of(*u.node);
    if (with_level)
        name += QStringLiteral(" (ab Stufe %1)").arg(u.level);
    // On one line: the row wraps between entries, not inside one.
    line->addWidget(text(name, 20, Ui::TEXT, "unlock_name", false), 0, Qt::AlignVCenter);
    return entry;
}

} // namespace

// Turns the tree's edges round: each node that needs this one becomes an entry. The entries point
// into all, so they must not outlive it or a change to it.
std::vector<Unlock> unlocks(const TreeCanvas::Node& node, const TreeCanvas::Nodes& all)
{
    std::vector<Unlock> out;
    for (const TreeCanvas::Node& other : all) {
        for (const TreeCanvas::Requirement& need : other.needs) {
            if (need.kind != STATION && need.key == node.key) {
                // One entry per node, with the level of the first match: a node that lists this
                // one at level 2 and again at level 5 appears once, with 2. The break stops only
                // the inner loop.
                out.push_back({&other, need.level});
                break;
            }
        }
    }
    return out;
}

QString requirement_text(const TreeCanvas::Requirement& need)
{
    // Must come before the prefix is chosen, or the station would fall through to "R_" and get a
    // level.
    if (need.kind == STATION)
        return QStringLiteral("Orbitalstation");
    // A requirement on a ship or defence (not one the game has now) is named as a unit.
    const QString prefix = need.kind == QLatin1String("building") ? QStringLiteral("B_")
                           : need.kind == QLatin1String("ship") || need.kind == QLatin1String("defense")
                               ? QStringLiteral("U_")
                               : QStringLiteral("R_");
    // Any kind not named above ends up with "R_", not just research. A building requirement of
    // type "oreMine" at level 3 looks up "B_oreMine" and adds " Stufe 3".
    return tr_key(prefix + need.type) + QStringLiteral(" Stufe %1").arg(need.level);
}

// The first value is the screen id for Game::goto_, the second the label on the button. Any other
// kind gives an empty screen, which content() takes as the sign to leave the button out.
Destination destination(const QString& kind)
{
    if (kind == QLatin1String("building"))
        return {QStringLiteral("buildings"), QStringLiteral("Bauen")};
    if (kind == QLatin1String("research"))
        return {QStringLiteral("research"), QStringLiteral("Forschung")};
    if (kind == QLatin1String("ship") || kind == QLatin1String("defense"))
        return {QStringLiteral("shipyard"), QStringLiteral("Werft")};
    return {};
}

// The lists are read only during this call and the click handler keeps just a screen id, so the
// widget may outlive both node and all.
QWidget* content(const TreeCanvas::Node& node, const TreeCanvas::Nodes& all)
{
    auto* view = new QWidget;
    view->setObjectName(QStringLiteral("techtree_details"));
    auto* list = Ui::vbox(14);
    view->setLayout(list);
    list->addWidget(head(node));

    list->addWidget(Cards::section(QStringLiteral("Benötigt")));
    if (node.needs.empty())
        list->addWidget(text(QStringLiteral("Nichts – sofort verfügbar."), 21, Ui::GOOD, "requires_none"));
    for (const TreeCanvas::Requirement& need : node.needs)
        list->addWidget(requirement_row(need));

    list->addWidget(Cards::section(QStringLiteral("Schaltet frei")));
    const std::vector<Unlock> unlocked = unlocks(node, all);
    if (unlocked.empty()) {
        list->addWidget(text(QStringLiteral("Nichts weiter – Endpunkt des Baums."), 21, Ui::MUTED, "unlocks_none"));
    } else {
        QWidget* row = Ui::flow_row(18, 10);
        row->setObjectName(QStringLiteral("unlocks"));
        // The level in an unlock is the one this node has to reach, so it is shown only if the
        // node itself has levels. Ships and defences are listed without it.
        const bool with_level = node.kind == QLatin1String("building") || node.kind == QLatin1String("research");
        // Caps the number of widgets in the row. The rest is only counted: 3 unlocks beyond
        // MAX_UNLOCKS give the line "+3 weitere".
        const size_t shown = std::min(unlocked.size(), MAX_UNLOCKS);
        for (size_t i = 0; i < shown; ++i)
            row->layout()->addWidget(unlock_entry(unlocked[i], with_level));
        list->addWidget(row);
        if (unlocked.size() > shown)
            list->addWidget(text(QStringLiteral("+%1 weitere").arg(qsizetype(unlocked.size() - shown)), 20, Ui::MUTED,
                                 "unlocks_more"));
    }

    const Destination to = destination(node.kind);
    if (!to.screen.isEmpty()) {
        Ui::Button* go = Ui::button(QStringLiteral("Zu „%1“").arg(to.label), QStringLiteral("primary"), 68);
        go->setObjectName(QStringLiteral("details_goto"));
        // A copy for the handler, as the local destination is gone by the time of the click.
        const QString screen = to.screen;
        QObject::connect(go, &QAbstractButton::clicked, go, [screen] {
            Overlay::instance().close_all();
            Game::instance().goto_(screen);
        });
        list->addWidget(go);
    }
    list->addWidget(Ui::spacer(8));
    return view;
}

// Returns the content widget, not the layer that sheet() creates. The title is cut to
// Label::MAX_LINE, since the name comes from loaded data and may be of any length.
QWidget* open(const TreeCanvas::Node& node, const TreeCanvas::Nodes& all)
{
    QWidget* view = content(node, all);
    Overlay::instance().sheet(Ui::cut_text(TreeCanvas::name_of(node), Ui::Label::MAX_LINE), view);
    return view;
}

} // namespace TechTreeDetails
