#pragma once
// The fleet dispatch form: which ships fly from this planet, to which
// coordinates, on which mission and with how much cargo. While the player
// edits, it asks the server for a preview of the order (flight time, fuel,
// or why the order is not possible) and offers the launch only after a
// positive one. It is built once from the planet state of the moment it
// opens: a new state while it is open changes nothing in it, and its orders
// go from the planet it was built for.
//
// Previews are throttled on a single-shot Ticker rather than per frame, so
// an open form that nobody touches wants no frames at all.

#include "base/json.h"
#include "base/ticker.h"

#include <QString>
#include <QWidget>

#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

struct ApiResult;

namespace Ui {
class Button;
class Label;
class SpinBox;
}

class FleetSend : public QWidget {
    Q_OBJECT
public:
    // In the order of their buttons (two columns, row by row).
    static constexpr std::array<std::string_view, 8> MISSIONS = {
        "attack", "transport", "deploy", "espionage", "colonize", "recycle", "expedition", "anomaly"};
    // Selected when the preset names no mission of the list.
    static constexpr std::string_view DEFAULT_MISSION = "transport";
    // Seconds between two previews; also the wait before the first one.
    static constexpr double PREVIEW_GAP = 0.4;
    // The expanses beyond a system's planets, where expeditions go.
    static constexpr int EXPANSE_POSITION = 16;
    // A hostile state could list any number of ship types and planets; the
    // form shows at most this many of each.
    static constexpr int MAX_SHIP_ROWS = 40;
    static constexpr int MAX_PLANET_BUTTONS = 40;

    static bool is_mission(const QString& id);
    static QString preview_path();
    static QString launch_path();

    // Builds the form from the store's planet state of this moment. The
    // preset may hold `target` ({sector, system, position}) and `mission`;
    // anything but an object counts as empty.
    explicit FleetSend(const Json& preset_args = Json::object(), QWidget* parent = nullptr);

    // Opens a new form in the full sheet "Flotte losschicken" and returns it.
    static FleetSend* open(const Json& preset = Json::object());

    Json preset;

    // The fleet order of the form's values now: origin, mission, target,
    // the ships above 0, and all three cargo amounts.
    Json order() const;
    // Cargo room of the ships selected now.
    double capacity() const;
    const QString& mission() const { return _mission; }
    int64_t origin_planet_id() const { return _origin; }
    // Selects a mission as its button does: marks it, applies its side
    // effect (each time, never undone) and asks for a new preview. An id
    // that is not in MISSIONS is ignored.
    void select_mission(const QString& id);
    // Preview requests sent so far (the throttle is judged by it).
    int previews_sent() const { return _previews_sent; }

private:
    void _build_ships(const Json& state);
    void _build_target(const Json& state);
    void _build_missions();
    void _build_cargo();
    void _build_preview();

    // name: the object name; spoken: what a screen reader calls it.
    Ui::SpinBox* _spinner(int minimum, int maximum, int value, const QString& name, const QString& spoken);
    void _fill(std::size_t resource);
    void _go_to(const QString& coords);
    void _changed();
    void _on_throttle();
    void _update_preview();
    void _take_preview(int seq, const ApiResult& result);
    void _launch_order();
    void _refresh_launch();
    // The sheet holding the form is the topmost of `depth` sheets; once
    // fewer are open it is closed, even while its layer still fades.
    void _watch(int depth);

    int64_t _origin = 0;
    std::vector<std::pair<QString, Ui::SpinBox*>> _ships;
    std::vector<std::pair<QString, double>> _cargo_per_ship;
    Ui::SpinBox* _sector = nullptr;
    Ui::SpinBox* _system = nullptr;
    Ui::SpinBox* _position = nullptr;
    std::array<Ui::SpinBox*, 3> _cargo{};
    std::vector<std::pair<QString, Ui::Button*>> _mission_buttons;
    QString _mission;
    Ui::Label* _capacity = nullptr;
    Ui::Label* _preview = nullptr;
    Ui::Label* _error = nullptr;
    Ui::Button* _launch = nullptr;

    bool _dirty = true;
    double _last_preview = 0.0; // on FrameClock::monotonic
    Ticker _throttle{PREVIEW_GAP, this, true};
    int _previews_sent = 0;
    // Numbers every preview; only the answer to the newest one is taken.
    int _seq = 0;
    bool _preview_ok = false; // the newest preview came back positive
    bool _launching = false;
    bool _closed = false;
};
