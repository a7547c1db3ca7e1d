/*
 * Builds, tears down and places a troop. The constructor takes its soldier type and officer, sets
 * cell, world and pixel positions, registers it on the occupancy map, and gives it an order whose
 * alert and pursue values come from the owning kingdom's settings. The destructor undoes each of
 * these links and deletes what the troop owns. SetCell and PlaceAt keep occupancy in step with the
 * cell, and EnterCell derives the other positions from it. Kingdom settings are read and written
 * as raw 4-byte words at fixed offsets in the kingdom's block.
 */
#include "troops/Troop.h"

#include "engine/ResourceStore.h"

#include "Program/GameParameters.h"
#include "Program/StageSet.h"
#include "engine/LinkList.h"
#include "records/City.h"
#include "records/ItemRecord.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "records/SubCastle.h"
#include "troops/FollowerList.h"
#include "troops/SoldierTypeColumns.h"
#include "troops/TroopOrder.h"
#include "troops/TroopWorld.h"
#include "world/BattleMap.h"
#include "world/Coordinates.h"
#include "world/UnitPath.h"
#include "world/Zu_SkillEffect.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr uint32_t kKingdomAlert = 56;   // "武將警戒"
constexpr uint32_t kKingdomPursue = 60;  // "武將追捕"
constexpr uint32_t kKingdomRetreat = 64; // "武將撤退"
constexpr uint32_t kKingdomPolicy = 68;  // "行動方針"
constexpr uint32_t kReferSelf = 136;     // "參照自己"
constexpr uint32_t kOfficerAlert = 140;  // "武將警戒"
constexpr uint32_t kOfficerPursue = 144; // "武將追捕"

// The block is raw bytes, so words are copied rather than read through a cast.
int32_t KingdomValue(const Kingdom* k, uint32_t offset) {
    int32_t v = 0;
    std::memcpy(&v, k->block + offset, 4);
    return v;
}

void SetKingdomValue(Kingdom* k, uint32_t offset, int32_t v) {
    std::memcpy(k->block + offset, &v, 4);
}

// Every add and remove below tests this same condition, so registrations and removals stay paired.
bool OnOccupancy() {
    return TheBattleMap && TheBattleMap->occupancy;
}
} // namespace

Troop::Troop(int32_t mode, uint8_t stateArg, int16_t x, int16_t y, int8_t ownerArg, int16_t homeCityArg,
             uint32_t, OfficerRecord* officerArg) {
    frameGeometry[4] = 0;
    speed = static_cast<int16_t>(SoldierTypeValue(1, SoldierColumn::kSpeed));
    // A negative mode returns before officer, type, frames or occupancy are set, so the destructor
    // later runs on the default fields.
    if (mode < 0) {
        order = new TroopOrder;
        cellX = x;
        cellY = y;
        return;
    }
    officer = officerArg;
    officerData = officer ? officer->block : nullptr;
    // Both types start from the officer's soldier type; currentType may change later while
    // baseType stays for restoring.
    baseType = currentType = officer ? officer->Get(OfficerLayout::kSoldierType) : 0;
    sightRadius = static_cast<int16_t>(SoldierTypeValue(currentType, SoldierColumn::kSight));
    // Only kind-1 officers get a follower list at once; others get one on demand.
    if (OfficerKind() == 1) EnsureFollowers();

    cellX = previousX = x;
    cellY = previousY = y;
    worldX = TileToWorldX(x);
    worldY = TileToWorldY(y);
    const int32_t base = SoldierTypeValue(currentType, SoldierColumn::kFootprint);
    // A footprint base of 40 gives half-sizes 20 and 20 and full sizes 40 and 40.
    footprint[0] = static_cast<int16_t>(base / 2);
    footprint[1] = static_cast<int16_t>(base / 2);
    footprint[2] = footprint[3] = static_cast<int16_t>(base);

    owner = ownerArg;
    homeCity = homeCityArg;
    state = stateArg;

    if (baseType >= 0) {
        LoadActionFrames(ActionRow());
        SetFrameDelay(1);
        SetStepDelay(currentType >= 119 && currentType <= 121 ? 2 : 1);
    }
    // A cell is scaled by 40 and 20 and shifted: cell (5, 10) gives pixel (100, 30). EnterCell
    // uses the same formula.
    pixelX = posX = static_cast<int16_t>(x * 40 - 100);
    pixelY = posY = static_cast<int16_t>(y * 20 - 170);
    // A troop with a cell coordinate of 0 is not registered.
    if (baseType >= 0 && OnOccupancy() && x != 0 && y != 0) TheBattleMap->AddObjectAt(x, y, uintptr_t(this));

    // An unknown type falls back to type 1 before the range and missile values are taken.
    if (!HasSoldierType(currentType)) currentType = 1;
    TakeTypeValues();

    order = new TroopOrder;
    if (Kingdom* k = TroopKingdom(owner)) {
        const int32_t kAlert = KingdomValue(k, kKingdomAlert);
        const int32_t kPursue = KingdomValue(k, kKingdomPursue);
        int32_t retreat = KingdomValue(k, kKingdomRetreat);
        const bool player = owner == PlayerKingdom();
        // Computer kingdoms, and player officers whose self-reference word is set, take the
        // kingdom's words directly. Other player troops map the alert word through the table, take
        // the table's second pursue entry and set the kingdom's policy word to 1.
        if (!player || (officer && officer->Get(kReferSelf) != 0)) {
            order->alert = static_cast<int8_t>(kAlert);
            order->pursue = static_cast<uint8_t>(kPursue);
        } else {
            // The kingdom's setting picks an entry of the four-entry tables; a value from a file
            // outside them counts as the nearest end.
            const GameParameters& p = GameParams();
            order->alert = static_cast<int8_t>(p.ConstAlarmRegion[std::clamp(kAlert, 0, 3)]);
            if (officer) officer->Set(OfficerLayout::kPhysiqueRest, 1);
            SetKingdomValue(k, kKingdomPolicy, 1);
            order->pursue = p.ConstPursueRegion[1];
        }
        if (officer) {
            officer->Set(OfficerLayout::kRetreat, retreat);
            // An officer word of 0 at either offset overrides the branch above with the kingdom's
            // raw value.
            if (officer->Get(kOfficerAlert) == 0) order->alert = static_cast<int8_t>(kAlert);
            if (officer->Get(kOfficerPursue) == 0) order->pursue = static_cast<uint8_t>(kPursue);
        }
    }
    // Starting state 3 puts the order in state 12; every other state leaves it at 0.
    order->orderState = stateArg == 3 ? 12 : 0;

    const int32_t kind = OfficerKind();
    const int32_t tmpl = OfficerValue(OfficerLayout::kPersonNumber);
    // Kinds not listed keep flags 0, apart from template 470 below.
    switch (kind) {
    case 5:
        flags = 0x06 | (tmpl == 441 ? 0x20000u : 0u);
        break;
    case 8:
        flags = 0x0C;
        pieceMode = tmpl == 455 ? 0 : 3;
        break;
    case 9:
    case 17:
        flags = 0x0A;
        break;
    case 10:
        flags = 0x06;
        break;
    case 13:
    case 18:
        flags = 0x0C;
        break;
    case 14:
        flags = 0x08;
        break;
    default:
        break;
    }
    if (tmpl == 470) flags |= 0x02;
}

