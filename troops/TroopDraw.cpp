/*
 * Draws a troop's animation frame, its strength bars, its name label and its attached skill
 * effects. Troop::Draw publishes the view through DirectView and calls DrawSprite. DrawSprite maps
 * the frame's palette indexes through a colour map, which is the type table, a nation ramp or a
 * flash colour. It draws either straight onto the back surface through DrawFrameOnto or into the
 * shared 200x250 shadow surface. Draw then blits the shadow with its colour key unless DrawSprite
 * reports a direct draw. DrawSprite also fills frameGeometry, which Draw, drawnRect and
 * DrawAttachedEffects read, so it has to run before them. Bars and labels are composed on
 * resource-store surfaces and blitted keyed, cut to 800x600.
 */
#include "Program/GameController.h"
#include "Program/Palettes.h"
#include "Program/ScreenSettings.h"
#include "engine/Big5Font.h"
#include "engine/DisplayDevice.h"
#include "engine/LinkList.h"
#include "engine/PixelFormat.h"
#include "engine/PixelRoutines.h"
#include "engine/ResourceStore.h"
#include "platform/GdiText.h"
#include "platform/PixelRows.h"
#include "platform/Surface.h"
#include "records/Kingdom.h"
#include "records/OfficerRecord.h"
#include "records/StageEditor.h"
#include "troops/Troop.h"
#include "troops/TroopWorld.h"
#include "world/Zu_SkillEffect.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {
using L = OfficerLayout;

// Screen bounds used for every cut in this file; CutToScreen also limits to the back surface,
// Troop::Draw does not.
constexpr int kScreenW = 800;
constexpr int kScreenH = 600;
// Nations with a ramp of their own; a ramp read runs up to 31 entries past the nation's base, so
// the second ramp palette pads the first.
constexpr int kRampNations = 16;

// The default table entries a hit troop flashes in.
constexpr int kFlashEntries[2] = {241, 254};

// A type with no numbered palette falls back to the main table rather than null.
const uint16_t* TypeColours(int32_t type) {
    const uint16_t* t = GamePalettes().Numbered(type);
    return t ? t : GamePalettes().mainTable.data();
}

// Indexes past 255 read the second table, masked to 8 bits. For example, nation 16 has rampBase
// 240, so entry 31 is index 271, which reads specialTable2[15].
uint16_t RampColour(int index) {
    const Palettes& p = GamePalettes();
    return index < 256 ? p.specialTable1[index] : p.specialTable2[(index - 256) & 0xFF];
}

// Retries for as long as the device reports it is still drawing; any other failure, or a null
// surface, gives false.
bool LockSurface(platform::Surface* s, platform::DDSURFACEDESC2& desc) {
    if (!s) return false;
    platform::HRESULT r;
    while ((r = s->Lock(nullptr, &desc, platform::DDLOCK_WAIT)) == platform::DDERR_WASSTILLDRAWING) {
    }
    return platform::SUCCEEDED(r);
}

// Steps by lPitch in bytes, since a row can be wider than width * 2.
uint16_t* Row(const platform::DDSURFACEDESC2& desc, int y) {
    return reinterpret_cast<uint16_t*>(static_cast<uint8_t*>(desc.lpSurface) +
                                       static_cast<ptrdiff_t>(y) * desc.lPitch);
}

bool HalfSizeView() {
    return TheStageEditor && TheStageEditor->halfSizeView;
}

// Byte count of the officer's name, 0 with no officer; callers shift labels and bars left by 7 *
// length / 2.
int NameLength(const Troop& t) {
    if (!t.officer) return 0;
    return static_cast<int>(t.officer->Name().size());
}

// The buffer is zeroed first and at most kNameBytes are copied, so the last byte always stays a
// terminator and a longer name is cut.
const char* NameBytes(const Troop& t, char (&buf)[L::kNameBytes + 1]) {
    std::memset(buf, 0, sizeof buf);
    if (t.officer) {
        const std::string_view n = t.officer->Name();
        std::memcpy(buf, n.data(), std::min<size_t>(n.size(), L::kNameBytes));
    }
    return buf;
}

