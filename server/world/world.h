#pragma once
// The game world in memory: universes, governors, planets and their jobs.
// It runs on the server clock (advance_to) and answers orders with either
// nothing (done) or a refusal carrying a German message. Rules (costs, times,
// production) come from Rules; this class keeps the state and the order of
// events. Its member functions are spread by domain: world.cpp (seeding,
// lookups, the clock, pushes, the chronicle, seasons), economy.cpp (stock,
// queues, requirements and economy orders), fleets.cpp (fleet orders, flights
// and returns), missions.cpp (what a fleet does at its target, and the
// reports it writes), armada.cpp (pirate armadas and the home worlds'
// defence), decisions.cpp (expedition decisions), players.cpp (joining,
// renaming, vacation, tutorial rewards), station.cpp (the phalanx and the
// jump gate), messages.cpp (the mailbox and mail), events.cpp (the clock of
// the universe's events), anomalies.cpp, challenge.cpp, bounties.cpp,
// alliances.cpp (alliances and their projects), market.cpp (offers and
// deliveries), honors.cpp (achievements, worn titles and emblems) and
// feedback.cpp (players' feedback).
// points.* computes scores; the ranking is refreshed here. The rules of
// flying and fighting are in fleet_rules.* and combat.*.

#include "world/alliances.h"
#include "world/event_model.h"
#include "world/honors.h"
#include "world/market.h"
#include "world/outcome.h"
#include "world/world_model.h"

#include "base/json.h"

#include <functional>
#include <map>
#include <optional>
#include <random>
#include <vector>

namespace standin {

class World {
public:
    struct Config {
        double speed = 1.0;    // multiplies every universe's own speed
        uint32_t seed = 7;
        Millis start = 0;      // the clock at creation; seeded times lie around it
    };
    explicit World(const Config& config);

    // The seeded universes.
    static constexpr int MAIN_UNIVERSE = 1;    // running, ends in 60 days
    static constexpr int TEST_UNIVERSE = 2;    // a test universe without end
    static constexpr int INVITE_UNIVERSE = 3;  // invitation only
    static constexpr int ENDED_UNIVERSE = 4;   // a season that is over, with a podium
    static constexpr int OLDER_ENDED_UNIVERSE = 5;

    // A pushed live event for one account.
    using EventSink = std::function<void(int account_id, const Json& message)>;
    void set_event_sink(EventSink sink) { _sink = std::move(sink); }

    Millis now() const { return _now; }
    // Runs the world up to `t`: finishes jobs in the order they end, delivers
    // units, lands fleets and ends seasons. A clock that goes back is ignored.
    void advance_to(Millis t);

    // Universes
    std::vector<const Universe*> universes() const;
    Universe* universe(int id);
    const Universe* universe(int id) const;
    bool ended(const Universe& u) const;
    int player_count(int universe_id) const;
    void invite(int account_id, int universe_id);

    // Governors and planets
    Player* player(int id);
    const Player* player(int id) const;
    Player* player_of(int account_id, int universe_id);
    std::vector<const Player*> players_of_account(int account_id) const;
    // The governors of a universe, by id.
    std::vector<const Player*> players_in(int universe_id) const;
    // The place in the ranking, by the points the ranking shows (Player::points).
    int rank_of(const Player& p) const;
    // Sets the ranked points of every running universe's governors to their
    // points now. The clock does it once a minute; seeding calls it at once.
    void refresh_ranking();
    Planet* planet(int id);
    const Planet* planet(int id) const;
    // The planet when it belongs to this account; null otherwise.
    Planet* owned_planet(int account_id, int planet_id);
    const Universe& universe_of(const Planet& p) const;
    // The planet at a place of a universe; null for a free position.
    Planet* planet_at(int universe_id, const Coords& at);
    const Planet* planet_at(int universe_id, const Coords& at) const;

    // The economy and stock of a planet now.
    EconomyInputs inputs_of(const Planet& p) const;
    Economy economy_of(const Planet& p) const;
    void settle(Planet& p);
    // The stock a planet holds at `t`, counted forward from its last settlement.
    Resources stock_at(const Planet& p, Millis t) const;

