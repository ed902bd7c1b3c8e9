#pragma once
// The galaxy's answer for one system, read from whatever the server sent:
// every field defaulted, at most one slot per planet position, and the fleet
// missions that fit a slot.

#include "base/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

struct GalaxyPlanet {
    int64_t id = 0;
    QString name;
    int temperature = 0;
    bool own = false;
    bool npc = false;
    QString player;
    std::optional<QString> alliance;
    double points = 0.0;
    std::optional<QString> emblem;
    bool station = false;
    bool vacation = false;
    bool inactive = false;
    // Why it cannot be attacked; none when it can.
    std::optional<QString> attack_blocked;
    double bounty = 0.0;
    std::optional<QString> title;
    std::optional<QString> specialization;

    // Neither the player's own nor a computer's.
    bool foreign() const { return !own && !npc; }
    bool newbie_protected() const { return !own && attack_blocked == QLatin1String("newbie"); }
};

struct GalaxyDebris {
    double ore = 0.0;
    double silicon = 0.0;
    double total() const { return ore + silicon; }
};

struct GalaxyAnomaly {
    double ore = 0.0;
    double silicon = 0.0;
    double helium = 0.0;
    QString expires_at;  // time stamp as sent
    double total() const { return ore + silicon + helium; }
};

struct GalaxySlot {
    int position = 0;
    std::optional<GalaxyPlanet> planet;
    std::optional<GalaxyDebris> debris;
    // Only on a slot without a planet: a planet hides an anomaly.
    std::optional<GalaxyAnomaly> anomaly;

    // None for a record that is not an object or names no planet position.
    static std::optional<GalaxySlot> from(const Json& record);
    // Everything a row and its sheet show; equal data show the same.
    Json data() const;
};

// A mission a slot's sheet offers, and its button's text.
struct SlotAction {
    QString mission;
    QString label;
    bool operator==(const SlotAction&) const = default;
};
// In the order of the buttons.
std::vector<SlotAction> slot_actions(const GalaxySlot& slot);
// The text of an `attackBlocked` reason; "" for one it does not know.
QString blocked_reason(const QString& reason);

struct GalaxyRecord {
    // Positions 1 to 15 hold planets; 16, the expanses, has a row of its own.
    static constexpr int PLANET_POSITIONS = 15;

    int system = 1;
    // Systems in the sector; none when the answer did not say.
    std::optional<int64_t> systems;
    std::vector<GalaxySlot> rows;

    // The answer to a request for `asked`; a `system` that is missing or not
    // a system number keeps `asked`. Slots come in the order sent, the first
    // one of each position, at most PLANET_POSITIONS.
    static GalaxyRecord from(const Json& answer, int asked);
};
