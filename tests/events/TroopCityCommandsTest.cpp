/*
 * Tests the script commands that remove, kill and transfer generals, create garrison and ambush
 * generals, clear an area, and transfer or destroy cities. Each test builds a fresh ScriptWorld,
 * places troops with Field or InCity, and runs one command through Run as a code followed by its
 * arguments. It then checks the troops, the kingdoms' lists, the map cells, the pass records and
 * the battle map's carry list. Hold selects a troop, puts it in hot-key group 2 and caches it, so
 * that a test can confirm the command clears each of those references.
 */
#include "ScriptFixture.h"

#include "stagefiles/PassRecordFile.h"
#include "troops/CastleGate.h"
#include "world/RandomMapTables.h"

#include <gtest/gtest.h>

using namespace scripttest;
using L = OfficerLayout;

namespace {

// Command codes, each given as the first value of a Run argument list.
constexpr int32_t kTransfer = 5, kRemove = 9, kRemoveRebels = 13, kTransferRebels = 14, kClearArea = 15,
                  kAddGarrison = 16, kDestroy = 17, kTransferCity = 18, kAddAmbush = 26, kKill = 27;

// A lookup by object id that returns 0 counts as absent.
bool Holds(LinkList& list, const void* p) {
    return list.Find(Id(p)) != 0;
}

// Returns 0 both for a person with no pass record and for one recorded at level 0. Tests that need
// to tell these apart call PassRecords().Find directly.
int32_t PassLevel(int32_t person) {
    const uint8_t* entry = PassRecords().Find(person);
    if (!entry) return 0;
    int32_t level = 0;
    // The record is raw bytes, so the level is copied out with memcpy rather than read through a
    // cast int32_t pointer, which could be misaligned.
    std::memcpy(&level, entry + L::kLevel, 4);
    return level;
}

// Selects the troop, puts it into hot-key group 2 and caches it in the manager.
void Hold(ScriptWorld& w, Troop* t, bool cached = true) {
    GameController* c = TheGameController;
    t->selected = 1;
    c->selection->Add(Id(t));
    // The group list is created only once, so a second Hold in the same world adds to the existing
    // group 2.
    if (!c->groups[2]) c->groups[2] = new LinkList;
    c->groups[2]->Add(Id(t));
    t->hotKeyGroup = 2;
    c->currentGroup = 2;
    // Passing false leaves the manager's cache alone, for a troop the test does not place on the
    // field.
    if (cached) w.manager.troopCache[0] = t;
}

} // namespace

TEST(TroopCityCommandsTest, RemovedGeneralsLeaveTheMapAndKeepTheirProgress) {
    ScriptWorld w;
    Troop* named = w.Field(w.player, 42, 10, 10);
    Troop* follower = w.Field(w.player, 0, 11, 10, 3);
    named->followers->Add(Id(follower));
    follower->leader = named;
    Hold(w, named);
    Troop* enemy = w.Field(w.other, 43, 14, 10);

    // Persons 42 and 43 are removed in one call. The follower of 42 goes with it even though it is
    // not named.
    w.Run({kRemove, 42, 43, {77}});
    EXPECT_EQ(named->outOfPlay, 1);
    EXPECT_EQ(follower->outOfPlay, 1) << "its followers leave with it";
    EXPECT_EQ(enemy->outOfPlay, 1);
    EXPECT_TRUE(Holds(w.player->fieldUnits, named)) << "withdrawn troops stay in their lists";
    EXPECT_EQ(TheBattleMap->FirstObjectAt(10, 10), 0u);
    EXPECT_EQ(TheBattleMap->FirstObjectAt(11, 10), 0u);
    EXPECT_EQ(named->selected, 0);
    EXPECT_EQ(TheGameController->selection->GetCount(), 0);
    EXPECT_EQ(TheGameController->currentGroup, -1) << "the emptied hot-key group is cleared";
    EXPECT_EQ(PassLevel(42), 5) << "the player's named general keeps his level";
    EXPECT_EQ(PassRecords().Find(43), nullptr) << "only the player's generals pass on";
    ASSERT_NE(TheBattleMap->carryList.Find(43), nullptr) << "every named general is carried";
    EXPECT_EQ(TheBattleMap->carryList.Find(43)->Get(L::kLevel), 5);

    // Removed twice: the second call finds nothing to do, the carry list keeps one entry.
    w.Run({kRemove, 43});
    // The first run made one entry for each of 42 and 43. Removing 43 again adds none, so the
    // count stays at 2.
    EXPECT_EQ(TheBattleMap->carryList.records.GetCount(), 2);
}

