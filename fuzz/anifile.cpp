// The game's reader of one frame of a ".ani" file, over a file in a folder of its own.
#include "FuzzInputFile.h"
#include "engine/AniFrame.h"
#include "engine/PixelFormat.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteFuzzInputFile("anifile", "input.ani", data, size)) return 0;
    PixelFormat = size % 2 ? 555 : 565;
    for (int n : {0, 1, 2}) {
        AniFrame* frame = LoadAniFrameFile("input.ani", n);
        if (frame) {
            if (frame->width <= 0 || frame->height <= 0) __builtin_trap();
            volatile uint16_t last = frame->pixels[size_t(frame->width) * frame->height - 1];
            (void)last;
            uint16_t area[16 * 16] = {};
            DrawAniFrameBits(frame, int(size % 7) - 3, int(size % 5) - 2, area, 32, 16, 16, n != 1);
        }
        FreeAniFrame(frame);
    }
    return 0;
}
