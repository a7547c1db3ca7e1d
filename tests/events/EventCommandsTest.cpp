/*
 * Runs event commands through ScriptWorld::Run and checks what each one leaves in the stage, the
 * troops and their generals, the kingdoms, the cities and the battle map. Each test places troops
 * with Field, InCity or AddCity, then runs one or more StepSetup records and reads the results
 * back through the officer layout. The brace order of a StepSetup is code, general, target,
 * parameters, what. Cases in a loop that share one ScriptWorld see each other's results, so their
 * expected values follow the earlier runs. Tests that change shared tables or counters reset them
 * before returning.
 */
#include "ScriptFixture.h"

#include "Program/ScreenSettings.h"
#include "records/RecordTables.h"
#include "support/RouteNodes.h"
#include "troops/TroopEquipmentTables.h"
#include "world/FootprintPattern.h"
#include "world/MapObject.h"
#include "world/RouteGraph.h"

#include <array>
#include <cstring>

#include <gtest/gtest.h>

using namespace scripttest;
using L = OfficerLayout;

namespace {

// Step codes of the commands these tests run. The stage-ending codes 4, 7, 25, 47 and 48 are
// written as literals in their cases.
constexpr int32_t kRevealAmbush = 1, kPlayArea = 3, kAdjust = 6, kTimer = 11, kGive = 19, kRelation = 20,
                  kDisable = 21, kTally = 23, kDoor = 24, kStrip = 28, kConfiscate = 29;

// Reads belt slot `slot` of the troop's general. Slots are consecutive 32-bit words from kCarried,
// so slot 2 is the word at kCarried + 8. The give test fills slots 0 to 3.
int32_t Belt(const Troop* t, int slot) {
    return t->officer->Get(L::kCarried + 4u * uint32_t(slot));
}
// Reads equipment slot `slot` the same way, counting from kWeapon. The tests use slots 0 to 9, and
// the strip test treats 6 and up as carried items.
int32_t Slot(const Troop* t, int slot) {
    return t->officer->Get(L::kWeapon + 4u * uint32_t(slot));
}
// Writes the same word Slot reads and applies no item bonus; a test that wants the bonus calls
// ApplyItemBonus itself.
void SetSlot(Troop* t, int slot, int32_t item) {
    t->officer->Set(L::kWeapon + 4u * uint32_t(slot), item);
}

} // namespace

// In single play, codes 4, 7 and 25 end the stage with results 2, 1 and 3 and raise both the
// battle-ended and running flags. In network play the same codes leave the result at 0 and both
// flags down.
TEST(EventCommandsTest, StageResultsEndTheStageInSinglePlayOnly) {
    struct Case {
        int32_t code;
        bool networked;
        int32_t result;
    } cases[] = {{4, false, 2}, {7, false, 1}, {25, false, 3}, {4, true, 0}, {7, true, 0}, {25, true, 0}};
    for (const Case& c : cases) {
        ScriptWorld w;
        if (c.networked) w.world.Network(true, 0);
        // Cleared first, so a 1 afterwards can only come from the command.
        TheGameController->running = 0;
        w.Run(StepSetup{c.code});
        EXPECT_EQ(w.world.stage->result, c.result) << c.code;
        EXPECT_EQ(TheScreenSettings->battleEnded, c.networked ? 0 : 1) << c.code;
        EXPECT_EQ(TheGameController->running, c.networked ? 0 : 1) << c.code;
    }
}

// The two kingdoms sit in alliance groups 1 and 2. On the host, code 47 gives result 5 and code 48
// gives result 4, and the other kingdom's teamResult becomes 1 only after 48. On a client, 47
// leaves the result at 0 but still ends the script.
TEST(EventCommandsTest, TeamWinsEndTheStageOnTheHostAndTheScriptEverywhere) {
    struct Case {
        bool host;
        int32_t code;
        int32_t result;
    } cases[] = {{true, 47, 5}, {true, 48, 4}, {false, 47, 0}};
    for (const Case& c : cases) {
        ScriptWorld w;
        w.player->SetAllianceGroup(1);
        w.other->SetAllianceGroup(2);
        w.world.Network(c.host, 2);
        // The calls the script made: the command ends it, the timer step after it never runs.
        EXPECT_EQ(w.Run({{c.code}, {kTimer, 4}}), 0);
        // A timer target of 0 shows the kTimer step with 4 never ran.
        EXPECT_EQ(w.world.stage->timerTarget, 0);
        EXPECT_EQ(w.world.stage->result, c.result) << c.code;
        if (c.host) EXPECT_EQ(w.other->teamResult, c.code == 48 ? 1 : 0);
    }
}

