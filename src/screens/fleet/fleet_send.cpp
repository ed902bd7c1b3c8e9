/*
 * Builds the fleet dispatch form from top to bottom and turns its spinner values into an order
 * that goes to the preview address first and to the launch address later. An edit ends in
 * `_changed`, which marks the form dirty, disables the launch and starts the single-shot throttle;
 * the tick runs `_update_preview`, and the answer returns through `_take_preview`. The launch
 * button depends on four flags that `_refresh_launch` combines, so code that alters one of them
 * has to call it afterwards. Preview numbers and `_closed` keep late answers from changing the
 * form.
 */
#include "screens/fleet/fleet_send.h"

#include "base/frame_clock.h"
#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/cards.h"

#include <QGridLayout>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

const QColor PREVIEW_FILL = Ui::rgba(0.04, 0.08, 0.18, 0.9);
// Stands in the panel until `_update_preview` or `_take_preview` writes something else there.
const QString HINT_START = QStringLiteral("Wähle Schiffe und Ziel …");

// The mission toggles: the secondary look, pressed (and selected) as a dark
// accent box with a light border; the selected one in white. Made on first
// use, as the secondary style lives in another file's static data.
const Ui::ButtonStyle& mission_style(bool selected)
{
    // Both styles are function statics, so the returned reference stays valid after the call.
    // `chosen` is derived from `toggle` and has to come after it.
    static const Ui::ButtonStyle toggle = Ui::SECONDARY_BUTTON.with_pressed(
        Ui::box(Ui::darkened(Ui::ACCENT, 0.2), 14, 14, Ui::lightened(Ui::ACCENT, 0.3), 2));
    static const Ui::ButtonStyle chosen = toggle.with_text(Ui::WHITE);
    return selected ? chosen : toggle;
}

constexpr int INT_TOP = std::numeric_limits<int>::max();

// A count or amount of any size as a spinner value: hostile figures stay
// inside int, and fractions are cut off (a stock of 99.9 lets 99 fly).
int bounded(double v)
{
    // Written as a negated comparison so that NaN, which compares false with everything, also ends
    // at 0 instead of reaching the cast.
    if (!(v > 0.0))
        return 0;
    // The comparison runs in double because casting a double beyond int's range is undefined: 3e9
    // gives 2147483647.
    return v >= double(INT_TOP) ? INT_TOP : int(std::floor(v));
}

// The clamp runs in 64 bits before the narrowing, so -5 becomes 0 and 3000000000 becomes
// 2147483647 rather than a wrapped number.
int bounded(int64_t v) { return int(std::clamp<int64_t>(v, 0, INT_TOP)); }

// The text for `attack` is looked up as `M_attack`, so a new entry in MISSIONS needs a key of that
// form.
QString mission_name(const QString& id) { return tr_key(QStringLiteral("M_") + id); }

// The preview panel's lines: an empty one would leave a gap in the panel.
void show_text(Ui::Label* label, const QString& text)
{
    label->setText(text);
    label->setVisible(!text.isEmpty());
}

// Puts caption and field into one container, which becomes the field's parent through the layout.
// Hiding the container therefore hides both, as `_build_target` does with the sector.
QWidget* captioned(const QString& caption, QWidget* field)
{
    auto* box = new QWidget;
    auto* column = Ui::vbox(4);
    column->setContentsMargins(0, 0, 0, 0);
    box->setLayout(column);
    column->addWidget(Ui::label(caption, 19, Ui::MUTED));
    column->addWidget(field);
    return box;
}

} // namespace

// Both addresses receive the body that `order` builds.
QString FleetSend::preview_path() { return QStringLiteral("/api/fleets/preview"); }
QString FleetSend::launch_path() { return QStringLiteral("/api/fleets"); }

