// Stage saving, save slots and the ".castle" listing.
#include "stagefiles/SaveSlots.h"
#include "Program/GameParameters.h"
#include "events/EventManager.h"
#include "events/EventRecord.h"
#include "net/StateCommands.h"
#include "stagefiles/SlotStaging.h"
#include "stagefiles/StageSave.h"
#include "support/FileFaults.h"
#include "support/TempFolder.h"
#include "tests/stagefiles/MainStageFixture.h"
#include "tests/stagefiles/SlotFixture.h"
#include "troops/CastleGate.h"
#include "troops/TroopEquipmentTables.h"
#include "world/MapObject.h"
#include "world/MapView.h"
#include "world/Missile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

using namespace mainstagetest;
using namespace slottest;
namespace fs = std::filesystem;
namespace ff = testsupport::filefaults;

TEST(SaveSlotNames, SlotsRunThroughTheDigitsAndOnToTheLetters) {
    EXPECT_STREQ(SaveSlotFileName(0), ".\\Save\\dynasty1.age");
    EXPECT_STREQ(SaveSlotFileName(8), ".\\Save\\dynasty9.age");
    EXPECT_STREQ(SaveSlotFileName(9), ".\\Save\\dynastyA.age");
    EXPECT_STREQ(SaveSlotFileName(15), ".\\Save\\dynastyG.age");
    EXPECT_EQ(SaveSlotFileName(-1), nullptr);
    EXPECT_EQ(SaveSlotFileName(16), nullptr);
}

TEST(SaveGame, WritesTheSlotsWholeSetAndRestoresTheSwitches) {
    MainWorld w;
    TheScreenSettings->mapKeptOutside = 1;
    TheScreenSettings->battleStarted = 0;
    TemplateTables tables;
    EXPECT_FALSE(fs::exists("Save")) << "a fresh install has no save folder";
    ASSERT_EQ(tables.SaveGame(9), 1);
    EXPECT_EQ(TheGameController->freshStage, 1);
    EXPECT_EQ(TheScreenSettings->mapKeptOutside, 1);
    // The map files, a saved game's gates and the garrisons; no door file; no staging left.
    const std::vector<std::string> want = {
        "dynastyA.age",     "dynastyA.castle", "dynastyA.cmb", "dynastyA.csm", "dynastyA.dead",
        "dynastyA.evt",     "dynastyA.gat",    "dynastyA.itm", "dynastyA.lbl", "dynastyA.m",
        "dynastyA.soldier", "dynastyA.spr",    "dynastyA.sum", "dynastyA.x"};
    EXPECT_EQ(FolderNames("Save"), want);
    const std::string main = ReadText("Save/dynastyA.age");
    ASSERT_GE(main.size(), 4u);
    EXPECT_EQ(main[0], 1) << "a stage follows the marker";
}

TEST(SaveGame, ASlotOutsideTheTableWritesNothing) {
    MainWorld w;
    TemplateTables tables;
    for (int slot : {-1, 16, 1000}) {
        EXPECT_EQ(tables.SaveGame(slot), 0) << slot;
        EXPECT_TRUE(FolderNames("Save").empty()) << slot;
    }
}

// A set that cannot be written whole leaves the slot's earlier game as it was.
TEST(SaveGame, AFailedWriteKeepsTheOldSave) {
    MainWorld w;
    TemplateTables tables;
    ASSERT_EQ(tables.SaveGame(3), 1);
    const std::string before = ReadText("Save/dynasty4.age");
    const std::string castleBefore = ReadText("Save/dynasty4.castle");
    TheScreenSettings->year = 250; // the new game differs in its main file
    {
        // The item file cannot be written this time.
        ff::Plan refused;
        refused.fault = ff::Fault::FailFrom;
        refused.step = 1;
        refused.call = ff::Call::Rename;
        refused.under = fs::absolute("Save/.dynasty4.new-files/dynasty4.itm").string();
        ff::Scoped faults(refused);
        EXPECT_EQ(tables.SaveGame(3), 0);
    }
    EXPECT_EQ(SaveFailureFile(), ".\\Save\\dynasty4.itm");
    EXPECT_EQ(ReadText("Save/dynasty4.age"), before);
    EXPECT_EQ(ReadText("Save/dynasty4.castle"), castleBefore);
    // And when the save folder itself cannot be made.
    fs::remove_all("Save");
    std::ofstream("Save") << "a file";
    EXPECT_EQ(tables.SaveGame(3), 0);
    EXPECT_EQ(TheGameController->freshStage, 1);
}

