#include "Program/StageWarmUp.h"

#include "Program/GameController.h"
#include "Program/GameRules.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/AviClipManager.h"
#include "engine/EffectAnimationCache.h"
#include "engine/KeptObjects.h"
#include "engine/KeptValues.h"
#include "engine/LinkList.h"
#include "engine/ResourceStore.h"
#include "engine/ResourceStoreFormats.h"
#include "engine/SurfaceText.h"
#include "events/EventRecord.h"
#include "events/EventStep.h"
#include "events/SpeechBox.h"
#include "platform/MmTimer.h"
#include "platform/RasterFont.h"
#include "records/City.h"
#include "records/CityTroopLists.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/StatusTexts.h"
#include "records/SubCastle.h"
#include "troops/CastleGate.h"
#include "troops/Troop.h"
#include "troops/TroopListCopy.h"
#include "world/BattleMap.h"
#include "world/FootprintPattern.h"
#include "world/MapCell.h"
#include "world/MapObject.h"
#include "world/RandomMapTables.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

namespace {

// Casts of one skill shown at once that the start prepares for.
constexpr int kCopiesAtMost = 3;
// Walks nested in one another, and the values each holds, that the kept walk buffers make room for.
constexpr size_t kWalkDepths = 16, kWalkValues = 2048;
// Arrows and stones in flight at once that the start makes room for.
constexpr size_t kMissilesInFlight = 1024;
// Troops, with their generals, that world steps may make before any goes besides those the stage's
// camps and events bring (the guards a taken camp or post puts at its gates, a skill's summons).
constexpr size_t kTroopsMadeInSteps = 32;
// Items that world steps may lay on the map before any is picked up (a fallen general's goods, loot).
constexpr size_t kItemsDroppedInSteps = 128;
// Bands a camp keeps out at once: in the first game kind three, else one.
constexpr size_t kCampBandsFirstKind = 3, kCampBands = 1;
constexpr uint32_t kEscortFields = 8;
// The event commands that bring a new general: to a kingdom's first city, and as an ambush.
constexpr int32_t kAddGarrisonGeneral = 16, kAddAmbushGeneral = 26;
// The event commands that open a speech: always, and only while their target event has not ended.
constexpr int32_t kSpeech = 2, kSpeechUnlessEnded = 12;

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

// The copies of one building sprite in the colours of every kingdom that may come to hold it, made
// as the map view makes them when it first draws one.
void PrepareBuildingColours(uint16_t tile, const std::vector<Kingdom*>& kingdoms) {
    ResourceStore* store = TheResourceStore;
    if (tile >= store->spriteCount || !store->sprites[tile]) return;
    const KingdomSprite& pic = *store->sprites[tile];
    platform::Surface* src = store->spriteSurfaces[store->spriteSurfaceIndex[tile]];
    for (const Kingdom* k : kingdoms) {
        const int row = k->nationIndex;
        if (row <= 0 || row >= int(NationColourTable.size())) continue;
        store->recolouredSprites.Find(tile, row, src, int32_t(pic.width), int32_t(pic.height),
                                      NationColourTable[1], NationColourTable[size_t(row)]);
    }
}

// The owner-coloured copies of the buildings on the map, and of the pictures a castle gate stamps
// on its owned cells as it shuts, opens or breaks.
void PrepareBuildingColours(const std::vector<Kingdom*>& kingdoms) {
    ResourceStore* store = TheResourceStore;
    BattleMap* map = TheBattleMap;
    if (!store || !store->sprites || !map) return;
    for (int32_t y = 0; y < map->rows; ++y)
        for (int32_t x = 0; x < map->width; ++x)
            if (const MapCell* cell = map->CellAt(x, y); cell && cell->ownerMark >= 100)
                PrepareBuildingColours(cell->overlayTile, kingdoms);
    for (Kingdom* k : kingdoms)
        for (CastleGate* gate : KeptValues<CastleGate>(k->gates)) {
            if (!CastleGate::ValidLayout(gate->direction, gate->style)) continue;
            for (int state = 0; state <= 2; ++state)
                map->ForEachPatternOverlay(
                    gate->cellX, 2 * gate->cellY,
                    Footprints().door[gate->style * 6 + gate->direction * 3 + state].get(),
                    [&kingdoms](const MapCell& cell, uint16_t tile) {
                        if (cell.ownerMark >= 100) PrepareBuildingColours(tile, kingdoms);
                    });
        }
}

// The troops the stage's own rules may make in its world steps: the bands its camps send out
// (their first general with his escorts), and a general for each step of its events that brings
// one. More than this goes to the heap, as before.
size_t TroopsTheStageMakes(Zu_StageSet& stage, const std::vector<Kingdom*>& kingdoms) {
    size_t n = 0;
    const size_t bands =
        TheGameController && TheGameController->gameKind != 0 ? kCampBands : kCampBandsFirstKind;
    for (Kingdom* k : kingdoms)
        for (City* c : KeptValues<City>(k->cities)) {
            const KeptValues<OfficerRecord> generals(c->generals);
            if (c->Kind() != 7 || generals.empty()) continue;
            const OfficerRecord* model = *generals.begin();
            size_t band = 1;
            for (uint32_t i = 0; i < kEscortFields; ++i)
                band += model->Get(OfficerLayout::kEscorts + 4 * i) != 0 ? 1 : 0;
            n += bands * band;
        }
    if (stage.events)
        for (events::EventRecord* e : KeptValues<events::EventRecord>(*stage.events))
            for (const EventStep* step : KeptValues<EventStep>(e->steps)) {
                const int32_t code = step->Int(EventStepLayout::kCode);
                n += code == kAddGarrisonGeneral || code == kAddAmbushGeneral ? 1 : 0;
            }
    return n;
}

// The stage's speeches: their talk texts and their speakers' names are drawn into the speech box a
// glyph at a time as the battle runs; the fonts and glyphs they take are made here.
void PrepareSpeeches(Zu_StageSet& stage) {
    if (TheBig5Font) TheBig5Font->OpenFonts();
    const GameController* c = TheGameController;
    if (!c) return;
    for (const uint8_t* block : c->blocks)
        if (block) {
            const char* text = reinterpret_cast<const char*>(block);
            platform::RasterFont::PrepareText(
                std::string_view(text, strnlen(text, SpeechBox::kMaxTextBytes)));
        }
    if (!stage.events) return;
    for (events::EventRecord* e : KeptValues<events::EventRecord>(*stage.events))
        for (const EventStep* step : KeptValues<EventStep>(e->steps)) {
            const int32_t code = step->Int(EventStepLayout::kCode);
            if (code != kSpeech && code != kSpeechUnlessEnded) continue;
            if (const uint8_t* person = GeneralTemplate(step->Int(EventStepLayout::kGeneral))) {
                const char* name = reinterpret_cast<const char*>(person + OfficerLayout::kName);
                platform::RasterFont::PrepareText(
                    std::string_view(name, strnlen(name, OfficerLayout::kNameBytes)));
            }
        }
}

} // namespace

