#pragma once

#include <cstdint>
#include <functional>
#include <vector>

namespace demoavi {

// A movie in the game's clip form: uncompressed 24-bit frames, bottom-up, with an index. The
// pixel function gives frame f's colour at (x, y) as 0xRRGGBB.
using PixelAt = std::function<uint32_t(uint32_t frame, int32_t x, int32_t y)>;
std::vector<uint8_t> UncompressedClip(int32_t width, int32_t height, uint32_t frames, uint32_t rate,
                                      const PixelAt& pixel);

} // namespace demoavi