// The build steps append to one layout, so their order is the order on the screen. They also have
// to run before `select_mission`, which touches the mission buttons, the ship and position
// spinners and, through `_changed`, the launch button.
FleetSend::FleetSend(const Json& preset_args, QWidget* parent)
    : QWidget(parent), preset(preset_args.is_object() ? preset_args : Json::object())
{
    // The form makes its own parts even when opened during a screen's build.
    const Reuse::Suspend own_parts;
    setObjectName(QStringLiteral("fleet_send"));
    const Json& state = Game::instance().state;
    // Needed before `_build_target`, which leaves this planet out of its shortcut buttons; `order`
    // sends it as the origin.
    _origin = PlanetState::planet(state).id;

    auto* list = Ui::vbox(14);
    list->setContentsMargins(0, 0, 0, Ui::px(12));
    // Has to be set before the build steps, as they fetch it back with `layout()` and cast it to
    // QVBoxLayout.
    setLayout(list);
    _build_ships(state);
    _build_target(state);
    _build_missions();
    _build_cargo();
    _build_preview();

    // Opening counts as a preview here, so the first real one goes out about 0.4 seconds later.
    _last_preview = FrameClock::instance().monotonic();
    connect(&_throttle, &Ticker::tick, this, &FleetSend::_on_throttle);
    const QString wanted = json::str(preset, "mission");
    // Selecting the mission also requests the first preview, without any edit by the player. Its
    // side effect comes after the preset target: a preset `expedition` replaces the preset
    // position with 16.
    select_mission(is_mission(wanted) ? wanted : QString::fromLatin1(DEFAULT_MISSION));
}

// Compares exactly, so an empty id or one in different case is no mission.
bool FleetSend::is_mission(const QString& id)
{
    return std::any_of(MISSIONS.begin(), MISSIONS.end(), [&id](std::string_view m) { return id == QLatin1String(m); });
}

FleetSend* FleetSend::open(const Json& preset)
{
    auto* form = new FleetSend(preset);
    Overlay& overlay = Overlay::instance();
    overlay.sheet(QStringLiteral("Flotte losschicken"), form, true);
    // The count is read after the form's sheet has been added, because `_watch` needs the depth
    // that includes it.
    form->_watch(overlay.sheet_count());
    return form;
}

// ---- building --------------------------------------------------------------------

Ui::SpinBox* FleetSend::_spinner(int minimum, int maximum, int value, const QString& name,
                                 const QString& spoken)
{
    // A maximum below the minimum is raised to it (the spinner does that).
    Ui::SpinBox* spin = Ui::spin_box(minimum, maximum, 1, value, 60);
    spin->setObjectName(name);
    Ui::set_name(spin, spoken);
    spin->setMinimumWidth(Ui::px(150));
    // Connected after the start value is in place, so building the form triggers no `_changed`,
    // which would use the launch button before it exists. Later changes come through here whether
    // they were typed or set by a button.
    connect(spin, &QSpinBox::valueChanged, this, &FleetSend::_changed);
    return spin;
}

