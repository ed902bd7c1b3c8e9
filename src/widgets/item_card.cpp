/*
 * Builds the widgets of an item card once and writes new values into them on later calls of set().
 * Both kinds share a head of icon, title, badge and description; below it a locked card has a
 * requirements row, an open one a cost holder, a duration and an action button. The constructor
 * and set() both return early for a locked card, because its _cost, _time and _button stay null.
 * The shared reference _ref carries the card's panel, item and button to the Cards functions, and
 * set() resets it before the new cost is shown.
 */
#include "widgets/item_card.h"

#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/cost_line.h"

#include <QStringList>

namespace {

// Fill of a locked card's panel, where an open card has Ui::GLASS.
const QColor LOCKED_FILL = Ui::rgba(0.05, 0.06, 0.12, 0.70);
// A locked card's icon: greyed and slightly transparent.
const QColor LOCKED_ICON = Ui::rgba(0.55, 0.55, 0.65, 0.8);

// Leaves a label alone when it already shows the text, so setting a card again with unchanged
// values does not touch it.
void set_text(QLabel* label, const QString& text)
{
    if (label->text() != text)
        label->setText(text);
}

} // namespace

// Kind and width class are fixed here: sizes come from Ui::wide as it is now, and set() never
// resizes, so a change of Ui::wide needs a new card.
ItemCard::ItemCard(bool locked)
    : Ui::Panel(Ui::panel_box(locked ? LOCKED_FILL : Ui::GLASS)), _locked(locked), _wide(Ui::wide)
{
    const Reuse::Suspend own_parts;
    _ref = std::make_shared<Cards::CardRef>();
    _ref->panel = this;
    _column = Ui::vbox(10);
    setLayout(_column);

    // Icon beside title, level badge and description.
    auto* top = Ui::hbox(_wide ? 12 : 16);
    _icon = Ui::icon_rect(QString(), _wide ? 72 : 96);
    if (locked)
        _icon->set_tint(LOCKED_ICON);
    top->addWidget(_icon, 0, Qt::AlignTop);
    auto* text_column = Ui::vbox(4);
    _head = Ui::hbox(8);
    const double title_size = _wide ? 21 : 24;
    _title = Ui::label(QString(), title_size, locked ? Ui::MUTED : Ui::TEXT, Qt::AlignLeft, true);
    _title->setFont(Ui::font(700, true, title_size));
    _head->addWidget(_title, 1);
    text_column->addLayout(_head);
    _description = Ui::label(QString(), _wide ? 17 : 19, Ui::MUTED, Qt::AlignLeft, true);
    text_column->addWidget(_description);
    top->addLayout(text_column, 1);
    _column->addLayout(top);

    if (locked) {
        // One row that never grows: stretched to a taller neighbour, the lock
        // stays beside its text and the free room goes below.
        auto* needs = new QWidget;
        // Maximum makes the size hint the upper limit of the row's height; the stretch added after
        // it takes the surplus.
        needs->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
        auto* row = Ui::hbox(10);
        needs->setLayout(row);
        row->addWidget(Ui::icon_rect(QStringLiteral("nav_lock"), 28), 0, Qt::AlignTop);
        _needs = Ui::label(QString(), 20, Ui::WARN, Qt::AlignLeft | Qt::AlignTop, true);
        _needs->setObjectName(QStringLiteral("card_requirements"));
        row->addWidget(_needs, 1, Qt::AlignTop);
        _column->addWidget(needs);
        _column->addStretch(1);
        return;
    }

    auto* holder = new QWidget;
    holder->setObjectName(QStringLiteral("card_cost"));
    holder->setLayout(Ui::vbox(0));
    _cost = new CostLine(21);
    holder->layout()->addWidget(_cost);
    // Only an open card fills cost_holder and button in the reference; a locked one has returned
    // by now.
    _ref->cost_holder = holder;
    _column->addWidget(holder);

    auto* bottom = Ui::hbox(12);
    Ui::IconView* clock = Ui::icon_rect(QStringLiteral("nav_clock"), 26);
    clock->set_tint(Ui::MUTED);
    bottom->addWidget(clock, 0, Qt::AlignVCenter);
    _time = Ui::label(QString(), 21, Ui::MUTED);
    _time->setObjectName(QStringLiteral("card_time"));
    bottom->addWidget(_time, 1, Qt::AlignVCenter);
    _button = Ui::button(QString(), QStringLiteral("primary"), _wide ? 56 : 68);
    _button->setObjectName(QStringLiteral("card_button"));
    _button->setMinimumWidth(Ui::px(_wide ? 220 : 260));
    if (_wide)
        _button->set_font_size(21);
    bottom->addWidget(_button, 0, Qt::AlignVCenter);
    _ref->button = _button;
    _column->addLayout(bottom);
}

