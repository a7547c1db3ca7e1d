/*
 * Keeps global lookup tables whose entries point at the blocks of the records in a scenario's
 * lists, so other code can reach a record's block by number. Each Build function clears one table
 * and refills it from its list, and must run again after that list changes. The lookups check the
 * number against the table size and, for templates and items, against the stored count, and return
 * null when it names no entry. ForgetRecordBlocks clears every entry that points into a scenario's
 * records and must run before those records are deleted.
 */
#include "records/RecordTables.h"

#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/ScenarioData.h"
#include "records/SkillRecord.h"
#include "records/SoldierTypeRecord.h"

#include <algorithm>

uint8_t* GeneralTemplateTable[kGeneralTemplateTableSize] = {};
int32_t GeneralTemplateCount = 0;
uint32_t GeneralTemplateUsed[kGeneralTemplateTableSize] = {};
uint8_t* SoldierTypeTable[kSoldierTypeTableSize] = {};
int32_t SoldierTypeCount = 0;
uint8_t* SkillTable[kSkillTableSize] = {};
uint8_t* ItemTable[kItemTableSize] = {};
int32_t ItemCount = 0;

namespace {
// Returns null for a negative number or one at or past the array size N, so callers only need to
// check their own counts.
template <size_t N>
const uint8_t* Entry(uint8_t* (&table)[N], int32_t number) {
    if (number < 0 || static_cast<size_t>(number) >= N) return nullptr;
    return table[number];
}

template <class T>
T* At(uintptr_t v) {
    return reinterpret_cast<T*>(v);
}

// Reads four bytes at offset as a little-endian 32-bit value: bytes 0x10 0x00 0x00 0x00 give 16.
// The caller must keep offset + 3 inside the block.
int32_t Column(const uint8_t* block, uint32_t offset) {
    return static_cast<int32_t>(block[offset] | (block[offset + 1] << 8) | (block[offset + 2] << 16) |
                                (static_cast<uint32_t>(block[offset + 3]) << 24));
}
} // namespace

const uint8_t* GeneralTemplate(int32_t number) {
    // Slots at or above the count are refused even though the array is longer.
    if (number >= GeneralTemplateCount) return nullptr;
    return Entry(GeneralTemplateTable, number);
}

const uint8_t* SoldierTypeBlock(int32_t number) {
    return Entry(SoldierTypeTable, number);
}

const uint8_t* SkillBlock(int32_t number) {
    return Entry(SkillTable, number);
}

const uint8_t* ItemBlock(int32_t number) {
    if (number >= ItemCount) return nullptr;
    return Entry(ItemTable, number);
}

int32_t LastItemNumber() {
    // ItemCount is the first free index, so three items (slots 1 to 3) give ItemCount 4 and a
    // result of 3; the clamp gives 0 when ItemCount is 0 and never exceeds 499.
    return std::clamp(ItemCount - 1, 0, kItemTableSize - 1);
}

int32_t ItemColumn(int32_t number, uint32_t offset) {
    const uint8_t* block = ItemBlock(number);
    // The offset must leave four bytes inside the block: with kSize 196, offsets above 192 return
    // 0.
    if (!block || offset > ItemRecord::kSize - 4) return 0;
    return Column(block, offset);
}

int32_t SeaCounterpart(int32_t soldierType) {
    const uint8_t* block = SoldierTypeBlock(soldierType);
    return block ? Column(block, SoldierTypeLayout::kSeaCounterpart) : soldierType;
}

// Numbering starts at 1, so three records fill slots 1 to 3 and leave the count at 4. Slot 0 is
// then copied from slot 1, so it reads the first template, or null when the list is empty.
void BuildGeneralTemplateTable(ScenarioData* scenario) {
    if (!scenario) return;
    std::fill(std::begin(GeneralTemplateTable), std::end(GeneralTemplateTable), nullptr);
    int32_t next = 1;
    LinkList& list = scenario->generalTemplates;
    for (uintptr_t v = list.First(); v != 0 && next < kGeneralTemplateTableSize; v = list.Next())
        GeneralTemplateTable[next++] = At<OfficerRecord>(v)->block;
    GeneralTemplateCount = next;
    GeneralTemplateTable[0] = GeneralTemplateTable[1];
}

// Entries are placed by each record's own number column, not by list order, so a later record with
// the same number replaces an earlier one. Slots that no number names stay null.
void BuildSoldierTypeTable(ScenarioData* scenario) {
    if (!scenario) return;
    std::fill(std::begin(SoldierTypeTable), std::end(SoldierTypeTable), nullptr);
    int32_t count = 0;
    LinkList& list = scenario->soldierTypes;
    for (uintptr_t v = list.First(); v != 0 && count < kSoldierTypeTableSize; v = list.Next()) {
        SoldierTypeRecord* record = At<SoldierTypeRecord>(v);
        const int32_t number = record->Int(SoldierTypeLayout::kNumber);
        // A number outside the table names no entry; the record still counts.
        if (number >= 0 && number < kSoldierTypeTableSize) SoldierTypeTable[number] = record->block;
        ++count;
    }
    SoldierTypeCount = count;
    SoldierTypeTable[0] = SoldierTypeTable[1];
}

// Skills go in list order from slot 0, and no count is kept, so only the table size bounds
// SkillBlock.
void BuildSkillTable(ScenarioData* scenario) {
    if (!scenario) return;
    std::fill(std::begin(SkillTable), std::end(SkillTable), nullptr);
    int32_t index = 0;
    LinkList& list = scenario->skills;
    for (uintptr_t v = list.First(); v != 0 && index < kSkillTableSize; v = list.Next())
        SkillTable[index++] = At<SkillRecord>(v)->block;
}

// Like the template table this starts at slot 1, but slot 0 is not filled, so ItemBlock(0) returns
// null.
void BuildItemTable(ScenarioData* scenario) {
    if (!scenario) return;
    std::fill(std::begin(ItemTable), std::end(ItemTable), nullptr);
    int32_t next = 1;
    LinkList& list = scenario->items;
    for (uintptr_t v = list.First(); v != 0 && next < kItemTableSize; v = list.Next())
        ItemTable[next++] = At<ItemRecord>(v)->block;
    ItemCount = next;
}

namespace {
// For each record in the list, clears every table slot that holds its block, including a slot-0
// copy. It then reports whether any entry is left, so the caller zeroes a count only when its
// table is entirely empty.
template <class T, size_t N>
bool Forget(uint8_t* (&table)[N], LinkList& list) {
    bool any = false;
    for (uintptr_t v = list.First(); v != 0; v = list.Next()) {
        const uint8_t* block = At<T>(v)->block;
        for (uint8_t*& entry : table)
            if (entry == block) entry = nullptr;
    }
    for (const uint8_t* entry : table)
        any = any || entry != nullptr;
    return any;
}
} // namespace

void ForgetRecordBlocks(ScenarioData* scenario) {
    if (!scenario) return;
    if (!Forget<OfficerRecord>(GeneralTemplateTable, scenario->generalTemplates)) GeneralTemplateCount = 0;
    if (!Forget<SoldierTypeRecord>(SoldierTypeTable, scenario->soldierTypes)) SoldierTypeCount = 0;
    // The skill table has no count, so the result is not needed.
    Forget<SkillRecord>(SkillTable, scenario->skills);
    if (!Forget<ItemRecord>(ItemTable, scenario->items)) ItemCount = 0;
}
