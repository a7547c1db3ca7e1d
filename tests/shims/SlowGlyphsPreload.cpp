// Preloaded into a real program: every glyph FreeType loads takes a few milliseconds longer, as on a
// machine whose cores are all busy, so that the fonts looked up beside a start are still being read
// when that start ends.
#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include <time.h>

extern "C" FT_Error FT_Load_Glyph(FT_Face face, FT_UInt glyphIndex, FT_Int32 flags) {
    using Load = FT_Error (*)(FT_Face, FT_UInt, FT_Int32);
    static const Load next = reinterpret_cast<Load>(dlsym(RTLD_NEXT, "FT_Load_Glyph"));
    const timespec pause{0, 3'000'000};
    nanosleep(&pause, nullptr);
    return next(face, glyphIndex, flags);
}
