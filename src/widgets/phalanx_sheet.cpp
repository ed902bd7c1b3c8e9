/*
 * Builds a sheet that scans one star system from the current planet and lists the fleets the
 * server reports there. The constructor takes planet, price and reach from the game state, and the
 * button hands the chosen system to scan(), which posts the request. The reply comes back through
 * _take, which empties the result area and then either shows an error toast or lets _show_record
 * fill the area again. Two flags guard this path: _scanning blocks a second request while one is
 * out, and _closed, set by the watcher that open() installs, stops new scans and drops late
 * replies.
 */
#include "widgets/phalanx_sheet.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"

#include <QHash>

#include <algorithm>
#include <limits>

namespace {

// Kept as int64_t so that std::min and std::clamp accept it beside the 64-bit state values without
// casts.
constexpr int64_t INT_TOP = std::numeric_limits<int>::max();

Ui::Label* wrapping(const QString& text, double size, const QColor& colour)
{
    return Ui::label(text, size, colour, Qt::AlignLeft, true);
}

// One scanned fleet: who flies where on what, and when it gets there.
QWidget* fleet_panel(const Json& fleet)
{
    const QString mission = json::str(fleet, "mission");
    const bool returning = json::str(fleet, "status") == QLatin1String("returning");
    // The fill follows the mission alone, so an attack fleet flying home keeps the attack colour;
    // the wording below tells the direction.
    Ui::Panel* panel =
        Ui::panel(mission == QLatin1String("attack") ? PhalanxSheet::ATTACK_FILL : Ui::GLASS, 16, 14.0);
    panel->setObjectName(QStringLiteral("phalanx_fleet"));
    auto* lines = Ui::vbox(4);
    panel->setLayout(lines);

    // One arg() call with all the strings replaces the markers in a single pass, so an owner's
    // name containing "%3" stays as written. Chained calls would fill it in.
    Ui::Label* head = wrapping(QStringLiteral("%1 von %2%3")
                                   .arg(PhalanxSheet::mission_noun(mission), json::str(fleet, "owner"),
                                        returning ? QStringLiteral(" (Rückflug)") : QString()),
                               22, Ui::TEXT);
    head->setObjectName(QStringLiteral("phalanx_fleet_head"));
    lines->addWidget(Ui::bold(head));

    Ui::Label* route = wrapping(QStringLiteral("[%1] » [%2] · %3")
                                    .arg(json::str(fleet, "origin"), json::str(fleet, "target"),
                                         Ui::count_text(json::integer(fleet, "shipCount"), QStringLiteral("Schiff"),
                                                        QStringLiteral("Schiffe"))),
                                19, Ui::MUTED);
    route->setObjectName(QStringLiteral("phalanx_fleet_route"));
    lines->addWidget(route);

    // A stamp that cannot be read tells no time either.
    const double at = Api::parse_time(json::str(fleet, "at"));
    if (at > 0.0) {
        Ui::Label* when = wrapping(QStringLiteral("%1 um %2 Uhr")
                                       .arg(returning ? QStringLiteral("Zurück") : QStringLiteral("Ankunft"),
                                            Ui::clock(at)),
                                   19, Ui::WARN);
        when->setObjectName(QStringLiteral("phalanx_fleet_time"));
        lines->addWidget(when);
    }
    return panel;
}

} // namespace

const QColor PhalanxSheet::ATTACK_FILL = Ui::rgba(0.3, 0.05, 0.08, 0.8);

// The result keeps 1 <= low <= high, which the constructor's std::clamp relies on. Home 498, reach
// 3 and 499 systems give 495 to 499. A systems count of 0 or less sets no upper limit but INT_TOP.
// Home 600, reach 10 and 499 systems give low 590 and high 590.
PhalanxSheet::Range PhalanxSheet::range_of(int64_t home, int64_t reach, int64_t systems)
{
    // Kept inside int (the spinner's type), so no sum below can overflow.
    const int64_t top = systems > 0 ? std::min(systems, INT_TOP) : INT_TOP;
    // A home of 0 or less counts as system 1, and a negative reach below as 0, so centre - r
    // cannot exceed centre.
    const int64_t centre = std::clamp<int64_t>(home, 1, INT_TOP);
    const int64_t r = std::clamp<int64_t>(reach, 0, INT_TOP);
    Range out;
    out.low = int(std::max<int64_t>(1, centre - r));
    // A home beyond the last system (a contradictory state) still leaves one.
    out.high = int(std::max<int64_t>(out.low, std::min(top, centre + r)));
    return out;
}

