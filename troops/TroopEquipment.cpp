/*
 * Adds equipment bonuses and formation percentages to a troop's officer record and rederives its
 * skill levels. Item and skill data are raw blocks read as 4-byte columns at fixed offsets.
 * ApplyItemBonus adds a bonus with sign +1 and removes it with -1. RecomputeEquipment applies all
 * six slots once, guarded by equipmentApplied. ApplyFormationModifier always undoes the previous
 * modifier first and stores its own deltas, so UndoFormationModifier can subtract exactly what was
 * added. Each change ends with RecomputeSkillLevels.
 */
#include "records/OfficerRecord.h"
#include "records/RecordTables.h"
#include "troops/Troop.h"
#include "troops/TroopEquipmentTables.h"
#include "windows/unit/Win05Window.h"

#include <cstring>

namespace {
using L = OfficerLayout;

int32_t Column(const uint8_t* block, uint32_t offset) {
    int32_t v = 0;
    // memcpy reads the column whatever the block's alignment.
    std::memcpy(&v, block + offset, 4);
    return v;
}

void Add(OfficerRecord* o, uint32_t offset, int32_t v) {
    o->Set(offset, o->Get(offset) + v);
}
} // namespace

// The table is indexed by formation and column / 2; each pair is attack percent, then defence
// percent.
const int16_t kFormationPercent[8][4][2] = {
    {{100, 100}, {100, 100}, {100, 100}, {100, 100}}, {{120, 100}, {100, 100}, {100, 100}, {100, 100}},
    {{100, 100}, {120, 110}, {100, 100}, {100, 100}}, {{95, 110}, {95, 110}, {95, 110}, {95, 110}},
    {{100, 100}, {100, 100}, {120, 110}, {100, 100}}, {{100, 100}, {100, 100}, {100, 100}, {120, 110}},
    {{110, 95}, {110, 95}, {110, 95}, {110, 95}},     {{100, 120}, {100, 100}, {100, 100}, {100, 100}},
};

void Troop::ApplyItemBonus(int32_t item, int8_t sign) {
    const uint8_t* block = item > 0 ? ItemBlock(item) : nullptr;
    if (!block || !officer) return;
    // Sign -1 removes exactly what +1 added, provided the block has not changed in between.
    auto v = [&](uint32_t offset) { return Column(block, offset) * sign; };
    rangeEnd = static_cast<int16_t>(rangeEnd + v(ItemBonus::kRange));
    sightRadius = static_cast<int16_t>(sightRadius + v(ItemBonus::kSight));
    Add(officer, L::kStrength, v(ItemBonus::kStrength));
    Add(officer, L::kIntelligence, v(ItemBonus::kIntelligence));
    Add(officer, L::kPhysique, v(ItemBonus::kPhysique));
    Add(officer, L::kCharm, v(ItemBonus::kCharm));
    Add(officer, L::kAgility, v(ItemBonus::kAgility));
    Add(officer, L::kLoyalty, v(ItemBonus::kLoyalty));
    // Lowering the maximum pulls the current value down to it.
    if (const int32_t hp = v(ItemBonus::kHp); hp != 0) {
        Add(officer, L::kMaxHp, hp);
        if (officer->Get(L::kHp) > officer->Get(L::kMaxHp)) officer->Set(L::kHp, officer->Get(L::kMaxHp));
    }
    if (const int32_t mp = v(ItemBonus::kMp); mp != 0) {
        Add(officer, L::kMaxMp, mp);
        if (officer->Get(L::kMp) > officer->Get(L::kMaxMp)) officer->Set(L::kMp, officer->Get(L::kMaxMp));
    }
    Add(officer, L::kAttack, v(ItemBonus::kAttack));
    Add(officer, L::kDefence, v(ItemBonus::kDefence));
    Add(officer, L::kMagicAttack, v(ItemBonus::kMagicAttack));
    Add(officer, L::kMagicDefence, v(ItemBonus::kMagicDefence));
    // The extra attack column also adds to attack.
    Add(officer, L::kAttack, v(ItemBonus::kAttackExtra));
    RecomputeSkillLevels();
}

void Troop::RecomputeEquipment() {
    // The bonuses add on every call; an officer whose values already hold them is left alone.
    if (!officer || equipmentApplied) return;
    equipmentApplied = 1;
    for (int slot = 0; slot < 6; ++slot)
        if (const int32_t item = officer->Get(L::kWeapon + 4 * slot); item != 0) ApplyItemBonus(item, +1);
    RecomputeSkillLevels();
    RefreshUnitPanel(this, 13);
}

void Troop::ApplyFormationModifier(int8_t formation, int32_t column) {
    if (!officer) return;
    UndoFormationModifier();
    // A formation or column from a file outside the table adds nothing.
    if (formation < 0 || formation > 7 || column < 0 || column > 6 || (column & 1)) return;
    const int16_t* pair = kFormationPercent[formation][column / 2];
    const int32_t attack = officer->Get(L::kAttack);
    const int32_t defence = officer->Get(L::kDefence);
    // For example, attack 50 at 120 percent gives a delta of 60 - 50 = 10.
    formationAttackDelta = static_cast<int8_t>(int64_t{attack} * pair[0] / 100 - attack);
    formationDefenceDelta = static_cast<int8_t>(int64_t{defence} * pair[1] / 100 - defence);
    Add(officer, L::kAttack, formationAttackDelta);
    Add(officer, L::kDefence, formationDefenceDelta);
    RecomputeSkillLevels();
    RefreshUnitPanel(this, 5);
}

void Troop::UndoFormationModifier() {
    if (!officer) return;
    if (formationAttackDelta != 0) Add(officer, L::kAttack, -formationAttackDelta);
    if (formationDefenceDelta != 0) Add(officer, L::kDefence, -formationDefenceDelta);
    formationAttackDelta = formationDefenceDelta = 0;
}

void Troop::RecomputeSkillLevels() {
    if (!officer) return;
    const int32_t cls = officer->Get(L::kClass);
    if (cls < 1 || cls > 5) return;
    static constexpr uint32_t kStats[5] = {L::kStrength, L::kIntelligence, L::kPhysique, L::kCharm,
                                           L::kAgility};
    // A skill's level is the number of consecutive tiers, up to 3, whose five stat requirements
    // are all met. It stops at the first unmet or missing tier.
    for (int s = 0; s < 8; ++s) {
        int32_t level = 0;
        while (level < 3) {
            // For example, class 2, skill 1, level 0 gives tier (8 + 1) * 3 = 27.
            const uint8_t* tier = SkillBlock(((cls - 1) * 8 + s) * 3 + level);
            if (!tier) break;
            bool met = true;
            for (int k = 0; k < 5; ++k)
                if (Column(tier, SkillRequirement::kFirst + 4 * k) > officer->Get(kStats[k])) met = false;
            if (!met) break;
            ++level;
        }
        officer->Set(L::kSkills + 4 * s, level);
    }
}
