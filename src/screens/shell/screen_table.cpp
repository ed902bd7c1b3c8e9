/*
 * Maps screen names to factories and looks names up in such a map. SCREENS() hands out the one
 * shared table, whose entries hold functions instead of screens, so nothing is built until a
 * caller runs an entry's make. find() takes the table as an argument and is not tied to that one.
 */
#include "screens/shell/screen_table.h"

#include "screens/community/alliance.h"
#include "screens/community/chronicle.h"
#include "screens/community/honors.h"
#include "screens/community/missions.h"
#include "screens/community/ranking.h"
#include "screens/economy/buildings.h"
#include "screens/economy/market.h"
#include "screens/economy/overview.h"
#include "screens/economy/research.h"
#include "screens/economy/shipyard.h"
#include "screens/economy/techtree.h"
#include "screens/fleet/fleet.h"
#include "screens/fleet/galaxy.h"
#include "screens/messages/bounties.h"
#include "screens/messages/events.h"
#include "screens/messages/messages.h"
#include "screens/screen_base.h"
#include "screens/shell/settings.h"

namespace Screens {

// Filled on the first call and kept until the program ends, so the reference and pointers to its
// entries can be held on to.
const ScreenTable& SCREENS()
{
    // In the shell's order: overview, buildings, research, shipyard, fleet,
    // galaxy, messages, ranking, alliance, missions, settings, events,
    // chronicle, market, bounties, honors, techtree — each as it lands.
    static const ScreenTable table = {
        {QStringLiteral("overview"), make<Overview>},
        {QStringLiteral("buildings"), make<Buildings>},
        {QStringLiteral("research"), make<Research>},
        {QStringLiteral("shipyard"), make<Shipyard>},
        {QStringLiteral("fleet"), make<Fleet>},
        {QStringLiteral("galaxy"), make<Galaxy>},
        {QStringLiteral("messages"), make<Messages>},
        {QStringLiteral("ranking"), make<RankingScreen>},
        {QStringLiteral("missions"), make<Missions>},
        {QStringLiteral("settings"), make<SettingsScreen>},
        {QStringLiteral("events"), make<Events>},
        {QStringLiteral("bounties"), make<Bounties>},
        {QStringLiteral("chronicle"), make<ChronicleScreen>},
        {QStringLiteral("honors"), make<HonorsScreen>},
        {QStringLiteral("techtree"), make<TechTreeScreen>},
        {QStringLiteral("market"), make<MarketScreen>},
        {QStringLiteral("alliance"), make<AllianceScreen>},
    };
    return table;
}

// The result points into the table passed in, which must outlive it; a temporary table would leave
// it dangling.
const ScreenEntry* find(const ScreenTable& table, const QString& name)
{
    // The first match wins. An entry without a factory counts as absent, so a caller can run make
    // on a non-null result without testing it.
    for (const ScreenEntry& entry : table)
        if (entry.name == name && entry.make)
            return &entry;
    return nullptr;
}

} // namespace Screens
