/*
 * Moves units between a city and the map. Each Request method reads the unit's serial, and for
 * ordered deploys its targets, before anything changes. It runs the matching Apply method only
 * where DecidesHere holds and, in a networked game, sends the same request over the record
 * channel. Apply methods put the unit on the map through PutUnitOnMap or, for admission, take it
 * from a sub-castle into the city's unit list. DeployRaiders, DeploySortie and DeployMarkedUnits
 * pick which units go and draw down their counters by one per unit sent.
 */
#include "Program/GameController.h"
#include "net/CommandLookups.h"
#include "net/GameRecordChannel.h"
#include "records/City.h"
#include "records/CityTroopLists.h"
#include "records/DeployedOrder.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "windows/city/CityPanelSwitch.h"
#include "world/BattleMap.h"

using namespace citylists;

namespace {
bool AtFullStrength(const Troop* t) {
    // Full strength means HP at or above the max-HP column.
    return t->OfficerValue(OfficerLayout::kHp) >= t->OfficerValue(OfficerLayout::kMaxHp);
}

bool Idle(const Troop* t) {
    return t->officer && t->officer->StatusWord() == 0;
}

// Sending needs both a networked game and an open record channel.
bool Networked() {
    return GameNetworked() && RecordChannel() != nullptr;
}

uint32_t IndexKey(const City* city) {
    return static_cast<uint32_t>(CityIndexOf(city));
}
} // namespace

int City::RequestDeployUnit(Troop* unit, uint8_t raid) {
    if (!unit) return 0;
    int result = 1;
    // The serial is read before the apply step and is what the sent record names.
    const uint32_t serial = unit->UnitId();
    // A station that does not decide returns 1 without applying.
    if (DecidesHere()) result = ApplyDeployUnit(unit, raid);
    if (Networked()) RecordChannel()->SendDeployUnit(this, serial, raid);
    // Runs on every station after the apply step, with the raid flag as a bool.
    unit->ReturnHome(1, raid != 0);
    return result;
}

int City::ApplyDeployUnit(Troop* unit, uint8_t raid) {
    PutUnitOnMap(unit);
    // Raiders leave without taking anything from the stock.
    if (raid == 0) EquipFromStock(unit);
    return 1;
}

int City::RequestDeployUnitFollow(Troop* unit, City* target) {
    if (!unit) return 0;
    int result = 1;
    const uint32_t serial = unit->UnitId();
    if (DecidesHere()) result = ApplyDeployUnitFollow(unit, target);
    if (Networked()) RecordChannel()->SendDeployUnitFollow(this, serial, target);
    return result;
}

int City::ApplyDeployUnitFollow(Troop* unit, City* target) {
    if (!unit) return 1;
    PutUnitOnMap(unit);
    // The target city is passed in both target slots; state 25 marks the unit as following it.
    unit->ApplyFollow(target, target, 0);
    unit->state = 25;
    return 1;
}

void City::RequestAdmitUnit(Troop* unit, SubCastle* from) {
    // Both the unit and its sub-castle are required; only the unit's serial is sent.
    if (!unit || !from) return;
    const uint32_t serial = unit->UnitId();
    if (DecidesHere()) ApplyAdmitUnit(unit, from);
    if (Networked()) RecordChannel()->SendAdmitUnit(this, serial);
}

void City::ApplyAdmitUnit(Troop* unit, SubCastle* from) {
    if (!unit || !from) return;
    // The unit leaves the sub-castle's leader slot, with its word cleared, or else its unit list.
    if (unit == from->leader) {
        from->leader = nullptr;
        from->leaderWord = 0;
    } else {
        from->units.RemoveValue(reinterpret_cast<uintptr_t>(unit));
    }
    // Only a shown sub-castle of the player's own side refreshes the selection, layout and panel.
    if (from->unitsShown && from->ownerSide == PlayerKingdom()) {
        if (TheGameController) TheGameController->DeselectTroop(unit);
        from->RelocateUnit(true);
        RefreshSubCastlePanel(from, false);
    }
    // Whatever stood on the map leaves it: the city's list alone holds the unit now.
    LeaveCell(unit);
    LeaveFieldList(unit);
    // The unit takes the city's owner and id, its status word and policy are cleared, and the
    // Holds check keeps it from being listed twice.
    unit->owner = static_cast<int8_t>(ownerSide);
    unit->homeCity = static_cast<int16_t>(id);
    if (unit->officer) {
        unit->officer->StatusWord() = 0;
        unit->officer->Set(OfficerLayout::kPolicy, 0);
    }
    unit->hidden = 1;
    unit->inCity = 1;
    unit->outgoingMark = 0;
    unit->statusBits = 0;
    if (!Holds(units, unit)) units.Add(reinterpret_cast<uintptr_t>(unit));
}

