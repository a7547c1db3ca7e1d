/*
 * Checks the event manager's trigger conditions one code at a time through ConditionWorld::Test,
 * against troops, cities and stage counters the test sets up. It also checks the manager's lookup
 * caches and the CheckTriggers scan. Test takes a code, a general, a kingdom argument and
 * parameters, and returns whether the condition holds. The rectangle {10, 20, 14, 28} covers x
 * 10..14 and half rows 20..28, that is, unit rows 10..14. Each code's cases pin down which edges
 * count. Most tests build a fresh ConditionWorld, so no state passes between them.
 */
#include "events/EventManager.h"

#include "ConditionWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using Event = events::EventRecord;

using conditiontest::CellCase;
using conditiontest::ConditionWorld;

// Codes 10 and 53 count x 10 and 14 and rows 10 and 14 as inside.
TEST(TriggerConditionsTest, OfficerAreaEntryIncludesEveryEdge) {
    // Rectangle x 10..14, half rows 20..28 (cell rows 10..14).
    const CellCase cases[] = {{10, 10, 1}, {14, 14, 1}, {12, 12, 1}, {9, 12, 0},
                              {15, 12, 0}, {12, 9, 0},  {12, 15, 0}};
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ConditionWorld w;
        w.Field(w.other, 501, c.x, c.y);
        EXPECT_EQ(w.Test(10, 501, 0, {10, 20, 14, 28}), c.expected);
        EXPECT_EQ(w.Test(53, 501, 0, {10, 20, 14, 28}), c.expected);
    }
}

// Parameters 5 and 6 name more generals whose troops must also be inside. A 0 is skipped; 502 at x
// 20 fails, and so does 999, which has no troop.
TEST(TriggerConditionsTest, OfficerAreaEntryNeedsEveryNamedTroopInside) {
    ConditionWorld w;
    w.Field(w.other, 501, 12, 12);
    w.Field(w.other, 502, 20, 12);
    EXPECT_EQ(w.Test(10, 501, 0, {10, 20, 14, 28, 0, 0}), 1);
    EXPECT_EQ(w.Test(10, 501, 0, {10, 20, 14, 28, 502, 0}), 0);
    EXPECT_EQ(w.Test(10, 501, 0, {10, 20, 14, 28, 0, 999}), 0) << "a named troop that is missing fails";
}

// General 0 with kingdom 0 tests the player's side. Here x 14 and row 14 are outside.
TEST(TriggerConditionsTest, SideAreaEntryExcludesRightAndBottomEdges) {
    // Side 1 (the player's, kingdom id 0) in x 10..13, cell rows 10..13.
    const CellCase cases[] = {{10, 10, 1}, {13, 13, 1}, {14, 12, 0}, {12, 14, 0}, {9, 12, 0}, {12, 9, 0}};
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ConditionWorld w;
        ASSERT_EQ(w.player->nationIndex, 1);
        w.Field(w.player, 501, c.x, c.y);
        EXPECT_EQ(w.Test(10, 0, 0, {10, 20, 14, 28}), c.expected);
    }
}

// Kingdom 0 means the player's side, and for that side the other kingdom's troop is an enemy that
// does not count.
TEST(TriggerConditionsTest, SideAreaEntryByKingdomIdIgnoresEnemies) {
    ConditionWorld w;
    w.Field(w.other, 501, 12, 12);
    EXPECT_EQ(w.Test(10, 0, w.other->nationIndex, {10, 20, 14, 28}), 1);
    EXPECT_EQ(w.Test(10, 0, 0, {10, 20, 14, 28}), 0) << "an enemy of the player's side does not count";
    EXPECT_EQ(w.Test(10, 0, 99, {10, 20, 14, 28}), 0) << "no kingdom with that id";
}