void ItemCard::set(const QString& icon_name, const QString& title, const QString& level_text,
                   const QString& description, const Json& item, const QString& action_text,
                   std::function<void()> action, QWidget* extra)
{
    const Reuse::Suspend own_parts;
    const PlanetState::Item parsed = PlanetState::Item::from(item);
    // What the screen set on the last build's reference is its own again.
    _ref->item = item.is_object() ? item : Json::object();
    _ref->cost.reset();
    _ref->block = false;
    _ref->spin = nullptr;

    if (_icon->icon_name() != icon_name)
        _icon->set_icon_name(icon_name);
    set_text(_title, title);
    if (accessibleName() != title) {
        setAccessibleName(title);
        // Every card's button says the same ("Ausbauen"): it names its card too.
        if (_button)
            _button->setAccessibleDescription(title);
    }
    if (level_text.isEmpty()) {
        // A card set without a level must not keep the badge of its last values. Deleting null
        // does nothing, and a deleted widget leaves its layout by itself.
        delete _badge;
        _badge = nullptr;
    } else if (_badge) {
        if (_badge->text() != level_text)
            _badge->set_text(level_text);
    } else {
        _badge = Ui::badge(level_text, _locked ? Ui::MUTED : Ui::ACCENT);
        _head->addWidget(_badge, 0, Qt::AlignTop);
    }
    set_text(_description, description);

    // The same extra set again stays where it is. _extra is a QPointer, so one destroyed elsewhere
    // compares as null here.
    if (extra != _extra) {
        // The last extra may have gone to another card of this build; one
        // still here goes, and no later card of this build may take it.
        if (_extra && _extra->parentWidget() == this)
            Reuse::discard(_extra);
        _extra = extra;
        if (extra) {
            // The extra may still sit in the layout it was built in, so it is taken out there
            // first. Index 1 of the column is right below the head, above the requirements or the
            // cost.
            if (QWidget* holder = extra->parentWidget(); holder && holder->layout())
                holder->layout()->removeWidget(extra);
            _column->insertWidget(1, extra);
        }
    }

    if (_locked) {
        QStringList needs;
        // With 8 missing requirements the loop names 6 and the line ends in "+2 weitere"; with 6
        // or fewer nothing is counted.
        const int total = int(parsed.missing.size());
        for (int i = 0; i < total && i < MAX_NEEDS; ++i)
            needs << Cards::requirement_text(parsed.missing[size_t(i)]);
        if (total > MAX_NEEDS)
            needs << QStringLiteral("+%1 weitere").arg(total - MAX_NEEDS);
        set_text(_needs, QStringLiteral("Benötigt: ") + needs.join(QStringLiteral(", ")));
        return;
    }

    set_text(_time, Ui::format_duration(parsed.seconds));
    _button->set_text(action_text);
    // The handler of the last set() has to go first, or one click would run the old action and the
    // new one. Without an action the button stays unconnected.
    disconnect(_action);
    _action = {};
    if (action)
        _action = connect(_button, &QAbstractButton::clicked, _button, std::move(action));
    Cards::refresh_cost(_ref, parsed.cost, false);
}
