#include "platform/ImGuiFont.h"

#include "platform/Big5.h"
#include "platform/FontFinder.h"

#include <imgui.h>
#include <imgui_freetype.h>

#include <cstdio>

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

} // namespace

ImFontAtlas* SharedImGuiAtlas() {
    static ImFontAtlas* atlas = [] {
        auto* a = new ImFontAtlas();
        // The ranges must outlive the atlas, which is kept for the whole run.
        static ImVector<ImWchar> ranges = Big5Ranges();
        const auto face = FindGameFont("\xB2\xD3\xA9\xFA\xC5\xE9"); // 細明體
        ImFontConfig config;
        config.FontNo = face ? face->index : 0;
        config.OversampleH = 1;
        config.OversampleV = 1;
        config.PixelSnapH = true;
        ImFont* font =
            face ? a->AddFontFromFileTTF(face->path.c_str(), float(kImGuiFontPixels), &config, ranges.Data)
                 : nullptr;
        if (!font) {
            std::fprintf(stderr, "imgui: no Ming face, dialogs show Latin text only\n");
            a->AddFontDefault();
        }
        // FreeType hints the small Ming glyphs far more legibly than the default rasteriser.
        ImGuiFreeType::BuildFontAtlas(a, ImGuiFreeTypeBuilderFlags_Bitmap);
        return a;
    }();
    return atlas;
}

} // namespace platform
