/*
 * Builds a two-kingdom stage on top of a battlefix::Battle, with fixed values in the fields a
 * stage save touches, so a written and re-read stage can be compared. The constructor fills the
 * item table and makes the kingdoms with MakeKingdom. It then places cities with AddCity and
 * attaches a general, a sub-castle, a site, a training entry, stock items and two reserve troops
 * to city1. Last, it sets screen and controller values. MainFile serialises the resulting state
 * through TemplateTables.
 */
#pragma once

// A small stage for the main stage file tests and seeds, built in the shared battle: two kingdoms with
// three cities, one city holding a general, a sub-castle with its own general, a construction
// site, a value link, a stored item and two stationed units. Kingdom and city indexes are not
// 1..n, so renumbering shows.

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "fuzz/seeds/builders/BattleFixture.h"
#include "records/City.h"
#include "records/CityWorks.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/ScenarioData.h"
#include "records/SubCastle.h"
#include "records/TemplateTables.h"
#include "stagefiles/SavedRecord.h"
#include "stagefiles/StageReader.h"
#include "stagefiles/StageWriter.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"
#include "world/RandomMapTables.h"

#include <array>
#include <cstring>
#include <vector>

namespace mainstagefix {

constexpr int kIndexA = 5, kIndexB = 9;            // kingdom indexes as stored
constexpr int kCity1 = 7, kCity2 = 3, kCity3 = 12; // city ids as stored

// Items the stock may name, with a recognisable block each.
inline void FillItemTable() {
    // Static so the ItemTable pointers outlive the call; slot 0 stays empty, and each slot n is
    // filled with n * 11 and holds n at offset 20.
    static std::array<std::array<uint8_t, 192>, 8> blocks{};
    for (int n = 1; n < 8; ++n) {
        blocks[size_t(n)].fill(uint8_t(n * 11));
        const int32_t number = n;
        std::memcpy(blocks[size_t(n)].data() + 20, &number, 4);
        ItemTable[n] = blocks[size_t(n)].data();
    }
    ItemCount = 8;
}

class MainWorld {
public:
    MainWorld() {
        FillItemTable();
        // MakeKingdom reads these back as each kingdom's colour, so they are set first.
        NationColourTable[3][7] = 0x1234;
        NationColourTable[4][7] = 0x4321;
        a = MakeKingdom(kIndexA, 3, 0);
        b = MakeKingdom(kIndexB, 4, 1);
        battle.stage->playerSide = kIndexA;
        // The player side goes both into the field and into the stage block column.
        battle.stage->SetColumn(StageBlockLayout::kPlayerSide, kIndexA);
        battle.stage->SetColumn(StageBlockLayout::kStageNumber, 17);
        battle.stage->SetText(StageBlockLayout::kName, 20, "Stage");
        for (int i = 0; i < 8; ++i)
            battle.stage->stageWords[i] = 100 + i;
        battle.stage->daysElapsed = 13;
        battle.stage->monthsElapsed = 14;

        // AddCity takes id, kind, x, y; city1 and city2 belong to a, and city3 belongs to b.
        city1 = AddCity(a, kCity1, 0, 5, 10);
        city2 = AddCity(a, kCity2, 1, 15, 10);
        city3 = AddCity(b, kCity3, 0, 25, 20);
        city2->SetInt(CityLayout::kPopulation, 300);
        city2->SetInt(CityLayout::kGold, 40);
        city2->SetInt(CityLayout::kFood, 50);
        city3->SetInt(CityLayout::kScale, 0);
        city1->buildings[0] = 1002;
        city1->statusFlags = 0x40;
        city1->markedMode = 3;
        city1->cycleCounter = 4;
        city1->rallyX = 6;
        city1->rallyY = 11;
        // A file the game writes holds each city's copy of its kingdom's garrison settings.
        a->SetInt(KingdomLayout::kPatrol + 8, 9);
        // city3 belongs to b, so it does not carry a's setting.
        city1->settings[2] = city2->settings[2] = 9;
        city1->counters[16] = -2;

        auto* general = battle.Officer(kIndexA, 1, 1, 21);
        general->Set(OfficerLayout::kLevel, 3);
        city1->generals.Add(uintptr_t(general));
        auto* sub = new SubCastle(0);
        sub->SetInt(SubCastleLayout::kKind, 4);
        sub->SetInt(SubCastleLayout::kX, 7);
        sub->SetInt(SubCastleLayout::kY, 12);
        sub->generals.Add(uintptr_t(battle.Officer(kIndexA, 1, 1, 22)));
        city1->subCastles.Add(uintptr_t(sub));
        auto* site = new SavedRecord(8, 9, 2);
        site->work = 30;
        site->shownStage = 1;
        city1->sites.Add(uintptr_t(site));
        auto* link = new TrainingEntry(415);
        link->days = 6;
        city1->trainingQueue.Add(uintptr_t(link));
        // Item numbers 3 and 5 lie within the 1..7 range that FillItemTable fills.
        city1->ItemStock().Add(3);
        city1->ItemStock().Add(5);
        for (int i = 0; i < 2; ++i) {
            // AddTroop files the troop in the field list; it is taken out of that list and moved
            // into city1's reserve with city1 as its home.
            Troop* t = battle.AddTroop(a, 0, 0);
            a->fieldUnits.RemoveValue(uintptr_t(t));
            t->garrison = 1;
            t->homeCity = int16_t(kCity1);
            city1->reserve.Add(uintptr_t(t));
        }
        // Run after buildings[0] is set, so city1's sums include it.
        for (City* c : {city1, city2, city3})
            c->SumBuildings();
        // Officers as reading makes them: their rank follows their level.
        general->UpdateRank(0);
        for (Troop* t : ListValues<Troop>(city1->reserve))
            t->officer->UpdateRank(0);

        TheScreenSettings->musicVolume = 3;
        TheScreenSettings->gameSpeed = 8;
        TheScreenSettings->year = 190;
        TheScreenSettings->month = 4;
        TheScreenSettings->day = 21;
        TheGameController->gameKind = 2;
        TheGameController->actIndex = 1;
        TheGameController->currentGroup = 2;
        TheGameController->deploymentCount = 7;
        TheGameController->stageListChoice = 4;
        TheGameController->actChoice = 1;
        TheGameController->campaignStage = 17;
    }

