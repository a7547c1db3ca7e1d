#pragma once

#include <cstdint>

class LinkList;

namespace democapture {

// "stage03.stg" is the demo battle a player wins by taking red's cities: routing red's two
// captains in the field, which blue's bands do by themselves in the first seconds, no longer ends
// it, and Red Ferry's captain has ridden out, leaving the ferry unguarded for the first blue
// general who crosses the river.
constexpr int kStageNumber = 3;
constexpr int32_t kRedFerry = 4; // the city's id

// Reworks the demo battle being written: its events, and the ferry in the battle map.
void ReworkForCapture(LinkList& events);

} // namespace democapture