// Cuts a w x h box at (x, y) to the screen and to `back`; (sx, sy) is where its visible part
// starts inside it. False when nothing of it is left.
bool CutToScreen(const platform::Surface& back, int& x, int& y, int& sx, int& sy, int& w, int& h) {
    // For example, x = -10 with w = 50 gives sx = 10, w = 40 and x = 0: the first 10 columns are
    // skipped.
    sx = sy = 0;
    if (x < 0) {
        sx = -x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy = -y;
        h += y;
        y = 0;
    }
    // Keeps the smaller of the screen limit and the back surface's own size.
    w = std::min({w, kScreenW - x, back.width() - x});
    h = std::min({h, kScreenH - y, back.height() - y});
    return w > 0 && h > 0;
}

// A 1:1 colour-keyed copy of a w x h box of `src` to (x, y) on the back surface, cut to the screen.
void BlitClipped(platform::Surface* src, int x, int y, int w, int h) {
    platform::Surface* back = GetBackSurface();
    if (!back || !src) return;
    int sx, sy;
    if (!CutToScreen(*back, x, y, sx, sy, w, h)) return;
    // The source rectangle starts at (sx, sy) so the part cut off at the left or top is not drawn.
    const platform::RECT r{sx, sy, sx + w, sy + h};
    back->BltFast(x, y, src, &r, platform::DDBLTFAST_SRCCOLORKEY | platform::DDBLTFAST_WAIT);
}

// Three bands: below 25, 25 to 49, and 50 or more.
uint16_t StrengthColour(int32_t percent) {
    if (percent < 25) return 0xF800;
    if (percent >= 50) return 0x07E0;
    return 0xFFE0;
}

// Always writes all 40 pixels: the bar colour for `length`, then 0 for the rest, so a shorter bar
// wipes the previous longer one.
void FillBarRow(uint16_t* row, int length, uint16_t colour) {
    length = std::clamp(length, 0, 40);
    FillPixels16(row, colour, length);
    FillPixels16(row + length, 0, 40 - length);
}

// Length of a bar of `max` pixels for value of top; full when there is no top or value reaches it.
int BarLength(int32_t value, int32_t top, int full) {
    if (top == 0 || top <= value) return full;
    return static_cast<int>(static_cast<int64_t>(value) * full / top);
}

// Set while Draw runs: DrawSprite then puts an untinted frame that fits straight onto the back
// surface, keyed as the shadow's copy would be, and says so in DirectDrawn.
const int* DirectView = nullptr;
bool DirectDrawn = false;

// Draws a w x h frame of palette indexes through `colours` onto the back surface at (x, y), cut to
// the screen, leaving the pixels whose colour the shadow surface's key covers: the same pixels as
// decoding into the shadow and copying it over. `copy`, when given, holds the frame's colours
// already, rows facing the way they are drawn. False when the surfaces cannot be locked.
bool DrawFrameOnto(platform::Surface* back, platform::Surface* shadow, const uint8_t* pixels,
                   const uint16_t* colours, const uint16_t* copy, int w, int h, bool mirrored, int x, int y) {
    platform::DDCOLORKEY key;
    platform::KeyRange range;
    // The shadow's source key decides which colours are left out, so the direct result matches the
    // keyed shadow blit.
    if (platform::FAILED(shadow->GetColorKey(platform::DDCKEY_SRCBLT, &key))) return false;
    const bool keyed = platform::KeyRangeOf(key, range);
    int sx, sy, cw = w, ch = h;
    // A frame wholly off screen counts as drawn, so DrawSprite does not redo it through the
    // shadow.
    if (!CutToScreen(*back, x, y, sx, sy, cw, ch)) return true;
    platform::DDSURFACEDESC2 desc;
    if (!LockSurface(back, desc)) return false;
    const uint16_t lo = range.lo, span = range.span;
    // Most of a frame is index 0 around the figure; when that is clear, eight of it are passed over
    // at a time.
    const bool zeroClear = keyed && uint16_t(colours[0] - lo) <= span;
    auto put = [&](uint16_t* out, uint8_t index) {
        const uint16_t c = colours[index];
        if (!keyed || uint16_t(c - lo) > span) *out = c;
    };
    for (int row = 0; row < ch; ++row) {
        uint16_t* out = Row(desc, y + row) + x;
        if (copy) {
            // The cached copy keeps full rows of width w, so the visible part starts sx into row
            // sy + row.
            const uint16_t* from = copy + static_cast<ptrdiff_t>(sy + row) * w + sx;
            if (keyed)
                platform::KeyedCopyRow(out, from, cw, range);
            else
                std::memcpy(out, from, static_cast<size_t>(cw) * sizeof *out);
            continue;
        }
        const uint8_t* in = pixels + static_cast<ptrdiff_t>(sy + row) * w;
        int col = 0;
        if (zeroClear)
            for (; col + 8 <= cw; col += 8) {
                // The eight source pixels of out[col .. col + 7], in either order.
                const uint8_t* block = mirrored ? in + w - 8 - sx - col : in + sx + col;
                uint64_t eight;
                std::memcpy(&eight, block, 8);
                // Eight zero indexes would all be keyed out, so skipping them matches putting them
                // one by one.
                if (eight == 0) continue;
                for (int i = 0; i < 8; ++i)
                    put(out + col + i, mirrored ? block[7 - i] : block[i]);
            }
        for (; col < cw; ++col)
            put(out + col, mirrored ? in[w - 1 - sx - col] : in[sx + col]);
    }
    back->Unlock(nullptr);
    return true;
}

} // namespace

