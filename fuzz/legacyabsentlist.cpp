// Feeds arbitrary bytes to the reader of the keep list "~absent" an earlier version left beside a
// slot: what it takes names only the slot's own files, its name and one of the endings a slot's set
// has, letter for letter.
#include "stagefiles/LegacySlotSaves.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const char* const endings[] = {".age", ".m",   ".csm",  ".x",   ".cmb",    ".soldier", ".spr",
                                          ".gat", ".itm", ".dead", ".evt", ".castle", ".lbl",     ".sum"};
    for (const std::string& leaf : ParseLegacyAbsentList(0, {data, size}))
        if (leaf.rfind("dynasty1", 0) != 0 ||
            std::none_of(std::begin(endings), std::end(endings),
                         [&](const char* e) { return leaf.substr(8) == e; }))
            std::abort();
    return 0;
}
