/*
 * Runs the game's movie clips: a pool of kSlots skill-effect clips and kOverlays lead-in overlay
 * clips, all Zu_AviFile, plus PlayAviModal's blocking playback on slot 0. PlaySkillClip picks a
 * slot for a skill, opens and starts its movie, and records per-slot arrays: use count, start
 * stamp, state bits, mode byte, owning skill key and start position. A stamp of 0 means the slot
 * is not in use. RenderClip or RenderAll must be called each frame; they draw the current frames,
 * mark a clip ended when it stops, and hand an overlay's finished lead-in over to its slot's own
 * clip.
 */
#include "engine/AviClipManager.h"

#include "engine/AviSystem.h"
#include "engine/DisplayDevice.h"
#include "engine/GameController.h"
#include "engine/ModalLoopState.h"
#include "engine/PixelFormat.h"
#include "platform/DirectDraw.h"
#include "platform/Messages.h"
#include "platform/Time.h"
#include "records/RecordTables.h"
#include "records/SkillRecord.h"
#include "world/MapView.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

using namespace platform;

// This is the single manager; its destructor closes every clip.
AviClipManager TheAviClipManager;

namespace {

// Each row describes one overlay movie: its two file names, the mode words passed to Open, and its
// anchor point.
struct OverlayRow {
    const char* colour;
    uint32_t colourMode;
    const char* companion;
    uint32_t companionMode;
    uint16_t anchorX, anchorY;
};

// The table is indexed by the overlay numbers that PlaySkillClip and RenderClip accept.
const OverlayRow kOverlayTable[AviClipManager::kOverlays] = {
    {"skill\\skill22.avi", 0, "skill\\skill22a.avi", 0, 134, 117},
    {"skill\\skill23.avi", 0, "skill\\skill23a.avi", 0, 134, 148},
    {"skill\\skill24.avi", 0, "skill\\skill24a.avi", 0, 104, 150},
    {"skill\\skill25.avi", 0, "skill\\skill25a.avi", 0, 124, 169},
    {"skill\\skill26.avi", 0, "skill\\skill26a.avi", 0, 114, 132},
};

// The palette flags and the clipper of the unused movie set-up.
struct PaletteEntry {
    uint8_t red = 0, green = 0, blue = 0, flags = 0;
};
constexpr uint8_t PC_NOCOLLAPSE = 4;
// A modal movie's pass when the game's clock follows the frames: one frame of the game timer.
constexpr uint32_t kModalFrameMs = 33;
PaletteEntry MoviePalette[256];
// The clipper is created at most once and kept for the rest of the run.
Clipper* MovieClipper = nullptr;

bool ValidSlot(int32_t slot) {
    return slot >= 0 && slot < AviClipManager::kSlots;
}
bool ValidOverlay(int32_t overlay) {
    return overlay >= 0 && overlay < AviClipManager::kOverlays;
}

// Both offsets are zero when there is no controller or game screen.
void ViewOffset(int32_t& x, int32_t& y) {
    x = y = 0;
    if (TheGameController && TheGameController->gameScreen) {
        x = TheGameController->gameScreen->viewX;
        y = TheGameController->gameScreen->viewY;
    }
}

} // namespace

// -1 marks a slot owned by no skill, and an overlay attached to no slot.
AviClipManager::AviClipManager() {
    for (int32_t& key : ownerKey)
        key = -1;
    for (int32_t& a : attached)
        a = -1;
}

AviClipManager::~AviClipManager() {
    CloseAll();
}

int32_t AviClipManager::VolumeForLevel(int32_t level) {
    // Levels 1..8 map linearly to -1800..-400 (level 5 gives -1000); below 1 gives -10000 and
    // above 8 gives 0.
    if (level < 1) return -10000;
    if (level > 8) return 0;
    return -2000 + 200 * level;
}

bool AviClipManager::Plays(Zu_AviFile& clip, int32_t* percent) {
    int32_t p = 0;
    bool playing = clip.GetProgress(&p) != 0;
    // A clip that is not playing reports 0 percent.
    if (percent) *percent = playing ? p : 0;
    return playing;
}

