#pragma once

#include <cstdint>
#include <vector>

// What the blue keep recruits with: the infantry camp's soldier type, whose row prices a recruit in
// people, gold and food and gives his training days, and the template row the recruit is made from.
// The camp itself is bought and built in play: a fresh stage starts its cities without buildings.
namespace demorecruit {

// The camp's recruits: queue and template row 415, trained as soldier type 85.
constexpr int kRecruitRow = 415;
constexpr int kRecruitType = 85;
constexpr int32_t kPeople = 40, kGold = 120, kFood = 150, kTrainingDays = 1;

// The soldier type row of the camp's recruits, for "soldier.ini".
std::vector<uint8_t> RecruitTypeRow();

} // namespace demorecruit
