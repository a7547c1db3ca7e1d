#include "DemoRulers.h"

#include <cstring>

namespace demorulers {

namespace {

// Rows past the generated map's elders and bandits that no pool or follower table uses.
constexpr int kFirstRow = 409;
constexpr const char* kNames[3] = {"Han Zhen", "Bai Qiu", "Lin Ru"};
// The demo's spearmen: class and soldier type.
constexpr int kSpearmanClass = 1, kSpearmen = 1;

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
    // A ruler the story brings onto the field grows from these figures: without them he would
    // arrive with no strength.
    o.Set(L::kClass, kSpearmanClass);
    o.Set(L::kSoldierType, kSpearmen);
    o.Set(L::kStrength, 60);
    o.Set(L::kIntelligence, 50);
    o.Set(L::kPhysique, 60);
    o.Set(L::kCharm, 70);
    o.Set(L::kAgility, 40);
    o.Set(L::kHp, 150);
    o.Set(L::kMaxHp, 150);
    o.Set(L::kMp, 75);
    o.Set(L::kMaxMp, 75);
    o.Set(L::kAttack, 10);
    o.Set(L::kDefence, 6);
    o.Set(L::kMagicAttack, 10);
    o.Set(L::kMagicDefence, 10);
    o.Set(L::kHitRate, 78);
    o.Set(L::kEvasion, 8);
    std::memcpy(block.data(), o.block, block.size());
    return true;
}

} // namespace demorulers
