#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demomarks {

// The map effects the demo's play reaches that it had no pictures for: "Work.ani", the dust of
// work over a building site or a castle under repair; "Ok.ani", the green tick a sub-castle's
// command leaves over the unit it was given on; "No.ani", the red cross over a unit that refuses
// it. {file name, bytes}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MapMarks();

// The dust's colour, for the checks that look for it.
constexpr uint8_t kDustRed = 255, kDustGreen = 214, kDustBlue = 0;
// The tick's colour.
constexpr uint8_t kTickRed = 40, kTickGreen = 200, kTickBlue = 40;
// The cross's colour.
constexpr uint8_t kCrossRed = 232, kCrossGreen = 24, kCrossBlue = 24;

} // namespace demomarks
