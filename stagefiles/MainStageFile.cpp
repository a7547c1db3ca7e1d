/*
 * Reads and writes the main stage file: a marker word, the stage block, a game block of words, the
 * stage's kingdoms, the extra kingdoms, and a trailer of view, date and controller words. Reading
 * builds a new stage set and kingdom tables beside the old ones. Until the whole stream is read,
 * any failure gives the map back its previous stage set and tables and takes the new troops off
 * the map. Only after a complete read are the old stage records deleted and the settings,
 * controller and player fields set from the file.
 */
#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/ScenarioData.h"
#include "records/TemplateTables.h"
#include "stagefiles/MainStageLayout.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

namespace {

using M = MainStageLayout;

// A kingdom record holds at least its two block lengths and its city count.
constexpr size_t kMinKingdomBytes = 12;
// The level each of the four sound and speed settings takes in a fresh stage, and what the writer
// stores when there are no screen settings.
constexpr int32_t kDefaultLevel = 5;

// The battle map's tables of kingdoms and cities as they stood before a read, put back when the
// file turns out damaged.
struct TablesBefore {
    explicit TablesBefore(const BattleMap& map) : cityCount(map.cityCount), sideCount(map.sideCount) {
        std::copy(std::begin(map.cities), std::end(map.cities), cities.begin());
        std::copy(std::begin(map.kingdomTable), std::end(map.kingdomTable), kingdoms.begin());
        // The active flags are kept too, though ClearTables leaves them: a read changes them,
        // filling them in a fresh stage and clearing the sides of extra kingdoms of kind 4 or 5.
        std::copy(std::begin(map.sideActive), std::end(map.sideActive), active.begin());
    }
    void Restore(BattleMap& map) const {
        std::copy(cities.begin(), cities.end(), std::begin(map.cities));
        std::copy(kingdoms.begin(), kingdoms.end(), std::begin(map.kingdomTable));
        std::copy(active.begin(), active.end(), std::begin(map.sideActive));
        map.cityCount = cityCount;
        map.sideCount = sideCount;
    }

    std::array<City*, BattleMap::kCities> cities{};
    std::array<Kingdom*, BattleMap::kSides + 1> kingdoms{};
    std::array<uint8_t, BattleMap::kSides + 1> active{};
    int32_t cityCount;
    int32_t sideCount;
};

void ClearTables(BattleMap& map) {
    std::fill(std::begin(map.cities), std::end(map.cities), nullptr);
    std::fill(std::begin(map.kingdomTable), std::end(map.kingdomTable), nullptr);
    map.cityCount = 0;
    map.sideCount = 0;
}

// Troops read into a kingdom that is given up may stand in the dying list or on a cell: they
// leave them before they go with their kingdom.
void Unplace(BattleMap& map, Troop* t) {
    map.RemoveObjectEverywhere(uintptr_t(t));
    // RemoveValue repeats until it finds nothing, so a troop listed more than once among the dying
    // leaves every entry.
    if (map.dyingTroops)
        while (map.dyingTroops->RemoveValue(uintptr_t(t))) {
        }
}

void ForgetTroops(BattleMap& map, Kingdom& k) {
    for (City* c : ListValues<City>(k.cities)) {
        for (Troop* t : ListValues<Troop>(c->reserve))
            Unplace(map, t);
        for (Troop* t : ListValues<Troop>(c->units))
            Unplace(map, t);
    }
    for (Troop* t : ListValues<Troop>(k.fieldUnits))
        Unplace(map, t);
}

// Every city of the kingdom takes its first city as parent.
void SetParents(Kingdom& k, bool copySettings) {
    // Callers pass only kingdoms with at least one city, since front() needs one; the first city
    // becomes its own parent.
    const auto cities = ListValues<City>(k.cities);
    for (City* c : cities) {
        c->parent = cities.front();
        if (copySettings) c->CopyOwnerSettings();
    }
}

// The player's kingdom of the stage record, its city list and first city, from its id.
void DerivePlayer(Zu_StageSet& stage) {
    // All three stay null when no kingdom's nation index equals the player side.
    stage.playerKingdom = nullptr;
    stage.playerCities = nullptr;
    stage.playerFirstCity = nullptr;
    for (Kingdom* k : ListValues<Kingdom>(*stage.kingdoms)) {
        if (k->nationIndex != stage.playerSide) continue;
        stage.playerKingdom = k;
        stage.playerCities = &k->cities;
        stage.playerFirstCity = reinterpret_cast<City*>(k->cities.First());
        return;
    }
}

int32_t CityIdOf(const City* c) {
    return c ? c->id : 0;
}

} // namespace