TEST(SaveStage, TheEditorWritesAStagesSetAndNoSavedGameFiles) {
    MainWorld w;
    TheGameController->freshStage = 1;
    TheScreenSettings->mapKeptOutside = 0;
    TheGameController->selectedCity = w.city1; // an open city is closed first
    TemplateTables tables;
    ASSERT_EQ(tables.SaveStage("edit.stg"), 1);
    EXPECT_TRUE(tables.lastSaveComplete);
    EXPECT_EQ(TheGameController->selectedCity, nullptr);
    for (const char* name :
         {"edit.m", "edit.spr", "edit.dor", "edit.itm", "edit.dead", "edit.evt", "edit.castle"})
        EXPECT_TRUE(fs::exists(name)) << name;
    for (const char* name : {"edit.soldier", "edit.gat"})
        EXPECT_FALSE(fs::exists(name)) << name;
    // With the map kept outside no map file is written; without a stage the marker is 0.
    TheScreenSettings->mapKeptOutside = 1;
    TheBattleMap->stageSet = nullptr;
    ASSERT_EQ(tables.SaveStage("none.stg"), 1);
    EXPECT_FALSE(fs::exists("none.m"));
    EXPECT_EQ(ReadText("none.stg"), std::string(4, '\0'));
    EXPECT_EQ(ReadText("none.evt"), std::string(4, '\0'));
    EXPECT_EQ(ReadText("none.castle"), "");
    TheBattleMap->stageSet = w.battle.stage;
    // A main file that cannot be written fails the save.
    fs::create_directories("dir.stg");
    EXPECT_EQ(tables.SaveStage("dir.stg"), 0);
    EXPECT_FALSE(fs::exists("dir.spr"));
}

TEST(SaveStage, TheCastleListingNamesEveryKingdomCityAndOfficer) {
    MainWorld w;
    const std::string text = CastleListing(*w.battle.stage);
    // Kingdom Wei: its city header once, then city 1 with its officer header and row, then city 2
    // without officers; kingdom Wu the same with one city.
    std::string want = "Wei\t\n";
    w.city1->WriteTextHeader(want);
    w.city1->WriteTextRow(want);
    auto* general = reinterpret_cast<OfficerRecord*>(w.city1->generals.First());
    general->WriteTextHeader(want);
    general->WriteTextRow(want);
    w.city2->WriteTextRow(want);
    want += "Wu\t\n";
    w.city3->WriteTextHeader(want);
    w.city3->WriteTextRow(want);
    EXPECT_EQ(text, want);
    // A kingdom without cities has its name only.
    auto* empty = new Kingdom;
    empty->SetText(KingdomLayout::kName, 20, "Shu");
    w.battle.stage->kingdoms->Add(uintptr_t(empty));
    EXPECT_EQ(CastleListing(*w.battle.stage), want + "Shu\t\n");
    w.battle.stage->kingdoms->RemoveValue(uintptr_t(empty));
    delete empty;
}

TEST(SaveStage, EventsAreArmedAgainAndTheOpenedOnesWait) {
    Zu_StageSet stage;
    struct Ev {
        int32_t id, end, opens;
    };
    // Event 2 opens event 3; event 4 opens an id no event has.
    const Ev events[] = {{1, 1, 0}, {2, 100, 3}, {3, 1, 0}, {4, 1, 77}};
    for (const Ev& e : events) {
        auto* r = new events::EventRecord;
        r->SetInt(EventLayout::kId, e.id);
        r->SetEndState(e.end);
        r->SetInt(EventLayout::kReopen, e.opens);
        stage.events->Add(uintptr_t(r));
    }
    EXPECT_EQ(ResetEventEndStates(&stage), 1);
    std::vector<int32_t> ends;
    for (auto* r : ListValues<events::EventRecord>(*stage.events))
        ends.push_back(r->EndState());
    EXPECT_EQ(ends, (std::vector<int32_t>{0, 0, 2, 0}));
    EXPECT_EQ(ResetEventEndStates(nullptr), 0);
}

