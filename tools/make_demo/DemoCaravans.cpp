/*
 * Marks a stage as asking for caravans and writes the two goods that every merchant carries into
 * an item table. StockGoods places each good by its id: rows of ItemRecord::kSize bytes follow an
 * 8-byte header.
 */
#include "DemoCaravans.h"

#include "DemoUnitItems.h"

#include "Program/StageSet.h"
#include "records/ItemRecord.h"

#include <cstring>

namespace democaravans {
namespace {

constexpr uint32_t kIcon = 24; // "圖對應"
constexpr int kSwordIcon = 30; // the iron sword's

// Copies in host byte order; StockGoods checks that the whole row fits before any call.
void Set32(std::vector<uint8_t>& table, size_t at, int32_t v) {
    std::memcpy(&table[at], &v, 4);
}

struct Good {
    int id;
    const char* name;
    int category, price, icon;
};
// Of no level: no merchant draws them among his random goods, every one brings them.
constexpr Good kGoods[] = {
    {kSalve, "Herb Salve", 7, 30, demounititems::kPotionIcon},
    {kKnife, "Bronze Knife", 1, 60, kSwordIcon},
};

} // namespace

void AskForCaravans(Zu_StageSet& stage) {
    stage.SetColumn(StageBlockLayout::kCaravans, 1);
}

void StockGoods(std::vector<uint8_t>& table) {
    for (const Good& g : kGoods) {
        // Item id 241 (the salve) starts at 8 + 240 * ItemRecord::kSize.
        const size_t row = 8 + size_t(g.id - 1) * ItemRecord::kSize;
        // A table too short for the whole row leaves that good unwritten.
        if (table.size() < row + ItemRecord::kSize) continue;
        std::memcpy(&table[row], g.name, std::strlen(g.name));
        Set32(table, row + ItemLayout::kNumber, g.id);
        Set32(table, row + ItemLayout::kCategory, g.category);
        Set32(table, row + ItemLayout::kPrice, g.price);
        Set32(table, row + kIcon, g.icon);
    }
}

} // namespace democaravans