// Returns 0 when the file cannot be read or its stream is refused; LoadPassRecord runs only after
// a successful read.
int TemplateTables::ReadMainFile(const char* name) {
    const auto bytes = StageReader::ReadFile(name);
    if (!bytes) return 0;
    StageReader in(*bytes, CurrentStageLoadMode());
    // The stream's read touches nothing outside the battle map: a saved game's check reads it too.
    if (!ReadMainFile(in)) return 0;
    LoadPassRecord();
    return 1;
}

int TemplateTables::ReadMainFile(StageReader& in) {
    if (!TheBattleMap || !TheBattleMap->scenario) return 0;
    BattleMap& map = *TheBattleMap;
    // An empty or unreadable marker changes nothing.
    const uint32_t marker = in.u32();
    if (!in.ok() || marker == 0) return 0;

    // Snapshots the tables and clears them, then makes a new stage set the map's current one for
    // the read; previous keeps the old set so fail can put it back.
    const TablesBefore before(map);
    Zu_StageSet* const previous = map.stageSet;
    ClearTables(map);
    kingdomsRead = 0;
    auto* stage = new Zu_StageSet;
    map.stageSet = stage;
    std::vector<std::unique_ptr<Kingdom>> extras;
    const bool fresh = in.fresh();

    // Undoes a partial read: the troops of every kingdom read so far leave the map, the new stage
    // is deleted with its kingdoms, the extras are destroyed, and the stage set, tables and active
    // flags return to their earlier state.
    auto fail = [&]() {
        for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
            ForgetTroops(map, *k);
        for (auto& k : extras)
            ForgetTroops(map, *k);
        map.stageSet = previous;
        delete stage;
        extras.clear();
        before.Restore(map);
        kingdomsRead = 0;
        return 0;
    };

    uint8_t game[M::kGameBlock];
    if (!in.SizedBlock(stage->block, M::kStageBlock) || !in.SizedBlock(game, M::kGameBlock)) return fail();
    // Game word i sits at byte 4i; the writer lays out words 0 to 3 as the four levels, 4 to 11
    // the stage words, 12 the player side, 13 days, 14 months and 15 the next unit id.
    auto word = [&](int i) { return GetWord(game, size_t(i) * 4); };
    for (int i = 0; i < 8; ++i)
        stage->stageWords[i] = word(4 + i);
    stage->daysElapsed = word(13);
    stage->monthsElapsed = word(14);
    // The player side comes from the stage block, not from game word 12; 0 there means side 1, and
    // a kingdom of nation kind 0 later overrides it.
    const int32_t controlled = stage->Column(StageBlockLayout::kPlayerSide);
    stage->playerSide = controlled != 0 ? controlled : 1;
    // Every side from 1 on is made active; extra kingdoms of kind 4 or 5 below switch theirs off.
    if (fresh) std::fill(std::begin(map.sideActive) + 1, std::end(map.sideActive), uint8_t(1));

    int32_t count = 0;
    if (!in.Count(count, kMinKingdomBytes)) return fail();
    for (int32_t i = 0; i < count; ++i) {
        auto* k = new Kingdom;
        // Listed first: a damaged kingdom goes with the stage.
        stage->AddKingdom(k);
        if (!ReadKingdom(in, *k)) return fail();
        if (k->cities.GetCount() > 0) SetParents(*k, true);
    }
    if (!in.Count(count, kMinKingdomBytes)) return fail();
    for (int32_t i = 0; i < count; ++i) {
        // The vector owns the extras until the read ends, so fail destroys them by clearing it.
        extras.push_back(std::make_unique<Kingdom>());
        Kingdom& k = *extras.back();
        if (!ReadKingdom(in, k)) return fail();
        const int32_t kind = k.NationKind();
        if (kind == 4 || kind == 5) map.sideActive[k.nationIndex] = 0;
        if (k.cities.GetCount() > 0) SetParents(k, false);
    }
    // Indexed from 1 to match the word numbers as written: 1-2 view position, 3-5 year, month and
    // day, 6-7 city ids, 8-11 scroll min x, max x, min y, max y, 12-20 controller fields.
    std::array<int32_t, M::kTrailerWords + 1> trailer{}; // by word number, from 1
    for (int i = 1; i <= M::kTrailerWords; ++i)
        trailer[size_t(i)] = in.i32();
    // A stream cut short anywhere up to here fails with nothing of the old stage touched.
    if (!in.ok()) return fail();

    // The whole file is read: the stage takes the place of the one before.
    ScenarioData& scenario = *map.scenario;
    // First is called again after each removal, so the loop ends when the list is empty.
    for (uintptr_t v = scenario.stageRecords.First(); v != 0; v = scenario.stageRecords.First()) {
        scenario.stageRecords.RemoveCurrent();
        // A record goes as the current one, so that it takes what belongs to it along.
        map.stageSet = reinterpret_cast<Zu_StageSet*>(v);
        delete map.stageSet;
    }
    map.stageSet = stage;
    scenario.stageRecords.Add(uintptr_t(stage));
    map.extraKingdoms = std::move(extras);
    int32_t lastIndex = 0;
    // sideCount becomes the highest side that holds a kingdom: with kingdoms at sides 1, 2 and 5
    // it is 5, gaps included.
    for (int32_t s = 1; s <= BattleMap::kSides; ++s)
        if (map.kingdomTable[s]) lastIndex = s;
    map.sideCount = lastIndex;

    if (ScreenSettings* settings = TheScreenSettings) {
        int32_t* levels[4] = {&settings->musicVolume, &settings->soundVolume, &settings->speechSetting,
                              &settings->gameSpeed};
        for (int i = 0; i < 4; ++i)
            *levels[i] = fresh ? kDefaultLevel : word(i);
        settings->year = trailer[3];
        settings->month = trailer[4];
        settings->day = trailer[5];
    }
    if (!fresh) map.nextUnitId = word(15);
    trailerSelectedCity = trailer[6];
    trailerViewCity = trailer[7];
    if (GameController* c = TheGameController) {
        if (!fresh) {
            c->gameKind = trailer[12];
            c->actIndex = trailer[13];
            c->stageListChoice = static_cast<int8_t>(trailer[17]);
        }
        // A group the controller cannot hold is none.
        c->currentGroup =
            trailer[14] >= 0 && trailer[14] <= 9 ? static_cast<int8_t>(trailer[14]) : int8_t(-1);
        c->deploymentCount = static_cast<int16_t>(trailer[15]);
        c->actChoice = static_cast<int8_t>(trailer[18]);
        c->groupsTouched = trailer[22];
        const bool keptOutside = TheScreenSettings && TheScreenSettings->mapKeptOutside;
        // SetView gets words 8, 10, 9 and 11, that is min x, min y, max x, max y as written; while
        // the map is kept outside, the view is left alone.
        if (!keptOutside && c->gameScreen)
            c->gameScreen->SetView(trailer[8], trailer[10], trailer[9], trailer[11]);
    }

    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        if (k->NationKind() == 0) {
            stage->playerSide = k->nationIndex;
            break;
        }
    DerivePlayer(*stage);
    if (TheGameController)
        TheGameController->campaignStage =
            static_cast<uint8_t>(stage->Column(StageBlockLayout::kStageNumber));
    return 1;
}

