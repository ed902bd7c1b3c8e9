/*
 * Builds the cards, rows, headings and scroll column that the economy screens are put together
 * from, and moves their costs and countdowns on with time. Cards, progress rows, effect rows and
 * sections go through Reuse under a string key made from what identifies them, so a rebuilt screen
 * can get the same widget back and have the current values set on it. Cards and progress rows are
 * handed out as shared references, which the screen passes to refresh_cost and tick_progress
 * later. Those two read the game state and server clock anew on each call and tolerate widgets
 * that no longer exist.
 */
#include "widgets/cards.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "ui/accessible.h"
#include "ui/reuse.h"
#include "ui/touch_scroll.h"
#include "ui/ui.h"
#include "widgets/cost_line.h"
#include "widgets/item_card.h"
#include "widgets/progress_row.h"

#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace Cards {

namespace {

// Smallest magnitude an effect entry needs to be shown: anything smaller
// would round to a zero.
constexpr double EFFECT_MIN = 0.5;

Ui::Label* wrapping_title(const QString& text, double size, const QColor& colour)
{
    Ui::Label* l = Ui::label(text, size, colour, Qt::AlignLeft, true);
    l->setFont(Ui::font(700, true, size));
    return l;
}

// One figure of an effect row. Resource and colour decide whether a kept row still fits; the text
// may change on it.
struct EffectEntry {
    QString resource; // "ore", "silicon", "helium" or "energy"
    QString text;
    QColor colour;
};

// A resource's icon in its own colour before a text.
QWidget* resource_and_text(const QString& resource, double icon_size, QLabel* text)
{
    auto* w = new QWidget;
    auto* row = Ui::hbox(6);
    // With the layout installed first, adding the icon and the label makes this widget their
    // parent, so the passed label is deleted along with it.
    w->setLayout(row);
    Ui::IconView* icon = Ui::icon_rect(QStringLiteral("res_") + resource, icon_size);
    icon->set_tint(Ui::res_color(resource));
    row->addWidget(icon, 0, Qt::AlignVCenter);
    row->addWidget(text, 0, Qt::AlignVCenter);
    return w;
}

} // namespace

QString requirement_text(const PlanetState::Missing& missing)
{
    // A station has neither a type to translate nor a level to show, so it leaves before the key
    // is put together.
    if (missing.kind == QLatin1String("station"))
        return QStringLiteral("Orbitalstation");
    // Any kind other than "building" that gets this far is looked up as "R_" plus its type. A
    // building of level 3 reads as the translation of "B_" plus its type, then " 3".
    const QString prefix = missing.kind == QLatin1String("building") ? QStringLiteral("B_")
                                                                      : QStringLiteral("R_");
    // One pass: a name that itself holds "%1" must not take the level.
    return QStringLiteral("%1 %2").arg(tr_key(prefix + missing.type), QString::number(missing.level));
}

Card item_card(const QString& icon_name, const QString& title, const QString& level_text,
               const QString& description, const Json& item, const QString& action_text,
               std::function<void()> action, QWidget* extra)
{
    const bool locked = PlanetState::Item::locked_record(item);
    // A card by its type id; an open and a locked card are different widgets.
    const QString key = QStringLiteral("card:%1:%2").arg(locked ? u'L' : u'O').arg(icon_name);
    ItemCard* card = Reuse::reuse<ItemCard>(key, [locked] { return new ItemCard(locked); });
    // Runs for a kept card as well as a new one, so text, record and action are those of this call
    // and not of the build before.
    card->set(icon_name, title, level_text, description, item, action_text, std::move(action), extra);
    return card->ref();
}

void refresh_cost(const Card& card, const PlanetState::ResourceSet& cost, bool block)
{
    // A QPointer turns null when its widget is deleted, so a reference that outlives its card
    // stops here, just like a locked card that never had a cost holder.
    if (!card || !card->cost_holder)
        return;
    const Game& game = Game::instance();
    const PlanetState::ResourceSet have = game.resources_now();
    // Only direct children are searched, so the cost line has to sit immediately inside the
    // holder. If there is none, the button below is still updated.
    if (auto* line = card->cost_holder->findChild<CostLine*>(QString(), Qt::FindDirectChildrenOnly))
        line->set(cost, &have);
    if (card->button) {
        // A block wins over a full stock: the button stays disabled even when the cost is covered.
        const bool enabled = !block && game.can_afford(cost);
        if (card->button->isEnabled() != enabled)
            card->button->setEnabled(enabled);
    }
}

Progress progress_row(const QString& icon_name, const QString& text, const QString& starts,
                      const QString& finishes, const QColor& colour)
{
    // A row by its job: what it is and when it began.
    const QString key = QStringLiteral("progress:%1:%2:%3").arg(icon_name, text, starts);
    // The end time is not part of the key, so a job whose end moves keeps its row and gets the new
    // time through set below.
    ProgressRow* row = Reuse::reuse<ProgressRow>(key, [] { return new ProgressRow; });
    row->set(icon_name, text, starts, finishes, colour);
    return row->ref();
}