void Troop::Draw(int viewX, int viewY) {
    // With actionCode 19 DrawSprite is not called either, so hitFlash does not advance and
    // frameGeometry keeps its old values.
    if (actionCode == 19) return;
    const int view[2] = {viewX, viewY};
    // DrawSprite takes no arguments, so the view goes through DirectView; clearing it afterwards
    // makes any other DrawSprite call decode into the shadow.
    DirectView = view;
    DirectDrawn = false;
    DrawSprite();
    DirectView = nullptr;
    const bool drawn = DirectDrawn;
    if (!frame) return;
    // The view scrolls by 40 pixels across and 10 down per unit; frameGeometry holds the offset
    // DrawSprite just computed.
    int x = pixelX - viewX * 40 + frameGeometry[0];
    int y = pixelY - viewY * 10 + frameGeometry[1];
    // drawnRect stores the map-pixel box, not the screen box, as int16, and is kept up to date
    // even when the frame was drawn directly.
    drawnRect[0] = static_cast<int16_t>(pixelX + frameGeometry[0]);
    drawnRect[1] = static_cast<int16_t>(pixelY + frameGeometry[1]);
    drawnRect[2] = static_cast<int16_t>(drawnRect[0] + frameGeometry[2]);
    drawnRect[3] = static_cast<int16_t>(drawnRect[1] + frameGeometry[3]);
    if (drawn) return;
    int w = frameGeometry[2];
    int h = frameGeometry[3];
    int sx = 0, sy = 0;
    // Cuts to the 800x600 screen only; (sx, sy) is where the visible part starts inside the
    // shadow.
    if (x < 0) {
        sx = -x;
        w += x;
        x = 0;
    }
    if (y < 0) {
        sy = -y;
        h += y;
        y = 0;
    }
    if (x + w > kScreenW) w = kScreenW - x;
    if (y + h > kScreenH) h = kScreenH - y;
    if (w <= 0 || h <= 0) return;
    platform::Surface* back = GetBackSurface();
    if (!back || !StoreSurface200x250) return;
    const platform::RECT src{sx, sy, sx + w, sy + h};
    platform::RECT dst{x, y, x + w, y + h};
    // The half-size view halves the destination so Blt scales the frame down. For example, x = 100
    // and w = 60 give a destination from 50 to 80.
    if (HalfSizeView()) dst = platform::RECT{x / 2, y / 2, x / 2 + w / 2, y / 2 + h / 2};
    back->Blt(&dst, StoreSurface200x250, &src, platform::DDBLT_KEYSRC | platform::DDBLT_WAIT);
}

