#pragma once
// A demo account for trying the client: a developed home world with running
// jobs and a jump gate, two more planets (one with a station carrying a
// phalanx and a jump gate, beside a neighbour's system where the demo's raid
// left a debris field), an invitation to the invite-only universe and a
// governor in a season that is over. Its first three missions are collected
// and the fourth waits to be claimed; the home world may choose a
// specialization; the news tell of its colonies and station; a delivery to
// the station world and a raid on its way back are under way. Its mailbox
// holds a notice, a delivery, an espionage report, an expedition find, a
// pirate attack and a neighbour's mail; the report, the attack and the mail
// are unread. An anomaly waits in the home system, the neighbour has put a
// bounty on the demo governor and another governor one on the neighbour.

#include "world/outcome.h"

#include <QString>

class GameServer;

struct DemoAccount {
    int account_id = 0;
    int player_id = 0;
    int home_planet = 0;
    int station_planet = 0;
};

namespace DemoSeed {

// Fails when the account cannot be created (a bad address or password).
standin::Outcome seed(GameServer& server, const QString& email, const QString& password, DemoAccount* out);

} // namespace DemoSeed
