// The game's reader of one frame of a ".ani" file, over a file in a folder of its own.
#include "engine/AniFrame.h"
#include "engine/PixelFormat.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {
bool EnterFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "kardol-fuzz-anifile-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) return false;
    std::filesystem::current_path(pattern);
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = EnterFolder();
    if (!ready) return 0;
    std::FILE* f = std::fopen("input.ani", "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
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