// A script names a kingdom by its "國家索引" column; a fresh stage numbers its kingdoms' sides in
// file order, so the two can differ: the column decides which kingdom is meant.
TEST(TriggerConditionsTest, AKingdomIsNamedByItsNationColumnNotItsSide) {
    // Column 5 now differs from the other kingdom's side number, so each check below shows which
    // of the two is used.
    ConditionWorld w;
    w.other->SetInt(KingdomLayout::kNation, 5);
    w.Field(w.other, 501, 12, 12);
    EXPECT_EQ(w.Test(10, 0, 5, {10, 20, 14, 28}), 1) << "entry by the side of the kingdom of column 5";
    EXPECT_EQ(w.Test(10, 0, w.other->nationIndex, {10, 20, 14, 28}), 0)
        << "no kingdom's column holds its side";
    // Code 46: a field unit of the kingdom named by the column inside the box.
    EXPECT_EQ(w.Test(46, 5, 0, {10, 20, 14, 28}), 1);
    EXPECT_EQ(w.Test(46, w.other->nationIndex, 0, {10, 20, 14, 28}), 0);
    // Code 15: the city's owner by its column.
    w.AddCity(w.other, 4);
    EXPECT_EQ(w.Test(15, 5, 0, {4}), 1);
    EXPECT_EQ(w.Test(15, w.other->nationIndex, 0, {4}), 0);
    // Code 30: the kingdom of column 5 keeps its ruler; no kingdom's column holds its side.
    EXPECT_EQ(w.Test(30, 5, 0, {}), 0);
    EXPECT_EQ(w.Test(30, w.other->nationIndex, 0, {}), 1) << "no kingdom has that column";
}

TEST(TriggerConditionsTest, SideAreaEntrySkipsHeldAndHiddenTroops) {
    struct Case {
        const char* name;
        int32_t ambush, status;
        uint8_t held;
        int expected;
    } cases[] = {
        {"in play", 0, 0, 0, 1},
        {"held by the stage", 0, 0, 1, 0},
        {"in ambush", 1, 0, 0, 0},
        {"officer out of play", 0, 1, 0, 0},
    };
    // An ambush mark, status word 1 or outOfPlay each stop the troop from counting.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConditionWorld w;
        // The other kingdom's side: the player's own troops always pass as its allies.
        Troop* t = w.Field(w.other, 501, 12, 12);
        t->officer->Set(OfficerLayout::kAmbush, c.ambush);
        t->officer->StatusWord() = c.status;
        t->outOfPlay = c.held;
        EXPECT_EQ(w.Test(10, 0, w.other->nationIndex, {10, 20, 14, 28}), c.expected);
    }
}

// Code 17 counts the troops of general 501 inside, edges included. Troops at 10,10 and 14,14 make
// 2, while the troop at 15,14 and general 502's troop add none. The fifth parameter is the number
// needed: 0, 1 and 2 hold, 3 fails.
TEST(TriggerConditionsTest, CountInAreaIncludesEdges) {
    ConditionWorld w;
    w.Field(w.other, 501, 10, 10);
    w.Field(w.other, 501, 14, 14);
    w.Field(w.other, 501, 15, 14); // outside
    w.Field(w.other, 502, 12, 12); // another officer
    struct Case {
        int32_t needed;
        int expected;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(w.Test(17, 501, 0, {10, 20, 14, 28, c.needed}), c.expected) << c.needed;
}

// Bounds x 10..14 and rows 10..14 leave x 11..13 and rows 11..13 strictly inside.
TEST(TriggerConditionsTest, OpenRectangleExcludesEveryEdge) {
    // Bounds x 10..14, half rows 20..28: inside means x 11..13 and cell rows 11..13.
    const CellCase cases[] = {{11, 11, 1}, {13, 13, 1}, {10, 12, 0}, {14, 12, 0}, {12, 10, 0}, {12, 14, 0}};
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ConditionWorld w;
        w.Field(w.other, 501, c.x, c.y);
        EXPECT_EQ(w.Test(18, 501, 0, {10, 20, 14, 28}), c.expected);
        // Kingdom units that are not famous count the same way.
        EXPECT_EQ(w.Test(46, w.other->nationIndex, 0, {10, 20, 14, 28}), c.expected);
    }
}