void Troop::DrawSprite() {
    if (!frame) return;
    const int* view = DirectView;
    const FrameRecord& f = *frame;
    // drawBaseType chooses the base type's colours over the current type's.
    const uint16_t* table = TypeColours(drawBaseType ? baseType : currentType);
    const uint16_t* defaults = GamePalettes().mainTable.data();
    const Kingdom* kingdom = TroopKingdom(owner);
    // Without a kingdom, or with a nation the ramps do not hold, the type's own colours are used.
    const bool rampNation = kingdom && kingdom->nationIndex >= 1 && kingdom->nationIndex <= kRampNations;
    // Nation n takes ramp entries (n - 1) * 16 + 1 to + 31. For example, nation 3 has base 32 and
    // reads entries 33 to 63.
    const int rampBase = rampNation ? (kingdom->nationIndex - 1) * 16 : 0;
    // Nation 1 has base 0 and keeps the type's own colours unless drawingMode is 6.
    const bool typeOnly = !rampNation || (rampBase == 0 && drawingMode != 6);

    frameGeometry[1] = f.offsetY;
    frameGeometry[2] = f.frameWidth;
    frameGeometry[3] = f.frameHeight;
    const int w = f.frameWidth;
    const int h = f.frameHeight;
    // Facings 4 to 6 are drawn mirrored.
    const bool mirrored = facing >= 4 && facing <= 6;
    // A mirrored offset reflects the frame inside a 200-pixel box. For example, offsetX 30 with
    // width 50 gives 200 - 30 - 50 = 120.
    frameGeometry[0] = static_cast<int16_t>(mirrored ? 200 - f.offsetX - w : f.offsetX);

    std::unique_ptr<uint8_t[]> unpacked;
    const uint8_t* pixels = f.data;
    // The unpacked buffer is owned here and freed when this call returns; if UnpackFrame gives
    // null, nothing is decoded.
    if (f.packed) {
        unpacked.reset(UnpackFrame(f));
        pixels = unpacked.get();
    } else if (!pixels || static_cast<int64_t>(f.dataSize) < static_cast<int64_t>(w) * h) {
        pixels = nullptr;
    }

    // The tint reads the decoded frame back, so a tinted frame takes the shadow surface.
    int32_t tint = -1;
    // Only the first matching case sets the tint: the officer status check, then status bits
    // 0x2000, 0x100 and 0x80 in that order.
    if (officer && officer->StatusWord() == 1 && owner != OfficerValue(L::kPolicy))
        tint = 0;
    else if (statusBits & 0x2000)
        tint = 3;
    else if (statusBits & 0x100)
        tint = 1;
    else if (statusBits & 0x80)
        tint = 2;

    platform::Surface* shadow = StoreSurface200x250;
    bool direct = false;
    platform::DDSURFACEDESC2 desc;
    if (pixels && w > 0 && h > 0 && shadow) {
        // Only odd values of hitFlash flash.
        const bool flashing = (hitFlash & 1) != 0 && !IsGone();
        // flashColour 1 takes the second entry; any other value takes the first.
        const uint16_t flash = defaults[kFlashEntries[flashColour == 1 ? 1 : 0]];
        // Every pixel value maps to one colour for the whole frame: the map is made once.
        uint16_t own[256];
        const uint16_t* colours = table;
        // While flashing, every non-zero index shows the flash colour and index 0 stays 0.
        if (flashing) {
            std::fill(std::begin(own), std::end(own), flash);
            own[0] = 0;
            colours = own;
        } else if (!typeOnly) {
            own[0] = 0;
            for (int v = 1; v < 32; ++v)
                own[v] = RampColour(rampBase + v);
            std::copy(table + 32, table + 256, own + 32);
            colours = own;
        }
        // A unit animation's frame is coloured once per colour table and facing, then copied.
        const uint16_t* copy = f.lasting && !f.packed && TheResourceStore
                                   ? TheResourceStore->colouredFrames.Find(pixels, w, h, mirrored, colours)
                                   : nullptr;
        // A direct draw needs a call from Draw, no tint and the full-size view.
        platform::Surface* back = view && tint < 0 && !HalfSizeView() ? GetBackSurface() : nullptr;
        // A frame larger than the shadow would be cut on the shadow route, so the direct route is
        // kept to frames that fit and the two routes agree.
        if (back && !back->isPrimary() && w <= shadow->width() && h <= shadow->height()) {
            const int x = pixelX - view[0] * 40 + frameGeometry[0];
            const int y = pixelY - view[1] * 10 + frameGeometry[1];
            direct = DrawFrameOnto(back, shadow, pixels, colours, copy, w, h, mirrored, x, y);
        }
        // Used when the direct draw was not tried or failed to lock: the frame is decoded at the
        // shadow's top-left corner.
        if (!direct && LockSurface(shadow, desc)) {
            const int cw = std::min(w, shadow->width());
            const int ch = std::min(h, shadow->height());
            for (int row = 0; row < ch; ++row) {
                const uint8_t* in = pixels + static_cast<ptrdiff_t>(row) * w;
                uint16_t* out = Row(desc, row);
                if (copy)
                    std::memcpy(out, copy + static_cast<ptrdiff_t>(row) * w,
                                static_cast<size_t>(cw) * sizeof *out);
                else if (mirrored)
                    for (int col = 0; col < cw; ++col)
                        out[col] = colours[in[w - 1 - col]];
                else
                    for (int col = 0; col < cw; ++col)
                        out[col] = colours[in[col]];
            }
            shadow->Unlock(nullptr);
        }
    }
    // From a start of 1, the counter runs 1, 2, 3, 4, 5 and then 0. The frame flashes on the draws
    // at 1 and 3, so four draws in all before it stops.
    if (hitFlash != 0 && ++hitFlash > 4) hitFlash = 0;

    // Reached only on the shadow route, since the direct route requires tint < 0; TintFrame
    // rewrites the shadow in place.
    if (tint >= 0) TintFrame(tint);

    const int32_t markX = cellX * 40, markY = cellY * 20;
    // Each status bit creates its effect once; a slot that is already filled is kept.
    if ((statusBits & 0x20000) && !attachedEffects[3])
        attachedEffects[3] = new Zu_SkillEffect(3, 2, markX, markY);
    if ((statusBits & 0x1000) && !attachedEffects[4])
        attachedEffects[4] = new Zu_SkillEffect(3, 1, markX, markY);
    if ((statusBits & 0x40) && !attachedEffects[5])
        attachedEffects[5] = new Zu_SkillEffect(3, 3, markX, markY);
    // Set last, so Draw sees whether this call drew the frame itself.
    DirectDrawn = direct;
}

