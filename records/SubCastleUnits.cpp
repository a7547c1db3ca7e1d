/*
 * Puts a sub-castle and its units on the battle map and moves troops in and out of it. Entries and
 * sorties go through a Request step. Where this station decides, it applies the change and also
 * sends it on in a networked game; where another station decides, it only sends it on the record
 * channel. The leader, the unit list and unitsShown are the shared state: a shown unit stands on a
 * formation cell, while a hidden one is held inside. Tick drives sorties, and TickGarrison ages a
 * garrison post's units and offers one of them to the city.
 */
#include "Program/GameController.h"
#include "Program/GameParameters.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "net/CityValueCommand.h"
#include "net/CommandLookups.h"
#include "net/GameRecordChannel.h"
#include "net/StateCommands.h"
#include "net/TroopValueCommand.h"
#include "records/City.h"
#include "records/CityTroopLists.h"
#include "records/DeployedOrder.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/city/CityPanelSwitch.h"
#include "world/BattleMap.h"
#include "world/MapView.h"

#include <vector>

namespace {
// One formation place: the offset from the sub-castle's unit cell and the facing a troop takes
// there. The leader's row faces 4 and the rest face 8.
struct FormationRow {
    int16_t dx, dy;
    uint8_t facing;
};
// Row 0 is the leader's.
constexpr FormationRow kFormation[9] = {{1, 4, 4}, {0, 3, 8},  {-1, 2, 8}, {1, 2, 8}, {-1, 4, 8},
                                        {0, 1, 8}, {-2, 3, 8}, {2, 3, 8},  {0, 5, 8}};
// Rows 1 to 8 of kFormation hold the units besides the leader, so at most eight of them stand in
// formation.
constexpr int kFormationRows = 8;
constexpr int32_t kExitOffsets[7][2] = {{0, 0}, {1, 0}, {0, 1}, {1, -1}, {-1, 1}, {2, -1}, {-1, 2}};
// The first value of each kind's row of the city size table.
constexpr int32_t kPlaceSize[11] = {12, 7, 6, 6, 7, 7, 7, 7, 5, 6, 6};

// A copy of the list's pointers, so a loop over it may remove units from the list itself, as a
// deploy does, without upsetting the list's cursor.
std::vector<Troop*> Troops(LinkList& list) {
    std::vector<Troop*> out;
    for (uintptr_t v = list.First(); v != 0; v = list.Next())
        out.push_back(reinterpret_cast<Troop*>(v));
    return out;
}

Kingdom* KingdomOf(int32_t side) {
    return TheBattleMap ? TheBattleMap->FindKingdom(side) : nullptr;
}

void LeaveFieldList(Troop* t) {
    citylists::LeaveFieldList(t);
}

// A troop is in its kingdom's field list once at most, or two owners would delete it.
void JoinFieldList(Kingdom* k, Troop* t) {
    citylists::JoinFieldList(k, t);
}

void LeaveCell(Troop* t) {
    if (TheBattleMap) TheBattleMap->RemoveObjectAt(t->cellX, t->cellY, reinterpret_cast<uintptr_t>(t));
}

// Hidden inside, the sub-castle holds the troop; it is off the map and out of the field list.
void HideInside(Troop* t) {
    citylists::WaitInside(t, 2);
    LeaveFieldList(t);
    citylists::LetGoOf(t);
}

// Whether the player sees what the troop sees, counted for that side.
bool MarksSight(const Troop* t, int32_t side) {
    const int32_t player = PlayerKingdom();
    const int32_t policy = t->OfficerValue(OfficerLayout::kPolicy);
    return (policy == 0 && side == player) || policy == player ||
           (side != player && KingdomRelation(player, side) == 1);
}

bool InUnitGrid(int32_t x, int32_t y) {
    return TheBattleMap && x >= 0 && y >= 0 && x < TheBattleMap->unitGridWidth &&
           y < TheBattleMap->unitGridRows;
}

bool FreeForExit(int32_t x, int32_t y) {
    // A unit row y spans cell row 2y, so the obstacle is read there; the unit cell must also hold
    // no object.
    return InUnitGrid(x, y) && TheBattleMap->FirstObjectAt(x, y) == 0 &&
           TheBattleMap->GetCell(x, 2 * y)->obstacle < 1;
}

MapView* Screen() {
    return TheGameController ? TheGameController->gameScreen : nullptr;
}
} // namespace

