/*
 * Builds the jump gate's sheet from the planet state, keeps its countdown running and sends the
 * jump. open() creates the sheet, hands it to the overlay and then watches the overlay's sheet
 * count to learn when it was closed. The planet id and the ready time are read once in the
 * constructor, while the countdown compares that time with the server clock on each tick. jump()
 * turns the form into an order; the flags _sending and _closed together decide whether it may send
 * and whether its button is enabled.
 */
#include "widgets/jump_sheet.h"

#include "base/tr.h"
#include "game/api.h"
#include "game/game.h"
#include "game/planet_state.h"
#include "ui/accessible.h"
#include "ui/overlay.h"
#include "ui/reuse.h"
#include "ui/ui.h"

#include <algorithm>
#include <limits>

namespace {

// The largest int as a 64-bit value, so a ship count can be limited to it before it is narrowed to
// int.
constexpr int64_t INT_TOP = std::numeric_limits<int>::max();

Ui::Label* wrapping(const QString& text, double size, const QColor& colour)
{
    return Ui::label(text, size, colour, Qt::AlignLeft, true);
}

// One line that is cut off at its end instead of widening its row.
Ui::Label* clipped(Ui::Label* label)
{
    // Ignored drops the text's width from the layout's reckoning, so the label takes only the room
    // its row has left; the minimum of 0 lets it shrink as far as needed.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    label->setMinimumWidth(0);
    return label;
}

} // namespace

QString JumpSheet::jump_path(int64_t planet_id)
{
    return QStringLiteral("/api/planets/%1/jump").arg(planet_id);
}

// With no suitable target only the charging note and a hint are made, and _target, _jump and
// _ships stay empty. has_targets() and the null checks in order(), jump() and _refresh_button()
// rest on that.
JumpSheet::JumpSheet(QWidget* parent) : QWidget(parent)
{
    const Reuse::Suspend own_parts;
    setObjectName(QStringLiteral("jump_sheet"));
    const Json& state = Game::instance().state;
    _planet = PlanetState::planet(state).id;
    const std::optional<PlanetState::Station> station = PlanetState::station(state);
    // Without a station the time is 0, which counts as ready, so the note built below is hidden by
    // the first _tick().
    _ready_at = station ? station->jump_ready.at : 0.0;

    std::vector<std::pair<int64_t, QString>> targets;
    qsizetype more_targets = 0;
    for (const PlanetState::PlanetSummary& p : PlanetState::planets(state)) {
        // Without an id there is nothing to jump to.
        if (!p.station || p.id == _planet || p.id <= 0)
            continue;
        // Targets past the limit are only counted: of 103 suitable planets 100 are offered and
        // more_targets ends at 3. The check comes after the filter, so unsuitable planets use up
        // no places.
        if (int(targets.size()) == MAX_TARGETS) {
            ++more_targets;
            continue;
        }
        targets.emplace_back(p.id, Ui::cut_text(QStringLiteral("%1 [%2]").arg(p.name, p.coords), Ui::Label::MAX_LINE));
    }

    auto* list = Ui::vbox(14);
    list->setContentsMargins(0, 0, 0, Ui::px(12));
    setLayout(list);

    _charge = new QWidget;
    auto* charge_lines = Ui::vbox(2);
    charge_lines->setContentsMargins(0, 0, 0, 0);
    _charge->setLayout(charge_lines);
    Ui::Label* note = wrapping(QStringLiteral("Das Sprungtor lädt noch: bereit um %1 Uhr.").arg(Ui::clock(_ready_at)),
                               22, Ui::WARN);
    note->setObjectName(QStringLiteral("jump_charging"));
    charge_lines->addWidget(note);
    _countdown = Ui::label(QString(), 20, Ui::WARN);
    _countdown->setObjectName(QStringLiteral("jump_countdown"));
    charge_lines->addWidget(_countdown);
    list->addWidget(_charge);

    if (targets.empty()) {
        Ui::Label* hint =
            wrapping(QStringLiteral("Du brauchst eine zweite Orbitalstation mit Sprungtor als Ziel."), 22, Ui::MUTED);
        hint->setObjectName(QStringLiteral("jump_no_target"));
        list->addWidget(hint);
    } else {
        _build_form(state, targets, more_targets, station ? station->jump_cooldown : 0.0);
    }
    list->addStretch(1);

    connect(&_ticker, &Ticker::tick, this, &JumpSheet::_tick);
    // Called once by hand so that the note, its countdown and the button are right before the
    // first interval has passed. It must follow the adding of _charge to the layout: showing a
    // widget without a parent would open it as a window of its own. The ticker starts only if
    // there is something to count down.
    _tick();
    if (charging())
        _ticker.start();
}

