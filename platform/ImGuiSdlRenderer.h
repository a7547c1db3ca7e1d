#pragma once

struct ImDrawData;
struct ImFontAtlas;
struct SDL_Renderer;
struct SDL_Texture;

#include <vector>

namespace platform {

// Draws Dear ImGui's lists through an SDL renderer (SDL_RenderGeometry), in the renderer's logical
// coordinates, with the font atlas as a texture of that renderer.
class ImGuiSdlRenderer {
public:
    ImGuiSdlRenderer() = default;
    ~ImGuiSdlRenderer();
    ImGuiSdlRenderer(const ImGuiSdlRenderer&) = delete;
    ImGuiSdlRenderer& operator=(const ImGuiSdlRenderer&) = delete;

    // Draws over what the renderer holds; the atlas texture is made again when the renderer changes.
    void Draw(SDL_Renderer* renderer, ImFontAtlas* atlas, const ImDrawData* data);
    // Forgets the renderer (before it is destroyed) and frees the atlas texture.
    void Drop();

private:
    bool MakeAtlasTexture(SDL_Renderer* renderer, ImFontAtlas* atlas);

    SDL_Renderer* renderer_ = nullptr;
    SDL_Texture* atlasTexture_ = nullptr;
    std::vector<float> positions_; // the lists' vertex positions, moved; grows, never shrinks
};

} // namespace platform
