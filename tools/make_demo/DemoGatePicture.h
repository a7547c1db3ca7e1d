#pragma once

#include "DemoCastle.h"
#include "tools/gamefiles/GameFileWriters.h"

#include <cstdint>
#include <vector>

// The castle gate as the map shows it. A gate's eight pieces stand in a band two cells deep along
// one diagonal, six and seven steps from its centre cell; its door pattern, a diamond of seven
// hanging from the centre, draws the gate on the band's outer line (the diamond's lower edge on the
// gate's side): a post at each end and the leaves between, shut, open or broken. The diamond's
// other lower edge keeps the castle's wall drawn.
namespace demogatepicture {

// The gate sprites' overlay ids: the map view takes overlays from this id on for gates.
constexpr uint16_t kFirstGateSprite = 3876;
// The door pattern's diamond: its lower edges lie six steps down from the centre cell.
constexpr int kPatternSize = 7;

// The gate's leaves in a cell of the gateway, for a direction (0 or 1) and state (0 shut, 1 open,
// 2 broken): overlay id kFirstGateSprite + direction * 3 + state.
uint16_t LeafSprite(int direction, int state);
// A post at either end of the gateway, whatever the gate's state.
uint16_t PostSprite(int direction);
// The sprite of an overlay id above, or a 1 x 1 picture for any other.
democastle::Sprite GateSprite(uint16_t id);
// Grows the sprite table with empty entries up to the gate sprites and adds them.
void AddGateSprites(std::vector<democastle::Sprite>& sprites);
// The overlay the closed, open or broken gate (state 0..2) puts on cell `along` (0 .. 6, from the
// top of its line) of its gateway.
uint16_t GatewayOverlay(int direction, int state, int along);
// The overlay the pattern's other lower edge puts on its cell `along` (0 .. 5): in the demo's
// castles that edge is the other lower wall, its bottom corner tower and the forecourt's side.
uint16_t YardOverlay(int along);
// The style of a barred gate, which no castle hangs: its patterns carry the cells' obstacles too, so
// that a story stamping them bars the way in (shut: the gate's line blocks) or unbars it (open or
// broken). Stages lay the castle with one forecourt, before the gate's own wall, and so does its mask.
constexpr int kBarredStyle = 7;
// The door pattern table's entry for a style, a direction and a state.
constexpr int DoorEntry(int style, int direction, int state) {
    return style * 6 + direction * 3 + state;
}
// The barred style's obstacle bytes for a direction and state, one per cell of the diamond in the
// stamp's order.
std::vector<uint8_t> BarredMask(int direction, int state);
// "door.code": six patterns a style, each the diamond above with the gateway's overlays on its
// gate-side lower edge, the castle's on the other; only the barred style's carry a mask, the others
// change only the picture.
gamefiles::Bytes DoorCode();

} // namespace demogatepicture
