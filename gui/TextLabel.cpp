/*
 * Draws a window's changing content into a rectangle of the parent's surface. DrawText picks the
 * work by drawMode: it erases the area, then draws a gauge bar, Big5 text lines or a picture, and
 * then tells the listener. Text goes through a GDI device context of the parent surface, using a
 * font that kept_ reuses until `font` changes. The bar and the picture lock the parent surface and
 * write 16-bit pixels straight into its rows. A picture is drawn from a private copy held in
 * global memory, so RestoreBackground can copy the source again and tint it. The source is owned
 * only when SetBackgroundPicture loaded it as a portrait.
 */
#include "gui/TextLabel.h"

#include "engine/Big5Font.h"
#include "engine/PixelFormat.h"
#include "gui/ControlDrawing.h"
#include "gui/FontRecord.h"
#include "gui/GuiLayout.h"
#include "gui/LabelPortraits.h"
#include "gui/Window.h"
#include "platform/Surface.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// "細明體" and "標楷體".
constexpr char kMingFace[] = "\xB2\xD3\xA9\xFA\xC5\xE9";
constexpr char kKaiFace[] = "\xBC\xD0\xB7\xA2\xC5\xE9";

// A negative height asks GDI for a 16-pixel character height rather than a 16-pixel cell height.
platform::LOGFONTA MakeDefaultFont() {
    return Big5FontSpec(-16, kMingFace);
}

// The part of [from, to) that lies inside [0, limit).
void ClipSpan(int& from, int& to, int limit) {
    // The result may have from >= to, for example when the span lies wholly off the surface;
    // callers' loops then run zero times.
    from = std::max(from, 0);
    to = std::min(to, limit);
}

} // namespace

// Built once at static initialisation; every label copies it in its constructor and then changes
// its own copy.
const platform::LOGFONTA TextLabelDefaultFont = MakeDefaultFont();

// The base is built with addToParent 0, and JoinParent runs last, so the label joins its parent
// already disabled and carrying the layout record's id.
TextLabel::TextLabel(GuiImage* record, int16_t, Rect* r, Widget* p, Window* l, int addToParent, int)
    : Control(r, p, l, 0), font(TextLabelDefaultFont), layoutRecord(record) {
    enabled = 0;
    if (layoutRecord) id = layoutRecord->value;
    JoinParent(addToParent);
}

// Frees the pixel copy and, if the label owns it, the portrait it was made from.
TextLabel::~TextLabel() {
    FreeCopy();
    DropOwnedSource();
}

TextLabel::KeptFont::~KeptFont() {
    platform::DeleteObject(made);
}

// Assigning does not take the other label's font handle: it deletes its own, and Font makes a new
// one at the next draw.
TextLabel::KeptFont& TextLabel::KeptFont::operator=(const KeptFont&) {
    platform::DeleteObject(made);
    made = nullptr;
    return *this;
}

platform::HFONT TextLabel::Font() {
    static_assert(std::has_unique_object_representations_v<platform::LOGFONTA>);
    // The byte compare is sound only because the static_assert rules out padding bytes. The kept
    // font is reused only when every byte of `font` equals the bytes it was made from.
    if (kept_.made && std::memcmp(&kept_.from, &font, sizeof font) == 0) return kept_.made;
    platform::DeleteObject(kept_.made);
    kept_.from = font;
    kept_.made = platform::CreateFontIndirectA(&font);
    return kept_.made;
}

void TextLabel::OnLeftButtonDown(Point* p) {
    if (listener) listener->OnControlPress(this, p);
}

void TextLabel::OnLeftButtonUp(Point* p) {
    if (listener) listener->OnControlClick(this, p);
}

