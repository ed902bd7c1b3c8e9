/*
 * Turns the world's state into the JSON for a system view and for a phalanx scan, reading the
 * world and changing nothing. The system view walks the planet positions in order and looks up
 * planet, anomaly and debris for each, with planets described from the viewer's side. The scan
 * does no searching of its own: it describes the fleets it is handed, in the order given.
 */
#include "world/galaxy.h"

#include "time_text.h"
#include "world/event_records.h"
#include "world/fleet_rules.h"

#include <algorithm>
#include <cmath>

namespace standin {

namespace Galaxy {

namespace {

std::string s(const QString& text) { return text.toStdString(); }

// The expanses are the position right after the last planet, so this bound follows if that
// constant changes.
constexpr int LAST_PLANET_POSITION = FleetRules::EXPANSES - 1;

Json planet_in_slot(const World& world, const Planet& p, const Player& owner, const Player& viewer)
{
    const bool own = owner.id == viewer.id;
    const bool vacation = owner.vacation_since.has_value();
    // The same reason the fleet order gives when it refuses an attack.
    const Alliance* alliance = world.alliance_of(owner);
    // Requires an alliance that was actually found, so two governors without one do not count as
    // allies.
    const bool ally = !own && alliance && viewer.alliance_id == owner.alliance_id;
    // Vacation comes before alliance, as in World::plan_fleet, so an ally on vacation shows
    // "vacation" here and gets the matching refusal there.
    const Json blocked = own ? Json(nullptr) : vacation ? Json("vacation") : ally ? Json("alliance") : Json(nullptr);
    return Json{{"id", p.id},
                {"name", s(p.name)},
                {"temperature", p.temperature},
                {"own", own},
                {"npc", false},
                {"player", s(owner.name)},
                {"alliance", alliance ? Json(s(alliance->tag)) : Json(nullptr)},
                {"points", std::round(owner.points)},
                {"emblem", Honors::worn_emblem(world, owner)},
                {"station", p.station},
                {"vacation", vacation},
                {"inactive", false},
                {"attackBlocked", blocked},
                {"bounty", std::round(world.bounty_on(owner))},
                {"title", Honors::worn_title(world, owner)},
                {"specialization", p.specialization ? Json(s(*p.specialization)) : Json(nullptr)}};
}

} // namespace

Outcome system_record(const World& world, const Player& viewer, int64_t sector, int64_t system, Json* out)
{
    // Dereferenced without a test: the viewer must belong to an existing universe.
    const Universe& u = *world.universe(viewer.universe_id);
    if (sector < 1 || sector > u.sectors)
        return Refusal{400, QStringLiteral("Den Sektor gibt es nicht: dieses Universum hat die Sektoren 1 bis %1.")
                                .arg(u.sectors)};
    // Clamped before the cast to int: with 100 systems, 0 shows system 1 and 500 shows system 100.
    const int shown = int(std::clamp<int64_t>(system, 1, u.systems));
    Json rows = Json::array();
    for (int position = 1; position <= LAST_PLANET_POSITION; ++position) {
        const Coords at{int(sector), shown, position};
        Json slot{{"position", position}, {"planet", nullptr}, {"debris", nullptr}, {"anomaly", nullptr}};
        // A planet takes precedence: an anomaly at an occupied position is not shown. Debris is
        // looked up separately and can accompany either.
        if (const Planet* p = world.planet_at(u.id, at))
            slot["planet"] = planet_in_slot(world, *p, *world.player(p->player_id), viewer);
        else if (const Anomaly* a = world.anomaly_at(u.id, at))
            slot["anomaly"] = EventRecords::anomaly_slot(*a);
        if (auto field = u.debris.find(at); field != u.debris.end()) {
            const Resources d = field->second.rounded();
            slot["debris"] = Json{{"ore", d.ore}, {"silicon", d.silicon}};
        }
        rows.push_back(std::move(slot));
    }
    // With a null out only the sector check has an effect.
    if (out)
        *out = Json{{"sector", sector}, {"system", shown}, {"systems", u.systems}, {"slots", std::move(rows)}};
    return std::nullopt;
}

Json scan_record(int system, const std::vector<const Fleet*>& fleets)
{
    Json seen = Json::array();
    for (const Fleet* f : fleets) {
        // Stays empty for a fleet that is neither outbound nor returning, which then reports
        // "holding" and a null time.
        std::optional<Millis> at;
        const char* status = "outbound";
        if (f->status == FleetStatus::Outbound) {
            at = f->arrives;
        } else if (f->status == FleetStatus::Returning) {
            status = "returning";
            at = f->returns;
        } else {
            status = "holding";
        }
        seen.push_back(Json{{"mission", s(f->mission)},
                            {"owner", s(f->owner)},
                            {"status", status},
                            {"origin", s(f->origin.text())},
                            {"target", s(f->target.text())},
                            {"shipCount", f->ship_count()},
                            {"at", at ? Json(TimeText::iso_std(*at)) : Json(nullptr)}});
    }
    return Json{{"system", system}, {"fleets", seen}};
}

} // namespace Galaxy

} // namespace standin
