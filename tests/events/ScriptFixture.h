/*
 * Builds a fresh battle world for each test on the global game objects and takes it apart again.
 * The constructor installs the map cells, the event manager, the map view and two kingdoms into
 * TheBattleMap and TheGameController. The destructor unhooks these, frees the talk blocks and
 * deferred deletes, deletes the view and puts back each general template it replaced. Tests add
 * troops and cities with the helpers, then pass StepSetup lists to Run. Run turns them into an
 * event record and drives an EventRunner until it stops.
 */
#pragma once

// A small battle for event scripts: a 60 x 160 cell map (unit grid 60 x 80) shown whole, the
// player's kingdom and a second one at war, an event manager, a map view and helpers that build
// troops, cities, general templates, talk texts and events with steps.

#include "../engine/DrawingFixture.h"
#include "Program/BattleStageFixture.h"
#include "Program/MainWindow.h"
#include "events/EventManager.h"
#include "events/EventRecord.h"
#include "events/EventRunner.h"
#include "events/EventStep.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiRoot.h"
#include "records/OfficerRecord.h"
#include "records/PassRecordTable.h"
#include "records/RecordTables.h"
#include "support/TempFolder.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "world/MapCell.h"
#include "world/MapView.h"

#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace scripttest {

// The fields of one event step, as Event writes them. Brace lists rely on this order: {kTimer, 4}
// sets code and general and leaves the rest 0. params[0..4] become step parameters 1..5.
struct StepSetup {
    int32_t code = 0;
    int32_t general = 0;
    int32_t target = 0;
    std::array<int32_t, 5> params{};
    int32_t what = 0;
    int32_t sound = 0;
};

// Kingdom, city and post unit lists hold object addresses as uintptr_t; Id makes that value from a
// pointer.
inline uintptr_t Id(const void* p) {
    return reinterpret_cast<uintptr_t>(p);
}

class ScriptWorld {
public:
    static constexpr int kWidth = 60;
    static constexpr int kRows = 160;

    // Installs the cells before AllocGrid. It hooks the member manager and the new view into
    // TheGameController, and the destructor unhooks both before they go away.
    ScriptWorld() {
        ActiveFlag = 1;
        root = new GuiRoot;
        auto cells = std::make_unique<MapCell[]>(size_t(kWidth) * kRows);
        TheBattleMap->SetCells(std::move(cells), kWidth, kRows);
        TheBattleMap->AllocGrid();
        TheGameController->mode = 1;
        TheGameController->eventManager = &manager;
        view = new MapView;
        TheGameController->gameScreen = view;
        view->SetView(0, 0, kWidth, kRows);
        player = world.AddKingdom(0, 0, false, false);
        other = world.AddKingdom(1, 0, false, false);
        // Each kingdom's "國家索引" column as a stage's author writes it: its side.
        for (Kingdom* k : {player, other}) {
            // kingdomTable is indexed by nationIndex, which the tests use as each kingdom's side.
            TheBattleMap->kingdomTable[k->nationIndex] = k;
            k->SetInt(KingdomLayout::kNation, k->nationIndex);
        }
        world.SetPlayer(player);
        world.SetWarRelations();
        // Template raises GeneralTemplateCount, and the destructor puts this value back.
        savedTemplateCount = GeneralTemplateCount;
        PassRecords().Clear();
    }
    ~ScriptWorld() {
        manager.Reset();
        TheGameController->eventManager = nullptr;
        TheGameController->gameScreen = nullptr;
        // Frees the 300 block slots that Talk fills and clears their keys.
        for (int i = 0; i < 300; ++i) {
            delete[] TheGameController->blocks[i];
            TheGameController->blocks[i] = nullptr;
            TheGameController->blockKeys[i] = 0;
        }
        FlushDeferredDeletes();
        delete view;
        // The reverse order matters when an id was replaced twice. Calling Template(42) twice
        // records (42, original) and then (42, first block); undoing from the back ends with the
        // original.
        for (auto it = savedTemplates.rbegin(); it != savedTemplates.rend(); ++it)
            GeneralTemplateTable[it->first] = it->second;
        GeneralTemplateCount = savedTemplateCount;
        PassRecords().Clear();
        TheBattleMap->carryList.Clear();
        delete root;
        ActiveFlag = 0;
    }
    ScriptWorld(const ScriptWorld&) = delete;
    ScriptWorld& operator=(const ScriptWorld&) = delete;