namespace {

// What a player would notice of a world: kingdoms, their cities with generals and units, field
// troops, gates, the items on the map and the calendar.
std::string WorldDigest() {
    std::string d;
    auto add = [&](auto... values) { ((d += std::to_string(values) + ","), ...); };
    Zu_StageSet* stage = TheBattleMap ? TheBattleMap->stageSet : nullptr;
    if (!stage) return "no stage";
    d += std::string(stage->Name()) + ";";
    add(TheScreenSettings->year, TheScreenSettings->month, TheScreenSettings->day, stage->playerSide);
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms)) {
        d += "\nK" + std::string(k->Text(KingdomLayout::kName, 20)) + ":";
        add(k->nationIndex, k->NationKind(), k->tally[3], k->goldTotal);
        for (City* c : ListValues<City>(k->cities)) {
            d += "\n C" + std::string(c->Text(CityLayout::kName, 20)) + ":";
            add(c->id, c->Kind(), c->Int(CityLayout::kGold), c->generals.GetCount(), c->units.GetCount(),
                c->reserve.GetCount(), c->subCastles.GetCount());
            for (OfficerRecord* o : ListValues<OfficerRecord>(c->generals))
                add(o->Get(OfficerLayout::kPersonNumber), o->Get(OfficerLayout::kLevel), int64_t(o->serial));
        }
        for (Troop* t : ListValues<Troop>(k->fieldUnits)) {
            d += "\n T";
            add(t->cellX, t->cellY, t->owner, int64_t(t->officer ? t->officer->serial : 0),
                t->officer ? t->officer->Get(OfficerLayout::kHp) : -1,
                t->followers ? t->followers->GetCount() : 0);
        }
        for (CastleGate* g : ListValues<CastleGate>(k->gates)) {
            d += "\n G";
            add(g->cellX, g->cellY, g->openState);
        }
    }
    if (TheBattleMap->mapItems)
        for (MapObject* m : ListValues<MapObject>(*TheBattleMap->mapItems)) {
            d += "\n I";
            add(m->itemId, m->cellX, m->cellY);
        }
    return d;
}

} // namespace

TEST(SaveGame, ALoadedSlotGivesBackTheWorldPausedOnTheSavedView) {
    MainWorld w;
    Troop* lead = w.battle.AddTroop(w.a, 12, 12);
    lead->outgoingMark = 1;
    lead->leaderFlag = 1;
    lead->officer->Set(OfficerLayout::kHp, 77);
    w.a->gates.Add(uintptr_t(new CastleGate(10, 15, 0, w.a->nationIndex, 1, 5, 10)));
    TheBattleMap->mapItems = TheBattleMap->mapItems ? TheBattleMap->mapItems : new LinkList;
    TheBattleMap->mapItems->Add(uintptr_t(new MapObject(3, 1, 1, 6, 4)));
    TheGameController->gameScreen = new MapView;
    const ScreensRelease release;
    TheGameController->gameScreen->SetViewOrigin(5, 8);
    TheScreenSettings->mapKeptOutside = 1;
    TemplateTables tables;
    const std::string before = WorldDigest();
    ASSERT_EQ(tables.SaveGame(2), 1);

    // The world moves on; the load takes it back.
    TheScreenSettings->year = 260;
    TheGameController->gameScreen->SetViewOrigin(0, 0);
    TheGameController->pauseScreen = 0;
    ASSERT_EQ(tables.LoadGame(2), 1);
    EXPECT_EQ(WorldDigest(), before);
    EXPECT_EQ(TheGameController->pauseScreen.load(), 1);
    EXPECT_EQ(TheGameController->freshStage, 1);
    EXPECT_EQ(TheScreenSettings->mapKeptOutside, 1);
    EXPECT_EQ(TheGameController->stageLoaded, 1);
    ASSERT_NE(TheGameController->gameScreen, nullptr);
    EXPECT_EQ(TheGameController->gameScreen->viewX, 5);
    EXPECT_EQ(TheGameController->gameScreen->viewY, 8);

    // An empty slot leaves the running game as it is.
    const std::string loaded = WorldDigest();
    EXPECT_EQ(tables.LoadGame(7), 0);
    EXPECT_EQ(WorldDigest(), loaded);
}

namespace {

bool OnCell(int32_t x, int32_t y, const Troop* t) {
    for (uintptr_t v = TheBattleMap->FirstObjectAt(x, y); v != 0; v = TheBattleMap->NextObjectAt())
        if (v == uintptr_t(t)) return true;
    return false;
}

} // namespace

