// Feeds arbitrary bytes to the reader of the stage list an earlier editor left in "~stagekeep":
// what it takes names only a folder inside the game folder and plain names of that folder.
#include "stagefiles/LegacyStageSave.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

bool PlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto list = ParseLegacyStageList({data, size});
    if (!list) return 0;
    const std::string& folder = list->folder;
    if (!folder.empty() &&
        (folder.front() == '/' || folder.front() == '\\' || (folder.back() != '/' && folder.back() != '\\')))
        std::abort();
    for (size_t at = 0; at < folder.size();) {
        const size_t end = folder.find_first_of("/\\", at);
        const std::string name = folder.substr(at, end - at);
        if (name != "." && !PlainName(name)) std::abort();
        at = end + 1;
    }
    for (const auto* names : {&list->kept, &list->absent})
        for (const std::string& leaf : *names)
            if (!PlainName(leaf)) std::abort();
    return 0;
}