void Troop::TintFrame(int32_t mode) {
    platform::Surface* shadow = StoreSurface200x250;
    platform::DDSURFACEDESC2 desc;
    if (!LockSurface(shadow, desc)) return;
    const bool is555 = PixelFormat == 555;
    // Works on the frame's box at the shadow's top-left, clamped to the shadow's size.
    const int w = std::clamp<int>(frameGeometry[2], 0, shadow->width());
    const int h = std::clamp<int>(frameGeometry[3], 0, shadow->height());
    for (int row = 0; row < h; ++row) {
        uint16_t* p = Row(desc, row);
        for (int col = 0; col < w; ++col) {
            const uint16_t px = p[col];
            // Pixel value 0 is left alone, as it is the background DrawSprite writes for index 0
            // in maps it builds.
            if (px == 0) continue;
            int r, g, b;
            // Each channel is widened to 8 bits.
            if (is555) {
                r = ((px >> 10) & 31) << 3;
                g = ((px >> 5) & 31) << 3;
                b = (px & 31) << 3;
            } else {
                r = ((px >> 11) & 31) << 3;
                g = ((px >> 5) & 63) << 2;
                b = (px & 31) << 3;
            }
            auto grey = [&] {
                // The weights add up to 32768. The floor of 8 repacks to a non-zero pixel, so a
                // greyed pixel never turns into the skipped value 0.
                const int l = std::max((r * 9798 + g * 19235 + b * 3735) / 32768, 8);
                r = g = b = l;
            };
            switch (mode) {
            case 0:
                grey();
                break;
            case 1:
                // Near-black pixels stay as they are. For example, (100, 100, 100) becomes (148,
                // 76, 76).
                if (r + g + b > 11) {
                    r = std::min(r + 48, 255);
                    g = std::max(g - 24, 0);
                    b = std::max(b - 24, 0);
                }
                break;
            case 2:
                if (r + g + b >= 12) {
                    b = std::min(b + 64, 255);
                    r = std::max(r - 32, 0);
                    g = std::max(g - 32, 0);
                }
                break;
            case 3:
                r = std::max(r - 32, 0);
                g = std::max(g - 32, 0);
                b = std::max(b - 32, 0);
                grey();
                break;
            default:
                break;
            }
            // Repacking drops the low bits the widening added.
            p[col] = is555 ? static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3))
                           : static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
        }
    }
    shadow->Unlock(nullptr);
}