    Kingdom* MakeKingdom(int index, int nation, int kind) {
        Kingdom* k = battle.AddKingdom(index);
        k->SetInt(KingdomLayout::kNation, nation);
        k->SetInt(KingdomLayout::kNationKind, kind);
        k->SetText(KingdomLayout::kName, 20, index == kIndexA ? "Wei" : "Wu");
        k->ownColour = k->colour = NationColourTable[size_t(nation)][7];
        // Goodwill for indexes 1..127 cycles through 0..6; for example, goodwill[10] is 3.
        for (int i = 1; i < 128; ++i)
            k->goodwill[i] = i % 7;
        // Both kingdoms, the own index included, are set to 3 first; the next line restores 1 for
        // the kingdom itself.
        k->relations[kIndexA] = k->relations[kIndexB] = 3;
        k->relations[index] = 1;
        k->tally[3] = 11;
        k->score = 99;
        k->goldTotal = 500;
        k->receivedUnits = 2;
        k->targetCityId = -1;
        return k;
    }

    City* AddCity(Kingdom* k, int id, int kind, int x, int y) {
        auto* c = new City(k->nationIndex);
        c->id = id;
        c->SetInt(CityLayout::kKind, kind);
        c->SetInt(CityLayout::kX, x);
        c->SetInt(CityLayout::kY, y);
        c->SetText(CityLayout::kName, 20, "City");
        // EnterCityById keeps the given id (7, 3 or 12) instead of the count-based id that
        // battlefix::Battle::AddCity assigns.
        TheBattleMap->EnterCityById(c);
        k->AddCity(c);
        return c;
    }

    // The main file as a save writes it.
    std::vector<uint8_t> MainFile() {
        // freshStage is cleared only while writing and then restored, so building the file leaves
        // the fixture unchanged; the u32(1) goes ahead of the tables' output.
        const int32_t fresh = TheGameController->freshStage;
        TheGameController->freshStage = 0;
        StageWriter out;
        out.u32(1);
        TemplateTables tables;
        tables.WriteMainFile(out);
        TheGameController->freshStage = fresh;
        return out.bytes();
    }

    // Constructed before the constructor body runs, so its globals and stage exist for everything
    // above; it is destroyed after the pointer members below.
    battlefix::Battle battle;
    Kingdom* a = nullptr;
    Kingdom* b = nullptr;
    City* city1 = nullptr;
    City* city2 = nullptr;
    City* city3 = nullptr;
};

} // namespace mainstagefix
