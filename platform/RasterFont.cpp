/*
 * One FreeType library handle is made on first use and shared. Fonts are cached by file, face
 * index and pixel size in a static map that also keeps failed opens as null. A global set of code
 * points, printable ASCII plus whatever PrepareText meets, is rendered into each font as it opens
 * and into every open font as new points arrive. Locks are taken in the order preparedMutex, a
 * font's own mutex, then libraryMutex, which guards FreeType calls and the map.
 */
#include "platform/RasterFont.h"

#include "platform/Big5.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <map>
#include <tuple>
#include <vector>

namespace platform {
namespace {

std::mutex& libraryMutex() {
    static std::mutex m;
    return m;
}

FT_Library library() {
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) l = nullptr;
        return l;
    }();
    return lib;
}

using FontKey = std::tuple<std::string, int, int>;
std::map<FontKey, std::unique_ptr<RasterFont>>& Fonts() {
    static std::map<FontKey, std::unique_ptr<RasterFont>> fonts;
    return fonts;
}

// The code points every font renders ahead of use: printable ASCII and the prepared texts'.
std::mutex& preparedMutex() {
    static std::mutex m;
    return m;
}
// Covers only code points below 0x10000; higher ones are never prepared.
std::vector<bool>& Prepared() {
    static std::vector<bool> prepared = [] {
        std::vector<bool> p(0x10000, false);
        for (uint32_t c = 0x20; c < 0x7F; ++c)
            p[c] = true;
        return p;
    }();
    return prepared;
}

// A font's glyph table holds this many before it rehashes.
constexpr size_t kGlyphsKept = 2048;

} // namespace

RasterFont* RasterFont::Get(const std::string& path, int index, int pixelSize) {
    RasterFont* result = nullptr;
    {
        std::lock_guard lock(libraryMutex());
        FontKey key{path, index, pixelSize};
        auto& fonts = Fonts();
        auto it = fonts.find(key);
        if (it != fonts.end()) return it->second.get();
        std::unique_ptr<RasterFont> font(new RasterFont);
        // A face that fails to open is kept as null, so later calls with the same key return null
        // at once without retrying.
        if (!font->open(path, index, pixelSize)) font.reset();
        result = font.get();
        fonts.emplace(key, std::move(font));
    }
    // Runs after libraryMutex is released because Glyph takes it itself; holding preparedMutex
    // keeps the set from changing during the walk.
    if (result) {
        std::lock_guard lock(preparedMutex());
        const std::vector<bool>& prepared = Prepared();
        for (uint32_t c = 0; c < prepared.size(); ++c)
            if (prepared[c]) result->Glyph(c);
    }
    return result;
}

void RasterFont::PrepareText(std::string_view text) {
    std::vector<uint32_t> fresh;
    {
        std::lock_guard lock(preparedMutex());
        std::vector<bool>& prepared = Prepared();
        for (size_t i = 0; i < text.size(); ++i) {
            const auto b = static_cast<uint8_t>(text[i]);
            uint32_t c = b;
            // A high byte counts only as the lead of a valid Big5 pair; a stray byte, or a lead at
            // the end of the text, is skipped.
            if (b >= 0x80) {
                if (!IsBig5LeadByte(b) || i + 1 >= text.size() ||
                    !IsBig5TrailByte(static_cast<uint8_t>(text[i + 1])))
                    continue;
                c = Big5PairToUnicode(b, static_cast<uint8_t>(text[++i]));
            }
            // Zero, out-of-range and already prepared points are skipped, so each point joins the
            // set at most once.
            if (c == 0 || c >= prepared.size() || prepared[c]) continue;
            prepared[c] = true;
            fresh.push_back(c);
        }
    }
    if (fresh.empty()) return;
    // The font list is copied under the lock and rendered without it, since Glyph takes
    // libraryMutex.
    std::vector<RasterFont*> fonts;
    {
        std::lock_guard lock(libraryMutex());
        for (auto& [key, font] : Fonts())
            if (font) fonts.push_back(font.get());
    }
    for (RasterFont* font : fonts)
        for (uint32_t c : fresh)
            font->Glyph(c);
}