// Each file of a saved slot cut short or taken away: the load refuses the slot and names that
// file, and the running world is not touched at all. A slot without the sums of an earlier version
// still needs every file a save writes, each read whole; a sums file that is there but cannot be
// read is not taken for a missing one.
TEST(LoadGame, ADamagedSlotIsRefusedBeforeTheRunningWorldIsTouched) {
    MainWorld w;
    w.battle.AddTroop(w.a, 12, 12);
    TheGameController->gameScreen = new MapView;
    const ScreensRelease release;
    TemplateTables tables;
    ASSERT_EQ(tables.SaveGame(2), 1);
    const auto saved = SavedFiles(2);
    ASSERT_EQ(saved.count("dynasty3.sum"), 1u);
    const int32_t savedYear = TheScreenSettings->year;
    TheScreenSettings->year = savedYear + 70; // the running game has moved on from the save
    const std::string running = WorldDigest();
    Zu_StageSet* const stage = CurrentStageSet();

    enum class Damage { Cut, Removed, RemovedWithoutSums, CutWithoutSums, LongerWithoutSums };
    for (const char* leaf : {"dynasty3.age", "dynasty3.spr", "dynasty3.gat", "dynasty3.soldier", "dynasty3.m",
                             "dynasty3.x", "dynasty3.cmb", "dynasty3.itm", "dynasty3.dead", "dynasty3.evt"})
        for (const Damage damage : {Damage::Cut, Damage::Removed, Damage::RemovedWithoutSums,
                                    Damage::CutWithoutSums, Damage::LongerWithoutSums}) {
            SCOPED_TRACE(std::string(leaf) + " " + std::to_string(int(damage)));
            const std::string bytes = saved.at(leaf);
            const std::string_view ending = std::string_view(leaf).substr(8);
            // The map and its pictures are read by their size and may carry more; the records end
            // where their counts say. The main and event files are written over an older, longer
            // one without cutting it: their readers stop at their counts (loaded below).
            if (damage == Damage::LongerWithoutSums &&
                (ending == ".m" || ending == ".x" || ending == ".cmb" || ending == ".evt" ||
                 ending == ".age"))
                continue;
            fs::remove_all("Save");
            PutFiles("Save", saved);
            const fs::path file = fs::path("Save") / leaf;
            if (damage == Damage::Cut || damage == Damage::CutWithoutSums)
                std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes.substr(0, bytes.size() / 2);
            else if (damage == Damage::LongerWithoutSums)
                std::ofstream(file, std::ios::binary | std::ios::app) << std::string(7, '\x5a');
            else
                fs::remove(file);
            if (damage >= Damage::RemovedWithoutSums) fs::remove("Save/dynasty3.sum");
            EXPECT_EQ(tables.LoadGame(2), 0);
            EXPECT_EQ(tables.unreadFile, std::string(".\\Save\\") + leaf);
            EXPECT_EQ(CurrentStageSet(), stage);
            EXPECT_EQ(WorldDigest(), running);
        }
    for (const bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "a folder in the sums file's place" : "a sums file of other text");
        fs::remove_all("Save");
        PutFiles("Save", saved);
        fs::remove("Save/dynasty3.sum");
        if (folder)
            fs::create_directories("Save/dynasty3.sum");
        else
            PutFiles("Save", {{"dynasty3.sum", "KARDOL SAVE"}});
        EXPECT_EQ(tables.LoadGame(2), 0);
        EXPECT_EQ(tables.unreadFile, ".\\Save\\dynasty3.sum");
        EXPECT_EQ(WorldDigest(), running);
    }

    // Whole, with its sums or without them (a save of an earlier version), the slot loads; without
    // sums also with the tail of an older, longer main file behind its own.
    enum class Whole { WithSums, WithoutSums, WithAnOldTail };
    for (const Whole whole : {Whole::WithSums, Whole::WithoutSums, Whole::WithAnOldTail}) {
        SCOPED_TRACE(int(whole));
        fs::remove_all("Save");
        PutFiles("Save", saved);
        if (whole != Whole::WithSums) fs::remove("Save/dynasty3.sum");
        if (whole == Whole::WithAnOldTail)
            std::ofstream("Save/dynasty3.age", std::ios::binary | std::ios::app)
                << saved.at("dynasty3.age").substr(0, 300);
        EXPECT_TRUE(CheckSaveSlot(2).file.empty()) << CheckSaveSlot(2).file;
        EXPECT_EQ(tables.LoadGame(2), 1) << tables.unreadFile;
        EXPECT_EQ(TheScreenSettings->year, savedYear);
        TheScreenSettings->year = savedYear + 70;
    }
}