int TemplateTables::WriteMainFile(StageWriter& out) {
    // Writes the stream without its marker, which SaveMainFile adds; returns 0 only when there is
    // no stage set.
    if (!TheBattleMap || !TheBattleMap->stageSet) return 0;
    BattleMap& map = *TheBattleMap;
    Zu_StageSet& stage = *map.stageSet;
    const ScreenSettings* settings = TheScreenSettings;
    const GameController* c = TheGameController;

    out.SizedBlock(stage.block, M::kStageBlock);
    out.u32(M::kGameBlock);
    const int32_t levels[4] = {
        settings ? settings->musicVolume : kDefaultLevel, settings ? settings->soundVolume : kDefaultLevel,
        settings ? settings->speechSetting : kDefaultLevel, settings ? settings->gameSpeed : kDefaultLevel};
    for (int32_t level : levels)
        out.i32(level);
    for (int32_t w : stage.stageWords)
        out.i32(w);
    out.i32(stage.playerSide);
    out.i32(stage.daysElapsed);
    out.i32(stage.monthsElapsed);
    out.i32(map.nextUnitId);

    const auto kingdoms = ListValues<Kingdom>(*stage.kingdoms);
    out.i32(int32_t(kingdoms.size()));
    for (Kingdom* k : kingdoms)
        WriteKingdom(out, *k);
    // While the map is kept outside, the extras are not written and their count is 0.
    const bool keptOutside = settings && settings->mapKeptOutside;
    out.i32(keptOutside ? 0 : int32_t(map.extraKingdoms.size()));
    if (!keptOutside)
        for (auto& k : map.extraKingdoms)
            WriteKingdom(out, *k);

    // Without a view or controller, each trailer word takes a default: the scroll bounds span the
    // whole map, 0 to width and 0 to rows, and the choices are -1.
    const MapView* view = c ? c->gameScreen : nullptr;
    out.i32(view ? view->viewX : 0);
    out.i32(view ? view->viewY : 0);
    out.i32(settings ? settings->year : 0);
    out.i32(settings ? settings->month : 0);
    out.i32(settings ? settings->day : 0);
    out.i32(c ? CityIdOf(c->selectedCity) : 0);
    out.i32(view ? CityIdOf(view->currentCity) : 0);
    out.i32(view ? view->scrollMinX : 0);
    out.i32(view ? view->scrollMaxX : map.width);
    out.i32(view ? view->scrollMinY : 0);
    out.i32(view ? view->scrollMaxY : map.rows);
    out.i32(c ? c->gameKind : 0);
    out.i32(c ? c->actIndex : 0);
    out.i32(c ? c->currentGroup : -1);
    out.i32(c ? c->deploymentCount : 0);
    out.i32(c ? c->heroChoice : -1);
    out.i32(c ? c->stageListChoice : -1);
    out.i32(c ? c->actChoice : -1);
    // campaignStage passes through int8_t, so a stage of 200 is written as -56; the reader takes
    // the stage number from the stage block instead.
    out.i32(c ? static_cast<int8_t>(c->campaignStage) : 0);
    out.i32(c ? c->actOption : 0);
    out.i32(c ? c->groupsTouched : 0);
    out.i32(0);
    return 1;
}

// Writes marker 1 and the stream when a stage set exists, otherwise a lone 0, which ReadMainFile
// refuses without changing anything.
int TemplateTables::SaveMainFile(const char* name) {
    StageWriter out;
    const bool stage = TheBattleMap && TheBattleMap->stageSet;
    out.u32(stage ? 1 : 0);
    if (stage) WriteMainFile(out);
    return out.Save(name) ? 1 : 0;
}