// Each timer run resets the counter to 0 and sets the target from the general, the target field
// and the first parameter. Worked: {3, 0, 9} gives 9, {3, 5, 0} gives 5, {4, 0, 0} gives 4, and
// all zeros give 0. The tally takes its target from the first parameter and keeps the old target
// when that parameter is 0.
TEST(EventCommandsTest, TimerTakesTheLastNonZeroValueAndTallyKeepsAZeroTarget) {
    struct Case {
        int32_t general, param1, target;
        int32_t expected;
    } cases[] = {{3, 0, 9, 9}, {3, 5, 0, 5}, {4, 0, 0, 4}, {0, 0, 0, 0}};
    ScriptWorld w;
    for (const Case& c : cases) {
        // Set to 17 before each case, so a 0 afterwards shows every run resets it, even when the
        // target ends up 0.
        w.world.stage->timerCounter = 17;
        w.Run({kTimer, c.general, c.target, {c.param1}});
        EXPECT_EQ(w.world.stage->timerTarget, c.expected);
        EXPECT_EQ(w.world.stage->timerCounter, 0);
    }
    w.world.stage->tallyCounter = 5;
    w.Run({kTally, 0, 0, {12}});
    EXPECT_EQ(w.world.stage->tallyTarget, 12);
    w.world.stage->tallyCounter = 5;
    // All fields are zero: the target of 12 from the run before stays, yet the counter of 5 is
    // still cleared.
    w.Run(StepSetup{kTally});
    EXPECT_EQ(w.world.stage->tallyTarget, 12) << "0 leaves the target";
    EXPECT_EQ(w.world.stage->tallyCounter, 0);
}

TEST(EventCommandsTest, AdjustAndDisableGeneral) {
    ScriptWorld w;
    Troop* t = w.Field(w.player, 42, 10, 10);
    OfficerRecord& o = *t->officer;
    o.Set(L::kMaxHp, 120);
    o.Set(L::kStrength, 50);
    o.StatusWord() = 1;
    o.Set(L::kPolicy, 3);
    t->state = 13;
    t->flags = 0x46;
    // The five parameters add to experience, hit points, magic points, strength and intelligence.
    // Worked: hit points go from Officer's default 100 to 170, past the maximum of 120; strength
    // goes from 50 to -10. The same run clears the troop's state and flags, the status word and
    // the policy.
    w.Run({kAdjust, 42, 0, {30, 70, 4, -60, 2}});
    EXPECT_EQ(o.bonusExperience, 30);
    EXPECT_EQ(o.Get(L::kHp), 170) << "no cap at the maximum";
    EXPECT_EQ(o.Get(L::kMp), 4);
    EXPECT_EQ(o.Get(L::kStrength), -10) << "no floor either";
    EXPECT_EQ(o.Get(L::kIntelligence), 2);
    EXPECT_EQ(t->state, 0);
    EXPECT_EQ(t->flags, 0u);
    EXPECT_EQ(o.StatusWord(), 0);
    EXPECT_EQ(o.Get(L::kPolicy), 0);

    // Disabling sets the policy to the player's nation index and zeroes troop capacity and hit
    // points. It also sets the 0x46 flag bits and sets the status word back to 1.
    w.Run({kDisable, 42});
    EXPECT_EQ(o.Get(L::kPolicy), w.player->nationIndex);
    EXPECT_EQ(o.Get(L::kTroopCapacity), 0);
    EXPECT_EQ(o.Get(L::kHp), 0);
    EXPECT_EQ(t->flags & 0x46u, 0x46u);
    EXPECT_EQ(o.StatusWord(), 1);
    // No troop of general 77 exists; neither run is checked beyond finishing.
    w.Run({kDisable, 77});
    w.Run({kAdjust, 77, 0, {1, 1, 1, 1, 1}}); // nobody: nothing
}

