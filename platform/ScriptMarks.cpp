#include "platform/ScriptMarks.h"

#include "platform/Present.h"

#include <cstdio>

#include <cstring>

namespace platform {

namespace {

// A handful of names, each a string literal of the game: a fixed table, nothing allocated.
struct Mark {
    const char* name = nullptr;
    int value = -1;
};
Mark marks[16];
void (*dumpHook)(const char*) = nullptr;

Mark* Find(const char* name, bool add) {
    for (Mark& m : marks) {
        if (m.name && std::strcmp(m.name, name) == 0) return &m;
        if (!m.name) {
            if (!add) return nullptr;
            m.name = name;
            return &m;
        }
    }
    return nullptr;
}

} // namespace

void SetScriptMark(const char* name, int value) {
    if (Mark* m = Find(name, true)) m->value = value;
}

int ScriptMark(const char* name) {
    const Mark* m = Find(name, false);
    return m ? m->value : -1;
}

void SetScriptDumpHook(void (*hook)(const char* file)) {
    dumpHook = hook;
}

bool RunScriptDump(const char* file) {
    const bool written = DumpLastFrame(file);
    if (!written) std::fprintf(stderr, "KARDOL_INPUT: the frame dump \"%s\" could not be written\n", file);
    if (dumpHook) dumpHook(file);
    return written;
}

} // namespace platform
