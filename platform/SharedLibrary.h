#pragma once

#include <string>

// Libraries the game opens when it first needs them rather than at start: each is opened for local
// use, its functions reached through a table of the caller's and never by name, and stays loaded
// for the rest of the run.
namespace platform {

// The library's handle, or null with `error` saying "cannot load NAME (the loader's words)".
void* OpenLocalLibrary(const char* name, std::string& error);

// The function's address in an opened library, or null with `error` saying "NAME has no FUNCTION
// (the loader's words)".
void* FindLibraryFunction(void* library, const char* name, const char* function, std::string& error);

} // namespace platform
