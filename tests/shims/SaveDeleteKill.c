// Preloaded by the kill tests into a run of the game: the run is killed just before its n-th delete
// of a file in a save folder (SAVE_SHIM_KILL_AT_DELETE=n), as a power cut there would stop it. The
// game itself holds no such switch.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

static int deletes;

static int UnderSave(const char* path) {
    return strncmp(path, "Save/", 5) == 0 || strstr(path, "/Save/") != NULL;
}

int unlink(const char* path) {
    static int (*real)(const char*);
    if (!real) real = (int (*)(const char*))dlsym(RTLD_NEXT, "unlink");
    const char* at = getenv("SAVE_SHIM_KILL_AT_DELETE");
    if (at && UnderSave(path) && ++deletes == atoi(at)) raise(SIGKILL);
    return real(path);
}
