#pragma once

// The item and soldier-type rows the city window tests trade and recruit with, in the process's
// tables while the object lives: a sword worth 75 that anyone wields, a shield worth 40, and the
// spearmen of queue id 415, who cost 10 people, 50 gold and 20 food.

#include "records/ItemRecord.h"
#include "records/RecordTables.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

struct CityTestTables {
    static constexpr int32_t kSword = 300, kShield = 301;
    static constexpr int32_t kSpearType = 85;

    CityTestTables() {
        Put(items[0].data(), ItemLayout::kCategory, 1);
        Put(items[0].data(), ItemLayout::kPrice, 75);
        Put(items[0].data(), 40, 1); // a sword anyone may wield
        Put(items[0].data(), 24, 30);
        Put(items[1].data(), ItemLayout::kCategory, 2);
        Put(items[1].data(), ItemLayout::kPrice, 40);
        Put(items[1].data(), 24, 31);
        ItemTable[kSword] = items[0].data();
        ItemTable[kShield] = items[1].data();
        oldItems = ItemCount;
        ItemCount = 330;
        Put(spearType.data(), 68, 10);
        Put(spearType.data(), 72, 50);
        Put(spearType.data(), 76, 20);
        SoldierTypeTable[kSpearType] = spearType.data();
        oldTypes = SoldierTypeCount;
        SoldierTypeCount = std::max(SoldierTypeCount, kSpearType + 1);
    }
    ~CityTestTables() {
        ItemTable[kSword] = ItemTable[kShield] = nullptr;
        ItemCount = oldItems;
        SoldierTypeTable[kSpearType] = nullptr;
        SoldierTypeCount = oldTypes;
    }
    CityTestTables(const CityTestTables&) = delete;
    CityTestTables& operator=(const CityTestTables&) = delete;

    static void Put(uint8_t* block, uint32_t offset, int32_t v) { std::memcpy(block + offset, &v, 4); }

    std::array<std::array<uint8_t, ItemRecord::kSize>, 2> items{};
    std::array<uint8_t, 200> spearType{};
    int32_t oldItems = 0, oldTypes = 0;
};
