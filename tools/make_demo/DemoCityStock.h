#pragma once

#include <cstdint>
#include <vector>

class City;

// What the demo's cities trade with: the item table with the gold and food bags, and the blue keep's
// stock and market sub-castle.
namespace democitystock {

// "item.ini": a few arms of level 1 and 2 with their icons, and the gold and food bags 321..324.
std::vector<uint8_t> ItemTable();

// The keep's governor, stock and market sub-castle. A fresh stage carries no sub-castle's people, so
// the market has no merchant and no stationed general until a troop of the keep enters it.
void Furnish(City& keep);

} // namespace democitystock
