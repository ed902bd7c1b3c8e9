#pragma once
// Cards: the composite widgets the economy screens share. The item card that
// shows and orders a building, research, ship or defence; the progress row of
// a running job or flight; the effect row of a building's next level; a row
// of unit statistics; a section heading; and the scroll column every screen
// stands on. No instances: each function returns new, unattached widgets, and
// cards and progress rows also a reference through which the screen base
// keeps them up to date until the next rebuild discards them.

#include "base/json.h"
#include "game/planet_state.h"
#include "ui/palette.h"

#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

class QLabel;
class QScrollArea;
class QVBoxLayout;
class QWidget;

namespace Ui {
class Button;
class Panel;
class ProgressBar;
class SpinBox;
}

namespace Cards {

// What a screen keeps of an item card. A locked card has only `panel` and
// `item`; its cost holder and button stay null.
struct CardRef {
    QPointer<Ui::Panel> panel;  // the outer panel the screen places
    Json item = Json::object(); // the record the card was built from
    QPointer<QWidget> cost_holder;
    QPointer<Ui::Button> button;
    // Set by the screen: the cost checked every second (none: an empty cost)
    // and whether the action is barred for a reason other than cost.
    std::optional<PlanetState::ResourceSet> cost;
    bool block = false;
    QPointer<Ui::SpinBox> spin; // the shipyard's amount picker
};
using Card = std::shared_ptr<CardRef>;

// What a screen keeps of a progress row. Entries a screen adds without a
// `bar` (its own countdowns under `eta`, say) are left to its tick_fast.
struct ProgressRef {
    QPointer<QWidget> root;
    QPointer<Ui::ProgressBar> bar;
    QPointer<QLabel> remain;
    QString starts;   // server time texts; the caller may replace them
    QString finishes;
    QPointer<QLabel> eta;
    Json data = Json::object(); // whatever else the screen's own tick needs
};
using Progress = std::shared_ptr<ProgressRef>;

// The card of one entry of `buildings`, `researchItems`, `ships` or
// `defense`. `extra` (taken over, may be null) goes below the head. Pressing
// the button runs `action`. The cost line is drawn once at creation.
Card item_card(const QString& icon_name, const QString& title, const QString& level_text,
               const QString& description, const Json& item, const QString& action_text,
               std::function<void()> action, QWidget* extra = nullptr);

// Redraws the cost line against the stock of this moment and enables the
// button exactly when `block` is false and that stock covers `cost`.
// Does nothing for a locked card.
void refresh_cost(const Card& card, const PlanetState::ResourceSet& cost, bool block = false);

// A job or flight from `starts` to `finishes` (server time texts), already
// ticked once.
Progress progress_row(const QString& icon_name, const QString& text, const QString& starts,
                      const QString& finishes, const QColor& colour = Ui::ACCENT);
// Moves bar and remaining time to now; a job that has not begun yet reads
// "wartet · " before the time to its end.
void tick_progress(const Progress& row);

// The changes a building's next level brings, or null when there is nothing
// to show (no map, or every entry rounds to zero). `owner` names the card it
// goes into (its type id): while a screen builds, the row that card had
// comes back, whatever rows the cards before it gained or lost.
QWidget* effect_row(const Json& effect, int64_t level, const QString& owner = {});
QWidget* effect_row(const std::optional<PlanetState::Effect>& effect, int64_t level, const QString& owner = {});

// Caption and value pairs in a wrapping row.
QWidget* stat_row(const std::vector<std::pair<QString, QString>>& pairs);

// A heading with an optional muted subtitle.
QWidget* section(const QString& title, const QString& subtitle = {});

// The screen's vertical scroll view with touch scrolling, and the list inside
// it that holds the content.
struct ScrollColumn {
    QScrollArea* scroll = nullptr;
    QWidget* list = nullptr; // laid out by a QVBoxLayout
};
ScrollColumn scroll_column(double gap = 14);

// The text of one missing requirement: "Orbitalstation", or the translated
// name and the level.
QString requirement_text(const PlanetState::Missing& missing);

} // namespace Cards