// A save of an earlier version ("~slot0" staged, "~old0" kept) cut off while its files were being
// moved over the slot: the save was not made, and the next load puts the old game back whatever
// part of the new set was in. Cut off after its sums were moved in, only in its clean-up, the new
// game stays. A staged set that no move began with is thrown away with the slot's old game left as
// it was.
TEST(LoadGame, ASaveCutOffWhileMovingItsFilesLeavesTheOldGame) {
    MainWorld w;
    TheGameController->gameScreen = new MapView;
    const ScreensRelease release;
    TemplateTables tables;
    TheScreenSettings->year = 200;
    ASSERT_EQ(tables.SaveGame(0), 1);
    const auto oldGame = SavedFiles(0);
    TheScreenSettings->year = 210;
    ASSERT_EQ(tables.SaveGame(0), 1);
    const auto newGame = SavedFiles(0);
    ASSERT_NE(oldGame.at("dynasty1.age"), newGame.at("dynasty1.age"));

    auto keep = oldGame;
    keep["~absent"] = "";
    for (const size_t moved : {size_t(0), size_t(1), size_t(5), newGame.size() - 1, newGame.size()}) {
        SCOPED_TRACE(moved);
        fs::remove_all("Save");
        PutFiles("Save", oldGame);
        PutFiles("Save/~old0", keep);
        // The first `moved` files of the new set are in place, the sums last; the rest are staged.
        std::map<std::string, std::string> staged;
        size_t n = 0;
        for (const auto& [name, bytes] : newGame)
            if (name == "dynasty1.sum" ? moved < newGame.size() : n++ >= moved)
                staged[name] = bytes;
            else
                PutFiles("Save", {{name, bytes}});
        PutFiles("Save/~slot0", staged);
        const bool made = moved == newGame.size();
        ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
        EXPECT_EQ(TheScreenSettings->year, made ? 210 : 200);
        EXPECT_TRUE(SavedFiles(0) == (made ? newGame : oldGame));
        EXPECT_FALSE(fs::exists("Save/~slot0"));
        EXPECT_FALSE(fs::exists("Save/~old0"));
    }

    // Staged with its sums but cut short on the disk before any file was moved: the old game stays.
    fs::remove_all("Save");
    PutFiles("Save", oldGame);
    auto cut = newGame;
    cut["dynasty1.spr"].resize(cut["dynasty1.spr"].size() / 2);
    PutFiles("Save/~slot0", cut);
    ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
    EXPECT_EQ(TheScreenSettings->year, 200);
    EXPECT_EQ(SavedFiles(0), oldGame);
    EXPECT_FALSE(fs::exists("Save/~slot0"));

    fs::remove_all("Save");
    PutFiles("Save", oldGame);
    auto unfinished = newGame;
    unfinished.erase("dynasty1.sum");
    PutFiles("Save/~slot0", unfinished);
    ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
    EXPECT_EQ(TheScreenSettings->year, 200);
    EXPECT_EQ(SavedFiles(0), oldGame);
    EXPECT_FALSE(fs::exists("Save/~slot0"));
}

// The label goes into the saved set with its game: a save without one leaves none of the game
// before it, and a save of an earlier version cut off before its sums were moved in puts the old
// label back with the old game, even where the new label was already in.
TEST(SaveGame, TheSlotsLabelTravelsWithItsSet) {
    MainWorld w;
    TemplateTables tables;
    SetNextSaveLabel(0, {1, 2, 3});
    ASSERT_EQ(tables.SaveGame(0), 1);
    EXPECT_EQ(SavedSlotLabel(0), (std::vector<uint8_t>{1, 2, 3}));
    const auto labelled = SavedFiles(0);
    ASSERT_EQ(tables.SaveGame(0), 1);
    EXPECT_EQ(SavedSlotLabel(0), std::vector<uint8_t>{});
    const auto unlabelled = SavedFiles(0);
    auto keep = labelled;
    keep["~absent"] = "";
    fs::remove_all("Save");
    auto partly = unlabelled;
    partly.erase("dynasty1.sum");
    PutFiles("Save", partly);
    PutFiles("Save", {{"dynasty1.sum", labelled.at("dynasty1.sum")}});
    PutFiles("Save/~old0", keep);
    PutFiles("Save/~slot0", {{"dynasty1.sum", unlabelled.at("dynasty1.sum")}});
    FinishInterruptedSave(0);
    EXPECT_EQ(SavedSlotLabel(0), (std::vector<uint8_t>{1, 2, 3}));
    EXPECT_TRUE(SavedFiles(0) == labelled);
    EXPECT_EQ(SavedSlotLabel(5), std::nullopt);
}