void SubCastle::PlaceOnMap() {
    ComputeEntrance();
    const int32_t kind = Kind();
    // Kinds outside 0 to 10 take kind 5's size: kind 0 marks 12, while kind 4 or kind 99 marks 7.
    const int32_t size = kind >= 0 && kind <= 10 ? kPlaceSize[kind] : kPlaceSize[5];
    if (TheBattleMap)
        TheBattleMap->MarkArea(Int(SubCastleLayout::kX), Int(SubCastleLayout::kY), size, 5,
                               static_cast<uint16_t>(cityId));
}

void SubCastle::SpawnGarrison() {
    for (uintptr_t v = generals.First(); v != 0; v = generals.Next()) {
        const auto* g = reinterpret_cast<OfficerRecord*>(v);
        // The number comes from a file: one that names no template gives a cleared general.
        const int32_t number = g->Get(OfficerLayout::kSoldierType);
        // Each unit gets a new officer of its own; the stored general records stay in the generals
        // list as they are.
        auto* general =
            new OfficerRecord(ownerSide, number > 0 && number < GeneralTemplateCount ? number : -1);
        auto* unit = new Troop(general->Get(OfficerLayout::kSoldierType), 10, 0, 0,
                               static_cast<int8_t>(ownerSide), static_cast<int16_t>(cityId), 100, general);
        unit->ledUnit = 1;
        // Inside the sub-castle, as a loaded save has it.
        unit->garrison = 2;
        // Escorts share their main unit's number, and the counter moves once per general: with
        // nextUnitId 40, two generals give units 40 and 41 along with their escorts.
        const int32_t unitNumber = TheBattleMap ? TheBattleMap->nextUnitId : 0;
        for (int e = 0; e < 8; ++e) {
            const int32_t t = general->Get(OfficerLayout::kEscorts + 4 * e);
            if (t <= 0 || t >= GeneralTemplateCount) continue;
            auto* escortGeneral = new OfficerRecord(ownerSide, t);
            auto* escort =
                new Troop(escortGeneral->Get(OfficerLayout::kSoldierType), 10, 0, 0,
                          static_cast<int8_t>(ownerSide), static_cast<int16_t>(cityId), 100, escortGeneral);
            escort->unitNumber = unitNumber;
            escort->ledUnit = 0;
            escort->garrison = 2;
            unit->EnsureFollowers();
            unit->followers->Add(reinterpret_cast<uintptr_t>(escort));
            escort->mainTroop = unit;
        }
        units.Add(reinterpret_cast<uintptr_t>(unit));
        unit->unitNumber = unitNumber;
        if (TheBattleMap) ++TheBattleMap->nextUnitId;
    }
    leader = nullptr;
    leaderWord = 0;
}

// Shows the leader and units in formation around the record's cell. With removeFirst they are
// taken off and placed again; otherwise a sub-castle already shown is left alone.
void SubCastle::RelocateUnit(bool removeFirst) {
    if (removeFirst) {
        RemoveUnitFromMap();
        unitsShown = 0;
    }
    if (unitsShown != 0) return;
    unitsShown = 1;
    // Record Y counts cell rows, and the unit grid has half as many: with kY 40, row 1's offset
    // (0, 3) puts a unit at unit row 23.
    const int32_t x = Int(SubCastleLayout::kX), y = Int(SubCastleLayout::kY) / 2;
    auto place = [&](Troop* t, const FormationRow& row) {
        t->PlaceAt(static_cast<int16_t>(x + row.dx), static_cast<int16_t>(y + row.dy));
        t->facing = row.facing;
        t->arranged = 2;
        t->hidden = 0; // standing on its formation cell it is seen
    };
    if (leader) {
        // Placing enters the field list, where the leader already is.
        LeaveFieldList(leader);
        place(leader, kFormation[0]);
    }
    int row = 1;
    for (Troop* t : Troops(units)) {
        if (row > kFormationRows) break;
        place(t, kFormation[row++]);
    }
}

void SubCastle::RemoveUnitFromMap() {
    if (!unitsShown) return;
    unitsShown = 0;
    auto takeOff = [](Troop* t) {
        LeaveCell(t);
        t->arranged = 2;
        t->hidden = 1;
    };
    // Back inside, the sub-castle holds them all again, the governor's unit too.
    if (leader) {
        takeOff(leader);
        LeaveFieldList(leader);
    }
    for (Troop* t : Troops(units)) {
        takeOff(t);
        LeaveFieldList(t);
    }
}

