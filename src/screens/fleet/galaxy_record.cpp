/*
 * Reads the server's answer for one system into plain records and derives from them what the
 * screens need. GalaxyRecord::from runs each entry of "slots" through GalaxySlot::from, which
 * refuses entries without a usable position and fills planet, debris and anomaly from their nested
 * objects. Wrong or missing values become defaults or none instead of errors, so callers need no
 * checks of their own. From a finished slot, data() makes a comparable value and slot_actions()
 * the list of missions; neither changes the slot.
 */
#include "screens/fleet/galaxy_record.h"

#include <algorithm>
#include <bitset>
#include <cmath>
#include <limits>

namespace {

// A text field that may be null; a value of another kind counts as none.
std::optional<QString> text_or_none(const Json& record, std::string_view key)
{
    if (!record.is_object())
        return std::nullopt;
    const auto it = record.find(key);
    if (it == record.end() || !(it->is_string() || it->is_number()))
        return std::nullopt;
    return json::as_str(*it);
}

// Amounts are never negative; a number too large for a double counts as none.
double amount(const Json& record, std::string_view key) { return std::max(0.0, json::num(record, key, 0.0)); }

// The pointer leads into `record` itself, so it may be used only while that record lives and is
// unchanged. Null covers both a missing key and a value that is not an object.
const Json* object_at(const Json& record, std::string_view key)
{
    const auto it = record.find(key);
    return it != record.end() && it->is_object() ? &*it : nullptr;
}

GalaxyPlanet planet_from(const Json& p)
{
    GalaxyPlanet out;
    out.id = json::integer(p, "id");
    out.name = json::str(p, "name");
    // Far beyond any world; keeps the picture's arithmetic in range.
    out.temperature = int(std::clamp<int64_t>(json::integer(p, "temperature"), -100000, 100000));
    out.own = json::boolean(p, "own");
    out.npc = json::boolean(p, "npc");
    out.player = json::str(p, "player");
    out.alliance = text_or_none(p, "alliance");
    out.points = json::num(p, "points");
    out.emblem = text_or_none(p, "emblem");
    out.station = json::boolean(p, "station");
    out.vacation = json::boolean(p, "vacation");
    out.inactive = json::boolean(p, "inactive");
    // Null or false: attackable. Any other value blocks; only a text names why.
    const auto blocked = p.find("attackBlocked");
    // The optional says whether the planet is blocked, its text says why. False or null gives
    // none, "newbie" gives "newbie", and true or 7 gives an empty text that still blocks. Code
    // that asks whether an attack is possible must test the optional, not the text.
    if (blocked != p.end() && !blocked->is_null() && !(blocked->is_boolean() && !blocked->get<bool>()))
        out.attack_blocked = blocked->is_string() ? json::as_str(*blocked) : QString();
    out.bounty = json::num(p, "bounty");
    out.title = text_or_none(p, "title");
    out.specialization = text_or_none(p, "specialization");
    return out;
}

// Null stands for none, so a missing text and an empty one stay different. For attack_blocked that
// is the difference between attackable and blocked without a reason.
Json optional_text(const std::optional<QString>& text)
{
    return text ? Json(text->toStdString()) : Json(nullptr);
}

} // namespace

std::optional<GalaxySlot> GalaxySlot::from(const Json& record)
{
    if (!record.is_object())
        return std::nullopt;
    const auto position = record.find("position");
    if (position == record.end() || !position->is_number())
        return std::nullopt;
    // The range is checked on the 64-bit value, before it is narrowed to int, so a huge number
    // cannot wrap round into a valid position. 1 and 15 pass; 0 and 16 are refused.
    const int64_t at = json::as_int(*position);
    if (at < 1 || at > GalaxyRecord::PLANET_POSITIONS)
        return std::nullopt;
    GalaxySlot slot;
    slot.position = int(at);
    if (const Json* p = object_at(record, "planet"))
        slot.planet = planet_from(*p);
    if (const Json* d = object_at(record, "debris"))
        slot.debris = GalaxyDebris{amount(*d, "ore"), amount(*d, "silicon")};
    // This relies on the planet having been read above: with a planet in place, an anomaly sent
    // for the same position is dropped.
    if (const Json* a = object_at(record, "anomaly"); a && !slot.planet)
        slot.anomaly = GalaxyAnomaly{amount(*a, "ore"), amount(*a, "silicon"), amount(*a, "helium"),
                                     json::str(*a, "expiresAt")};
    return slot;
}

