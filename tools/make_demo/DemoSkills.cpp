#include "DemoSkills.h"
#include "DemoBytes.h"
#include "DemoSkillMovies.h"

#include "records/OfficerRecord.h"
#include "records/SkillRecord.h"
#include "windows/unit/UnitRecords.h"

#include <cstring>

namespace demoskills {

namespace {

using demobytes::Set32;

constexpr int32_t kCost = 10;
constexpr int32_t kMana = 60;

// A skill's row is 24 per class past the first, then three per slot, one per level.
constexpr int kRows = 25;
constexpr int kArcherFirst = 24;

void Skill(std::vector<uint8_t>& b, size_t row, const char* name, const char* clip) {
    std::memcpy(&b[row], name, std::strlen(name));
    Set32(b, row + 20, 30);                    // damage
    Set32(b, row + 24, kCost);                 // mana
    Set32(b, row + 28, 7);                     // leaves its targets weakened
    Set32(b, row + 32, 100);                   // always
    Set32(b, row + 36, 2);                     // for two days
    Set32(b, row + 48, 2);                     // over two rings round the cell it lands on
    Set32(b, row + 56, 1);                     // aimed where the most enemies stand
    Set32(b, row + 60, 1);                     // an attack
    Set32(b, row + 76, 1);                     // drawn over the buildings
    Set32(b, row + 100, -20);                  // attack
    Set32(b, row + 104, -20);                  // defence
    Set32(b, row + unitrec::kSkillEnabled, 1); // offered: the skill pages show and cast it
    std::memcpy(&b[row + SkillLayout::kPicture], clip, std::strlen(clip));
    // The clip's middle stands on the landing cell.
    Set32(b, row + SkillLayout::kCentreX, demoskillmovies::kCentreX);
    Set32(b, row + SkillLayout::kCentreY, demoskillmovies::kCentreY);
}

} // namespace

std::vector<uint8_t> SkillTable() {
    std::vector<uint8_t> b(8 + kRows * SkillRecord::kSize, 0);
    Set32(b, 0, kRows);
    Set32(b, 4, int32_t(SkillRecord::kSize));
    Skill(b, 8, "Thunder Drums", "drums");
    // Its second level asks more strength than any demo general has, so the first is the one cast.
    Set32(b, 8 + SkillRecord::kSize + 80, 999);
    Skill(b, 8 + kArcherFirst * SkillRecord::kSize, "Fire Rain", "firerain");
    return b;
}

void Teach(OfficerRecord& general) {
    general.Set(OfficerLayout::kMp, kMana);
    general.Set(OfficerLayout::kMaxMp, kMana);
}

bool WriteMovies() {
    return demoskillmovies::WriteSkillMovies("drums") && demoskillmovies::WriteSkillMovies("firerain");
}

} // namespace demoskills
