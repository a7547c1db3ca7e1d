#include "platform/ImGuiFont.h"

#include "platform/Big5.h"
#include "platform/FontFinder.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <optional>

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
std::once_flag startOnce;

void BuildAtlas(AtlasBuild* b) {
    ImFontAtlas* a = b->atlas;
    const auto face = FindGameFont("\xB2\xD3\xA9\xFA\xC5\xE9"); // 細明體
    ImFontConfig config;
    config.FontNo = face ? face->index : 0;
    config.OversampleH = 1;
    config.OversampleV = 1;
    config.PixelSnapH = true;
    ImFont* font =
        face ? a->AddFontFromFileTTF(face->path.c_str(), float(kImGuiFontPixels), &config, b->ranges.Data)
             : nullptr;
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

ImFontAtlas* StartBuildingImGuiAtlas() {
    std::call_once(startOnce, [] {
        build = new AtlasBuild;
        build->atlas = new ImFontAtlas();
        build->ranges = Big5Ranges();
        std::atexit(WaitForAtlas);
        // Some 13,000 glyphs take longer than everything else before the first picture, and no
        // glyph is needed until a dialog or menu shows: they are drawn beside the start-up.
        build->done = std::async(std::launch::async, BuildAtlas, build).share();
    });
    return build->atlas;
}

ImFontAtlas* SharedImGuiAtlas() {
    StartBuildingImGuiAtlas();
    WaitForAtlas();
    return build->atlas;
}

} // namespace platform
