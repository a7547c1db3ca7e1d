// Feeds arbitrary bytes to the reader of a set's journal: what it takes names only the set's own
// files and is written back the same. The first byte picks the set: the installer's or a slot's.
#include "platform/ReplaceJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <string_view>

namespace fs = std::filesystem;
namespace r = platform::replacing;

namespace {

bool Plain(const std::string& part) {
    if (part.empty() || part == "." || part == "..") return false;
    for (const char c : part)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    return true;
}

// A path below the folder, each part a plain name; hidden parts only where allowed.
bool Below(const fs::path& folder, const fs::path& path, bool hiddenLeaf) {
    const std::string text = path.string(), base = folder.string() + "/";
    if (text.compare(0, base.size(), base) != 0) return false;
    const fs::path relative = path.lexically_relative(folder);
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        const std::string name = part->string();
        const bool leaf = std::next(part) == relative.end();
        if (!Plain(name) || (name[0] == '.' && !(leaf && hiddenLeaf))) return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::string set = data[0] & 1 ? "replace" : "dynasty1";
    const fs::path folder = "/game/Save";
    const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);
    const auto journal = r::ParseJournal(folder, set, text);
    if (!journal) return 0;
    // Written back byte for byte, and read again the same.
    const std::string back = r::FormatJournal(folder, *journal);
    if (back != text) std::abort();
    const auto again = r::ParseJournal(folder, set, back);
    if (!again || r::FormatJournal(folder, *again) != back) std::abort();
    // Only the set's own names: its folders, targets of plain names, one line each, and their new
    // and old bytes hidden beside them or in the set's folders under the target's name.
    const fs::path scratch = folder / ("." + set + ".new-files"), keep = folder / ("." + set + ".old-files");
    if (!journal->scratch.empty() && (journal->scratch != scratch || journal->keep != keep)) std::abort();
    std::set<fs::path> targets;
    for (const r::Entry& e : journal->entries) {
        if (!Below(folder, e.target, false) || !targets.insert(e.target).second) std::abort();
        if (set != "replace" && e.target.parent_path() != folder) std::abort();
        for (const fs::path* own : {&e.staged, &e.kept}) {
            const bool beside = own->parent_path() == e.target.parent_path() &&
                                own->filename().string()[0] == '.' && Below(folder, *own, true);
            const bool inFolders = !journal->scratch.empty() && own->filename() == e.target.filename() &&
                                   (own->parent_path() == scratch || own->parent_path() == keep);
            if (!beside && !inFolders) std::abort();
        }
    }
    return 0;
}
