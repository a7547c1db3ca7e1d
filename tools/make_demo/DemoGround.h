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

// Whether cell (x, y) of the demo map lies in the river.
bool InRiver(int32_t x, int32_t y);
// The river's ground cell for (x, y): open water or the bank facing its dry neighbours.
uint16_t RiverGround(int32_t x, int32_t y);
// Lays the river over the map's ground; castles laid afterwards pave over it.
void LayRiver(BattleMap& map);
// Paints a 160 x 120 minimap layer: the map's land with the river where the map has it.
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
