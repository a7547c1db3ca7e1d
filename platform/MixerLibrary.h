#pragma once

#include <SDL_mixer.h>

// SDL_mixer, opened on a thread of its own as the program starts rather than by the loader before
// main: with the decoders it brings, some twenty libraries, it was a third of the program's time
// before main. The first use waits for it.
namespace platform {

// The library as the headers the build used name it.
inline constexpr const char* kMixerLibraryName = "libSDL2_mixer-2.0.so.0";

// Exactly the functions the sound and music code calls.
#define KARDOL_MIXER_FUNCTIONS(X)                                                                            \
    X(Mix_AllocateChannels)                                                                                  \
    X(Mix_CloseAudio)                                                                                        \
    X(Mix_FreeMusic)                                                                                         \
    X(Mix_GetChunk)                                                                                          \
    X(Mix_HaltChannel)                                                                                       \
    X(Mix_HaltMusic)                                                                                         \
    X(Mix_Init)                                                                                              \
    X(Mix_LoadMUS)                                                                                           \
    X(Mix_MusicDuration)                                                                                     \
    X(Mix_OpenAudio)                                                                                         \
    X(Mix_PlayChannel)                                                                                       \
    X(Mix_PlayMusic)                                                                                         \
    X(Mix_Playing)                                                                                           \
    X(Mix_PlayingMusic)                                                                                      \
    X(Mix_QuerySpec)                                                                                         \
    X(Mix_Quit)                                                                                              \
    X(Mix_Volume)                                                                                            \
    X(Mix_VolumeMusic)

struct MixerFunctions {
#define KARDOL_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    KARDOL_MIXER_FUNCTIONS(KARDOL_MIXER_POINTER)
#undef KARDOL_MIXER_POINTER
};

// Starts opening the library on a thread of its own; later calls do nothing.
void StartLoadingMixer();

// Whether the library is open, waiting for the thread (starting it if need be). Without it the
// game is silent: the sound device is never opened.
bool MixerLoaded();

// The library's functions (waiting as MixerLoaded does); called only once MixerLoaded() said yes,
// which opening the device checks, and every call below an open device relies on.
const MixerFunctions& Mixer();

} // namespace platform