// A general in his transformed form is carried on as himself: the form ends, as its skill effect
// ends it, with the troop halted where it stands.
TEST(TroopCityCommandsTest, ATransformedGeneralPassedOnTurnsBackHalted) {
    ScriptWorld w;
    Troop* t = w.Field(w.player, 42, 10, 10);
    // Sets a status bit, a moving state, a goal and a target, so that RecordPassOfficer can be
    // seen resetting each of them.
    t->statusBits |= 0x40000;
    t->state = 2;
    t->goalX = 20;
    t->goalY = 30;
    t->targetTroop = w.Field(w.other, 43, 14, 10);
    RecordPassOfficer(t);
    EXPECT_EQ(t->statusBits & 0x40000u, 0u);
    EXPECT_EQ(t->state, 10);
    // The goal falls back to the troop's own cell (10, 10), which halts it where it stands.
    EXPECT_EQ(t->goalX, 10);
    EXPECT_EQ(t->goalY, 10);
    EXPECT_EQ(t->targetTroop, nullptr);
    EXPECT_EQ(PassLevel(42), 5);
}

TEST(TroopCityCommandsTest, KilledGeneralsFallWithLevelMinusOne) {
    ScriptWorld w;
    Troop* named = w.Field(w.player, 42, 10, 10);
    City* c = w.AddCity(w.other, 4);
    Troop* guard = w.InCity(c, w.other, 50);
    Hold(w, guard);
    guard->targetTroop = named;
    named->targetTroop = guard;

    // A killed general of the player is recorded at level -1 in both the pass record and the carry
    // list.
    w.Run({kKill, 42});
    EXPECT_EQ(named->outOfPlay, 1);
    EXPECT_EQ(PassLevel(42), -1);
    EXPECT_EQ(TheBattleMap->carryList.Find(42)->Get(L::kLevel), -1);

    // A garrison general is deleted rather than withdrawn. The checks that follow cover every
    // place that pointed at it: the enemy's target, the manager cache, the selection and hot-key
    // group 2.
    w.Run({kKill, 50});
    EXPECT_EQ(c->units.GetCount(), 0) << "a garrison general is deleted";
    EXPECT_EQ(named->targetTroop, nullptr) << "nothing points at the deleted troop";
    EXPECT_EQ(w.manager.troopCache[0], nullptr);
    EXPECT_EQ(TheGameController->selection->GetCount(), 0);
    EXPECT_EQ(TheGameController->groups[2]->GetCount(), 0);
    ASSERT_NE(TheBattleMap->carryList.Find(50), nullptr);
    EXPECT_EQ(TheBattleMap->carryList.Find(50)->Get(L::kLevel), 5) << "an enemy's level is not marked";
}

TEST(TroopCityCommandsTest, StationedGeneralsAreRemovedFromTheirPost) {
    ScriptWorld w;
    City* c = w.AddCity(w.player, 4);
    SubCastle* post = w.world.AddSubCastle(c, 4);
    // The troop is built directly, so it sits only in the sub-castle's list and not on the map.
    auto* t = new Troop(1, 10, 0, 0, int8_t(w.player->nationIndex), 0, 100, w.Officer(w.player, 60));
    post->units.Add(Id(t));
    Hold(w, t, false);
    c->currentUnit = t;
    // No troop belongs to person 61, so the post keeps its unit.
    w.Run({kRemove, 61});
    EXPECT_EQ(post->units.GetCount(), 1) << "a person in no list: nothing removed";
    w.Run({kRemove, 60});
    EXPECT_EQ(post->units.GetCount(), 0);
    EXPECT_EQ(c->currentUnit, nullptr);
    EXPECT_EQ(PassLevel(60), 5);
    EXPECT_EQ(TheGameController->selection->GetCount(), 0);
}

