/*
 * Turns the held planet state into a live sheet of sliders and sends back the settings the player
 * changes. State flows one way: Game::changed runs EnergyView::sync(), which fills the summary,
 * splits the power items by the sign of their energy and hands each one to a SliderRow. Input
 * flows back through the view, which tracks whether a drag is running and decides when
 * SliderRow::commit() may post. The drag flag also holds sync() off, and a second flag remembers
 * that a state was missed. The free functions at the end do the arithmetic and build the request
 * path and body without touching any widget.
 */
#include "widgets/energy_menu.h"

#include "base/tr.h"
#include "game/game.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QHash>
#include <QMetaObject>
#include <QSignalBlocker>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace EnergyMenu {

namespace {

const QColor SUMMARY_FILL = Ui::rgba(0.06, 0.12, 0.26, 0.85);
constexpr double ICON = 56;
constexpr double NAME_SIZE = 24;
constexpr double SMALL_SIZE = 19;
constexpr double FIGURE_SIZE = 26;

// A figure too large for a double arrives as infinity; it counts as 0.
double finite(double v) { return std::isfinite(v) ? v : 0.0; }

// Rounds to the nearest percent after limiting the share to 0..1, so 0.734 gives 73 and 1.2 gives
// 100. The share must be a number; sync() replaces a ratio that is not finite before it gets here.
int whole_percent(double share) { return int(std::lround(std::clamp(share, 0.0, 1.0) * 100.0)); }

// One line that is cut off at its end instead of widening its row.
Ui::Label* clipped(Ui::Label* label)
{
    // Ignored makes the layout disregard the text's own width, so a long name takes just the room
    // left over, and the minimum of 0 lets it shrink further.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

Ui::Label* named(Ui::Label* label, const char* name)
{
    label->setObjectName(QString::fromLatin1(name));
    return label;
}

// Icon, bold name over the muted level, and a figure at the right end.
struct Head {
    // All four stay null until make() has run, so make() must come before set() or any use of the
    // figure.
    Ui::IconView* icon = nullptr;
    Ui::Label* name = nullptr;
    Ui::Label* level = nullptr;
    Ui::Label* figure = nullptr;

    // The layout comes back without a parent: the caller must add it to a widget's layout, which
    // then gives the new widgets their parent.
    QHBoxLayout* make(const QColor& figure_colour)
    {
        auto* row = Ui::hbox(14);
        icon = Ui::icon_rect(QString(), ICON);
        row->addWidget(icon, 0, Qt::AlignVCenter);
        auto* text = Ui::vbox(2);
        name = clipped(Ui::label(QString(), NAME_SIZE));
        Ui::bold(name, 700);
        text->addWidget(name);
        level = clipped(Ui::label(QString(), SMALL_SIZE, Ui::MUTED));
        text->addWidget(level);
        row->addLayout(text, 1);
        figure = Ui::label(QString(), FIGURE_SIZE, figure_colour, Qt::AlignRight);
        Ui::bold(figure, 700);
        row->addWidget(figure, 0, Qt::AlignVCenter);
        return row;
    }

    // Leaves the figure to the caller, because it differs by use: a percentage in a slider row, an
    // energy amount for the solar plant.
    void set(const QString& type, int64_t level_value)
    {
        icon->set_icon_name(type);
        name->setText(tr_key(QStringLiteral("B_") + type));
        level->setText(QStringLiteral("Stufe %1").arg(level_value));
    }
};

// Declared ahead because the two classes refer to each other: a row reports to its view, and the
// view creates rows.
class EnergyView;

// One adjustable building: head with its setting, the slider, the preview.
class SliderRow : public Ui::Panel {
public:
    SliderRow(EnergyView* view);

    // Takes over the server's item as the new baseline. _sent becomes the server's percentage, so
    // a later commit() posts only if the player moves away from it.
    void set_item(const PlanetState::PowerItem& item, int step, double ratio)
    {
        _item = item;
        _ratio = ratio;
        _sent = int(item.percent);
        setProperty("power_type", item.type);
        _head.set(item.type, item.level);
        Ui::set_name(_slider, QStringLiteral("Leistung ") + tr_key(QStringLiteral("B_") + item.type));
        // Values the server sets are no change of the player's.
        const QSignalBlocker quiet(_slider);
        _slider->set_step(step);
        _slider->setValue(_sent);
        // With the signals blocked, valueChanged does not reach the view, so the figure and the
        // preview have to be written here.
        show_setting(_sent);
    }

    // Works from the item and ratio kept by set_item(), so the preview follows the slider without
    // asking the server. It changes neither _sent nor the state.
    void show_setting(int setting)
    {
        _head.figure->setText(QStringLiteral("%1 %").arg(setting));
        _info->setText(info_text(_item, setting, _ratio));
    }

    // Sends the slider's value unless it is the one sent last; true when sent.
    bool commit()
    {
        const int value = _slider->value();
        if (_retired || value == _sent)
            return false;
        // Recorded before the request goes out, so a second commit() at the same value sends
        // nothing. With 100 sent last and the slider at 70, the first call posts {type: 70} and
        // the next returns false.
        _sent = value;
        Json order = Json::object();
        order[_item.type.toStdString()] = value;
        Game::instance().act(power_path(Game::instance().planet_id), order);
        return true;
    }

    // Its building left the state: it goes, and sends nothing on the way.
    void retire() { _retired = true; }

private:
    // A copy, so the preview does not depend on the item list, which the view replaces with each
    // state it takes in.
    PlanetState::PowerItem _item;
    double _ratio = 1.0;
    // The setting last received from the server or posted to it; commit() compares the slider
    // against it.
    int _sent = 100;
    bool _retired = false;
    Head _head;
    Ui::Slider* _slider = nullptr;
    Ui::Label* _info = nullptr;
};

// The sheet's content. It owns its rows by building type and place, so a
// new state sets values on the widgets it already has.
class EnergyView : public QWidget {
public:
    EnergyView()
    {
        setObjectName(QStringLiteral("energy_menu"));
        auto* outer = Ui::vbox(0);
        setLayout(outer);
        _body = new QWidget;
        // Hidden until sync() has a state to show, so the sheet never appears with empty figures.
        _body->setVisible(false);
        outer->addWidget(_body);
        auto* list = Ui::vbox(14);
        _body->setLayout(list);

        list->addWidget(_make_summary());

        list->addWidget(Cards::section(QStringLiteral("Kraftwerke")));
        list->addWidget(_make_solar());
        _plants = _rows_holder(QStringLiteral("energy_plants"));
        list->addWidget(_plants);
        _no_plants = named(Ui::label(QStringLiteral("Noch kein Kraftwerk gebaut."), 21, Ui::MUTED), "energy_no_plants");
        list->addWidget(_no_plants);

        list->addWidget(Cards::section(QStringLiteral("Verbraucher"),
                                       QStringLiteral("Gedrosselte Minen fördern weniger, brauchen aber auch "
                                                      "weniger Energie.")));
        _mines = _rows_holder(QStringLiteral("energy_mines"));
        list->addWidget(_mines);
        _no_mines = named(Ui::label(QStringLiteral("Noch keine Minen gebaut."), 21, Ui::MUTED), "energy_no_mines");
        list->addWidget(_no_mines);

        _reset = Ui::button(QStringLiteral("Alles auf 100 %"), QStringLiteral("secondary"));
        _reset->setObjectName(QStringLiteral("energy_reset"));
        // Reads _items at the moment of the click, so the order covers the buildings of the latest
        // state taken in, not those present when the button was made.
        connect(_reset, &QAbstractButton::clicked, this, [this] {
            Game::instance().act(power_path(Game::instance().planet_id), full_power_order(_items),
                                 QStringLiteral("Alle Gebäude laufen wieder voll"));
        });
        list->addWidget(_reset);
        list->addWidget(Ui::spacer(12));

        connect(&Game::instance(), &Game::changed, this, [this] { sync(); });
        // The signal reports later changes only; a state that is already held has to be fetched by
        // this first call.
        sync();
    }

    // Brings everything in step with the held planet state; while a slider
    // is held it only notes that a state came, so the slider under the
    // finger is never replaced or moved.
    void sync()
    {
        Game& game = Game::instance();
        if (!game.has_state())
            return;
        if (_dragging) {
            _stale = true;
            return;
        }
        _stale = false;
        const Json& state = game.state;
        PlanetState::Power power = PlanetState::power(state);
        // Cut before the list is split and stored, so the rows and the reset order work from the
        // same items.
        if (power.items.size() > size_t(MAX_ITEMS))
            power.items.resize(size_t(MAX_ITEMS));
        const PlanetState::Energy energy = PlanetState::energy(state);
        // A ratio that is not finite counts as full supply, and others are limited to 0..1. The
        // summary and each row's preview use this one value.
        const double ratio = std::isfinite(energy.ratio) ? std::clamp(energy.ratio, 0.0, 1.0) : 1.0;
        _fill_summary(finite(energy.produced), finite(energy.consumed), ratio, PlanetState::active(state));

        const int64_t solar_level = PlanetState::level(state, "solarPlant");
        _solar->setVisible(solar_level > 0);
        if (solar_level > 0) {
            _solar_head.set(QStringLiteral("solarPlant"), solar_level);
            _solar_head.figure->setText(Ui::signed_num(finite(power.solar)));
        }

        // These point into power.items, so that vector must not grow or shrink until the rows are
        // placed. An item with an energy of exactly 0 matches neither test and gets no row, but it
        // stays in the list for the reset button.
        std::vector<const PlanetState::PowerItem*> producers, consumers;
        for (const PlanetState::PowerItem& item : power.items) {
            if (item.full_energy > 0.0)
                producers.push_back(&item);
            else if (item.full_energy < 0.0)
                consumers.push_back(&item);
        }
        const int step = slider_step(power.step);
        _place_rows(_plants, _plant_rows, producers, step, ratio);
        _place_rows(_mines, _mine_rows, consumers, step, ratio);
        // The solar plant has a panel of its own and is not among the producers, so it has to be
        // counted here too.
        _no_plants->setVisible(solar_level <= 0 && producers.empty());
        _no_mines->setVisible(consumers.empty());
        _reset->setVisible(std::any_of(power.items.begin(), power.items.end(),
                                       [](const PlanetState::PowerItem& i) { return i.percent < 100; }));
        // Moved only now, after the last use of the pointers into it.
        _items = std::move(power.items);
        _body->setVisible(true);
    }

    // A value change that is no drag (a key, the wheel) is sent at once; a
    // press on the track jumps there before it begins a drag, so the
    // decision waits until the press has been handled, and the drag sends.
    void value_changed(SliderRow* row, int value)
    {
        row->show_setting(value);
        if (_dragging)
            return;
        // The row is the context object, so Qt drops the call if the row is destroyed first.
        // commit() reads the slider when it runs: if it goes from 80 to 70 to 60 before the queue
        // is handled, the first call posts 60 and the second finds nothing new.
        QMetaObject::invokeMethod(
            row,
            [this, row] {
                if (!_dragging)
                    row->commit();
            },
            Qt::QueuedConnection);
    }
    void drag_started() { _dragging = true; }
    void drag_ended(SliderRow* row)
    {
        // Cleared before the sync() below, which would otherwise return at once and leave the
        // missed state unseen.
        _dragging = false;
        // Sent: the answer brings the state. Not sent: catch up with what
        // came while the slider was held.
        if (!row->commit() && _stale)
            sync();
    }

private:
    QWidget* _make_summary()
    {
        Ui::Panel* panel = Ui::panel(SUMMARY_FILL);
        panel->setObjectName(QStringLiteral("energy_summary"));
        auto* col = Ui::vbox(12);
        panel->setLayout(col);

        auto* figures = Ui::hbox(10);
        // Builds one caption over its value, adds it to the row with an equal share of the width,
        // and returns the value label for _fill_summary() to update.
        auto column = [figures](const QString& caption, const char* name, const QColor& colour) {
            auto* one = Ui::vbox(2);
            one->addWidget(clipped(Ui::label(caption, SMALL_SIZE, Ui::MUTED, Qt::AlignHCenter)));
            Ui::Label* value = named(clipped(Ui::label(QString(), 34, colour, Qt::AlignHCenter)), name);
            Ui::bold(value, 800);
            one->addWidget(value);
            figures->addLayout(one, 1);
            return value;
        };
        _produced = column(QStringLiteral("Erzeugung"), "energy_produced", Ui::GOOD);
        _consumed = column(QStringLiteral("Verbrauch"), "energy_consumed", Ui::WARN);
        _balance = column(QStringLiteral("Bilanz"), "energy_balance", Ui::TEXT);
        col->addLayout(figures);

        auto* mines = Ui::hbox(10);
        mines->addWidget(Ui::label(QStringLiteral("Minenleistung"), 21, Ui::TEXT), 1);
        _ratio = named(Ui::label(QString(), 21, Ui::GOOD, Qt::AlignRight), "energy_ratio");
        Ui::bold(_ratio, 700);
        mines->addWidget(_ratio);
        col->addLayout(mines);
        _ratio_bar = Ui::progress(1.0, Ui::GOOD);
        _ratio_bar->setObjectName(QStringLiteral("energy_ratio_bar"));
        col->addWidget(_ratio_bar);

        _note = named(Ui::label(QString(), SMALL_SIZE, Ui::WARN, Qt::AlignLeft, true), "energy_note");
        col->addWidget(_note);
        return panel;
    }

    // Consumption arrives as a positive amount and is negated for display. With 120 produced and
    // 150 consumed, the figures stand for 120, -150 and -30, and the balance turns to the BAD
    // colour.
    void _fill_summary(double produced, double consumed, double ratio, bool active)
    {
        _produced->setText(Ui::signed_num(produced));
        _consumed->setText(Ui::signed_num(-consumed));
        _balance->setText(Ui::signed_num(produced - consumed));
        _balance->set_colour(produced < consumed ? Ui::BAD : Ui::TEXT);

        const QColor mines = ratio >= 1.0 ? Ui::GOOD : Ui::BAD;
        _ratio->setText(QStringLiteral("%1 %").arg(whole_percent(ratio)));
        _ratio->set_colour(mines);
        _ratio_bar->set_value(ratio);
        _ratio_bar->set_colour(mines);

        // Holiday mode goes before a shortage, so at most one note shows. With neither, the text
        // stays empty and the label is hidden.
        QString note;
        if (!active)
            note = QStringLiteral("Urlaubsmodus: Die Produktion ruht.");
        else if (ratio < 1.0)
            note = QStringLiteral("Energiemangel! Alle Minen laufen nur mit %1 %. Drossle weniger wichtige Minen, "
                                  "damit die anderen voll fördern – oder baue Kraftwerke aus.")
                       .arg(whole_percent(ratio));
        _note->setText(note);
        _note->setVisible(!note.isEmpty());
    }

    // Has no slider, so nothing about this plant is ever sent. It stays hidden until sync() finds
    // a level above 0.
    QWidget* _make_solar()
    {
        _solar = Ui::panel();
        _solar->setObjectName(QStringLiteral("energy_solar"));
        auto* col = Ui::vbox(8);
        _solar->setLayout(col);
        col->addLayout(_solar_head.make(Ui::GOOD));
        _solar_head.figure->setObjectName(QStringLiteral("energy_solar_value"));
        col->addWidget(Ui::label(QStringLiteral("Läuft immer mit voller Leistung"), SMALL_SIZE, Ui::MUTED));
        _solar->setVisible(false);
        return _solar;
    }

    static QWidget* _rows_holder(const QString& name)
    {
        auto* holder = new QWidget;
        holder->setObjectName(name);
        holder->setLayout(Ui::vbox(14));
        return holder;
    }

    // The rows for `items` in their order: a row already made for the same
    // type and place keeps its widgets, new ones are made, the rest go.
    void _place_rows(QWidget* holder, QHash<QString, SliderRow*>& rows,
                     const std::vector<const PlanetState::PowerItem*>& items, int step, double ratio)
    {
        // The cast relies on _rows_holder(), which gives each holder a Ui::vbox layout.
        auto* layout = static_cast<QVBoxLayout*>(holder->layout());
        QHash<QString, SliderRow*> now;
        QHash<QString, int> seen;
        int index = 0;
        for (const PlanetState::PowerItem* item : items) {
            // Counting per type keeps keys unique when a type occurs twice: the first is "type#0",
            // the second "type#1".
            const QString key = item->type + QLatin1Char('#') + QString::number(seen[item->type]++);
            // take() also removes the entry, so whatever is left in `rows` after the loop has no
            // item any more.
            SliderRow* row = rows.take(key);
            if (!row)
                row = new SliderRow(this);
            row->set_item(*item, step, ratio);
            // A new row has index -1 and is inserted; a kept row moves only if its place changed.
            // Going from a, b, c to c, a, b moves c to the front, after which a and b already
            // stand right.
            if (layout->indexOf(row) != index)
                layout->insertWidget(index, row);
            row->show();
            now.insert(key, row);
            ++index;
        }
        // A row may be gone while its own release is still being handled.
        for (SliderRow* gone : std::as_const(rows)) {
            // Retired first, because a commit queued by value_changed() can still run before the
            // deferred deletion.
            gone->retire();
            layout->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
        rows = std::move(now);
        holder->setVisible(!rows.isEmpty());
    }

    QWidget* _body = nullptr;
    Ui::Label* _produced = nullptr;
    Ui::Label* _consumed = nullptr;
    Ui::Label* _balance = nullptr;
    Ui::Label* _ratio = nullptr;
    Ui::ProgressBar* _ratio_bar = nullptr;
    Ui::Label* _note = nullptr;
    Ui::Panel* _solar = nullptr;
    Head _solar_head;
    QWidget* _plants = nullptr;
    QWidget* _mines = nullptr;
    QHash<QString, SliderRow*> _plant_rows;
    QHash<QString, SliderRow*> _mine_rows;
    Ui::Label* _no_plants = nullptr;
    Ui::Label* _no_mines = nullptr;
    Ui::Button* _reset = nullptr;
    // The items of the last state taken in, including those without a row; the reset button builds
    // its order from them.
    std::vector<PlanetState::PowerItem> _items;
    bool _dragging = false;
    // Set when a state arrives during a drag; drag_ended() then syncs if its commit() sent
    // nothing.
    bool _stale = false;
};

// Defined after EnergyView because the handlers call its members, which needs the complete class.
// The view pointer is not owned.
SliderRow::SliderRow(EnergyView* view) : Ui::Panel(Ui::panel_box())
{
    setObjectName(QStringLiteral("energy_row"));
    auto* col = Ui::vbox(8);
    setLayout(col);
    col->addLayout(_head.make(Ui::WARN));
    _head.figure->setObjectName(QStringLiteral("energy_percent"));
    // A fixed minimum keeps the name beside it from shifting as the percentage gains or loses
    // digits.
    _head.figure->setMinimumWidth(Ui::px(90));
    _slider = new Ui::Slider(0, 100, DEFAULT_STEP);
    _slider->setObjectName(QStringLiteral("energy_slider"));
    col->addWidget(_slider);
    _info = named(Ui::label(QString(), SMALL_SIZE, Ui::MUTED, Qt::AlignLeft, true), "energy_info");
    col->addWidget(_info);

    connect(_slider, &QAbstractSlider::valueChanged, this, [this, view](int v) { view->value_changed(this, v); });
    connect(_slider, &Ui::Slider::drag_started, this, [view] { view->drag_started(); });
    connect(_slider, &Ui::Slider::drag_ended, this, [this, view] { view->drag_ended(this); });
}

} // namespace

QString power_path(int64_t planet_id) { return QStringLiteral("/api/planets/%1/power").arg(planet_id); }

int slider_step(double step)
{
    if (!std::isfinite(step) || step <= 0.0)
        return DEFAULT_STEP;
    // Limited to 100 before rounding, so a huge number cannot overflow the conversion, and to at
    // least 1 after it: 0.3 rounds to 0 and becomes 1, 2.6 becomes 3, 250 becomes 100.
    return int(std::clamp(std::lround(std::min(step, 100.0)), 1L, 100L));
}

double output_at(const PlanetState::PowerItem& item, std::string_view resource, int setting, double ratio)
{
    // For a full output of 200 at 50 percent and a ratio of 0.8, a mine gives 200 * 0.5 * 0.8 = 80
    // and a power plant 100.
    double out = finite(item.full_output.value(resource)) * setting / 100.0;
    if (item.full_energy < 0.0)
        out *= ratio;
    return out;
}

QString info_text(const PlanetState::PowerItem& item, int setting, double ratio)
{
    QStringList parts;
    // The energy is scaled by the setting alone; the ratio affects just the resource outputs that
    // follow.
    parts << QStringLiteral("%1 Energie").arg(Ui::signed_num(finite(item.full_energy) * setting / 100.0));
    for (const std::string_view resource : Game::RESOURCES) {
        // Tests the full output, not the scaled one, so a resource stays listed at a setting of 0
        // and the line keeps its parts while the slider moves.
        if (item.full_output.value(resource) == 0.0)
            continue;
        // The length is passed along because a string_view need not end in a null character.
        const QString id = QString::fromLatin1(resource.data(), qsizetype(resource.size()));
        parts << QStringLiteral("%1 %2/h").arg(Ui::signed_num(output_at(item, resource, setting, ratio)),
                                               tr_key(QStringLiteral("RES_") + id));
    }
    return parts.join(QStringLiteral(" · "));
}

// Keys are types, so two items of one type share a single entry. An empty list gives an empty
// object.
Json full_power_order(const std::vector<PlanetState::PowerItem>& items)
{
    Json order = Json::object();
    for (const PlanetState::PowerItem& item : items)
        order[item.type.toStdString()] = 100;
    return order;
}

// Each call builds a new view, whose constructor has already filled it from the held state when
// the sheet receives it.
void open()
{
    Overlay::instance().sheet(QStringLiteral("Energieverwaltung"), new EnergyView, true);
}

} // namespace EnergyMenu
