#pragma once
// The card of one market offer: who offers it (or "Dein Angebot") and how
// long it stays, what is given and what is wanted, and the button to accept
// it from the current planet or to withdraw one's own. The screen decides
// when the button is enabled and what a press does.

#include "base/json.h"

#include <QString>

#include <cstdint>

class QWidget;

namespace MarketCard {

struct Side {
    QString resource;
    double amount = 0;
};

// An offer record as read once, with defaults for what is missing.
struct Offer {
    int64_t id = 0;
    bool mine = false;
    QString seller;
    QString coords;
    QString expires_at;
    Side give;
    Side want;

    static Offer from(const Json& record);
};

// What the card shows, besides the offer itself.
struct Shown {
    double seconds_left = 0;
    QString planet;      // the current planet's name, on an accept button
    bool short_of = false; // the current planet lacks the wanted amount
};

// The card's texts and state as one value: equal values make equal cards.
// The time left is not part of it: it changes on every build and is set on
// the card as it stands (set_left).
Json data_of(const Offer& offer, const Shown& shown);
void set_left(QWidget* card, double seconds_left);

// A GLASS panel named "market_offer": a MarketOfferView over the button
// "market_accept" or "market_withdraw", and for a short planet the line of
// what it lacks, "market_short".
QWidget* card(const Offer& offer, const Shown& shown);

} // namespace MarketCard
