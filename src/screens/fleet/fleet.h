#pragma once
// The fleet screen ("fleet", tab "Flotte"): on "Dieser Planet" the ships
// stationed here, foreign fleets approaching, and every own fleet under way
// with its track, a countdown and, while outbound, a recall; on
// "Flottenmanager" the empire's ships in sum and by planet, with a switch to
// each planet and a "pull all" of its ships to this one, and the fleets again
// in a grid. A fleet waiting for an expedition decision gets a card that leads
// into the decision. The dispatch form opens from here, empty or with the
// target and mission another screen handed over.

#include "base/json.h"
#include "game/planet_state.h"
#include "screens/screen_base.h"

#include <QString>

#include <cstdint>

class Fleet : public ScreenBase {
    Q_OBJECT
public:
    explicit Fleet(QWidget* parent = nullptr);

    // Keeps the args; with a "target" the dispatch form opens with them as
    // its preset once the screen is in place (showing a screen closes every
    // sheet first).
    void setup(const Json& args) override;
    const Json& args() const { return _args; }
    // "here" or "all"; every visit starts on "here".
    const QString& tab() const { return _tab; }
    void set_tab(const QString& tab);

    static QString recall_path(int64_t fleet_id);
    // The noun of an incoming fleet's mission.
    static QString incoming_noun(const QString& mission);
    // The order that brings every ship of `from` to the current planet.
    static Json pull_order(int64_t from, const Json& ships, const PlanetState::Planet& here);
    // Pull all: preview, ask, launch (refresh after a launch attempt).
    static void pull_all(int64_t from, const QString& from_name, const QString& here_name, const Json& order);
    // A pull between its first tap and the launch's answer; further taps wait for it.
    static bool pull_running();

    // Cards shown before a "+N weitere" line: a hostile server could send thousands.
    static constexpr size_t MAX_CARDS = 60;

protected:
    void build() override;
    void tick_fast() override;

private:
    void _tabs();
    void _here(const Json& state);
    void _all(const Json& state);
    void _fleet_cards(const Json& state, bool in_grid);

    Json _args = Json::object();
    QString _tab = QStringLiteral("here");
};
