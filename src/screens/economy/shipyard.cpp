/*
 * Builds the shipyard from the game's state: tabs, the queue, then one card per unit type of the
 * chosen tab. The amount picker under an open card survives rebuilds, and _amounts remembers its
 * value per type, so a new state does not undo what the player dialled in. A picker change runs
 * back into the card: it stores the amount, multiplies the unit cost and refreshes the cost line.
 * Changing the planet or the tab empties _amounts, which has to happen before the cards are built.
 * An order reads the amount at the tap and resets the picker only on success.
 */
#include "screens/economy/shipyard.h"

#include "base/tr.h"
#include "game/game.h"
#include "screens/economy/amount_picker.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QPointer>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <memory>
#include <utility>

namespace {

const QColor QUEUE_FILL = Ui::rgba(0.04, 0.18, 0.22, 0.85);
const QColor QUEUE_ROW = QColor(0x2b, 0xc4, 0xd8);

QString unit_name(const QString& type) { return tr_key(QStringLiteral("U_") + type); }

// "12×", and " (+3)" while units of the type are queued.
QString count_text(const PlanetState::Item& item)
{
    QString text = Ui::format_num(item.count) + QStringLiteral("×");
    if (item.in_queue > 0)
        text += QStringLiteral(" (+%1)").arg(item.in_queue);
    return text;
}

// Combat values; cargo and speed only for what carries cargo (ships).
std::vector<std::pair<QString, QString>> stats_of(const PlanetState::Item& item)
{
    std::vector<std::pair<QString, QString>> pairs = {{QStringLiteral("Angriff"), Ui::format_num(item.attack)},
                                                      {QStringLiteral("Schild"), Ui::format_num(item.shield)},
                                                      {QStringLiteral("Hülle"), Ui::format_num(item.hull)}};
    // cargo is optional and may only be read once this test has passed; speed depends on it too,
    // so a unit without cargo shows three pairs instead of five.
    if (item.cargo) {
        pairs.emplace_back(QStringLiteral("Ladung"), Ui::format_num(*item.cargo));
        pairs.emplace_back(QStringLiteral("Tempo"), Ui::format_num(item.speed));
    }
    return pairs;
}

// Three units at 200 ore each come to 600; silicon and helium scale the same way.
PlanetState::ResourceSet times(const PlanetState::ResourceSet& unit, int amount)
{
    return {unit.ore * amount, unit.silicon * amount, unit.helium * amount};
}

// Null when the card has no picker. The search covers direct children only, which is where
// unit_extra() puts it.
AmountPicker* picker_of(const QWidget* extra)
{
    return extra->findChild<AmountPicker*>(QString(), Qt::FindDirectChildrenOnly);
}

// Below a unit's head: its statistics and, on an open card, the amount
// picker. Kept by planet and type, so the picker, and the amount in it, is
// the same widget from one state of the planet to the next.
QWidget* unit_extra(int64_t planet_id, const QString& type, const PlanetState::Item& item, bool with_picker)
{
    QWidget* extra = Reuse::reuse<QWidget>(QStringLiteral("unit_extra:%1:%2").arg(planet_id).arg(type), [] {
        auto* made = new QWidget;
        made->setObjectName(QStringLiteral("unit_extra"));
        made->setLayout(Ui::vbox(10));
        // A card stretched to the height of its grid row keeps these at theirs.
        made->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        return made;
    });
    const Reuse::Suspend own_parts;
    auto* list = static_cast<QVBoxLayout*>(extra->layout());

    // Built again only when a value changed (research raises them seldom).
    const std::vector<std::pair<QString, QString>> pairs = stats_of(item);
    QStringList look;
    for (const auto& [caption, value] : pairs)
        look << caption << value;
    QWidget* stats = extra->findChild<QWidget*>(QStringLiteral("unit_stats"), Qt::FindDirectChildrenOnly);
    // The shown captions and values are stored on the widget as one flat list, such as Angriff,
    // 50, Schild, 10. Any difference, also in the number of entries, replaces the row; deleting
    // null does nothing.
    if (!stats || stats->property("stats").toStringList() != look) {
        delete stats;
        stats = Cards::stat_row(pairs);
        stats->setObjectName(QStringLiteral("unit_stats"));
        stats->setProperty("stats", look);
        // Position 0 keeps the statistics above a picker that is already there.
        list->insertWidget(0, stats);
    }

    AmountPicker* picker = picker_of(extra);
    if (with_picker && !picker) {
        picker = new AmountPicker(tr_key(QStringLiteral("U_") + type));
        list->addWidget(picker);
    } else if (!with_picker && picker) {
        // Deleted at once, so handlers that hold it by QPointer see null from now on.
        delete picker;
        picker = nullptr;
    }
    // The limit is set on every pass, since can_build may change with a new state even when the
    // picker stays.
    if (picker)
        picker->set_limit(item.can_build);
    return extra;
}

} // namespace

