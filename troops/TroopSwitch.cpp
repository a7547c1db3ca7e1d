/*
 * Moves a troop between kingdoms. JoinNearbyKingdom searches rings of growing radius around the
 * troop for counted troops; if they belong to one kingdom, it sends a switch command.
 * ApplySwitchKingdom and ConvertToKingdom check the kingdom number before changing anything. They
 * then change the owner or the policy value, reset the order, and withdraw or update sight.
 * ApplySwitchKingdom also takes the troop out of the player's selection.
 */
#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "net/StateCommands.h"
#include "net/TroopCommands.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/DiamondRing.h"
#include "troops/Troop.h"
#include "troops/TroopOrder.h"
#include "troops/TroopSearch.h"
#include "troops/TroopWorld.h"
#include "windows/main/Win11Window.h"
#include "world/BattleMap.h"

namespace {
// Size of the occupant array, also passed to CollectOccupants as its cap.
constexpr int32_t kOccupantCap = 32;

// Kingdom numbers come from peers: only an existing kingdom 1..127 can be joined.
bool JoinableKingdom(int32_t k) {
    return k >= 1 && k < BattleMap::kSides && TroopKingdom(k) != nullptr;
}

bool ComputerRun(int32_t k) {
    // Sides the battle map marks active get the computer's orders.
    return TheBattleMap && k >= 0 && k < BattleMap::kSides && TheBattleMap->sideActive[k] != 0;
}

// A player's troop that changes hands leaves the selection and its hot-key group.
void Deselect(Troop& t) {
    if (!TheGameController || t.owner != PlayerKingdom() || !t.selected) return;
    const int32_t group = t.hotKeyGroup;
    TheGameController->DeselectTroop(&t);
    // Headers exist for groups 0 to 9; the header of the group left is marked 5.
    if (group >= 0 && group < 10 && TheGameController->groupHeaders[group])
        TheGameController->groupHeaders[group]->b1 = 5;
    t.hotKeyGroup = -1;
    t.formationBonus = 0;
    // The selection panel was refreshed as the troop left it; the rows show the group it left.
    RefreshGroupRows();
}
} // namespace

bool Troop::ScanKingdomAt(int32_t x, int32_t y, int32_t dx, int32_t dy, int8_t& found) const {
    Troop* here[kOccupantCap];
    const int32_t count = CollectOccupants(x + dx, y + dy, here, kOccupantCap);
    const int32_t gameKind = TheGameController ? TheGameController->gameKind : 0;
    for (int32_t i = 0; i < count; ++i) {
        const Troop* t = here[i];
        // In game kind 0, only the troop's own kingdom and kingdoms at relation 3 count.
        if (gameKind == 0 && t->owner != owner && KingdomRelation(owner, t->owner) != 3) continue;
        if (t == this || !TroopActive(t) || t->hidden || t->garrison != 0 || t->OfficerKind() >= 4 ||
            (t->flags & 0x40))
            continue;
        // The first counted troop fixes the kingdom; a second kingdom ends the scan with true.
        if (found < 0)
            found = t->owner;
        else if (found != t->owner)
            return true;
    }
    return false;
}

int8_t Troop::JoinNearbyKingdom(int32_t radius) {
    int8_t found = -1;
    for (int32_t r = 1; r <= radius; ++r) {
        bool mixed = false;
        // Returning false stops the ring at the first cell with a second kingdom.
        WalkRing(r, [&](int32_t dx, int32_t dy) {
            mixed = ScanKingdomAt(cellX, cellY, dx, dy, found);
            return !mixed;
        });
        // Troops of two kingdoms around: the troop stays as it is.
        if (mixed) return -1;
    }
    // No counted troop within the radius: nothing is sent.
    if (found < 0) return -1;
    // The owner is not changed here; the command is sent and the kingdom returned.
    NetCmdSwitchTroopForce(this, found);
    return found;
}

void Troop::ApplySwitchKingdom(int32_t k) {
    if (!JoinableKingdom(k)) return;
    // Officer kind 5 changes owner outright; a troop with flag 0x40 changes only its policy value.
    if (OfficerKind() == 5 && k != owner) {
        Deselect(*this);
        owner = static_cast<int8_t>(k);
        hidden = 0;
        if (officer) officer->ownerSide = k;
        // A side the computer does not run halts the troop; a computer side sends it to its
        // nearest city, or halts it with order state 14 if there is none.
        if (!ComputerRun(k)) {
            if (order) order->orderState = 0;
            ApplyHalt();
        } else if (City* city = FindNearestCity(k, 0, true)) {
            ApplyFollow(city, city, static_cast<uint32_t>(city->id));
            if (order) order->orderState = 25;
        } else {
            if (order) order->orderState = 14;
            ApplyHalt();
        }
        return;
    }
    if ((flags & 0x40) && k != OfficerValue(OfficerLayout::kPolicy)) {
        if (officer) officer->Set(OfficerLayout::kPolicy, k);
        ApplyHalt();
        if (order) order->orderState = ComputerRun(k) ? 14 : 0;
        const int32_t player = PlayerKingdom();
        // Sight is withdrawn only if the new kingdom is at relation 3 to the player and the owner
        // at 1; any relation other than 3 updates it.
        if (KingdomRelation(k, player) == 3 && KingdomRelation(owner, player) == 1) WithdrawSight();
        if (KingdomRelation(k, player) != 3) UpdateSight();
        Deselect(*this);
    }
}

void Troop::ConvertToKingdom(int32_t k) {
    if (OfficerKind() != 2 || !JoinableKingdom(k)) return;
    // Owner 0 has no kingdom list to leave.
    if (owner != 0)
        if (Kingdom* from = TroopKingdom(owner))
            from->fieldUnits.RemoveValue(reinterpret_cast<uintptr_t>(this));
    owner = static_cast<int8_t>(k);
    if (officer) officer->ownerSide = k;
    if (Kingdom* to = TroopKingdom(k)) to->fieldUnits.Add(reinterpret_cast<uintptr_t>(this));
    ApplyHalt();
    if (order) order->orderState = 12;
    if (KingdomRelation(k, PlayerKingdom()) == 3)
        WithdrawSight();
    else
        UpdateSight();
    // The troop also leaves its leader's follower list and keeps no leader.
    if (leader) {
        if (leader->followers) leader->followers->RemoveValue(reinterpret_cast<uintptr_t>(this));
        leader = nullptr;
    }
}