int City::RequestDeployUnitWithOrder(Troop* unit) {
    if (!unit) return 0;
    int result = 1;
    // The record names the targets as they are before the unit leaves.
    uint32_t target = 0, target2 = 0;
    switch (deployOrder) {
    case 1:
        target = unit->targetTroop ? unit->targetTroop->UnitId() : 0;
        break;
    case 2:
        // A sub-castle target: its kind in the high half of the key, its city's index in the low.
        if (auto* aim = dynamic_cast<SubCastle*>(unit->targetObject)) {
            target2 = static_cast<uint32_t>(aim->Kind());
            // Example: a kind-5 sub-castle in the city with index 12 gives target (5 << 16) | 12 =
            // 327692 and target2 5.
            target = (target2 & 0xFFFF) << 16 | (IndexKey(unit->targetCity) & 0xFFFF);
        }
        break;
    case 3:
        target = IndexKey(unit->targetCity);
        break;
    default:
        break;
    }
    const uint32_t serial = unit->UnitId();
    // The goal cell is read before the unit is placed, like the targets.
    const auto x = static_cast<uint32_t>(unit->goalX), y = static_cast<uint32_t>(unit->goalY);
    if (DecidesHere()) result = ApplyDeployUnitWithOrder(unit, deployOrder);
    if (Networked())
        RecordChannel()->SendDeployUnitWithOrder(static_cast<uint16_t>(deployOrder), this,
                                                 static_cast<uint8_t>(Kind()), serial, target, target2, x, y);
    return result;
}

int City::ApplyDeployUnitWithOrder(Troop* unit, int32_t orderCode) {
    if (!unit) return 1;
    PutUnitOnMap(unit);
    // The unit's HP is taken off the city's total at once, before the next SumTroops.
    totalStrength -= unit->OfficerValue(OfficerLayout::kHp);
    StartDeployedOrder(unit, ownerSide, orderCode);
    return 1;
}

void City::DeployRaiders() {
    bool otherMet = false;
    // Visible non-general units go first, one per call. When no candidate exists, the outstanding
    // count moves to the generals.
    if (raidOthers > 0) {
        for (Troop* t : Snapshot(units)) {
            if (t->hidden || t->OfficerKind() == 1) continue;
            otherMet = true;
            if (RequestDeployUnit(t, 1)) {
                --raidOthers;
                break;
            }
        }
        if (raidOthers > 0 && !otherMet) {
            raidGenerals += raidOthers;
            raidOthers = 0;
        }
    }
    bool generalMet = false;
    if (raidGenerals > 0) {
        for (Troop* t : Snapshot(units)) {
            // Generals must be visible and at full strength.
            if (t->hidden || t->OfficerKind() != 1 || !AtFullStrength(t)) continue;
            generalMet = true;
            if (RequestDeployUnit(t, 1)) {
                --raidGenerals;
                break;
            }
        }
    }
    // Example: raidOthers 2 and raidGenerals 0. One unit is sent, leaving raidOthers at 1. No
    // general is met, so both counters are zeroed.
    if (raidOthers > 0 && !generalMet) raidOthers = raidGenerals = 0;
}

void City::DeploySortie() {
    // Sorties run only for owners whose sideActive entry is set.
    if (sortieCount <= 0 || ownerSide < 0 || ownerSide > BattleMap::kSides || !TheBattleMap ||
        !TheBattleMap->sideActive[ownerSide])
        return;
    int32_t ready = 0;
    for (Troop* t : Snapshot(units))
        if (!t->hidden && AtFullStrength(t)) ++ready;
    // Example: sortieCount 3 with 2 visible full-strength units sends nobody.
    if (sortieCount > ready) return;
    for (Troop* t : Snapshot(units)) {
        // In a kind-0 city the current unit never sorties.
        if ((Kind() == 0 && t == currentUnit) || !Idle(t) || t->hidden || !AtFullStrength(t)) continue;
        if (RequestDeployUnit(t, 0)) {
            --sortieCount;
            return;
        }
    }
}

void City::DeployMarkedUnits() {
    bool considered = false;
    bool sent = false;
    for (Troop* t : Snapshot(units)) {
        if (!t->officer || t->officer->deployMark == 0 || t->hidden) continue;
        considered = true;
        // In mode 3 with order 2, a unit aimed at its own city loses its mark and stays.
        if (markedMode == 3 && deployOrder == 2 && t->targetObject == this) {
            // Marked to follow its own city: it stays.
            t->officer->deployMark = 0;
            t->groupFlag = 0;
            continue;
        }
        // At most one marked unit is sent per call; later ones keep their marks.
        if (sent) continue;
        sent = true;
        if (RequestDeployUnitWithOrder(t)) t->officer->deployMark = 0;
    }
    // markedMode resets once no visible marked unit remains.
    if (!considered) markedMode = 0;
}
