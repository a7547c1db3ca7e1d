#pragma once

#include <cstdint>

class LinkList;

// "Ferry Held", the second act's second stage: Tide Ferry has barred its gate against both sides, so
// that its way in, which lies in the forecourt, cannot be reached; when a troop of blue comes to the
// ground before it, the ferry's folk unbar it: the open gate is stamped into the map, which clears
// the gate's line, and the waypoints in the forecourt and before the gate are linked.
namespace demobarredgate {

constexpr int32_t kUnbarredId = 60;

// The waypoints either side of the gate of the castle whose walls hang from map cell (x, row): one
// in the forecourt, one on the ground before the gate (unit cells).
void Waypoints(int32_t x, int32_t row, int32_t inside[2], int32_t outside[2]);

void ReworkFerryAsBarred(LinkList& events);

} // namespace demobarredgate