TEST(TroopCityCommandsTest, RebelsLeaveTheFieldAndTheirGarrisons) {
    ScriptWorld w;
    Troop* field = w.Field(w.other, 70, 10, 10);
    // Generals 70 and 72 join rebel group 9. General 71 stays loyal, and 73 only follows the rebel
    // 72.
    field->officer->Set(L::kRebel, 9);
    Troop* loyal = w.Field(w.other, 71, 12, 10);
    City* c = w.AddCity(w.other, 4);
    Troop* garrison = w.InCity(c, w.other, 72);
    garrison->officer->Set(L::kRebel, 9);
    Troop* escort = w.InCity(c, w.other, 73);
    garrison->followers->Add(Id(escort));
    escort->leader = garrison;
    Hold(w, escort);
    // The loyal troop targets the escort, so the test can show that a pointer into a deleted
    // follower is cleared.
    loyal->targetTroop = escort;

    // Rebels on the field are withdrawn, while rebels in a garrison are deleted from the city
    // together with their followers.
    w.Run({kRemoveRebels, 9});
    EXPECT_EQ(field->outOfPlay, 1);
    EXPECT_EQ(loyal->outOfPlay, 0);
    EXPECT_EQ(c->units.GetCount(), 0) << "the rebel and its follower are deleted";
    EXPECT_EQ(loyal->targetTroop, nullptr);
    EXPECT_EQ(TheGameController->selection->GetCount(), 0);
}

TEST(TroopCityCommandsTest, ClearingAnAreaWithdrawsTheFirstTroopOfEachCell) {
    // Each row gives a kingdom filter and two persons to spare. One is passed as the fifth area
    // value, the other as the last argument. Row {2, 44, 0} spares 44, so only 43 is withdrawn.
    // Row {2, 0, 43} spares 43, so only 44 is withdrawn.
    struct Case {
        int32_t kingdom; // 0 everyone, 1 the player's, 2 the other
        int32_t spare5, spareWhat;
        std::vector<int32_t> withdrawn; // persons
    } cases[] = {
        {0, 0, 0, {42, 43, 44}}, {2, 0, 0, {43, 44}}, {2, 44, 0, {43}}, {2, 0, 43, {44}}, {1, 42, 0, {}},
    };
    for (const Case& c : cases) {
        ScriptWorld w;
        Troop* troops[] = {w.Field(w.player, 42, 10, 10), w.Field(w.other, 43, 11, 11),
                           w.Field(w.other, 44, 12, 12)};
        Troop* outside = w.Field(w.other, 45, 13, 12);
        Troop* below = w.Field(w.other, 46, 10, 13);
        // 0 is passed through unchanged to mean every kingdom; otherwise the row picks a kingdom's
        // nationIndex.
        const int32_t kingdom = c.kingdom == 0 ? 0 : (c.kingdom == 1 ? w.player : w.other)->nationIndex;
        // With the area values 10, 20, 13 and 26, the expectations show that columns and rows 10
        // to 12 are cleared, while column 13 and row 13 are left alone.
        w.Run({kClearArea, kingdom, 0, {10, 20, 13, 26, c.spare5}, c.spareWhat});
        for (Troop* t : troops) {
            const bool expected = std::find(c.withdrawn.begin(), c.withdrawn.end(),
                                            t->officer->Get(L::kPersonNumber)) != c.withdrawn.end();
            EXPECT_EQ(t->outOfPlay, expected ? 1 : 0)
                << c.kingdom << " " << t->officer->Get(L::kPersonNumber);
        }
        EXPECT_EQ(outside->outOfPlay, 0) << "column 13 is past the right edge";
        EXPECT_EQ(below->outOfPlay, 0) << "row 13 is past the bottom edge";
    }
}

TEST(TroopCityCommandsTest, ClearingAnAreaTouchesOnlyFieldTroopsOfAnExistingKingdom) {
    ScriptWorld w;
    Troop* t = w.Field(w.other, 43, 11, 11);
    // Kingdom 99 does not exist, so nothing is withdrawn even though the area covers every cell.
    w.Run({kClearArea, 99, 0, {0, 0, 40, 40}});
    EXPECT_EQ(t->outOfPlay, 0) << "no such kingdom";

    // A cell whose first object is no field troop (a city's unit here) is left alone.
    City* c = w.AddCity(w.other, 4);
    Troop* inCity = w.InCity(c, w.other, 44);
    // The city's unit is put into the cell before t, so that it becomes the cell's first object.
    // The assertion that follows checks this order.
    TheBattleMap->RemoveObjectAt(11, 11, Id(t));
    TheBattleMap->AddObjectAt(11, 11, Id(inCity));
    TheBattleMap->AddObjectAt(11, 11, Id(t));
    ASSERT_EQ(TheBattleMap->FirstObjectAt(11, 11), Id(inCity));
    w.Run({kClearArea, 0, 0, {0, 0, 40, 40}});
    EXPECT_EQ(inCity->outOfPlay, 0);
    EXPECT_EQ(t->outOfPlay, 0) << "only the first object of a cell";
    // Takes the city's unit back off the cell, leaving only t there.
    TheBattleMap->RemoveObjectAt(11, 11, Id(inCity));
}

