#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace demomovies {

// The opening movie and the victory and failure movies, each with its matte companion where the
// game blends it over the battle: {file name, bytes}.
std::vector<std::pair<std::string, std::vector<uint8_t>>> Movies();

} // namespace demomovies
