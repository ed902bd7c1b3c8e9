/*
 * Shows the market and lets governors place, cancel and accept offers. Placing and accepting take
 * a planet from the body and act for the governor who holds it, while cancelling finds the seller
 * through the offer. Placing and cancelling answer with the market as it stands afterwards,
 * accepting with the arrival time of the goods.
 */
#include "http/api_routes.h"

#include "http/route_helpers.h"
#include "time_text.h"
#include "world/market.h"

#include <limits>

namespace standin {

namespace {

// One side of an offer, {"resource": id, "amount": whole number}.
std::optional<Refusal> read_side(const Json& body, const char* key, QString& resource, int64_t& amount)
{
    auto it = body.find(key);
    // The message names the key, so "give" and "want" can share this function and the caller still
    // learns which side is wrong.
    if (it == body.end() || !it->is_object())
        return Refusal{400, QStringLiteral("Das Feld „%1“ muss ein Objekt sein.").arg(QLatin1String(key))};
    Fields f(*it);
    const auto res = f.text("resource");
    const auto n = f.whole("amount");
    if (f.error)
        return f.error;
    // The outputs are written only once both fields have been read, so a refusal leaves them
    // untouched.
    resource = *res;
    amount = *n;
    return std::nullopt;
}

} // namespace

void ApiRoutes::_add_market_routes()
{
    // Null can mean an unreadable planetId or no such planet, so callers check f.error first and
    // answer 404 only after that. The handlers capture this lambda by value because they run long
    // after this method has returned.
    const auto own_planet = [this](Call& c, Fields& f) -> Planet* {
        const auto id = f.whole("planetId");
        if (f.error || *id <= 0 || *id > std::numeric_limits<int>::max())
            return nullptr;
        return _own_planet(c, int(*id));
    };

    _add("GET", "market", true, [this](Call& c) {
        const Player* viewer = _active_player(c.account);
        if (!viewer)
            return fail(404, QStringLiteral("Du hast in keinem laufenden Universum einen Gouverneur."));
        return ok(MarketRecords::view(_world, *viewer));
    });

    // The goods come off the named planet; the seller is its governor.
    _add("POST", "market", true, [this, own_planet](Call& c) {
        Fields f(c.body);
        Planet* from = own_planet(c, f);
        if (f.error)
            return fail(*f.error);
        if (!from)
            return fail(404, QString::fromUtf8(NO_PLANET));
        QString give, want;
        int64_t give_amount = 0, want_amount = 0;
        if (auto no = read_side(c.body, "give", give, give_amount))
            return fail(*no);
        if (auto no = read_side(c.body, "want", want, want_amount))
            return fail(*no);
        // Taken from the planet and not from the account, so the seller is the governor in the
        // planet's own universe.
        Player& seller = *_world.player(from->player_id);
        int id = 0;
        if (Outcome no = _world.place_offer(seller, *from, give, give_amount, want, want_amount, &id))
            return fail(*no);
        // Built after the offer is placed, so the list reflects it; "id" tells the client which
        // entry is the new one.
        Json answer = MarketRecords::view(_world, seller);
        answer["id"] = id;
        return ok(std::move(answer));
    });

    _add("POST", "market/#/cancel", true, [this](Call& c) {
        const MarketOffer* offer = _world.market_offer(c.ids[0]);
        if (!offer)
            return fail(404, QStringLiteral("Dieses Angebot gibt es nicht mehr."));
        Player* seller = _world.player(offer->seller_id);
        // An offer that exists but belongs to another account gets 403, while an unknown id gets
        // 404 above.
        if (!seller || seller->account_id != c.account)
            return fail(403, QStringLiteral("Nur eigene Angebote kannst du zurückziehen."));
        if (Outcome no = _world.cancel_offer(*seller, c.ids[0]))
            return fail(*no);
        return ok(MarketRecords::view(_world, *seller));
    });

    // The price comes off the named planet, which must be the accepter's.
    _add("POST", "market/#/accept", true, [this, own_planet](Call& c) {
        Fields f(c.body);
        Planet* at = own_planet(c, f);
        if (f.error)
            return fail(*f.error);
        if (!at)
            return fail(404, QString::fromUtf8(NO_PLANET));
        Player& buyer = *_world.player(at->player_id);
        // Filled in by accept_offer and read only when that gave no refusal.
        Millis arrives = 0;
        if (Outcome no = _world.accept_offer(buyer, *at, c.ids[0], &arrives))
            return fail(*no);
        return ok(Json{{"arriveAt", TimeText::iso_std(arrives)}});
    });
}

} // namespace standin