// An escort waiting inside a city while it stays on its kingdom's field list is saved as waiting
// there: it comes back hidden and off its cell, beside a troop of the field that is neither.
TEST(SaveGame, AnEscortWaitingInsideACityStaysInsideAfterALoad) {
    MainWorld w;
    Troop* escort = w.battle.AddTroop(w.a, 12, 12);
    Troop* field = w.battle.AddTroop(w.a, 14, 14);
    escort->leaderFlag = field->leaderFlag = 1;
    escort->hidden = 1;
    escort->inCity = 1;
    const uint32_t escortId = escort->UnitId(), fieldId = field->UnitId();
    TheGameController->gameScreen = new MapView;
    const ScreensRelease release;
    TemplateTables tables;
    ASSERT_EQ(tables.SaveGame(4), 1);
    ASSERT_EQ(tables.LoadGame(4), 1) << tables.unreadFile;
    Kingdom* a = CurrentStageSet() ? ListValues<Kingdom>(*CurrentStageSet()->kingdoms).front() : nullptr;
    ASSERT_NE(a, nullptr);
    Troop *escortAfter = nullptr, *fieldAfter = nullptr;
    for (Troop* t : ListValues<Troop>(a->fieldUnits)) {
        if (t->UnitId() == escortId) escortAfter = t;
        if (t->UnitId() == fieldId) fieldAfter = t;
    }
    ASSERT_NE(escortAfter, nullptr);
    ASSERT_NE(fieldAfter, nullptr);
    EXPECT_EQ(escortAfter->hidden, 1);
    EXPECT_EQ(escortAfter->inCity, 1);
    EXPECT_FALSE(OnCell(12, 12, escortAfter));
    EXPECT_EQ(fieldAfter->hidden, 0);
    EXPECT_EQ(fieldAfter->inCity, 0);
}

// A slot whose tallies stand at the 32-bit limit, as a forged save or one whose sums were lost can
// hold them, and one below 0: after the load the one below 0 starts from 0, and the kills, defeats,
// gate pieces, structures and city destroyed after it leave the counts at the limit; none wraps.
TEST(LoadGame, TalliesAtTheLimitInALoadedSlotStayThereThroughTheNextKills) {
    MainWorld w;
    for (Kingdom* k : {w.a, w.b})
        std::fill(std::begin(k->tally), std::end(k->tally), INT32_MAX);
    w.b->tally[5] = -7;
    TheGameController->gameScreen = new MapView;
    const ScreensRelease release;
    TemplateTables tables;
    ASSERT_EQ(tables.SaveGame(1), 1);
    ASSERT_EQ(tables.LoadGame(1), 1) << tables.unreadFile;
    const auto kingdoms = ListValues<Kingdom>(*CurrentStageSet()->kingdoms);
    ASSERT_GE(kingdoms.size(), 2u);
    Kingdom *a = kingdoms[0], *b = kingdoms[1];
    EXPECT_EQ(b->tally[5], 0);

    // Killed by b: a soldier, a gate piece and a structure of a; defeated: an officer, a famous one
    // and a special person of a; and a city of a destroyed.
    const int32_t side = b->nationIndex;
    for (const int kind : {3, 17, 14})
        w.battle.AddTroop(a, 12, 12, 1, kind)->Kill(side);
    Troop* famous = w.battle.AddTroop(a, 13, 13);
    famous->officer->Set(OfficerLayout::kFamous, 1);
    Troop* special = w.battle.AddTroop(a, 14, 14, 1, 3);
    special->officer->Set(OfficerLayout::kPersonNumber, 432);
    for (Troop* t : {w.battle.AddTroop(a, 15, 15), famous, special})
        NetCmdTroopDefeated(t, side, nullptr);
    ASSERT_GT(a->cities.GetCount(), 0);
    ListValues<City>(a->cities).front()->ApplyDestroy(1, 1, side);
    for (int i = 0; i < 10; ++i) {
        EXPECT_EQ(a->tally[i], INT32_MAX) << i;
        EXPECT_EQ(b->tally[i], i == 5 ? 0 : INT32_MAX) << i;
    }
}

namespace {

// The loaded troop whose officer carries the serial, or null.
Troop* LoadedTroop(uint32_t serial) {
    for (Kingdom* k : ListValues<Kingdom>(*CurrentStageSet()->kingdoms))
        for (Troop* t : ListValues<Troop>(k->fieldUnits))
            if (t->officer && t->officer->serial == serial) return t;
    return nullptr;
}

Troop* StandingTroop(battlefix::Battle& battle, Kingdom* k, int x, int y, int hp, int kind = 2) {
    Troop* t = battle.AddTroop(k, x, y, 1, kind);
    t->officer->Set(OfficerLayout::kHp, hp);
    t->officer->Set(OfficerLayout::kMaxHp, hp);
    // At the top level the hits it is credited with raise nothing.
    t->officer->Set(OfficerLayout::kLevel, OfficerRecord::kTopLevel);
    if (!OnCell(x, y, t)) TheBattleMap->AddObjectAt(x, y, uintptr_t(t));
    return t;
}

} // namespace

