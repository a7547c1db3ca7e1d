/*
 * Every call here works on one process-wide PresentState under its mutex, which holds the chosen
 * backend, the client area, the overrides and the last frame. PresentSurface does its bookkeeping
 * under the lock: it picks the backend, copies the frame only when something may read it, counts
 * frames, writes per-frame BMPs and times dumps. It then presents, reports, notifies and dumps
 * outside the lock. A thread-local depth raised by StripPresents keeps loading-screen strips out
 * of the frame count.
 */
#include "platform/Present.h"

#include "platform/PresentState.h"

#include "platform/BmpWriter.h"
#include "platform/FreshPages.h"
#include "platform/InputScript.h"
#include "platform/Surface.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

namespace platform {

namespace {

// An unset variable never matches; the comparison is exact and case-sensitive.
bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v && std::strcmp(v, value) == 0;
}

const char* DumpPath() {
    const char* p = std::getenv("KARDOL_DUMP");
    return p && *p ? p : nullptr;
}

// A scripted run with a dump step writes the last frame out when that step comes.
bool ScriptDumps() {
    // Decided on the first call and cached, so script steps added later are not seen.
    static const bool dumps = std::any_of(ProgramInputScript().begin(), ProgramInputScript().end(),
                                          [](const InputStep& step) { return step.kind == InputStep::Dump; });
    return dumps;
}

// Start-up is timed from outside: a line as each of the first so many pictures is on the screen.
uint64_t ReportedFrames() {
    // A missing, non-numeric or non-positive value gives 0, and then no frame is reported.
    static const uint64_t n = [] {
        const char* v = std::getenv("KARDOL_REPORT_FRAMES");
        const long long k = v ? std::atoll(v) : 0;
        return k > 0 ? uint64_t(k) : uint64_t(0);
    }();
    return n;
}

// With KARDOL_DUMP_FRAMES naming a folder, each of as many first pictures is kept there as
// "frameN.bmp", the strips of a stage being read among them: that stretch runs no frame steps, so
// the script's dumps cannot see it.
const char* FrameDumpFolder() {
    static const char* const folder = [] {
        const char* v = std::getenv("KARDOL_DUMP_FRAMES");
        return v && *v ? v : nullptr;
    }();
    return folder;
}

// Kept per thread, so strips drawn on one thread do not hide frames presented by another; nested
// StripPresents stack.
thread_local int stripDepth = 0;

// Registered with atexit; it reads the variable again, so a value that is empty or removed by exit
// writes nothing.
void DumpAtExit() {
    if (const char* path = DumpPath()) DumpLastFrame(path);
}

// The caller must hold s.mutex. SDL is tried unless headless is asked for, and a null result falls
// back to the headless backend; the shown code sets it only once.
Presenter& PresenterLocked(PresentState& s) {
    if (!s.presenter) {
        if (!EnvIs("KARDOL_HEADLESS", "1")) s.presenter = detail::MakeSdlPresenter();
        if (!s.presenter) s.presenter = detail::MakeHeadlessPresenter();
    }
    return *s.presenter;
}

} // namespace

PresentState& ThePresentState() {
    static PresentState state;
    return state;
}

Presenter& GetPresenter() {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    return PresenterLocked(s);
}

