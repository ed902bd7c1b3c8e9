/*
 * Turns the planet state, held as JSON, into typed values that the rest of the game can read.
 * Callers pass in the whole state and name the part they want; the readers hold no state of their
 * own, so they can be called in any order, and each call reads the JSON anew. Lists of typed
 * records go through one shared loop that skips entries which are not objects. Resource amounts,
 * unit counts and moments are converted by `from` functions shared by the record readers, so odd
 * input is handled alike wherever they are used.
 */
#include "game/planet_state.h"

#include "game/api.h"

#include <algorithm>
#include <limits>

namespace PlanetState {

namespace {

// The value under a key, or null when the key is missing.
const Json& field(const Json& j, std::string_view key)
{
    // Static because the function returns a reference: the null has to outlive the call. A found
    // value is a reference into `j` and is valid only as long as `j` is.
    static const Json none;
    if (!j.is_object())
        return none;
    // A key holding an explicit null looks the same to callers as a missing key.
    auto it = j.find(key);
    return it == j.end() ? none : *it;
}

// Entries that are not objects are dropped and the order is kept, so [{..}, null, {..}] gives two
// records and an index here may differ from the index in the JSON. `read` is a plain function
// pointer, which fits the local readers as well as a static member such as Item::from.
template <typename T>
std::vector<T> list_of(const Json& state, std::string_view key, T (*read)(const Json&))
{
    std::vector<T> out;
    const Json& list = json::arr(state, key);
    // An upper bound, since skipped entries leave the result shorter.
    out.reserve(list.size());
    for (const Json& entry : list) {
        if (entry.is_object())
            out.push_back(read(entry));
    }
    return out;
}

// For lists whose entries are handed on unread. The entries are copied, so the result stays valid
// when the state it came from is replaced.
std::vector<Json> objects_of(const Json& state, std::string_view key)
{
    std::vector<Json> out;
    for (const Json& entry : json::arr(state, key)) {
        if (entry.is_object())
            out.push_back(entry);
    }
    return out;
}

double stamp_seconds(const std::string& s)
{
    return Api::parse_time(std::string_view(s));
}

// The braces fill the struct by position, here and in the other readers that return a braced list.
// The order must follow the order of the fields: two swapped strings would still compile.
Missing read_missing(const Json& j)
{
    return {json::str(j, "kind"), json::str(j, "type"), json::integer(j, "level")};
}

Effect read_effect(const Json& j)
{
    return {ResourceSet::from(json::obj(j, "production")), ResourceSet::from(json::obj(j, "capacity")),
            json::num(j, "energy")};
}

BuildJob read_build_job(const Json& j)
{
    // Moments are fetched with `field` because Stamp::from checks the type itself and takes null
    // for a missing key.
    return {json::str(j, "building"), json::integer(j, "level"), Stamp::from(field(j, "startsAt")),
            Stamp::from(field(j, "finishesAt"))};
}

ResearchJob read_research_job(const Json& j)
{
    return {json::str(j, "research"), json::integer(j, "level"), Stamp::from(field(j, "startsAt")),
            Stamp::from(field(j, "finishesAt")), json::integer(j, "planetId")};
}

ShipyardJob read_shipyard_job(const Json& j)
{
    ShipyardJob job;
    job.unit = json::str(j, "unit");
    job.count = json::integer(j, "count");
    // Taken as it comes; next_unit_at treats a negative count as 0.
    job.delivered = json::integer(j, "delivered");
    job.starts = Stamp::from(field(j, "startsAt"));
    job.finishes = Stamp::from(field(j, "finishesAt"));
    job.unit_seconds = json::num(j, "unitSeconds");
    return job;
}

Fleet read_fleet(const Json& j)
{
    Fleet f;
    f.id = json::integer(j, "id");
    f.status = json::str(j, "status");
    f.mission = json::str(j, "mission");
    // The origin is an object of which only the coordinates are kept, while the target is a plain
    // string.
    f.origin_coords = json::str(json::obj(j, "origin"), "coords");
    f.target = json::str(j, "target");
    f.departs = Stamp::from(field(j, "departAt"));
    f.arrives = Stamp::from(field(j, "arriveAt"));
    f.returns = Stamp::from(field(j, "returnAt"));
    f.ships = UnitCounts::from(json::obj(j, "ships"));
    f.cargo = ResourceSet::from(json::obj(j, "cargo"));
    return f;
}

Incoming read_incoming(const Json& j)
{
    // Four strings stand in a row, so the compiler cannot notice when mission, owner, origin and
    // target change places.
    return {json::str(j, "mission"), json::str(j, "owner"),          json::str(j, "origin"),
            json::str(j, "target"),  json::integer(j, "shipCount"), Stamp::from(field(j, "arriveAt"))};
}

PlanetSummary read_summary(const Json& j)
{
    return {json::integer(j, "id"), json::str(j, "name"), json::str(j, "coords"),
            json::integer(j, "temperature"), json::boolean(j, "station", false)};
}

PowerItem read_power_item(const Json& j)
{
    PowerItem p;
    p.type = json::str(j, "type");
    p.level = json::integer(j, "level");
    // A missing percent means full power. Values outside the range are pulled to its ends: 130
    // becomes 100 and -5 becomes 0.
    p.percent = std::clamp<int64_t>(json::integer(j, "percent", 100), 0, 100);
    p.full_energy = json::num(j, "fullEnergy");
    p.full_output = ResourceSet::from(json::obj(j, "fullOutput"));
    return p;
}

SpecializationOption read_option(const Json& j)
{
    // The effect stays JSON and is passed on as it is.
    return {json::str(j, "type"), json::obj(j, "effect")};
}

int64_t non_negative(int64_t v) { return std::max<int64_t>(0, v); }

} // namespace

// An unknown id gives 0, which a caller cannot tell from an empty stock.
double ResourceSet::value(std::string_view id) const
{
    if (id == "ore")
        return ore;
    if (id == "silicon")
        return silicon;
    if (id == "helium")
        return helium;
    return 0.0;
}

// An unknown id changes nothing.
void ResourceSet::set(std::string_view id, double amount)
{
    if (id == "ore")
        ore = amount;
    else if (id == "silicon")
        silicon = amount;
    else if (id == "helium")
        helium = amount;
}

// Writes the keys that `from` reads, and all three even when an amount is 0.
Json ResourceSet::to_json() const
{
    Json j = Json::object();
    j["ore"] = ore;
    j["silicon"] = silicon;
    j["helium"] = helium;
    return j;
}

ResourceSet ResourceSet::from(const Json& set)
{
    return {json::num(set, "ore"), json::num(set, "silicon"), json::num(set, "helium")};
}

// Anything but a string, numbers included, gives a default stamp. The text is kept next to the
// moment as the server wrote it, and a moment below 0 becomes 0.
Stamp Stamp::from(const Json& value)
{
    if (!value.is_string())
        return {};
    Stamp s;
    // Must stay behind the string check above, because get_ref throws on a value of another type.
    const auto& text = value.get_ref<const std::string&>();
    s.text = QString::fromUtf8(text.data(), qsizetype(text.size()));
    s.at = std::max(0.0, stamp_seconds(text));
    return s;
}

// The first entry with that type counts. A type that is not listed gives 0, the same as a listed
// count of 0.
int64_t UnitCounts::of(const QString& type) const
{
    for (const auto& [t, n] : entries) {
        if (t == type)
            return n;
    }
    return 0;
}

int64_t UnitCounts::total() const
{
    constexpr int64_t top = std::numeric_limits<int64_t>::max();
    int64_t sum = 0;
    for (const auto& entry : entries) {
        // Besides ignoring negative counts, this keeps `sum` from falling below 0, so `top - sum`
        // in the next line cannot overflow.
        const int64_t n = std::max<int64_t>(0, entry.second);
        // The room left is compared before adding, because signed overflow is undefined. With 5
        // left below the top, a count of 10 sets the sum to the top, where it then stays.
        sum = n > top - sum ? top : sum + n;
    }
    return sum;
}

UnitCounts UnitCounts::from(const Json& object)
{
    UnitCounts out;
    if (!object.is_object())
        return out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Skips the type altogether, whereas a negative number is kept as 0: {"a": 3, "b": "x",
        // "c": -2} gives a with 3 and c with 0.
        if (!it.value().is_number())
            continue;
        out.entries.emplace_back(QString::fromStdString(it.key()), non_negative(json::as_int(it.value())));
    }
    return out;
}

Item Item::from(const Json& j)
{
    Item item;
    item.type = json::str(j, "type");
    item.level = json::integer(j, "level");
    // Stands in when the server gives no next level: level 4 leads to 5. At the largest int64 the
    // level stays as it is, since adding 1 would overflow.
    const int64_t after = item.level == std::numeric_limits<int64_t>::max() ? item.level : item.level + 1;
    item.next_level = json::integer(j, "nextLevel", after);
    item.cost = ResourceSet::from(json::obj(j, "cost"));
    item.seconds = std::max(0.0, json::num(j, "seconds"));
    for (const Json& m : json::arr(j, "missing")) {
        if (m.is_object())
            item.missing.push_back(read_missing(m));
    }
    // Assigned only when an object came, so a missing or null effect leaves the field as
    // constructed. The same goes for `cargo` below, which needs a number.
    if (const Json& e = field(j, "effect"); e.is_object())
        item.effect = read_effect(e);
    item.attack = json::num(j, "attack");
    item.shield = json::num(j, "shield");
    item.hull = json::num(j, "hull");
    if (const Json& c = field(j, "cargo"); c.is_number())
        item.cargo = json::as_num(c);
    item.speed = json::num(j, "speed");
    item.count = json::num(j, "count");
    item.in_queue = json::integer(j, "inQueue");
    item.can_build = json::integer(j, "canBuild");
    return item;
}

// Applies the rule of `from`, where only objects in `missing` count, so it agrees with a filled
// `missing` list without building the whole item. An empty list means not locked.
bool Item::locked_record(const Json& entry)
{
    const Json& missing = json::arr(entry, "missing");
    return std::any_of(missing.begin(), missing.end(), [](const Json& m) { return m.is_object(); });
}

double ShipyardJob::next_unit_at() const
{
    // 0 stands for no moment, as it does in Game::next_due.
    if (!starts.valid())
        return 0.0;
    const double done = double(std::max<int64_t>(0, delivered));
    // Units finish one after another from the start. With a start at 1000, 30 seconds per unit and
    // 2 delivered, the third is due at 1000 + 30 * 3 = 1090.
    return starts.at + std::max(0.0, unit_seconds) * (done + 1.0);
}

// Any status other than "outbound" waits for the return. The reference points into this fleet, so
// it must not be kept longer than the fleet.
const Stamp& Fleet::due() const
{
    return status == QLatin1String("outbound") ? arrives : returns;
}

// Any other mission, an empty one included, is not hostile.
bool Incoming::hostile() const
{
    return mission == QLatin1String("attack") || mission == QLatin1String("espionage");
}

bool is_planet_state(const Json& record)
{
    // The value must be an object: a `planet` that is null or a string does not make a planet
    // state.
    return field(record, "planet").is_object();
}

Stamp server_time(const Json& state) { return Stamp::from(field(state, "serverTime")); }

Planet planet(const Json& state)
{
    const Json& p = json::obj(state, "planet");
    return {json::integer(p, "id"),     json::str(p, "name"),     json::str(p, "coords"),
            json::integer(p, "sector"), json::integer(p, "system"), json::integer(p, "position"),
            json::integer(p, "temperature")};
}

std::vector<PlanetSummary> planets(const Json& state) { return list_of(state, "planets", read_summary); }

Player player(const Json& state)
{
    const Json& p = json::obj(state, "player");
    Player out;
    out.name = json::str(p, "name");
    out.rank = json::integer(p, "rank");
    out.points = json::num(p, "points");
    out.unread = non_negative(json::integer(p, "unread"));
    out.max_planets = json::integer(p, "maxPlanets");
    out.fleets_used = json::integer(p, "fleetsUsed");
    out.max_fleets = json::integer(p, "maxFleets");
    if (const Json& a = field(p, "alliance"); a.is_object()) {
        out.has_alliance = true;
        out.alliance_tag = json::str(a, "tag");
    }
    // Off only when missing or null: any value the server gives means on,
    // even one whose moment cannot be read.
    const Json& since = field(p, "vacationSince");
    // The flag, not the stamp, tells whether the vacation is on: a value of 17 gives true with a
    // default stamp.
    out.on_vacation = !since.is_null();
    out.vacation_since = Stamp::from(since);
    return out;
}

Universe universe(const Json& state)
{
    const Json& u = json::obj(state, "universe");
    Universe out;
    out.id = json::integer(u, "id");
    out.name = json::str(u, "name");
    out.speed = json::num(u, "speed", 1.0);
    out.status = json::str(u, "status");
    out.ends = Stamp::from(field(u, "endsAt"));
    out.sectors = json::integer(u, "sectors");
    out.systems = json::integer(u, "systems");
    return out;
}

ResourceSet resources(const Json& state) { return ResourceSet::from(json::obj(state, "resources")); }
ResourceSet capacity(const Json& state) { return ResourceSet::from(json::obj(state, "capacity")); }
ResourceSet production(const Json& state) { return ResourceSet::from(json::obj(state, "production")); }

Energy energy(const Json& state)
{
    const Json& e = json::obj(state, "energy");
    return {json::num(e, "produced"), json::num(e, "consumed"),
            std::clamp(json::num(e, "ratio", 1.0), 0.0, 1.0)};
}

// A state without the key counts as active.
bool active(const Json& state) { return json::boolean(state, "active", true); }

int64_t level(const Json& state, std::string_view building_type)
{
    return json::integer(json::obj(state, "levels"), building_type);
}

// Buildings, research, ships and defense share one record type, so a change in Item::from reaches
// all four lists.
std::vector<Item> buildings(const Json& state) { return list_of(state, "buildings", Item::from); }
std::vector<Item> research_items(const Json& state) { return list_of(state, "researchItems", Item::from); }
std::vector<Item> ships(const Json& state) { return list_of(state, "ships", Item::from); }
std::vector<Item> defense(const Json& state) { return list_of(state, "defense", Item::from); }

std::vector<BuildJob> build_queue(const Json& state) { return list_of(state, "buildQueue", read_build_job); }

// Without a value from the server the queue has 5 places; a negative one means none.
int64_t build_queue_max(const Json& state) { return non_negative(json::integer(state, "buildQueueMax", 5)); }

std::optional<ResearchJob> current_research(const Json& state)
{
    // A missing, null or otherwise odd value means that no research is running; waiting jobs are
    // in research_queue.
    const Json& r = field(state, "currentResearch");
    if (!r.is_object())
        return std::nullopt;
    return read_research_job(r);
}

std::vector<ResearchJob> research_queue(const Json& state)
{
    return list_of(state, "researchQueue", read_research_job);
}

int64_t research_queue_max(const Json& state)
{
    return non_negative(json::integer(state, "researchQueueMax", 5));
}

std::vector<ShipyardJob> shipyard_queue(const Json& state)
{
    return list_of(state, "shipyardQueue", read_shipyard_job);
}

UnitCounts ships_here(const Json& state) { return UnitCounts::from(json::obj(state, "shipsHere")); }

std::vector<std::pair<int64_t, UnitCounts>> fleet_overview(const Json& state)
{
    std::vector<std::pair<int64_t, UnitCounts>> out;
    const Json& overview = json::obj(state, "fleetOverview");
    for (auto it = overview.begin(); it != overview.end(); ++it) {
        const std::string& key = it.key();
        // stoll throws on text without a number and reads "12abc" as 12, so only pure digits pass.
        // Eighteen digits at most stay below the int64 limit of about 9.22e18, so it cannot throw
        // for range either.
        const bool decimal = !key.empty() && key.size() <= 18 &&
                             std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (!decimal || !it.value().is_object())
            continue;
        out.emplace_back(std::stoll(key), UnitCounts::from(it.value()));
    }
    return out;
}

UnitCounts ships_on(const Json& state, int64_t planet_id)
{
    // Looks for the plain decimal text of the id. A key such as "007" is listed by fleet_overview
    // as 7 but is not found here.
    const std::string key = std::to_string(planet_id);
    return UnitCounts::from(json::obj(json::obj(state, "fleetOverview"), key));
}

std::vector<Fleet> fleets(const Json& state) { return list_of(state, "fleets", read_fleet); }
std::vector<Incoming> incoming(const Json& state) { return list_of(state, "incoming", read_incoming); }

std::optional<Station> station(const Json& state)
{
    const Json& s = field(state, "station");
    if (!s.is_object())
        return std::nullopt;
    Station out;
    out.phalanx_level = non_negative(json::integer(s, "phalanxLevel"));
    out.phalanx_range = non_negative(json::integer(s, "phalanxRange"));
    out.phalanx_cost = json::num(s, "phalanxCost");
    out.jump_gate_level = non_negative(json::integer(s, "jumpGateLevel"));
    out.jump_ready = Stamp::from(field(s, "jumpReadyAt"));
    out.jump_cooldown = json::num(s, "jumpCooldown");
    return out;
}

std::optional<Armada> armada(const Json& state)
{
    const Json& a = field(state, "armada");
    if (!a.is_object())
        return std::nullopt;
    // An armada object without a readable `arriveAt` still counts as an armada, with a default
    // stamp.
    return Armada{Stamp::from(field(a, "arriveAt"))};
}

std::vector<Json> decisions(const Json& state) { return objects_of(state, "decisions"); }

Tutorial tutorial(const Json& state)
{
    const Json& t = json::obj(state, "tutorial");
    Tutorial out;
    out.claimed = json::integer(t, "claimed");
    out.total = json::integer(t, "total");
    // `next` stays unset when no mission object came, so callers must check it before use.
    if (const Json& next = field(t, "next"); next.is_object())
        out.next = TutorialMission{json::str(next, "id"), ResourceSet::from(json::obj(next, "reward")),
                                   json::boolean(next, "done")};
    return out;
}

Specialization specialization(const Json& state)
{
    return Specialization::from(json::obj(state, "specialization"));
}

Specialization Specialization::from(const Json& s)
{
    Specialization out;
    // An empty object counts as absent too; the other fields then keep their defaults, so check
    // `present` first.
    out.present = s.is_object() && !s.empty();
    if (!out.present)
        return out;
    out.current = json::str(s, "current");
    out.available = json::boolean(s, "available");
    out.requires_command_center = json::integer(s, "requiresCommandCenter");
    for (const Json& o : json::arr(s, "options")) {
        if (o.is_object())
            out.options.push_back(read_option(o));
    }
    // Set only from an object, so a missing cost is not turned into a cost of zero.
    if (const Json& cost = field(s, "changeCost"); cost.is_object())
        out.change_cost = ResourceSet::from(cost);
    out.ready = Stamp::from(field(s, "readyAt"));
    return out;
}

Power power(const Json& state)
{
    const Json& p = json::obj(state, "power");
    Power out;
    for (const Json& item : json::arr(p, "items")) {
        if (item.is_object())
            out.items.push_back(read_power_item(item));
    }
    out.solar = json::num(p, "solar");
    const double step = json::num(p, "step", 10.0);
    // A step of 0 or less would stall every slider; such a value means "not given".
    out.step = step > 0.0 ? step : 10.0;
    return out;
}

std::vector<Json> chronicle(const Json& state) { return objects_of(state, "chronicle"); }

} // namespace PlanetState