// The values are told apart by their place alone: position, planet, debris, anomaly. A part that
// is absent still leaves a null, so debris without an anomaly cannot look like the reverse. A new
// field that a row or sheet shows has to be added here too, or a change in it would go unnoticed
// when data are compared.
Json GalaxySlot::data() const
{
    Json out = Json::array({position});
    if (planet) {
        const GalaxyPlanet& p = *planet;
        out.push_back(Json::array({p.id, p.name.toStdString(), p.temperature, p.own, p.npc, p.player.toStdString(),
                                   optional_text(p.alliance), p.points, optional_text(p.emblem), p.station,
                                   p.vacation, p.inactive, optional_text(p.attack_blocked), p.bounty,
                                   optional_text(p.title), optional_text(p.specialization)}));
    } else {
        out.push_back(nullptr);
    }
    out.push_back(debris ? Json::array({debris->ore, debris->silicon}) : Json(nullptr));
    out.push_back(anomaly ? Json::array({anomaly->ore, anomaly->silicon, anomaly->helium,
                                         anomaly->expires_at.toStdString()})
                          : Json(nullptr));
    return out;
}

// Planet ownership decides the first group, and debris adds "recycle" to whatever came before. A
// computer's planet that is not blocked and has debris gives espionage, attack, recycle; a free
// position without debris gives colonize alone.
std::vector<SlotAction> slot_actions(const GalaxySlot& slot)
{
    std::vector<SlotAction> out;
    const auto offer = [&out](const char* mission, const char* label) {
        out.push_back({QString::fromLatin1(mission), QString::fromUtf8(label)});
    };
    if (!slot.planet) {
        if (slot.anomaly)
            offer("anomaly", "Anomalie abzapfen");
        else
            offer("colonize", "Kolonisieren");
    } else if (slot.planet->own) {
        offer("transport", "Transport");
        offer("deploy", "Stationieren");
    } else {
        offer("espionage", "Spionieren");
        if (!slot.planet->attack_blocked)
            offer("attack", "Angreifen");
        if (!slot.planet->npc)
            offer("transport", "Transport");
    }
    if (slot.debris)
        offer("recycle", "Bergen");
    return out;
}

QString blocked_reason(const QString& reason)
{
    if (reason == QLatin1String("newbie"))
        return QStringLiteral("Neulingsschutz");
    if (reason == QLatin1String("vacation"))
        return QStringLiteral("Urlaubsmodus");
    if (reason == QLatin1String("alliance"))
        return QStringLiteral("Allianzmitglied");
    return {};
}

GalaxyRecord GalaxyRecord::from(const Json& answer, int asked)
{
    GalaxyRecord out;
    out.system = asked;
    if (const auto s = answer.find("system"); s != answer.end() && s->is_number()) {
        const int64_t system = json::as_int(*s);
        // Both bounds are needed before the cast: a value outside 1 to the largest int leaves the
        // system that was asked for.
        if (system >= 1 && system <= std::numeric_limits<int>::max())
            out.system = int(system);
    }
    if (const auto n = answer.find("systems"); n != answer.end() && n->is_number()) {
        const int64_t systems = json::as_int(*n);
        // A count below 1 is treated as not sent. There is no upper bound here, so code that needs
        // an int has to limit the value itself.
        if (systems >= 1)
            out.systems = systems;
    }
    // One bit more than there are positions, so that position 15 can be its own index; bit 0 stays
    // unused.
    std::bitset<PLANET_POSITIONS + 1> taken;
    for (const Json& record : json::arr(answer, "slots")) {
        if (out.rows.size() == size_t(PLANET_POSITIONS))
            break;
        std::optional<GalaxySlot> slot = GalaxySlot::from(record);
        // The first usable entry of a position wins: positions 3, 3, 7 give two rows, 3 and 7. A
        // refused entry marks nothing, so a later good one for the same position still counts.
        if (!slot || taken.test(size_t(slot->position)))
            continue;
        taken.set(size_t(slot->position));
        out.rows.push_back(std::move(*slot));
    }
    return out;
}
