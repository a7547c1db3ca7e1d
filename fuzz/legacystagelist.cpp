// Feeds arbitrary bytes to the reader of the stage list an earlier editor left in "~stagekeep":
// what it takes names only a folder inside the game folder, outside its save folder, and plain names
// of that folder, each a file of one stage's set by the endings the stage writer gives them, those it
// says its save added spelt as that save wrote them.
#include "stagefiles/LegacyStageSave.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

namespace {

bool PlainName(const std::string& name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (const char c : name)
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20) return false;
    return true;
}

std::string Lower(std::string a) {
    std::transform(a.begin(), a.end(), a.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return a;
}

const char* const kEndings[] = {".stg", ".m",   ".csm", ".x",    ".cmb", ".spr",   ".soldier",
                                ".dor", ".gat", ".itm", ".dead", ".evt", ".castle"};

// The stage a leaf belongs to and its ending, when it is a stage file at all.
bool StageFile(const std::string& leaf, std::string& stem) {
    const size_t dot = leaf.rfind('.');
    if (dot == std::string::npos) {
        stem = leaf;
        return true;
    }
    stem = leaf.substr(0, dot);
    const std::string ending = Lower(leaf.substr(dot));
    return std::any_of(std::begin(kEndings), std::end(kEndings), [&](const char* e) { return ending == e; });
}

// A file that save added, spelt as it wrote it: the stage's name as the first such file gives it,
// letter for letter, and a companion's ending too (the main file's is the one the maker typed).
bool SpeltAsAdded(const std::string& leaf, const std::string& first) {
    std::string stem, firstStem;
    StageFile(leaf, stem);
    StageFile(first, firstStem);
    const size_t dot = leaf.rfind('.');
    if (stem != firstStem) return false;
    if (dot == std::string::npos || Lower(leaf.substr(dot)) == ".stg") return true;
    return std::any_of(std::begin(kEndings), std::end(kEndings),
                       [&](const char* e) { return leaf.substr(dot) == e; });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto list = ParseLegacyStageList({data, size});
    if (!list) return 0;
    const std::string& folder = list->folder;
    if (!folder.empty() &&
        (folder.front() == '/' || folder.front() == '\\' || (folder.back() != '/' && folder.back() != '\\')))
        std::abort();
    // Never the save folder, by its name in any letters, nor a folder in it.
    bool first = true;
    for (size_t at = 0; at < folder.size();) {
        const size_t end = folder.find_first_of("/\\", at);
        const std::string name = folder.substr(at, end - at);
        if (name != "." && !PlainName(name)) std::abort();
        if (first && name != "." && Lower(name) == "save") std::abort();
        first = first && name == ".";
        at = end + 1;
    }
    std::vector<std::string> stems;
    for (const auto* names : {&list->kept, &list->absent})
        for (const std::string& leaf : *names) {
            std::string stem;
            if (!PlainName(leaf) || !StageFile(leaf, stem)) std::abort();
            stems.push_back(Lower(stem));
        }
    // One stage's set, never another's beside it.
    if (std::adjacent_find(stems.begin(), stems.end(), std::not_equal_to<>()) != stems.end()) std::abort();
    for (const std::string& leaf : list->absent)
        if (!SpeltAsAdded(leaf, list->absent.front())) std::abort();
    return 0;
}