void FleetSend::_build_ships(const Json& state)
{
    auto* list = static_cast<QVBoxLayout*>(layout());
    list->addWidget(Cards::section(QStringLiteral("1 · Schiffe")));

    std::vector<std::pair<QString, int64_t>> here;
    for (const auto& [type, count] : PlanetState::ships_here(state).entries) {
        // A type without an id could not be sent.
        if (!type.isEmpty() && int(here.size()) < MAX_SHIP_ROWS)
            here.emplace_back(type, count);
    }
    // Without ships `_ships` and `_cargo_per_ship` stay empty: `capacity` gives 0 and
    // `_update_preview` stops before sending a request.
    if (here.empty()) {
        Ui::Label* none = Ui::label(QStringLiteral("Hier liegen keine Schiffe."), 22, Ui::MUTED);
        none->setObjectName(QStringLiteral("no_ships"));
        list->addWidget(none);
        return;
    }

    for (const auto& [type, count] : here) {
        auto* row_widget = new QWidget;
        row_widget->setObjectName(QStringLiteral("ship_row"));
        auto* row = Ui::hbox(12);
        row->setContentsMargins(0, 0, 0, 0);
        row_widget->setLayout(row);
        row->addWidget(Ui::icon_rect(type, 56), 0, Qt::AlignVCenter);
        auto* names = Ui::vbox(2);
        names->addWidget(Ui::bold(Ui::label(tr_key(QStringLiteral("U_") + type), 22)));
        names->addWidget(Ui::label(QStringLiteral("verfügbar: %1").arg(Ui::format_num(double(count))), 18,
                                   Ui::MUTED));
        row->addLayout(names, 1);

        // The stock becomes the spinner's maximum, and the buttons for one type and for all types
        // read it back from there.
        Ui::SpinBox* spin = _spinner(0, bounded(count), 0, QStringLiteral("ship_spin"),
                                     QStringLiteral("Anzahl ") + tr_key(QStringLiteral("U_") + type));
        spin->setProperty("type", type);
        row->addWidget(spin, 0, Qt::AlignVCenter);
        Ui::Button* all = Ui::button(QStringLiteral("Alle"), QStringLiteral("ghost"), 60);
        all->setObjectName(QStringLiteral("ship_all"));
        all->setProperty("type", type);
        // The spinner is the connection's context object, so the handler goes away with it and
        // never uses a dangling pointer.
        connect(all, &QAbstractButton::clicked, spin, [spin] { spin->set_value(spin->maximum()); });
        row->addWidget(all, 0, Qt::AlignVCenter);
        list->addWidget(row_widget);
        _ships.emplace_back(type, spin);
    }

    Ui::Button* every = Ui::button(QStringLiteral("Alle Schiffe wählen"), QStringLiteral("secondary"), 60);
    every->setObjectName(QStringLiteral("all_ships"));
    // Works on the types that have a row, so ships beyond MAX_SHIP_ROWS are not included.
    connect(every, &QAbstractButton::clicked, this, [this] {
        for (const auto& [type, spin] : _ships)
            spin->set_value(spin->maximum());
    });
    list->addWidget(every);

    // Room per ship comes from another list than the counts above, so `capacity` has to match the
    // two by type.
    for (const PlanetState::Item& item : PlanetState::ships(state)) {
        const bool listed = std::any_of(_cargo_per_ship.begin(), _cargo_per_ship.end(),
                                        [&item](const auto& entry) { return entry.first == item.type; });
        // The first entry of a type wins and duplicates are ignored. A missing or negative cargo
        // figure is stored as 0, so no ship can reduce the room of the others.
        if (!listed)
            _cargo_per_ship.emplace_back(item.type, std::max(0.0, item.cargo.value_or(0.0)));
    }
}

void FleetSend::_build_target(const Json& state)
{
    auto* list = static_cast<QVBoxLayout*>(layout());
    list->addWidget(Cards::section(QStringLiteral("2 · Ziel")));

    const PlanetState::Planet here = PlanetState::planet(state);
    const PlanetState::Universe universe = PlanetState::universe(state);
    const Json& target = json::obj(preset, "target");
    const bool preset_target = !target.empty();
    // Gives a spinner its start value. Without a preset target that is the origin's own
    // coordinate; with one, a field that is left out falls back to the own value by itself. A
    // preset holding just system 7, opened from 2:5:9, starts at 2:7:9.
    auto start = [&](std::string_view key, int64_t own) {
        const int64_t v = preset_target ? json::integer(target, key, own) : own;
        // Coordinates begin at 1, so a preset of 0 or below starts there.
        return int(std::clamp<int64_t>(v, 1, INT_TOP));
    };
    // A universe size of 0 gives a maximum below the minimum; by the rule in `_spinner` it is
    // raised to 1, and one valid value remains.
    _sector = _spinner(1, bounded(universe.sectors), start("sector", here.sector), QStringLiteral("sector_spin"),
                       QStringLiteral("Sektor"));
    _system = _spinner(1, bounded(universe.systems), start("system", here.system), QStringLiteral("system_spin"),
                       QStringLiteral("System"));
    // The range has to include 16, or `select_mission` could not send an expedition to the
    // expanses.
    _position = _spinner(1, EXPANSE_POSITION, start("position", here.position), QStringLiteral("position_spin"),
                         QStringLiteral("Position"));

    auto* row = Ui::hbox(12);
    QWidget* sector_field = captioned(QStringLiteral("Sektor"), _sector);
    sector_field->setObjectName(QStringLiteral("sector_field"));
    row->addWidget(sector_field, 1);
    // With a single sector the spinner holds 1 and is not shown. Only ever
    // hidden here: showing a widget that has no parent yet opens it as a
    // window of its own, which takes the activation from the game's.
    if (universe.sectors <= 1)
        sector_field->hide();
    row->addWidget(captioned(QStringLiteral("System"), _system), 1);
    row->addWidget(captioned(QStringLiteral("Position"), _position), 1);
    list->addLayout(row);

    const std::vector<PlanetState::PlanetSummary> planets = PlanetState::planets(state);
    if (planets.size() > 1) {
        Ui::Label* caption = Ui::label(QStringLiteral("Eigene Planeten:"), 19, Ui::MUTED);
        caption->setObjectName(QStringLiteral("own_planets"));
        list->addWidget(caption);
        QWidget* flow_widget = Ui::flow_row(10, 8);
        auto* flow = static_cast<Ui::FlowLayout*>(flow_widget->layout());
        int shown = 0;
        for (const PlanetState::PlanetSummary& p : planets) {
            // The limit counts buttons made, not planets read, so the skipped origin takes up none
            // of the places.
            if (p.id == _origin || shown == MAX_PLANET_BUTTONS)
                continue;
            ++shown;
            Ui::Button* go = Ui::button(QStringLiteral("%1 [%2]").arg(p.name, p.coords), QStringLiteral("ghost"), 52);
            go->setObjectName(QStringLiteral("own_planet"));
            go->setProperty("planet_id", qint64(p.id));
            go->set_font_size(20);
            // A copy for the handler, as `p` refers into a local vector that is gone when the
            // button is pressed.
            const QString coords = p.coords;
            connect(go, &QAbstractButton::clicked, this, [this, coords] { _go_to(coords); });
            flow->addWidget(go);
        }
        list->addWidget(flow_widget);
    }
    list->addWidget(Ui::label(QStringLiteral("Position 16 = unbekannte Weiten (Expedition)"), 18, Ui::MUTED));
}

