/*
 * Builds one zero-filled soldier-type row: the name's bytes without a terminator at offset 0, then
 * the type number, costs and training days as 32-bit words at their column offsets.
 */
#include "DemoRecruit.h"

#include "DemoBytes.h"

#include "records/SoldierTypeRecord.h"

#include <cstring>

namespace demorecruit {

namespace {
// Soldier-type columns of the recruiting costs and the training time.
constexpr uint32_t kCostPeople = 68, kCostGold = 72, kCostFood = 76, kDays = 80;
} // namespace

std::vector<uint8_t> RecruitTypeRow() {
    std::vector<uint8_t> row(SoldierTypeRecord::kSize, 0);
    const char name[] = "Camp Recruits";
    std::memcpy(row.data(), name, sizeof name - 1);
    auto set = [&row](uint32_t at, int32_t v) { demobytes::Set32(row, at, uint32_t(v)); };
    set(SoldierTypeLayout::kNumber, kRecruitType);
    set(kCostPeople, kPeople);
    set(kCostGold, kGold);
    set(kCostFood, kFood);
    set(kDays, kTrainingDays);
    return row;
}

} // namespace demorecruit
