#include "DemoRulers.h"

#include <cstring>

namespace demorulers {

namespace {

// Rows past the generated map's elders and bandits that no pool or follower table uses.
constexpr int kFirstRow = 409;
constexpr const char* kNames[3] = {"Han Zhen", "Bai Qiu", "Lin Ru"};

} // namespace

int RulerRow(int side) {
    return side >= 1 && side <= 3 ? kFirstRow + side - 1 : 0;
}

bool RulerTemplate(int row, std::array<uint8_t, OfficerLayout::kSize>& block) {
    if (row < kFirstRow || row >= kFirstRow + 3) return false;
    using L = OfficerLayout;
    OfficerRecord o(0, -1);
    o.SetText(L::kName, L::kNameBytes, kNames[row - kFirstRow]);
    o.Set(L::kPersonNumber, row);
    o.Set(L::kAttribute, 1);
    o.Set(L::kFamous, 1);
    o.Set(L::kLevel, 5);
    o.Set(L::kLoyalty, 100);
    std::memcpy(block.data(), o.block, block.size());
    return true;
}

} // namespace demorulers
