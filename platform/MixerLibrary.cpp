#include "platform/MixerLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

std::string LoaderError() {
    const char* text = dlerror();
    return text ? text : "no reason given";
}

} // namespace

MixerLibraryLoad LoadMixerLibrary(const char* name) {
    MixerLibraryLoad result;
    // Local binding: the functions are reached through the table only, never by name.
    void* handle = dlopen(name, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!handle) {
        result.error = std::string("cannot load ") + name + " (" + LoaderError() + ")";
        return result;
    }
    MixerFunctions& m = result.mix;
    // dlsym hands back an object pointer; a function pointer of the declared type is made from it.
#define KARDOL_MIXER_RESOLVE(function)                                                                       \
    dlerror();                                                                                               \
    m.function = reinterpret_cast<decltype(m.function)>(dlsym(handle, #function));                           \
    if (!m.function) {                                                                                       \
        result.error = std::string(name) + " has no " #function " (" + LoaderError() + ")";                  \
        result.mix = MixerFunctions{};                                                                       \
        return result;                                                                                       \
    }
    KARDOL_MIXER_FUNCTIONS(KARDOL_MIXER_RESOLVE)
#undef KARDOL_MIXER_RESOLVE
    result.loaded = true;
    return result;
}

const MixerLibraryLoad& SharedMixerLibrary() {
    static const MixerLibraryLoad shared = LoadMixerLibrary();
    return shared;
}

} // namespace platform
