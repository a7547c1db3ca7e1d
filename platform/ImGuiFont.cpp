#include "platform/ImGuiFont.h"

#include "platform/Big5.h"
#include "platform/FontFinder.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <future>
#include <mutex>
#include <optional>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

// The code points of every Big5 pair that maps, with ASCII and the Latin-1 range.
ImVector<ImWchar> Big5Ranges() {
    ImFontGlyphRangesBuilder builder;
    static const ImWchar latin[] = {0x0020, 0x00FF, 0};
    builder.AddRanges(latin);
    for (int lead = 0x81; lead <= 0xFE; ++lead)
        for (int trail = 0x40; trail <= 0xFE; ++trail) {
            if (!IsBig5TrailByte(uint8_t(trail))) continue;
            const uint32_t cp = Big5PairToUnicode(uint8_t(lead), uint8_t(trail));
            if (cp > 0 && cp <= 0xFFFF) builder.AddChar(ImWchar(cp));
        }
    ImVector<ImWchar> ranges;
    builder.BuildRanges(&ranges);
    return ranges;
}

// Everything the build reads is made before it starts, or kept past the program's end (the face
// lookup): the program's exit waits for the build, after its own statics may already be gone.
struct AtlasBuild {
    ImFontAtlas* atlas = nullptr;
    ImVector<ImWchar> ranges;
    std::shared_future<void> done;
};

AtlasBuild* build = nullptr;

// The Ming collection is some 20 MB of which the glyphs read only part: mapped, the pages come from
// the file cache as they are read instead of all being copied into fresh memory first. The mapping
// stays for the program's life, as the atlas may read it again.
ImFont* AddMappedFont(ImFontAtlas* atlas, const char* path, ImFontConfig config, const ImWchar* ranges) {
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    struct stat st {};
    void* data = MAP_FAILED;
    if (::fstat(fd, &st) == 0 && st.st_size > 0 && st.st_size <= INT32_MAX)
        data = ::mmap(nullptr, size_t(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
    ::close(fd);
    if (data == MAP_FAILED) return nullptr;
    // Handed over as owned so that the atlas reads the mapping in place instead of copying it, then
    // marked as ours so that nothing ever frees it.
    config.FontDataOwnedByAtlas = true;
    ImFont* font =
        atlas->AddFontFromMemoryTTF(data, int(st.st_size), float(kImGuiFontPixels), &config, ranges);
    if (font) atlas->ConfigData.back().FontDataOwnedByAtlas = false;
    return font;
}

std::once_flag madeOnce, startOnce;

void BuildAtlas(AtlasBuild* b) {
    ImFontAtlas* a = b->atlas;
    const auto face = FindGameFont("\xB2\xD3\xA9\xFA\xC5\xE9"); // 細明體
    ImFontConfig config;
    config.FontNo = face ? face->index : 0;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFont* font = face ? AddMappedFont(a, face->path.c_str(), config, b->ranges.Data) : nullptr;
    if (!font) {
        std::fprintf(stderr, "imgui: no Ming face, dialogs show Latin text only\n");
        a->AddFontDefault();
    }
    // FreeType hints the small Ming glyphs far more legibly than the default rasteriser.
    ImGuiFreeType::BuildFontAtlas(a, ImGuiFreeTypeBuilderFlags_Bitmap);
}

void WaitForAtlas() {
    if (build && build->done.valid()) build->done.wait();
}

} // namespace

ImFontAtlas* UnbuiltImGuiAtlas() {
    std::call_once(madeOnce, [] {
        build = new AtlasBuild;
        build->atlas = new ImFontAtlas();
    });
    return build->atlas;
}

void StartBuildingImGuiAtlas() {
    UnbuiltImGuiAtlas();
    std::call_once(startOnce, [] {
        build->ranges = Big5Ranges();
        std::atexit(WaitForAtlas);
        // Some 13,000 glyphs take longer than everything before the first picture, and no glyph is
        // needed until a dialog or menu shows: they are drawn beside the game.
        build->done = std::async(std::launch::async, BuildAtlas, build).share();
    });
}

ImFontAtlas* SharedImGuiAtlas() {
    StartBuildingImGuiAtlas();
    WaitForAtlas();
    return build->atlas;
}

} // namespace platform