void Troop::DrawStatusBars(int32_t viewX, int32_t viewY) {
    const int32_t kind = OfficerKind();
    // Kind 14 gets bars even without a frame.
    if (!frame && kind != 14) return;
    platform::Surface* bars = TheResourceStore ? TheResourceStore->barSurface : nullptr;
    platform::DDSURFACEDESC2 desc;
    if (!LockSurface(bars, desc)) return;
    const int32_t hp = OfficerValue(L::kHp);
    const int32_t maxHp = OfficerValue(L::kMaxHp);
    const int nameShift = 7 * NameLength(*this) / 2;
    // The leader layout uses rows 0 to 7 of the bar surface, so it needs at least 8 rows.
    const bool leaderBars = kind == 1 && bars->height() >= 8;
    if (leaderBars) {
        // Percent is 0 when max hp is 0.
        const int32_t p = maxHp == 0 ? 0 : static_cast<int32_t>(static_cast<int64_t>(hp) * 100 / maxHp);
        const int len = BarLength(hp, maxHp, 40);
        FillBarRow(Row(desc, 0), len, StrengthColour(p));
        FillBarRow(Row(desc, 1), len, StrengthColour(p));
        const int skillLen = BarLength(OfficerValue(L::kMp), OfficerValue(L::kMaxMp), 40);
        FillBarRow(Row(desc, 3), skillLen, 0x001F);
        FillBarRow(Row(desc, 4), skillLen, 0x001F);
        // Followers show as 3-pixel marks every 5 pixels; i * 5 + 3 <= 40 limits this to 8 marks.
        const int n = followers ? followers->GetCount() : 0;
        for (int r = 6; r <= 7; ++r) {
            uint16_t* row = Row(desc, r);
            // A zero-length fill clears the whole row before the marks are drawn.
            FillBarRow(row, 0, 0);
            for (int i = 0; i < n && i * 5 + 3 <= 40; ++i)
                FillPixels16(row + i * 5, 0x07E0, 3);
        }
    } else {
        // Here a max hp of 0 counts as 100 percent. The length uses a fixed 250-hp scale up to 32
        // pixels, so hp 125 gives 16.
        const int32_t p = maxHp == 0 ? 100 : static_cast<int32_t>(static_cast<int64_t>(hp) * 100 / maxHp);
        const int len = hp >= 250 ? 32 : static_cast<int>(hp * 32 / 250);
        FillBarRow(Row(desc, 0), len, StrengthColour(p));
        FillBarRow(Row(desc, 1), len, StrengthColour(p));
    }
    bars->Unlock(nullptr);
    // Only the rows filled above are blitted: 8 rows for leaders, 2 rows otherwise.
    if (leaderBars)
        BlitClipped(bars, pixelX - viewX * 40 + 100 - nameShift, pixelY - viewY * 10 + 102, 40, 8);
    else
        BlitClipped(bars, pixelX - viewX * 40 - nameShift + 108,
                    pixelY - viewY * 10 + (kind == 14 ? 16 : 184), 40, 2);
}

namespace {
platform::HFONT LabelFont() {
    const platform::LOGFONTA lf = Big5FontSpec(-12, "\xB2\xD3\xA9\xFA\xC5\xE9"); // "細明體"
    return platform::CreateFontIndirectA(&lf);
}
} // namespace

