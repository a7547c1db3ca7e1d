// Feeds arbitrary bytes to the reader of a set's journal: what it takes names only files the set's
// own kind holds, where that kind lives, under the set's own scratch names, and is written back
// the same. The first byte picks the set (the installer's, a slot's, two stages') and the folder
// it is read in (the game folder, its save folder, a folder of stages).
#include "platform/ReplaceJournal.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;
namespace r = platform::replacing;

namespace {

const fs::path kGame = "/game";

bool Plain(const std::string& part) {
    if (part.empty() || part == "." || part == ".." || part[0] == '.') return false;
    for (const char c : part)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

std::string Lower(std::string a) {
    std::transform(a.begin(), a.end(), a.begin(),
                   [](char c) { return c >= 'A' && c <= 'Z' ? char(c + 32) : c; });
    return a;
}

bool Lowered(const std::string& a, std::string_view b) {
    return Lower(a) == Lower(std::string(b));
}

// What each kind's writer names, told afresh: a slot's files by its endings, letter for letter; a
// stage's by the stage writer's endings, its main file "*.stg" or without one; the installer's any
// plain path of the game folder but the saves.
bool KindHolds(std::string_view set, r::Place place, const fs::path& folder, const fs::path& target) {
    static const std::array<std::string_view, 15> slot = {".age",  ".m",       ".csm",    ".x",   ".cmb",
                                                          ".spr",  ".soldier", ".dor",    ".gat", ".itm",
                                                          ".dead", ".evt",     ".castle", ".lbl", ".sum"};
    static const std::array<std::string_view, 12> stage = {
        ".m", ".csm", ".x", ".cmb", ".spr", ".soldier", ".dor", ".gat", ".itm", ".dead", ".evt", ".castle"};
    const fs::path relative = target.lexically_relative(folder);
    for (const auto& part : relative)
        if (!Plain(part.string())) return false;
    if (set == "replace")
        return place == r::Place::GameFolder && !Lowered(relative.begin()->string(), "save");
    if (target.parent_path() != folder) return false;
    const std::string leaf = target.filename().string();
    if (leaf.size() < set.size()) return false;
    const std::string stem = leaf.substr(0, set.size()), ending = leaf.substr(set.size());
    if (place == r::Place::SaveFolder && set == "dynasty1")
        return stem == set && std::find(slot.begin(), slot.end(), ending) != slot.end();
    if (!Lowered(stem, set)) return false;
    if (ending.empty()) return set.find('.') == std::string_view::npos;
    return Lowered(ending, ".stg") ||
           std::any_of(stage.begin(), stage.end(), [&](std::string_view e) { return Lowered(ending, e); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    static const char* const sets[] = {"replace", "dynasty1", "Stage05", "a"};
    const std::string set = sets[data[0] & 3];
    const r::Place place = (data[0] >> 2) % 3 == 0   ? r::Place::GameFolder
                           : (data[0] >> 2) % 3 == 1 ? r::Place::SaveFolder
                                                     : r::Place::Other;
    const fs::path folder = place == r::Place::GameFolder   ? kGame
                            : place == r::Place::SaveFolder ? kGame / "Save"
                                                            : kGame / "maps";
    const r::Kind kind = r::KindOf(place, set);
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto journal = r::ParseJournal(folder, kind, set, text);
    if (!journal) return 0;
    // The installer's set lives only in the game folder.
    if (set == "replace" && place != r::Place::GameFolder) std::abort();
    // Written back byte for byte, and read again the same.
    const std::string back = r::FormatJournal(folder, *journal);
    if (back != text) std::abort();
    const auto again = r::ParseJournal(folder, kind, set, back);
    if (!again || r::FormatJournal(folder, *again) != back) std::abort();
    // A record only in the installer's set, and only the game's version.
    if (journal->hasRecord && (set != "replace" || journal->root != 0 ||
                               journal->key != "Software\\VelmoraII" || journal->name != "GameVersion"))
        std::abort();
    // Only the set's own names: its folders, targets its kind holds, one line each, and their new
    // and old bytes under exactly the names the set gives them beside them or in its folders.
    const fs::path scratch = folder / ("." + set + ".new-files"), keep = folder / ("." + set + ".old-files");
    if (!journal->scratch.empty() && (journal->scratch != scratch || journal->keep != keep)) std::abort();
    const std::string own = set == "replace" ? "" : "." + set;
    std::set<fs::path> targets;
    for (const r::Entry& e : journal->entries) {
        if (!KindHolds(set, place, folder, e.target) || !targets.insert(e.target).second) std::abort();
        const bool added = journal->phase == r::Phase::Replacing && !e.hadOld;
        // A file a slot or a stage adds is spelt as its writer spells it.
        if (added && set != "replace" && e.target.filename().string().compare(0, set.size(), set) != 0)
            std::abort();
        const fs::path hidden = e.target.parent_path() / ("." + e.target.filename().string() + own);
        const bool beside = e.staged == hidden.string() + ".update" && e.kept == hidden.string() + ".old";
        const bool inFolders = !journal->scratch.empty() && e.target.parent_path() == folder &&
                               e.staged == scratch / e.target.filename() &&
                               e.kept == keep / e.target.filename();
        if (!beside && !inFolders) std::abort();
    }
    return 0;
}
