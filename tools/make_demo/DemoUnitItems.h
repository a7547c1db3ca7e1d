#pragma once

#include <cstdint>
#include <vector>

class BattleMap;
class OfficerRecord;

// What the demo's troops carry, so each unit page has something to show: arms any class may wear
// with their bonuses, a potion on a belt, and an item lying on the ground beside the blue bands.
namespace demounititems {

// The demo's herbal potion: restores strength, and no computer general reaches for it.
constexpr int kPotion = 8;
// The item lying in the grass north of the blue bands, out of the armies' way.
constexpr int kGroundItem = 1;
constexpr int kGroundX = 17, kGroundY = 21;
// The potion's icon, after the item table's own.
constexpr int kPotionIcon = 41;

// Gives the arms of "item.ini" their bonuses and lets every class wear them; adds the potion.
void Outfit(std::vector<uint8_t>& itemTable);

// A charm in the general's boots slot, the potion in his first belt slot.
void Equip(OfficerRecord& general);

// Lays the ground item on the map's item list.
void LayGroundItem(BattleMap& map);

} // namespace demounititems