Troop::~Troop() {
    // Attached effects are owned and deleted here; each slot is cleared.
    for (Zu_SkillEffect*& e : attachedEffects) {
        delete e;
        e = nullptr;
    }
    // Skill movies and map effects the troop cast lose their caster.
    if (ResourceStore* store = TheResourceStore)
        for (LinkList* effects : {store->firstEffects, store->secondEffects})
            if (effects) {
                // The list may be in the middle of its own walk: its cursor is put back.
                const uintptr_t cursor = effects->Current();
                for (uintptr_t v = effects->First(); v != 0; v = effects->Next())
                    if (auto* e = reinterpret_cast<Zu_SkillEffect*>(v); e->owner == this) e->owner = nullptr;
                // A cursor of 0 restores nothing.
                if (cursor) effects->Find(cursor);
            }
    if (OnOccupancy()) TheBattleMap->RemoveObjectAt(cellX, cellY, uintptr_t(this));
    if (followers) {
        // A convoy owns the soldiers it carries; a general's escorts belong to the field.
        if (sourceCity != 0)
            for (uintptr_t v = followers->First(); v != 0; v = followers->Next())
                delete reinterpret_cast<Troop*>(v);
        // The list is emptied before it is deleted; a general's escort troops themselves stay
        // alive.
        followers->RemoveAll();
        delete followers;
    }
    FreeUnitPath(this);
    FreeUnitSearchNodes(this);
    // The kingdoms' lists of generals on the map name the officer without owning it.
    if (officer && TheBattleMap && TheBattleMap->stageSet && TheBattleMap->stageSet->kingdoms) {
        LinkList& kingdoms = *TheBattleMap->stageSet->kingdoms;
        // The cursor is saved because a kingdom walk may be under way, and it is restored the same
        // way as above.
        const uintptr_t cursor = kingdoms.Current();
        for (uintptr_t v = kingdoms.First(); v != 0; v = kingdoms.Next())
            reinterpret_cast<Kingdom*>(v)->mapGenerals.RemoveValue(reinterpret_cast<uintptr_t>(officer));
        if (cursor) kingdoms.Find(cursor);
    }
    // The officer is deleted only after every kingdom list has dropped its address.
    delete officer;
    delete order;
    delete carried;
    ClearFrames();
    // The frames are cleared before the row's room is handed on.
    GiveRowFrames();
}

int32_t Troop::OfficerKind() const {
    return OfficerValue(OfficerLayout::kAttribute);
}