void tick_progress(const Progress& row)
{
    if (!row)
        return;
    // Both times are parsed again on each tick, so a caller that replaces the texts in the
    // reference sees the change at the next one.
    const double start = Api::parse_time(row->starts);
    const Game::Progress p = Game::instance().progress_of(start, Api::parse_time(row->finishes));
    // Measured against the server's clock, because the start is a server time; the device's clock
    // may differ.
    const bool waiting = start > Api::instance().server_now();
    if (row->bar)
        row->bar->set_value(p.fraction);
    if (row->remain) {
        const QString text = (waiting ? QStringLiteral("wartet · ") : QString()) + Ui::format_duration(p.remaining);
        // Ticks come far more often than the shown text changes, so label and description are
        // touched only when it differs.
        if (row->remain->text() != text) {
            row->remain->setText(text);
            // A screen reader hears the time left with the row.
            if (row->root)
                row->root->setAccessibleDescription(text);
        }
    }
}

QWidget* effect_row(const Json& effect, int64_t level, const QString& owner)
{
    if (!effect.is_object())
        return nullptr;
    // Wrapped as a record with a single field, so the parser for whole items reads it too and both
    // overloads show the same figures.
    return effect_row(PlanetState::Item::from(Json{{"effect", effect}}).effect, level, owner);
}

// The row as a reader says it, each figure with what it counts: "Stufe 5:
// Erz +33 pro Stunde, Energie -23, Erz +5.000 Lagerplatz".
static QWidget* read_effect(QWidget* row, const PlanetState::Effect& effect, int64_t level)
{
    // A string_view need not end in a zero byte, so its length is passed along.
    const auto resource = [](std::string_view r) {
        return Ui::icon_meaning(QStringLiteral("res_") + QString::fromLatin1(r.data(), qsizetype(r.size())));
    };
    // Same order and thresholds as the entries in effect_row, so that what is heard matches what
    // is seen. A change here belongs there too.
    QStringList parts;
    for (const std::string_view r : Game::RESOURCES)
        if (const double v = effect.production.value(r); std::fabs(v) >= EFFECT_MIN)
            parts << resource(r) + QLatin1Char(' ') + Ui::signed_num(v) + QStringLiteral(" pro Stunde");
    if (std::fabs(effect.energy) >= EFFECT_MIN)
        parts << QStringLiteral("Energie ") + Ui::signed_num(effect.energy);
    for (const std::string_view r : Game::RESOURCES)
        if (const double v = effect.capacity.value(r); v >= EFFECT_MIN)
            parts << resource(r) + QLatin1Char(' ') + Ui::signed_num(v) + QStringLiteral(" Lagerplatz");
    Ui::read_as_one(row);
    // The level is filled in before the parts are appended, so arg works on the fixed text alone.
    Ui::set_name(row, QStringLiteral("Stufe %1: ").arg(level) + parts.join(QStringLiteral(", ")));
    return row;
}