void WarmUpStage(Zu_StageSet& stage) {
    int generals[150] = {};
    std::vector<Kingdom*> kingdoms;
    if (stage.kingdoms) {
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
    PrepareSpeeches(stage);
    // The kept buffers of nested walks over the troop, city, gate, kingdom and sub-castle lists.
    KeptValues<CastleGate>::Reserve(kWalkDepths, kWalkValues);
    KeptValues<Troop>::Reserve(kWalkDepths, kWalkValues);
    KeptValues<City>::Reserve(kWalkDepths, kWalkValues);
    KeptValues<Kingdom>::Reserve(kWalkDepths, kWalkValues);
    KeptValues<SubCastle>::Reserve(kWalkDepths, kWalkValues);
    TroopListCopy::Reserve(kWalkValues);
    if (TheBattleMap) TheBattleMap->ReserveUpdateBuffers(kWalkValues, kMissilesInFlight);
    ReserveLootDraws();
    // The missiles in flight and the items dropped hold a node of the map's lists each.
    Troop::ReserveSpares(kTroopsMadeInSteps + TroopsTheStageMakes(stage, kingdoms),
                         kMissilesInFlight + kItemsDroppedInSteps);
    // A place on the map for every troop that storage holds: a shut gate's pieces, a garrison gone
    // out and the troops made in steps stand on their cells without asking the heap.
    if (TheBattleMap) TheBattleMap->ReserveOccupancy(KeptObjects<Troop>::Made());
    KeptObjects<MapObject>::Reserve(kItemsDroppedInSteps);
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
