/*
 * Owns the scenario's record lists of each kind: stages, general templates, cities, soldier types,
 * skills and items. It creates, unlinks and deletes their records while keeping the global record
 * tables and the battle map's current stage set in step. NewChild gives a new record its caption,
 * adds it to its list and rebuilds that kind's table. RemoveChild unlinks the record everywhere,
 * rebuilds the table and only then deletes it. The destructor and Clear release the battle map's
 * hold on stage records before deleting them.
 */
#include "records/ScenarioData.h"

#include "Program/GameController.h"
#include "Program/StageSet.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SkillRecord.h"
#include "records/SoldierTypeRecord.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

namespace {
// "Velmora", and the captions of new records: "新增時代", "新增武將", "新增城市", "新增兵種", "新增物品".
const char kDefaultTitle[] = "Velmora";
const char kNewEra[] = "\xb7\x73\xbc\x57\xae\xc9\xa5\x4e";
const char kNewGeneral[] = "\xb7\x73\xbc\x57\xaa\x5a\xb1\x4e";
const char kNewCity[] = "\xb7\x73\xbc\x57\xab\xb0\xa5\xab";
const char kNewSoldierType[] = "\xb7\x73\xbc\x57\xa7\x4c\xba\xd8";
const char kNewItem[] = "\xb7\x73\xbc\x57\xaa\xab\xab\x7e";

// Always takes the head and unlinks it before deleting it, so the list never holds a freed
// pointer; the loop ends when First returns 0. Every value in the list must be a T.
template <class T>
void DeleteAll(LinkList& list) {
    for (uintptr_t v = list.First(); v != 0; v = list.First()) {
        list.RemoveCurrent();
        delete reinterpret_cast<T*>(v);
    }
}

// Clears the record's block, then writes the caption with the same 0 and 20 that the Name
// accessors pass to Text.
void Named(DataSet* record, const char* caption) {
    record->ClearBlock();
    record->SetText(0, 20, caption);
}
} // namespace

ScenarioData::ScenarioData() {
    caption = kDefaultTitle;
}

ScenarioData::~ScenarioData() {
    // The battle map's stage set may be one of this scenario's stage records, which are deleted on
    // the next line.
    if (TheBattleMap && TheBattleMap->scenario == this) TheBattleMap->stageSet = nullptr;
    DeleteAll<Zu_StageSet>(stageRecords);
    // These lists only link records owned elsewhere, so they are emptied without deleting
    // anything.
    stageCities.RemoveAll();
    stageGenerals.RemoveAll();
    selectedGenerals.RemoveAll();
    // The global tables point into the master records: drop those entries before the records go.
    ForgetRecordBlocks(this);
    DeleteAll<SkillRecord>(skills);
    DeleteAll<SoldierTypeRecord>(soldierTypes);
    DeleteAll<ItemRecord>(items);
    DeleteAll<OfficerRecord>(generalTemplates);
    DeleteAll<RootObject>(cityTemplates);
    DeleteAll<RootObject>(subCastleTemplates);
}

// Returns null for a kind with no list here; subCastleTemplates is reachable through no kind.
LinkList* ScenarioData::ListOfKind(int kind) {
    switch (kind) {
    case kStageKind:
        return &stageRecords;
    case kGeneralKind:
        return &generalTemplates;
    case kCityKind:
        return &cityTemplates;
    case kSoldierTypeKind:
        return &soldierTypes;
    case kSkillKind:
        return &skills;
    case kItemKind:
        return &items;
    default:
        return nullptr;
    }
}

// Only the four kinds with global tables rebuild anything; stages and cities do nothing here.
void ScenarioData::RebuildTables(int kind) {
    switch (kind) {
    case kGeneralKind:
        BuildGeneralTemplateTable(this);
        break;
    case kSoldierTypeKind:
        BuildSoldierTypeTable(this);
        break;
    case kSkillKind:
        BuildSkillTable(this);
        break;
    case kItemKind:
        BuildItemTable(this);
        break;
    default:
        break;
    }
}

