/*
 * Draws Dear ImGui's draw lists into an SDL renderer, with the font atlas uploaded once per
 * renderer as a static RGBA texture. Draw is the only entry point: it notices a changed renderer,
 * makes the atlas texture when it is missing, points the atlas at it, then sends each command as
 * clipped, indexed geometry. The renderer's own clip rectangle is saved first and put back at the
 * end. Drop and the destructor free the texture while the renderer still lives.
 */
#include "platform/ImGuiSdlRenderer.h"

#include <SDL.h>
#include <imgui.h>

#include <cstddef>
#include <cstdio>

namespace platform {

ImGuiSdlRenderer::~ImGuiSdlRenderer() {
    Drop();
}

void ImGuiSdlRenderer::Drop() {
    // The texture dies with its renderer; only a live renderer's texture is freed here.
    if (atlasTexture_ && renderer_) SDL_DestroyTexture(atlasTexture_);
    atlasTexture_ = nullptr;
    renderer_ = nullptr;
}

bool ImGuiSdlRenderer::MakeAtlasTexture(SDL_Renderer* renderer, ImFontAtlas* atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    atlas->GetTexDataAsRGBA32(&pixels, &width, &height);
    // No pixels means the atlas could not be built; nothing is drawn, and the next Draw tries
    // again because atlasTexture_ stays null.
    if (!pixels) return false;
    SDL_Texture* t =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width, height);
    if (!t) {
        std::fprintf(stderr, "imgui: no atlas texture: %s\n", SDL_GetError());
        return false;
    }
    // The pitch is width * 4 because each RGBA32 pixel takes four bytes.
    SDL_UpdateTexture(t, nullptr, pixels, width * 4);
    SDL_SetTextureBlendMode(t, SDL_BLENDMODE_BLEND);
    SDL_SetTextureScaleMode(t, SDL_ScaleModeLinear);
    atlasTexture_ = t;
    return true;
}

void ImGuiSdlRenderer::Draw(SDL_Renderer* renderer, ImFontAtlas* atlas, const ImDrawData* data) {
    if (!renderer || !data || data->CmdListsCount == 0) return;
    if (renderer != renderer_) {
        // A new renderer: the old one (and its texture) is gone already.
        atlasTexture_ = nullptr;
        renderer_ = renderer;
    }
    // The texture is made lazily, here and after each change of renderer; on failure this frame
    // draws nothing.
    if (!atlasTexture_ && !MakeAtlasTexture(renderer, atlas)) return;
    // Set every frame so that each command's GetTexID hands back this renderer's texture.
    atlas->SetTexID(static_cast<ImTextureID>(atlasTexture_));

    SDL_Rect oldClip;
    // Saved so the closing SetClipRect leaves the renderer's clipping as the caller had it.
    const bool hadClip = SDL_RenderIsClipEnabled(renderer);
    SDL_RenderGetClipRect(renderer, &oldClip);
    const ImVec2 origin = data->DisplayPos;
    for (int n = 0; n < data->CmdListsCount; ++n) {
        const ImDrawList* list = data->CmdLists[n];
        const ImDrawVert* vertices = list->VtxBuffer.Data;
        const ImDrawIdx* indices = list->IdxBuffer.Data;
        // SDL samples a texture at a pixel's corner, ImGui's glyphs are laid out for its centre:
        // half a pixel up and left keeps each glyph texel on its own pixel.
        positions_.resize(size_t(list->VtxBuffer.Size) * 2);
        for (int i = 0; i < list->VtxBuffer.Size; ++i) {
            positions_[size_t(i) * 2] = vertices[i].pos.x - 0.5f;
            positions_[size_t(i) * 2 + 1] = vertices[i].pos.y - 0.5f;
        }
        for (const ImDrawCmd& cmd : list->CmdBuffer) {
            if (cmd.UserCallback) {
                // ImDrawCallback_ResetRenderState is a marker value, not a function, so it is only
                // skipped.
                if (cmd.UserCallback != ImDrawCallback_ResetRenderState) cmd.UserCallback(list, &cmd);
                continue;
            }
            // ImGui's clip rectangles are absolute corners (x, y, z, w); subtracting DisplayPos
            // puts them in the renderer's coordinates.
            const float x0 = cmd.ClipRect.x - origin.x, y0 = cmd.ClipRect.y - origin.y;
            const float x1 = cmd.ClipRect.z - origin.x, y1 = cmd.ClipRect.w - origin.y;
            if (x1 <= x0 || y1 <= y0) continue;
            // Position truncates and size rounds: for corners (10.2, 20, 110.7, 60) the clip is x
            // 10, y 20, width int(100.5 + 0.5) = 101, height 40.
            const SDL_Rect clip{int(x0), int(y0), int(x1 - x0 + 0.5f), int(y1 - y0 + 0.5f)};
            SDL_RenderSetClipRect(renderer, &clip);
            // Indices count from VtxOffset, so the vertex count given to SDL is what remains of
            // the buffer from there.
            const ImDrawVert* v = vertices + cmd.VtxOffset;
            // ImDrawVert's colour is RGBA in memory, as SDL_Color.
            SDL_RenderGeometryRaw(
                renderer, static_cast<SDL_Texture*>(cmd.GetTexID()),
                reinterpret_cast<const float*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, pos)),
                sizeof(ImDrawVert),
                reinterpret_cast<const SDL_Color*>(reinterpret_cast<const char*>(v) +
                                                   offsetof(ImDrawVert, col)),
                sizeof(ImDrawVert),
                reinterpret_cast<const float*>(reinterpret_cast<const char*>(v) + offsetof(ImDrawVert, uv)),
                sizeof(ImDrawVert), list->VtxBuffer.Size - int(cmd.VtxOffset), indices + cmd.IdxOffset,
                int(cmd.ElemCount), int(sizeof(ImDrawIdx)));
        }
    }
    // With no clip before, clipping is switched off rather than left at the last command's
    // rectangle.
    SDL_RenderSetClipRect(renderer, hadClip ? &oldClip : nullptr);
}

} // namespace platform
