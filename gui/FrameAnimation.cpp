/*
 * Map objects are kept as a singly linked list of frame records, which AddFrame appends and
 * ReleaseFrames empties into a spare list for reuse. Start sets a frame range and selects its
 * first frame. Tick counts down stepDelay and calls the derived Advance, while Step cycles
 * currentFrame through firstFrame..lastFrame. The selected frame is drawn either by Draw, a
 * colour-keyed blit from frameSurface onto the back surface clipped to the 800x600 screen, or by
 * DrawToBuffer, which writes its palette indices as 16-bit colours into a caller's buffer,
 * unpacking packed frames through the derived class.
 */
#include "gui/FrameAnimation.h"

#include "engine/DisplayDevice.h"
#include "engine/PixelFormat.h"
#include "records/StageEditor.h"

#include <algorithm>

namespace {
bool HalfSizeView() {
    return TheStageEditor && TheStageEditor->halfSizeView;
}
} // namespace

FrameAnimControl::FrameAnimControl() {
    derivedWord1 = 0;
    derivedWord2 = 0;
    frames = nullptr;
    frame = nullptr;
    frameCount = 0;
    currentFrame = 0;
    derivedFlag = 0;
}

FrameAnimControl::~FrameAnimControl() {
    ReleaseFrames();
    // ReleaseFrames first moves the active links to the spare list, so this loop frees every link;
    // the frame records themselves are not deleted.
    while (spareLinks) {
        FrameLink* next = spareLinks->next;
        delete spareLinks;
        spareLinks = next;
    }
    DestroyDerived();
}

void FrameAnimControl::ReleaseFrames() {
    while (frames) {
        FrameLink* next = frames->next;
        // Links go onto the head of the spare list; their order does not matter because AddFrame
        // overwrites a reused link whole.
        frames->next = spareLinks;
        spareLinks = frames;
        frames = next;
    }
}

int FrameAnimControl::AddFrame(FrameRecord* f) {
    FrameLink* link = spareLinks;
    if (link) {
        spareLinks = link->next;
        *link = FrameLink{nullptr, f};
    } else {
        link = new FrameLink{nullptr, f};
    }
    FrameLink** tail = &frames;
    while (*tail)
        tail = &(*tail)->next;
    *tail = link;
    // Every added frame is then handled as unpacked, so its block must hold at least width x
    // height bytes to be drawn.
    if (f) f->packed = 0;
    ++frameCount;
    return 1;
}

int FrameAnimControl::Start(int first, int last) {
    firstFrame = static_cast<uint8_t>(first);
    lastFrame = static_cast<uint8_t>(last);
    // Resetting currentFrame keeps SelectFrame from returning early when first equals the old
    // frame; frames count from 1, so Start(0, ...) selects nothing.
    currentFrame = 0;
    SelectFrame(first, first);
    return 1;
}

void FrameAnimControl::Tick() {
    if (stepDelay == 0) return;
    // With stepDelay 3, Advance runs on every third Tick; a zero delay stops it.
    if (--stepDelayCounter == 0) {
        stepDelayCounter = stepDelay;
        Advance();
    }
}

int FrameAnimControl::SelectFrame(int, int n) {
    // Selecting the current frame succeeds without a walk; a number past the list fails and keeps
    // the old frame.
    if (n == currentFrame) return 1;
    if (n <= 0) return 0;
    FrameLink* link = frames;
    for (int i = 1; link && i < n; ++i)
        link = link->next;
    if (!link) return 0;
    currentFrame = static_cast<uint8_t>(n);
    frame = link->frame;
    return 1;
}

void FrameAnimControl::Step() {
    // With first 2 and last 4 the frames run 2, 3, 4, 2.
    if (currentFrame == lastFrame)
        SelectFrame(currentFrame, firstFrame);
    else
        SelectFrame(currentFrame, currentFrame + 1);
}

