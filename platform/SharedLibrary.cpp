/*
 * Loads a shared library with local symbols and looks up its functions, reporting each failure as
 * a message with the loader's reason.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {

std::string LoaderError() {
    const char* text = dlerror();
    return text ? text : "no reason given";
}

} // namespace

void* OpenLocalLibrary(const char* name, std::string& error) {
    void* library = dlopen(name, RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
    if (!library) error = std::string("cannot load ") + name + " (" + LoaderError() + ")";
    return library;
}

void* FindLibraryFunction(void* library, const char* name, const char* function, std::string& error) {
    // Clears any earlier loader error so that the reason reported belongs to this lookup.
    dlerror();
    void* address = dlsym(library, function);
    if (!address) error = std::string(name) + " has no " + function + " (" + LoaderError() + ")";
    return address;
}

} // namespace platform
