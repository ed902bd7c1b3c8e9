#pragma once
// The market of a universe: offers of one resource for another, each holding
// the offered goods off its planet until it is withdrawn, taken or lapses,
// and the freighters that carry both sides of a taken offer. The World
// functions that place, withdraw, accept and deliver are in market.cpp; the
// answer of the market endpoint as one governor sees it is MarketRecords.

#include "world/resources.h"
#include "world/world_model.h"

#include "base/json.h"

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace standin {

class World;

struct MarketOffer {
    int id = 0;
    int seller_id = 0;
    int planet_id = 0; // where the goods were taken from, and where they go back
    QString coords;    // of that planet, as the offer shows it
    QString give;      // resource id
    int64_t give_amount = 0;
    QString want;
    int64_t want_amount = 0;
    Millis placed = 0, expires = 0;
};

// Goods of a taken offer on their way to one planet.
struct MarketDelivery {
    int planet_id = 0;
    int player_id = 0;
    Resources goods;
    QString partner; // the other side of the trade
    Millis arrives = 0;
};

struct MarketBook {
    std::vector<MarketOffer> offers;         // open ones, oldest first
    std::vector<MarketDelivery> deliveries;  // under way
};

namespace MarketRules {

constexpr int MAX_OPEN = 5;               // open offers per governor
constexpr int64_t MIN_AMOUNT = 500;       // on each side
constexpr int64_t MAX_AMOUNT = 1'000'000'000;
constexpr int64_t MAX_RATIO = 10;         // 1:N between the two amounts at most
constexpr int OFFER_DAYS = 3;
constexpr double DELIVERY_SECONDS = 300;  // at a universe speed of 1

// "ore", "silicon" or "helium".
bool known(const QString& resource);
// "Erz", "Silizium", "Helium".
QString name_of(const QString& resource);
// An amount of one resource as a set.
Resources goods(const QString& resource, double amount);

} // namespace MarketRules

namespace MarketRecords {

// GET market: the open offers of the viewer's universe, newest first, their
// own marked, and the limits.
Json view(const World& world, const Player& viewer);

} // namespace MarketRecords

} // namespace standin
