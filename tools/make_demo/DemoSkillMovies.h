#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace demoskillmovies {

// The clip's size and the point of it that stands on the cell the skill lands on.
constexpr int32_t kWidth = 120, kHeight = 90;
constexpr int32_t kCentreX = kWidth / 2, kCentreY = kHeight / 2;

// A skill movie in the game's clip form (uncompressed 24-bit frames, bottom-up, with an index):
// a burst of fire that swells from the landing cell, or (matte) the white of where it stands.
std::vector<uint8_t> BurstClip(bool matte);

// Writes "skill\<clip>.avi" and its matte "skill\<clip>a.avi"; false when a file cannot be written.
bool WriteSkillMovies(const std::string& clip);

} // namespace demoskillmovies
