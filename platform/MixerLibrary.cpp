/*
 * Opens the mixer library and fills one typed pointer for each function in KARDOL_MIXER_FUNCTIONS.
 * A missing function resets the whole table and returns with loaded false and the error text
 * filled in. SharedMixerLibrary keeps the program's single result.
 */
#include "platform/MixerLibrary.h"

#include "platform/SharedLibrary.h"

namespace platform {

MixerLibraryLoad LoadMixerLibrary(const char* name) {
    MixerLibraryLoad result;
    void* library = OpenLocalLibrary(name, result.error);
    if (!library) return result;
    MixerFunctions& m = result.mix;
    // dlsym hands back an object pointer; a function pointer of the declared type is made from it.
#define KARDOL_MIXER_RESOLVE(function)                                                                       \
    m.function =                                                                                             \
        reinterpret_cast<decltype(m.function)>(FindLibraryFunction(library, name, #function, result.error)); \
    if (!m.function) {                                                                                       \
        result.mix = MixerFunctions{};                                                                       \
        return result;                                                                                       \
    }
    // Expands to one resolve-and-check per listed function, in list order; the first failure
    // clears the pointers already found, so callers test loaded rather than single pointers.
    KARDOL_MIXER_FUNCTIONS(KARDOL_MIXER_RESOLVE)
#undef KARDOL_MIXER_RESOLVE
    result.loaded = true;
    return result;
}

const MixerLibraryLoad& SharedMixerLibrary() {
    // A function-local static is built once, even across threads, so every caller shares one load,
    // including a failed one.
    static const MixerLibraryLoad shared = LoadMixerLibrary();
    return shared;
}

} // namespace platform