TEST(TriggerConditionsTest, GroupRectangleIncludesLeftAndTopOnly) {
    const CellCase cases[] = {{10, 10, 1}, {13, 13, 1}, {14, 12, 0}, {12, 14, 0}, {9, 12, 0}, {12, 9, 0}};
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ConditionWorld w;
        // Field's last argument puts this troop in group 4.
        w.Field(w.other, 501, c.x, c.y, 4);
        w.Field(w.other, 502, 30, 30, 5); // another group elsewhere
        EXPECT_EQ(w.Test(57, 4, 0, {10, 20, 14, 28}), c.expected);
        EXPECT_EQ(w.Test(16, 4, 0, {10, 20, 14, 28}), c.expected);
    }
}

// Code 16 holds while no troop of the group is outside the area, so empty group 6 holds for 16 but
// not for 57. A city troop of group 4 makes 16 fail.
TEST(TriggerConditionsTest, GroupHeldInAreaFailsWithATroopInACity) {
    ConditionWorld w;
    w.Field(w.other, 501, 12, 12, 4);
    EXPECT_EQ(w.Test(16, 4, 0, {10, 20, 14, 28}), 1);
    EXPECT_EQ(w.Test(57, 6, 0, {10, 20, 14, 28}), 0) << "an empty group is never inside";
    EXPECT_EQ(w.Test(16, 6, 0, {10, 20, 14, 28}), 1) << "an empty group is held";
    w.InCity(w.AddCity(w.other, 3), w.other, 502, 4);
    EXPECT_EQ(w.Test(16, 4, 0, {10, 20, 14, 28}), 0);
}