// A script's amounts are 32-bit words of the stage's event file, and a general from a save carries
// its values up to the bound its loading keeps them in and its bonus experience up to the 32-bit
// limit: an adjustment stops at the bound (the experience at the limit), and the level-up it brings
// is counted without overflow.
TEST(EventCommandsTest, AnAdjustmentPastThe32BitLimitsStopsThere) {
    ScriptWorld w;
    Troop* t = w.Field(w.player, 42, 10, 10);
    OfficerRecord& o = *t->officer;
    // Already at the limit, so the +5 below must leave it there rather than wrap.
    o.bonusExperience = INT32_MAX;
    o.Set(L::kHp, 1 << 24);
    o.Set(L::kMp, -(1 << 24));
    // Strength gets INT32_MAX added and intelligence INT32_MIN; the checks below show they stop at
    // plus and minus kValueBound.
    w.Run({kAdjust, 42, 0, {5, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MIN}});
    EXPECT_EQ(o.bonusExperience, INT32_MAX);
    // Experience at INT32_MAX is enough for kTopLevel, and the level count reaches it without
    // overflowing.
    EXPECT_EQ(o.Get(L::kLevel), OfficerRecord::kTopLevel);
    // The level-up works out strength and skill points anew from the adjusted stats.
    EXPECT_EQ(o.Get(L::kStrength), OfficerRecord::kValueBound);
    EXPECT_EQ(o.Get(L::kIntelligence), -OfficerRecord::kValueBound);
    EXPECT_EQ(o.Get(L::kMaxMp), -OfficerRecord::kValueBound * 3 / 2);
}

// Code 19 moves the items named by the parameters from the giver (general) to the receiver
// (target), skipping zero parameters.
TEST(EventCommandsTest, ItemsPassFromGiverToReceiver) {
    ScriptWorld w;
    Troop* giver = w.Field(w.player, 42, 10, 10);
    Troop* receiver = w.Field(w.player, 43, 12, 10);
    giver->officer->AddItem(201);
    giver->officer->AddItem(202);

    // With giver 0, items 301 and 302 appear in the receiver's first two slots; the 0 between them
    // is skipped.
    w.Run({kGive, 0, 43, {301, 0, 302}});
    EXPECT_EQ(Belt(receiver, 0), 301) << "without a giver the items come from nothing";
    EXPECT_EQ(Belt(receiver, 1), 302);

    // Item 201 lands in slot 2, after 301 and 302. Item 999 is not in the giver's belt, so it does
    // not move.
    w.Run({kGive, 42, 43, {201, 999}});
    EXPECT_EQ(Belt(receiver, 2), 201);
    EXPECT_EQ(Belt(giver, 0), 202) << "the giver's belt closes the gap";
    EXPECT_EQ(Belt(giver, 1), 0);
    EXPECT_EQ(Belt(receiver, 3), 0) << "an item the giver lacks does not move";

    w.Run({kGive, 42, 0, {202}});
    EXPECT_EQ(Belt(giver, 0), 202) << "no receiver: nothing";

    // A full belt: the item lies down on the first free cell beside the giver, and he loses it;
    // with every cell around him blocked it stays in his belt.
    receiver->officer->AddItem(303);
    Troop* hemmed = w.Field(w.player, 44, 30, 30);
    hemmed->officer->AddItem(204);
    // Cell rows are twice the unit rows, so the eight neighbours of unit cell 30,30 are blocked on
    // cell rows 58, 60 and 62.
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) TheBattleMap->CellAt(30 + dx, 2 * (30 + dy))->obstacle = 1;
    const int32_t itemsBefore = TheBattleMap->mapItems->GetCount();
    const int32_t itemCount = ItemCount;
    ItemCount = 300; // item numbers the map's objects keep
    w.Run({kGive, 42, 43, {202}});
    w.Run({kGive, 44, 43, {204}});
    // The giver stands at 10,10, and the test expects item 202 on 9,9, the neighbour up and to the
    // left.
    const MapObject* dropped = TheBattleMap->GetCellObject(9, 9);
    EXPECT_EQ(dropped ? dropped->itemId : 0, 202);
    ItemCount = itemCount;
    EXPECT_EQ(Belt(giver, 0), 0);
    // Only one new map item appears, because the hemmed giver dropped nothing.
    EXPECT_EQ(TheBattleMap->mapItems->GetCount(), itemsBefore + 1);
    EXPECT_EQ(Belt(hemmed, 0), 204) << "no free cell: the hemmed-in giver keeps it";
    EXPECT_EQ(Belt(receiver, 3), 303);
}

