/*
 * Drives the battle map's per-frame step, Update, and its neighbours Tick, PlaceUnits,
 * RebuildStageTroops and RestorePlayerUnits against small test doubles. The WorldStep fixture
 * draws an open 40 by 80 map, attaches a fresh stage set and adds two kingdoms: side 1, the
 * player, and side 2 against it. Add puts a troop both on its kingdom's field list and on the map,
 * where the step finds it. Doubles for City, Kingdom and SubCastle record what the step asks of
 * them, so each test sets globals and troop fields, runs Update once or a few times, and reads the
 * records.
 */
#include "GridFixture.h"

#include "Program/GameParameters.h"
#include "Program/SceneMachine.h"
#include "Program/StageCalendar.h"
#include "Program/StageSet.h"
#include "Program/Startup.h"
#include "engine/ByteReader.h"
#include "engine/LinkList.h"
#include "engine/NumberTable.h"
#include "events/EventManager.h"
#include "net/TroopCommands.h"
#include "net/TroopValueCommand.h"
#include "support/SentCommands.h"
#include "world/Missile.h"
#include "world/Zu_SkillEffect.h"

#include "records/RecordTables.h"
#include "troops/CastleGate.h"

#include <gtest/gtest.h>

#include <functional>

using namespace worldtest;

namespace {

// Records each troop the step asks to let in and each attack it resolves, instead of acting on
// them.
class TestCity : public City {
public:
    void RequestTroopEntry(Troop* t) override { entered.push_back(t); }
    void ResolveAttack(int power, int side, Troop* shooter) override {
        attacks.push_back({power, side, shooter});
    }
    std::vector<Troop*> entered;
    struct Attack {
        int power, side;
        Troop* shooter;
    };
    std::vector<Attack> attacks;
};

class TestKingdom : public Kingdom {
public:
    // Records the capture and hands the city to this kingdom's side, so later frames see the new
    // owner.
    void TakeCity(Troop*, City* city) override {
        taken.push_back(city);
        city->ownerSide = nationIndex;
    }
    // Records the city id whose attackers this kingdom would recall.
    void RecallTroopsTargeting(int cityId) override { recalled.push_back(cityId); }
    std::vector<City*> taken;
    std::vector<int> recalled;
};

// Answers every entry request with accept and keeps each troop that asked.
class TestSubCastle : public SubCastle {
public:
    TestSubCastle() : SubCastle(0) {}
    bool RequestTroopEntry(Troop* t) override {
        asked.push_back(t);
        return accept;
    }
    bool accept = true;
    std::vector<Troop*> asked;
};

struct WorldStep : testing::Test {
    worldtest::World w;
    Zu_StageSet* stage = nullptr;
    TestKingdom* player = nullptr;
    TestKingdom* enemy = nullptr;
    BattleMap* map = nullptr;

