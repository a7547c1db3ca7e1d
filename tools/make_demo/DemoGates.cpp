#include "DemoGates.h"

#include "records/City.h"
#include "records/Kingdom.h"
#include "troops/CastleGate.h"

#include <cstdint>

namespace demogates {

void HangGate(Kingdom& kingdom, const City& castle) {
    // Down-left along the wall; the keep's way out (x + 3, row / 2 + 9) is its inner approach.
    constexpr int32_t kDirection = 0, kStyle = 0, kDx = 3, kDy = 4;
    const int32_t x = castle.CellX(), row = castle.CellY();
    auto* gate = new CastleGate(x + kDx, row / 2 + kDy, kDirection, kingdom.nationIndex, kStyle, x, row);
    kingdom.gates.Add(reinterpret_cast<uintptr_t>(gate));
}

} // namespace demogates