Shipyard::Shipyard(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("shipyard"));
}

QString Shipyard::order_path(int64_t planet_id)
{
    return QStringLiteral("/api/planets/%1/shipyard").arg(planet_id);
}

void Shipyard::build()
{
    const Json& state = Game::instance().state;
    const int64_t planet_id = PlanetState::planet(state).id;
    // Compared before _planet_id is overwritten: amounts chosen on one planet must not start the
    // pickers of another.
    if (planet_id != _planet_id)
        _amounts.clear();
    _planet_id = planet_id;

    header(QStringLiteral("Raumwerft"), QStringLiteral("Werft Stufe %1 · Einheiten werden nacheinander fertig")
                                            .arg(PlanetState::level(state, "shipyard")));
    _build_tabs();
    _build_queue(PlanetState::shipyard_queue(state));
    _build_cards(state, PlanetState::player(state).on_vacation);
}

void Shipyard::_build_tabs()
{
    // The chosen tab is the value compared, so the row is made again only when the highlighted
    // button has to change.
    kept(QStringLiteral("tabs"), Json(_tab.toStdString()), [this] {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("tab_row"));
        auto* line = Ui::hbox(8);
        line->setContentsMargins(0, 0, 0, 0);
        row->setLayout(line);
        for (const auto& [tab, text] : {std::pair{SHIPS, QStringLiteral("Schiffe")},
                                        std::pair{DEFENSE, QStringLiteral("Verteidigung")}}) {
            Ui::Button* b = Ui::button(text, tab == _tab ? QStringLiteral("primary") : QStringLiteral("secondary"), 60);
            b->setObjectName(QStringLiteral("tab_") + tab);
            // Equally wide, whatever their texts.
            b->setSizePolicy(QSizePolicy::Ignored, b->sizePolicy().verticalPolicy());
            const QString chosen = tab;
            connect(b, &QAbstractButton::clicked, this, [this, chosen] { _show_tab(chosen); });
            line->addWidget(b, 1);
        }
        return row;
    });
}

void Shipyard::_build_queue(const std::vector<PlanetState::ShipyardJob>& queue)
{
    if (queue.empty())
        return;
    QWidget* panel = list_panel(QUEUE_FILL, 12);
    panel->setObjectName(QStringLiteral("queue_panel"));
    // Rows and the overflow line go into the panel until target returns to the column at the end;
    // the cards need it back there.
    target = panel;
    // A queue longer than any planet's limit is shown up to a screenful.
    const size_t shown = std::min(queue.size(), MAX_QUEUE_ROWS);
    for (size_t i = 0; i < shown; ++i) {
        const PlanetState::ShipyardJob& job = queue[i];
        // One pass: a name holding "%1" must not take a number.
        const QString text = QStringLiteral("%1× %2 (%3 fertig)")
                                 .arg(QString::number(std::max<int64_t>(0, job.count)), unit_name(job.unit),
                                      QString::number(std::max<int64_t>(0, job.delivered)));
        const Cards::Progress row = Cards::progress_row(job.unit, text, job.starts.text, job.finishes.text, QUEUE_ROW);
        add(row->root);
        progress_refs.push_back(row);
    }
    if (queue.size() > shown) {
        const QString more = QStringLiteral("+%1 weitere").arg(qsizetype(queue.size() - shown));
        kept(QStringLiteral("queue_more"), Json(more.toStdString()), [more] { return Ui::label(more, 20, Ui::MUTED); });
    }
    target = col;
}