// Code 20 sets the relation between the player and the kingdom named by general, on both sides.
// The cases share one world, so a value that changes nothing leaves the 1 set by the second case.
// Values 7 and -1 and kingdom 99 all leave it at 1.
TEST(EventCommandsTest, RelationsChangeInBothKingdoms) {
    ScriptWorld w;
    const int32_t me = w.player->nationIndex, them = w.other->nationIndex;
    struct Case {
        int32_t kingdom, relation;
        int32_t expected;
    } cases[] = {{them, 2, 2}, {them, 1, 1}, {them, 7, 1}, {them, -1, 1}, {99, 3, 1}};
    for (const Case& c : cases) {
        w.Run({kRelation, c.kingdom, c.relation});
        EXPECT_EQ(w.player->relations[them], c.expected) << c.kingdom << " " << c.relation;
        EXPECT_EQ(w.other->relations[me], c.expected);
    }
}

// Strip with parameters {0, 42} skips the 0 and empties all ten slots of general 42's troop, and
// no other troop. Confiscate with {103, 0, 108} clears each slot holding 103 or 108 in the troops
// on the field, in the city and in the sub-castle post. It leaves 104 in place.
TEST(EventCommandsTest, StripAndConfiscateClearTheirSlots) {
    ScriptWorld w;
    Troop* a = w.Field(w.player, 42, 10, 10);
    Troop* b = w.Field(w.other, 43, 12, 10);
    City* c = w.AddCity(w.other, 5);
    Troop* inCity = w.InCity(c, w.other, 44);
    SubCastle* post = w.world.AddSubCastle(c, 5);
    // This troop is listed only in the post's units, not among the field units or the city's
    // units.
    auto* inPost = new Troop(1, 10, 0, 0, int8_t(w.other->nationIndex), 0, 100, w.Officer(w.other, 45));
    post->units.Add(Id(inPost));
    // Slot s holds item 100 + s, so item 103 sits in slot 3 and item 108 in slot 8.
    for (Troop* t : {a, b, inCity, inPost})
        for (int s = 0; s < 10; ++s)
            SetSlot(t, s, 100 + s);

    w.Run({kStrip, 0, 0, {0, 42}});
    for (int s = 0; s < 10; ++s) {
        EXPECT_EQ(Slot(a, s), 0);
        EXPECT_EQ(Slot(b, s), 100 + s);
    }
    w.Run({kConfiscate, 0, 0, {103, 0, 108}});
    for (Troop* t : {b, inCity, inPost}) {
        EXPECT_EQ(Slot(t, 3), 0);
        EXPECT_EQ(Slot(t, 8), 0);
        EXPECT_EQ(Slot(t, 4), 104);
    }
}

// A stripped weapon takes back the attack it gave; a carried item (slot 6 and up) gave nothing.
TEST(EventCommandsTest, StrippedSlotsTakeBackTheirItemsBonuses) {
    ScriptWorld w;
    // A 192-byte item record with only its attack bonus set, to 7. ItemCount 6 makes index 5 a
    // valid item.
    std::array<uint8_t, 192> sword{};
    const int32_t attack = 7;
    std::memcpy(sword.data() + ItemBonus::kAttack, &attack, 4);
    ItemTable[5] = sword.data();
    ItemCount = 6;
    Troop* a = w.Field(w.player, 42, 10, 10);
    a->officer->Set(OfficerLayout::kAttack, 50);
    SetSlot(a, 0, 5);
    // Only slot 0's bonus is applied. Slot 7 holds the same item with no bonus, so attack is 50 +
    // 7 = 57.
    a->ApplyItemBonus(5, +1);
    SetSlot(a, 7, 5);
    ASSERT_EQ(a->officer->Get(OfficerLayout::kAttack), 57);
    w.Run({kStrip, 0, 0, {0, 42}});
    EXPECT_EQ(Slot(a, 0), 0);
    EXPECT_EQ(Slot(a, 7), 0);
    // Back to 50: the strip took 7 for slot 0 and nothing for slot 7. Taking 7 for both slots
    // would have given 43.
    EXPECT_EQ(a->officer->Get(OfficerLayout::kAttack), 50);
    ItemTable[5] = nullptr;
    ItemCount = 0;
}

