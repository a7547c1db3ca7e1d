// The frame-by-frame ".ani" reader over a file.
#include "FuzzInputFile.h"
#include "engine/AniFrame.h"
#include "engine/AniFrameStream.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!WriteFuzzInputFile("anistream", "input.ani", data, size)) return 0;
    AniFrameStream stream("input.ani");
    // Skips 0 to 2 frames, chosen by the input's size, so the same bytes start reading at
    // different frames.
    stream.Skip(size % 3);
    for (int i = 0; i < 4; ++i) {
        AniFrame* frame = stream.Next();
        if (!frame) break;
        // Traps on a returned frame with no positive size; the read below touches the pixel
        // buffer's last element.
        if (frame->width <= 0 || frame->height <= 0) __builtin_trap();
        volatile uint16_t last = frame->pixels[size_t(frame->width) * frame->height - 1];
        (void)last;
        FreeAniFrame(frame);
    }
    return 0;
}