void Shipyard::_build_cards(const Json& state, bool vacation)
{
    QWidget* cards = grid(560.0);
    const int64_t planet_id = _planet_id;
    // One card per type, the first record of it, in the order received.
    QSet<QString> seen;
    QSet<QString> with_picker;
    size_t hidden = 0;
    for (const Json& record : json::arr(state, _tab == SHIPS ? "ships" : "defense")) {
        const QString type = json::str(record, "type");
        if (!record.is_object() || type.isEmpty() || seen.contains(type))
            continue;
        seen.insert(type);
        // The type is already in seen, so the first one beyond MAX_CARDS is counted as hidden and
        // not drawn. A repeated type was skipped above and does not raise the count.
        if (size_t(seen.size()) > MAX_CARDS) {
            ++hidden;
            continue;
        }
        const PlanetState::Item item = PlanetState::Item::from(record);
        QWidget* extra = unit_extra(planet_id, type, item, !item.locked());
        AmountPicker* picker = picker_of(extra);
        if (picker) {
            // A new picker starts from the amount its type had (clamped).
            if (_amounts.contains(type))
                picker->spin()->set_value(_amounts.value(type));
            // Read back from the spin box, so the remembered amount is the clamped one: 50
            // remembered with a limit of 20 is stored as 20.
            _amounts.insert(type, picker->spin()->value());
            with_picker.insert(type);
        }
        const PlanetState::ResourceSet total = times(item.cost, picker ? picker->spin()->value() : 1);
        // Drawn with the total from the start, so a kept amount does not
        // flip the cost line to one unit and back.
        Json with_total = record;
        // Only this copy carries the total; card->item below gets the untouched record with the
        // cost of one unit.
        with_total["cost"] = total.to_json();

        const QString name = unit_name(type);
        // The picker can be deleted while the card's handler or a pending order still refers to
        // it; QPointer then turns null, and both handlers check for that.
        const QPointer<AmountPicker> amount = picker;
        // The order's body carries the record's type as the card shows it.
        auto order = [planet_id, type, name, amount] {
            if (!amount)
                return;
            const int count = amount->amount();
            Game::instance().act(order_path(planet_id), Json{{"type", type.toStdString()}, {"count", count}},
                                 QStringLiteral("%1× %2 in Auftrag gegeben").arg(QString::number(count), name),
                                 amount, [amount](bool ok) {
                                     // A failed order leaves the amount as it was, ready for
                                     // another try.
                                     if (ok && amount)
                                         amount->reset();
                                 });
        };
        const Cards::Card card = Cards::item_card(type, name, count_text(item),
                                                  tr_key(QStringLiteral("DESC_U_") + type), with_total,
                                                  QStringLiteral("Bauen"), order, extra);
        card->item = record;
        card->panel->setObjectName(QStringLiteral("unit_") + type);
        if (card->button && picker) {
            card->block = vacation || item.can_build <= 0;
            card->cost = total;
            card->spin = picker->spin();
            // The picker outlives the card across rebuilds and holds this handler, so a strong
            // reference would keep a replaced card alive. Once the card is gone, lock() gives null
            // and the change is ignored.
            const std::weak_ptr<Cards::CardRef> weak = card;
            const PlanetState::ResourceSet unit = item.cost;
            picker->set_on_change([this, type, weak, unit] {
                const Cards::Card c = weak.lock();
                if (!c || !c->spin)
                    return;
                _amounts.insert(type, c->spin->value());
                // Computed from the unit cost, not from the last total: at 200 ore, going from 2
                // to 3 units gives 600, where multiplying the total would give 1200.
                c->cost = times(unit, c->spin->value());
                Cards::refresh_cost(c, *c->cost, c->block);
            });
            cost_refs.push_back(card);
            Cards::refresh_cost(card, total, card->block);
        }
        grid_add(cards, card->panel);
    }
    // A card that lost its picker gets a new one at 1, as a new card would.
    _amounts.removeIf([&with_picker](const QHash<QString, int>::iterator it) { return !with_picker.contains(it.key()); });
    if (hidden > 0) {
        const QString more = QStringLiteral("+%1 weitere").arg(qsizetype(hidden));
        kept(QStringLiteral("cards_more"), Json(more.toStdString()), [more] { return Ui::label(more, 20, Ui::MUTED); });
    }
}

// A tap on the tab already shown keeps the amounts. Otherwise _tab has to change before rebuild(),
// which reads it for the tab row and for the list of cards.
void Shipyard::_show_tab(const QString& tab)
{
    if (tab == _tab)
        return;
    _tab = tab;
    _amounts.clear();
    rebuild();
}