void AviClipManager::MarkTenPercent(int32_t slot) {
    // kTenPercent is set, together with kNotInUse, only the first time; later calls change
    // nothing.
    if (!(state[slot] & kTenPercent)) state[slot] |= kTenPercent | kNotInUse;
}

void AviClipManager::OpenOverlays() {
    for (int i = 0; i < kOverlays; ++i) {
        const OverlayRow& row = kOverlayTable[i];
        // Overlays open at 0,0 with the table's anchors; Play gives each its position.
        overlays[i].Open(0, 0, row.colour, row.companion, &TheAviSystem, row.colourMode, row.companionMode,
                         row.anchorX, row.anchorY);
        overlays[i].SetVolume(volume);
        attached[i] = -1;
    }
}

void AviClipManager::SetVolume(int32_t level) {
    volume = VolumeForLevel(level);
    for (Zu_AviFile& o : overlays)
        o.SetVolume(volume);
    // Unopened clips are skipped; PlaySkillClip gives each clip the current volume when it opens
    // it.
    for (Zu_AviFile& c : clips)
        if (c.HasColourStream()) c.SetVolume(volume);
}

int AviClipManager::ChooseEvictee() const {
    // The least used, least recently started slot other than the last one given out; a slot whose
    // effect still runs is not spared.
    int best = kSlots - 1 == lastSlot ? kSlots - 2 : kSlots - 1;
    for (int s = kSlots - 1; s >= 0; --s)
        if (s != lastSlot && useCount[s] <= useCount[best] && stamp[s] < stamp[best]) best = s;
    return best;
}

namespace {
// A skill's movie files, named on the stack: a launch asks the heap for nothing.
struct SkillClipNames {
    char colour[SkillLayout::kPictureBytes + 16];
    char companion[SkillLayout::kPictureBytes + 16];
    explicit SkillClipNames(const uint8_t* record) {
        const char* clip = reinterpret_cast<const char*>(record + SkillLayout::kPicture);
        // strnlen bounds the name to its field, which need not hold a terminator.
        const int n = int(strnlen(clip, SkillLayout::kPictureBytes));
        std::snprintf(colour, sizeof colour, "skill\\%.*s.avi", n, clip);
        std::snprintf(companion, sizeof companion, "skill\\%.*sa.avi", n, clip);
    }
};
} // namespace

void AviClipManager::PrepareSkillClip(int32_t skillId, int copies) {
    // Skill ids, negative ones included, are folded into 0..149; for example, -1 gives 149.
    int32_t key = skillId % 150;
    if (key < 0) key += 150;
    const uint8_t* record = SkillTable[key];
    // Nothing is prepared when movies are off (bit 0 of options), when the skill has no record, or
    // when its files were already found missing; a failed Prepare is remembered until CloseAll.
    if (!(options & 1) || !record || movieMissing[key]) return;
    const SkillClipNames names(record);
    movieMissing[key] = !Zu_AviFile::Prepare(names.colour, names.companion, &TheAviSystem, 0, 0, copies);
}