bool SubCastle::PlaceUnitOnFormation(Troop* unit) {
    if (!unitsShown || !unit) return false;
    const int32_t x = Int(SubCastleLayout::kX), y = Int(SubCastleLayout::kY) / 2;
    int row = 0;
    // The row follows the unit list's count: with three units listed the unit takes row 4, offset
    // (1, 2), and with eight or more it is refused. The leader always takes row 0.
    if (unit != leader) {
        const int32_t n = units.GetCount();
        if (n >= kFormationRows) return false;
        row = n + 1;
    }
    unit->SetCell(static_cast<int16_t>(x + kFormation[row].dx), static_cast<int16_t>(y + kFormation[row].dy),
                  2);
    unit->facing = kFormation[row].facing;
    unit->hidden = 0;
    RefreshSubCastlePanel(this, false);
    return true;
}

bool SubCastle::RequestTroopEntry(Troop* troop) {
    if (!troop) return false;
    // When another station decides, the entry only goes out as a command and counts as accepted.
    // When this one decides, the entry is applied here and, in a networked game, sent on as well.
    if (!DecidesHere()) {
        SendTroopEntry(troop);
        return true;
    }
    const int applied = ApplyTroopEntry(troop);
    if (GameNetworked()) SendTroopEntry(troop);
    return applied != 0;
}

void SubCastle::SendTroopEntry(Troop* troop) {
    City* city = TheBattleMap && troop ? TheBattleMap->CityById(cityId) : nullptr;
    GameRecordChannel* channel = TheGameController ? TheGameController->recordChannel : nullptr;
    if (city && channel) channel->SendTroopEntry(city, static_cast<uint8_t>(Kind()), troop);
}

int SubCastle::ApplyTroopEntry(Troop* troop) {
    if (!troop) return 0;
    // Once there is a leader, another own-side troop is refused; a foreign troop still enters.
    if (leader && troop->owner == ownerSide) return 0;
    // Inside, a running skill ends and timed statuses give back what they added.
    if (troop->statusBits & 0x40000) ApplySkillEffectCommand(troop, -1, 3);
    troop->ClearStatus(0, true);
    troop->RevealForPlayer(2);
    troop->homeCity = static_cast<int16_t>(cityId);
    if (troop->ledUnit) {
        // Inside, the sub-castle's own files carry the unit; the soldier file must not as well.
        troop->outgoingMark = 0;
        // The first own-side led unit to enter with no leader becomes the leader; any other led
        // unit joins the unit list.
        const bool becomesLeader = !leader && troop->owner == ownerSide;
        if (becomesLeader) {
            leader = troop;
        } else {
            units.Add(reinterpret_cast<uintptr_t>(troop));
        }
        // Hidden inside, the leader is the sub-castle's as its other units are.
        if (!unitsShown || !PlaceUnitOnFormation(troop)) HideInside(troop);
        RefreshSubCastlePanel(this, true);
    }
    // Kind 5 is a garrison post: for an officer whose kFamous word is 0, the owner's kingdom
    // counts a unit received and the troop's kingdom counts a unit sent.
    if (Kind() == 5 && troop->officer && troop->officer->Get(OfficerLayout::kFamous) == 0) {
        if (Kingdom* own = KingdomOf(ownerSide)) ++own->receivedUnits;
        if (Kingdom* from = KingdomOf(troop->owner)) ++from->sentUnits;
    }
    // Escorts come in with their unit: their home city is set, they are revealed and hidden
    // inside, and they are never added to the unit list.
    std::vector<Troop*> company = troop->followers ? Troops(*troop->followers) : std::vector<Troop*>{};
    for (Troop* escort : company) {
        escort->homeCity = static_cast<int16_t>(cityId);
        escort->RevealForPlayer(2);
        HideInside(escort);
    }
    // The troop's own leader, when it is another troop, is only marked hidden and in the city.
    if (troop->leader && troop->leader != troop) {
        troop->leader->homeCity = static_cast<int16_t>(cityId);
        troop->leader->hidden = 1;
        troop->leader->inCity = 1;
    }
    return 1;
}

bool SubCastle::FindExitCell() {
    for (const auto& d : kExitOffsets) {
        const int32_t x = entranceX + d[0], y = entranceY + d[1];
        if (FreeForExit(x, y)) {
            exitX = x;
            exitY = y;
            return true;
        }
    }
    // The diagonal walk ends at the map's edge; the entrance serves then.
    exitX = entranceX;
    exitY = entranceY;
    // Example: every offset is blocked, (10, 20) is taken and (11, 21) is free. The exit then
    // becomes (12, 22), or stays at the entrance when (12, 22) is off the grid.
    for (int32_t x = entranceX, y = entranceY; InUnitGrid(x, y); ++x, ++y) {
        if (TheBattleMap->FirstObjectAt(x, y) != 0 || TheBattleMap->GetCell(x, 2 * y)->obstacle > 0) continue;
        if (InUnitGrid(x + 1, y + 1)) {
            exitX = x + 1;
            exitY = y + 1;
        }
        break;
    }
    return true;
}