// Collects the figures worth showing, then either sets them on the row kept under the key or
// builds a new panel. The result is null when there is no effect or no figure reaches EFFECT_MIN,
// so callers have to check before adding it to a layout.
QWidget* effect_row(const std::optional<PlanetState::Effect>& effect, int64_t level, const QString& owner)
{
    if (!effect)
        return nullptr;
    std::vector<EffectEntry> entries;
    for (const std::string_view r : Game::RESOURCES) {
        const double v = effect->production.value(r);
        // Losses count by their size: -23 is shown in the bad colour, while -0.4 is dropped just
        // like 0.4.
        if (std::fabs(v) >= EFFECT_MIN)
            entries.push_back({QString::fromLatin1(r.data(), qsizetype(r.size())), Ui::signed_num(v) + QStringLiteral("/h"),
                               v > 0 ? Ui::GOOD : Ui::BAD});
    }
    // Falling energy gets the warning colour, unlike falling production, which gets the bad one.
    if (std::fabs(effect->energy) >= EFFECT_MIN)
        entries.push_back({QStringLiteral("energy"), Ui::signed_num(effect->energy) + QStringLiteral(" Energie"),
                           effect->energy > 0 ? Ui::GOOD : Ui::WARN});
    for (const std::string_view r : Game::RESOURCES) {
        const double v = effect->capacity.value(r);
        // No fabs here: a capacity that shrinks gets no entry.
        if (v >= EFFECT_MIN)
            entries.push_back({QString::fromLatin1(r.data(), qsizetype(r.size())),
                               Ui::signed_num(v) + QStringLiteral(" Lagerplatz"), Ui::GOOD});
    }
    if (entries.empty())
        return nullptr;

    // By its card, else by place; kept while it has the same entries
    // (resource and colour), the texts then set on it.
    QString look;
    // Amounts are left out on purpose: ore going from +33 to +40 keeps the row, while a change
    // from gain to loss alters the colour and forces a new one. Production and storage of one
    // resource look the same here, which does no harm, as the unit is part of the text set later.
    for (const EffectEntry& e : entries)
        look += QLatin1Char('|') + e.resource + QLatin1Char(':') + e.colour.name();
    const QString key = owner.isEmpty() ? Reuse::place(QStringLiteral("effect"))
                        : Reuse::current() ? QStringLiteral("effect:") + owner
                                           : QString();
    // A row found under the key but with another look is not filled in; control falls through and
    // a new panel takes over the key.
    if (auto* kept = Reuse::take<Ui::Panel>(key); kept && kept->property("effect_look").toString() == look) {
        const QList<QLabel*> texts = kept->findChildren<QLabel*>(QStringLiteral("effect_text"));
        const QString head = QStringLiteral("Stufe %1:").arg(level);
        if (auto* level_label = kept->findChild<QLabel*>(QStringLiteral("effect_level")); level_label->text() != head)
            level_label->setText(head);
        // Labels and entries are paired by position. That holds because an equal look means the
        // same resources in the same order, and the labels were created in that order.
        for (qsizetype i = 0; i < texts.size() && i < qsizetype(entries.size()); ++i)
            if (texts[i]->text() != entries[size_t(i)].text)
                texts[i]->setText(entries[size_t(i)].text);
        Reuse::keep(kept);
        return read_effect(kept, *effect, level);
    }

    auto* panel = new Ui::Panel(Ui::box(Ui::at_alpha(Ui::WHITE, 0.04), 10, 10));
    Reuse::set_key(panel, key);
    Reuse::keep(panel);
    // Stored on the panel itself, so the next build can compare it with the look it needs.
    panel->setProperty("effect_look", look);
    // Lives until the function returns, so the parts inside are created with reuse suspended; the
    // panel itself is registered before that.
    const Reuse::Suspend own_parts;
    panel->setObjectName(QStringLiteral("effect_row"));
    auto* inside = Ui::vbox(0);
    panel->setLayout(inside);
    QWidget* flow = Ui::flow_row(16, 4);
    QLabel* head = Ui::label(QStringLiteral("Stufe %1:").arg(level), 19, Ui::MUTED);
    head->setObjectName(QStringLiteral("effect_level"));
    flow->layout()->addWidget(head);
    for (const EffectEntry& e : entries) {
        QLabel* text = Ui::bold(Ui::label(e.text, 19, e.colour), 600);
        // The kept branch above finds the labels by these object names, so a name changed here
        // must change there as well.
        text->setObjectName(QStringLiteral("effect_text"));
        flow->layout()->addWidget(resource_and_text(e.resource, 26, text));
    }
    inside->addWidget(flow);
    return read_effect(panel, *effect, level);
}

// Takes no key, unlike the effect row. An empty list gives an empty row, not null.
QWidget* stat_row(const std::vector<std::pair<QString, QString>>& pairs)
{
    QWidget* flow = Ui::flow_row(16, 4);
    for (const auto& [caption, value] : pairs) {
        auto* pair = new QWidget;
        auto* row = Ui::hbox(6);
        pair->setLayout(row);
        row->addWidget(Ui::label(caption, 17, Ui::MUTED), 0, Qt::AlignVCenter);
        row->addWidget(Ui::bold(Ui::label(value, 19), 700), 0, Qt::AlignVCenter);
        flow->layout()->addWidget(pair);
    }
    return flow;
}

QWidget* section(const QString& title, const QString& subtitle)
{
    // A section by its title; the subtitle is part of what it shows.
    const QString key = QStringLiteral("section:") + title + QLatin1Char('\n') + subtitle;
    // Title and subtitle are both in the key, so a section found under it already shows the right
    // texts and needs no update. The line break between them keeps "AB" with "C" apart from "A"
    // with "BC".
    if (QWidget* kept = Reuse::take<QWidget>(key)) {
        Reuse::keep(kept);
        return kept;
    }
    auto* w = new QWidget;
    Reuse::set_key(w, key);
    Reuse::keep(w);
    const Reuse::Suspend own_parts;
    w->setObjectName(QStringLiteral("section"));
    auto* list = Ui::vbox(2);
    w->setLayout(list);
    list->addWidget(wrapping_title(title, 24, Ui::lightened(Ui::ACCENT, 0.35)));
    if (!subtitle.isEmpty())
        list->addWidget(Ui::label(subtitle, 19, Ui::MUTED, Qt::AlignLeft, true));
    return w;
}

ScrollColumn scroll_column(double gap)
{
    auto* margins = new QWidget;
    auto* outer = new QVBoxLayout(margins);
    outer->setContentsMargins(0, Ui::px(6), 0, Ui::px(24));
    outer->setSpacing(0);
    // Callers fill this inner list, not the widget around it, so whatever they add stays above the
    // stretch.
    auto* list = new QWidget;
    list->setObjectName(QStringLiteral("column"));
    list->setLayout(Ui::vbox(gap));
    outer->addWidget(list);
    // Short content stays at the top instead of spreading over the view.
    outer->addStretch(1);

    QScrollArea* scroll = Ui::scroll_area(margins);
    scroll->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    TouchScroll::attach(scroll);
    return {scroll, list};
}

} // namespace Cards