    // Orders
    Outcome join(int account_id, int universe_id, const QString& player_name, int* home_planet = nullptr);
    Outcome upgrade(Planet& p, const QString& type);
    Outcome cancel_build(Planet& p);
    Outcome start_research(Planet& p, const QString& type);
    Outcome cancel_research(Planet& p);
    Outcome order_units(Planet& p, const QString& type, int64_t count);
    Outcome rename(Planet& p, const QString& name);
    Outcome set_vacation(Player& player, bool enable);
    Outcome choose_specialization(Planet& p, const QString& type);
    Outcome set_power(Planet& p, const std::map<QString, int>& percent);
    Outcome claim_quest(Player& player, Planet& p, const QString& quest_id);

    // What an item would take and whether it is locked.
    std::vector<Requirement> missing(const Planet& p, const std::vector<Requirement>& needs) const;
    int queued_levels(const Planet& p, const QString& building) const;
    int queued_research(const Player& player, const QString& research) const;
    int64_t in_shipyard_queue(const Planet& p, const QString& unit) const;
    int64_t can_build(const Planet& p, const UnitRule& rule) const;
    double research_time_bonus(const Planet& p) const;
    double shipyard_time_bonus(const Planet& p) const;
    double defense_bonus(const Planet& p) const;

    // Pirate armadas: one at a time per universe, fought by the home worlds
    // together. Without a strength it is a tenth above their defence now.
    Outcome schedule_armada(int universe_id, double seconds, double strength = 0);
    // The combined defence of every governor's home world in the universe.
    double home_defense(int universe_id) const;
    double defense_of(const Planet& p) const;

    // Fleets. An order is checked the same way for the preview and the
    // launch; the plan tells what the flight takes.
    Outcome plan_fleet(const Planet& origin, const FleetOrder& order, FleetPlan* plan = nullptr) const;
    Outcome launch_fleet(Planet& origin, const FleetOrder& order, int* fleet_id = nullptr);
    // Turns an outbound fleet back: it flies home as long as it has flown.
    Outcome recall_fleet(Fleet& fleet);
    Fleet* fleet(int id);
    // Every fleet under way, the governors' and the world's own, by id.
    const std::map<int, Fleet>& fleets() const { return _fleets; }
    int fleets_used(const Player& player) const;

    // The orbital station's tools (station.cpp). A phalanx scan of a system of
    // the planet's own sector within its range pays its helium and finds the
    // fleets whose start or target lies there, the next due first. A jump moves
    // ships at once between two jump gates of the governor; both rest then.
    Outcome phalanx_scan(Planet& p, int64_t system, std::vector<const Fleet*>* found = nullptr);
    Outcome jump(Planet& from, int64_t target_planet, const Ships& ships);

    // Messages (messages.cpp). A governor's mailbox (Player::reports) holds
    // the reports and notices the world writes and the mail of governors;
    // every new message is pushed to its recipient.
    void notify(int player_id, const QString& kind, const QString& title, const QString& body, Json data);
    // Mail to the governor of that name in the sender's universe.
    Outcome send_mail(Player& from, const QString& to, const QString& title, const QString& body);
    // Mail to every other member of the sender's alliance; `sent` tells how many got it.
    Outcome send_alliance_mail(Player& from, const QString& title, const QString& body, int* sent = nullptr);
    // Marks all of the ids or, when one is not in the mailbox, none.
    Outcome mark_read(Player& player, const std::vector<int64_t>& ids);
    void mark_all_read(Player& player);
    Outcome delete_message(Player& player, int64_t id);
    int unread_of(const Player& player) const;

    // An expedition decision for the governor, due `seconds` from now. The
    // reference holds only until the governor's next decision is added.
    Decision& add_decision(Player& player, double seconds);
    // What a choice brought (decisions.cpp).
    struct DecisionOutcome {
        QString title;            // the outcome's short text
        bool gain = true;         // false: a risky option that went wrong
        Resources reward;         // what reached the hold or the home world
        int64_t ships_lost = 0;
    };
    // The governor's choice in an open decision of theirs: a safe option pays
    // its reward, a risky one pays it or costs ships, as the world's draw
    // falls. A fleet that waited takes the outcome home; a notice records it.
    Outcome decide(Player& player, int decision_id, const QString& choice, DecisionOutcome* outcome = nullptr);