// A kingdom's score is what the blows of its battle add up to; a forged slot, or one without its
// sums, may hold it at the 32-bit limit. The next defender's blow and the next missile leave it
// there, while a score from play grows by each blow as before.
TEST(LoadGame, AScoreAtTheLimitInALoadedSlotStaysThereThroughTheNextDefenceAndMissile) {
    MainWorld w;
    w.a->score = INT32_MAX;
    w.b->score = 1000;
    TheGameController->gameScreen = new MapView;
    const ScreensRelease release;
    TemplateTables tables;
    ASSERT_EQ(tables.SaveGame(1), 1);
    ASSERT_EQ(tables.LoadGame(1), 1) << tables.unreadFile;
    const auto kingdoms = ListValues<Kingdom>(*CurrentStageSet()->kingdoms);
    ASSERT_GE(kingdoms.size(), 2u);
    Kingdom *a = kingdoms[0], *b = kingdoms[1];
    ASSERT_EQ(a->score, INT32_MAX);
    TheGameController->difficulty = 1;
    // The cells a missile looks at: the whole map (the test's bare map view scrolls nowhere).
    TheBattleMap->occupancyView = {0, 0, TheBattleMap->unitGridWidth, TheBattleMap->unitGridRows};

    for (Kingdom* k : {a, b}) {
        SCOPED_TRACE(k == a ? "at the limit" : "from play");
        Kingdom* foe = k == a ? b : a;
        // Its city attacked: the guard strikes back at the attacker.
        City* city = ListValues<City>(k->cities).front();
        Troop* guard = StandingTroop(w.battle, k, 8, 8, 100);
        guard->officer->Set(OfficerLayout::kAttack, 7);
        guard->garrison = 1;
        city->garrison[0] = guard;
        Troop* attacker = StandingTroop(w.battle, foe, 9, 8, 100);
        city->OnAttacked(attacker);
        const int32_t struck = 100 - attacker->OfficerValue(OfficerLayout::kHp);
        EXPECT_GT(struck, 0);
        // Its missile lands on a troop of the other side.
        Troop* victim = StandingTroop(w.battle, foe, 13, 10, 100);
        Missile shot(nullptr, 0, 8, 10, 13, 10, uint8_t(k->nationIndex), 0);
        shot.power = 12;
        shot.Hit();
        const int32_t hit = 100 - victim->OfficerValue(OfficerLayout::kHp);
        EXPECT_EQ(hit, 12);
        EXPECT_EQ(k->score, k == a ? INT32_MAX : 1000 + struck + hit);
        city->garrison[0] = nullptr;
    }
}