    void SetUp() override {
        // A fresh world: no day held by the events of a stage an earlier test played, no calendar
        // frozen by a cheat code.
        EventDayHold = 0;
        CalendarFrozen = 0;
        // The tests place units at (x, y); the cell under a unit is at row 2 * y, as the healing
        // and yard tests use.
        map = &DrawMap(w, OpenRows(40, 80));
        stage = new Zu_StageSet;
        // The map reaches the kingdoms and the player's side through this stage set.
        map->stageSet = stage;
        player = AddKingdom(1);
        enemy = AddKingdom(2);
        // Each kingdom holds relation 1 toward its own side and 3 toward the other; ally tests
        // later give a third side relation 1 as well.
        player->relations[1] = 1;
        player->relations[2] = 3;
        enemy->relations[2] = 1;
        enemy->relations[1] = 3;
        stage->playerKingdom = player;
        stage->playerSide = 1;
    }
    void TearDown() override {
        // Detached before deletion so the map never holds a freed stage set.
        map->stageSet = nullptr;
        delete stage;
    }
    // Kingdoms go onto the stage's list as uintptr_t values, the LinkList's value type.
    TestKingdom* AddKingdom(int side) {
        auto* k = new TestKingdom;
        k->nationIndex = side;
        stage->kingdoms->Add(uintptr_t(k));
        return k;
    }
    // The troop starts as a leader with officer attribute 2; tests needing another kind or a
    // follower overwrite those fields after the call.
    TestTroop* Add(Kingdom* k, int x, int y) {
        auto* t = new TestTroop(k->nationIndex, x, y);
        k->fieldUnits.Add(uintptr_t(t));
        map->AddObjectAt(x, y, uintptr_t(t));
        t->leaderFlag = 1;
        t->officer->Set(OfficerLayout::kAttribute, 2);
        return t;
    }
    // Find returns 0 when the value is absent.
    bool Holds(LinkList& list, const void* p) { return list.Find(uintptr_t(p)) != 0; }
    // Captures outgoing commands for SentRecords and sets the controller's network role; the tests
    // below expect only the host to act on city entry and gate halts.
    void Networked(bool host) {
        testsupport::CaptureSentCommands();
        TheGameController->networked = 1;
        TheGameController->isHost = host ? 1 : 0;
    }
};

// deadFlag counts frames: the test sets it to 1, and each Update raises it, to 2 through 4 in the
// loop. The Update that would make it 5 deletes the troop and takes it off the field list, the map
// and the selection. A troop with kept set only leaves the field list and stays on its cell, so
// the test deletes it itself.
TEST_F(WorldStep, ADeadTroopGoesOnTheFifthFrameOfItsCounterAndAKeptOneOnlyLeavesTheList) {
    bool gone = false;
    TestTroop* t = Add(enemy, 5, 5);
    t->deleted = &gone;
    TestTroop* kept = Add(enemy, 6, 5);
    t->deadFlag = 1;
    kept->deadFlag = 1;
    kept->kept = 1;
    TheGameController->selection->Add(uintptr_t(t));
    // While dead, neither troop steps and nothing is deleted yet.
    for (int frame = 2; frame <= 4; ++frame) {
        map->Update();
        EXPECT_EQ(t->deadFlag, frame);
        EXPECT_EQ(t->steps, 0); // the dead take no step
        EXPECT_FALSE(gone);
    }
    map->Update();
    EXPECT_TRUE(gone);
    EXPECT_FALSE(Holds(enemy->fieldUnits, t));
    EXPECT_EQ(map->FirstObjectAt(5, 5), 0u);
    EXPECT_EQ(TheGameController->selection->GetCount(), 0);
    EXPECT_FALSE(Holds(enemy->fieldUnits, kept));
    EXPECT_EQ(map->FirstObjectAt(6, 5), uintptr_t(kept));
    delete kept;
}

// One Update removes a troop with kindWord 999, as the sight test below also relies on, and every
// pointer to it must go. That covers four target fields, a leader field, a follower entry, the
// selection, control group 3, both entries of the dying list and both map registrations. Its
// missile loses the shooter but keeps flying.
TEST_F(WorldStep, ARemovedTroopLeavesNoReferenceBehind) {
    bool gone = false;
    TestTroop* doomed = Add(enemy, 5, 5);
    doomed->deleted = &gone;
    TestTroop* other = Add(player, 7, 5);
    TestTroop* enemyOther = Add(enemy, 9, 5);
    other->targetTroop = doomed;
    other->attackTarget = doomed;
    other->followTarget = doomed;
    other->escortTarget = doomed;
    enemyOther->leader = doomed;
    doomed->followers = new LinkList;
    other->followers = new LinkList;
    other->followers->Add(uintptr_t(doomed));
    TheGameController->selection->Add(uintptr_t(doomed));
    TheGameController->groups[3]->Add(uintptr_t(doomed));
    map->dyingTroops->Add(uintptr_t(doomed));
    // The same pointer is listed twice; both entries must go.
    map->dyingTroops->Add(uintptr_t(doomed));
    map->AddObjectAt(12, 12, uintptr_t(doomed)); // a stale second registration
    doomed->officer->Set(OfficerLayout::kAttack, 20);
    auto* m = new Missile(doomed, 0, 5, 5, 20, 5, 2, 0);
    map->missiles->Add(uintptr_t(m));
    doomed->kindWord = 999;

    map->Update();
    ASSERT_TRUE(gone);
    EXPECT_EQ(other->targetTroop, nullptr);
    EXPECT_EQ(other->attackTarget, nullptr);
    EXPECT_EQ(other->followTarget, nullptr);
    EXPECT_EQ(other->escortTarget, nullptr);
    EXPECT_EQ(enemyOther->leader, nullptr);
    EXPECT_EQ(other->followers->GetCount(), 0);
    EXPECT_EQ(m->shooter, nullptr);
    EXPECT_EQ(TheGameController->selection->GetCount(), 0);
    EXPECT_EQ(TheGameController->groups[3]->GetCount(), 0);
    EXPECT_EQ(map->dyingTroops->GetCount(), 0);
    EXPECT_EQ(map->FirstObjectAt(12, 12), 0u);
    // The missile flies on and lands without its shooter.
    for (int i = 0; i < 30 && map->missiles->GetCount(); ++i)
        map->Update();
    EXPECT_EQ(map->missiles->GetCount(), 0);
}

// Owner side of each troop whose sight redraw is called, in call order.
std::vector<int> SightRedrawnFor;

struct SightProbe : TestTroop {
    using TestTroop::TestTroop;
    void UpdateSightInView() override { SightRedrawnFor.push_back(owner); }
};

// Each of the three kingdoms gets a live troop with kindWord 999 and a dead one at deadFlag 5,
// both removed by this Update. The player's side 1 and side 3, held by the player at relation 1,
// give two redraws each; the enemy's side 2 gives none, hence {1, 1, 3, 3}.
TEST_F(WorldStep, RemovingAPlayersOrAlliedTroopRedrawsTheSight) {
    SightRedrawnFor.clear();
    TestKingdom* ally = AddKingdom(3);
    player->relations[3] = 1;
    for (Kingdom* k :
         {static_cast<Kingdom*>(player), static_cast<Kingdom*>(enemy), static_cast<Kingdom*>(ally)}) {
        // x is 4 plus the side, so each kingdom's troops stand in their own column.
        auto* t = new SightProbe(k->nationIndex, 4 + k->nationIndex, 5);
        t->kindWord = 999;
        k->fieldUnits.Add(uintptr_t(t));
        auto* dead = new SightProbe(k->nationIndex, 4 + k->nationIndex, 9);
        dead->deadFlag = 5;
        k->fieldUnits.Add(uintptr_t(dead));
    }
    map->Update();
    EXPECT_EQ(SightRedrawnFor, (std::vector<int>{1, 1, 3, 3}));
    EXPECT_EQ(player->fieldUnits.GetCount() + enemy->fieldUnits.GetCount() + ally->fieldUnits.GetCount(), 0);
}

TEST_F(WorldStep, TheWalkSurvivesTroopsLeavingAndTakesInTroopsAddedOnTheWay) {
    // The step callbacks capture nothing, so they reach the troops through these statics.
    static TestTroop* second;
    static TestTroop* added;
    static Kingdom* kingdom;
    TestTroop* first = Add(enemy, 5, 5);
    second = Add(enemy, 6, 5);
    TestTroop* third = Add(enemy, 7, 5);
    kingdom = enemy;
    added = new TestTroop(2, 8, 5);
    // The first troop's step takes the second out of the list (into a city) and brings a new one.
    first->onStep = [](TestTroop*) {
        kingdom->fieldUnits.RemoveValue(uintptr_t(second));
        kingdom->fieldUnits.Add(uintptr_t(added));
    };
    // The third takes itself out.
    third->onStep = [](TestTroop* t) { kingdom->fieldUnits.RemoveValue(uintptr_t(t)); };
    // One Update walks the list. second is taken out before its turn and never steps, while added,
    // appended during the walk, steps in the same frame. third steps, takes itself out and gets no
    // animation tick; first, still listed, gets one.
    map->Update();
    EXPECT_EQ(first->steps, 1);
    EXPECT_EQ(second->steps, 0);
    EXPECT_EQ(third->steps, 1);
    EXPECT_EQ(third->animationTicks, 0);
    EXPECT_EQ(added->steps, 1);
    EXPECT_EQ(first->animationTicks, 1);
    // Both were taken off the field list without being deleted, so the test frees them.
    delete second;
    delete third;
}

// Offsets are from the gate cell GateCell reports for the city's kind; arrival counts at (0, 0),
// (-1, 1), (2, -1) and (-1, 2), but not at (-1, 0) or (1, 1). At the gate, an own city of kind 0
// or 2 takes the troop in. An open enemy city of kind 6 is entered and captured, which clears its
// open flag and makes the enemy recall troops aimed at city 3. An open enemy kind 2, a closed
// enemy kind 1 and an own kind 4 halt the troop instead.
TEST_F(WorldStep, ArrivalAtACityByEntryCellAndRole) {
    TestCity city;
    city.id = 3;
    city.SetInt(CityLayout::kX, 10);
    city.SetInt(CityLayout::kY, 20); // a troop arrives by the gate, whose cell follows the kind
    struct Case {
        const char* what;
        int dx, dy;
        int cityKind, owner, officerKind;
        bool open;
        bool entered, halted, captured;
    } cases[] = {
        {"own city, entry cell", 0, 0, 0, 1, 2, false, true, false, false},
        {"one left: not there", -1, 0, 0, 1, 2, false, false, false, false},
        {"(-1, 1): there", -1, 1, 0, 1, 2, false, true, false, false},
        {"(2, -1): there", 2, -1, 0, 1, 2, false, true, false, false},
        {"(-1, 2): there", -1, 2, 0, 1, 2, false, true, false, false},
        {"(1, 1): not there", 1, 1, 0, 1, 2, false, false, false, false},
        {"own kind 2", 0, 0, 2, 1, 2, false, true, false, false},
        {"enemy kind 2", 0, 0, 2, 2, 2, true, false, true, false},
        {"enemy kind 1 closed", 0, 0, 1, 2, 2, false, false, true, false},
        {"enemy kind 6 open", 0, 0, 6, 2, 2, true, true, false, true},
        {"own kind 4", 0, 0, 4, 1, 2, false, false, true, false},
        {"officer kind 5 at kind 1", 3, 3, 1, 1, 5, false, false, true, false},
        {"officer kind 5 at kind 0", 0, 0, 0, 1, 5, false, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        city.SetInt(CityLayout::kKind, c.cityKind);
        // Recomputed per case, since the gate cell depends on the kind just set.
        int32_t gateX = 0, gateY = 0;
        city.GateCell(gateX, gateY);
        TestTroop* t = Add(player, gateX + c.dx, gateY + c.dy);
        t->officer->Set(OfficerLayout::kAttribute, c.officerKind);
        t->actionCode = 6; // following its target in
        t->targetObject = &city;
        city.ownerSide = c.owner;
        city.emptyFlag = c.open ? 1 : 0;
        city.entered.clear();
        player->taken.clear();
        enemy->recalled.clear();
        map->Update();
        EXPECT_EQ(!city.entered.empty(), c.entered);
        EXPECT_EQ(t->halts, c.halted ? 1 : 0);
        EXPECT_EQ(!player->taken.empty(), c.captured);
        if (c.captured) {
            EXPECT_EQ(city.emptyFlag, 0);
            EXPECT_EQ(enemy->recalled, std::vector<int>{3}); // the city id, as troops keep it
        }
        // The troop is taken off the field list and every map cell and freed, so the next case
        // starts without it.
        player->fieldUnits.RemoveValue(uintptr_t(t));
        map->RemoveObjectEverywhere(uintptr_t(t));
        delete t;
    }
}

// The troop stands on the cell above the gate. It goes in only when it has stopped or is held up
// waiting, its cell is marked with this city's id 3, and the city is its own and of kind 0 or 2.
// Still walking, in open country (id 0), in another city's yard (id 4), or at an enemy or kind 4
// city, it neither enters, halts nor captures.
TEST_F(WorldStep, AWalkInThatEndsBesideTheGateInTheYardGoesInOnlyWhereTheTroopMayEnter) {
    TestCity city;
    city.id = 3;
    city.SetInt(CityLayout::kX, 10);
    city.SetInt(CityLayout::kY, 20);
    struct Case {
        const char* what;
        int cityKind, owner;
        bool open;
        int groundId;    // the city id marked on the troop's cell, 0 for open country
        bool stillGoing; // a step under way
        bool heldUp;     // waiting for a troop on the next cell
        bool entered, halted, captured;
    } cases[] = {
        {"own keep, stopped in its yard", 0, 1, false, 3, false, false, true, false, false},
        {"own keep, still walking through its yard", 0, 1, false, 3, true, false, false, false, false},
        {"own keep, held up in its yard", 0, 1, false, 3, true, true, true, false, false},
        {"own keep, stopped outside its yard", 0, 1, false, 0, false, false, false, false, false},
        {"own keep, stopped in another city's yard", 0, 1, false, 4, false, false, false, false, false},
        {"own fort of an owner-only kind", 2, 1, false, 3, false, false, true, false, false},
        {"enemy castle open for the taking", 6, 2, true, 3, false, false, false, false, false},
        {"enemy fort", 2, 2, false, 3, false, false, false, false, false},
        {"own place of a kind none enter", 4, 1, false, 3, false, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        city.SetInt(CityLayout::kKind, c.cityKind);
        int32_t gateX = 0, gateY = 0;
        city.GateCell(gateX, gateY);
        // The cell above the gate, not one of its entry cells: where a walk in from the north
        // ends while another troop stands on the gate.
        const int x = gateX, y = gateY - 1;
        // The unit at (x, y) stands on cell row 2 * y, so the yard mark goes there; each case
        // rewrites it.
        map->CellAt(x, 2 * y)->cityId = uint8_t(c.groundId);
        TestTroop* t = Add(player, x, y);
        t->actionCode = 6; // following its target in
        t->targetObject = &city;
        // A non-zero velocity makes the step still under way.
        t->velX = c.stillGoing ? 8000 : 0;
        t->waiting = c.heldUp ? 1 : 0;
        city.ownerSide = c.owner;
        city.emptyFlag = c.open ? 1 : 0;
        city.entered.clear();
        player->taken.clear();
        map->Update();
        EXPECT_EQ(!city.entered.empty(), c.entered);
        EXPECT_EQ(t->halts, c.halted ? 1 : 0);
        EXPECT_EQ(!player->taken.empty(), c.captured);
        player->fieldUnits.RemoveValue(uintptr_t(t));
        map->RemoveObjectEverywhere(uintptr_t(t));
        delete t;
    }
}

// A client leaves city entry to the host: it lets no troop in, captures nothing and sends no
// record. On the host the same frame enters and captures the open enemy castle and sends one
// record. Then, in team mode, a city owned by side 3, allied to the player, takes the troop in
// without halting it.
TEST_F(WorldStep, CityEntryIsTheHostsAndACaptureTravelsAsARecord) {
    TestCity city;
    city.id = 7;
    city.SetInt(CityLayout::kX, 10);
    city.SetInt(CityLayout::kY, 20); // a castle: its gate's unit cell is (13, 19)
    city.ownerSide = 2;
    city.emptyFlag = 1;
    TestTroop* t = Add(player, 13, 19);
    t->actionCode = 6; // following its target in
    t->targetObject = &city;
    t->officer->Set(OfficerLayout::kPersonNumber, 321);
    // City id 7 is entry 6 of the city table.
    map->cities[6] = &city;
    map->cityCount = 7;

    Networked(false);
    map->Update();
    EXPECT_TRUE(city.entered.empty());
    EXPECT_TRUE(player->taken.empty());
    // The client's frame sent nothing.
    EXPECT_TRUE(testsupport::SentRecords().empty());

    Networked(true);
    map->Update();
    EXPECT_EQ(city.entered.size(), 1u);
    ASSERT_EQ(player->taken.size(), 1u);
    // The record names the city by its index and the troop by its unit id.
    ASSERT_EQ(testsupport::SentRecords().size(), 1u);
    const uint32_t unit = t->UnitId();
    const std::vector<uint8_t> expected = {
        0x00, 0x05, 0, 0, 16, 0, 0, 0, 6, 0, 0, 0, uint8_t(unit), uint8_t(unit >> 8), 0, 0};
    EXPECT_EQ(testsupport::SentRecords()[0], expected);

    // Team play: an ally's city takes the troop in.
    TheGameController->teamMode = 1;
    city.entered.clear();
    city.emptyFlag = 0;
    city.ownerSide = 3;
    TestKingdom* ally = AddKingdom(3);
    ally->relations[1] = 1;
    map->Update();
    EXPECT_EQ(city.entered.size(), 1u);
    EXPECT_EQ(t->halts, 0);
    // Emptied again so the map keeps no pointer to the stack city after the test.
    map->cities[6] = nullptr;
    map->cityCount = 0;
}

// The troop at (11, 9) is next to the entrance (10, 10). With status 0, kind 4 of owner 1 asks
// when free and halts when occupied, while kind 5 of owner 2 asks even when occupied. With status
// 1, kind 4 of owner 2 and kind 5 of owner 1 halt, while kind 5 of owner 2 asks. A refused request
// at kind 3 is asked and still halts.
TEST_F(WorldStep, ArrivalAtASubCastle) {
    TestSubCastle sc;
    sc.entranceX = 10;
    sc.entranceY = 10;
    TestTroop* t = Add(player, 11, 9);
    t->actionCode = 6; // following its target in
    t->targetObject = &sc;
    t->targetIsSubCastle = 1;
    struct Case {
        int kind, owner, occupied, status;
        bool accept;
        bool asked, halted;
    } cases[] = {
        {4, 1, 0, 0, true, true, false}, {4, 1, 1, 0, true, false, true}, {5, 2, 1, 0, true, true, false},
        {4, 2, 0, 1, true, false, true}, {5, 1, 0, 1, true, false, true}, {5, 2, 0, 1, true, true, false},
        {3, 2, 0, 0, false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind << " owner " << c.owner << " occupied "
                                        << c.occupied << " status " << c.status);
        sc.SetInt(SubCastleLayout::kKind, c.kind);
        sc.ownerSide = c.owner;
        sc.occupied = c.occupied;
        sc.accept = c.accept;
        sc.asked.clear();
        t->officer->StatusWord() = c.status;
        // halts accumulates, so it is reset before each case.
        t->halts = 0;
        map->Update();
        EXPECT_EQ(!sc.asked.empty(), c.asked);
        EXPECT_EQ(t->halts, c.halted ? 1 : 0);
    }
}

// Keeps a copy of every troop value command's payload; other command codes are ignored.
std::vector<std::vector<uint8_t>> ValuesSent;
void RecordValueCommand(uint8_t code, const uint8_t* payload, size_t length) {
    if (code == kTroopValueCommand) ValuesSent.emplace_back(payload, payload + length);
}

// Layers 0x37B0, 0x37C0 and 0x37D3 are springs, 0x37F8 and 0x381B poison, and 0x3900 plain ground.
// The first Update sets status 4 or 5 and attaches a category 3 effect at the troop's pixel
// position, 40 per column and 20 per unit row. Ten more frames change HP by 2 in single play and
// on the host but not on a client. Only the host sends the new HP, and full HP gets no status at
// all.
TEST_F(WorldStep, HealingAndPoisonGroundChangeStaminaOnlyWhereCommandsApply) {
    SetGameCommandSender(RecordValueCommand);
    struct Case {
        const char* what;
        uint16_t layer;
        bool networked, host;
        int hp, maxHp;
        int hpAfter10;
        int status;
        size_t sent;
    } cases[] = {
        {"spring, single", 0x37B0, false, false, 50, 100, 52, 4, 0},
        {"spring, host", 0x37D3, true, true, 50, 100, 52, 4, 1},
        {"spring, client", 0x37C0, true, false, 50, 100, 50, 4, 0},
        {"spring, full", 0x37B0, false, false, 100, 100, 100, 0, 0},
        {"poison, single", 0x37F8, false, false, 50, 100, 48, 5, 0},
        {"poison, client", 0x381B, true, false, 50, 100, 50, 5, 0},
        {"plain ground", 0x3800 + 0x100, false, false, 50, 100, 50, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ValuesSent.clear();
        TheGameController->networked = c.networked;
        TheGameController->isHost = c.host;
        TestTroop* t = Add(player, 12, 12);
        t->officer->Set(OfficerLayout::kAttribute, 1);
        t->officer->Set(OfficerLayout::kHp, c.hp);
        t->officer->Set(OfficerLayout::kMaxHp, c.maxHp);
        t->officer->Set(OfficerLayout::kPolicy, 9);
        // The troop at (12, 12) stands on cell (12, 24).
        map->CellAt(12, 24)->layerTile = c.layer;
        map->Update();
        EXPECT_EQ(t->officer->TerrainStatus(), c.status);
        EXPECT_EQ(t->attachedEffects[0] != nullptr, c.status != 0);
        if (t->attachedEffects[0]) {
            EXPECT_EQ(t->attachedEffects[0]->category, 3);
            EXPECT_EQ(t->attachedEffects[0]->id, c.status);
            EXPECT_EQ(t->attachedEffects[0]->x, 12 * 40);
            EXPECT_EQ(t->attachedEffects[0]->y, 12 * 20);
        }
        for (int i = 0; i < 10; ++i)
            map->Update();
        EXPECT_EQ(t->officer->Get(OfficerLayout::kHp), c.hpAfter10);
        ASSERT_EQ(ValuesSent.size(), c.sent);
        if (c.sent) {
            // The new strength travels, kind 1, for the troop on the field.
            ByteReader in(ValuesSent[0].data(), ValuesSent[0].size());
            EXPECT_EQ(in.u32(), t->UnitId());
            in.skip(12);
            EXPECT_EQ(int32_t(in.u32()), c.hpAfter10);
            EXPECT_EQ(in.u32(), 1u);
        }
        // When healing changed HP, policy 9 is also set back to 0.
        if (c.status == 4 && c.hpAfter10 != c.hp) {
            EXPECT_EQ(t->officer->Get(OfficerLayout::kPolicy), 0);
        }
        // Each case frees its troop; the next case rewrites the cell's layer.
        player->fieldUnits.RemoveValue(uintptr_t(t));
        map->RemoveObjectEverywhere(uintptr_t(t));
        delete t;
    }
    // Clears the sender so later tests send nothing through RecordValueCommand.
    SetGameCommandSender(nullptr);
}

// From 99 of 100, healing stops at the maximum and drops the status and its effect. Person 435
// gets no status on poison ground 0x3801. Person 1, from HP 2, falls to 0 within 11 frames through
// one recorded hit of (100, 0), after which the status and effect are gone too.
TEST_F(WorldStep, HealingEndsAtTheMaximumAndPoisonKillsAtZero) {
    TestTroop* t = Add(player, 12, 12);
    t->officer->Set(OfficerLayout::kAttribute, 1);
    t->officer->Set(OfficerLayout::kHp, 99);
    t->officer->Set(OfficerLayout::kMaxHp, 100);
    map->CellAt(12, 24)->layerTile = 0x37B5;
    for (int i = 0; i < 11; ++i)
        map->Update();
    EXPECT_EQ(t->officer->Get(OfficerLayout::kHp), 100); // 101 cut to the maximum
    EXPECT_EQ(t->officer->TerrainStatus(), 0);
    EXPECT_EQ(t->attachedEffects[0], nullptr);

    // Immune officers stand on it unharmed.
    t->officer->Set(OfficerLayout::kPersonNumber, 435);
    map->CellAt(12, 24)->layerTile = 0x3801;
    map->Update();
    EXPECT_EQ(t->officer->TerrainStatus(), 0);

    t->officer->Set(OfficerLayout::kPersonNumber, 1);
    t->officer->Set(OfficerLayout::kHp, 2);
    for (int i = 0; i < 11; ++i)
        map->Update();
    EXPECT_EQ(t->officer->Get(OfficerLayout::kHp), 0);
    ASSERT_EQ(t->hits.size(), 1u);
    EXPECT_EQ(t->hits[0], std::make_pair(100, 0));
    EXPECT_EQ(t->officer->TerrainStatus(), 0);
    EXPECT_EQ(t->attachedEffects[0], nullptr);
}

// Person 441 lives with HP 1 and steps; at HP 0 the next Update marks it dead, takes it off its
// cell and gives it no step. An ambusher (ambush 3) takes no step in a running game, but steps
// once the game is stopped and in stage edit mode; both flags are reset at the end.
TEST_F(WorldStep, ThePersonOf441DiesWhenEmptyAndAmbushersWait) {
    TestTroop* t = Add(player, 5, 5);
    t->officer->Set(OfficerLayout::kPersonNumber, 441);
    t->officer->Set(OfficerLayout::kHp, 1);
    map->Update();
    EXPECT_EQ(t->deadFlag, 0);
    EXPECT_EQ(t->steps, 1);
    t->officer->Set(OfficerLayout::kHp, 0);
    map->Update();
    EXPECT_EQ(t->deadFlag, 1);
    EXPECT_EQ(t->steps, 1);
    EXPECT_EQ(map->FirstObjectAt(5, 5), 0u);

    TestTroop* hidden = Add(player, 8, 8);
    hidden->officer->Set(OfficerLayout::kAmbush, 3);
    map->Update();
    EXPECT_EQ(hidden->steps, 0);
    TheGameController->running = 0;
    TheScreenSettings->stageEditMode = 1;
    map->Update();
    EXPECT_EQ(hidden->steps, 1);
    TheScreenSettings->stageEditMode = 0;
    TheGameController->running = 1;
}

// A convoy sent with no gold has no strength from the start: while it still carries food, an item
// or a soldier it travels on, and it goes once it has given everything up.
TEST_F(WorldStep, AConvoyWithoutGoldLivesWhileItCarriesSomething) {
    // Each load is tried on a fresh troop: kMp 500 as food, the value 7 at kWeapon + 36 as an
    // item, or a stack soldier in the follower list.
    enum class Load { Food, Item, Soldier };
    for (Load load : {Load::Food, Load::Item, Load::Soldier}) {
        SCOPED_TRACE(static_cast<int>(load));
        TestTroop* t = Add(player, 5, 5);
        t->officer->Set(OfficerLayout::kPersonNumber, 441);
        t->officer->Set(OfficerLayout::kHp, 0);
        TestTroop soldier(player->nationIndex, 0, 0);
        if (load == Load::Food) t->officer->Set(OfficerLayout::kMp, 500);
        if (load == Load::Item) t->officer->Set(OfficerLayout::kWeapon + 4 * 9, 7);
        if (load == Load::Soldier) {
            t->EnsureFollowers();
            t->followers->Add(uintptr_t(&soldier));
        }
        map->Update();
        EXPECT_EQ(t->deadFlag, 0);
        EXPECT_EQ(t->steps, 1);
        EXPECT_EQ(map->FirstObjectAt(5, 5), uintptr_t(t));

        // Unloaded, it carries nothing and goes.
        t->officer->Set(OfficerLayout::kMp, 0);
        t->officer->Set(OfficerLayout::kWeapon + 4 * 9, 0);
        // The stack soldier is taken out of the list before it goes out of scope.
        if (t->followers) t->followers->RemoveAll();
        map->Update();
        EXPECT_EQ(t->deadFlag, 1);
        EXPECT_EQ(map->FirstObjectAt(5, 5), 0u);
        // Five more frames finish the death count and take the troop off the field list.
        for (int i = 0; i < 5; ++i)
            map->Update();
        EXPECT_FALSE(Holds(player->fieldUnits, t));
    }
}

// The troop targets a same-side piece with officer attribute 17. A client does not halt it, but
// the host does. Once the piece's state becomes 13, the step drops it as the target.
TEST_F(WorldStep, AnEngagedGatePieceOfTheSameSideHaltsTheTroopOnTheHost) {
    TestTroop* t = Add(player, 5, 5);
    TestTroop* piece = Add(player, 6, 5);
    piece->officer->Set(OfficerLayout::kAttribute, 17);
    t->targetTroop = piece;
    Networked(false);
    map->Update();
    EXPECT_EQ(t->halts, 0);
    Networked(true);
    map->Update();
    EXPECT_EQ(t->halts, 1);
    piece->state = 13;
    map->Update();
    EXPECT_EQ(t->targetTroop, nullptr);
}

// NumberTableValues[5] is set before the shot. The missile flies from (3, 2) to (3, 7); after four
// frames it has landed but hit no one. The fifth frame applies one hit to the troop at the target,
// removes the missile and leaves the enemy's score at 5.
TEST_F(WorldStep, TheMissileListStepsAndDropsLandedMissiles) {
    NumberTableValues[5] = 2.0;
    TestTroop* victim = Add(player, 3, 7);
    TestTroop* shooter = Add(enemy, 3, 2);
    shooter->officer->Set(OfficerLayout::kAttack, 10);
    auto* m = new Missile(nullptr, 0, 3, 2, 3, 7, 2, 0); // 100 pixels straight down
    m->power = 10;
    map->missiles->Add(uintptr_t(m));
    for (int frame = 1; frame <= 4; ++frame) {
        map->Update();
        ASSERT_EQ(map->missiles->GetCount(), 1) << frame;
    }
    EXPECT_EQ(m->landed, 1);
    EXPECT_TRUE(victim->hits.empty());
    map->Update();
    EXPECT_EQ(map->missiles->GetCount(), 0);
    EXPECT_EQ(victim->hits.size(), 1u);
    EXPECT_EQ(enemy->score, 5);
}

// Triggers run once per Tick in play. They do not run in stage edit mode unless triggerWord is
// set, nor while the pause screen is up, nor with editor keys on.
TEST_F(WorldStep, TickRunsTheTriggersByModeAndStopsAtTheEnd) {
    struct Recorder : FrontEndServices {
        int triggers = 0;
        void CheckTriggers(EventManager*) override { ++triggers; }
    } recorder;
    // The previous services are kept and put back at the end.
    FrontEndServices* before = GetFrontEndServices();
    SetFrontEndServices(&recorder);
    EventManager events;
    TheGameController->eventManager = &events;
    map->Tick();
    EXPECT_EQ(recorder.triggers, 1);
    TheScreenSettings->stageEditMode = 1;
    map->Tick();
    EXPECT_EQ(recorder.triggers, 1);
    TheGameController->triggerWord = 1;
    map->Tick();
    EXPECT_EQ(recorder.triggers, 2);
    TheScreenSettings->stageEditMode = 0;
    TheGameController->pauseScreen = 1;
    map->Tick();
    EXPECT_EQ(recorder.triggers, 2);
    TheGameController->pauseScreen = 0;
    TheScreenSettings->editorKeys = 1;
    map->Tick();
    EXPECT_EQ(recorder.triggers, 2);
    TheScreenSettings->editorKeys = 0;
    // The calendar: a day passes when the counter had reached the period.
    const int32_t period = CalendarDayPeriod(TheScreenSettings->gameSpeed, 0);
    TheScreenSettings->day = 3;
    TheScreenSettings->calendarStepFrames = 0;
    for (int i = 0; i < period; ++i)
        map->Tick();
    EXPECT_EQ(TheScreenSettings->day, 3);
    map->Tick();
    EXPECT_EQ(TheScreenSettings->day, 4);
    // Cleared so the controller does not point at the stack EventManager afterwards.
    TheGameController->eventManager = nullptr;
    SetFrontEndServices(before);
}

// The troop is first taken off the map, so only PlaceUnits puts it back; two calls must still
// leave a single entry at (9, 9), with nothing after it in the cell's chain.
TEST_F(WorldStep, PlaceUnitsPutsAmbushersOnTheirCellsOnce) {
    TestTroop* hidden = Add(player, 9, 9);
    map->RemoveObjectEverywhere(uintptr_t(hidden));
    hidden->officer->Set(OfficerLayout::kAmbush, 1);
    map->PlaceUnits(0);
    map->PlaceUnits(0);
    EXPECT_EQ(map->FirstObjectAt(9, 9), uintptr_t(hidden));
    EXPECT_EQ(map->NextObjectAt(), 0u);
}

// Saved while the battle had started, the groups were stored without their followers: the guards
// come back from the leaders' guard slots.
TEST_F(WorldStep, RebuildKeepsLeadersAndBringsTheirGuardsBackForASavedGame) {
    // With the battle started and a saved game loading, the follower without a leader flag is
    // deleted. The leader is halted and takes group id 600 from nextUnitId, which moves to 601.
    // Two guards are built from escort slots 0 and 5, so the field list ends with the leader and
    // the two guards.
    TheScreenSettings->battleStarted = 1;
    TestTroop* leader = Add(player, 36, 10);
    bool gone = false;
    TestTroop* loose = Add(player, 5, 5);
    loose->leaderFlag = 0;
    loose->deleted = &gone;
    leader->followers = new LinkList;
    leader->followers->Add(uintptr_t(loose));
    leader->officer->Set(OfficerLayout::kEscorts + 4 * 0, 77);
    leader->officer->Set(OfficerLayout::kEscorts + 4 * 5, 78);
    // The guards are made from the general templates of their person numbers.
    uint8_t templates[2][OfficerLayout::kSize] = {};
    templates[0][OfficerLayout::kPersonNumber] = 77;
    templates[1][OfficerLayout::kPersonNumber] = 78;
    const int32_t savedCount = GeneralTemplateCount;
    GeneralTemplateTable[77] = templates[0];
    GeneralTemplateTable[78] = templates[1];
    GeneralTemplateCount = 79;
    TheGameController->loadingSavedGame = 1;
    map->nextUnitId = 600;
    map->RebuildStageTroops();
    TheGameController->loadingSavedGame = 0;
    EXPECT_TRUE(gone);
    EXPECT_EQ(leader->halts, 1);
    EXPECT_EQ(leader->groupId, 600);
    EXPECT_EQ(map->nextUnitId, 601);
    ASSERT_EQ(leader->followers->GetCount(), 2);
    auto* f0 = reinterpret_cast<Troop*>(leader->followers->GetAt(0));
    auto* f1 = reinterpret_cast<Troop*>(leader->followers->GetAt(1));
    EXPECT_EQ(f0->officer->Get(OfficerLayout::kPersonNumber), 77);
    EXPECT_EQ(f1->officer->Get(OfficerLayout::kPersonNumber), 78);
    GeneralTemplateTable[77] = GeneralTemplateTable[78] = nullptr;
    GeneralTemplateCount = savedCount;
    // The guards land at cellX 37 and 39, to the right of the leader at 36.
    EXPECT_EQ(f0->cellX, 37);
    EXPECT_EQ(f1->cellX, 39); // kept on the grid
    EXPECT_EQ(f0->groupId, 600);
    EXPECT_EQ(player->fieldUnits.GetCount(), 3);
    TheScreenSettings->battleStarted = 0;
}

// A saved game's groups came whole from the file: nothing is made from the guard slots, nothing is
// halted, the followers and the paired troop stay with their leader as they were saved, and a
// follower whose leader is gone goes.
TEST_F(WorldStep, RebuildLeavesTheGroupsASavedGameBroughtWhole) {
    // Without battleStarted the saved groups stay as they were: the leader keeps state 1 and is
    // not halted, nextUnitId stays 600, and no guard is made from the escort slot. The stray names
    // the leader but is in neither its follower list nor its pairedTroop, so it is deleted.
    TestTroop* leader = Add(player, 10, 10);
    leader->state = 1;
    leader->officer->Set(OfficerLayout::kEscorts, 77);
    auto follower = [&](int x) {
        TestTroop* f = Add(player, x, 12);
        f->leaderFlag = 0;
        f->leader = leader;
        return f;
    };
    TestTroop* kept = follower(11);
    TestTroop* paired = follower(12);
    leader->followers = new LinkList;
    leader->followers->Add(uintptr_t(kept));
    leader->pairedTroop = paired;
    bool strayGone = false;
    TestTroop* stray = follower(13); // names the leader but is in none of its lists
    stray->deleted = &strayGone;
    map->nextUnitId = 600;
    TheGameController->loadingSavedGame = 1;
    map->RebuildStageTroops();
    TheGameController->loadingSavedGame = 0;

    EXPECT_TRUE(strayGone);
    EXPECT_EQ(player->fieldUnits.GetCount(), 3);
    ASSERT_EQ(leader->followers->GetCount(), 1);
    EXPECT_EQ(leader->followers->GetAt(0), uintptr_t(kept));
    EXPECT_EQ(leader->pairedTroop, paired);
    EXPECT_EQ(leader->halts, 0);
    EXPECT_EQ(leader->state, 1);
    EXPECT_EQ(map->nextUnitId, 600);
    // The group moves as one: its members share a group id no new unit number can take.
    EXPECT_EQ(kept->groupId, leader->groupId);
    EXPECT_EQ(paired->groupId, leader->groupId);
    EXPECT_LT(leader->groupId, 0);
}

// Counts UpdateOpenState calls instead of opening or closing anything.
struct CountingGate : CastleGate {
    int32_t UpdateOpenState() override {
        ++updates;
        return 0;
    }
    int updates = 0;
};

// In game mode (GameModeFlag 1), gates of direction 0 and 1 are updated once per Update and
// direction 2 not at all. In the editor (0), gate 0 gets no further update.
TEST_F(WorldStep, GatesOfKindsZeroAndOneOpenAndCloseInGameMode) {
    CountingGate* gates[3];
    for (int kind = 0; kind < 3; ++kind) {
        gates[kind] = new CountingGate;
        gates[kind]->direction = kind;
        enemy->gates.Add(uintptr_t(gates[kind]));
    }
    const int32_t savedMode = GameModeFlag;
    GameModeFlag = 1;
    map->Update();
    EXPECT_EQ(gates[0]->updates, 1);
    EXPECT_EQ(gates[1]->updates, 1);
    EXPECT_EQ(gates[2]->updates, 0);
    GameModeFlag = 0; // the editor
    map->Update();
    EXPECT_EQ(gates[0]->updates, 1);
    GameModeFlag = savedMode;
}

// Only the player's troops with officer attribute 1 are restored. changed gets back type 40 and
// one refresh recorded in mode 1, while same already had 40 and is not refreshed. notKind1 and the
// enemy's troop keep 41, and the controller's mode is 0 again afterwards.
TEST_F(WorldStep, RestorePlayerUnitsPutsBackTheSavedTypeAndFacing) {
    TestTroop* changed = Add(player, 5, 5);
    TestTroop* same = Add(player, 6, 5);
    TestTroop* notKind1 = Add(player, 7, 5);
    TestTroop* foe = Add(enemy, 8, 5);
    for (TestTroop* t : {changed, same, notKind1, foe}) {
        t->officer->Set(OfficerLayout::kAttribute, 1);
        t->savedUnitType = 40;
        t->savedFacing = 3;
        t->currentType = 41;
        t->facing = 3;
    }
    same->currentType = 40;
    notKind1->officer->Set(OfficerLayout::kAttribute, 2);
    TheGameController->mode = 0;
    map->RestorePlayerUnits();
    EXPECT_EQ(changed->currentType, 40);
    EXPECT_EQ(changed->refreshedInMode, std::vector<int>{1});
    EXPECT_TRUE(same->refreshedInMode.empty());
    EXPECT_EQ(notKind1->currentType, 41);
    EXPECT_EQ(foe->currentType, 41);
    EXPECT_EQ(TheGameController->mode, 0);
}

} // namespace

// A broken gate stays open through the world steps, its pieces off their cells, until it is
// restored; then the next step closes it with the pieces back. (Re-closing it would put destroyed
// pieces back on the gateway for good.)
TEST_F(WorldStep, ABrokenGateStaysOpenUntilItIsRestored) {
    // The gate has 8 pieces whose cells are in gateCells. After SetOpen(3), the first game-mode
    // Update closes it with every piece on its cell. A 500-point hit on piece 3 opens it at once
    // to openState 2, and five frames leave it open with no piece on a cell. After Restore, the
    // next Update closes it with all 8 back.
    auto* gate = new CastleGate(10, 10, 0, 2, 0, 12, 8);
    enemy->gates.Add(uintptr_t(gate));
    map->kingdomTable[2] = enemy; // where a struck piece finds its gate
    for (Troop* p : gate->pieces)
        p->officer->Set(OfficerLayout::kMaxHp, 120);
    gate->SetStrength(1);
    // Counts pieces registered on their own gate cell by walking the object chain of each of the 8
    // cells.
    auto piecesOnCells = [&] {
        int on = 0;
        for (int i = 0; i < 8; ++i)
            for (uintptr_t v = map->FirstObjectAt(gate->gateCells[i][0], gate->gateCells[i][1]); v != 0;
                 v = map->NextObjectAt())
                on += v == uintptr_t(gate->pieces[i]);
        return on;
    };
    // Gates update only in game mode; the old value is put back at the end.
    const int32_t savedMode = GameModeFlag;
    GameModeFlag = 1;
    gate->SetOpen(3); // as at stage start
    map->Update();
    ASSERT_EQ(gate->openState, 0);
    ASSERT_EQ(piecesOnCells(), 8);

    TestTroop* foe = Add(player, 30, 30);
    gate->pieces[3]->TakeHit(500, 1, foe);
    ASSERT_EQ(gate->openState, 2);
    for (int frame = 0; frame < 5; ++frame)
        map->Update();
    EXPECT_EQ(gate->openState, 2);
    EXPECT_EQ(piecesOnCells(), 0);

    gate->Restore();
    map->Update();
    EXPECT_EQ(gate->openState, 0);
    EXPECT_EQ(piecesOnCells(), 8);
    GameModeFlag = savedMode;
}

// A general walking into his own castle: his escort goes inside. A city's unit (led-unit word set)
// joins the city's units and leaves the map and the field list; a field general (led-unit word 0)
// belongs to no city list and stays where he stands, on his kingdom's field list.
TEST_F(WorldStep, AGeneralGoingIntoHisCastleTakesHisEscortInside) {
    map->kingdomTable[1] = player;
    struct Case {
        const char* what;
        uint16_t ledUnit;
        bool listedByCity;
    } cases[] = {{"a city's unit", 1, true}, {"a field general", 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A real City rather than TestCity, so the entry goes through the city's own handling; the
        // kind is set to 0 below.
        City city(1);
        city.id = 3;
        city.SetInt(CityLayout::kKind, 0);
        city.SetInt(CityLayout::kX, 10);
        city.SetInt(CityLayout::kY, 20); // a castle: its gate's unit cell is (13, 19)
        TestTroop* general = Add(player, 13, 19);
        general->officer->Set(OfficerLayout::kAttribute, 1);
        general->ledUnit = c.ledUnit;
        general->actionCode = 6; // following its target in
        general->targetObject = &city;
        TestTroop* escort = Add(player, 14, 19);
        escort->leaderFlag = 0;
        escort->leader = general;
        if (!general->followers) general->followers = new LinkList;
        general->followers->Add(uintptr_t(escort));

        map->Update();
        EXPECT_EQ(escort->hidden, 1);
        EXPECT_EQ(escort->inCity, 1);
        EXPECT_EQ(map->FirstObjectAt(escort->cellX, escort->cellY), 0u) << "the escort is still on the map";
        EXPECT_EQ(general->hidden, c.listedByCity ? 1 : 0);
        EXPECT_EQ(map->FirstObjectAt(general->cellX, general->cellY) != 0, !c.listedByCity);
        EXPECT_EQ(Holds(city.units, general), c.listedByCity);
        EXPECT_EQ(Holds(player->fieldUnits, general), !c.listedByCity);
    }
}
