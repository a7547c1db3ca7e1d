#pragma once

#include <SDL_mixer.h>

#include <string>

// SDL2_mixer, opened with the sound device rather than at program start: for its MIDI, tracker and
// codec support it brings some twenty shared libraries, whose loading before main would hold back
// the first picture.
namespace platform {

// The major version the headers were built for.
inline constexpr const char* kMixerLibraryName = "libSDL2_mixer-2.0.so.0";

// Exactly the functions the sound buffers, the music stream and the device call.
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
    X(Mix_OpenAudioDevice)                                                                                   \
    X(Mix_PlayChannel)                                                                                       \
    X(Mix_PlayMusic)                                                                                         \
    X(Mix_Playing)                                                                                           \
    X(Mix_PlayingMusic)                                                                                      \
    X(Mix_Quit)                                                                                              \
    X(Mix_Volume)                                                                                            \
    X(Mix_VolumeMusic)

// One pointer per function, typed from its declaration in the header.
struct MixerFunctions {
#define KARDOL_MIXER_POINTER(name) decltype(&::name) name = nullptr;
    KARDOL_MIXER_FUNCTIONS(KARDOL_MIXER_POINTER)
#undef KARDOL_MIXER_POINTER
};

struct MixerLibraryLoad {
    MixerFunctions mix;
    // The library opened and every function found.
    bool loaded = false;
    // Why not: the library and the loader's own words.
    std::string error;
};

// Opens the library by this name and resolves the table from it; it stays loaded for the rest of
// the run, whatever the outcome.
MixerLibraryLoad LoadMixerLibrary(const char* name = kMixerLibraryName);

// The program's own load, made once on first use, from any thread.
const MixerLibraryLoad& SharedMixerLibrary();

} // namespace platform
