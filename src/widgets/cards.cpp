#include "widgets/cards.h"

#include "core/api.h"
#include "core/game.h"
#include "core/tr.h"
#include "ui/ui.h"
#include "widgets/touch_scroll.h"

#include <QLabel>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <cmath>

namespace Cards {

namespace {

const QColor LOCKED_FILL = Ui::rgba(0.05, 0.06, 0.12, 0.70);
// A locked card's icon: greyed and slightly transparent.
const QColor LOCKED_ICON = Ui::rgba(0.55, 0.55, 0.65, 0.8);
// Smallest magnitude an effect entry needs to be shown: anything smaller
// would round to a zero.
constexpr double EFFECT_MIN = 0.5;

Ui::Label* wrapping_title(const QString& text, double size, const QColor& colour)
{
    Ui::Label* l = Ui::label(text, size, colour, Qt::AlignLeft, true);
    l->setFont(Ui::font(700, true, size));
    return l;
}

// One line that is cut off at its end instead of widening its row.
void clip(QLabel* label)
{
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
}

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
    if (missing.kind == QLatin1String("station"))
        return QStringLiteral("Orbitalstation");
    const QString prefix = missing.kind == QLatin1String("building") ? QStringLiteral("B_")
                                                                      : QStringLiteral("R_");
    // One pass: a name that itself holds "%1" must not take the level.
    return QStringLiteral("%1 %2").arg(tr_key(prefix + missing.type), QString::number(missing.level));
}

Card item_card(const QString& icon_name, const QString& title, const QString& level_text,
               const QString& description, const Json& item, const QString& action_text,
               std::function<void()> action, QWidget* extra)
{
    const PlanetState::Item parsed = PlanetState::Item::from(item);
    const bool locked = parsed.locked();
    const bool wide = Ui::wide;

    auto card = std::make_shared<CardRef>();
    card->item = item.is_object() ? item : Json::object();
    Ui::Panel* panel = Ui::panel(locked ? LOCKED_FILL : Ui::GLASS);
    card->panel = panel;
    auto* column = Ui::vbox(10);
    panel->setLayout(column);

    // Icon beside title, level badge and description.
    auto* top = Ui::hbox(wide ? 12 : 16);
    Ui::IconView* icon = Ui::icon_rect(icon_name, wide ? 72 : 96);
    if (locked)
        icon->set_tint(LOCKED_ICON);
    top->addWidget(icon, 0, Qt::AlignTop);
    auto* text_column = Ui::vbox(4);
    auto* head = Ui::hbox(8);
    head->addWidget(wrapping_title(title, wide ? 21 : 24, locked ? Ui::MUTED : Ui::TEXT), 1);
    if (!level_text.isEmpty())
        head->addWidget(Ui::badge(level_text, locked ? Ui::MUTED : Ui::ACCENT), 0, Qt::AlignTop);
    text_column->addLayout(head);
    text_column->addWidget(Ui::label(description, wide ? 17 : 19, Ui::MUTED, Qt::AlignLeft, true));
    top->addLayout(text_column, 1);
    column->addLayout(top);

    if (extra)
        column->addWidget(extra);

    if (locked) {
        QStringList needs;
        for (const PlanetState::Missing& m : parsed.missing)
            needs << requirement_text(m);
        auto* row = Ui::hbox(10);
        row->addWidget(Ui::icon_rect(QStringLiteral("nav_lock"), 28), 0, Qt::AlignTop);
        Ui::Label* line = Ui::label(QStringLiteral("Benötigt: ") + needs.join(QStringLiteral(", ")), 20,
                                    Ui::WARN, Qt::AlignLeft, true);
        line->setObjectName(QStringLiteral("card_requirements"));
        row->addWidget(line, 1);
        column->addLayout(row);
        return card;
    }

    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("card_cost"));
    holder->setLayout(Ui::vbox(0));
    card->cost_holder = holder;
    column->addWidget(holder);

    auto* bottom = Ui::hbox(12);
    Ui::IconView* clock = Ui::icon_rect(QStringLiteral("nav_clock"), 26);
    clock->set_tint(Ui::MUTED);
    bottom->addWidget(clock, 0, Qt::AlignVCenter);
    Ui::Label* time = Ui::label(Ui::format_duration(parsed.seconds), 21, Ui::MUTED);
    time->setObjectName(QStringLiteral("card_time"));
    bottom->addWidget(time, 1, Qt::AlignVCenter);
    Ui::Button* button = Ui::button(action_text, QStringLiteral("primary"), wide ? 56 : 68);
    button->setObjectName(QStringLiteral("card_button"));
    button->setMinimumWidth(Ui::px(wide ? 220 : 260));
    if (wide)
        button->set_font_size(21);
    if (action)
        QObject::connect(button, &QAbstractButton::clicked, button, std::move(action));
    bottom->addWidget(button, 0, Qt::AlignVCenter);
    card->button = button;
    column->addLayout(bottom);