void Troop::DrawNameLabel(int32_t viewX, int32_t viewY) {
    const int32_t kind = OfficerKind();
    if (!frame && kind != 14) return;
    if (!TheScreenSettings || !TheScreenSettings->nameLabelsOn) return;
    const bool current = TheGameController && TheGameController->currentTroop == this;
    // Only leaders (kind 1) and the current troop get a label.
    if (kind != 1 && !current) return;
    platform::Surface* label = TheResourceStore ? TheResourceStore->barLabelSurface : nullptr;
    if (!label) return;
    const int nameShift = 7 * NameLength(*this) / 2;
    const int x = kind == 1 ? pixelX - viewX * 40 + 100 - nameShift : pixelX - viewX * 40 - nameShift + 108;
    // The label height depends on kind: 118 for kind 2, 0 for kind 14 and 88 for any other kind.
    const int y = pixelY - viewY * 10 + (kind == 2 ? 118 : kind == 14 ? 0 : 88);
    // A box wholly off screen draws nothing.
    if (x >= kScreenW || y >= kScreenH || x + 300 <= 0 || y + 18 <= 0) return;

    // The 300x18 label is cleared each call, since it is shared.
    ClearSurface16(label, 300, 18);
    char name[L::kNameBytes + 1];
    NameBytes(*this, name);
    platform::HDC dc = nullptr;
    // Past the text the label holds only the clear colour: the outline and the blit stop there.
    int width = 300;
    if (platform::SUCCEEDED(label->GetDC(&dc))) {
        platform::HFONT& font = TheResourceStore->barLabelFont;
        // The font is created once and cached in the resource store.
        if (!font) font = LabelFont();
        platform::SelectObject(dc, font);
        platform::SetBkMode(dc, platform::TRANSPARENT);
        // The current troop is written in red, others in white.
        platform::SetTextColor(dc, current ? platform::RGB(255, 0, 0) : platform::RGB(255, 255, 255));
        const int length = static_cast<int>(std::strlen(name));
        platform::TextOutA(dc, 0, 0, name, length);
        if (platform::SIZE extent; platform::GetTextExtentPoint32A(dc, name, length, &extent))
            width = std::clamp(extent.cx + 2, 0, 300);
        // The stock font is selected back before the DC is released, so the cached font is not
        // left selected.
        platform::SelectObject(dc, platform::GetStockObject(platform::SYSTEM_FONT));
        label->ReleaseDC(dc);
    }
    // The outline follows the text's own pixels in either display layout.
    const bool is555 = PixelFormat == 555;
    // The same red or white as packed in 555 or 565, matching the pixels TextOutA wrote.
    const uint16_t textPixel = current ? (is555 ? 0x7C00 : 0xF800) : (is555 ? 0x7FFF : 0xFFFF);
    OutlineColourPixels(label, textPixel, 0x0800, 18, width);
    BlitClipped(label, x, y, width, 18);
}

void Troop::DrawAttachedEffects() {
    // Positions come from frameGeometry, which DrawSprite sets.
    if (!frame) return;
    auto run = [](Zu_SkillEffect* e, int32_t x, int32_t y) {
        e->x = x;
        e->y = y;
        e->Advance();
        e->UpdateAndDraw();
    };
    // Slot 0 is placed by the frame's centre and is never freed here.
    if (Zu_SkillEffect* e = attachedEffects[0])
        run(e, pixelX + frameGeometry[0] - 71 + frameGeometry[2] / 2,
            pixelY + frameGeometry[1] - 105 + frameGeometry[3] / 2);
    if (Zu_SkillEffect* e = attachedEffects[1]) {
        run(e, pixelX + 64, pixelY + 52);
        // Slots 1 and 2 are deleted and cleared once their state reaches 2.
        if (e->state == 2) {
            delete e;
            attachedEffects[1] = nullptr;
        }
    }
    if (Zu_SkillEffect* e = attachedEffects[2]) {
        if (e->id == 10)
            run(e, pixelX + 14, pixelY - 50);
        else
            run(e, pixelX + 82, pixelY + 70);
        if (e->state == 2) {
            delete e;
            attachedEffects[2] = nullptr;
        }
    }
    // Slots 3 and 4 stack upward, and only on a troop without a leader. Slot 5 goes above whatever
    // is below it. For example, if slot 3 has frameHeight 20, then height is 80 and slot 4 sits at
    // pixelY + 100 minus its own height.
    int32_t height = 60;
    if (Zu_SkillEffect* e = attachedEffects[3]; e && !leader) {
        run(e, pixelX + 66, pixelY + 120 - e->frameHeight);
        height = e->frameHeight + 60;
    }
    if (Zu_SkillEffect* e = attachedEffects[4]; e && !leader) {
        run(e, pixelX + 65, pixelY + 180 - height - e->frameHeight);
        height += e->frameHeight;
    }
    if (Zu_SkillEffect* e = attachedEffects[5]) run(e, pixelX + 88, pixelY + 180 - height - e->frameHeight);
}
