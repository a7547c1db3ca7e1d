/*
 * Handles dragging items and carried troops between unit windows and a city's stock window.
 * BeginDrag puts the payload on the mouse cursor — an item code, or the carried troop's pointer —
 * with a value packing the row into bits 8 to 11 and the slot into the low byte, flagged with
 * kDragCarried for troops, and records the source window in UnitDragSource. DropOnSlot and
 * DropOnTroop take the source, read the payload and end the drag before any check, so a refused
 * drop also clears it. Accepted moves are sent as network commands. Slots 0 to 9 are item slots
 * read from the officer record, and slots from 10 up are carried troops.
 */
#include "Program/GameController.h"
#include "engine/LinkList.h"
#include "gui/MouseCursor.h"
#include "net/SubCommands.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "windows/city/Win14Window.h"
#include "windows/unit/UnitDrag.h"
#include "windows/unit/UnitRecords.h"
#include "windows/unit/Win05Window.h"
#include "windows/unit/Win07Window.h"
#include "windows/unit/Win29Window.h"
#include "windows/unit/Win34Window.h"
#include "windows/unit/Win99Window.h"

namespace {

using L = OfficerLayout;
using unitrec::OutOfPlay;

uint32_t SlotColumn(int slot) {
    // Slot columns lie 4 bytes apart from kWeapon: slot 3 reads kWeapon + 12.
    return L::kWeapon + 4 * uint32_t(slot);
}

// Only these three window types count as unit sources. A null window matches none of them.
bool UnitSource(Window* w) {
    return dynamic_cast<Win07Window*>(w) || dynamic_cast<Win29Window*>(w) || dynamic_cast<Win34Window*>(w);
}

// Ends the drag: the cursor lets the picture and the payload go.
void EndDrag() {
    if (TheMouseCursor) TheMouseCursor->ClearImage();
}

// Takes the drag's source window; null when nothing is being dragged.
Window* TakeSource() {
    Window* source = UnitDragSource;
    // Clearing the global means a second drop handler finds no source.
    UnitDragSource = nullptr;
    return source;
}

// An item goes into T's slot; from a unit page, what was there goes back into the source slot.
void PlaceItem(Troop* target, int slot, int32_t item, Troop* source, int sourceSlot) {
    // The old item is read before the drop command, so it can go back to the source slot as a
    // swap. For example, dragging slot 1 to slot 7 of one troop puts slot 7's old item into slot
    // 1.
    const int32_t old = Win99Window::GetSlotItem(target, slot);
    NetCmdDropItem(target, uint32_t(slot), uint32_t(item));
    if (source && sourceSlot >= 0 && sourceSlot < 10)
        NetCmdDropItem(source, uint32_t(sourceSlot), uint32_t(old));
}

void MoveCarried(Troop* target, Troop* source, Troop* carried) {
    City* city = TheGameController ? TheGameController->selectedCity : nullptr;
    NetCmdCityTroopMove(city, carried->UnitId(), source, target, 0, 1);
}

// An escort item becomes a carried troop of the target; the item leaves its slot.
void EscortFromItem(Troop* target, Troop* source, int32_t item, int sourceSlot, int mode) {
    City* city = TheGameController ? TheGameController->selectedCity : nullptr;
    // The source slot is emptied only when it is an item slot.
    NetCmdCityTroopMove(city, target->UnitId(), nullptr, target, uint32_t(item + 154), mode == 1 ? 3 : 4);
    if (source && sourceSlot < 10) NetCmdDropItem(source, uint32_t(sourceSlot), 0);
}

// A drop onto a troop's row rather than onto one of its slots.
constexpr int kNoSlot = -1;

// From the city's stock: an item goes into the slot and whatever was there back to the stock; a
// waiting soldier joins the troop.
void DropFromStock(Troop* target, Win14Window* stock, int slot, uintptr_t payload, uint32_t code) {
    // A carried soldier is refused on an item slot (0 to 9) or by a full troop. A drop on the row
    // or on a carry slot sends the move.
    if (code & kDragCarried) {
        if ((slot != kNoSlot && slot < 10) || NextCarrySlot(target) == -1) return;
        NetCmdCityTroopMove(stock->city, reinterpret_cast<Troop*>(payload)->UnitId(), nullptr, target, 0, 0);
        return;
    }
    const int32_t item = int32_t(payload);
    // Items are refused on carry slots and for codes 321 to 324. The replaced item goes back to
    // the stock, with the low 12 bits of the drag value passed as well.
    if (slot >= 10 || (item >= 321 && item <= 324)) return;
    // fit is one-based, and 0 means no place was found; the belt is tried when the equipment slot
    // does not fit.
    int fit = slot < 6 ? Win99Window::FitEquipSlot(target, item, slot) : 0;
    if (fit == 0) fit = Win99Window::FreeBeltSlot(target);
    if (fit == 0) return;
    const int32_t old = Win99Window::GetSlotItem(target, fit - 1);
    NetCmdDropItem(target, uint32_t(fit - 1), uint32_t(item));
    stock->SwapStockItem(item, int32_t(code & 0xFFF), old);
}

} // namespace

