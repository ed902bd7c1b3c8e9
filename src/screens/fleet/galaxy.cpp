/*
 * Shows one star system at a time, with navigation, a jump row, the sun and, once a record has
 * arrived, its positions. Stepping, jumping and going home only change the wanted coordinates and
 * call `_load`; the answer passes through `_take`, which stores the record and asks for a rebuild.
 * `build` draws from the stored record and not from the wanted coordinates, so the old system
 * stays up until the new one has arrived. Parts made through `kept` pass a name, the values they
 * depend on and a function that makes the widget.
 */
#include "screens/fleet/galaxy.h"

#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "screens/fleet/position_sheet.h"
#include "screens/fleet/slot_row.h"
#include "ui/accessible.h"
#include "ui/reuse.h"
#include "ui/ui.h"
#include "widgets/station_ui.h"
#include "widgets/sun.h"

#include <QAbstractButton>
#include <QEvent>

#include <algorithm>
#include <limits>

namespace {

constexpr int MAX_COORD = std::numeric_limits<int>::max();

// A sector or system number from outside, in the range the view counts in.
int coord(int64_t value) { return int(std::clamp<int64_t>(value, 1, MAX_COORD)); }

} // namespace

Galaxy::Galaxy(QWidget* parent) : ScreenBase(parent)
{
    setObjectName(QStringLiteral("galaxy"));
    listen_state = false;
}

// A place counts only if `system` is present and a number; a missing sector becomes 1. In other
// cases `_named` stays as it is, and `_open` may choose the home system.
void Galaxy::setup(const Json& args)
{
    if (!args.is_object())
        return;
    const auto system = args.find("system");
    if (system == args.end() || !system->is_number())
        return;
    _system = coord(json::as_int(*system));
    _sector = coord(json::integer(args, "sector", 1));
    _named = true;
}

QString Galaxy::galaxy_path(int sector, int system)
{
    return QStringLiteral("/api/galaxy?sector=%1&system=%2").arg(sector).arg(system);
}

// Wraps at both ends: with 40 systems, one step back from 1 gives 40 and one step on from 40 gives
// 1. A larger step past an end also lands exactly on the opposite end, so 39 plus 5 gives 1, not
// 4.
int Galaxy::stepped(int system, int delta, int systems)
{
    // At least 1, so a count of 0 still yields a valid system number.
    const int64_t last = std::max(1, systems);
    // Added in 64 bits, as a system number may be as large as int allows.
    const int64_t next = int64_t(system) + delta;
    if (next < 1)
        return int(last);
    if (next > last)
        return 1;
    return int(next);
}

// Before the first record, or if the record carries no count, DEFAULT_SYSTEMS sets the limit for
// stepping and jumping.
int Galaxy::systems() const
{
    if (_record && _record->systems)
        return int(std::min<int64_t>(*_record->systems, MAX_COORD));
    return DEFAULT_SYSTEMS;
}

Sun* Galaxy::sun() const { return _sun; }

// Counts from the system asked for last, not the one on the screen. Two quick presses at 5 ask for
// 6 and then 7, and the answer for 6 is dropped.
void Galaxy::step(int delta)
{
    _system = stepped(_system, delta, systems());
    _load();
}

void Galaxy::jump_to(int system)
{
    // Stops at the ends where `step` wraps: with 40 systems, 99 leads to 40. The sector stays the
    // same.
    _system = std::clamp(system, 1, systems());
    _load();
}

// Sets the sector too, whereas `step` and `jump_to` stay in the current one.
void Galaxy::go_home()
{
    const PlanetState::Planet home = PlanetState::planet(Game::instance().state);
    _sector = coord(home.sector);
    _system = coord(home.system);
    _load();
}

// Each visit starts at the current planet's system, unless told otherwise.
void Galaxy::_open()
{
    // Set before loading, as `build` checks it and would otherwise start another request at each
    // rebuild.
    _opened = true;
    if (!_named && Game::instance().has_state()) {
        const PlanetState::Planet home = PlanetState::planet(Game::instance().state);
        _sector = coord(home.sector);
        _system = coord(home.system);
    }
    _load();
}

void Galaxy::_load()
{
    // A new number makes the answers to all earlier requests stale.
    const int seq = ++_seq;
    // Copies for the answer, since the members may have moved on by the time it arrives.
    const int sector = _sector, system = _system;
    // A number typed but never jumped to belongs to the view being left; without this the next
    // jump row would still show it.
    _typed_system.reset();
    Api::instance().api_get(galaxy_path(sector, system), this, [this, seq, sector, system](const ApiResult& result) {
        _take(seq, sector, system, result);
    });
}

void Galaxy::_take(int seq, int sector, int system, const ApiResult& result)
{
    // A newer request is on its way, or the shell has put another screen up.
    if (seq != _seq || isHidden())
        return;
    // A failed request shows its message and leaves the last record on the screen.
    if (!result.ok) {
        Game::instance().toast(result.message, QStringLiteral("error"));
        return;
    }
    _record = GalaxyRecord::from(result.data, system);
    // The sector is remembered from the request, so that title, slots and buttons name the one the
    // record was fetched for.
    _record_sector = sector;
    // Follows the record, so the next step starts from the system now shown even if it differs
    // from the one asked for.
    _system = _record->system;
    rebuild();
}

