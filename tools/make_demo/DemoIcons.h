#pragma once

#include "DemoPictures.h"

// The pictures of the demo's icon sets: an item, a skill or a waiting soldier drawn on a tile, so
// no icon is a bare number.
namespace demoicons {

// Item icon n of "Win97.gui" (the item table's "圖對應"), or a waiting soldier's from icon 261.
DemoPicture ItemIcon(int icon, int size);
// Skill icon n of "Win99.gui": level (n - 1) / 40 + 1, class (n - 1) % 40 / 8 + 1, slot (n - 1) % 8.
DemoPicture SkillIcon(int icon, int size);

} // namespace demoicons