void SubCastle::RemoveUnitOnExit(Troop* unit) {
    if (!unit) return;
    FindExitCell();
    const auto ex = static_cast<int16_t>(exitX), ey = static_cast<int16_t>(exitY);
    unit->SetCell(ex, ey, 0);
    unit->hidden = 0;
    unit->inCity = 0;
    if (unit == leader) {
        leader = nullptr;
        leaderWord = 0;
    } else {
        units.RemoveValue(reinterpret_cast<uintptr_t>(unit));
    }
    if (MarksSight(unit, unit->owner)) unit->UpdateSight();
    // The unit joins its kingdom's field list here only when the units were hidden inside.
    if (!unitsShown) JoinFieldList(KingdomOf(unit->owner), unit);
    // A unit with kindWord 114 leaves alone: its company stays behind and it takes no step.
    if (unit->kindWord == 114) return;
    std::vector<Troop*> company = unit->followers ? Troops(*unit->followers) : std::vector<Troop*>{};
    // The company, made of the escorts and a separate leader troop, steps out on the same cell.
    // Its sight is judged for the sub-castle's side, and it joins that side's field list.
    if (unit->leader && unit->leader != unit) company.push_back(unit->leader);
    Kingdom* own = KingdomOf(ownerSide);
    for (Troop* t : company) {
        t->SetCell(ex, ey, 0);
        t->hidden = 0;
        t->inCity = 0;
        if (MarksSight(t, ownerSide)) t->UpdateSight();
        JoinFieldList(own, t);
    }
    unit->StepMove();
}

int SubCastle::RequestDeployUnit(Troop* unit) {
    if (!unit) return 0;
    // Same split as RequestTroopEntry, with sortieOrder as the order; a request that is only sent
    // counts as done.
    if (!DecidesHere()) {
        SendDeployUnit(unit);
        return 1;
    }
    const int applied = ApplyDeployUnitWithOrder(unit, sortieOrder);
    if (GameNetworked()) SendDeployUnit(unit);
    return applied;
}

int SubCastle::SendDeployUnit(Troop* unit) {
    City* city = TheBattleMap && unit ? TheBattleMap->CityById(cityId) : nullptr;
    if (!city) return 0;
    GameRecordChannel* channel = TheGameController ? TheGameController->recordChannel : nullptr;
    if (!channel) return 1;
    uint32_t target = 0, target2 = 0;
    // Order 1 targets a troop by unit id and order 3 targets a city by index; other orders carry
    // no target.
    switch (sortieOrder) {
    case 1:
        target = unit->targetTroop ? unit->targetTroop->UnitId() : 0;
        break;
    case 2:
        // The sub-castle target's key: its kind in the high half, its city's index in the low.
        if (auto* aim = dynamic_cast<SubCastle*>(unit->targetObject)) {
            target2 = static_cast<uint32_t>(aim->Kind());
            // Example: aiming at a kind 5 sub-castle in city index 3 gives target 0x00050003 and
            // target2 5.
            target =
                (target2 & 0xFFFF) << 16 | (static_cast<uint32_t>(CityIndexOf(unit->targetCity)) & 0xFFFF);
        }
        break;
    case 3:
        target = static_cast<uint32_t>(CityIndexOf(unit->targetCity));
        break;
    default:
        break;
    }
    channel->SendDeployUnitWithOrder(static_cast<uint16_t>(sortieOrder), city, static_cast<uint8_t>(Kind()),
                                     unit->UnitId(), target, target2, static_cast<uint32_t>(unit->goalX),
                                     static_cast<uint32_t>(unit->goalY));
    return 1;
}

int SubCastle::ApplyDeployUnitWithOrder(Troop* unit, int32_t orderCode) {
    if (!unit) return 1;
    RemoveUnitOnExit(unit);
    StartDeployedOrder(unit, ownerSide, orderCode);
    return 1;
}

void SubCastle::Tick() {
    if (markedMode > 2) RunSorties();
}

