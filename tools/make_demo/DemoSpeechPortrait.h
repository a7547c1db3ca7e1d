#pragma once

#include <cstdint>
#include <vector>

namespace demospeech {

// "head_l.ani": the faces the speech box shows beside its text. Frame 0 is the narrator's, shown
// when no general speaks: a grey-bearded scribe in a gold frame, standing on the box's left.
std::vector<uint8_t> SpeechPortraits();

// The frame's size: at (92, 244) it reaches the box's bottom edge.
constexpr int32_t kWidth = 110, kHeight = 130;

} // namespace demospeech
