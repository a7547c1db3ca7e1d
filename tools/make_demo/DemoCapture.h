#pragma once

#include <cstdint>

class LinkList;

namespace democapture {

// "stage03.stg" is the demo battle a player wins by taking blue's cities: routing blue's two
// captains in the field, which red's bands do by themselves in the first seconds, no longer ends
// it, and Blue Ferry's captain has ridden out, leaving the ferry unguarded for the first red
// general who crosses the river.
constexpr int kStageNumber = 3;
constexpr int32_t kBlueFerry = 4; // the city's id

// Reworks the demo battle being written: its events, and the ferry in the battle map.
void ReworkForCapture(LinkList& events);

} // namespace democapture