void SubCastle::RunSorties() {
    MapView* screen = Screen();
    // A sortie is held back under markedMode 3 and order 2 while this sub-castle is open on the
    // game screen: marked troops then lose their marks without leaving. Hidden units never count
    // as marked.
    const bool heldBack = markedMode == 3 && sortieOrder == 2 && screen && screen->currentSubCastle == this;
    bool handled = false;
    // The units the player ordered out carry their general's deploy mark.
    auto marked = [](const Troop* t) { return t->officer && t->officer->deployMark != 0 && !t->hidden; };
    auto unmark = [](Troop* t) { t->officer->deployMark = 0; };
    if (leader && marked(leader)) {
        if (heldBack)
            unmark(leader);
        else
            RequestDeployUnit(leader);
        handled = true;
    }
    // At most one deploy request goes out per tick. If the leader went, no unit goes; otherwise
    // only the first marked unit is tried, whether or not it leaves.
    for (Troop* t : Troops(units)) {
        if (!marked(t)) continue;
        if (heldBack) {
            unmark(t);
        } else if (!handled && RequestDeployUnit(t) != 0) {
            unmark(t);
            handled = true;
            break;
        }
        handled = true;
    }
    // markedMode falls to 0 only on a tick that finds no marked, shown troop.
    if (!handled) markedMode = 0;
}

void SubCastle::TickGarrison() {
    if (Kind() != 5) return;
    const int32_t period = GameParams().In_Gail_Days_Ref;
    // Each unit's officer counts calls in workCounters[2]. When the count reaches In_Gail_Days_Ref
    // it restarts and, if loyalty is above 0, the troop loses 1 of value 4; with a period of 30,
    // that happens every 30th call.
    for (Troop* t : Troops(units)) {
        OfficerRecord* o = t->officer;
        if (!o) continue;
        ++o->workCounters[2];
        if (o->workCounters[2] < period) continue;
        o->workCounters[2] = 0;
        if (o->Get(OfficerLayout::kLoyalty) > 0) NetCmdAddTroopValue(t, -1, 4);
    }

    City* city = TheBattleMap ? TheBattleMap->CityById(cityId) : nullptr;
    const int32_t day = TheScreenSettings ? TheScreenSettings->day : -1;
    const bool active = TheBattleMap && ownerSide >= 0 && ownerSide < BattleMap::kSides &&
                        TheBattleMap->sideActive[ownerSide] != 0;
    // Only a non-player side that is still active offers a unit, on day cityId % 30 + 1 and with
    // more than 300 gold: cityId 47 acts on day 18.
    if (!city || !active || ownerSide == PlayerKingdom() || day != cityId % 30 + 1 ||
        city->Int(CityLayout::kGold) <= 300)
        return;
    const int32_t gameKind = TheGameController ? TheGameController->gameKind : 0;
    auto isRuler = [](const Troop* t) {
        const Kingdom* k = KingdomOf(t->owner);
        return k && t->OfficerValue(OfficerLayout::kPersonNumber) == k->PersonNumber();
    };
    const std::vector<Troop*> list = Troops(units);
    if (list.empty()) return;
    // The candidate is the lowest-loyalty unit that is not its kingdom's ruler, searched from the
    // first. In game kind 3 it is simply the first unit, ruler or not; in other kinds, a ruler
    // left as the candidate stops the offer.
    Troop* candidate = list.front();
    if (gameKind != 3)
        for (size_t i = 1; i < list.size(); ++i)
            if (list[i]->OfficerValue(OfficerLayout::kLoyalty) <
                    candidate->OfficerValue(OfficerLayout::kLoyalty) &&
                !isRuler(list[i]))
                candidate = list[i];
    if (gameKind != 3 && isRuler(candidate)) return;
    const int32_t loyalty = candidate->OfficerValue(OfficerLayout::kLoyalty);
    // The defector's price replaces the treasury; the command then carries it to every station.
    if (loyalty > 70) {
        // Example: loyalty 82 sets the gold to 600; at loyalty 70 or below the gold stays as it
        // is.
        city->SetInt(CityLayout::kGold, (loyalty - 70) * 50);
        NetCmdAddCityValue(city, (loyalty - 70) * 50, kCityGold);
    }
    city->RequestAdmitUnit(candidate, this);
}

int32_t SubCastle::GetGarrisonValue() {
    const int32_t month = TheScreenSettings ? TheScreenSettings->month : 0;
    // In every sixth month with a keeper, the keeper draws random gear and 0 is returned.
    // Otherwise the result is month / 6, so month 8 gives 1 and month 12 without a keeper gives 2.
    if (month % 6 == 0 && keeper) {
        // The gear draw gives nothing back to return.
        if (Zu_StageSet* stage = CurrentStageSet()) stage->GiveRandomGear(keeper);
        return 0;
    }
    return month / 6;
}
