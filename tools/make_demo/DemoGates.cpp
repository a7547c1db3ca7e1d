#include "DemoGates.h"

#include "DemoCastle.h"
#include "DemoGatePicture.h"

#include "records/City.h"
#include "records/Kingdom.h"
#include "troops/CastleGate.h"

namespace demogates {

void GateCentre(int32_t x, int32_t row, int32_t direction, int32_t& centreX, int32_t& centreY) {
    // The door pattern's gate edge lies six steps out from the centre: on the forecourt's outer
    // line, two steps beyond the wall, from the forecourt's first side on.
    const int32_t out = democastle::CastleSide(0) + 1 - (demogatepicture::kPatternSize - 1);
    const int32_t along = democastle::kForecourtFirst;
    const int32_t u = direction == 0 ? out : along, w = direction == 0 ? along : out;
    int32_t column = 0, mapRow = 0;
    democastle::CastleCell(x, row, u, w, column, mapRow);
    centreX = column;
    centreY = mapRow / 2;
}

void HangGate(Kingdom& kingdom, const City& castle) {
    constexpr int32_t kDirection = 0, kStyle = 0;
    const int32_t x = castle.CellX(), row = castle.CellY();
    int32_t cx = 0, cy = 0;
    GateCentre(x, row, kDirection, cx, cy);
    auto* gate = new CastleGate(cx, cy, kDirection, kingdom.nationIndex, kStyle, x, row);
    kingdom.gates.Add(reinterpret_cast<uintptr_t>(gate));
}

} // namespace demogates