// City 3 is the player's and city 4 is the other kingdom's. Code 15 holds when each city in the
// parameters belongs to the kingdom named by general; a missing city such as 77 is skipped. The
// other codes are pinned by their rows.
TEST(TriggerConditionsTest, CityOwnershipTests) {
    ConditionWorld w;
    w.AddCity(w.player, 3);
    w.AddCity(w.other, 4);
    const int32_t mine = w.player->nationIndex;
    const int32_t theirs = w.other->nationIndex;
    struct Case {
        int32_t code, general;
        std::vector<int32_t> params;
        int expected;
    } cases[] = {
        {15, mine, {3}, 1}, {15, mine, {3, 4}, 0}, {15, theirs, {4, 77}, 1}, // a missing city is skipped
        {37, 3, {}, 1},     {37, 3, {4}, 0},       {37, 77, {3}, 1},
        {23, 3, {}, 0},     {23, 3, {0, 4}, 1},    {23, 77, {}, 0},
        {59, 7, {4}, 1},    {59, 7, {3}, 0},       {59, 0, {3}, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(w.Test(c.code, c.general, 0, c.params), c.expected) << c.code << " " << c.general;
}

// Code 11 needs every named officer in city 3; an empty list, an officer elsewhere or 999 fails.
// Code 19 holds with 603 and 602 and fails with 603 alone or with nothing.
TEST(TriggerConditionsTest, CityHoldsOfficers) {
    ConditionWorld w;
    City* c = w.AddCity(w.player, 3);
    w.InCity(c, w.player, 601);
    w.InCity(c, w.player, 602);
    City* far = w.AddCity(w.player, 4);
    w.InCity(far, w.player, 603);
    struct Case {
        int32_t code;
        std::vector<int32_t> params;
        int expected;
    } cases[] = {
        {11, {601, 602}, 1}, {11, {601, 603}, 0}, {11, {}, 0}, {11, {601, 999}, 0},
        {19, {603, 602}, 1}, {19, {603}, 0},      {19, {}, 0},
    };
    for (const Case& k : cases)
        EXPECT_EQ(w.Test(k.code, 3, 0, k.params), k.expected) << k.code;
    EXPECT_EQ(w.Test(11, 99, 0, {601}), 0) << "no such city";
}

// Code 14 holds when the general and each parameter officer found have 0 hit points. Parameters
// that name no one are skipped.
TEST(TriggerConditionsTest, OfficersDead) {
    ConditionWorld w;
    Troop* lead = w.Field(w.other, 501, 12, 12);
    Troop* a = w.Field(w.other, 502, 13, 12);
    EXPECT_EQ(w.Test(14, 501, 0, {}), 0);
    lead->officer->Set(OfficerLayout::kHp, 0);
    EXPECT_EQ(w.Test(14, 501, 0, {}), 1) << "the named officer alone";
    EXPECT_EQ(w.Test(14, 501, 0, {502}), 0);
    a->officer->Set(OfficerLayout::kHp, 0);
    EXPECT_EQ(w.Test(14, 501, 0, {502, 999}), 1) << "an unknown parameter is skipped";
    // General 0 with only 999 finds nobody, so the condition fails; with 502 dead it holds.
    EXPECT_EQ(w.Test(14, 0, 0, {999}), 0) << "nobody found";
    EXPECT_EQ(w.Test(14, 0, 0, {502}), 1);
}

// Codes 50 and 38: a field troop of group 4 that is out of play (status word 1) counts as gone. A
// city troop in the group keeps 50 from holding.
TEST(TriggerConditionsTest, GroupWipedOut) {
    ConditionWorld w;
    Troop* t = w.Field(w.other, 501, 12, 12, 4);
    EXPECT_EQ(w.Test(50, 4, 0, {}), 0);
    EXPECT_EQ(w.Test(38, 4, 0, {}), 0);
    t->officer->StatusWord() = 1; // out of play
    EXPECT_EQ(w.Test(50, 4, 0, {}), 1);
    EXPECT_EQ(w.Test(38, 4, 0, {}), 1);
    w.InCity(w.AddCity(w.other, 3), w.other, 502, 4);
    EXPECT_EQ(w.Test(50, 4, 0, {}), 0) << "a city troop keeps the group alive";
    w.world.Network(true, 0);
    // Group 9 has no troops, yet 38 fails in network play.
    EXPECT_EQ(w.Test(38, 9, 0, {}), 0) << "never in network play";
}

TEST(TriggerConditionsTest, KingdomRulerGone) {
    ConditionWorld w;
    // With this troop in play the other kingdom keeps its ruler; status word 1 below removes it.
    Troop* ruler = w.Field(w.other, 501, 12, 12);
    EXPECT_EQ(w.Test(30, w.other->nationIndex, 0, {}), 0);
    EXPECT_EQ(w.Test(30, 99, 0, {}), 1) << "no kingdom with that id";
    ruler->officer->StatusWord() = 1;
    EXPECT_EQ(w.Test(30, w.other->nationIndex, 0, {}), 1);
    w.world.Network(false, 0);
    EXPECT_EQ(w.Test(30, 99, 0, {}), 0) << "outcome tests never fire in network play";
    // Testing an outcome condition does not set the stage result.
    EXPECT_EQ(w.world.stage->result, 0);
}

TEST(TriggerConditionsTest, StageCountersAndFlags) {
    ConditionWorld w;
    Zu_StageSet& s = *w.world.stage;
    // Code 31 follows winFlagA, and code 45 compares the general with progressValue. Code 51 holds
    // with counter 3 at target 3 but not at 2. Code 56 holds with a tally of 4 against a target of
    // 2.
    EXPECT_EQ(w.Test(31, 0, 0, {}), 0);
    s.winFlagA = 1;
    EXPECT_EQ(w.Test(31, 0, 0, {}), 1);
    EXPECT_EQ(w.Test(32, 0, 0, {}), 0);
    s.progressValue = 5;
    EXPECT_EQ(w.Test(45, 5, 0, {}), 1);
    EXPECT_EQ(w.Test(45, 6, 0, {}), 0);
    EXPECT_EQ(w.Test(51, 0, 0, {}), 0) << "a timer without target never holds";
    s.timerTarget = 3;
    s.timerCounter = 2;
    EXPECT_EQ(w.Test(51, 0, 0, {}), 0);
    s.timerCounter = 3;
    EXPECT_EQ(w.Test(51, 0, 0, {}), 1);
    s.tallyTarget = 2;
    s.tallyCounter = 4;
    EXPECT_EQ(w.Test(56, 0, 0, {}), 1);
    EXPECT_EQ(w.Test(25, 0, 0, {}), 0);
}

// Set by a script, the timer counts the months the calendar steps and the tally the days the stage
// evaluates, until their conditions hold.
TEST(TriggerConditionsTest, TheTimerCountsMonthsAndTheTallyCountsDays) {
    ConditionWorld w;
    Zu_StageSet& s = *w.world.stage;
    s.timerTarget = 2;
    s.tallyTarget = 3;
    // Each CheckOutcome counts one day, so after three days the tally counter reaches target 3 and
    // code 56 holds.
    for (int day = 1; day <= 3; ++day) {
        EXPECT_EQ(w.Test(56, 0, 0, {}), 0) << day;
        s.CheckOutcome();
        s.result = 0;
    }
    EXPECT_EQ(s.tallyCounter, 3);
    EXPECT_EQ(w.Test(56, 0, 0, {}), 1);
    for (int month = 1; month <= 2; ++month) {
        EXPECT_EQ(w.Test(51, 0, 0, {}), 0) << month;
        // Each AdvanceMonth counts a month for the timer, so two months reach target 2.
        s.AdvanceMonth();
    }
    EXPECT_EQ(w.Test(51, 0, 0, {}), 1);
}

// Code 60 with nobody named holds. Code 41 holds when the general's troop carries every item in
// the parameters, in weapon and belt slots alike.
TEST(TriggerConditionsTest, ItemsAndAreaOfOfficers) {
    ConditionWorld w;
    Troop* a = w.Field(w.other, 501, 12, 12);
    Troop* b = w.Field(w.other, 502, 15, 15);
    EXPECT_EQ(w.Test(60, 0, 7, {10, 20, 14, 28}), 1) << "nobody named";
    EXPECT_EQ(w.Test(41, 501, 0, {}), 0) << "carries nothing";
    a->officer->Set(OfficerLayout::kWeapon, 7);
    a->officer->Set(OfficerLayout::kCarried + 12, 9); // the last slot
    EXPECT_EQ(w.Test(41, 501, 0, {7, 9}), 1);
    EXPECT_EQ(w.Test(41, 501, 0, {7, 8}), 0);
    // 42 and 43: within x-4..x+3, y-4..y+3 of the troop of the first parameter.
    struct Place {
        int x, y;
        int expected;
    };
    const Place places[] = {
        {15, 15, 1}, {16, 12, 1}, {8, 12, 0}, {9, 12, 1}, {12, 16, 1}, {12, 8, 0}, {12, 9, 1}, {17, 12, 0},
    };
    for (const int32_t code : {42, 43})
        for (const Place& p : places) {
            b->cellX = int16_t(p.x);
            b->cellY = int16_t(p.y);
            EXPECT_EQ(w.Test(code, 501, 0, {502}), p.expected) << code << " at " << p.x << "," << p.y;
            // The second parameter names an item 501 must carry: 9 is in its belt, 8 is not.
            EXPECT_EQ(w.Test(code, 501, 0, {502, 9}), p.expected) << code;
            EXPECT_EQ(w.Test(code, 501, 0, {502, 8}), 0) << code << " the item is not carried";
        }
}

TEST(TriggerConditionsTest, LookupsCacheUntilTheTroopIsForgotten) {
    ConditionWorld w;
    Troop* first = w.Field(w.other, 501, 12, 12);
    // The first lookup of 501 fills slot 0 of both caches.
    EXPECT_EQ(w.manager.FindTroop(501), first);
    EXPECT_EQ(w.manager.troopCache[0], first);
    EXPECT_EQ(w.manager.FindOfficer(501), first->officer);
    EXPECT_EQ(w.manager.officerCache[0], first->officer);
    // The removal hook of the battle map empties both slots.
    TheBattleMap->ForgetTroop(first);
    EXPECT_EQ(w.manager.troopCache[0], nullptr);
    EXPECT_EQ(w.manager.officerCache[0], nullptr);
    // The troop is removed from the list and deleted only after ForgetTroop has cleared the
    // caches.
    w.other->fieldUnits.RemoveValue(reinterpret_cast<uintptr_t>(first));
    delete first;
    Troop* second = w.Field(w.other, 501, 20, 20);
    EXPECT_EQ(w.manager.FindTroop(501), second) << "looked up again from the lists";
}

TEST(TriggerConditionsTest, CachedTroopIsNotCheckedAgainstTheArea) {
    ConditionWorld w;
    Troop* t = w.Field(w.other, 501, 12, 12);
    EXPECT_EQ(w.manager.FindTroop(501), t);
    t->cellX = 45; // outside the active area: the cache still answers
    EXPECT_EQ(w.manager.FindTroop(501), t);
    // After Reset the lookup searches the lists again, and this time it skips the troop at x 45.
    w.manager.Reset();
    EXPECT_EQ(w.manager.FindTroop(501), nullptr);
}

// A troop whose general has an ambush mark is skipped. FindGarrisonOfficer skips the city at 45,5,
// outside the area, but finds an officer in a post of the city at 6,6.
TEST(TriggerConditionsTest, AmbushersAndOutsideCitiesAreNotFound) {
    ConditionWorld w;
    Troop* hidden = w.Field(w.other, 501, 12, 12);
    hidden->officer->Set(OfficerLayout::kAmbush, 1);
    EXPECT_EQ(w.manager.FindTroop(501), nullptr);
    EXPECT_EQ(w.manager.FindOfficer(501), nullptr);
    City* outside = w.AddCity(w.other, 3, 45, 5);
    w.InCity(outside, w.other, 601);
    EXPECT_EQ(w.manager.FindGarrisonOfficer(601), nullptr);
    EXPECT_NE(w.manager.FindTroop(601), nullptr) << "city troops have no area test";
    City* inside = w.AddCity(w.other, 4, 6, 6);
    SubCastle* post = w.world.AddSubCastle(inside, 5);
    auto* o = w.Officer(w.other, 602, 0);
    post->units.Add(reinterpret_cast<uintptr_t>(new Troop(1, 10, 0, 0, 2, 0, 100, o)));
    EXPECT_EQ(w.manager.FindGarrisonOfficer(602), o);
}

// Every cache slot holds city 3, yet FindCity(9) still finds the new city, and FindCity(0) finds
// none.
TEST(TriggerConditionsTest, FullCacheStillAnswers) {
    ConditionWorld w;
    City* c = w.AddCity(w.player, 3);
    for (int i = 0; i < EventManager::kCacheSlots; ++i)
        w.manager.cityCache[i] = c;
    City* d = w.AddCity(w.player, 9);
    EXPECT_EQ(w.manager.FindCity(9), d);
    EXPECT_EQ(w.manager.FindCity(0), nullptr);
}

// Code 13 holds when each named officer belongs to the kingdom; 999 finds nobody. Code 12 checks
// the named officers' policy: with kingdom 0 it holds once 501's policy is set.
TEST(TriggerConditionsTest, OfficersOfASideAndOfAPolicy) {
    ConditionWorld w;
    Troop* a = w.Field(w.other, 501, 12, 12);
    w.Field(w.other, 502, 13, 12);
    const int32_t theirs = w.other->nationIndex;
    EXPECT_EQ(w.Test(13, theirs, 0, {501, 502}), 1);
    EXPECT_EQ(w.Test(13, w.player->nationIndex, 0, {501}), 0);
    EXPECT_EQ(w.Test(13, theirs, 0, {999}), 0) << "nobody found";
    // 12 with kingdom id 0: every officer has some policy.
    EXPECT_EQ(w.Test(12, 0, 0, {501}), 0);
    a->officer->Set(OfficerLayout::kPolicy, theirs);
    EXPECT_EQ(w.Test(12, 0, 0, {501}), 1);
    EXPECT_EQ(w.Test(12, theirs, 0, {501}), 1) << "the policy names the kingdom";
    EXPECT_EQ(w.Test(12, theirs, 0, {501, 502}), 0);
}

// An officer in a post counts as the other kingdom's for code 12.
TEST(TriggerConditionsTest, OfficerHeldInAGarrisonPost) {
    ConditionWorld w;
    City* c = w.AddCity(w.other, 3, 6, 6);
    SubCastle* post = w.world.AddSubCastle(c, 5);
    auto* o = w.Officer(w.other, 602, 0);
    post->units.Add(reinterpret_cast<uintptr_t>(new Troop(1, 10, 0, 0, 2, 0, 100, o)));
    EXPECT_EQ(w.Test(12, w.other->nationIndex, 0, {602}), 1);
    EXPECT_EQ(w.Test(12, w.player->nationIndex, 0, {602}), 0);
}

TEST(TriggerConditionsTest, MeetingOnTheFieldOrInAPlayerCity) {
    // 20: the troop of the general id within x-2..x+1, y-2..y+1 of the troop of the parameter.
    const CellCase cases[] = {{8, 8, 1}, {11, 11, 1}, {7, 10, 0}, {12, 10, 0}, {10, 7, 0}, {10, 12, 0}};
    // Worked: 501 at 10,10 gives x and rows 8..11 for 502.
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ConditionWorld w;
        w.Field(w.other, 501, 10, 10);
        w.Field(w.other, 502, c.x, c.y);
        EXPECT_EQ(w.Test(20, 502, 0, {501}), c.expected);
    }
    ConditionWorld w;
    City* c = w.AddCity(w.player, 3, 6, 6);
    w.InCity(c, w.player, 601);
    EXPECT_EQ(w.Test(20, 601, 0, {602}), 0);
    w.InCity(c, w.player, 602);
    // 601 and 602 in the same player city meet. Before 602 arrives, the check fails.
    EXPECT_EQ(w.Test(20, 601, 0, {602}), 1);
}

TEST(TriggerConditionsTest, CityMorale) {
    ConditionWorld w;
    City* c = w.AddCity(w.player, 3);
    // City 3's word 56 holds 40; code 35 holds for 40 and fails for 41.
    c->SetInt(56, 40);
    EXPECT_EQ(w.Test(35, 3, 0, {40}), 1);
    EXPECT_EQ(w.Test(35, 3, 0, {41}), 0);
    EXPECT_EQ(w.Test(35, 8, 0, {0}), 0) << "no such city";
}

TEST(TriggerConditionsTest, ControllableUnitNearATroop) {
    // 47: a plain controllable unit of the kingdom on the 12 x 12 cells x-6..x+5, y-6..y+5.
    const CellCase cases[] = {{4, 4, 1}, {15, 15, 1}, {3, 10, 0}, {16, 10, 0}, {10, 3, 0}, {10, 16, 0}};
    // Worked: 501 at 10,10 gives x and rows 4..15.
    for (const CellCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        ConditionWorld w;
        w.Field(w.player, 501, 10, 10);
        Troop* t = w.Field(w.other, 502, c.x, c.y);
        t->officer->Set(OfficerLayout::kControllable, 1);
        EXPECT_EQ(w.Test(47, w.other->nationIndex, 0, {501}), c.expected);
    }
}

// With 7 as the kingdom argument, group 4 holds while it has only the other kingdom's troop, and
// with 0 it fails. A player city troop in group 4 makes 7 fail too.
TEST(TriggerConditionsTest, GroupInOneAlliance) {
    ConditionWorld w;
    w.Field(w.other, 501, 12, 12, 4);
    EXPECT_EQ(w.Test(61, 4, 7, {}), 1);
    EXPECT_EQ(w.Test(61, 4, 0, {}), 0);
    w.InCity(w.AddCity(w.player, 3), w.player, 502, 4);
    EXPECT_EQ(w.Test(61, 4, 7, {}), 0) << "a city troop of the group on another side";
}

// Code 34 holds while no field unit of the other kingdom counts. A unit out of play, a unit of
// kind 5 or a unit in state 13 does not count; kind 2 does.
TEST(TriggerConditionsTest, NoFieldUnitOfAHostileKind) {
    ConditionWorld w;
    Troop* t = w.Field(w.other, 501, 12, 12); // the other kingdom has kind 1
    EXPECT_EQ(w.Test(34, 0, 0, {}), 0);
    t->officer->StatusWord() = 1;
    EXPECT_EQ(w.Test(34, 0, 0, {}), 1);
    Troop* soldier = w.Field(w.other, 502, 13, 12);
    soldier->officer->Set(OfficerLayout::kAttribute, 5);
    EXPECT_EQ(w.Test(34, 0, 0, {}), 1) << "kind 5 does not count";
    soldier->officer->Set(OfficerLayout::kAttribute, 2);
    EXPECT_EQ(w.Test(34, 0, 0, {}), 0);
    soldier->state = 13;
    EXPECT_EQ(w.Test(34, 0, 0, {}), 1);
}

TEST(TriggerConditionsTest, ScanRefiresTheRepeatingAreaEventOnly) {
    ConditionWorld w;
    Troop* t = w.Field(w.other, 501, 12, 12);
    // Each event has general 501 and the rectangle {10, 20, 14, 28}.
    auto add = [&](int32_t id, int32_t code) {
        auto* e = static_cast<Event*>(w.world.stage->NewChild(Zu_StageSet::kEventKind));
        e->SetInt(EventLayout::kId, id);
        e->SetInt(EventLayout::kCode, code);
        e->SetInt(EventLayout::kGeneral, 501);
        const int32_t rect[] = {10, 20, 14, 28};
        for (int n = 1; n <= 4; ++n)
            e->SetParam(n, rect[n - 1]);
        return e;
    };
    Event* repeating = add(1, 53);
    Event* once = add(2, 10);
    // Each firing of the repeating event reopens this marker.
    Event* marker = add(3, 0);
    // Each firing of event 1 reopens event 3.
    repeating->SetInt(EventLayout::kReopen, 3);
    for (int frame = 0; frame < 2; ++frame) {
        // Ended before each scan, so a 0 afterwards shows event 1 fired.
        marker->SetEndState(kEventEnded);
        w.manager.CheckTriggers(); // the repeating event fires and ends the frame's scan
        EXPECT_EQ(marker->EndState(), 0) << frame;
        EXPECT_EQ(repeating->EndState(), 0);
        // Event 2 stays at 0 because the scan stopped at the repeating event.
        EXPECT_EQ(once->EndState(), 0);
    }
    t->cellX = 20; // out of the rectangle: neither holds
    marker->SetEndState(kEventEnded);
    w.manager.CheckTriggers();
    EXPECT_EQ(marker->EndState(), kEventEnded);
    EXPECT_EQ(once->EndState(), 0);
    t->cellX = 12;
    // With the repeating event ended, the scan reaches event 2, which fires.
    repeating->SetEndState(kEventEnded);
    w.manager.CheckTriggers();
    EXPECT_EQ(once->EndState(), kEventFired);
}

TEST(TriggerConditionsTest, UnownedCitiesAreFoundOnTheBattleMap) {
    ConditionWorld w;
    // A city with no kingdom, at slot 11 of the battle map's cities with index 12; FindCity finds
    // it by index, not by slot.
    auto free = std::make_unique<City>(100, 11);
    free->SetInt(CityLayout::kIndex, 12);
    TheBattleMap->cities[11] = free.get();
    EXPECT_EQ(w.manager.FindCity(12), free.get());
    // Without an owner the city passes the ownership test of code 15.
    EXPECT_EQ(w.Test(15, w.player->nationIndex, 0, {12}), 1);
    // Cleared before the unique_ptr deletes the city.
    TheBattleMap->cities[11] = nullptr;
}