// Appends the form below the charging note. The constructor must have set a QVBoxLayout before,
// since the cast does not check it.
void JumpSheet::_build_form(const Json& state, const std::vector<std::pair<int64_t, QString>>& targets,
                            qsizetype more_targets, double cooldown)
{
    auto* list = static_cast<QVBoxLayout*>(layout());
    Ui::Label* rest = wrapping(
        QStringLiteral("Abklingzeit danach: %1 (beide Tore)").arg(Ui::format_duration(cooldown)), 20, Ui::MUTED);
    rest->setObjectName(QStringLiteral("jump_cooldown"));
    list->addWidget(rest);

    _target = Ui::dropdown({}, 0, 64);
    _target->setObjectName(QStringLiteral("jump_target"));
    Ui::set_name(_target, QStringLiteral("Zieltor"));
    // The planet id travels as the entry's data, from which order() reads it back; the visible
    // text may be cut and is never parsed.
    for (const auto& [id, text] : targets)
        _target->addItem(text, QVariant::fromValue<qint64>(id));
    _target->setCurrentIndex(0);
    list->addWidget(_target);
    if (more_targets > 0) {
        Ui::Label* capped = wrapping(
            QStringLiteral("Nur die ersten %1 Ziele werden angeboten (%2 weitere).").arg(MAX_TARGETS).arg(more_targets),
            18, Ui::MUTED);
        capped->setObjectName(QStringLiteral("jump_more_targets"));
        list->addWidget(capped);
    }

    qsizetype more_types = 0;
    for (const auto& [type, count] : PlanetState::ships_here(state).entries) {
        // A type without an id could not be sent.
        if (type.isEmpty())
            continue;
        // The limit counts rows made, not entries seen, so types without an id do not use it up.
        // With 43 usable types 40 get a row and 3 are counted.
        if (int(_ships.size()) == MAX_SHIP_ROWS) {
            ++more_types;
            continue;
        }
        auto* row_widget = new QWidget;
        row_widget->setObjectName(QStringLiteral("jump_ship_row"));
        auto* row = Ui::hbox(12);
        row->setContentsMargins(0, 0, 0, 0);
        row_widget->setLayout(row);
        row->addWidget(Ui::icon_rect(type, 56), 0, Qt::AlignVCenter);
        Ui::Label* name = clipped(Ui::label(
            QStringLiteral("%1 (%2)").arg(tr_key(QStringLiteral("U_") + type), Ui::format_num(double(count))), 22));
        name->setObjectName(QStringLiteral("jump_ship_name"));
        row->addWidget(Ui::bold(name), 1, Qt::AlignVCenter);

        // Counts beyond int are more than anyone could send in one jump.
        const int most = int(std::clamp<int64_t>(count, 0, INT_TOP));
        Ui::SpinBox* spin = Ui::spin_box(0, most, 1, 0, 60);
        spin->setObjectName(QStringLiteral("jump_ship_spin"));
        Ui::set_name(spin, QStringLiteral("Anzahl ") + tr_key(QStringLiteral("U_") + type));
        spin->setProperty("type", type);
        spin->setMinimumWidth(Ui::px(150));
        row->addWidget(spin, 0, Qt::AlignVCenter);
        Ui::Button* all = Ui::button(QStringLiteral("Alle"), QStringLiteral("ghost"), 60);
        all->setObjectName(QStringLiteral("jump_ship_all"));
        all->setProperty("type", type);
        // The spinner is the connection's context, so the connection ends with it and the captured
        // pointer is not used afterwards.
        connect(all, &QAbstractButton::clicked, spin, [spin, most] { spin->set_value(most); });
        row->addWidget(all, 0, Qt::AlignVCenter);
        list->addWidget(row_widget);
        _ships.emplace_back(type, spin);
    }
    if (_ships.empty()) {
        Ui::Label* none = Ui::label(QStringLiteral("Hier liegen keine Schiffe."), 22, Ui::MUTED);
        none->setObjectName(QStringLiteral("jump_no_ships"));
        list->addWidget(none);
    }
    if (more_types > 0) {
        Ui::Label* capped = wrapping(QStringLiteral("Nur die ersten %1 Schiffstypen werden angeboten (%2 weitere).")
                                         .arg(MAX_SHIP_ROWS)
                                         .arg(more_types),
                                     18, Ui::MUTED);
        capped->setObjectName(QStringLiteral("jump_more_ships"));
        list->addWidget(capped);
    }

    _jump = Ui::button(QStringLiteral("Springen"), QStringLiteral("primary"));
    _jump->setObjectName(QStringLiteral("jump_go"));
    connect(_jump, &QAbstractButton::clicked, this, &JumpSheet::jump);
    list->addWidget(_jump);
}

