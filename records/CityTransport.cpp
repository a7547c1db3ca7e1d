/*
 * Stages and runs convoys that move items, reserve troops, gold and food out of a city. The pack
 * functions move entries from the item stock and the reserve onto packedItems and packedTroops, up
 * to 10 and 32 entries. CancelTransport puts them back and returns the packed gold and food to the
 * city. LaunchTransport builds a convoy troop from the packed state and clears that state. It
 * loads items into officer slots, troops as followers, and gold and food into the HP and MP
 * fields. ReceiveTransport unloads those same fields at the destination, and ApplyCityEvent maps
 * numbered event kinds onto these steps.
 */
#include "records/City.h"
#include "records/CityTroopLists.h"
#include "windows/city/Win98Window.h"

#include "Program/SoundEffects.h"
#include "net/TroopCommands.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"

using namespace citylists;

namespace {

// Person number of every convoy officer; event 14 needs it to tell a convoy apart from another
// field unit with the same id.
constexpr int32_t kConvoyPerson = 441;
constexpr int kMaxPackedItems = 10, kMaxPackedTroops = 32;
// The number of item fields on the convoy's officer; it equals the packed-item cap, so launch
// stores at most ten and receive clears all ten.
constexpr uint32_t kItemSlots = 10;

// Item fields are four apart from kWeapon: slot 2 is kWeapon + 8.
uint32_t ItemSlot(uint32_t n) {
    return OfficerLayout::kWeapon + 4 * n;
}

void Append(LinkList& list, uintptr_t value) {
    list.Last();
    list.Add(value);
}

// Removes and returns the first troop with a matching UnitId; an id of 0 never matches, so it
// returns null.
Troop* TakeById(LinkList& list, uint32_t id) {
    for (uintptr_t v = list.First(); v != 0; v = list.Next()) {
        auto* t = reinterpret_cast<Troop*>(v);
        if (id != 0 && t->UnitId() == id) {
            list.RemoveCurrent();
            return t;
        }
    }
    return nullptr;
}

// Moves entries from the front of one list to the end of the other while there is room.
void MoveUpTo(LinkList& from, LinkList& to, int limit) {
    // The limit counts the destination, not the entries moved: with 7 items packed, packing moves
    // at most 3 more.
    while (to.GetCount() < limit) {
        const uintptr_t v = from.First();
        if (v == 0) break;
        from.RemoveCurrent();
        Append(to, v);
    }
}

} // namespace

void City::PackTransportItems() {
    MoveUpTo(ItemStock(), packedItems, kMaxPackedItems);
}

void City::PackTransportTroops() {
    MoveUpTo(reserve, packedTroops, kMaxPackedTroops);
}

void City::CancelTransport() {
    // The limit is the two lists' combined count, so there is always room and the packed lists end
    // empty.
    MoveUpTo(packedItems, ItemStock(), packedItems.GetCount() + ItemStock().GetCount());
    MoveUpTo(packedTroops, reserve, packedTroops.GetCount() + reserve.GetCount());
    // Refresh code 1 is the gold field and 2 the food field; events 8 and 9 use the same codes.
    SetInt(CityLayout::kGold, Int(CityLayout::kGold) + packedGold);
    RefreshCityFields(this, 1);
    SetInt(CityLayout::kFood, Int(CityLayout::kFood) + packedFood);
    RefreshCityFields(this, 2);
    packedGold = packedFood = 0;
}

Troop* City::LaunchTransport(int followTarget, uint32_t serial) {
    Kingdom* side = TheBattleMap ? TheBattleMap->FindKingdom(ownerSide) : nullptr;
    if (!side) return nullptr;
    // Following needs a main city that is not this one, since the convoy is sent to follow
    // side->mainCity.
    if (followTarget && (!side->mainCity || side->mainCity == this)) return nullptr;
    // With nothing packed no convoy is made.
    if (packedItems.GetCount() == 0 && packedTroops.GetCount() == 0 && packedGold == 0 && packedFood == 0)
        return nullptr;

    auto* officer = new OfficerRecord(ownerSide, kConvoyPerson);
    // A nonzero serial from the event replaces the officer's own; 0 leaves it as constructed.
    if (serial != 0) officer->serial = serial;
    auto* convoy = new Troop(officer->Get(OfficerLayout::kSoldierType), 10, 0, 0,
                             static_cast<int8_t>(ownerSide), static_cast<int16_t>(id), 100, officer);
    const int32_t sx = CellX() - 8, sy = UnitCellY() + 2;
    int16_t x = 0, y = 0;
    // With no free cell near the city the goods stay packed.
    if (!convoy->FindBestCellAround(sx, sy, sx, sy, x, y, 0, 10, false)) {
        // The convoy is dropped before anything is loaded, so the packed lists, gold and food stay
        // intact for another launch.
        delete convoy;
        return nullptr;
    }
    side->AddFieldUnit(convoy);

    uint32_t slot = 0;
    // Each packed item is written into the next item field, for at most ten items.
    for (uintptr_t v = packedItems.First(); v != 0 && slot < kItemSlots; v = packedItems.Next())
        officer->Set(ItemSlot(slot++), static_cast<int32_t>(v));
    convoy->EnsureFollowers();
    // The troops move onto the convoy's followers; packedTroops is emptied below, so each troop
    // ends up on one list.
    for (uintptr_t v = packedTroops.First(); v != 0; v = packedTroops.Next())
        Append(*convoy->followers, v);
    // Gold goes into the HP field and food into the MP field; ReceiveTransport reads the same two
    // fields.
    officer->Set(OfficerLayout::kHp, packedGold);
    officer->Set(OfficerLayout::kMp, packedFood);
    convoy->sourceCity = id;

    convoy->SetCell(x, y, 0);
    convoy->worldX = TileToWorldX(x);
    convoy->worldY = TileToWorldY(y);
    convoy->SyncPixelPosition();
    convoy->flags |= 0x06;
    // The convoy is no one's follower: as a band's leader, it goes into the city it walks to.
    convoy->leaderFlag = 1;
    if (KingdomRelation(convoy->owner, PlayerKingdom()) != 3) convoy->UpdateSight();
    // A following convoy is sent after the main city; otherwise entryFlag is set instead.
    if (followTarget)
        NetCmdFollowTarget(convoy, side->mainCity, 0);
    else
        convoy->entryFlag = 1;

    // Cleared only after a convoy exists, so every early return above leaves the packed goods in
    // place.
    packedItems.RemoveAll();
    packedTroops.RemoveAll();
    packedGold = packedFood = 0;
    if (ownerSide == PlayerKingdom()) PlaySoundEffect(24);
    return convoy;
}