// A size outside the listed ones falls back to 16; for example, size 22 gives lfHeight -16.
void TextLabel::SetFont(FontRecord* record, int16_t) {
    if (!record) return;
    textRecord = record;
    switch (record->size) {
    case 10:
    case 12:
    case 14:
    case 16:
    case 18:
    case 20:
    case 24:
        font.lfHeight = -record->size;
        break;
    default:
        font.lfHeight = -16;
        break;
    }
    // Face codes 1 and 2 pick the Kai face; every other code, 0 included, picks the Ming face.
    const char* face = (record->face == 1 || record->face == 2) ? kKaiFace : kMingFace;
    // The whole face buffer is cleared first, so switching from a longer name leaves no trailing
    // bytes behind it.
    std::memset(font.lfFaceName, 0, sizeof font.lfFaceName);
    std::memcpy(font.lfFaceName, face, std::strlen(face));
}

void TextLabel::DrawText() {
    // A mode not listed draws nothing, but the listener is still told.
    switch (drawMode) {
    case Bar:
        ClearArea();
        DrawBar();
        break;
    case BarText:
        ClearArea();
        DrawBar();
        DrawTextLines();
        break;
    case Text:
        ClearArea();
        DrawTextLines();
        break;
    case Picture:
    case PictureAlso:
        ClearArea();
        DrawPicture();
        break;
    default:
        break;
    }
    if (listener) listener->OnUpdate(0, 0);
}

void TextLabel::ClearArea() {
    // Only a panel has a background to restore; a caption draws on its button's face, which the
    // button has drawn already. A layout's label needs no picture of its own to be erased: without
    // the erase a new number lands on the old one.
    EraseToParentBackground(this);
}

// A byte of 0x81 or more that has a byte after it counts as a two-byte pair. The walk stops before
// passing kLineBytes, so a pair is never split. Example: 62 single bytes and then a lead byte give
// n = 62 and step 2; 64 > 63 stops the walk, and the result is 62.
int TextLabel::LineLength(const char* line, int length) {
    int n = 0;
    while (n < length) {
        const int step = (uint8_t(line[n]) >= 0x81 && n + 1 < length) ? 2 : 1;
        if (n + step > kLineBytes) break;
        n += step;
    }
    return n;
}

void TextLabel::DrawTextLines() {
    // Without text or a parent surface, nothing is drawn. A failed GetDC also returns without
    // drawing.
    if (!textRecord || !textRecord->text || !parent || !parent->surface) return;
    platform::HDC dc = nullptr;
    if (platform::FAILED(parent->surface->GetDC(&dc)) || !dc) return;
    platform::SelectObject(dc, Font());
    platform::SetBkMode(dc, platform::TRANSPARENT);
    const char* text = textRecord->text;
    const int s = textRecord->size;
    const int length = int(std::strlen(text));
    const int w = rect.right - rect.left;
    // x is computed once for the whole text, taking each byte as s/2 pixels wide and using the
    // full length, newlines included. Example: style 1, w 200, s 16, length 10 gives x = left +
    // (200 - 80) / 2 = left + 60. The default style aligns the text to the right.
    int x;
    switch (textRecord->style) {
    case 1:
        x = rect.left + (w - (s / 2) * length) / 2;
        break;
    case 2:
        x = rect.left;
        break;
    case 3:
        x = rect.left + 7;
        break;
    default:
        x = rect.left + w - (s / 2) * length;
        break;
    }
    // Style 3 moves the text 12 pixels down, to go with the 7-pixel indent it gets above.
    const int d = textRecord->style == 3 ? 12 : 0;
    const platform::COLORREF colour = platform::RGB(textRecord->r, textRecord->g, textRecord->b);
    const char* at = text;
    for (int i = 0;; ++i) {
        const char* end = std::strchr(at, '\n');
        const int full = end ? int(end - at) : int(std::strlen(at));
        // The buffer is zeroed and is one byte longer than any copied line, so the line always
        // ends in a terminator.
        char line[kLineBytes + 1] = {};
        std::memcpy(line, at, size_t(LineLength(at, full)));
        // Lines are s + 4 pixels apart, counted from the top of the rect.
        const int y = rect.top + d + i * (s + 4);
        // A near-black shadow is drawn one pixel right and one pixel down first; the coloured text
        // is then drawn over it.
        platform::SetTextColor(dc, platform::RGB(12, 12, 12));
        platform::TextOutA(dc, x + 1, y + 1, line, int(std::strlen(line)));
        platform::SetTextColor(dc, colour);
        platform::TextOutA(dc, x, y, line, int(std::strlen(line)));
        if (!end) break;
        at = end + 1;
    }
    // The stock font is selected back before the DC is released, so the kept font is not left
    // selected when it is later deleted.
    platform::SelectObject(dc, platform::GetStockObject(platform::SYSTEM_FONT));
    parent->surface->ReleaseDC(dc);
}

