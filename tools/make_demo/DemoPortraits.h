#pragma once

#include <cstdint>
#include <vector>

// The generals' faces: "head_s.pic" (the unit rows and the stage list, 30 x 30) and "head_m.pic"
// (the unit pages, 40 x 40) hold the same faces by number.
namespace demoportraits {

constexpr int kFaces = 16;

// The face of a person number: the same person shows the same face in every window.
int32_t FaceOf(int32_t person);

// The bytes of one of the two files: the record stride, then per face its width, height, a reserved
// word and its 5-6-5 pixels.
std::vector<uint8_t> PortraitFile(int size);

// Writes both files into the working folder; false when one cannot be written.
bool WritePortraits();

} // namespace demoportraits