RootObject* ScenarioData::NewChild(int kind) {
    DataSet* record = nullptr;
    switch (kind) {
    case kStageKind: {
        // A new stage is refused while the battle map already has a stage set. Otherwise the map
        // takes the first existing stage, or the new one when there was none.
        if (TheBattleMap && TheBattleMap->stageSet) return nullptr;
        if (TheBattleMap && stageRecords.GetCount() > 0)
            TheBattleMap->stageSet = reinterpret_cast<Zu_StageSet*>(stageRecords.GetAt(0));
        auto* stage = new Zu_StageSet;
        Named(stage, kNewEra);
        stageRecords.Add(reinterpret_cast<uintptr_t>(stage));
        if (TheBattleMap && !TheBattleMap->stageSet) TheBattleMap->stageSet = stage;
        return stage;
    }
    case kGeneralKind:
        record = new OfficerRecord(100, -1);
        Named(record, kNewGeneral);
        break;
    // Cities have no global table, so the city is added directly and nothing is rebuilt.
    case kCityKind: {
        auto* city = new City;
        Named(city, kNewCity);
        cityTemplates.Add(reinterpret_cast<uintptr_t>(city));
        return city;
    }
    case kSoldierTypeKind:
        record = new SoldierTypeRecord(100);
        Named(record, kNewSoldierType);
        break;
    case kSkillKind:
        // The game names a new skill like a new soldier type.
        record = new SkillRecord(100);
        Named(record, kNewSoldierType);
        break;
    case kItemKind:
        record = new ItemRecord(100);
        Named(record, kNewItem);
        break;
    default:
        return nullptr;
    }
    // Each kind that reaches here has a list, so ListOfKind never returns null at this point.
    ListOfKind(kind)->Add(reinterpret_cast<uintptr_t>(record));
    RebuildTables(kind);
    return record;
}

void ScenarioData::RemoveChild(int kind, RootObject* record) {
    LinkList* list = ListOfKind(kind);
    if (!list || !record) return;
    const auto value = reinterpret_cast<uintptr_t>(record);
    if (kind == kGeneralKind) {
        // A stage or selected general belongs to its city: only the scenario's links go.
        stageGenerals.RemoveValue(value);
        selectedGenerals.RemoveValue(value);
    }
    if (kind == kCityKind) stageCities.RemoveValue(value);
    // owned is true only when the record was in its kind's list; the general and city links above
    // are removed either way.
    const bool owned = list->RemoveValue(value) != 0;
    if (kind == kStageKind) {
        // After a stage is removed, the battle map falls back to the first remaining stage, or to
        // none.
        if (TheBattleMap) {
            TheBattleMap->stageSet =
                stageRecords.GetCount() > 0 ? reinterpret_cast<Zu_StageSet*>(stageRecords.GetAt(0)) : nullptr;
            if (TheBattleMap->stageSet == record) TheBattleMap->stageSet = nullptr;
        }
    }
    // A record that was never in the list is left to the caller. Rebuilding before the delete
    // leaves no table entry pointing into the freed block.
    if (!owned) return;
    RebuildTables(kind);
    delete record;
}

// Makes a bare record with no caption, adds it to no list and rebuilds no table, so the caller
// owns it. Any kind not listed, including unknown ones, yields a stage set.
RootObject* ScenarioData::CreateChild(int kind) {
    switch (kind) {
    case kGeneralKind:
        return new OfficerRecord(100, -1);
    case kCityKind:
        return new City;
    case kSoldierTypeKind:
        return new SoldierTypeRecord(100);
    case kSkillKind:
        return new SkillRecord(100);
    case kItemKind:
        return new ItemRecord(100);
    default:
        return new Zu_StageSet;
    }
}

void ScenarioData::Clear() {
    // Does nothing unless the battle map holds a stage set.
    if (!TheBattleMap || !TheBattleMap->stageSet) return;
    // Let go first: what the records delete (gate pieces forgetting their pursuers) must not walk a
    // stage record that is already gone.
    TheBattleMap->stageSet = nullptr;
    // The world is dropped before the stage records it may refer to are deleted.
    if (TheGameController) TheGameController->ForgetWorld();
    DeleteAll<Zu_StageSet>(stageRecords);
    TheBattleMap->FreeObjectLists();
    // Map cells are freed only when a game screen exists; templates and master records stay
    // untouched.
    if (TheGameController && TheGameController->gameScreen) {
        TheBattleMap->ResetStage();
        TheGameController->gameScreen->FreeMapCells();
    }
    stageCities.RemoveAll();
    stageGenerals.RemoveAll();
}