void TextLabel::DrawBar() {
    if (!barRecord || !parent || !parent->surface || !parent->LockSurface()) return;
    auto* bytes = reinterpret_cast<uint8_t*>(parent->pixels);
    const int pitchBytes = parent->lockDesc.lPitch;
    const int surfaceWidth = parent->surface->width();
    const int surfaceHeight = parent->surface->height();
    const int w = rect.right - rect.left;
    const int percent = std::clamp<int>(barRecord->percent, 0, 100);
    // Example: percent 40 and w 150 give filled = 60, so 60 columns get the bar colour and 90 get
    // the empty value.
    const int filled = percent * w / 100;
    const BarRecord& bar = *barRecord;
    // The 8-bit channels are packed as 5-6-5 bits: red in the top five, green in the middle six,
    // blue in the low five.
    const uint16_t colour = uint16_t(((bar.r & 0xF8) << 8) | ((bar.g & 0xFC) << 3) | (bar.b >> 3));
    // A colour-keyed label fills the unfilled part with a non-zero value instead of 0.
    const uint16_t empty = colourKeyed ? 0x0800 : 0;
    int top = rect.top, bottom = rect.bottom;
    ClipSpan(top, bottom, surfaceHeight);
    for (int y = top; y < bottom && bytes; ++y) {
        // Rows are found by byte offset because the pitch can be wider than width * 2.
        auto* row = reinterpret_cast<uint16_t*>(bytes + size_t(y) * size_t(pitchBytes));
        int from = rect.left, to = rect.left + filled;
        ClipSpan(from, to, surfaceWidth);
        for (int x = from; x < to; ++x)
            row[x] = colour;
        from = rect.left + filled;
        to = rect.left + w;
        ClipSpan(from, to, surfaceWidth);
        for (int x = from; x < to; ++x)
            row[x] = empty;
    }
    parent->UnlockSurface();
}

void TextLabel::DrawPicture() {
    // The copy is drawn at the rect's top-left at its own size and clipped to the surface. The
    // image on top is blitted even when there is no copy.
    if (copy && copy->pixels && parent && parent->surface && parent->LockSurface()) {
        auto* bytes = reinterpret_cast<uint8_t*>(parent->pixels);
        const int pitchBytes = parent->lockDesc.lPitch;
        int top = rect.top, bottom = rect.top + copy->height;
        ClipSpan(top, bottom, parent->surface->height());
        int from = rect.left, to = rect.left + copy->width;
        ClipSpan(from, to, parent->surface->width());
        for (int y = top; y < bottom && bytes && from < to; ++y) {
            auto* row = reinterpret_cast<uint16_t*>(bytes + size_t(y) * size_t(pitchBytes));
            const uint16_t* src =
                copy->pixels + size_t(y - rect.top) * size_t(copy->width) + (from - rect.left);
            std::memcpy(row + from, src, size_t(to - from) * 2);
        }
        parent->UnlockSurface();
    }
    if (image) BlitOntoParent(this, image->surface);
}

// copyBlock holds the memory that copy->pixels points into; the block and the LabelPicture struct
// are freed separately.
void TextLabel::FreeCopy() {
    if (copyBlock) {
        platform::GlobalUnlock(copyBlock);
        platform::GlobalFree(copyBlock);
        copyBlock = nullptr;
    }
    delete copy;
    copy = nullptr;
}

