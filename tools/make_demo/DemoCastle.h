#pragma once

#include "DemoPictures.h"

#include <cstdint>
#include <vector>

class BattleMap;

// The demo's castle: the pictures "kingdom.cel" carries for it and the map cells that show them.
namespace democastle {

// The castle's stone, lit from the top and the right; the gatehouse posts are of the same stone.
inline const uint16_t kStoneTop = Rgb565(196, 190, 172);
inline const uint16_t kStoneLeft = Rgb565(112, 106, 96);
inline const uint16_t kStoneRight = Rgb565(150, 142, 126);

// The courtyard's ground cell.
constexpr uint16_t kPavingGround = 300;
// Overlay sprites; entry 0 of the sprite table stays empty.
constexpr uint16_t kWallSprite = 1, kGateSprite = 2, kTowerSprite = 3, kKeepSprite = 4;
constexpr uint16_t kSpriteCount = 5;
// The zone of a city's own ground, which the map view's hit test knows as the city.
constexpr uint8_t kCityZone = 12;

// An overlay picture and the two words that place it: its top-left corner lies that far left of
// and above the bottom corner of its cell's diamond.
struct Sprite {
    int32_t word0 = 0, word1 = 0;
    DemoPicture picture{1, 1};
};

// The courtyard's flagstones: a ground cell's 400 pixels, its diamond rows packed.
std::vector<uint16_t> PavingCell();
// The sprite table, index = overlay id; entry 0 is empty (a 1 x 1 picture).
std::vector<Sprite> Sprites();

// Lays a castle on the map as the diamond of cells whose top cell is (x, y), the way a city's
// area lies: paved courtyard, walls with corner towers and a gate on the
// lower-right side, the keep in the middle; its cells carry the owner's mark (side + 100) and the
// city's zone. Walls stay passable: the demo's troops march on open country.
void LayCastle(BattleMap& map, int x, int y, int scale, int side);
// The overlay sprite of the castle cell at that place of the diamond walk (row, index in the row)
// for a castle whose side has n cells; 0 for bare courtyard.
uint16_t CastleSprite(int n, int rowIndex, int indexInRow);
// The cells a side of the castle's diamond of walls for a city of that scale.
int CastleSide(int scale);

// The map cell of the castle whose top cell is (x, y), y even, that lies `u` steps down-right and
// `w` steps down-left from its top.
void CastleCell(int x, int y, int u, int w, int& column, int& row);

// A gate's forecourt before a lower wall (direction 0 the lower-right, 1 the lower-left): a paved
// yard two cells deep from the doorway to the bottom corner, whose far side carries the other lower
// wall on and whose outer line the gate closes. The city's way in lies in it, and its walls and the
// castle's wall behind it stand in the way (the castle's other walls stay passable, as the demo's
// storms climb them), so that the way in is reached through the gate alone; a troop enters from
// the cells around the way in too, and a buttress outside the forecourt's first side covers those
// of them that lie beyond it. The castle's guard
// posts, its side towers and the market before its right corner stay clear of the gate.
// The forecourt's side walls, in steps along its castle wall from the wall's top end.
constexpr int kForecourtFirst = 5, kForecourtLast = 11;
// The obstacle byte of a cell no troop steps on (a wall walk's 255 lets troops by).
constexpr uint8_t kBlocked = 1;
struct ForecourtCell {
    int u = 0, w = 0;    // steps from the castle's top, as above
    uint16_t sprite = 0; // overlay to lay, 0 none
    bool paved = false;
    bool blocks = false; // a wall between the forecourt and the ground around it
};
std::vector<ForecourtCell> Forecourt(int direction);
// Lays the forecourt on the map for the castle whose top cell is (x, y).
void LayForecourt(BattleMap& map, int x, int y, int direction);

// "building.code": the footprint a castle of each size draws (odd number 2 x size - 1, while its
// units stand around it) and erases (the even number below) on its city's cell. The demo's castle
// is drawn in overlay sprites that do not change with its size, and an erase keeps only its
// footprint's lower outline: any footprint wider than one cell would take the top walls and the
// keep with it. So the footprint is the city's cell alone, the top corner's tower, drawn and
// erased alike without a layer tile.
std::vector<uint8_t> BuildingCode();

} // namespace democastle
