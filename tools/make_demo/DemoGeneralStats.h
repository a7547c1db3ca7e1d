#pragma once

class OfficerRecord;

namespace demogenerals {

// A commandable general's troop size and fighting figures, grown evenly with his level.
void SetLevelledFigures(OfficerRecord& general, int level);

} // namespace demogenerals
