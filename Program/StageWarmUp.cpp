#include "Program/StageWarmUp.h"

#include "Program/GameRules.h"
#include "Program/StageSet.h"
#include "engine/AviClipManager.h"
#include "engine/EffectAnimationCache.h"
#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "engine/ResourceStoreFormats.h"
#include "platform/MmTimer.h"
#include "platform/RasterFont.h"
#include "records/City.h"
#include "records/CityTroopLists.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/StatusTexts.h"
#include "records/SubCastle.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "troops/TroopListCopy.h"
#include "world/BattleMap.h"
#include "world/MapCell.h"
#include "world/RandomMapTables.h"

#include <algorithm>
#include <vector>

namespace {

// Casts of one skill shown at once that the start prepares for.
constexpr int kCopiesAtMost = 3;
// Walks nested in one another, and the values each holds, that the kept walk buffers make room for.
constexpr size_t kWalkDepths = 16, kWalkValues = 2048;
// Arrows and stones in flight at once that the start makes room for.
constexpr size_t kMissilesInFlight = 1024;
// Troops, with their generals, that world steps may make before any goes (the guards a taken
// camp or post puts at its gates).
constexpr size_t kTroopsMadeInSteps = 32;

// Counts the skills a general can cast now and after his next rise in level, numbered as his
// choice of a skill numbers them.
void CountSkills(const Troop& t, int (&generals)[150]) {
    const OfficerRecord* o = t.officer;
    // His name label's characters, too.
    if (o) platform::RasterFont::PrepareText(o->Name());
    if (!o || t.OfficerKind() != 1) return;
    const int32_t job = o->Get(OfficerLayout::kClass);
    if (job < 1 || job > 5) return;
    for (int32_t i = 0; i < 8; ++i) {
        const int32_t level = o->Get(OfficerLayout::kSkills + 4 * uint32_t(i));
        if (level <= 0 || level > 3) continue;
        const int32_t first = 24 * (job - 1) + 3 * i;
        for (int32_t v = level; v <= level + 1 && v <= 3; ++v)
            ++generals[first + v - 1];
    }
}

void CountSkills(LinkList& troops, int (&generals)[150]) {
    for (uintptr_t v = troops.First(); v != 0; v = troops.Next())
        CountSkills(*reinterpret_cast<const Troop*>(v), generals);
}

// The owner-coloured copies of the buildings on the map, in the colours of every kingdom that may
// come to hold them, made as the map view makes them when it first draws one.
void PrepareBuildingColours(const std::vector<Kingdom*>& kingdoms) {
    ResourceStore* store = TheResourceStore;
    BattleMap* map = TheBattleMap;
    if (!store || !store->sprites || !map) return;
    for (int32_t y = 0; y < map->rows; ++y)
        for (int32_t x = 0; x < map->width; ++x) {
            const MapCell* cell = map->CellAt(x, y);
            if (!cell || cell->ownerMark < 100) continue;
            const uint16_t tile = cell->overlayTile;
            if (tile >= store->spriteCount || !store->sprites[tile]) continue;
            const KingdomSprite& pic = *store->sprites[tile];
            platform::Surface* src = store->spriteSurfaces[store->spriteSurfaceIndex[tile]];
            for (const Kingdom* k : kingdoms) {
                const int row = k->nationIndex;
                if (row <= 0 || row >= int(NationColourTable.size())) continue;
                store->recolouredSprites.Find(tile, row, src, int32_t(pic.width), int32_t(pic.height),
                                              NationColourTable[1], NationColourTable[size_t(row)]);
            }
        }
}

} // namespace

void WarmUpStage(Zu_StageSet& stage) {
    int generals[150] = {};
    if (stage.kingdoms) {
        std::vector<Kingdom*> kingdoms;
        for (uintptr_t k = stage.kingdoms->First(); k != 0; k = stage.kingdoms->Next())
            kingdoms.push_back(reinterpret_cast<Kingdom*>(k));
        for (Kingdom* k : kingdoms) {
            CountSkills(k->fieldUnits, generals);
            std::vector<City*> cities;
            for (uintptr_t c = k->cities.First(); c != 0; c = k->cities.Next())
                cities.push_back(reinterpret_cast<City*>(c));
            for (City* c : cities) {
                CountSkills(c->units, generals);
                platform::RasterFont::PrepareText(UnderAttackText(*c).c_str());
            }
        }
        PrepareBuildingColours(kingdoms);
    }
    // The kept buffers of nested walks over the troop, city, gate, kingdom and sub-castle lists.
    KeptValues<CastleGate>::Reserve(kWalkDepths, kWalkValues);
    KeptValues<Troop>::Reserve(kWalkDepths, kWalkValues);
    KeptValues<City>::Reserve(kWalkDepths, kWalkValues);
    KeptValues<Kingdom>::Reserve(kWalkDepths, kWalkValues);
    KeptValues<SubCastle>::Reserve(kWalkDepths, kWalkValues);
    TroopListCopy::Reserve(kWalkValues);
    if (TheBattleMap) TheBattleMap->ReserveUpdateBuffers(kWalkValues, kMissilesInFlight);
    ReserveLootDraws();
    Troop::ReserveSpares(kTroopsMadeInSteps);
    // A thread waiting for each clip slot's timer: a clip played on the real clock starts none.
    platform::ReserveTimerThreads(AviClipManager::kSlots);
    for (int skill = 0; skill < 150; ++skill)
        if (generals[skill] > 0)
            TheAviClipManager.PrepareSkillClip(skill, std::min(generals[skill], kCopiesAtMost));
    // The fire and the map's effects (a city's capture, its garrison's rally among them).
    if (TheResourceStore && TheResourceStore->effectCache)
        for (int kind : {2, 3})
            TheResourceStore->effectCache->KeepLoaded(kind);
}