    refresh_cost(card, parsed.cost, false);
    return card;
}

void refresh_cost(const Card& card, const PlanetState::ResourceSet& cost, bool block)
{
    if (!card || !card->cost_holder)
        return;
    QLayout* layout = card->cost_holder->layout();
    while (QLayoutItem* old = layout->takeAt(0)) {
        delete old->widget();
        delete old;
    }
    const Game& game = Game::instance();
    layout->addWidget(Ui::cost_row(cost.to_json(), game.resources_now().to_json(), 21));
    if (card->button)
        card->button->setEnabled(!block && game.can_afford(cost));
}

Progress progress_row(const QString& icon_name, const QString& text, const QString& starts,
                      const QString& finishes, const QColor& colour)
{
    auto row = std::make_shared<ProgressRef>();
    row->starts = starts;
    row->finishes = finishes;

    auto* root = new QWidget;
    root->setObjectName(QStringLiteral("progress_row"));
    auto* list = Ui::vbox(6);
    root->setLayout(list);
    auto* line = Ui::hbox(12);
    line->addWidget(Ui::icon_rect(icon_name, 52), 0, Qt::AlignVCenter);
    auto* column = Ui::vbox(4);
    auto* top = Ui::hbox(8);
    QLabel* caption = Ui::bold(Ui::label(text, 22), 600);
    clip(caption);
    top->addWidget(caption, 1);
    QLabel* remain = Ui::bold(Ui::label(QString(), 21, Ui::lightened(colour, 0.3)), 700);
    remain->setObjectName(QStringLiteral("progress_remain"));
    top->addWidget(remain, 0);
    column->addLayout(top);
    Ui::ProgressBar* bar = Ui::progress(0.0, colour, 10);
    column->addWidget(bar);
    line->addLayout(column, 1);
    list->addLayout(line);

    row->root = root;
    row->bar = bar;
    row->remain = remain;
    tick_progress(row);
    return row;
}

void tick_progress(const Progress& row)
{
    if (!row)
        return;
    const Game::Progress p = Game::instance().progress_of(row->starts, row->finishes);
    const bool waiting = Api::parse_time(row->starts) > Api::instance().server_now();
    if (row->bar)
        row->bar->set_value(p.fraction);
    if (row->remain)
        row->remain->setText((waiting ? QStringLiteral("wartet · ") : QString()) +
                             Ui::format_duration(p.remaining));
}

QWidget* effect_row(const Json& effect, int64_t level)
{
    if (!effect.is_object())
        return nullptr;
    return effect_row(PlanetState::Item::from(Json{{"effect", effect}}).effect, level);
}

QWidget* effect_row(const std::optional<PlanetState::Effect>& effect, int64_t level)
{
    if (!effect)
        return nullptr;
    std::vector<EffectEntry> entries;
    for (const std::string_view r : Game::RESOURCES) {
        const double v = effect->production.value(r);
        if (std::fabs(v) >= EFFECT_MIN)
            entries.push_back({QString::fromLatin1(r.data(), qsizetype(r.size())), Ui::signed_num(v) + QStringLiteral("/h"),
                               v > 0 ? Ui::GOOD : Ui::BAD});
    }
    if (std::fabs(effect->energy) >= EFFECT_MIN)
        entries.push_back({QStringLiteral("energy"), Ui::signed_num(effect->energy) + QStringLiteral(" Energie"),
                           effect->energy > 0 ? Ui::GOOD : Ui::WARN});
    for (const std::string_view r : Game::RESOURCES) {
        const double v = effect->capacity.value(r);
        if (v >= EFFECT_MIN)
            entries.push_back({QString::fromLatin1(r.data(), qsizetype(r.size())),
                               Ui::signed_num(v) + QStringLiteral(" Lagerplatz"), Ui::GOOD});
    }
    if (entries.empty())
        return nullptr;

    auto* panel = new Ui::Panel(Ui::box(Ui::at_alpha(Ui::WHITE, 0.04), 10, 10));
    panel->setObjectName(QStringLiteral("effect_row"));
    auto* inside = Ui::vbox(0);
    panel->setLayout(inside);
    QWidget* flow = Ui::flow_row(16, 4);
    flow->layout()->addWidget(Ui::label(QStringLiteral("Stufe %1:").arg(level), 19, Ui::MUTED));
    for (const EffectEntry& e : entries)
        flow->layout()->addWidget(resource_and_text(e.resource, 26, Ui::bold(Ui::label(e.text, 19, e.colour), 600)));
    inside->addWidget(flow);
    return panel;
}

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
    auto* w = new QWidget;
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
