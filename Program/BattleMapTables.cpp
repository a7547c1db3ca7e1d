/*
 * Zeroes the global battle map's two object tables, nulls every kingdom slot and resets the side
 * count; with no map it does nothing.
 */
#include "Program/BattleMapTables.h"

#include "world/BattleMap.h"

#include <cstring>

void ClearBattleMapTables() {
    BattleMap* m = TheBattleMap;
    if (!m) return;
    std::memset(m->tableA, 0, sizeof m->tableA);
    std::memset(m->tableB, 0, sizeof m->tableB);
    for (auto& k : m->kingdomTable)
        k = nullptr;
    m->sideCount = 0;
}