void FleetSend::_build_missions()
{
    auto* list = static_cast<QVBoxLayout*>(layout());
    list->addWidget(Cards::section(QStringLiteral("3 · Auftrag")));
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(Ui::px(10));
    grid->setVerticalSpacing(Ui::px(10));
    int i = 0;
    for (const std::string_view id_view : MISSIONS) {
        const QString id = QString::fromLatin1(id_view);
        // Each button starts unselected; the `select_mission` call at the end of the constructor
        // marks the first choice.
        Ui::Button* b = Ui::button(mission_name(id), mission_style(false), 64);
        b->setObjectName(QStringLiteral("mission"));
        b->setProperty("mission", id);
        // A click flips a checkable button before `clicked` is emitted. `select_mission` then sets
        // the state of each button again, so pressing the chosen mission twice leaves it checked.
        b->setCheckable(true);
        connect(b, &QAbstractButton::clicked, this, [this, id] { select_mission(id); });
        // Fills two columns row by row: index 0 goes to row 0, column 0, index 3 to row 1, column
        // 1, and index 7 to row 3, column 1.
        grid->addWidget(b, i / 2, i % 2);
        _mission_buttons.emplace_back(id, b);
        ++i;
    }
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    list->addLayout(grid);
}

void FleetSend::_build_cargo()
{
    auto* list = static_cast<QVBoxLayout*>(layout());
    list->addWidget(Cards::section(QStringLiteral("4 · Ladung")));
    // Stays empty until the first `_update_preview` fills it in.
    _capacity = Ui::label(QString(), 20, Ui::MUTED);
    _capacity->setObjectName(QStringLiteral("capacity"));
    list->addWidget(_capacity);

    // Read once, so the cargo maxima are the stock at opening and do not grow while the form is
    // open.
    const PlanetState::ResourceSet stock = Game::instance().resources_now();
    for (std::size_t i = 0; i < Game::RESOURCES.size(); ++i) {
        const std::string_view res = Game::RESOURCES[i];
        const QString id = QString::fromLatin1(res);
        auto* row = Ui::hbox(12);
        // The icon files are white; each resource shows in its own colour.
        Ui::IconView* icon = Ui::icon_rect(QStringLiteral("res_") + id, 48);
        icon->set_tint(Ui::res_color(id));
        row->addWidget(icon, 0, Qt::AlignVCenter);
        // `_cargo` and `RESOURCES` share their index, and `order` relies on it to name the
        // amounts. The array has three places, so it must grow along with the resource list.
        _cargo[i] = _spinner(0, bounded(stock.value(res)), 0, QStringLiteral("cargo_spin"),
                             QStringLiteral("Ladung ") + Ui::icon_meaning(QStringLiteral("res_") + id));
        _cargo[i]->setProperty("resource", id);
        row->addWidget(_cargo[i], 1, Qt::AlignVCenter);
        Ui::Button* max = Ui::button(QStringLiteral("Max"), QStringLiteral("ghost"), 60);
        max->setObjectName(QStringLiteral("cargo_max"));
        max->setProperty("resource", id);
        // Hands over the index instead of an amount, since the free room depends on the ships and
        // the other cargo at the moment of the press.
        connect(max, &QAbstractButton::clicked, this, [this, i] { _fill(i); });
        row->addWidget(max, 0, Qt::AlignVCenter);
        list->addLayout(row);
    }
}