// Code 3 sets validBounds from the four parameters. Generals who enter the new area get their
// carryList records back. The view moves to a player city, and the player's cities are marked.
TEST(EventCommandsTest, PlayAreaSetsTheBoundsAndRestoresGeneralsThatEnterIt) {
    ScriptWorld w;
    w.Template(42);
    // The old area is x 0..19 and rows 0..59, so the troop at x 30 below starts outside it.
    w.view->SetView(0, 0, 20, 60);
    Troop* inside = w.Field(w.player, 42, 30, 50);
    inside->officer->Set(L::kLevel, 2);
    w.Template(47);
    Troop* before = w.Field(w.player, 47, 6, 29); // unit row 29: inside the old rows 0..59
    // A carried record for 47 at level 20 that must not be applied, because general 47 is already
    // inside.
    OfficerRecord saved47(0, -1);
    saved47.Set(L::kPersonNumber, 47);
    saved47.Set(L::kLevel, 20);
    TheBattleMap->carryList.Save(saved47);
    OfficerRecord saved(0, -1);
    saved.Set(L::kPersonNumber, 42);
    saved.Set(L::kLevel, 9);
    saved.Set(L::kMaxHp, 250);
    TheBattleMap->carryList.Save(saved);
    City* far = w.AddCity(w.player, 4, 40, 100);
    City* beyond = w.AddCity(w.player, 5, 58, 2);
    City* theirs = w.AddCity(w.other, 6, 20, 60);

    w.Run({kPlayArea, 0, 0, {5, 10, 50, 140}});
    const CellBounds& b = TheBattleMap->validBounds;
    EXPECT_EQ(b.left, 5);
    EXPECT_EQ(b.top, 10);
    EXPECT_EQ(b.right, 50);
    EXPECT_EQ(b.bottom, 140);
    EXPECT_EQ(inside->officer->Get(L::kLevel), 9) << "entered the area: carried progress back";
    // Hit points rise to the carried record's maximum of 250.
    EXPECT_EQ(inside->officer->Get(L::kHp), 250);
    // City far lies at 40,100, inside the new bounds. City beyond lies at 58,2, outside them, and
    // the third city is the other kingdom's.
    EXPECT_EQ(w.view->currentCity, far);
    // Every city of the player's is shown on the map, inside the new area or not; others are not.
    EXPECT_EQ(far->markedCity, 1);
    EXPECT_EQ(beyond->markedCity, 1);
    EXPECT_EQ(theirs->markedCity, 0);
    EXPECT_EQ(before->officer->Get(L::kLevel), 5) << "already inside the old area: left alone";

    // Clamped to the map, the corners ordered.
    w.Run({kPlayArea, 0, 0, {58, 150, -4, 300}});
    // From {58, 150, -4, 300} the test expects left and right both 45, top 104, and bottom 160,
    // the map's row count.
    EXPECT_EQ(b.left, 45);
    EXPECT_EQ(b.top, 104);
    EXPECT_EQ(b.right, 45);
    EXPECT_EQ(b.bottom, 160);
}

// Field units of the player's standing unseen look again when the area changes, except those
// marked out of play with 6 and those whose soldier type the table does not know.
TEST(EventCommandsTest, PlayAreaRedoesTheSightOfUnseenPlayerUnits) {
    struct SightSpy : Troop {
        using Troop::Troop;
        // Counts calls instead of redoing the sight.
        void UpdateSight() override { ++redone; }
        int redone = 0;
    };
    ScriptWorld w;
    std::array<uint8_t, 512> type{};
    uint8_t* const saved = SoldierTypeTable[1];
    // A zeroed record becomes soldier type 1; the old pointer goes back right after the run.
    SoldierTypeTable[1] = type.data();
    struct Case {
        uint8_t hold;
        int32_t type;
        int redone;
    } cases[] = {{0, 1, 1}, {5, 1, 1}, {6, 1, 0}, {0, 2, 0}};
    std::vector<SightSpy*> spies;
    int x = 10;
    for (const Case& c : cases) {
        // Listed in the player's field units only, not placed on the map, at x 10, 12, 14 and 16
        // on row 20.
        auto* t = new SightSpy(1, 10, int16_t(x), 20, int8_t(w.player->nationIndex), 0, 100,
                               w.Officer(w.player, 60 + x));
        t->cellX = int16_t(x);
        t->cellY = 20;
        t->outOfPlay = c.hold;
        t->currentType = c.type;
        w.player->fieldUnits.Add(Id(t));
        spies.push_back(t);
        x += 2;
    }
    w.Run({kPlayArea, 0, 0, {0, 0, 40, 120}});
    SoldierTypeTable[1] = saved;
    for (size_t i = 0; i < spies.size(); ++i)
        EXPECT_EQ(spies[i]->redone, cases[i].redone)
            << "hold " << int(cases[i].hold) << " type " << cases[i].type;
}