bool FrameAnimControl::ComputeDrawBlit(int viewX, int viewY, FrameBlit& out) {
    if (!frame) return false;
    // A view unit is 40 pixels across and 10 down: posX 500, viewX 5 and offsetX -10 give x = 290.
    int x = posX - viewX * 40 + frame->offsetX;
    int y = posY - viewY * 10 + frame->offsetY;
    const int left = posX + frame->offsetX;
    const int top = posY + frame->offsetY;
    // The map-space rectangle is recorded even when clipping then leaves nothing to draw.
    bounds[0] = static_cast<int16_t>(left);
    bounds[1] = static_cast<int16_t>(top);
    bounds[2] = static_cast<int16_t>(left + frame->frameWidth);
    bounds[3] = static_cast<int16_t>(top + frame->frameHeight);
    int w = frame->frameWidth;
    int h = frame->frameHeight;
    int sx = 0, sy = 0;
    // For x = -30 and width 100, drawing starts 30 pixels into the frame with 70 left, at column
    // 0.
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
    // A frame reaching column 800 or row 600 is trimmed to end there.
    if (x + w > 799) w = 800 - x;
    if (y + h > 599) h = 600 - y;
    if (w <= 0 || h <= 0) return false;
    out = FrameBlit{sx, sy, x, y, w, h};
    return true;
}

void FrameAnimControl::Draw(int viewX, int viewY) {
    FrameBlit b;
    if (!ComputeDrawBlit(viewX, viewY, b)) return;
    platform::Surface* back = GetBackSurface();
    if (!back || !frameSurface) return;
    const platform::RECT src{b.srcX, b.srcY, b.srcX + b.width, b.srcY + b.height};
    platform::RECT dst{b.dstX, b.dstY, b.dstX + b.width, b.dstY + b.height};
    if (HalfSizeView())
        dst = platform::RECT{b.dstX / 2, b.dstY / 2, b.dstX / 2 + b.width / 2, b.dstY / 2 + b.height / 2};
    // DDBLT_KEYSRC leaves the surface's source key colour transparent.
    back->Blt(&dst, frameSurface, &src, platform::DDBLT_WAIT | platform::DDBLT_KEYSRC);
}

int FrameAnimControl::DrawToBuffer(int viewX, int viewY, uint16_t* pixels, int pitch) {
    if (!frame || !pixels || frame->frameWidth <= 0 || frame->frameHeight <= 0) return 0;
    const size_t frameBytes = static_cast<size_t>(frame->frameWidth) * frame->frameHeight;
    if (frame->packed != 1 && frame->dataSize < frameBytes) return 0;
    const int left = posX - frame->offsetX;
    const int top = posY - frame->offsetY;
    const int right = left + frame->frameWidth;
    const int bottom = top + frame->frameHeight;
    // The buffer covers an 800 x 560 view whose top-left is the view position in pixels; buffer
    // row 0 is the view's top row.
    const int viewLeft = viewX * 40, viewTop = viewY * 10;
    const int viewRight = viewLeft + 800, viewBottom = viewTop + 560;
    // A frame lying wholly outside the view writes nothing and returns 0.
    if (!(right > viewLeft && left < viewRight && bottom > viewTop && top < viewBottom)) return 0;
    const int x0 = std::max(left, viewLeft), x1 = std::min(right, viewRight);
    const int y0 = std::max(top, viewTop), y1 = std::min(bottom, viewBottom);

    // The unpacked copy stands in for the packed data only during this call; the record gets its
    // own pointer back and the copy is deleted.
    uint8_t* saved = frame->data;
    uint8_t* unpacked = nullptr;
    if (frame->packed == 1) {
        unpacked = UnpackFrame(*frame);
        if (!unpacked) return 0;
        frame->data = unpacked;
    }
    if (frame->data) {
        for (int y = y0; y < y1; ++y) {
            const uint8_t* src = frame->data + static_cast<size_t>(y - top) * frame->frameWidth;
            uint16_t* dst = pixels + static_cast<size_t>(y - viewTop) * pitch;
            for (int x = x0; x < x1; ++x) {
                const uint8_t i = src[x - left];
                // Index 0 is transparent and leaves the buffer pixel as it was.
                if (i) dst[x - viewLeft] = Palette16[i];
            }
        }
    }
    frame->data = saved;
    delete[] unpacked;
    // Once the frame overlaps the view the result is 1, even when a null data pointer meant
    // nothing was written.
    return 1;
}