// Without an officer every value reads 0, so OfficerKind is 0 and every kind test fails.
int32_t Troop::OfficerValue(uint32_t offset) const {
    return officer ? officer->Get(offset) : 0;
}

uint32_t Troop::UnitId() const {
    return officer ? officer->serial : 0;
}

void Troop::TakeTypeValues() {
    rangeStart = static_cast<int16_t>(SoldierTypeValue(currentType, SoldierColumn::kRangeStart));
    rangeEnd = static_cast<int16_t>(SoldierTypeValue(currentType, SoldierColumn::kRangeEnd));
    missileKind = static_cast<uint8_t>(SoldierTypeValue(currentType, SoldierColumn::kMissile));
}

void Troop::EnterCell() {
    previousX = cellX;
    previousY = cellY;
    pixelX = posX = static_cast<int16_t>(cellX * 40 - 100);
    pixelY = posY = static_cast<int16_t>(cellY * 20 - 170);
    worldX = TileToWorldX(cellX);
    worldY = TileToWorldY(cellY);
}

// PlaceAt adds without removing from an old cell, so it suits a troop not yet registered; it also
// joins the kingdom's field units.
void Troop::PlaceAt(int16_t x, int16_t y) {
    cellX = x;
    cellY = y;
    EnterCell();
    if (OnOccupancy()) TheBattleMap->AddObjectAt(x, y, uintptr_t(this));
    StartActionAnimation();
    if (Kingdom* k = TroopKingdom(owner)) k->fieldUnits.Add(uintptr_t(this));
}

void Troop::SetCell(int16_t x, int16_t y, int16_t garrisonValue) {
    // Removal must use the old cell before cellX and cellY change; otherwise the troop would stay
    // registered there.
    if (OnOccupancy()) TheBattleMap->RemoveObjectAt(cellX, cellY, uintptr_t(this));
    cellX = x;
    cellY = y;
    EnterCell();
    if (OnOccupancy()) TheBattleMap->AddObjectAt(x, y, uintptr_t(this));
    // A non-zero garrison sets bits 0x06; back on the field they are cleared unless bit 0x40 is
    // set.
    garrison = garrisonValue;
    if (garrison != 0)
        flags |= 0x06;
    else if (!(flags & 0x40))
        flags &= ~0x06u;
    StartActionAnimation();
}

void Troop::SetUnitType(int32_t type) {
    // While afloat each call toggles: the first stores the type, the next clears it, and the
    // current type and values stay.
    if (afloat) {
        // Remembered for the landing; the sea type stays.
        overrideType = overrideType == 0 ? type : 0;
        return;
    }
    // A negative type restores the base type and drops any override.
    if (type < 0) {
        currentType = baseType;
        overrideType = 0;
    } else {
        currentType = overrideType = type;
    }
    TakeTypeValues();
    StartActionAnimation();
}

void Troop::SetMoveDirection(uint8_t dir) {
    moveDirection = dir;
    // Direction 0 stops the move but keeps the last facing.
    if (dir != 0) facing = dir;
}

bool Troop::IsValidTarget(const Troop* other) const {
    if (!other || other == this || other->outOfPlay || other->IsGone()) return false;
    const int32_t kind = other->OfficerKind();
    if (kind == 7 || kind == 8) return false;
    // Kind 17 is no target for its own kingdom nor, while bit 0x40 is set, for the kingdom the
    // officer's policy word names.
    if (kind == 17 &&
        (other->owner == owner || ((flags & 0x40) && other->owner == OfficerValue(OfficerLayout::kPolicy))))
        return false;
    // One group stands aside for each other until one of them fights.
    const bool group = other->leader == this || leader == other || (leader && leader == other->leader);
    // Two followers of one leader, both in state 0, are not targets for each other; once either is
    // in state 1 or 11 they are.
    if (group && state != 1 && state != 11 && other->state != 1 && other->state != 11) return false;
    return true;
}

void SortItemsByClass(LinkList& list) {
    std::vector<int32_t> items;
    for (uintptr_t v = list.First(); v != 0; v = list.Next())
        items.push_back(int32_t(v));
    std::stable_sort(items.begin(), items.end(), [](int32_t a, int32_t b) {
        const int32_t ca = ItemColumn(a, ItemLayout::kCategory), cb = ItemColumn(b, ItemLayout::kCategory);
        // Ties of category break on item number; stable_sort keeps equal numbers in their list
        // order.
        return ca != cb ? ca < cb : a < b;
    });
    // The list is rebuilt in sorted order from the copy.
    list.RemoveAll();
    for (int32_t item : items)
        list.Add(uintptr_t(item));
}

void Troop::SortCarriedList() {
    if (carried) SortItemsByClass(*carried);
}

LinkList& Troop::EnsureFollowers() {
    // The list's storage comes from FollowerList's kept objects.
    if (!followers) followers = new FollowerList;
    return *followers;
}