QString PhalanxSheet::scan_path(int64_t planet_id)
{
    return QStringLiteral("/api/planets/%1/phalanx").arg(planet_id);
}

QString PhalanxSheet::mission_noun(const QString& mission)
{
    static const QHash<QString, QString> MISSION_NOUN = {
        {QStringLiteral("attack"), QStringLiteral("Angriff")},
        {QStringLiteral("transport"), QStringLiteral("Transport")},
        {QStringLiteral("deploy"), QStringLiteral("Stationierung")},
        {QStringLiteral("espionage"), QStringLiteral("Spionage")},
        {QStringLiteral("colonize"), QStringLiteral("Kolonisierung")},
        {QStringLiteral("recycle"), QStringLiteral("Bergung")},
        {QStringLiteral("expedition"), QStringLiteral("Expedition")},
    };
    // The key doubles as the fallback: a mission missing from the table is shown under its raw
    // name instead of leaving a gap in the heading.
    return MISSION_NOUN.value(mission, mission);
}

PhalanxSheet::PhalanxSheet(std::optional<int64_t> system, QWidget* parent) : QWidget(parent)
{
    // A named local, so it lasts until the constructor returns and spans all the widgets made
    // below; an unnamed temporary would end with its own statement.
    const Reuse::Suspend own_parts;
    setObjectName(QStringLiteral("phalanx_sheet"));
    const Json& state = Game::instance().state;
    const PlanetState::Planet here = PlanetState::planet(state);
    const std::optional<PlanetState::Station> station = PlanetState::station(state);
    // Planet, cost and range are read once, here. The refresh after a scan does not update them,
    // so the sheet keeps scanning from the planet it was opened for.
    _planet = here.id;
    // Without a station the cost and the reach are both 0, which narrows the range to a single
    // system.
    _cost = station ? station->phalanx_cost : 0.0;
    _range = range_of(here.system, station ? station->phalanx_range : 0, PlanetState::universe(state).systems);
    // No system and system 0 both mean the home system. Anything else is pulled into the range:
    // with 2 to 8 in reach, a wanted 20 starts the spinner at 8.
    const int64_t wanted = system.value_or(0) == 0 ? here.system : *system;
    const int start = int(std::clamp<int64_t>(wanted, _range.low, _range.high));

    auto* list = Ui::vbox(14);
    list->setContentsMargins(0, 0, 0, Ui::px(12));
    setLayout(list);

    Ui::Label* reach = wrapping(QStringLiteral("Reichweite: Systeme %1 bis %2 · Kosten je Scan: %3 Helium-3")
                                    .arg(_range.low)
                                    .arg(_range.high)
                                    .arg(Ui::format_num(_cost)),
                                20, Ui::MUTED);
    reach->setObjectName(QStringLiteral("phalanx_reach"));
    list->addWidget(reach);

    auto* row = Ui::hbox(12);
    _system = Ui::spin_box(_range.low, _range.high, 1, start, 64);
    _system->setObjectName(QStringLiteral("phalanx_system"));
    Ui::set_name(_system, QStringLiteral("System"));
    row->addWidget(_system, 1);
    _scan = Ui::button(QStringLiteral("Scannen"), QStringLiteral("primary"), 64);
    _scan->setObjectName(QStringLiteral("phalanx_scan"));
    _scan->setMinimumWidth(Ui::px(200));
    connect(_scan, &QAbstractButton::clicked, this, [this] { scan(selected_system()); });
    row->addWidget(_scan);
    list->addLayout(row);

    // The results get a container of their own, so that _clear_results can delete everything in it
    // without touching the reach line or the scan row.
    _results = new QWidget;
    _results->setObjectName(QStringLiteral("phalanx_results"));
    _results_list = Ui::vbox(10);
    _results_list->setContentsMargins(0, 0, 0, 0);
    _results->setLayout(_results_list);
    list->addWidget(_results);
    list->addStretch(1);
}

PhalanxSheet* PhalanxSheet::open(std::optional<int64_t> system)
{
    auto* sheet = new PhalanxSheet(system);
    Overlay& overlay = Overlay::instance();
    overlay.sheet(QStringLiteral("Sensorphalanx"), sheet, true);
    // The depth must be taken after sheet(), so that it counts this sheet too.
    sheet->_watch(overlay.sheet_count());
    return sheet;
}

int PhalanxSheet::selected_system() const { return _system->value(); }