// ---- build ------------------------------------------------------------------------

void Galaxy::build()
{
    // The first request waits for the first build, so a place given to `setup` before that is
    // respected.
    if (!_opened)
        _open();
    // What the record describes; before the first one, where the view is headed.
    const int sector = _record ? _record_sector : _sector;
    const int system = _record ? _record->system : _system;
    _navigation(sector, system);
    _jump_row(system);
    _star(system);
    // The parts below need a record, and `_slots` uses it without a check of its own, so this
    // return has to stay ahead of them.
    if (!_record) {
        const QString text = QStringLiteral("Lade System …");
        kept(QStringLiteral("galaxy_loading"), Json(text.toStdString()), [text] {
            Ui::Label* label = Ui::label(text, 22, Ui::MUTED, Qt::AlignCenter);
            label->setObjectName(QStringLiteral("galaxy_loading"));
            return label;
        });
        return;
    }
    _phalanx(sector, system);
    _slots(sector, system);
    _expanses(sector, system);
}

//   [‹]        System 1:42        [›]
//            von 40 Systemen
void Galaxy::_navigation(int sector, int system)
{
    const QString title = QStringLiteral("System %1:%2").arg(sector).arg(system);
    const int64_t count = _record && _record->systems ? *_record->systems : 0;
    const QString subtitle = QStringLiteral("von ") + Ui::count_text(count, QStringLiteral("System"), QStringLiteral("Systemen"));
    kept(QStringLiteral("galaxy_nav"), Json::array({title.toStdString(), subtitle.toStdString()}),
         [this, title, subtitle] {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("galaxy_nav"));
        auto* line = Ui::hbox(10);
        row->setLayout(line);
        Ui::IconButton* back = Ui::icon_button(QStringLiteral("nav_back"), 64);
        back->setObjectName(QStringLiteral("prev_button"));
        // Captures no system: `step` reads `_system` at the press, so the button works for
        // whichever system is current by then.
        connect(back, &QAbstractButton::clicked, this, [this] { step(-1); });
        line->addWidget(back, 0, Qt::AlignVCenter);
        auto* middle = Ui::vbox(2);
        Ui::Label* head = Ui::title(title, 30);
        head->setObjectName(QStringLiteral("galaxy_title"));
        head->setAlignment(Qt::AlignCenter);
        middle->addWidget(head);
        Ui::Label* sub = Ui::label(subtitle, 19, Ui::MUTED, Qt::AlignCenter);
        sub->setObjectName(QStringLiteral("galaxy_subtitle"));
        middle->addWidget(sub);
        line->addLayout(middle, 1);
        Ui::IconButton* next = Ui::icon_button(QStringLiteral("nav_next"), 64);
        next->setObjectName(QStringLiteral("next_button"));
        connect(next, &QAbstractButton::clicked, this, [this] { step(1); });
        line->addWidget(next, 0, Qt::AlignVCenter);
        return row;
    });
}

void Galaxy::_jump_row(int system)
{
    // At least 1, so the spinner's range is never empty, even with a count of 0.
    const int last = std::max(1, systems());
    kept(QStringLiteral("galaxy_jump"), Json::array({system, last}), [this, system, last] {
        auto* row = new QWidget;
        row->setObjectName(QStringLiteral("galaxy_jump"));
        auto* line = Ui::hbox(10);
        row->setLayout(line);
        // A number the player has typed but not used is put back when the row is made again;
        // otherwise the spinner starts at the shown system.
        Ui::SpinBox* spin = Ui::spin_box(1, last, 1, _typed_system.value_or(system), 64);
        spin->setObjectName(QStringLiteral("jump_spin"));
        Ui::set_name(spin, QStringLiteral("System"));
        line->addWidget(spin, 1);
        connect(spin, &QSpinBox::valueChanged, this, [this, system](int typed) {
            // Typing the shown system's own number counts as having typed nothing: at 42, entering
            // 43 is remembered and going back to 42 clears it.
            _typed_system = typed == system ? std::nullopt : std::optional<int>(typed);
        });
        Ui::Button* jump = Ui::button(QStringLiteral("Springen"), QStringLiteral("secondary"), 64);
        jump->setObjectName(QStringLiteral("jump_button"));
        connect(jump, &QAbstractButton::clicked, this, [this, spin] { jump_to(spin->value()); });
        line->addWidget(jump, 1);
        Ui::Button* home = Ui::button(QStringLiteral("Heimat"), QStringLiteral("ghost"), 64);
        home->setObjectName(QStringLiteral("home_button"));
        connect(home, &QAbstractButton::clicked, this, [this] { go_home(); });
        line->addWidget(home, 1);
        return row;
    });
}

