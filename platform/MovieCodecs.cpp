#include "platform/MovieCodecs.h"

#include <cstdio>
#include <dlfcn.h>

namespace platform {

namespace {

std::string LoaderError() {
    const char* text = dlerror();
    return text ? text : "no reason given";
}

} // namespace

MovieCodecsLoad LoadMovieCodecs(const MovieLibraryNames& names) {
    MovieCodecsLoad result;
    std::array<void*, kMovieLibraryCount> handles{};
    for (size_t i = 0; i < handles.size(); ++i) {
        // Local binding: the functions are reached through the table only, never by name.
        handles[i] = dlopen(names[i], RTLD_LAZY | RTLD_LOCAL | RTLD_NODELETE);
        if (!handles[i]) {
            result.error = std::string("cannot load ") + names[i] + " (" + LoaderError() + ")";
            return result;
        }
    }
    MovieCodecs& c = result.codecs;
    // dlsym hands back an object pointer; a function pointer of the declared type is made from it.
#define KARDOL_MOVIE_CODEC_RESOLVE(library, name)                                                            \
    dlerror();                                                                                               \
    c.name = reinterpret_cast<decltype(c.name)>(dlsym(handles[library], #name));                             \
    if (!c.name) {                                                                                           \
        result.error = std::string(names[library]) + " has no " #name " (" + LoaderError() + ")";            \
        result.codecs = MovieCodecs{};                                                                       \
        return result;                                                                                       \
    }
    KARDOL_MOVIE_CODEC_FUNCTIONS(KARDOL_MOVIE_CODEC_RESOLVE)
#undef KARDOL_MOVIE_CODEC_RESOLVE
    result.loaded = true;
    return result;
}

const MovieCodecsLoad& SharedMovieCodecs() {
    static const MovieCodecsLoad shared = [] {
        MovieCodecsLoad load = LoadMovieCodecs();
        if (!load.loaded)
            std::fprintf(stderr, "movies: no decoder, movies are skipped: %s\n", load.error.c_str());
        return load;
    }();
    return shared;
}

} // namespace platform