    // Seeding and demo helpers.
    Player& add_player(int account_id, int universe_id, const QString& name);
    Planet& add_planet(Player& owner, const QString& name);
    // A hostile fleet of the world itself: pirates that attack or spy with
    // ships of their own and do not fly home. Gives the fleet's id.
    int schedule_incoming(Planet& target, const QString& mission, const QString& owner, int64_t ships,
                          double seconds);
    // A fleet under way gets there now, as if it had set out a flight ago: an
    // outbound one arrives at its target, a returning one is home (the demo's history).
    void arrive_now(int fleet_id);
    void add_chronicle(Universe& u, const QString& kind, const QString& text, std::optional<Millis> at = {});

    // The universe's events: anomalies, the weekly challenge, bounties and the
    // latest armada that struck. Every running universe keeps a few anomalies.
    const UniverseEvents& events_of(int universe_id) const;
    // An anomaly for `seconds` on a free position 1 to 15; null when the place is taken.
    // The pointer holds until the universe's next anomaly comes or goes.
    const Anomaly* add_anomaly(int universe_id, const Coords& at, const Resources& content, double seconds);
    // The anomaly there now; null when there is none or a planet stands there.
    const Anomaly* anomaly_at(int universe_id, const Coords& at) const;
    // The ranked points gained since the week began, and the universe's governors by it, most first.
    double challenge_value(const Player& p) const;
    std::vector<const Player*> challenge_standings(int universe_id) const;
    // Every governor's home world with its defence now, the strongest first.
    std::vector<ArmadaDefender> armada_defenders(int universe_id) const;
    // What the ships of an armada of that strength are worth, in resources.
    static double armada_value(double strength);
    // A stake on the head of the governor of that name, taken off `from`.
    Outcome place_bounty(Player& sponsor, Planet& from, const QString& target, const Resources& stake);
    double bounty_on(const Player& target) const;

    // Alliances (alliances.cpp): founded, joined and left by governors of a
    // running season; only the founder removes members, and never themself.
    Outcome found_alliance(Player& founder, const QString& tag, const QString& name, const QString& description,
                           int* alliance_id = nullptr);
    Outcome join_alliance(Player& player, int alliance_id);
    Outcome leave_alliance(Player& player);
    Outcome remove_member(Player& founder, int member_id);
    // Takes off `from` only what the project still lacks of `offer`; `complete`
    // tells whether that reached the next level.
    Outcome fund_project(Player& donor, Planet& from, const QString& type, const Resources& offer,
                         bool* complete = nullptr, Resources* taken = nullptr);
    const Alliance* alliance(int id) const;
    const Alliance* alliance_of(const Player& p) const;
    // The universe's alliances, by id.
    std::vector<const Alliance*> alliances(int universe_id) const;
    // The bonus of the governor's alliance project of that type, as a fraction; 0 without an alliance.
    double project_bonus(const Player& p, const QString& type) const;

    // The market (market.cpp): an offer takes its goods off the planet at
    // once and gives them back when withdrawn or lapsed; a taken offer is
    // carried to both sides by freighters, due at `arrives`.
    Outcome place_offer(Player& seller, Planet& from, const QString& give, int64_t give_amount, const QString& want,
                        int64_t want_amount, int* offer_id = nullptr);
    Outcome cancel_offer(Player& seller, int offer_id);
    Outcome accept_offer(Player& buyer, Planet& at, int offer_id, Millis* arrives = nullptr);
    // The open offer of that id in any universe; null when there is none.
    const MarketOffer* market_offer(int offer_id) const;
    const MarketBook& market_of(int universe_id) const;

    // Honors (honors.cpp). check_honors records what the account's governors
    // have reached by now, dated the moment it is first seen; check_all_honors
    // does so for every account with a governor. An account wears only the
    // emblem and title of an achievement it has earned, or none.
    void check_honors(int account_id);
    void check_all_honors();
    const AccountHonors& honors_of(int account_id) const;
    // Every account with honors recorded, by id.
    const std::map<int, AccountHonors>& all_honors() const { return _honors; }
    Outcome wear_emblem(int account_id, const std::optional<QString>& emblem);
    Outcome wear_title(int account_id, const std::optional<QString>& title);