void FleetSend::_build_preview()
{
    auto* list = static_cast<QVBoxLayout*>(layout());
    Ui::Panel* panel = Ui::panel(PREVIEW_FILL, 16, 14.0);
    panel->setObjectName(QStringLiteral("preview_panel"));
    auto* column = Ui::vbox(6);
    panel->setLayout(column);
    // One line each for flight, return and fuel.
    _preview = Ui::label(HINT_START, 22);
    _preview->setObjectName(QStringLiteral("preview"));
    column->addWidget(_preview);
    _error = Ui::label(QString(), 22, Ui::BAD, Qt::AlignLeft, true);
    _error->setObjectName(QStringLiteral("preview_error"));
    _error->hide();
    column->addWidget(_error);
    list->addWidget(panel);

    _launch = Ui::button(QStringLiteral("Flotte starten"), QStringLiteral("primary"));
    _launch->setObjectName(QStringLiteral("launch"));
    // No preview has been answered yet; from here on `_refresh_launch` alone decides about the
    // button.
    _launch->setEnabled(false);
    connect(_launch, &QAbstractButton::clicked, this, &FleetSend::_launch_order);
    list->addWidget(_launch);
}

// ---- the player's edits ------------------------------------------------------------

void FleetSend::select_mission(const QString& id)
{
    if (!is_mission(id))
        return;
    _mission = id;
    // The previous choice is not looked up: every button is set again, one on and the others off.
    for (const auto& [mission, button] : _mission_buttons) {
        const bool on = mission == id;
        button->set_button_style(mission_style(on));
        button->setChecked(on);
    }
    // Espionage clears the ship selection down to a single probe. If no probe type has a row, all
    // counts end at 0 and the preview asks for a ship.
    if (id == QLatin1String("espionage")) {
        for (const auto& [type, spin] : _ships)
            spin->set_value(type == QLatin1String("probe") ? 1 : 0);
    } else if (id == QLatin1String("expedition")) {
        // Only the position moves; sector and system stay as the player chose them.
        _position->set_value(EXPANSE_POSITION);
    }
    // Called even if no spinner moved, because the mission is itself part of the order.
    _changed();
}

// Gives one resource the room that the other cargo leaves, but no more than its stock. With room
// for 500 and 200 loaded of the others, a stock of 1000 sets 300 and a stock of 100 sets 100. If
// the others already exceed the room, the negative rest becomes 0 in `bounded`.
void FleetSend::_fill(std::size_t resource)
{
    double others = 0.0;
    for (std::size_t i = 0; i < _cargo.size(); ++i)
        if (i != resource)
            others += _cargo[i]->value();
    const double room = capacity() - others;
    Ui::SpinBox* spin = _cargo[resource];
    spin->set_value(std::min(spin->maximum(), bounded(room)));
}

