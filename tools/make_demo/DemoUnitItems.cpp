#include "DemoUnitItems.h"

#include "DemoBytes.h"

#include "engine/LinkList.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "troops/TroopEquipmentTables.h"
#include "windows/unit/UnitRecords.h"
#include "world/BattleMap.h"
#include "world/MapObject.h"

#include <cstring>

namespace demounititems {
namespace {

constexpr uint32_t kIcon = 24;                     // "圖對應"
constexpr uint32_t kHpAmount = 180;                // what a potion restores
constexpr int kCharm = 6;                          // "Jade Charm", worn as boots
constexpr uint32_t kBootsSlot = 3, kFirstBelt = 6; // of the ten item slots

using demobytes::Set32;

size_t Row(int id) {
    return 8 + size_t(id - 1) * ItemRecord::kSize;
}

// The arms' bonuses: weapons strike harder, helmets and armour shield, the charm and the drum
// touch only values the fighting does not read, so the equipped blue general fights as before.
struct Arm {
    int id;
    uint32_t column;
    int32_t bonus;
};
constexpr Arm kArms[] = {
    {1, ItemBonus::kAttack, 6},  {2, ItemBonus::kDefence, 4}, {3, ItemBonus::kAttack, 10},
    {4, ItemBonus::kDefence, 6}, {5, ItemBonus::kDefence, 8}, {kCharm, ItemBonus::kCharm, 8},
    {7, ItemBonus::kLoyalty, 5},
};

} // namespace

void Outfit(std::vector<uint8_t>& table) {
    if (table.size() < Row(kPotion + 1)) return;
    for (const Arm& arm : kArms) {
        Set32(table, Row(arm.id) + unitrec::kItemEquipAll, 1);
        Set32(table, Row(arm.id) + arm.column, arm.bonus);
    }
    const size_t potion = Row(kPotion);
    std::memcpy(&table[potion], "Herb Tonic", 10);
    Set32(table, potion + ItemLayout::kNumber, kPotion);
    Set32(table, potion + ItemLayout::kCategory, 7);
    Set32(table, potion + ItemLayout::kPrice, 40);
    Set32(table, potion + ItemLayout::kLevel, 1);
    Set32(table, potion + kIcon, kPotionIcon);
    Set32(table, potion + kHpAmount, 60);
}

void Equip(OfficerRecord& general) {
    general.Set(OfficerLayout::kWeapon + 4 * kBootsSlot, kCharm);
    general.Set(OfficerLayout::kWeapon + 4 * kFirstBelt, kPotion);
}

void LayGroundItem(BattleMap& map) {
    if (!map.mapItems) return;
    auto* item = new MapObject(kGroundItem, 1, 1, kGroundX, kGroundY);
    // The generator reads no item table: the id is the one meant.
    item->itemId = kGroundItem;
    map.mapItems->Add(uintptr_t(item));
}

} // namespace demounititems
