#include "DemoComingOfAge.h"

#include "DemoGeneralStats.h"
#include "DemoRulers.h"

#include <cstring>

namespace democomingofage {

namespace {
constexpr int kBlue = 1;
constexpr int kSpearmen = 1, kSpearmanClass = 1;
} // namespace

bool Template(int row, std::array<uint8_t, OfficerLayout::kSize>& block) {
    if (row != kRow) return false;
    using L = OfficerLayout;
    OfficerRecord o(0, -1);
    o.SetText(L::kName, L::kNameBytes, kName);
    o.Set(L::kPersonNumber, row);
    o.Set(L::kAttribute, 1);
    o.Set(L::kClass, kSpearmanClass);
    o.Set(L::kSoldierType, kSpearmen);
    demogenerals::SetLevelledFigures(o, 1);
    o.Set(L::kLoyalty, 85);
    o.Set(L::kMp, 20);
    o.Set(L::kMaxMp, 20);
    o.Set(L::kBirthYear, kBirthYear);
    o.Set(L::kBirthMonth, kBirthMonth);
    // Placed by no stage: in the frontier his lord is blue's ruler, in whose capital he appears.
    o.Set(L::kStageRuler + 4 * uint32_t(kStage - 1), demorulers::RulerRow(kBlue));
    std::memcpy(block.data(), o.block, block.size());
    return true;
}

} // namespace democomingofage
