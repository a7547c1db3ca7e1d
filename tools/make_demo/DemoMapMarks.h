#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demomarks {

// The map effects the demo's play reaches that it had no pictures for: "Work.ani", the dust of
// work over a building site or a castle under repair. {file name, bytes}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> MapMarks();

// The dust's colour, for the checks that look for it.
constexpr uint8_t kDustRed = 255, kDustGreen = 214, kDustBlue = 0;

} // namespace demomarks
