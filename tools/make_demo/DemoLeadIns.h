#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demoleadins {

// The lead-in clips a general's class shows at his own feet before his skill's movie: a ring of
// violet light that gathers in on him, one clip and its matte per class 1..5, named and anchored
// as the clip manager's overlay table has them: {file name, bytes}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> LeadInClips();

// The light's colour, for the checks that look for it on the screen.
constexpr uint8_t kRed = 170, kGreen = 60, kBlue = 255;

} // namespace demoleadins
