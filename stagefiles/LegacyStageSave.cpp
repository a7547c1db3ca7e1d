#include "stagefiles/LegacyStageSave.h"

#include "engine/Tools.h"
#include "platform/Files.h"
#include "stagefiles/StageFileSet.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kStaging[] = ".\\~stageset";
const char kKeep[] = ".\\~stagekeep";
const char kList[] = ".\\~stagekeep\\~set";

struct KeptSet {
    std::string folder; // as the document's path began: "" or "sub/"
    std::vector<std::string> kept, absent;
};

// Only names of one folder: a damaged list never reaches outside the set's folder.
bool PlainLeaf(std::string_view leaf) {
    return !leaf.empty() && leaf.find_first_of("\\/") == std::string_view::npos && leaf != "." &&
           leaf != "..";
}

std::optional<KeptSet> ReadList() {
    const auto bytes = platform::ReadFileBytes(kList, 1 << 20);
    if (!bytes) return std::nullopt;
    KeptSet set;
    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    bool first = true;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (first) {
            set.folder = line;
            first = false;
        } else if (line.size() > 1 && (line[0] == '+' || line[0] == '-') && PlainLeaf(line.substr(1))) {
            (line[0] == '+' ? set.kept : set.absent).emplace_back(line.substr(1));
        }
    }
    return set;
}

void RemoveFolderFiles(const char* folder) {
    if (!platform::DirectoryExists(folder)) return;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(folder))
        if (!e.isDirectory) platform::DeleteFile((std::string(folder) + "\\" + e.name).c_str());
    platform::RemoveDirectory(folder);
}

void SyncGameFolder(const std::string& folder) {
    if (const auto path = platform::ResolvePath(folder.empty() ? "." : folder.c_str()))
        platform::SyncFolder(*path);
}

fs::path Plain(const fs::path& folder) {
    const fs::path plain = folder.lexically_normal();
    return plain.empty() ? fs::path(".") : plain;
}

bool SameName(std::string_view a, std::string_view b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

} // namespace

bool FinishLegacyStageSave() {
    if (const auto set = ReadList()) {
        bool back = true;
        for (const std::string& leaf : set->absent) {
            const std::string file = set->folder + leaf;
            if (platform::FileExists(file.c_str()) && !platform::DeleteFile(file.c_str())) back = false;
        }
        for (const std::string& leaf : set->kept) {
            const std::string kept = std::string(kKeep) + "\\" + leaf;
            const std::string file = set->folder + leaf;
            if (platform::FileExists(kept.c_str()) && !platform::RenameFile(kept.c_str(), file.c_str())) {
                Zu_Tools::WriteErrorLog(file.c_str(), "cannot be written", __LINE__, 0, 0, 0, 1);
                back = false;
            }
        }
        SyncGameFolder(set->folder);
        // The list goes only once every file is back, so a put-back cut off part-way goes on.
        if (!back || !platform::DeleteFile(kList)) return false;
        SyncGameFolder(kKeep);
    }
    RemoveFolderFiles(kStaging);
    RemoveFolderFiles(kKeep);
    return true;
}

bool LegacyStageSaveHolds(const fs::path& folder, const std::string& set) {
    const auto list = ReadList();
    if (!list) return false;
    const auto listed = platform::ResolvePath(list->folder.empty() ? "." : list->folder.c_str());
    if (!listed || Plain(*listed) != Plain(folder)) return false;
    const auto ofTheSet = [&](const std::string& leaf) { return SameName(StageBaseName(leaf), set); };
    return std::any_of(list->kept.begin(), list->kept.end(), ofTheSet) ||
           std::any_of(list->absent.begin(), list->absent.end(), ofTheSet);
}
