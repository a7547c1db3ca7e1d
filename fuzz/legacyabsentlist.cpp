// Feeds arbitrary bytes to the reader of the keep list "~absent" an earlier version left beside a
// slot: what it takes names only the slot's own files.
#include "stagefiles/LegacySlotSaves.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    for (const std::string& leaf : ParseLegacyAbsentList(0, {data, size}))
        if (leaf.rfind("dynasty1.", 0) != 0 || leaf.size() <= 9 ||
            leaf.find_first_of("/\\") != std::string::npos)
            std::abort();
    return 0;
}