void TextLabel::DropOwnedSource() {
    // The source is freed only when the label owns it and the free hook is set; the pointer is
    // dropped in every case.
    if (ownsSource && source && FreeLabelPortrait) FreeLabelPortrait(source);
    ownsSource = false;
    source = nullptr;
}

void TextLabel::MakeCopy(LabelPicture* picture) {
    FreeCopy();
    // A null picture, or one with no area, leaves the label with no copy.
    if (!picture || picture->width <= 0 || picture->height <= 0) return;
    const size_t count = size_t(picture->width) * size_t(picture->height);
    // GHND gives moveable, zero-filled memory, two bytes per pixel. The block stays locked until
    // FreeCopy.
    copyBlock = platform::GlobalAlloc(platform::GHND, count * 2);
    auto* pixels = static_cast<uint16_t*>(platform::GlobalLock(copyBlock));
    if (!pixels) {
        platform::GlobalFree(copyBlock);
        copyBlock = nullptr;
        return;
    }
    copy = new LabelPicture{picture->width, picture->height, pixels};
    // A picture without pixels leaves the copy all zero.
    if (picture->pixels) std::memcpy(pixels, picture->pixels, count * 2);
}

void TextLabel::SetBackgroundImage(LabelPicture* picture) {
    // Setting the same picture again keeps its ownership; a different picture first frees an owned
    // portrait.
    if (picture != source) DropOwnedSource();
    source = picture;
    MakeCopy(picture);
}

void TextLabel::SetBackgroundPicture(int size, int n) {
    // With no loader hook or a failed load, the label is left with no source and no copy.
    LabelPicture* portrait = LoadLabelPortrait ? LoadLabelPortrait(size, n) : nullptr;
    DropOwnedSource();
    source = portrait;
    ownsSource = portrait != nullptr;
    MakeCopy(portrait);
}

void TextLabel::RestoreBackground(int mode) {
    if (!copy) return;
    const size_t count = size_t(copy->width) * size_t(copy->height);
    // The copy is refreshed only when the source still has the copy's size; otherwise the tint
    // works on the copy as it stands.
    if (source && source->pixels && source->width == copy->width && source->height == copy->height)
        std::memcpy(copy->pixels, source->pixels, count * 2);
    // Modes other than 1 and 2 stop after the refresh, which leaves the picture untinted.
    if (mode != 1 && mode != 2) return;
    const bool layout555 = PixelFormat == 555;
    for (size_t i = 0; i < count; ++i) {
        const uint16_t p = copy->pixels[i];
        // Zero pixels stay zero, so they are never turned into a tinted value.
        if (p == 0) continue;
        int r8, g8, b8;
        // Each channel is unpacked to an 8-bit scale according to the surface's 555 or 565 layout.
        if (layout555) {
            r8 = (p >> 7) & 0xF8;
            g8 = (p >> 2) & 0xF8;
            b8 = (p << 3) & 0xF8;
        } else {
            r8 = (p >> 8) & 0xF8;
            g8 = (p >> 3) & 0xFC;
            b8 = (p << 3) & 0xF8;
        }
        // The weights add up to 32768, so g is a weighted grey level on the same 8-bit scale. The
        // brightest 565 pixel (248, 252, 248) gives 250.
        const int g = (r8 * 9798 + g8 * 19235 + b8 * 3735) / 32768;
        uint16_t out;
        // Mode 1 puts the grey level into the red field only, plus a fixed low part; mode 2 puts
        // it into all three fields.
        if (mode == 1)
            out = layout555 ? uint16_t(((g << 7) & 0x7C00) + 0x42) : uint16_t(((g << 8) & 0xF800) + 0x82);
        else if (layout555)
            out = uint16_t(((g << 7) & 0x7C00) + ((g << 2) & 0x3E0) + (g >> 3));
        else
            out = uint16_t(((g << 8) & 0xF800) + ((g << 3) & 0x7E0) + (g >> 3));
        copy->pixels[i] = out;
    }
}