int AviClipManager::PlaySkillClip(int32_t x, int32_t y, int32_t skillId, uint8_t modeByte, int32_t overlay) {
    if (!ValidOverlay(overlay)) overlay = -1; // a number out of range counts as none
    int32_t key = skillId % 150;
    if (key < 0) key += 150;

    int slot = -1;
    bool reused = false;
    // The first choice is an open clip of the same skill whose slot has ended (stamp 0), then a
    // slot with no open clip; only after both comes an eviction.
    for (int s = 0; s < kSlots && slot < 0; ++s)
        if (clips[s].HasColourStream() && stamp[s] == 0 && ownerKey[s] == key) {
            slot = s;
            reused = true;
        }
    for (int s = 0; s < kSlots && slot < 0; ++s)
        if (!clips[s].HasColourStream()) slot = s;
    if (slot < 0) {
        slot = ChooseEvictee();
        // An evicted slot that already holds this skill keeps its open clip.
        if (ownerKey[slot] != key) clips[slot].Close();
    }

    mode[slot] = modeByte;
    if (reused) {
        // A reused slot gains a use, capped at kMaxUseCount, and a fresh stamp; with an overlay or
        // kShowNoMovie it is not played here.
        if (useCount[slot] < kMaxUseCount) ++useCount[slot];
        stamp[slot] = useCounter;
        if (overlay == -1 && !(modeByte & kShowNoMovie)) clips[slot].Play(x, y);
    } else {
        const uint8_t* record = SkillTable[key];
        // Without a record the slot is handed out as with movies off: it never plays.
        if (!(modeByte & kShowNoMovie) && record) {
            // The anchors are the low halves of the centre fields.
            const auto anchorX = static_cast<uint16_t>(record[SkillLayout::kCentreX] |
                                                       (record[SkillLayout::kCentreX + 1] << 8));
            const auto anchorY = static_cast<uint16_t>(record[SkillLayout::kCentreY] |
                                                       (record[SkillLayout::kCentreY + 1] << 8));
            if ((options & 1) && !movieMissing[key]) {
                SkillClipNames names(record);
                clips[slot].Open(x, y, names.colour, names.companion, &TheAviSystem, 0, 0, anchorX, anchorY);
                clips[slot].SetVolume(volume);
                // A clip that did not open marks the skill missing, so later launches skip opening
                // it until CloseAll.
                movieMissing[key] = !clips[slot].HasColourStream();
            }
            if (overlay == -1) clips[slot].Play(x, y);
        }
        useCount[slot] = 1;
        stamp[slot] = useCounter;
        lastSlot = slot;
        ownerKey[slot] = key;
    }

    // On reaching kCounterWrap, the counter restarts at 1 and in-use stamps are renumbered in slot
    // order, so they stay non-zero: stamps {0, 40000, 39990} become {0, 1, 2}, and the counter
    // becomes 3.
    if (++useCounter >= kCounterWrap) {
        useCounter = 1;
        for (int s = 0; s < kSlots; ++s)
            if (stamp[s] != 0) stamp[s] = useCounter++;
    }
    // Every launch resets the state bits, clearing kEnded, kTenPercent and kLeadInOver.
    state[slot] = kStarted;
    // An overlay already attached to another slot is first detached, which starts that slot's own
    // clip.
    if (overlay != -1 && !(modeByte & kShowNoMovie)) {
        DetachOverlay(overlay);
        overlays[overlay].Play(x, y);
        attached[overlay] = slot;
    }
    // The start position is kept for RenderClip, which starts a non-following clip there after its
    // lead-in.
    startX[slot] = x;
    startY[slot] = y;
    return slot;
}

int AviClipManager::RenderInUse(Surface* surface, int32_t slot, int32_t x, int32_t y, bool move,
                                int32_t viewX, int32_t viewY) {
    // Returns 0 when the slot has ended and 2 after drawing a frame; a no-movie slot ends on its
    // first render.
    if (mode[slot] & kShowNoMovie) {
        MarkTenPercent(slot);
        state[slot] |= kEnded;
        stamp[slot] = 0;
        return 0;
    }
    if (!Plays(clips[slot])) {
        MarkTenPercent(slot);
        clips[slot].Stop();
        state[slot] |= kEnded;
        stamp[slot] = 0;
        return 0;
    }
    // Only RenderClip passes move; RenderAll draws each clip at its current position.
    if (move && (mode[slot] & kFollowPosition)) clips[slot].SetPosition(x, y);
    clips[slot].DrawFrame(viewX, viewY, surface, PixelFormat);
    int32_t percent = 0;
    // Progress is checked after drawing, so kTenPercent is set on the frame that passes 10
    // percent.
    if (Plays(clips[slot], &percent) && percent >= 10) MarkTenPercent(slot);
    return 2;
}