TEST(TroopCityCommandsTest, TransferredGeneralsJoinTheTargetKingdom) {
    ScriptWorld w;
    // Integer slots 56, 60 and 64 on the target kingdom set the alert, pursue and retreat values
    // its new troops take.
    w.other->SetInt(56, 7);  // "武將警戒"
    w.other->SetInt(60, 3);  // "武將追捕"
    w.other->SetInt(64, 40); // "武將撤退"
    Troop* leader = w.Field(w.player, 42, 10, 10);
    Troop* follower = w.Field(w.player, 0, 11, 10, 3);
    follower->leader = leader;
    // A second troop of person 42, marked as an ambusher, stays with the player while the others
    // move.
    Troop* ambusher = w.Field(w.player, 42, 12, 10);
    ambusher->officer->Set(L::kAmbush, 5);
    // Policy 4 is reset to 0 by the transfer.
    leader->officer->Set(L::kPolicy, 4);

    w.Run({kTransfer, 42, w.other->nationIndex});
    for (Troop* t : {leader, follower}) {
        EXPECT_TRUE(Holds(w.other->fieldUnits, t));
        EXPECT_FALSE(Holds(w.player->fieldUnits, t));
        EXPECT_EQ(t->owner, w.other->nationIndex);
        EXPECT_EQ(t->officer->ownerSide, w.other->nationIndex);
        EXPECT_EQ(t->order->alert, 7);
        EXPECT_EQ(t->order->pursue, 3);
        EXPECT_EQ(t->officer->Get(L::kRetreat), 40);
        EXPECT_EQ(t->state, 10) << "halted";
    }
    EXPECT_EQ(leader->officer->Get(L::kPolicy), 0);
    EXPECT_TRUE(Holds(w.player->fieldUnits, ambusher)) << "an ambusher stays";

    // Back to the player by default: the pass record comes back with the general.
    uint8_t* entry = PassRecords().Entry(42);
    std::memcpy(entry, leader->officer->block, L::kSize);
    const int32_t level = 14;
    std::memcpy(entry + L::kLevel, &level, 4);
    w.Template(42);
    leader->order->orderState = 6;
    // The player's slot 56 is set to 2, which selects index 2 of both region tables. The general
    // therefore gets alert 11 and pursue 12.
    w.player->SetInt(56, 2);
    GameParams().ConstAlarmRegion[2] = 11;
    GameParams().ConstPursueRegion[2] = 12;
    w.Run({kTransfer, 42, 0});
    EXPECT_EQ(leader->order->alert, 11) << "the movement tables at the kingdom's setting";
    EXPECT_EQ(leader->order->pursue, 12);
    EXPECT_TRUE(Holds(w.player->fieldUnits, leader));
    EXPECT_EQ(leader->officer->ownerSide, 0) << "the officer takes the script's id: 0";
    EXPECT_EQ(leader->officer->Get(L::kLevel), 14);
    EXPECT_EQ(leader->order->orderState, 0);
}

// Handed to the player's kingdom by default, the troop takes the player's side and its officer
// the script's id 0, wherever the player's side lies.
TEST(TroopCityCommandsTest, GeneralsHandedToThePlayerByDefaultKeepOfficerOwnerZero) {
    ScriptWorld w;
    // The player's side becomes w.other, so a transfer to 0 moves the troop there while its
    // officer keeps owner 0.
    w.world.SetPlayer(w.other);
    Troop* t = w.Field(w.player, 42, 10, 10);
    w.Run({kTransfer, 42, 0});
    EXPECT_TRUE(Holds(w.other->fieldUnits, t));
    EXPECT_EQ(t->owner, w.other->nationIndex);
    EXPECT_EQ(t->officer->ownerSide, 0);
}

TEST(TroopCityCommandsTest, RebelsGoOverOnlyToAnExistingKingdom) {
    ScriptWorld w;
    Troop* rebel = w.Field(w.player, 42, 10, 10);
    rebel->officer->Set(L::kRebel, 3);
    Troop* dead = w.Field(w.player, 43, 11, 10);
    dead->officer->Set(L::kRebel, 3);
    // State 13, which the test treats as dead, keeps this rebel from going over.
    dead->state = 13;
    // Kingdom 99 does not exist, so the rebel stays with the player.
    w.Run({kTransferRebels, 3, 99});
    EXPECT_TRUE(Holds(w.player->fieldUnits, rebel));
    w.Run({kTransferRebels, 3, w.other->nationIndex});
    EXPECT_TRUE(Holds(w.other->fieldUnits, rebel));
    EXPECT_TRUE(Holds(w.player->fieldUnits, dead)) << "the dead stay";
}

