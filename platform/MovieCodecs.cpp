/*
 * Opens the FFmpeg libraries in dependency order, fills the function table from them, and keeps
 * one result for the whole process. LoadMovieCodecs stops at the first library that fails to open
 * or the first function that fails to resolve, leaving loaded false and the reason in error.
 * SharedMovieCodecs runs it once and gives every caller that same result.
 */
#include "platform/MovieCodecs.h"

#include "platform/SharedLibrary.h"

#include <cstdio>

namespace platform {

MovieCodecsLoad LoadMovieCodecs(const MovieLibraryNames& names) {
    MovieCodecsLoad result;
    std::array<void*, kMovieLibraryCount> handles{};
    for (size_t i = 0; i < handles.size(); ++i) {
        handles[i] = OpenLocalLibrary(names[i], result.error);
        // A library that fails to open returns an empty table with the loader's reason; the
        // handles already opened are left open.
        if (!handles[i]) return result;
    }
    MovieCodecs& c = result.codecs;
    // dlsym hands back an object pointer; a function pointer of the declared type is made from it.
#define KARDOL_MOVIE_CODEC_RESOLVE(library, name)                                                            \
    c.name = reinterpret_cast<decltype(c.name)>(                                                             \
        FindLibraryFunction(handles[library], names[library], #name, result.error));                         \
    if (!c.name) {                                                                                           \
        result.codecs = MovieCodecs{};                                                                       \
        return result;                                                                                       \
    }
    // Expands to one resolve per listed function, in list order; the first missing symbol resets
    // the whole table to nulls, so a caller never sees it half filled.
    KARDOL_MOVIE_CODEC_FUNCTIONS(KARDOL_MOVIE_CODEC_RESOLVE)
#undef KARDOL_MOVIE_CODEC_RESOLVE
    result.loaded = true;
    return result;
}

const MovieCodecsLoad& SharedMovieCodecs() {
    // A function-local static is initialised once, even when first calls race, so the libraries
    // load and the failure line prints at most once.
    static const MovieCodecsLoad shared = [] {
        MovieCodecsLoad load = LoadMovieCodecs();
        if (!load.loaded)
            std::fprintf(stderr, "movies: no decoder, movies are skipped: %s\n", load.error.c_str());
        return load;
    }();
    return shared;
}

} // namespace platform