TEST(EventCommandsTest, DoorOpensItsPatternAndLinksTheWaypointsOnce) {
    ScriptWorld w;
    for (int y = 0; y < ScriptWorld::kRows; ++y)
        for (int x = 0; x < ScriptWorld::kWidth; ++x)
            TheBattleMap->CellAt(x, y)->obstacle = 1; // walls: the search links nothing
    TheBattleMap->CellAt(10, 20)->overlayTile = kWaypointMarker;
    TheBattleMap->CellAt(30, 40)->overlayTile = kWaypointMarker;
    // Two waypoint markers give two route nodes. They are not linked because every cell is a wall.
    BuildRouteGraph();
    ASSERT_EQ(RouteNodeCount(), 2);
    RouteNode* a = RouteGraphHead();
    RouteNode* b = a->next;
    ASSERT_EQ(a->links[0], nullptr);
    // A one-cell pattern with tile 0x0777 and mask 0, stored as door 3.
    auto pattern = std::make_unique<FootprintPattern>();
    pattern->width = 1;
    pattern->cellTiles = {0x0777};
    pattern->mask = {0};
    Footprints().door[3] = std::move(pattern);

    // General 3 picks the pattern. The checks show the first two parameters place it at cell
    // 20,30.
    const StepSetup door{kDoor, 3, 0, {20, 30, 10, 20, 30}, 40};
    w.Run(door);
    EXPECT_EQ(TheBattleMap->CellAt(20, 30)->layerTile, 0x0777);
    EXPECT_EQ(TheBattleMap->CellAt(20, 30)->obstacle, 0);
    // Opening the door also links the two waypoint nodes to each other, in both directions.
    EXPECT_EQ(a->links[0], b);
    EXPECT_EQ(b->links[0], a);
    w.Run(door);
    EXPECT_EQ(a->links[1], nullptr) << "opened again: no second link";

    // Door 4 has no pattern, so cell 22,30 keeps its tile.
    w.Run({kDoor, 4, 0, {22, 30, 10, 20, 30}, 40});
    EXPECT_NE(TheBattleMap->CellAt(22, 30)->layerTile, 0x0777) << "no such door pattern";
    // Reset so that later tests find no door 3 and no route graph.
    Footprints().door[3].reset();
    FreeRouteGraph();
}

// Code 1 reveals troops whose general's ambush field equals the step's general (888). It gives
// them back their carried record and aims them at the troop of the general in what (43).
TEST(EventCommandsTest, RevealedAmbushersRegainCarriedProgressAndTakeTheirTarget) {
    ScriptWorld w;
    w.Template(42);
    Troop* ambusher = w.Field(w.player, 42, 10, 10);
    ambusher->officer->Set(L::kAmbush, 888);
    Troop* bystander = w.Field(w.player, 46, 11, 10);
    Troop* enemy = w.Field(w.other, 43, 14, 10);
    OfficerRecord saved(0, -1);
    saved.Set(L::kPersonNumber, 42);
    saved.Set(L::kLevel, 12);
    TheBattleMap->carryList.Save(saved);

    w.Run({kRevealAmbush, 888, 0, {}, 43});
    EXPECT_EQ(ambusher->officer->Get(L::kLevel), 12);
    EXPECT_EQ(ambusher->targetTroop, enemy);
    // Level 5 is Officer's default; the bystander has no ambush mark and is left alone.
    EXPECT_EQ(bystander->officer->Get(L::kLevel), 5) << "only the marked troops";
    EXPECT_EQ(bystander->targetTroop, nullptr);
}
