#pragma once

struct ImFontAtlas;

namespace platform {

// Pixel height of the dialogs' face: a 9-point face at 96 dots an inch, as the templates are laid
// out for.
constexpr int kImGuiFontPixels = 12;

// The atlas every ImGui context shares, built once: the AR PL UMing face with every character
// that Big5 holds (and ASCII). Without the face it falls back to ImGui's own Latin face.
// Waits while the atlas is still being built.
ImFontAtlas* SharedImGuiAtlas();

// The shared atlas, perhaps not built yet: only for a context to hold, which reads no glyph before
// its first frame (that frame waits for the build, starting it if need be).
ImFontAtlas* UnbuiltImGuiAtlas();

// Starts building the shared atlas on a thread of its own; later calls do nothing.
void StartBuildingImGuiAtlas();

} // namespace platform
