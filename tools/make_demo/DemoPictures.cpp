/*
 * A small software canvas of 16-bit 5-6-5 pixels stored row by row, where most drawing calls end
 * in Fill's clipped rectangle writes. Gradient fills one row at a time with colours blended by
 * Mix, Frame paints four edge strips, and Text stamps each set dot of a built-in 5 x 7 glyph as a
 * scale by scale block. CentredText measures with TextWidth and then calls Text. Paste copies
 * another picture, treating zero pixels as transparent.
 */
#include "DemoPictures.h"

#include <algorithm>
#include <cstring>

// Clamping first keeps an out-of-range channel from spilling into its neighbour's bits. The top 5
// bits of red go to bits 11-15, the top 6 of green to bits 5-10 and the top 5 of blue to bits 0-4.
// For example (255, 231, 181) packs to 0xF800 | 0x0720 | 0x16 = 0xFF36.
uint16_t Rgb565(int r, int g, int b) {
    r = std::clamp(r, 0, 255);
    g = std::clamp(g, 0, 255);
    b = std::clamp(b, 0, 255);
    return uint16_t(((r & 0xF8) << 8) | ((g & 0xFC) << 3) | (b >> 3));
}

namespace {

// The generator's own 5 x 7 letters: seven rows of five dots, '#' set.
struct Glyph {
    char c;
    // Each row string must hold five characters, since Text reads columns 0 to 4 of all seven
    // rows.
    const char* rows[7];
};

// Lookup is by exact character, so most lowercase letters have no glyph, and 'v' draws a down
// arrow rather than a letter.
const Glyph Glyphs[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'B', {"#### ", "#   #", "#   #", "#### ", "#   #", "#   #", "#### "}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'D', {"#### ", "#   #", "#   #", "#   #", "#   #", "#   #", "#### "}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'F', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#    "}},
    {'G', {" ####", "#    ", "#    ", "#  ##", "#   #", "#   #", " ### "}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'J', {"  ###", "    #", "    #", "    #", "#   #", "#   #", " ### "}},
    {'K', {"#   #", "#  # ", "# #  ", "##   ", "# #  ", "#  # ", "#   #"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'M', {"#   #", "## ##", "# # #", "#   #", "#   #", "#   #", "#   #"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'O', {" ### ", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'P', {"#### ", "#   #", "#   #", "#### ", "#    ", "#    ", "#    "}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'R', {"#### ", "#   #", "#   #", "#### ", "# #  ", "#  # ", "#   #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'V', {"#   #", "#   #", "#   #", "#   #", "#   #", " # # ", "  #  "}},
    {'W', {"#   #", "#   #", "#   #", "# # #", "# # #", "## ##", "#   #"}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'Y', {"#   #", "#   #", " # # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'Z', {"#####", "    #", "   # ", "  #  ", " #   ", "#    ", "#####"}},
    {'0', {" ### ", "#   #", "#  ##", "# # #", "##  #", "#   #", " ### "}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'3', {"#### ", "    #", "    #", " ### ", "    #", "    #", "#### "}},
    {'4', {"#   #", "#   #", "#   #", "#####", "    #", "    #", "    #"}},
    {'5', {"#####", "#    ", "#    ", "#### ", "    #", "    #", "#### "}},
    {'6', {" ### ", "#    ", "#    ", "#### ", "#   #", "#   #", " ### "}},
    {'7', {"#####", "    #", "   # ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'8', {" ### ", "#   #", "#   #", " ### ", "#   #", "#   #", " ### "}},
    {'9', {" ### ", "#   #", "#   #", " ####", "    #", "    #", " ### "}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
    {'.', {"     ", "     ", "     ", "     ", "     ", "     ", "  #  "}},
    {'/', {"    #", "    #", "   # ", "  #  ", " #   ", "#    ", "#    "}},
    {':', {"     ", "  #  ", "     ", "     ", "     ", "  #  ", "     "}},
    // Arrows for the scroll and page buttons, and the question mark.
    {'^', {"  #  ", " ### ", "# # #", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'v', {"  #  ", "  #  ", "  #  ", "  #  ", "# # #", " ### ", "  #  "}},
    {'<', {"   # ", "  #  ", " #   ", "#    ", " #   ", "  #  ", "   # "}},
    {'>', {" #   ", "  #  ", "   # ", "    #", "   # ", "  #  ", " #   "}},
    {'?', {" ### ", "#   #", "    #", "   # ", "  #  ", "     ", "  #  "}},
    {'+', {"     ", "  #  ", "  #  ", "#####", "  #  ", "  #  ", "     "}},
};

// Linear search that returns the first match, or null when the character has no glyph.
const Glyph* Find(char c) {
    for (const Glyph& g : Glyphs)
        if (g.c == c) return &g;
    return nullptr;
}

// Splits both colours into their 5-6-5 channels and moves each from a toward b by num/den, with
// integer division truncating toward zero. num 0 gives a and num equal to den gives b. For
// example, red 31 toward 0 at 1/2 gives 31 + (-31)/2 = 16.
uint16_t Mix(uint16_t a, uint16_t b, int num, int den) {
    const int ar = a >> 11, ag = (a >> 5) & 63, ab = a & 31;
    const int br = b >> 11, bg = (b >> 5) & 63, bb = b & 31;
    return uint16_t(((ar + (br - ar) * num / den) << 11) | ((ag + (bg - ag) * num / den) << 5) |
                    (ab + (bb - ab) * num / den));
}

} // namespace

// Pixel (x, y) lives at y * width + x.
DemoPicture::DemoPicture(int width, int height, uint16_t fill)
    : width(width), height(height), pixels(size_t(width) * height, fill) {}

// Covers the half-open box [left, right) x [top, bottom), clipped to the canvas, so an empty or
// off-canvas box writes nothing.
void DemoPicture::Fill(int left, int top, int right, int bottom, uint16_t colour) {
    for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
        for (int x = std::max(left, 0); x < std::min(right, width); ++x)
            pixels[size_t(y) * width + x] = colour;
}

// Row y gets y/(height - 1) of the way, so the first row is exactly top and the last exactly
// bottom. The max with 1 avoids dividing by zero on a one-row picture, which just gets top.
void DemoPicture::Gradient(uint16_t top, uint16_t bottom) {
    for (int y = 0; y < height; ++y)
        Fill(0, y, width, y + 1, Mix(top, bottom, y, std::max(height - 1, 1)));
}

// Four strips t thick just inside the edges, with the corners painted twice.
void DemoPicture::Frame(int left, int top, int right, int bottom, int t, uint16_t colour) {
    Fill(left, top, right, top + t, colour);
    Fill(left, bottom - t, right, bottom, colour);
    Fill(left, top, left + t, bottom, colour);
    Fill(right - t, top, right, bottom, colour);
}

// Scans the bounding square for pixels within distance r, inclusive, and bounds-checks each pixel
// itself. r 0 sets only the centre.
void DemoPicture::Disc(int cx, int cy, int r, uint16_t colour) {
    for (int y = cy - r; y <= cy + r; ++y)
        for (int x = cx - r; x <= cx + r; ++x)
            if ((x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r && x >= 0 && y >= 0 && x < width &&
                y < height)
                pixels[size_t(y) * width + x] = colour;
}

// Each character takes five dots plus one dot of gap, less the trailing gap. For example "PAUSED"
// at scale 4 is 6 * 6 * 4 - 4 = 140 pixels. Characters without a glyph are counted too, matching
// Text's spacing.
int DemoPicture::TextWidth(const std::string& text, int scale) {
    return text.empty() ? 0 : int(text.size()) * 6 * scale - scale;
}

// Character i starts 6 * i * scale pixels right of x, and an unknown character leaves a blank
// cell. Parts off the canvas clip through Fill.
void DemoPicture::Text(int x, int y, const std::string& text, int scale, uint16_t colour) {
    for (size_t i = 0; i < text.size(); ++i) {
        const Glyph* g = Find(text[i]);
        if (!g) continue;
        for (int row = 0; row < 7; ++row)
            for (int col = 0; col < 5; ++col)
                if (g->rows[row][col] == '#')
                    Fill(x + (int(i) * 6 + col) * scale, y + row * scale, x + (int(i) * 6 + col + 1) * scale,
                         y + (row + 1) * scale, colour);
    }
}

void DemoPicture::CentredText(int left, int top, int right, int bottom, const std::string& text, int scale,
                              uint16_t colour) {
    // The height is the glyph's seven rows. For example "PAUSED" at scale 4 in a 360-wide box from
    // rows 14 to 56 starts at x = (360 - 140) / 2 = 110 and y = 14 + (42 - 28) / 2 = 21. Text
    // wider than the box gets a negative offset and clips on both sides.
    const int w = TextWidth(text, scale), h = 7 * scale;
    Text(left + (right - left - w) / 2, top + (bottom - top - h) / 2, text, scale, colour);
}

void DemoPicture::Paste(const DemoPicture& other, int x, int y) {
    for (int j = 0; j < other.height; ++j)
        for (int i = 0; i < other.width; ++i) {
            // A pixel value of 0 is skipped, so pure black in other never overwrites this picture.
            const uint16_t p = other.pixels[size_t(j) * other.width + i];
            if (p != 0 && x + i >= 0 && y + j >= 0 && x + i < width && y + j < height)
                pixels[size_t(y + j) * width + x + i] = p;
        }
}