TEST(TroopCityCommandsTest, NewGarrisonAndAmbushGeneralsFromTemplates) {
    ScriptWorld w;
    w.Template(80, 3);
    // The template for 81 is given -2, below level 1, so adding 81 creates no troop.
    w.Template(81, -2);
    City* first = w.AddCity(w.other, 4);
    // The second city receives nothing: the new garrison goes into the kingdom's first city, city
    // 4.
    w.AddCity(w.other, 5);

    w.Run({kAddGarrison, 80, w.other->nationIndex});
    ASSERT_EQ(first->units.GetCount(), 1);
    auto* t = reinterpret_cast<Troop*>(first->units.First());
    EXPECT_EQ(t->officer->Get(L::kPersonNumber), 80);
    EXPECT_EQ(t->officer->ownerSide, w.other->nationIndex);
    EXPECT_EQ(t->owner, w.other->nationIndex);
    EXPECT_EQ(t->garrison, 1);
    EXPECT_EQ(t->officer->reference, -1);

    w.Run({kAddGarrison, 81, w.other->nationIndex});
    EXPECT_EQ(first->units.GetCount(), 2) << "a template below level 1 grows nothing";
    w.Run({kAddGarrison, 82, w.other->nationIndex});
    // The player's kingdom holds no city, and 99 is no kingdom, so neither call adds a troop.
    w.Run({kAddGarrison, 80, w.player->nationIndex});
    w.Run({kAddGarrison, 80, 99});
    EXPECT_EQ(first->units.GetCount(), 2) << "no template, no city or no kingdom: nothing";

    const int before = w.player->fieldUnits.GetCount();
    // The ambusher joins the first kingdom of kind 0, which is the player's here. It carries
    // ambush value 888 and stands in column 0.
    w.Run({kAddAmbush, 80});
    ASSERT_EQ(w.player->fieldUnits.GetCount(), before + 1) << "the first kingdom of kind 0";
    auto* a = reinterpret_cast<Troop*>(w.player->fieldUnits.Last());
    EXPECT_EQ(a->officer->Get(L::kAmbush), 888);
    EXPECT_EQ(a->cellX, 0);
    w.Run({kAddAmbush, 82});
    // Person 82 has no template, so no ambusher is added.
    EXPECT_EQ(w.player->fieldUnits.GetCount(), before + 1);
}

// A city handed to the player lights the diamond of its kind's sight marker: 2h + 1 across for the
// kind's height h, from 2h - footprint / 2 rows above the city to as far below.
TEST(TroopCityCommandsTest, ACityHandedToThePlayerLightsItsKindsSightDiamond) {
    struct Case {
        int32_t kind, top, bottom;
    } cases[] = {{8, 32, 96}, {2, 27, 103}, {1, 21, 109}};
    for (const Case& k : cases) {
        ScriptWorld w;
        City* c = w.AddCity(w.other, 4, 30, 62);
        c->SetInt(CityLayout::kKind, k.kind);
        w.Run({kTransferCity, 4, w.player->nationIndex});
        // A row counts as lit when any of its cells has been seen twice or more.
        auto lit = [](int y) {
            for (int x = 0; x < ScriptWorld::kWidth; ++x)
                if (TheBattleMap->CellAt(x, y)->sightCount >= 2) return true;
            return false;
        };
        EXPECT_FALSE(lit(k.top - 1)) << k.kind;
        EXPECT_GE(TheBattleMap->CellAt(30, k.top)->sightCount, 2) << k.kind;
        EXPECT_TRUE(lit(k.bottom)) << k.kind;
        EXPECT_FALSE(lit(k.bottom + 1)) << k.kind;
    }
}

