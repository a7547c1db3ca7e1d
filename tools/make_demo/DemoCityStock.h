#pragma once

#include <array>
#include <cstdint>
#include <vector>

class City;

// What the demo's cities trade and recruit with: the general template rows past the follower rows
// (the city soldiers up to row 431, the convoy's row 441, the merchant's row 444), the item table
// with the gold and food bags, and the red keep's stock and market sub-castle.
namespace democitystock {

constexpr int kConvoyRow = 441;
constexpr int kMerchantRow = 444;
// The stage's people are numbered past every template row, so that none takes a row's record.
constexpr int kFirstPerson = kMerchantRow + 1;
constexpr uint32_t kTemplateBytes = 432;

using Template = std::array<uint8_t, kTemplateBytes>;

// Appends rows after the last row of `generals` ("general.ini": row count, row size, rows) up to
// the merchant's row, each made from the spearman's or the archer's row, and sets the row count.
void AppendTemplateRows(std::vector<uint8_t>& generals, const Template& spearman, const Template& archer);

// "item.ini": a few arms of level 1 and 2 with their icons, and the gold and food bags 321..324.
std::vector<uint8_t> ItemTable();

// The keep's stock and its market sub-castle. A fresh stage carries no sub-castle's people: the
// market's merchant is the campaign camp's, made from the merchant's row when the camp is built.
void Furnish(City& keep);

} // namespace democitystock
