#pragma once

#include "platform/Present.h"

#include <functional>

namespace platform {

// Every surface made after this call has the layout (555 or 565; any other value: the default).
void SetPixelLayout(int layout);
// Extra bytes at the end of every surface row made after this call (negative: the default).
void SetPitchPadding(int bytes);
// Called with every frame as it is presented (null: none).
void SetPresentObserver(std::function<void(const PresentedFrame&)> observer);
// Keeps a copy of every frame presented (LastPresentedFrame) even where nothing else would read it.
void RecordPresentedFrames(bool on);
// Drops the backend so that the next GetPresenter() chooses again, and forgets the recorded
// frames, the client area and the layout and padding set above.
void ResetPresenterForTest();

} // namespace platform