TEST(TroopCityCommandsTest, TransferredAndDestroyedCitiesLeaveNoReferenceBehind) {
    ScriptWorld w;
    City* c = w.AddCity(w.other, 4, 20, 60);
    c->SetInt(CityLayout::kGold, 500);
    Troop* inside = w.InCity(c, w.other, 90);
    auto* attached = new Troop(1, 10, 0, 0, int8_t(w.other->nationIndex), 0, 100, w.Officer(w.other, 91, 3));
    c->garrison[0] = attached;
    w.other->fieldUnits.Add(Id(attached));
    // Owner marks are the nationIndex plus 100, so the cells' marks can be seen changing with the
    // city's owner.
    const uint8_t oldMark = uint8_t(w.other->nationIndex + 100);
    const uint8_t newMark = uint8_t(w.player->nationIndex + 100);
    for (int x = 18; x <= 22; ++x)
        TheBattleMap->CellAt(x, 62)->ownerMark = oldMark;
    // A gate of the city's area, and one elsewhere that stays.
    auto* gate = new CastleGate(20, 31, 0, w.other->nationIndex, 1, 20, 60);
    auto* away = new CastleGate(5, 5, 0, w.other->nationIndex, 1, 5, 10);
    TheBattleMap->CellAt(20, 62)->cityId = 4;
    w.other->gates.Add(Id(gate));
    w.other->gates.Add(Id(away));
    ASSERT_EQ(c->markedCity, 0);

    // The city already belongs to w.other, so transferring it there changes nothing.
    w.Run({kTransferCity, 4, w.other->nationIndex});
    EXPECT_TRUE(Holds(w.other->cities, c)) << "already the target's: nothing";
    w.Run({kTransferCity, 4, w.player->nationIndex});
    EXPECT_TRUE(Holds(w.player->cities, c));
    EXPECT_FALSE(Holds(w.other->cities, c));
    EXPECT_EQ(c->ownerSide, w.player->nationIndex);
    EXPECT_EQ(inside->owner, w.player->nationIndex);
    EXPECT_EQ(inside->officer->ownerSide, w.player->nationIndex);
    EXPECT_EQ(TheBattleMap->CellAt(18, 62)->ownerMark, newMark);
    // The city's 500 gold moves between the totals: +500 to the player and -500 to the other
    // kingdom.
    EXPECT_EQ(w.player->goldTotal, 500);
    EXPECT_EQ(w.other->goldTotal, -500);
    EXPECT_TRUE(Holds(w.player->fieldUnits, attached));
    EXPECT_FALSE(Holds(w.other->fieldUnits, attached)) << "moved, not copied";
    EXPECT_GE(TheBattleMap->CellAt(20, 60)->sightCount, 2) << "the player sees the city";
    EXPECT_EQ(c->markedCity, 1) << "and it is shown to him";
    EXPECT_TRUE(Holds(w.player->gates, gate));
    EXPECT_FALSE(Holds(w.other->gates, gate));
    EXPECT_EQ(gate->ownerSide, w.player->nationIndex);
    EXPECT_TRUE(Holds(w.other->gates, away));
    TheGameController->gameScreen->currentCity = c;
    TheGameController->selectedCity = c;
    // The city's mark on the minimap, in a colour nothing else uses.
    w.view->mapWidth = ScriptWorld::kWidth;
    w.view->mapHeight = ScriptWorld::kRows;
    constexpr uint16_t kMark = 0x1234;
    auto marked = [] {
        int n = 0;
        // Counts pixels across every minimap image, reading each pixel as a little-endian 16-bit
        // value, over 160 × 120 pixels per image.
        for (const uint8_t* image : TheGameController->minimapImages)
            for (int p = 0; p < 160 * 120; ++p)
                n += (image[2 * p] | image[2 * p + 1] << 8) == kMark;
        return n;
    };
    w.view->PlotObjectOnMinimap(c, kMark);
    ASSERT_GT(marked(), 0);

    // Destroying city 4 must clear the minimap mark, the selections, the attached garrison troop,
    // the current screen city and the city's overlay tile.
    w.Run({kDestroy, 0, 0, {4}});
    EXPECT_EQ(marked(), 0) << "taken off the minimap";
    EXPECT_EQ(TheGameController->selectedCity, nullptr);
    EXPECT_FALSE(Holds(w.player->cities, c));
    EXPECT_EQ(c->garrison[0], nullptr);
    EXPECT_FALSE(Holds(w.player->fieldUnits, attached)) << "the deleted object left the field list";
    EXPECT_EQ(TheGameController->gameScreen->currentCity, nullptr);
    EXPECT_EQ(TheBattleMap->CellAt(20, 60)->overlayTile, MapCell::kNoTile);
    // The destroyed city can still be looked up by its number; it now sits among the unowned
    // cities.
    EXPECT_EQ(w.manager.FindCity(4), c) << "still found, among the unowned cities";
    // Destroying city 4 a second time finds nothing left to delete.
    w.Run({kDestroy, 0, 0, {4}}); // again: nothing left to delete
}