int AviClipManager::RenderClip(Surface* surface, int32_t x, int32_t y, int32_t slot, int32_t overlay) {
    // Returns 0 for a bad slot or overlay number; -1 means no overlay.
    if (!ValidSlot(slot) || (overlay != -1 && !ValidOverlay(overlay))) return 0;
    int32_t viewX, viewY;
    ViewOffset(viewX, viewY);
    // Until the lead-in is over, the overlay plays in front, and 1 is returned while it draws.
    // Once the overlay has stopped while still attached to this slot, the slot's own clip starts
    // at the current or the original position, per kFollowPosition, and that pass returns 0.
    if (overlay != -1 && !(state[slot] & kLeadInOver)) {
        if (Plays(overlays[overlay])) {
            overlays[overlay].SetPosition(x, y);
            overlays[overlay].DrawFrame(viewX, viewY, surface, PixelFormat);
            return 1;
        }
        // An overlay that has since been attached to another slot falls through to this slot's own
        // rendering.
        if (attached[overlay] == slot) {
            if (!(mode[slot] & kShowNoMovie) && clips[slot].HasColourStream()) {
                if (mode[slot] & kFollowPosition)
                    clips[slot].Play(x, y);
                else
                    clips[slot].Play(startX[slot], startY[slot]);
            }
            overlays[overlay].Stop();
            attached[overlay] = -1;
            state[slot] |= kLeadInOver;
            return 0;
        }
    }
    // 3 means the slot is not in use.
    if (stamp[slot] == 0) return 3;
    return RenderInUse(surface, slot, x, y, true, viewX, viewY);
}

int AviClipManager::RenderAll(Surface* surface) {
    // The per-slot results are dropped, and no view offset is applied.
    for (int s = 0; s < kSlots; ++s)
        if (stamp[s] != 0) RenderInUse(surface, s, 0, 0, false, 0, 0);
    return 1;
}

uint32_t AviClipManager::GetClipState(int32_t slot) {
    if (!ValidSlot(slot)) return 0;
    // kNotInUse is added whenever the slot's stamp is 0.
    return state[slot] | (stamp[slot] == 0 ? kNotInUse : 0);
}

int AviClipManager::PollClip(int32_t slot) {
    if (!ValidSlot(slot)) return 0;
    if (Plays(clips[slot])) return 1;
    // The slot ends either way; only a slot with a movie is stopped.
    if (!(mode[slot] & kShowNoMovie)) clips[slot].Stop();
    state[slot] |= kEnded;
    stamp[slot] = 0;
    return 0;
}

void AviClipManager::StopClip(int32_t slot) {
    if (!ValidSlot(slot)) return;
    clips[slot].Stop();
    state[slot] |= kEnded;
    stamp[slot] = 0;
}

void AviClipManager::PlayClipAt(int32_t x, int32_t y, int32_t slot) {
    if (!ValidSlot(slot)) return;
    clips[slot].Play(x, y);
    clips[slot].SetVolume(volume);
}

int AviClipManager::OpenModalClip(int32_t x, int32_t y, const char* colourFile, const char* companionFile,
                                  uint32_t formatMode, uint8_t modeByte, uint32_t zoom) {
    // The low four bits of zoom go to bits 12..15 above formatMode: zoom 2 with formatMode 1 gives
    // 0x2001, which is used for both streams.
    uint32_t modeWord = ((zoom & 15) << 12) | formatMode;
    // Slot 0 is taken over, whatever skill clip it held.
    clips[0].Close();
    clips[0].Open(x, y, colourFile, companionFile, &TheAviSystem, modeWord, modeWord, 0, 0);
    clips[0].SetVolume(volume);
    useCount[0] = 1;
    stamp[0] = useCounter;
    lastSlot = 0;
    mode[0] = modeByte;
    state[0] = kStarted;
    ownerKey[0] = 0;
    return 0;
}

void AviClipManager::DetachOverlay(int32_t overlay) {
    if (!ValidOverlay(overlay) || attached[overlay] == -1) return;
    int32_t slot = attached[overlay];
    if (!(mode[slot] & kShowNoMovie) && clips[slot].HasColourStream())
        clips[slot].Play(overlays[overlay].positionX, overlays[overlay].positionY);
    state[slot] |= kLeadInOver;
    attached[overlay] = -1;
}

