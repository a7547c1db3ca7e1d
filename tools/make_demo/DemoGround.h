#pragma once

#include <cstdint>
#include <vector>

class BattleMap;
class DemoPicture;

// The demo stage's river: the ground cells "kingdom.cel" carries for it, where it runs on the map,
// and the minimap picture that shows the same river.
namespace demoground {

// Open water is ground cell 200; 201..215 are water with a sandy bank along the diamond's sides
// whose neighbour is dry land (bit 0 upper-left, 1 upper-right, 2 lower-left, 3 lower-right). The
// numbers lie among the land grounds, so troops wade across rather than take to boats.
constexpr uint16_t kRiverGround = 200;
constexpr int kRiverGrounds = 16;

// Land that troops cross at the pace of grass: the dry steppe of the second act (the terrain pieces'
// second style).
constexpr uint16_t kSteppeGround = 130;

// A river's course: the cells whose view position (sx, sy) has sx + slope * 2 sy within the river's
// half width of `at`. Slope -1 runs down to the right, +1 down to the left.
struct Course {
    int32_t slope = -1;
    int32_t at = -1250;
};
// The demo stage's river, through the lower left corner past the red ferry.
constexpr Course kDemoRiver{};

// Whether cell (x, y) of the map lies in the river.
bool InRiver(int32_t x, int32_t y, const Course& course = kDemoRiver);
// The river's ground cell for (x, y): open water or the bank facing its dry neighbours.
uint16_t RiverGround(int32_t x, int32_t y, const Course& course = kDemoRiver);
// Lays the river over the map's ground; castles laid afterwards pave over it.
void LayRiver(BattleMap& map, const Course& course = kDemoRiver);
// Paints a 160 x 120 minimap layer: the map's land (grass or steppe) with the river where the map
// has it.
void PaintMinimap(const BattleMap& map, uint8_t* image);
// Covers a 160 x 120 fog layer as the game covers a loaded game's: the fog colour over the map's
// part, the grey bands beside it. The player's troops and cities uncover it as the battle starts.
void CoverMinimap(const BattleMap& map, uint8_t* image);
// The 400 packed diamond pixels of river ground cell n; empty for any other cell.
std::vector<uint16_t> RiverCell(int n);
// The act window's map of the act's land behind its stage rows: dark fields, a winding river and
// hills, muted so that the rows' titles stay readable.
void PaintActMap(DemoPicture& picture, int left, int top, int right, int bottom);

} // namespace demoground