RasterFont::~RasterFont() {
    if (face_) FT_Done_Face(static_cast<FT_Face>(face_));
}

bool RasterFont::open(const std::string& path, int index, int pixelSize) {
    FT_Library lib = library();
    if (!lib || pixelSize <= 0) return false;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), index, &face) != 0) return false;
    // face_ is not set yet, so the destructor would not free this face; it is freed here.
    if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)) != 0) {
        FT_Done_Face(face);
        return false;
    }
    face_ = face;
    pixelSize_ = pixelSize;
    glyphs_.reserve(kGlyphsKept);
    bool strike = false;
    // y_ppem is 26.6 fixed point, so shifting by 6 gives whole pixels: 1024 is a 16-pixel strike.
    for (int i = 0; i < face->num_fixed_sizes; ++i)
        if ((face->available_sizes[i].y_ppem >> 6) == pixelSize) strike = true;
    if (strike || !FT_IS_SCALABLE(face)) {
        // The hand-made bitmaps carry their own line metrics.
        ascent_ = static_cast<int>(face->size->metrics.ascender >> 6);
    } else {
        // The cell is one em high, shared between ascender and descender as the face divides it.
        double asc = face->ascender;
        double desc = -static_cast<double>(face->descender);
        // Ascender 880 and descender -120 at 16 pixels give 16 × 880 / 1000 = 14.08, so the ascent
        // is 14.
        ascent_ = asc + desc > 0 ? static_cast<int>(std::lround(pixelSize * asc / (asc + desc))) : pixelSize;
    }
    if (ascent_ > pixelSize) ascent_ = pixelSize;
    return true;
}

const RasterGlyph* RasterFont::Glyph(uint32_t codePoint) {
    std::lock_guard lock(mutex_);
    auto it = glyphs_.find(codePoint);
    if (it != glyphs_.end()) return it->second.get();

    std::unique_ptr<RasterGlyph> glyph;
    auto face = static_cast<FT_Face>(face_);
    FT_UInt gi = FT_Get_Char_Index(face, codePoint);
    {
        std::lock_guard libLock(libraryMutex());
        // Index 0 means the face lacks the character; a null glyph is still stored below.
        if (gi != 0 && FT_Load_Glyph(face, gi, FT_LOAD_TARGET_MONO | FT_LOAD_RENDER) == 0) {
            FT_GlyphSlot slot = face->glyph;
            if (slot->format != FT_GLYPH_FORMAT_BITMAP) FT_Render_Glyph(slot, FT_RENDER_MODE_MONO);
            const FT_Bitmap& bm = slot->bitmap;
            glyph = std::make_unique<RasterGlyph>();
            glyph->left = slot->bitmap_left;
            glyph->top = slot->bitmap_top;
            glyph->width = static_cast<int>(bm.width);
            glyph->rows = static_cast<int>(bm.rows);
            glyph->advance = static_cast<int>(slot->advance.x >> 6);
            glyph->bits.assign(static_cast<size_t>(glyph->width) * glyph->rows, 0);
            for (int r = 0; r < glyph->rows; ++r) {
                // Rows are addressed by pitch, which may exceed the bytes the row's bits need and
                // may be negative in FreeType.
                const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
                for (int c = 0; c < glyph->width; ++c) {
                    bool on = false;
                    // In mono bitmaps, column c is in byte c >> 3 at bit 7 - (c & 7), most
                    // significant first, so column 10 is byte 1, bit 5.
                    if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                        on = (row[c >> 3] >> (7 - (c & 7))) & 1;
                    else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY)
                        on = row[c] >= 128; // a grey bitmap strike: keep the edge hard
                    glyph->bits[static_cast<size_t>(r) * glyph->width + c] = on ? 1 : 0;
                }
            }
        }
    }
    const RasterGlyph* result = glyph.get();
    // Misses are stored as null too, so a missing glyph is not looked up again.
    glyphs_.emplace(codePoint, std::move(glyph));
    return result;
}

} // namespace platform
