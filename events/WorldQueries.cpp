/*
 * Shared lookups for event conditions: testing a cell against the battle map's bounds, mapping
 * sides and nation numbers to kingdoms, and reading officer fields through a troop that may be
 * null. Every lookup returns null, false or 0 when the battle map, kingdom or officer is missing.
 */
#include "events/WorldQueries.h"

#include "records/Kingdom.h"
#include "world/BattleMap.h"

namespace events {

bool InActiveArea(int32_t x, int32_t y) {
    if (!TheBattleMap) return false;
    const CellBounds& b = TheBattleMap->validBounds;
    // The y bounds are halved: top 5 and bottom 20 allow rows 2 to 9.
    return x >= b.left && x < b.right && y >= b.top / 2 && y < b.bottom / 2;
}

Kingdom* KingdomOfSide(int32_t side) {
    if (!TheBattleMap || side < 0 || side >= BattleMap::kSides) return nullptr;
    return static_cast<Kingdom*>(TheBattleMap->kingdomTable[side]);
}

int32_t SideOfNation(int32_t nation) {
    for (int32_t side = 0; side < BattleMap::kSides; ++side) {
        const Kingdom* k = KingdomOfSide(side);
        if (k && k->Int(KingdomLayout::kNation) == nation) return side;
    }
    // Zero is returned both for no match and for a match on side 0.
    return 0;
}

Kingdom* KingdomOfNation(Zu_StageSet& stage, int32_t nation) {
    Kingdom* found = nullptr;
    WalkList<Kingdom>(stage.kingdoms, [&](Kingdom* k) {
        if (k->Int(KingdomLayout::kNation) == nation) found = k;
        // Returning true once found is set ends the walk at the first match.
        return found != nullptr;
    });
    return found;
}

Kingdom* PlayerKingdom(Zu_StageSet& stage) {
    return stage.playerKingdom ? stage.playerKingdom : KingdomOfNation(stage, stage.playerSide);
}

bool OfficerInPlay(const OfficerRecord* officer) {
    return officer && officer->StatusWord() == 0;
}

int32_t OfficerField(const Troop* troop, uint32_t offset) {
    // Yields 0 when there is no troop or officer.
    return troop && troop->officer ? troop->officer->Get(offset) : 0;
}

} // namespace events