Window* UnitDragSource = nullptr;

void EndDragFrom(const Window* source) {
    // Only the window that started the drag can cancel it, so closing an unrelated window leaves
    // the drag on the pointer.
    if (!source || UnitDragSource != source) return;
    UnitDragSource = nullptr;
    EndDrag();
}

// The next carry position is the current follower count, or -1 at capacity: with capacity 3 and 2
// followers it returns 2, and with 3 followers it returns -1.
int NextCarrySlot(Troop* troop) {
    if (!troop) return -1;
    troop->EnsureFollowers();
    const int count = troop->followers->GetCount();
    return count < troop->OfficerValue(L::kTroopCapacity) ? count : -1;
}

// Returns a one-based slot, or 0 when the troop cannot equip the item, needing either the
// equip-all column or the column for its class (4 bytes per class) to be nonzero. Categories 1 to
// 4 ignore wanted. For categories 5, 6 and 11, wanted 2 gives 3 and wanted 5 gives 6; otherwise
// the item goes to index 2 if empty, else index 5.
int Win99Window::FitEquipSlot(Troop* t, int32_t item, int wanted) {
    if (!t || !t->officer || !ItemBlock(item)) return 0;
    const int32_t cls = t->OfficerValue(L::kClass);
    const bool classFlag =
        cls >= 1 && cls <= 5 && ItemColumn(item, unitrec::kItemEquipAll + 4 * uint32_t(cls)) != 0;
    if (ItemColumn(item, unitrec::kItemEquipAll) == 0 && !classFlag) return 0;
    switch (ItemColumn(item, ItemLayout::kCategory)) {
    case 1:
        return 1;
    case 2:
        return 2;
    case 3:
        return 5;
    case 4:
        return 4;
    case 5:
    case 6:
    case 11:
        if (wanted == 2 || wanted == 5) return wanted + 1;
        return GetSlotItem(t, 2) == 0 ? 3 : 6;
    default:
        return 0;
    }
}

// Returns the first empty belt slot (6 to 9) plus one, or 0 when all are full or there is no
// officer record.
int Win99Window::FreeBeltSlot(Troop* t) {
    for (int slot = 6; slot < 10; ++slot)
        if (t && t->officer && GetSlotItem(t, slot) == 0) return slot + 1;
    return 0;
}

int32_t Win99Window::GetSlotItem(Troop* t, int slot) {
    if (!t || !t->officer || slot < 0 || slot > 9) return 0;
    return t->officer->Get(SlotColumn(slot));
}

// Walks the follower list in order and returns the follower whose list index CarryCell maps to
// slot - 10, or null.
Troop* Win99Window::GetSlotTroop(Troop* t, int slot) {
    if (!t || slot < 10 || !t->followers) return nullptr;
    int i = 0;
    for (uintptr_t v = t->followers->First(); v != 0; v = t->followers->Next(), ++i)
        if (CarryCell(i) == slot - 10) return reinterpret_cast<Troop*>(v);
    return nullptr;
}

// The row is masked to 4 bits. An empty item slot or a missing carried troop starts no drag and
// leaves UnitDragSource unchanged.
void Win99Window::BeginDrag(Window* window, Troop* troop, int slot, int row) {
    if (!TheMouseCursor || !troop) return;
    if (slot < 10) {
        const int32_t item = GetSlotItem(troop, slot);
        if (item == 0) return;
        TheMouseCursor->SetDragPayload(uintptr_t(uint32_t(item)), uint32_t((row & 15) << 8 | slot));
    } else {
        Troop* carried = GetSlotTroop(troop, slot);
        if (!carried) return;
        TheMouseCursor->SetDragPayload(reinterpret_cast<uintptr_t>(carried),
                                       uint32_t(kDragCarried | (row & 15) << 8 | (slot - 10)));
    }
    UnitDragSource = window;
}

