/*
 * Test controls over the shared present state. Each takes its mutex and sets one override, the
 * observer or the recording switch. ResetPresenterForTest restores the defaults and drops the
 * presenter.
 */
#include "tests/support/seams/PresentSeams.h"

#include "platform/PresentState.h"
#include "platform/Surface.h"

namespace platform {

void SetPixelLayout(int layout) {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    // Any value other than the two known layouts is stored as 0, the default.
    s.layoutOverride = layout == kLayout555 ? kLayout555 : (layout == kLayout565 ? kLayout565 : 0);
}

void SetPitchPadding(int bytes) {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    // Padding is rounded down to even, so 7 becomes 6. Any negative value is stored as -1, the
    // default.
    s.padOverride = bytes < 0 ? -1 : (bytes & ~1);
}

void SetPresentObserver(std::function<void(const PresentedFrame&)> observer) {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    s.observer = std::move(observer);
}

void RecordPresentedFrames(bool on) {
    PresentState& s = ThePresentState();
    std::lock_guard<std::mutex> g(s.mutex);
    s.recordFrames = on;
}

void ResetPresenterForTest() {
    PresentState& s = ThePresentState();
    // The old presenter is moved out under the lock but destroyed only when the function returns,
    // after the mutex has been released.
    std::unique_ptr<Presenter> old;
    {
        std::lock_guard<std::mutex> g(s.mutex);
        old = std::move(s.presenter);
        s.layoutOverride = 0;
        s.padOverride = -1;
        s.clientWidth = 800;
        s.clientHeight = 600;
        s.originX = 0;
        s.originY = 0;
        s.last = PresentedFrame{};
        s.recordFrames = false;
        s.count = 0;
        s.pictures = 0;
    }
}

} // namespace platform
