#pragma once

#include "records/RecordTables.h"

#include <algorithm>
#include <iterator>

// Empties every global record table, so that a fixture starts and leaves without records.
inline void ClearRecordTables() {
    std::fill(std::begin(GeneralTemplateTable), std::end(GeneralTemplateTable), nullptr);
    std::fill(std::begin(SoldierTypeTable), std::end(SoldierTypeTable), nullptr);
    std::fill(std::begin(SkillTable), std::end(SkillTable), nullptr);
    std::fill(std::begin(ItemTable), std::end(ItemTable), nullptr);
    GeneralTemplateCount = 0;
    SoldierTypeCount = 0;
    ItemCount = 0;
}
