/*
 * Fills a commandable general's record with a fixed troop size, loyalty, hit rate and evasion, and
 * with fighting figures that each rise by a set step per level.
 */
#include "DemoGeneralStats.h"

#include "records/OfficerRecord.h"

namespace demogenerals {

void SetLevelledFigures(OfficerRecord& o, int level) {
    using L = OfficerLayout;
    o.Set(L::kTroopCapacity, 60);
    o.Set(L::kControllable, 1); // the player may command his own generals
    o.Set(L::kStrength, 40 + 6 * level);
    o.Set(L::kIntelligence, 30 + 4 * level);
    o.Set(L::kPhysique, 40 + 5 * level);
    o.Set(L::kAgility, 30 + 3 * level);
    o.Set(L::kLoyalty, 90);
    // HP starts full: at level 3, both the current and the maximum HP are 120 + 20 * 3 = 180.
    o.Set(L::kHp, 120 + 20 * level);
    o.Set(L::kMaxHp, 120 + 20 * level);
    o.Set(L::kAttack, 20 + 4 * level);
    o.Set(L::kDefence, 12 + 3 * level);
    o.Set(L::kHitRate, 80);
    o.Set(L::kEvasion, 10);
}

} // namespace demogenerals