void AviClipManager::CloseAll() {
    // Skills marked missing are tried again after this.
    std::fill(std::begin(movieMissing), std::end(movieMissing), false);
    for (Zu_AviFile& c : clips)
        if (c.HasColourStream()) c.Close();
    for (Zu_AviFile& o : overlays)
        if (o.HasColourStream()) o.Close();
    Zu_AviFile::ReleaseKeptStreams();
    // A game started again in this process hands out its slots as the first one did, so a seed
    // meets the same world in both.
    std::fill(std::begin(ownerKey), std::end(ownerKey), -1);
    std::fill(std::begin(stamp), std::end(stamp), 0u);
    std::fill(std::begin(useCount), std::end(useCount), 0u);
    std::fill(std::begin(state), std::end(state), 0u);
    std::fill(std::begin(mode), std::end(mode), uint8_t(0));
    std::fill(std::begin(attached), std::end(attached), -1);
    lastSlot = 0;
    useCounter = 1;
}

bool AviClipManager::HasNewFrame(int32_t slot) {
    return ValidSlot(slot) && clips[slot].HasNewFrame();
}

int AviClipManager::SetupMoviePalette(bool windowMode) {
    // Every entry gets PC_NOCOLLAPSE; the colours stay 0.
    for (PaletteEntry& e : MoviePalette)
        e.flags = PC_NOCOLLAPSE;
    // The clipper is made only in window mode, only once, and only when both a device and a back
    // surface exist; 1 is returned either way.
    if (windowMode && GetDirectDraw() && GetBackSurface() && !MovieClipper &&
        GetDirectDraw()->CreateClipper(0, &MovieClipper, nullptr) == DD_OK)
        GetBackSurface()->SetClipper(MovieClipper);
    return 1;
}

bool PlayAviModal(int32_t x, int32_t y, const char* colourFile, const char* companionFile,
                  uint32_t formatMode, uint32_t zoom) {
    Surface* back = GetBackSurface();
    // Without a back surface or a snapshot, nothing plays and false is returned.
    Surface* snapshot = back ? CreateOffscreenSurface(GetDisplayWidth(), GetDisplayHeight()) : nullptr;
    if (!snapshot) return false;
    // ModalLoopState 1 marks the loop as running, and raising it to 2 or more ends the loop. The
    // controller's mode is set to 2 and restored afterwards.
    ModalLoopState = 1;
    int32_t savedMode = TheGameController ? TheGameController->mode : 0;
    if (TheGameController) TheGameController->mode = 2;

    // The copy rectangle is the smaller of the two surfaces in each direction.
    RECT whole{0, 0, std::min(back->width(), snapshot->width()),
               std::min(back->height(), snapshot->height())};
    // Plain copies both ways: a colour-keyed copy would never restore black pixels, and the blended
    // movie would leave trails over them.
    if (companionFile) snapshot->BltFast(0, 0, back, &whole, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
    TheAviClipManager.OpenModalClip(x, y, colourFile, companionFile, formatMode, 0, zoom);
    TheAviClipManager.PlayClipAt(x, y, 0);

    bool quit = false;
    WPARAM quitCode = 0;
    for (;;) {
        // Each pass restores the saved background before the movie's frame is drawn over it.
        if (companionFile) back->BltFast(0, 0, snapshot, &whole, DDBLTFAST_NOCOLORKEY | DDBLTFAST_WAIT);
        TheAviClipManager.RenderAll(back);
        PresentFrame();
        // RenderAll's pass sets kEnded once the clip stops.
        if (TheAviClipManager.GetClipState(0) & AviClipManager::kEnded) break;
        MSG msg;
        if (PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            // The message was only peeked; GetMessage removes it and returns 0 for WM_QUIT.
            if (GetMessage(&msg, nullptr, 0, 0) == 0) {
                quit = true;
                quitCode = msg.wParam;
                break;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            if (ModalLoopState >= 2) break;
        } else {
            if (ModalLoopState >= 2) break;
            // Where the game's clock follows the frames, each idle pass is one frame of it: the
            // movie ends after the same passes in every run, however long they take.
            if (!platform::AdvanceManualClock(kModalFrameMs))
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }

    TheAviClipManager.clips[0].Stop();
    TheAviClipManager.clips[0].Close();
    ModalLoopState = 0;
    if (TheGameController) TheGameController->mode = savedMode;
    snapshot->Release();
    // The quit request ended the movie; the main loop still has to see it.
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
    return true;
}
