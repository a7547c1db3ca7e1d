#include "platform/MixerLibrary.h"

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <future>
#include <mutex>

namespace platform {
namespace {

struct MixerLoad {
    MixerFunctions functions;
    bool loaded = false;
};

// Kept past the program's end: the exit waits for the thread, after statics may be gone.
MixerLoad& TheLoad() {
    static MixerLoad& load = *new MixerLoad;
    return load;
}

std::shared_future<void>& Done() {
    static auto& done = *new std::shared_future<void>;
    return done;
}

void Load() {
    MixerLoad& load = TheLoad();
    // Local binding: the functions are reached through the table only, never by name.
    void* library = dlopen(kMixerLibraryName, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) {
        const char* why = dlerror();
        std::fprintf(stderr, "audio: cannot load %s (%s), the game is silent\n", kMixerLibraryName,
                     why ? why : "no reason given");
        return;
    }
    MixerFunctions& f = load.functions;
    // dlsym hands back an object pointer; a function pointer of the declared type is made from it.
#define KARDOL_MIXER_RESOLVE(name)                                                                           \
    f.name = reinterpret_cast<decltype(f.name)>(dlsym(library, #name));                                      \
    if (!f.name) {                                                                                           \
        std::fprintf(stderr, "audio: %s has no " #name ", the game is silent\n", kMixerLibraryName);         \
        f = MixerFunctions{};                                                                                \
        return;                                                                                              \
    }
    KARDOL_MIXER_FUNCTIONS(KARDOL_MIXER_RESOLVE)
#undef KARDOL_MIXER_RESOLVE
    load.loaded = true;
}

} // namespace

void StartLoadingMixer() {
    static std::once_flag once;
    std::call_once(once, [] {
        Done() = std::async(std::launch::async, Load).share();
        std::atexit([] { Done().wait(); });
    });
}

bool MixerLoaded() {
    StartLoadingMixer();
    Done().wait();
    return TheLoad().loaded;
}

const MixerFunctions& Mixer() {
    // The wait orders this thread's reads after the loading thread's writes.
    MixerLoaded();
    return TheLoad().functions;
}

} // namespace platform