// Returns true only when a request was posted. A busy or closed sheet refuses silently, an
// unreachable system with a toast. The range is checked here because a caller can pass a number
// the spinner would not allow.
bool PhalanxSheet::scan(int64_t system)
{
    if (_scanning || _closed)
        return false;
    if (!_range.contains(system)) {
        Overlay::instance().toast(QStringLiteral("System %1 liegt außerhalb der Reichweite (Systeme %2 bis %3).")
                                      .arg(system)
                                      .arg(_range.low)
                                      .arg(_range.high),
                                  QStringLiteral("error"));
        return false;
    }
    // Set before posting: were the reply handled within the call, setting it afterwards would undo
    // the reset in _take and leave the button disabled.
    _set_scanning(true);
    // The lambda keeps the system that was asked for, since the spinner may have moved on by the
    // time the reply arrives.
    Api::instance().api_post(scan_path(_planet), Json{{"system", system}}, this,
                             [this, system](const ApiResult& result) { _take(system, result); });
    return true;
}

void PhalanxSheet::_take(int64_t system, const ApiResult& result)
{
    if (_closed)
        return;
    _set_scanning(false);
    // Cleared before the outcome is looked at, so a failed scan leaves an empty area, not the
    // previous system's fleets.
    _clear_results();
    if (!result.ok) {
        // A refusal always says something, even when the server's message is empty.
        Overlay::instance().toast(result.message.isEmpty() ? tr_key(QStringLiteral("ERR_UNKNOWN")) : result.message,
                                  QStringLiteral("error"));
        return;
    }
    // The fee has changed the stock.
    Game::instance().refresh();
    _show_record(system, result.data);
}

void PhalanxSheet::_show_record(int64_t asked, const Json& record)
{
    // Entries that are not objects are dropped here, so they count neither in the title nor in the
    // line for the remainder.
    std::vector<const Json*> fleets;
    for (const Json& entry : json::arr(record, "fleets"))
        if (entry.is_object())
            fleets.push_back(&entry);

    // The asked system stands in when the record names none. The count covers all the fleets,
    // including those beyond MAX_FLEETS that get no panel.
    Ui::Label* title = wrapping(QStringLiteral("System %1: %2")
                                    .arg(QString::number(json::integer(record, "system", asked)),
                                         Ui::count_text(int64_t(fleets.size()), QStringLiteral("Flottenbewegung"),
                                                        QStringLiteral("Flottenbewegungen"))),
                                24, Ui::lightened(Ui::ACCENT, 0.35));
    title->setFont(Ui::font(700, true, 24));
    title->setObjectName(QStringLiteral("phalanx_title"));
    _results_list->addWidget(title);

    if (fleets.empty()) {
        Ui::Label* calm = wrapping(QStringLiteral("Ruhe im System – keine Flotten unterwegs."), 22, Ui::MUTED);
        calm->setObjectName(QStringLiteral("phalanx_calm"));
        _results_list->addWidget(calm);
        return;
    }
    const size_t shown = std::min(fleets.size(), size_t(MAX_FLEETS));
    for (size_t i = 0; i < shown; ++i)
        _results_list->addWidget(fleet_panel(*fleets[i]));
    // shown never exceeds the size, so the unsigned subtraction cannot wrap. Three fleets beyond
    // MAX_FLEETS give a line with +3.
    if (fleets.size() > shown) {
        Ui::Label* more =
            Ui::label(QLatin1Char('+') + Ui::count_text(int64_t(fleets.size() - shown),
                                                        QStringLiteral("weitere Flottenbewegung"),
                                                        QStringLiteral("weitere Flottenbewegungen")),
                      19, Ui::MUTED);
        more->setObjectName(QStringLiteral("phalanx_more"));
        _results_list->addWidget(more);
    }
}

void PhalanxSheet::_clear_results()
{
    // Only direct children are listed, because each deletes its own labels; a recursive list would
    // delete those twice. A deleted widget also leaves its layout, so _results_list is empty and
    // ready for reuse.
    qDeleteAll(_results->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly));
}

void PhalanxSheet::_set_scanning(bool on)
{
    _scanning = on;
    // A closed sheet keeps its button disabled whichever value is passed.
    _scan->setEnabled(!on && !_closed);
}

// The signal reports any change in the stack, so the count decides. With depth 2, a third sheet on
// top changes nothing, while a fall to 1 marks this one closed. Nothing resets _closed, so a sheet
// opened later at the same depth cannot revive it.
void PhalanxSheet::_watch(int depth)
{
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, [this, depth] {
        if (_closed || Overlay::instance().sheet_count() >= depth)
            return;
        _closed = true;
        _scan->setEnabled(false);
    });
}
