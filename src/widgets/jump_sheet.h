#pragma once
// The jump gate: a bottom sheet in which the player picks another own planet
// whose station also has a gate and the ships that jump there at once.
// After a jump both gates charge for a while; the sheet shows until when and
// counts the time down on the server's clock. It is built from the planet
// state of the moment it opens, and its jump leaves from that planet even
// after the store has moved on to another one.

#include "base/json.h"
#include "base/ticker.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <utility>
#include <vector>

namespace Ui {
class Button;
class Dropdown;
class Label;
class SpinBox;
}

class JumpSheet : public QWidget {
    Q_OBJECT
public:
    // A hostile state could list any number of planets and ship types; the
    // sheet offers at most this many of each and says so.
    static constexpr int MAX_TARGETS = 100;
    static constexpr int MAX_SHIP_ROWS = 40;
    // How often the charging countdown is rewritten, seconds.
    static constexpr double TICK_SECONDS = 0.25;

    static QString jump_path(int64_t planet_id);

    // Builds the content from the store's planet state of this moment.
    explicit JumpSheet(QWidget* parent = nullptr);
    // Opens a new sheet "Sprungtor" and returns its content: a full sheet
    // with the form, or a partial one with only the hint when no other
    // planet has a gate.
    static JumpSheet* open();

    int64_t planet_id() const { return _planet; }
    bool has_targets() const { return _target != nullptr; }
    // The gate is still charging at this moment of the server's clock.
    bool charging() const;
    // The jump order of the form's values now: the selected target and the
    // ship types whose spinner is above 0.
    Json order() const;
    // Sends the order unless one is on its way, no target is chosen or the
    // sheet is closed; a charging gate is left to the server to refuse.
    // True when it was sent.
    bool jump();

private:
    void _build_form(const Json& state, const std::vector<std::pair<int64_t, QString>>& targets,
                     qsizetype more_targets, double cooldown);
    void _tick();
    void _refresh_button();
    void _watch(int depth);

    int64_t _planet = 0;
    double _ready_at = 0.0; // 0: the gate is charged
    QWidget* _charge = nullptr; // the charging note and its countdown
    Ui::Label* _countdown = nullptr;
    Ui::Dropdown* _target = nullptr;
    std::vector<std::pair<QString, Ui::SpinBox*>> _ships;
    Ui::Button* _jump = nullptr;
    Ticker _ticker{TICK_SECONDS, this};
    bool _sending = false;
    bool _closed = false;
};
