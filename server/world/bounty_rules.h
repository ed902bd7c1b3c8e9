#pragma once
// The terms of a bounty, as the bounties answer states them to the client.

namespace standin {

namespace BountyRules {

constexpr double MIN_TOTAL = 5000;   // resources of all kinds together
constexpr int DAYS = 3;              // of server time, before a stake nobody collected goes back
constexpr double CLAIM_SHARE = 0.25; // of the total: the value the victor must destroy to collect

} // namespace BountyRules

} // namespace standin