// An officer's values come to a few thousand in play; a forged slot may hold them at either 32-bit
// limit. Loaded, they are kept within what the game counts with, so that the troop's blow from a
// wall, a blow on it, its level-up and its skills are counted without overflow. An officer from
// play loads with every value as it was, those past the record's own ranges too (an item's loyalty
// over 100, a template's level 0, a convoy's gold as its strength).
TEST(LoadGame, OfficerValuesAtTheLimitInALoadedSlotAreKeptWithinWhatTheGameCountsWith) {
    MainWorld w;
    using L = OfficerLayout;
    constexpr uint32_t kCounted[] = {
        L::kLevel,   L::kTroopCapacity, L::kStrength,    L::kIntelligence, L::kPhysique,
        L::kCharm,   L::kAgility,       L::kLoyalty,     L::kHp,           L::kMp,
        L::kAttack,  L::kDefence,       L::kMagicAttack, L::kMagicDefence, L::kHitRate,
        L::kEvasion, L::kMaxHp,         L::kMaxMp,       L::kStrengthRest, L::kPhysiqueRest};
    std::vector<uint32_t> forged;
    for (const int32_t limit : {INT32_MAX, INT32_MIN}) {
        Troop* t = w.battle.AddTroop(w.a, 12, 12 + int(forged.size()));
        t->outgoingMark = 1;
        for (uint32_t offset : kCounted)
            t->officer->Set(offset, limit);
        t->officer->Set(L::kClass, 1);
        t->officer->TerrainTicks() = limit;
        // The damage it dealt: a count that play may take far, left as it is.
        t->officer->activity[0] = limit;
        forged.push_back(t->officer->serial);
    }
    Troop* played = w.battle.AddTroop(w.a, 14, 14);
    played->outgoingMark = 1;
    const std::vector<std::pair<uint32_t, int32_t>> fromPlay = {
        {L::kLevel, 0},      {L::kLoyalty, 103},        {L::kHp, 999999},      {L::kMaxHp, 999999},
        {L::kAttack, 41},    {L::kDefence, -3},         {L::kStrengthRest, 5}, {L::kPhysiqueRest, 9},
        {L::kStrength, 250}, {L::kExperience, 17044539}};
    for (const auto& [offset, value] : fromPlay)
        played->officer->Set(offset, value);
    std::vector<int32_t> playedValues;
    for (uint32_t offset : kCounted)
        playedValues.push_back(played->officer->Get(offset));
    playedValues.push_back(played->officer->Get(L::kExperience));
    const uint32_t playedSerial = played->officer->serial;
    TheGameController->gameScreen = new MapView;
    const ScreensRelease release;
    TemplateTables tables;
    ASSERT_EQ(tables.SaveGame(1), 1);
    ASSERT_EQ(tables.LoadGame(1), 1) << tables.unreadFile;

    Troop* loadedPlayed = LoadedTroop(playedSerial);
    ASSERT_NE(loadedPlayed, nullptr);
    std::vector<int32_t> loadedValues;
    for (uint32_t offset : kCounted)
        loadedValues.push_back(loadedPlayed->officer->Get(offset));
    loadedValues.push_back(loadedPlayed->officer->Get(L::kExperience));
    EXPECT_EQ(loadedValues, playedValues);
    const auto kingdoms = ListValues<Kingdom>(*CurrentStageSet()->kingdoms);
    Kingdom* foe = kingdoms[1];
    for (const uint32_t serial : forged) {
        Troop* t = LoadedTroop(serial);
        ASSERT_NE(t, nullptr);
        OfficerRecord& o = *t->officer;
        SCOPED_TRACE(o.Get(L::kAttack) > 0 ? "at the top" : "at the bottom");
        for (uint32_t offset : kCounted) {
            EXPECT_LE(o.Get(offset), 1 << 24) << offset;
            EXPECT_GE(o.Get(offset), -(1 << 24)) << offset;
        }
        EXPECT_GE(o.Get(L::kStrengthRest), 0);
        EXPECT_LE(o.Get(L::kPhysiqueRest), 9);
        // On healing ground with the terrain tick counter it was saved with: the tick is due at once
        // from the top, one more from the bottom.
        const int32_t ticks = o.TerrainTicks();
        TheBattleMap->CellAt(t->cellX, 2 * t->cellY)->layerTile = 0x37B0;
        o.TerrainStatus() = 4;
        o.Set(L::kHp, 10);
        o.Set(L::kMaxHp, 100);
        TheBattleMap->ApplyTerrainEffect(t);
        EXPECT_EQ(o.TerrainTicks(), ticks == INT32_MAX ? 0 : INT32_MIN + 1);
        TheBattleMap->CellAt(t->cellX, 2 * t->cellY)->layerTile = MapCell::kNoTile;
        // Its blow from a wall, and as a siege engine on a structure under a siege multiplier of
        // 200; a blow on it.
        t->rangeEnd = 5;
        TheBattleMap->CellAt(t->cellX, 2 * t->cellY)->obstacle = 255;
        Troop* victim = StandingTroop(w.battle, foe, 16, 16, 100);
        const int32_t dealt = o.activity[0];
        victim->ReceiveAttack(t);
        EXPECT_LT(victim->OfficerValue(L::kHp), 100);
        EXPECT_EQ(o.activity[0], dealt == INT32_MAX ? INT32_MAX : dealt + 100 - victim->OfficerValue(L::kHp));
        w.battle.Type(108);
        t->currentType = 108;
        const int32_t siege = GameParams().catapultBonus;
        GameParams().catapultBonus = 200;
        Troop* structure = StandingTroop(w.battle, foe, 18, 16, 100, 14);
        structure->ReceiveAttack(t);
        const Missile shot(t, 0, t->cellX, t->cellY, 18, 16, uint8_t(t->owner), 0);
        GameParams().catapultBonus = siege;
        EXPECT_LT(structure->OfficerValue(L::kHp), 100);
        EXPECT_EQ(shot.power, int16_t(int64_t{o.Get(L::kAttack)} * 200 * 3 / 2));
        Troop* striker = StandingTroop(w.battle, foe, 17, 16, 100);
        striker->officer->Set(L::kAttack, 30);
        o.Set(L::kHp, 50);
        t->ReceiveAttack(striker);
        EXPECT_LT(o.Get(L::kHp), 50);
        // A skill that raises its attack by 200 %.
        uint8_t skill[196] = {};
        for (const auto& [column, value] : {std::pair{SkillStatus::kAddedState, 6},
                                            {SkillStatus::kDuration, 5},
                                            {SkillStatus::kAttackPct, 200}})
            std::memcpy(skill + column, &value, 4);
        const int32_t attack = o.Get(L::kAttack);
        t->ApplySkillStatus(skill);
        EXPECT_EQ(o.Get(L::kAttack) - attack, t->statusEffects[5].delta[0]);
        // Its level-up.
        o.Set(L::kAttribute, 1);
        o.LevelUp(0, 30000, 24681);
        EXPECT_EQ(o.Get(L::kHp), o.Get(L::kMaxHp));
    }
}