void City::ReceiveTransport(Troop* convoy) {
    if (!convoy || !convoy->officer) return;
    OfficerRecord* officer = convoy->officer;
    // Every field is zeroed, empty or not; only nonzero items go into stock.
    for (uint32_t slot = 0; slot < kItemSlots; ++slot) {
        const int32_t item = officer->Get(ItemSlot(slot));
        if (item != 0) Append(ItemStock(), static_cast<uintptr_t>(item));
        officer->Set(ItemSlot(slot), 0);
    }
    if (convoy->followers) {
        for (uintptr_t v = convoy->followers->First(); v != 0; v = convoy->followers->Next()) {
            auto* t = reinterpret_cast<Troop*>(v);
            // Each carried troop gets this city as its home before joining the reserve.
            t->homeCity = static_cast<int16_t>(id);
            Append(reserve, v);
        }
        // Emptied so the troops are held by the reserve alone.
        convoy->followers->RemoveAll();
    }
    SetInt(CityLayout::kGold, Int(CityLayout::kGold) + officer->Get(OfficerLayout::kHp));
    SetInt(CityLayout::kFood, Int(CityLayout::kFood) + officer->Get(OfficerLayout::kMp));
    // Unloaded, the convoy carries nothing that a later count could find twice.
    officer->Set(OfficerLayout::kHp, 0);
    officer->Set(OfficerLayout::kMp, 0);
    RefreshCityFields(this, 3);
}

// Kind 0 moves a reserve troop into the packed troops while there are fewer than 32, and kind 1
// moves it back. Kinds 3 and 5 remove or add a packed item. Kinds 8 and 9 set packed gold and food
// outright. Kinds 10 to 13 pack, cancel or launch, kind 14 unloads a convoy, and kind 15 packs
// troops and launches a convoy that follows.
void City::ApplyCityEvent(uint32_t kind, uint32_t unit, int32_t index, uint32_t item, int32_t gold,
                          int32_t food) {
    switch (kind) {
    case 0:
        if (packedTroops.GetCount() >= kMaxPackedTroops) return;
        if (Troop* t = TakeById(reserve, unit)) Append(packedTroops, reinterpret_cast<uintptr_t>(t));
        return;
    case 1:
        if (Troop* t = TakeById(packedTroops, unit)) Append(reserve, reinterpret_cast<uintptr_t>(t));
        return;
    case 3:
        if (index >= 0 && index < packedItems.GetCount() && packedItems.GetAt(index) != 0)
            packedItems.RemoveCurrent();
        return;
    case 5:
        if (item != 0 && packedItems.GetCount() < kMaxPackedItems) Append(packedItems, item);
        return;
    case 8:
        // Packing gold does not take it from the city here; CancelTransport adds packedGold back
        // to the city's gold.
        packedGold = gold;
        RefreshCityFields(this, 1);
        return;
    case 9:
        packedFood = food;
        RefreshCityFields(this, 2);
        return;
    case 10:
        PackTransportTroops();
        return;
    case 11:
        PackTransportItems();
        return;
    case 12:
        CancelTransport();
        return;
    case 13:
        // The unit argument serves here as the convoy officer's serial.
        LaunchTransport(0, unit);
        return;
    case 14:
        // Sides are searched from 1 upward, side 0 skipped; the first field unit matching both id
        // and convoy person is unloaded, and the search ends there.
        for (int32_t side = 1; TheBattleMap && side < BattleMap::kSides; ++side)
            if (Kingdom* k = TheBattleMap->FindKingdom(side))
                for (Troop* t : Snapshot(k->fieldUnits))
                    if (t->UnitId() == unit && t->OfficerValue(OfficerLayout::kPersonNumber) == kConvoyPerson)
                        return ReceiveTransport(t);
        return;
    case 15:
        PackTransportTroops();
        LaunchTransport(1, unit);
        return;
    default:
        return;
    }
}
