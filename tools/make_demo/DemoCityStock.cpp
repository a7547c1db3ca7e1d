#include "DemoCityStock.h"

#include "DemoBytes.h"
#include "DemoUnitPanels.h"

#include "engine/LinkList.h"
#include "records/City.h"
#include "records/ItemRecord.h"
#include "records/OfficerRecord.h"
#include "records/SubCastle.h"
#include "world/BattleMap.h"
#include "world/DiamondWalk.h"
#include "world/MapCell.h"

#include <cstring>

namespace democitystock {
namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kGoldBag = 321, kBigGoldBag = 322, kFoodBag = 323, kBigFoodBag = 324;
constexpr uint32_t kItemIcon = 24;
// The market's place beside the keep.
constexpr int kMarketDx = 6, kMarketDy = 8;
constexpr int32_t kMarketFootprint = 7;
constexpr uint8_t kMarketZone = 24;

using demobytes::Set32;

struct Item {
    int id;
    const char* name;
    int category, price, level;
};
// The first two are the camp merchant's level-1 goods.
constexpr Item kItems[] = {
    {1, "Iron Sword", 1, 100, 1},
    {2, "Leather Cap", 2, 100, 1},
    {3, "Long Spear", 1, 150, 2},
    {4, "Horn Bow", 3, 120, 2},
    {5, "Scale Coat", 2, 220, 2},
    {6, "Jade Charm", 4, 75, 1},
    {7, "War Drum", 5, 90, 1},
    // The bags the stock, the convoy and the market show gold and food with; of no level, so no
    // merchant offers them.
    {kGoldBag, "Gold Pouch", 9, 100, 0},
    {kBigGoldBag, "Gold Chest", 9, 1000, 0},
    {kFoodBag, "Food Bag", 9, 100, 0},
    {kBigFoodBag, "Food Cart", 9, 1000, 0},
};

// The market's ground by its door, the foot of its footprint: the pointer finds the market by this
// zone there. The rest stays open ground the field armies are walked over.
void LayMarketGround(int x, int y) {
    if (!TheBattleMap) return;
    WalkDiamond(x, y, kMarketFootprint,
                [](int32_t col, int32_t row, int32_t, int32_t rowIndex, int32_t, int32_t) {
                    if (rowIndex < 2 * kMarketFootprint - 4) return;
                    if (MapCell* cell = TheBattleMap->CellAt(col, row); cell && cell->zoneByte == 0)
                        cell->zoneByte = kMarketZone;
                });
}

} // namespace

Bytes ItemTable() {
    Bytes b(8 + size_t(kBigFoodBag) * ItemRecord::kSize, 0);
    Set32(b, 0, kBigFoodBag);
    Set32(b, 4, ItemRecord::kSize);
    int icon = kDemoFirstItemIcon;
    for (const Item& item : kItems) {
        const size_t row = 8 + size_t(item.id - 1) * ItemRecord::kSize;
        std::memcpy(&b[row], item.name, std::strlen(item.name));
        Set32(b, row + ItemLayout::kNumber, item.id);
        Set32(b, row + ItemLayout::kCategory, item.category);
        Set32(b, row + ItemLayout::kPrice, item.price);
        Set32(b, row + ItemLayout::kLevel, item.level);
        Set32(b, row + kItemIcon, icon++);
    }
    return b;
}

void Furnish(City& keep) {
    // The keep's first general governs it: the command panel's orders are his.
    if (auto* governor = reinterpret_cast<OfficerRecord*>(keep.generals.First()))
        keep.SetInt(CityLayout::kGovernor, governor->Get(OfficerLayout::kPersonNumber));
    for (int id : {1, 3, 3, 4, 5, 6})
        keep.ItemStock().Add(uintptr_t(id));
    auto* market = new SubCastle(0);
    market->SetText(SubCastleLayout::kName, 20, "Blue Market");
    market->SetInt(SubCastleLayout::kKind, 4);
    market->SetInt(SubCastleLayout::kX, keep.CellX() + kMarketDx);
    market->SetInt(SubCastleLayout::kY, keep.CellY() + kMarketDy);
    market->SetOwner(keep.ownerSide, keep.id);
    keep.subCastles.Add(uintptr_t(market));
    LayMarketGround(keep.CellX() + kMarketDx, keep.CellY() + kMarketDy);
}

} // namespace democitystock
