#include "platform/ScriptMarks.h"

#include "platform/Present.h"

#include <atomic>
#include <cstdio>

#include <cstring>

namespace platform {

namespace {

// A handful of names, each a string literal of the game: a fixed table, nothing allocated. Set on
// the main thread; a test's helper thread may read them while it waits to give its input.
struct Mark {
    std::atomic<const char*> name{nullptr};
    std::atomic<int> value{-1};
};
Mark marks[32];
void (*dumpHook)(const char*) = nullptr;
bool (*pointHook)(const char*, int&, int&) = nullptr;

Mark* Find(const char* name, bool add) {
    for (Mark& m : marks) {
        const char* held = m.name.load();
        if (held && std::strcmp(held, name) == 0) return &m;
        if (!held) {
            if (!add) return nullptr;
            m.name.store(name);
            return &m;
        }
    }
    return nullptr;
}

} // namespace

void SetScriptMark(const char* name, int value) {
    if (Mark* m = Find(name, true)) m->value.store(value);
}

int ScriptMark(const char* name) {
    const Mark* m = Find(name, false);
    return m ? m->value.load() : -1;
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

void RunScriptCensus(const char* file) {
    if (dumpHook) dumpHook(file);
}

void SetScriptPointHook(bool (*hook)(const char* name, int& x, int& y)) {
    pointHook = hook;
}

bool ScriptPoint(const char* name, int& x, int& y) {
    return pointHook && pointHook(name, x, y);
}

} // namespace platform
