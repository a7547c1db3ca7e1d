#pragma once

#include <cstdint>
#include <vector>

class OfficerRecord;

namespace demoskills {

// "skill.ini": the first skill of a spearman general and of an archer general; the rows between
// are empty. Each strikes the enemies around the cell it is aimed at and leaves them weakened for
// a while, so a battle shows a skill landing on the map and a status that starts and runs out.
std::vector<uint8_t> SkillTable();

// The two skills' movies, so a cast is seen where it lands.
bool WriteMovies();

// Gives the general the mana to cast his class's skill now and then.
void Teach(OfficerRecord& general);

} // namespace demoskills
