// The market: a governor offers an amount of one resource for an amount of
// another. The offered goods leave the planet at once, so an offer is always
// covered; withdrawing or lapsing brings them back. Whoever accepts pays the
// wanted amount from their current planet, and freighters then carry each
// side its goods, both arriving after the same flight.

#include "world/world.h"

#include "time_text.h"
#include "world/world_internal.h"

#include <QLocale>

#include <algorithm>
#include <cmath>
#include <limits>

namespace standin {

namespace {

// Keeps one book per universe with its open offers and the deliveries under way, and moves goods
// between planet stock and that book. An order takes goods or changes the offers only after its
// last refusal, so a refused order leaves the goods of both sides where they were. _market_due
// names the earliest moment at which something lands or lapses, and _run_market carries out
// whatever is due by _now. _offer_home picks the planet for returned goods and for the seller's
// payment alike. In the orders and the clock functions, settle runs on a planet before its stock
// is compared or changed.
QString whole(double v) { return QLocale(QLocale::German).toString(qlonglong(std::llround(v))); }

// Makes texts such as "12.000 Erz" from 12000 and "ore": whole groups the digits the German way
// and name_of supplies the displayed name.
QString amount_text(int64_t amount, const QString& resource)
{
    return QStringLiteral("%1 %2").arg(whole(double(amount)), MarketRules::name_of(resource));
}

// What the seeded governors of the running universe have on offer.
struct SeedOffer {
    // A zero-based position in the list players_in returns, not a player id; _seed_market skips an
    // entry whose position lies past the end of that list.
    int governor; // the n-th seeded governor
    const char* give;
    int64_t give_amount;
    const char* want;
    int64_t want_amount;
};
// Every entry has to meet place_offer's rules on amounts and ratio, since _seed_market places them
// through it. The fifth, for instance, asks 3000 silicon for 1500 helium: both are above the
// minimum of 500, and 1:2 is within 1:10.
constexpr SeedOffer SEED_OFFERS[] = {
    {0, "ore", 12000, "silicon", 6000},  {1, "silicon", 5000, "ore", 9000},   {2, "helium", 2000, "ore", 8000},
    {3, "ore", 20000, "helium", 4000},   {4, "helium", 1500, "silicon", 3000}, {5, "silicon", 8000, "helium", 2500},
};

} // namespace

namespace MarketRules {

// The comparison is case-sensitive. place_offer lets only these ids into a book, so goods and
// name_of can rely on them when they later read an offer.
bool known(const QString& resource)
{
    return resource == QLatin1String("ore") || resource == QLatin1String("silicon") ||
           resource == QLatin1String("helium");
}

QString name_of(const QString& resource)
{
    if (resource == QLatin1String("ore"))
        return QStringLiteral("Erz");
    if (resource == QLatin1String("silicon"))
        return QStringLiteral("Silizium");
    if (resource == QLatin1String("helium"))
        return QStringLiteral("Helium");
    // An id that is not one of the three comes back unchanged, so a text still shows something.
    return resource;
}

// Fills the one field that matches the id and leaves the others at their defaults, which lets
// callers add, subtract and compare a single resource with the operations for whole sets. An
// unknown id puts the amount nowhere.
Resources goods(const QString& resource, double amount)
{
    Resources r;
    if (resource == QLatin1String("ore"))
        r.ore = amount;
    else if (resource == QLatin1String("silicon"))
        r.silicon = amount;
    else if (resource == QLatin1String("helium"))
        r.helium = amount;
    return r;
}

} // namespace MarketRules

// ---------------------------------------------------------------- lookups

const MarketBook& World::market_of(int universe_id) const
{
    // A universe without a book yet is answered with this shared empty one. It is static because
    // the function returns a reference, and find is used because a const lookup must not insert an
    // entry.
    static const MarketBook none;
    const auto it = _markets.find(universe_id);
    return it == _markets.end() ? none : it->second;
}

const MarketOffer* World::market_offer(int offer_id) const
{
    // Offer ids come from the single counter _next_offer, so they are unique across all universes
    // and the caller need not know which book to search. The pointer leads into the book's vector
    // and holds only until its offers change.
    for (const auto& [id, book] : _markets)
        for (const MarketOffer& o : book.offers)
            if (o.id == offer_id)
                return &o;
    return nullptr;
}

// Chooses the planet that receives what is owed to a seller: the one the goods came from while the
// seller still holds it, otherwise the first in the seller's list. The result is null when the
// seller or any planet of theirs is gone, and callers then credit nothing.
Planet* World::_offer_home(const MarketOffer& offer)
{
    Player* seller = player(offer.seller_id);
    if (!seller)
        return nullptr;
    Planet* back = planet(offer.planet_id);
    // If the goods came from planet 7 and the seller now holds only 3 and 9, in that order, they
    // go to planet 3.
    if ((!back || back->player_id != seller->id) && !seller->planets.empty())
        back = planet(seller->planets.front());
    // Ownership is tested again because a seller with no planets skips the replacement above, and
    // back may then still point to a planet of somebody else.
    return back && back->player_id == seller->id ? back : nullptr;
}

// ---------------------------------------------------------------- orders

Outcome World::place_offer(Player& seller, Planet& from, const QString& give, int64_t give_amount, const QString& want,
                           int64_t want_amount, int* offer_id)
{
    using namespace MarketRules;
    if (from.player_id != seller.id)
        return refuse(404, "Diesen Planeten gibt es nicht.");
    // An Outcome that holds a value is a refusal and an empty one means success, so this passes on
    // the refusal of _can_order unchanged.
    if (Outcome no = _can_order(from))
        return no;
    if (!known(give) || !known(want))
        return refuse(400, "Gehandelt werden nur Erz, Silizium und Helium.");
    if (give == want)
        return refuse(409, "Biete und verlange zwei verschiedene Rohstoffe.");
    if (give_amount < MIN_AMOUNT || want_amount < MIN_AMOUNT)
        return Refusal{409, QStringLiteral("Jede Seite eines Angebots braucht mindestens %1 Einheiten.").arg(whole(MIN_AMOUNT))};
    // Has to stay ahead of the ratio test, which multiplies both amounts. That test works in both
    // directions: 12000 ore for 6000 silicon passes because 12000 is at most 60000 and 6000 at
    // most 120000.
    if (give_amount > MAX_AMOUNT || want_amount > MAX_AMOUNT)
        return Refusal{409, QStringLiteral("Höchstens %1 Einheiten je Seite.").arg(whole(double(MAX_AMOUNT)))};
    // Both amounts are at most MAX_AMOUNT, so the products stay far inside 64 bits.
    if (give_amount > want_amount * MAX_RATIO || want_amount > give_amount * MAX_RATIO)
        return Refusal{409, QStringLiteral("Das Verhältnis der beiden Mengen darf höchstens 1:%1 sein.").arg(MAX_RATIO)};
    MarketBook& book = _markets[seller.universe_id];
    // Only offers still in the book count, not deliveries under way. With five open the sixth is
    // refused, and an accepted, withdrawn or lapsed offer frees its place.
    const auto open = std::count_if(book.offers.begin(), book.offers.end(),
                                    [&](const MarketOffer& o) { return o.seller_id == seller.id; });
    if (open >= MAX_OPEN)
        return Refusal{409, QStringLiteral("Du hast schon %1 offene Angebote. Ziehe erst eines zurück.").arg(MAX_OPEN)};
    settle(from);
    const Resources held = goods(give, double(give_amount));
    if (!from.stock.covers(held))
        return Refusal{409, QStringLiteral("Auf %1 liegt nicht genug %2.").arg(from.name, name_of(give))};

    from.stock -= held;
    MarketOffer offer;
    offer.id = _next_offer++;
    offer.seller_id = seller.id;
    offer.planet_id = from.id;
    // Kept as text in the offer, so view can show the position without looking up the planet.
    offer.coords = from.coords();
    offer.give = give;
    offer.give_amount = give_amount;
    offer.want = want;
    offer.want_amount = want_amount;
    offer.placed = _now;
    // Three days of the server clock in every universe; unlike the delivery time, this is not
    // divided by the universe's speed.
    offer.expires = _now + OFFER_DAYS * DAY;
    // Appending keeps the offers oldest first, the order view relies on when it walks them
    // backwards.
    book.offers.push_back(offer);
    if (offer_id)
        *offer_id = offer.id;
    return std::nullopt;
}

Outcome World::cancel_offer(Player& seller, int offer_id)
{
    auto& offers = _markets[seller.universe_id].offers;
    const auto it = std::find_if(offers.begin(), offers.end(), [&](const MarketOffer& o) { return o.id == offer_id; });
    if (it == offers.end())
        return refuse(404, "Dieses Angebot gibt es nicht mehr.");
    if (it->seller_id != seller.id)
        return refuse(403, "Nur eigene Angebote kannst du zurückziehen.");
    // Copied first, because erase invalidates the iterator and the offer is still needed to return
    // the goods.
    const MarketOffer offer = *it;
    offers.erase(it);
    if (Planet* back = _offer_home(offer)) {
        settle(*back);
        // Withdrawn goods are back in stock at once; only an accepted offer sends freighters.
        back->stock += MarketRules::goods(offer.give, double(offer.give_amount));
    }
    return std::nullopt;
}

Outcome World::accept_offer(Player& buyer, Planet& at, int offer_id, Millis* arrives)
{
    if (at.player_id != buyer.id)
        return refuse(404, "Diesen Planeten gibt es nicht.");
    auto& offers = _markets[buyer.universe_id].offers;
    const auto it = std::find_if(offers.begin(), offers.end(), [&](const MarketOffer& o) { return o.id == offer_id; });
    if (it == offers.end())
        return refuse(404, "Dieses Angebot gibt es nicht mehr.");
    if (it->seller_id == buyer.id)
        return refuse(409, "Dein eigenes Angebot kannst du nicht annehmen.");
    if (Outcome no = _can_order(at))
        return no;
    settle(at);
    const Resources price = MarketRules::goods(it->want, double(it->want_amount));
    // The buyer pays the full wanted amount from this one planet; stock on their other planets is
    // not considered.
    if (!at.stock.covers(price))
        return Refusal{409, QStringLiteral("Auf %1 liegt nicht genug %2.").arg(at.name, MarketRules::name_of(it->want))};

    // From here on nothing refuses. The copy outlives the erase, and taking the offer out of the
    // book first means it cannot be accepted a second time.
    const MarketOffer offer = *it;
    offers.erase(it);
    at.stock -= price;
    const Universe& u = _universes.at(buyer.universe_id);
    // The flight takes 300 seconds at speed 1 and 60 at speed 5. The lower bound on the speed
    // keeps a zero from being a divisor.
    const Millis due = _now + to_millis(MarketRules::DELIVERY_SECONDS / std::max(u.speed, 1e-6));
    MarketBook& book = _markets[buyer.universe_id];
    const Player* seller = player(offer.seller_id);
    const QString seller_name = seller ? seller->name : QString();
    book.deliveries.push_back(
        {at.id, buyer.id, MarketRules::goods(offer.give, double(offer.give_amount)), seller_name, due});
    // The seller's destination is fixed now, at acceptance, not when the freighters land. Both
    // deliveries share the same due time.
    if (Planet* home = _offer_home(offer))
        book.deliveries.push_back({home->id, offer.seller_id, price, buyer.name, due});
    if (arrives)
        *arrives = due;

    const QString gave = amount_text(offer.give_amount, offer.give);
    const QString got = amount_text(offer.want_amount, offer.want);
    add_chronicle(_universes.at(buyer.universe_id), QStringLiteral("trade"),
                  QStringLiteral("Am Markt wurden %1 gegen %2 gehandelt.").arg(gave, got));
    notify(offer.seller_id, QStringLiteral("system"), QStringLiteral("Dein Angebot wurde angenommen"),
           QStringLiteral("%1 hat dein Angebot angenommen: %2 gegen %3. Die Frachter sind unterwegs.")
               .arg(buyer.name, gave, got),
           Json::object());
    return std::nullopt;
}

// ---------------------------------------------------------------- the clock

Millis World::_market_due() const
{
    // The largest value stands for nothing pending, and any real expiry or arrival is smaller.
    Millis due = std::numeric_limits<Millis>::max();
    for (const auto& [id, book] : _markets) {
        for (const MarketOffer& o : book.offers)
            due = std::min(due, o.expires);
        for (const MarketDelivery& d : book.deliveries)
            due = std::min(due, d.arrives);
    }
    return due;
}

void World::_run_market()
{
    for (auto& [id, book] : _markets) {
        // Landed deliveries are first moved out of the book and only then acted on, so no stock is
        // changed and no notice sent while erase_if is still rearranging the vector.
        std::vector<MarketDelivery> landed;
        std::erase_if(book.deliveries, [&](const MarketDelivery& d) {
            // An arrival exactly at _now counts as landed, so a run at the moment _market_due
            // returned does find that delivery due.
            if (d.arrives > _now)
                return false;
            landed.push_back(d);
            return true;
        });
        for (const MarketDelivery& d : landed) {
            // The delivery has already left the book, so if its planet no longer exists the goods
            // go nowhere and no notice is written.
            Planet* there = planet(d.planet_id);
            if (!there)
                continue;
            settle(*there);
            there->stock += d.goods;
            notify(d.player_id, QStringLiteral("fleet"),
                   QStringLiteral("Handelsware auf %1 [%2] angekommen").arg(there->name, there->coords()),
                   QStringLiteral("Die Frachter aus dem Handel mit %1 sind gelandet.").arg(d.partner),
                   Json{{"cargo", d.goods.to_json()}});
        }

        std::vector<MarketOffer> lapsed;
        // accept_offer does not look at expires; an offer can be taken for as long as it is in the
        // book, and removing it here is what ends it.
        std::erase_if(book.offers, [&](const MarketOffer& o) {
            if (o.expires > _now)
                return false;
            lapsed.push_back(o);
            return true;
        });
        for (const MarketOffer& o : lapsed) {
            Planet* back = _offer_home(o);
            if (!back)
                continue;
            settle(*back);
            back->stock += MarketRules::goods(o.give, double(o.give_amount));
            notify(o.seller_id, QStringLiteral("system"), QStringLiteral("Angebot abgelaufen"),
                   QStringLiteral("Niemand hat dein Angebot über %1 angenommen. Die Ware ist zurück auf %2.")
                       .arg(amount_text(o.give_amount, o.give), back->name),
                   Json::object());
        }
    }
}

// ---------------------------------------------------------------- seeding

void World::_seed_market()
{
    // The seeded governors bring the goods they offer, so their stock stays as seeded.
    const std::vector<const Player*> governors = players_in(MAIN_UNIVERSE);
    for (const SeedOffer& seed : SEED_OFFERS) {
        if (size_t(seed.governor) >= governors.size())
            continue;
        // players_in hands out const pointers, so the governor is fetched again by id to get one
        // that can be changed.
        Player& seller = _players.at(governors[size_t(seed.governor)]->id);
        if (seller.planets.empty())
            continue;
        Planet& home = _planets.at(seller.planets.front());
        const QString give = QString::fromLatin1(seed.give);
        // Has to come before place_offer, which checks the stock and takes the goods off again:
        // the first entry adds 12000 ore here and the same 12000 leave with the offer.
        home.stock += MarketRules::goods(give, double(seed.give_amount));
        place_offer(seller, home, give, seed.give_amount, QString::fromLatin1(seed.want), seed.want_amount);
    }
}

// ---------------------------------------------------------------- the record

namespace MarketRecords {

Json view(const World& world, const Player& viewer)
{
    const auto side = [](const QString& resource, int64_t amount) {
        return Json{{"resource", resource.toStdString()}, {"amount", amount}};
    };
    const std::vector<MarketOffer>& offers = world.market_of(viewer.universe_id).offers;
    Json list = Json::array();
    for (auto it = offers.rbegin(); it != offers.rend(); ++it) {
        // An offer may outlast its seller's record; the name is then sent as an empty string.
        const Player* seller = world.player(it->seller_id);
        list.push_back(Json{{"id", it->id},
                            {"mine", it->seller_id == viewer.id},
                            {"seller", seller ? seller->name.toStdString() : std::string()},
                            {"coords", it->coords.toStdString()},
                            {"expiresAt", TimeText::iso_std(it->expires)},
                            {"give", side(it->give, it->give_amount)},
                            {"want", side(it->want, it->want_amount)}});
    }
    return Json{{"offers", list},
                {"maxOpen", MarketRules::MAX_OPEN},
                {"minAmount", MarketRules::MIN_AMOUNT},
                {"maxRatio", MarketRules::MAX_RATIO}};
}

} // namespace MarketRecords

} // namespace standin