// The column keeps a room of the sun's height; the sun itself lies under
// the column's other widgets, centred on that room and as tall as its
// picture, so its halo glows on behind the rows above and below instead of
// being cut off at the room's edges. One sun for the life of the screen: a
// new system only tints it anew.
void Galaxy::_star(int system)
{
    auto* room = Reuse::reuse<QWidget>(Reuse::place(QStringLiteral("galaxy_sun_room")), [] {
        auto* made = new QWidget;
        made->setObjectName(QStringLiteral("galaxy_sun_room"));
        made->setAttribute(Qt::WA_TransparentForMouseEvents);
        made->setFixedHeight(Ui::px(Sun::HEIGHT));
        return made;
    });
    add(room);
    // If the column gets a different room widget, the filter has to be installed on that one, or
    // the sun would stop following its moves.
    if (room != _sun_room) {
        _sun_room = room;
        room->installEventFilter(this);
    }
    if (!_sun) {
        _sun = new Sun(col);
        _sun->setObjectName(QStringLiteral("galaxy_sun"));
        _sun->lower();
        // The sun is in no layout and may join a column that is already visible, where a new child
        // stays hidden until it is shown.
        _sun->show();
    }
    _sun->set_hue(SunPainter::hue_for_system(system));
    // Placed directly as well, since the room may already lie where it belongs and then sends no
    // event.
    _place_star();
}

void Galaxy::_place_star()
{
    // The filter is installed before the sun is made, so an event in between finds no sun to
    // place.
    if (!_sun || !_sun_room)
        return;
    // Derived from the painter's reach above and below the middle plus 4 to spare, independent of
    // the room's height. With the middle at 300 and a height of 400, the top lies at 100.
    const int height = Ui::px(2.0 * SunPainter::reach() + 4.0);
    const int middle = _sun_room->geometry().center().y();
    _sun->setGeometry(0, middle - height / 2, col->width(), height);
}

bool Galaxy::eventFilter(QObject* watched, QEvent* event)
{
    // The layout settles the room's place after the build, so the sun is placed again whenever the
    // room moves or changes size.
    if (watched == _sun_room && (event->type() == QEvent::Move || event->type() == QEvent::Resize))
        _place_star();
    return ScreenBase::eventFilter(watched, event);
}

void Galaxy::_phalanx(int sector, int system)
{
    const Json& state = Game::instance().state;
    const std::optional<PlanetState::Station> station = PlanetState::station(state);
    if (!station || station->phalanx_level <= 0)
        return;
    const PlanetState::Planet here = PlanetState::planet(state);
    // Clamped first, so that a wild coordinate cannot overflow the distance.
    const int64_t distance = std::abs(std::clamp<int64_t>(here.system, -MAX_COORD, MAX_COORD) - system);
    // Both ends of the range count: from system 42 with a range of 5, systems 37 to 47 in the same
    // sector offer the scan.
    if (here.sector != sector || distance > station->phalanx_range)
        return;
    const QString text =
        QStringLiteral("Phalanx: dieses System scannen (%1 He)").arg(Ui::format_num(station->phalanx_cost));
    // The text does not name the system but the click handler captures it, so the system is listed
    // among the values too.
    kept(QStringLiteral("galaxy_phalanx"), Json::array({text.toStdString(), system}), [text, system] {
        Ui::Button* scan = Ui::button(text, QStringLiteral("secondary"), 64);
        scan->setObjectName(QStringLiteral("phalanx_button"));
        connect(scan, &QAbstractButton::clicked, scan, [system] { StationUi::open_phalanx(system); });
        return scan;
    });
}

void Galaxy::_slots(int sector, int system)
{
    QWidget* rows = grid(520.0, 10);
    // Directs the slot rows into the grid; it has to go back to `col` at the end, or parts added
    // later would not go to the column.
    target = rows;
    for (const GalaxySlot& slot : _record->rows) {
        Json data = slot.data();
        // The click handler needs both coordinates, and two systems can hold slots with equal
        // data, which these numbers tell apart.
        data.push_back(sector);
        data.push_back(system);
        kept(QStringLiteral("galaxy_slot"), data, [slot, sector, system] {
            auto* row = new SlotRow(slot);
            // The handler holds its own copy of the slot, because `_take` replaces the record the
            // loop reads from.
            connect(row, &QAbstractButton::clicked, row,
                    [slot, sector, system] { PositionSheet::open(sector, system, slot); });
            return row;
        });
    }
    target = col;
}

void Galaxy::_expanses(int sector, int system)
{
    kept(QStringLiteral("galaxy_expanses"), Json::array({sector, system}), [sector, system] {
        const QString text = QStringLiteral("%1 · Unbekannte Weiten – Expedition starten").arg(EXPANSE_POSITION);
        Ui::Button* go = Ui::button(text, QStringLiteral("secondary"), 68);
        go->setObjectName(QStringLiteral("expedition_button"));
        // Calls `send` with position and mission already chosen, where a slot row calls `open` and
        // passes its slot.
        connect(go, &QAbstractButton::clicked, go, [sector, system] {
            PositionSheet::send(sector, system, EXPANSE_POSITION, QStringLiteral("expedition"));
        });
        return go;
    });
}
