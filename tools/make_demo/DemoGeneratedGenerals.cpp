#include "DemoGeneratedGenerals.h"

#include "world/RandomMapTables.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iterator>

namespace {

// The demo's two soldier types.
constexpr int kSpearmen = 1, kArchers = 2;
constexpr int kSpearmanClass = 1, kArcherClass = 2;
// Rows the generator reads besides its pools: village elders, bandit leaders, cave beasts and tomb
// monsters, and the short-sword and mounted standby soldiers (the bow row is a keep's captain).
constexpr int kFirstElder = 401, kLastBandit = 408;
constexpr int kFirstBeast = 432, kLastMonster = 437;
constexpr int kStandbyRows[] = {415, 418};

bool InPools(int row) {
    return std::find(std::begin(OfficerPool), std::end(OfficerPool), row) != std::end(OfficerPool) ||
           std::find(std::begin(RulerPool), std::end(RulerPool), row) != std::end(RulerPool);
}

} // namespace

bool DemoGeneratedGeneral(int row, std::array<uint8_t, OfficerLayout::kSize>& block) {
    using L = OfficerLayout;
    const bool standby =
        std::find(std::begin(kStandbyRows), std::end(kStandbyRows), row) != std::end(kStandbyRows);
    if (!standby && !InPools(row) && (row < kFirstElder || row > kLastBandit) &&
        (row < kFirstBeast || row > kLastMonster))
        return false;
    OfficerRecord o(0, -1);
    const int type = row % 2 == 0 ? kSpearmen : kArchers;
    char name[L::kNameBytes] = {};
    std::snprintf(name, sizeof name, standby ? "Guard %d" : "General %d", row);
    o.SetText(L::kName, L::kNameBytes, name);
    o.Set(L::kPersonNumber, row);
    o.Set(L::kSoldierType, type);
    o.Set(L::kClass, type == kArchers ? kArcherClass : kSpearmanClass);
    o.Set(L::kLoyalty, 90);
    o.Set(L::kHitRate, 80);
    o.Set(L::kEvasion, 10);
    if (standby) {
        // A plain soldier waiting in its castle.
        o.Set(L::kAttribute, 2);
        o.Set(L::kLevel, 1);
        o.Set(L::kStrength, 40);
        o.Set(L::kPhysique, 40);
        o.Set(L::kAgility, 30);
        o.Set(L::kHp, 60);
        o.Set(L::kMaxHp, 60);
        o.Set(L::kAttack, 14);
        o.Set(L::kDefence, 8);
    } else {
        // A commander: the table's reader gives him his strength as his most HP.
        const int level = 1 + row % 5;
        o.Set(L::kAttribute, 1);
        o.Set(L::kLevel, level);
        o.Set(L::kTroopCapacity, 60);
        o.Set(L::kControllable, 1);
        o.Set(L::kStrength, 140 + 20 * level);
        o.Set(L::kIntelligence, 30 + 4 * level);
        o.Set(L::kPhysique, 40 + 5 * level);
        o.Set(L::kAgility, 30 + 3 * level);
        o.Set(L::kHp, 140 + 20 * level);
        o.Set(L::kMaxHp, 140 + 20 * level);
        o.Set(L::kAttack, 20 + 4 * level);
        o.Set(L::kDefence, 12 + 3 * level);
    }
    std::memcpy(block.data(), o.block, block.size());
    return true;
}