JumpSheet* JumpSheet::open()
{
    auto* sheet = new JumpSheet;
    Overlay& overlay = Overlay::instance();
    // The sheet has to be in the overlay before its count is read, so that the depth passed to
    // _watch() includes it.
    overlay.sheet(QStringLiteral("Sprungtor"), sheet, sheet->has_targets());
    sheet->_watch(overlay.sheet_count());
    return sheet;
}

bool JumpSheet::charging() const
{
    return _ready_at > Api::instance().server_now();
}

// Types left at 0 are omitted: spinners at 3 and 0 give a ships object with one entry. If none is
// above 0 the object is empty, and jump() sends it all the same.
Json JumpSheet::order() const
{
    Json ships = Json::object();
    for (const auto& [type, spin] : _ships)
        if (spin->value() > 0)
            ships[type.toStdString()] = spin->value();
    const int64_t target = _target ? _target->currentData().toLongLong() : 0;
    return Json{{"targetPlanetId", target}, {"ships", std::move(ships)}};
}

bool JumpSheet::jump()
{
    // A charging gate is the server's to refuse: the note says when it is ready.
    if (_sending || _closed || !_target)
        return false;
    // Set before the request goes out, so a second click cannot send the same ships twice while
    // the first is on its way.
    _sending = true;
    _refresh_button();
    Game::instance().act(jump_path(_planet), order(), QStringLiteral("Sprung erfolgreich!"), this, [this](bool ok) {
        // On success _sending stays true, which keeps the form locked for good. The sheet is
        // closed only while it is on top, because close_sheet() is not told which sheet is meant.
        if (ok) {
            // The ships are gone: the form's counts are history, so it sends
            // nothing more, even if its sheet could not be closed.
            if (!_closed && Overlay::instance().is_top(this))
                Overlay::instance().close_sheet();
            return;
        }
        // A failed jump leaves the entered counts in place and frees the form for another try,
        // unless the sheet was closed meanwhile.
        _sending = false;
        _refresh_button();
    });
    return true;
}

// Once the gate is ready the note is hidden and the ticker stops; nothing starts it again, as
// _ready_at does not change after construction.
void JumpSheet::_tick()
{
    const bool still = charging();
    _charge->setVisible(still);
    if (still)
        _countdown->setText(
            QStringLiteral("Noch %1").arg(Ui::format_duration(_ready_at - Api::instance().server_now())));
    else
        _ticker.stop();
    _refresh_button();
}

void JumpSheet::_refresh_button()
{
    // Charging is left out on purpose of the rule here, in line with jump(), which does not check
    // it either.
    if (_jump)
        _jump->setEnabled(!_sending && !_closed);
}

// Takes the sheet count with this sheet included. Opened as the second sheet, it has depth 2: a
// third one above it changes nothing, but a count of 1 means it is gone. _closed is never reset,
// so later sheets that raise the count again do not revive the form.
void JumpSheet::_watch(int depth)
{
    connect(&Overlay::instance(), &Overlay::sheets_changed, this, [this, depth] {
        if (_closed || Overlay::instance().sheet_count() >= depth)
            return;
        _closed = true;
        _ticker.stop();
        _refresh_button();
    });
}