    // A general template: a named general (kind 1) unless told otherwise.
    uint8_t* Template(int32_t id, int32_t level = 1, int32_t kind = 1) {
        // A zeroed block of kSize with soldier type 1, max hit points 300 and max magic points 40.
        // The templates vector keeps the block, so the table entry stays valid until the world is
        // destroyed. The count rises to id + 1 only if it was lower.
        auto block = std::make_unique<uint8_t[]>(OfficerLayout::kSize);
        std::memset(block.get(), 0, OfficerLayout::kSize);
        auto put = [&](uint32_t offset, int32_t v) { std::memcpy(block.get() + offset, &v, 4); };
        put(OfficerLayout::kPersonNumber, id);
        put(OfficerLayout::kLevel, level);
        put(OfficerLayout::kAttribute, kind);
        put(OfficerLayout::kSoldierType, 1);
        put(OfficerLayout::kMaxHp, 300);
        put(OfficerLayout::kMaxMp, 40);
        savedTemplates.emplace_back(id, GeneralTemplateTable[id]);
        GeneralTemplateTable[id] = block.get();
        GeneralTemplateCount = std::max(GeneralTemplateCount, id + 1);
        templates.push_back(std::move(block));
        return templates.back().get();
    }
    OfficerRecord* Officer(Kingdom* k, int32_t person, int32_t kind = 1) {
        // Hit points 100 and level 5 are the defaults the tests compare against; a general left
        // alone stays at level 5.
        auto* o = new OfficerRecord(k->nationIndex, -1);
        o->Set(OfficerLayout::kPersonNumber, person);
        o->Set(OfficerLayout::kAttribute, kind);
        o->Set(OfficerLayout::kHp, 100);
        o->Set(OfficerLayout::kLevel, 5);
        return o;
    }
    // A field troop standing on its unit cell.
    Troop* Field(Kingdom* k, int32_t person, int x, int y, int32_t kind = 1) {
        // Position and cell are both x, y in unit cells. The troop is placed on the map and listed
        // in the kingdom's field units.
        auto* t = new Troop(1, 10, int16_t(x), int16_t(y), int8_t(k->nationIndex), 0, 100,
                            Officer(k, person, kind));
        t->cellX = int16_t(x);
        t->cellY = int16_t(y);
        TheBattleMap->AddObjectAt(x, y, Id(t));
        k->fieldUnits.Add(Id(t));
        return t;
    }
    City* AddCity(Kingdom* k, int32_t index, int x = 10, int y = 40) {
        City* c = world.AddCity(k, 0, index);
        c->SetInt(CityLayout::kIndex, index);
        c->SetInt(CityLayout::kX, x);
        c->SetInt(CityLayout::kY, y);
        return c;
    }
    Troop* InCity(City* c, Kingdom* k, int32_t person) {
        // The troop is at 0,0 and listed only in the city's units, not on the map.
        auto* t = new Troop(1, 10, 0, 0, int8_t(k->nationIndex), 0, 100, Officer(k, person));
        c->units.Add(Id(t));
        return t;
    }
    void Talk(int32_t key, const std::string& text) {
        // Stores a NUL-terminated copy of the text under key in the first empty slot of the 300.
        // If every slot is taken, the text is dropped.
        for (int i = 0; i < 300; ++i)
            if (!TheGameController->blocks[i]) {
                auto* block = new uint8_t[text.size() + 1];
                std::memcpy(block, text.c_str(), text.size() + 1);
                TheGameController->blocks[i] = block;
                TheGameController->blockKeys[i] = key;
                return;
            }
    }
    events::EventRecord* Event(int32_t id, int32_t code, const std::vector<StepSetup>& steps) {
        // Each StepSetup becomes a new step appended to the event.
        auto* e = static_cast<events::EventRecord*>(world.stage->NewChild(Zu_StageSet::kEventKind));
        e->SetInt(EventLayout::kId, id);
        e->SetInt(EventLayout::kCode, code);
        for (const StepSetup& s : steps) {
            e->NewStep();
            auto* step = reinterpret_cast<EventStep*>(e->steps.Last());
            step->SetInt(EventStepLayout::kCode, s.code);
            step->SetInt(EventStepLayout::kGeneral, s.general);
            step->SetInt(EventStepLayout::kTarget, s.target);
            for (int n = 1; n <= 5; ++n)
                step->SetParam(n, s.params[size_t(n - 1)]);
            step->SetInt(EventStepLayout::kWhat, s.what);
            step->SetInt(EventStepLayout::kEndSound, s.sound);
        }
        return e;
    }
    // Runs the steps of a one-off event (condition 0) to their end, as the manager's frames
    // would; returns the number of calls that went on.
    int Run(const std::vector<StepSetup>& steps) {
        // Ids run from 9001 up, one per Run, so the events made in one world stay apart.
        events::EventRecord* e = Event(9000 + int32_t(++runs), 0, steps);
        manager.cursor = e;
        auto* runner = new EventRunner(nullptr, &manager, &e->steps);
        int calls = 0;
        // Capped at 100 calls, so a command that never finishes still ends the loop; Run then
        // returns 100.
        while (runner->RunEventCommand() != 0 && calls < 100)
            ++calls;
        // The runner is closed and deleted here, so each Run leaves none behind.
        runner->Close(1);
        FlushDeferredDeletes();
        return calls;
    }
    int Run(const StepSetup& step) { return Run(std::vector<StepSetup>{step}); }

    testsupport::TempFolder folder;
    TestDisplay display{565};
    battletest::BattleStage world;
    EventManager manager;
    GuiRoot* root = nullptr;
    MapView* view = nullptr;
    Kingdom* player = nullptr;
    Kingdom* other = nullptr;

private:
    std::vector<std::unique_ptr<uint8_t[]>> templates;
    std::vector<std::pair<int32_t, uint8_t*>> savedTemplates;
    int32_t savedTemplateCount = 0;
    int runs = 0;
};

} // namespace scripttest