// Expects `sector:system:position`, so `1:42:7` sets the spinners to 1, 42 and 7. All parts are
// checked in a first loop and set in a second, so that one bad part leaves the old target whole
// instead of half replaced.
void FleetSend::_go_to(const QString& coords)
{
    const QStringList parts = coords.split(QLatin1Char(':'));
    if (parts.size() != 3)
        return;
    const std::array<Ui::SpinBox*, 3> spins = {_sector, _system, _position};
    std::array<int, 3> values{};
    for (std::size_t i = 0; i < spins.size(); ++i) {
        bool ok = false;
        const qint64 v = parts[qsizetype(i)].trimmed().toLongLong(&ok);
        // Coordinates the spinners cannot hold exactly would aim elsewhere.
        if (!ok || v < spins[i]->minimum() || v > spins[i]->maximum())
            return;
        values[i] = int(v);
    }
    for (std::size_t i = 0; i < spins.size(); ++i)
        spins[i]->set_value(values[i]);
}

// ---- previews -----------------------------------------------------------------

void FleetSend::_changed()
{
    // Set before `_refresh_launch`, which reads it to disable the button.
    _dirty = true;
    // The launch sends only what the server has just previewed.
    _refresh_launch();
    // A running throttle covers this edit too: the spinners are read when it ticks, so the latest
    // values are the ones sent.
    if (_closed || _throttle.active())
        return;
    // Right after a quiet spell the preview goes out on the clock's next
    // turn, so that the changes of one press go out as one order.
    const double since = FrameClock::instance().monotonic() - _last_preview;
    // Waits for what is left of the gap: 0.1 seconds after the last preview that is 0.3, and 2
    // seconds after it 0.
    _throttle.set_period(std::max(0.0, PREVIEW_GAP - since));
    _throttle.start();
}

void FleetSend::_on_throttle()
{
    if (!_dirty || _closed)
        return;
    // Cleared before the request goes out, so an edit made while the answer is under way sets it
    // again and keeps the launch disabled even if that answer is positive.
    _dirty = false;
    // Measured from the sending, so a slow server does not stretch the gap between requests.
    _last_preview = FrameClock::instance().monotonic();
    _update_preview();
}

// Sums count times room per ship: 3 ships with 50 each and 2 with 1000 each give 2150. A type
// without an entry in `_cargo_per_ship` adds nothing.
double FleetSend::capacity() const
{
    double room = 0.0;
    for (const auto& [type, spin] : _ships) {
        if (spin->value() <= 0)
            continue;
        // An init-capture: clang before 16 cannot capture a structured binding.
        const auto it = std::find_if(_cargo_per_ship.begin(), _cargo_per_ship.end(),
                                     [&type = type](const auto& entry) { return entry.first == type; });
        if (it != _cargo_per_ship.end())
            room += it->second * spin->value();
    }
    return room;
}

// Reads the spinners afresh on each call and stores nothing, so preview and launch send the same
// order as long as nobody edits in between.
Json FleetSend::order() const
{
    Json ships = Json::object();
    // Types at 0 are left out, which is how `_update_preview` recognises an empty selection. Cargo
    // amounts are sent even at 0.
    for (const auto& [type, spin] : _ships)
        if (spin->value() > 0)
            ships[type.toStdString()] = spin->value();
    Json cargo = Json::object();
    for (std::size_t i = 0; i < _cargo.size(); ++i)
        cargo[std::string(Game::RESOURCES[i])] = _cargo[i]->value();
    return Json{{"originPlanetId", _origin},
                {"mission", _mission.toStdString()},
                {"target", {{"sector", _sector->value()}, {"system", _system->value()}, {"position", _position->value()}}},
                {"ships", std::move(ships)},
                {"cargo", std::move(cargo)}};
}

void FleetSend::_update_preview()
{
    const Json body = order();
    const double room = capacity();
    double loaded = 0.0;
    for (const Ui::SpinBox* spin : _cargo)
        loaded += spin->value();
    _capacity->setText(QStringLiteral("Laderaum: %1 / %2").arg(Ui::format_num(loaded), Ui::format_num(room)));
    // Too much cargo only changes the colour; the request still goes out, and the server's answer
    // decides.
    _capacity->set_colour(loaded > room ? Ui::BAD : Ui::MUTED);

    // Whatever was asked before is out of date now.
    const int seq = ++_seq;
    // `_dirty` is already false when the throttle calls this, so without the reset the previous
    // positive answer would enable the launch for an order not yet previewed.
    _preview_ok = false;
    _refresh_launch();
    if (json::obj(body, "ships").empty()) {
        show_text(_preview, QStringLiteral("Wähle mindestens ein Schiff."));
        show_text(_error, QString());
        return;
    }
    ++_previews_sent;
    Api::instance().api_post(preview_path(), body, this,
                             [this, seq](const ApiResult& result) { _take_preview(seq, result); });
}