void Win99Window::DropOnSlot(Troop* target, Troop* source, int slot, int mode) {
    // A payload of 0 means nothing is being dragged.
    if (!TheMouseCursor || TheMouseCursor->dragPayload == 0) return;
    Window* from = TakeSource();
    const uintptr_t payload = TheMouseCursor->dragPayload;
    const uint32_t code = uint32_t(TheMouseCursor->dragValue);
    // A refused drop ends the drag like any other: nothing stays on the pointer.
    EndDrag();
    if (OutOfPlay(target) || OutOfPlay(source)) return;
    if (auto* stock = dynamic_cast<Win14Window*>(from)) {
        DropFromStock(target, stock, slot, payload, code);
        return;
    }
    if (!UnitSource(from)) return;
    const int sourceSlot = int(code & 0xFF);
    const bool carried = code & kDragCarried;
    // Item codes 321 and 322 cannot be moved between units. A move from one belt slot to another
    // on the same troop is refused.
    if (!carried && slot >= 0 && slot < 10) {
        const int32_t item = int32_t(payload);
        if (item == 321 || item == 322) return;
        int fit = slot < 6 ? FitEquipSlot(target, item, slot) : 0;
        if (fit == 0) fit = FreeBeltSlot(target);
        if (fit == 0) return;
        const int into = fit - 1;
        if (target == source && into >= 6 && sourceSlot >= 6) return;
        PlaceItem(target, into, item, source, sourceSlot);
        return;
    }
    // From here on the payload is a carried troop or an item aimed at a carry slot; a target slot
    // below 10 refuses both.
    if (slot < 10) return;
    const bool corps = dynamic_cast<Win29Window*>(from) != nullptr;
    if (carried) {
        // A carried troop is not moved in mode 0, from a Win07Window, or within one troop on a
        // Win29Window.
        if (mode == 0 || dynamic_cast<Win07Window*>(from) || (corps && target == source)) return;
        if (NextCarrySlot(target) == -1) return;
        MoveCarried(target, source, reinterpret_cast<Troop*>(payload));
        return;
    }
    const int32_t item = int32_t(payload);
    // Only category 9 items can go to a carry slot, and only while the target has room. From a
    // Win29Window to another troop, this also needs a nonzero mode.
    if (ItemColumn(item, ItemLayout::kCategory) != 9 || NextCarrySlot(target) == -1) return;
    if (corps && target != source && mode == 0) return;
    EscortFromItem(target, source, item, sourceSlot, mode);
}

// A drop on a troop's row. Items take the best equipment slot (wanted -1, so categories 5, 6 and
// 11 use index 2, else 5), or a free belt slot. Win07Window sources, and same-troop drops from a
// Win29Window, are refused.
void Win99Window::DropOnTroop(Troop* target, Troop* source, int mode) {
    if (!TheMouseCursor || TheMouseCursor->dragPayload == 0) return;
    Window* from = TakeSource();
    const uintptr_t payload = TheMouseCursor->dragPayload;
    const uint32_t code = uint32_t(TheMouseCursor->dragValue);
    EndDrag();
    if (OutOfPlay(target)) return;
    if (auto* stock = dynamic_cast<Win14Window*>(from)) {
        if ((code & kDragCarried) && mode == 0) return;
        DropFromStock(target, stock, kNoSlot, payload, code);
        return;
    }
    const bool corps = dynamic_cast<Win29Window*>(from) != nullptr;
    if (!UnitSource(from) || dynamic_cast<Win07Window*>(from) || (corps && target == source)) return;
    if (source && OutOfPlay(source)) return;
    if (code & kDragCarried) {
        if (mode == 0 || NextCarrySlot(target) == -1 || !source) return;
        MoveCarried(target, source, reinterpret_cast<Troop*>(payload));
        return;
    }
    const int32_t item = int32_t(payload);
    if (item == 321 || item == 322) return;
    int fit = FitEquipSlot(target, item, -1);
    if (fit == 0) fit = FreeBeltSlot(target);
    if (fit == 0) return;
    PlaceItem(target, fit - 1, item, source, int(code & 0xFF));
}