    // Feedback of players (feedback.cpp): what they wrote and the game
    // situation their client sent along, kept in memory with the account,
    // oldest first, for the admin to read. Only the newest are kept.
    struct Feedback {
        int account_id = 0;
        QString kind; // "bug" or "idea"
        QString text; // trimmed
        Json snapshot = Json::object();
        Millis at = 0;
    };
    static constexpr int MAX_FEEDBACK_TEXT = 4000; // characters
    static constexpr size_t MAX_FEEDBACK_KEPT = 1000;
    Outcome add_feedback(int account_id, const QString& kind, const QString& text, Json snapshot);
    const std::vector<Feedback>& feedback() const { return _feedback; }

private:
    void _seed();
    void _seed_universe(Universe& u, int governors, std::vector<SeasonPlace> podium);
    Outcome _can_order(const Planet& p) const;
    void _finish_build(Planet& p, Millis at);
    void _finish_research(Player& player, Millis at);
    void _deliver_units(Planet& p, Millis until);
    // What happens at the target; the fleet flies home, ends there or waits.
    enum class Next { Home, Gone, Hold };
    void _fleet_arrives(Fleet& fleet);
    void _fleet_returns(Fleet& fleet);
    void _fly_home(Fleet& fleet);
    Next _attack(Fleet& fleet, Planet* there);
    Next _spy(Fleet& fleet, Planet* there);
    Next _transport(Fleet& fleet, Planet* there);
    Next _deploy(Fleet& fleet, Planet* there);
    Next _colonize(Fleet& fleet, Planet* there);
    Next _recycle(Fleet& fleet);
    Next _expedition(Fleet& fleet);
    void _deliver(Player& to, Report message);
    Planet& _place_planet(Player& owner, const QString& name, const Coords& at);
    void _armada_arrives(Universe& u);
    void _decision_expires(Player& player, Decision& decision);
    // Puts `reward` into the hold of the decision's waiting fleet (as much as
    // fits) and sends it home, or else onto the home world; says where.
    Resources _decision_reward(Player& player, const Decision& decision, const Resources& reward, QString* where);
    void _end_season(Universe& u);
    void _settle_to(Planet& p, Millis t);
    void _settle_player(Player& player, Millis t);
    void _push(int player_id, const Json& message);
    void _start_events();
    Millis _events_due() const;
    void _run_events();
    void _spawn_anomalies(Universe& u);
    void _end_challenge_week(Universe& u);
    void _start_challenge_week(Universe& u, Millis starts);
    void _bounty_expires(const Bounty& bounty);
    Next _anomaly(Fleet& fleet);
    // The stakes on a defeated governor, paid to the victor's planet when enough was destroyed.
    Resources _claim_bounties(const Fleet& victor, const Player& target, double destroyed);
    void _drop_member(Alliance& a, Player& member);

    Config _config;
    Millis _now = 0;
    EventSink _sink;
    std::mt19937 _rng;
    std::map<int, Universe> _universes;
    std::map<int, Player> _players;
    std::map<int, Planet> _planets;
    std::map<int, Fleet> _fleets;
    std::set<int> _seasons_closed;
    int _next_player = 1;
    int _next_planet = 1;
    int _next_fleet = 1;
    int _next_report = 1;
    int _next_chronicle = 1;
    int _next_decision = 1;
    Millis _ranked_at = 0;
    std::map<int, UniverseEvents> _events;
    std::mt19937 _event_rng; // apart from _rng, so the events leave every other draw as it was
    int _next_anomaly = 1;
    int _next_bounty = 1;
    std::map<int, Alliance> _alliances;
    int _next_alliance = 1;

    // The market: offers and deliveries per universe.
    void _seed_market();
    Millis _market_due() const;
    void _run_market();
    // Back to the seller's planet, or their home world when that is no longer theirs.
    Planet* _offer_home(const MarketOffer& offer);
    std::map<int, MarketBook> _markets;
    int _next_offer = 1;

    // Honors by account id.
    std::map<int, AccountHonors> _honors;

    // Players' feedback, oldest first (add_feedback).
    std::vector<Feedback> _feedback;
};

} // namespace standin