// Ends in one of three ways: the request failed, the server refused the order, or it accepted it.
// Only the last one sets `_preview_ok`.
void FleetSend::_take_preview(int seq, const ApiResult& result)
{
    // With requests 3 and 4 under way `_seq` is 4, so the answer to 3 is dropped here even if it
    // arrives last.
    if (_closed || seq != _seq)
        return;
    if (!result.ok) {
        // A refusal always says something, even when the server's message is empty.
        show_text(_error, result.message.isEmpty() ? tr_key(QStringLiteral("ERR_UNKNOWN")) : result.message);
        _refresh_launch();
        return;
    }
    const Json& answer = result.data;
    // A request that succeeded can still carry a refusal, and an answer without `ok` counts as
    // one.
    if (!json::boolean(answer, "ok", false)) {
        const QString reason = json::str(answer, "message");
        show_text(_preview, QString());
        show_text(_error, reason.isEmpty() ? QStringLiteral("Nicht möglich") : reason);
        _refresh_launch();
        return;
    }
    QStringList lines;
    lines << QStringLiteral("Flugzeit: %1 · Ankunft %2 Uhr")
                 .arg(Ui::format_duration(json::num(answer, "flightSeconds")),
                      Ui::clock(Api::parse_time(json::str(answer, "arriveAt"))));
    // Null means no return flight; a stamp that cannot be read shows none either.
    const double back = Api::parse_time(json::str(answer, "returnAt"));
    if (back > 0.0)
        lines << QStringLiteral("Rückkehr: %1 Uhr").arg(Ui::clock(back));
    lines << QStringLiteral("Treibstoff: %1 Helium-3 · Tempo %2")
                 .arg(Ui::format_num(json::num(answer, "fuel")), Ui::format_num(json::num(answer, "speed")));
    show_text(_preview, lines.join(QLatin1Char('\n')));
    show_text(_error, QString());
    // The one place that turns this on; the next `_update_preview` turns it off again.
    _preview_ok = true;
    _refresh_launch();
}

// ---- launch -------------------------------------------------------------------------

void FleetSend::_refresh_launch()
{
    _launch->setEnabled(_preview_ok && !_dirty && !_launching && !_closed);
}

void FleetSend::_launch_order()
{
    if (_launching)
        return;
    // Set before the order goes out, so a second press while the answer is pending cannot send
    // another fleet.
    _launching = true;
    _refresh_launch();
    // Put together now, as the player may select another mission before the answer arrives.
    const QString success = QStringLiteral("%1 gestartet!").arg(mission_name(_mission));
    // `order` reads the spinners again here. They still match the preview, because an edit since
    // then would have disabled the button.
    Game::instance().act(launch_path(), order(), success, this, [this](bool ok) {
        // Closes the sheet only while this form is on top, as otherwise a sheet opened over it
        // would be closed in its place.
        if (ok) {
            // The fleet has left: the form's counts are history, so it sends
            // nothing more, even if its sheet could not be closed.
            if (!_closed && Overlay::instance().is_top(this))
                Overlay::instance().close_sheet();
            return;
        }
        // After a failure the same order can be launched again without a new preview, unless the
        // player has edited it meanwhile.
        _launching = false;
        _refresh_launch();
    });
}

void FleetSend::_watch(int depth)
{
    // With a depth of 2, a count of 1 means the form's own sheet is gone, while a third sheet that
    // opens and closes above it changes nothing.
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, [this, depth] {
        if (_closed || Overlay::instance().sheet_count() >= depth)
            return;
        // Never set back. Stopping the throttle drops a preview that was still due, and the flag
        // turns away answers that arrive later.
        _closed = true;
        _throttle.stop();
        _refresh_launch();
    });
}
