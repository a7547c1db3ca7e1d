#include "tests/support/seams/ImGuiSeams.h"

#include "platform/ImGuiUi.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <tuple>

namespace platform {

bool ImGuiDialogPlace(HWND dialog, ImGuiDialogPlacement* place) {
    for (const imgui_ui::DialogPlace& p : imgui_ui::DialogPlaces())
        if (p.dialog == dialog) {
            if (place) *place = ImGuiDialogPlacement{p.x, p.y, p.unitX, p.unitY};
            return true;
        }
    return false;
}

// A glyph is drawn as a quad of four vertices whose texture corners are the glyph's in the atlas:
// the corners tell which character it is.
std::vector<std::string> ImGuiDrawnLines(const char* window) {
    std::vector<std::string> lines;
    const ImDrawData* drawn = ImGui::GetCurrentContext() ? ImGui::GetDrawData() : nullptr;
    if (!drawn || !drawn->Valid) return lines;
    using Corners = std::tuple<float, float, float, float>;
    std::map<Corners, const ImFontGlyph*> glyphs;
    for (const ImFont* font : ImGui::GetIO().Fonts->Fonts)
        for (const ImFontGlyph& g : font->Glyphs)
            if (g.Visible) glyphs.emplace(Corners{g.U0, g.V0, g.U1, g.V1}, &g);
    std::map<float, std::map<float, char>> rows; // by top, then by left
    for (int l = 0; l < drawn->CmdListsCount; ++l) {
        const ImDrawList* list = drawn->CmdLists[l];
        if (!list->_OwnerName || !std::strstr(list->_OwnerName, window)) continue;
        const ImVector<ImDrawVert>& v = list->VtxBuffer;
        for (int i = 0; i + 3 < v.Size; ++i) {
            const auto found = glyphs.find(Corners{v[i].uv.x, v[i].uv.y, v[i + 2].uv.x, v[i + 2].uv.y});
            if (found == glyphs.end() || v[i + 1].uv.x != v[i + 2].uv.x || v[i + 3].uv.x != v[i].uv.x)
                continue;
            // The glyph's top stands below its line's by the glyph's own offset.
            const ImFontGlyph& g = *found->second;
            const float line = std::round(v[i].pos.y - g.Y0);
            rows[line][v[i].pos.x] = char(g.Codepoint < 128 ? g.Codepoint : '?');
            i += 3;
        }
    }
    for (const auto& [top, row] : rows) {
        std::string line;
        for (const auto& [left, c] : row)
            line += c;
        lines.push_back(line);
    }
    return lines;
}

} // namespace platform