void PresentSurface(const Surface& surface) {
    PresentState& s = ThePresentState();
    const int w = surface.width(), h = surface.height();
    bool dumpNow = false;
    uint64_t number = 0;
    const bool strip = stripDepth > 0;
    Presenter* presenter;
    {
        std::lock_guard<std::mutex> g(s.mutex);
        // The pointer is used after the lock is released; this holds because the backend, once
        // set, is not replaced here.
        presenter = &PresenterLocked(s);
        // A copy of every frame costs a frame's worth of fresh memory at start-up and a copy each
        // frame after: only made where it may be read.
        const bool kept = FrameDumpFolder() && s.pictures < ReportedFrames();
        if (s.observer || s.recordFrames || DumpPath() || ScriptDumps() || presenter->IsHeadless() || kept) {
            s.last.width = w;
            s.last.height = h;
            s.last.layout = surface.layout();
            // Rows are copied one at a time because the pitch may carry padding: with width 640
            // and pitch 1296, each row gives 1280 bytes and skips 16, so the kept frame is packed.
            ResizeWithPagesPresent(s.last.pixels, size_t(w) * size_t(h));
            const auto* base = reinterpret_cast<const uint8_t*>(surface.pixels());
            for (int y = 0; y < h; ++y)
                std::memcpy(s.last.pixels.data() + size_t(y) * size_t(w),
                            base + size_t(y) * size_t(surface.pitch()), size_t(w) * 2);
        }
        ++s.pictures;
        // Strips leave number at 0 and do not advance count, while pictures counts both.
        if (!strip) number = ++s.count;
        // Files are numbered by pictures, so the third picture, strip or not, becomes frame3.bmp.
        if (kept)
            WriteBmp16(std::string(FrameDumpFolder()) + "/frame" + std::to_string(s.pictures) + ".bmp",
                       s.last.pixels.data(), w, h, s.last.layout);
        if (DumpPath()) {
            if (!s.exitHook) {
                s.exitHook = true;
                std::atexit(DumpAtExit);
            }
            // Written now and then while running, and once more at exit.
            const auto now = std::chrono::steady_clock::now();
            // lastDump starts at the clock's epoch, so the first frame with a dump path normally
            // dumps; after that there is at most one write each 500 ms.
            if (now - s.lastDump > std::chrono::milliseconds(500)) {
                s.lastDump = now;
                dumpNow = true;
            }
        }
    }
    // Outside the lock, so a slow backend does not hold up the size and layout calls of other
    // threads.
    presenter->Present(surface.pixels(), w, h, surface.pitch(), surface.layout());
    // Frame numbers start at 1, so with KARDOL_REPORT_FRAMES=3 frames 1 to 3 print, and 0 prints
    // none.
    if (!strip && number <= ReportedFrames()) {
        std::fprintf(stderr, "kardol: frame %llu\n", static_cast<unsigned long long>(number));
        std::fflush(stderr);
    }
    if (s.observer) s.observer(s.last);
    // Must come after the lock scope, because DumpLastFrame takes the same non-recursive mutex.
    if (dumpNow) DumpLastFrame(DumpPath());
}

void SetPresentWindow(void* sdlWindow) {
    detail::SetSdlWindow(sdlWindow);
}

void SetClientSize(int width, int height) {
    if (width <= 0 || height <= 0) return;
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    s.clientWidth = width;
    s.clientHeight = height;
}

void GetClientSize(int* width, int* height) {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    if (width) *width = s.clientWidth;
    if (height) *height = s.clientHeight;
}

void SetClientOrigin(int x, int y) {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    s.originX = x;
    s.originY = y;
}

void GetClientOrigin(int* x, int* y) {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    if (x) *x = s.originX;
    if (y) *y = s.originY;
}

StripPresents::StripPresents() {
    ++stripDepth;
}

StripPresents::~StripPresents() {
    --stripDepth;
}

void FlushPendingPresent() {
    GetPresenter().FlushPending();
}

// An override of 0 means none; the environment is read again on each call, after the lock is
// dropped.
int GetPixelLayout() {
    PresentState& s = ThePresentState();
    {
        std::lock_guard<std::mutex> g(s.mutex);
        if (s.layoutOverride) return s.layoutOverride;
    }
    return EnvIs("KARDOL_PIXEL_LAYOUT", "555") ? kLayout555 : kLayout565;
}

int GetPitchPadding() {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    if (s.padOverride >= 0) return s.padOverride;
    if (const char* v = std::getenv("KARDOL_PITCH_PAD")) {
        const int pad = std::atoi(v);
        // Values from 0 to 4096 are taken and rounded down to an even byte count, so 17 gives 16;
        // std::atoi reads text that is not a number as 0.
        if (pad >= 0 && pad <= 4096) return pad & ~1;
    }
    // May create the backend as a side effect of asking which kind is in use.
    return PresenterLocked(s).IsHeadless() ? 16 : 0;
}

PresentedFrame LastPresentedFrame() {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.last;
}

uint64_t PresentCount() {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    return s.count;
}

bool DumpLastFrame(const std::string& path) {
    PresentedFrame f = LastPresentedFrame();
    // Empty while no frame has been kept, since copies are made only on request; nothing is
    // written then.
    if (f.pixels.empty()) return false;
    return WriteBmp16(path, f.pixels.data(), f.width, f.height, f.layout);
}

} // namespace platform
