#include "stagefiles/WholeStageSave.h"

#include "engine/Tools.h"
#include "platform/Files.h"
#include "records/TemplateTables.h"
#include "stagefiles/KeptFiles.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace {

const char kStaging[] = ".\\~stageset";
const char kKeep[] = ".\\~stagekeep";
// The keep's list: the set's folder on its first line, then "+" and each file kept, "-" and each
// file the folder did not have. Written last, it makes the keep whole.
const char kList[] = ".\\~stagekeep\\~set";

std::string In(const char* folder, const std::string& leaf) {
    return std::string(folder) + "\\" + leaf;
}

struct KeptSet {
    std::string folder;
    std::vector<std::string> kept, absent;
};

// Only names of one folder: a damaged list never reaches outside the set's folder.
bool PlainLeaf(std::string_view leaf) {
    return !leaf.empty() && leaf.find_first_of("\\/") == std::string_view::npos && leaf != "." &&
           leaf != "..";
}

KeptSet ParseList(const std::vector<uint8_t>& bytes) {
    KeptSet set;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bool first = true;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (first) {
            set.folder = line;
            first = false;
        } else if (line.size() > 1 && PlainLeaf(line.substr(1))) {
            (line[0] == '+' ? set.kept : set.absent).emplace_back(line.substr(1));
        }
    }
    return set;
}

void Note(const std::string& file, int line) {
    Zu_Tools::WriteErrorLog(file.c_str(), "cannot be written", line, 0, 0, 0, 1);
}

// The old set back: the files it did not have taken out, its kept files renamed over the set's.
// The list goes only once every file is back, so a put-back cut off part-way goes on next time.
bool RollBack() {
    const auto list = platform::ReadFileBytes(kList);
    if (list) {
        const KeptSet set = ParseList(*list);
        bool back = true;
        for (const std::string& leaf : set.absent) {
            const std::string file = set.folder + leaf;
            if (platform::FileExists(file.c_str()) && !platform::DeleteFile(file.c_str())) back = false;
        }
        for (const std::string& leaf : set.kept) {
            const std::string kept = In(kKeep, leaf);
            if (platform::FileExists(kept.c_str()) &&
                !platform::RenameFile(kept.c_str(), (set.folder + leaf).c_str())) {
                Note(set.folder + leaf, __LINE__);
                back = false;
            }
        }
        SyncFolder(set.folder.empty() ? "." : set.folder);
        if (!back || !platform::DeleteFile(kList)) return false;
        SyncFolder(kKeep);
    }
    RemoveFolderFiles(kStaging);
    RemoveFolderFiles(kKeep);
    return true;
}

// Keeps every file of the folder that the staged set replaces, and lists them with the ones the
// folder lacks.
bool KeepOldSet(const std::string& folder, const std::vector<std::string>& leaves) {
    RemoveFolderFiles(kKeep);
    if (!platform::CreateDirectory(kKeep)) return false;
    std::string list = folder + "\n";
    for (const std::string& leaf : leaves) {
        const std::string file = folder + leaf;
        const bool there = platform::FileExists(file.c_str());
        if (there && !KeepFile(file, In(kKeep, leaf))) return false;
        list += (there ? "+" : "-") + leaf + "\n";
    }
    SyncFolder(kKeep);
    return platform::WriteFileAtomic(kList, list.data(), list.size());
}

} // namespace

bool FinishInterruptedStageSave() {
    return RollBack();
}

bool SaveStageWhole(TemplateTables& tables, const char* path) {
    if (!path || !*path) return false;
    // An earlier save's old set is put back first; while it cannot be, its keep is not overwritten.
    if (!RollBack()) return false;
    const std::string name = path;
    const size_t separator = name.find_last_of("\\/");
    const std::string folder = separator == std::string::npos ? std::string() : name.substr(0, separator + 1);
    const std::string leaf = name.substr(folder.size());
    if (!PlainLeaf(leaf) || !platform::CreateDirectory(kStaging)) return false;
    auto fail = [] {
        RollBack();
        return false;
    };
    if (!tables.SaveStage(In(kStaging, leaf).c_str()) || !tables.lastSaveComplete) return fail();
    std::vector<std::string> leaves;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(kStaging))
        if (!e.isDirectory) leaves.push_back(e.name);
    SyncFolder(kStaging);
    if (!KeepOldSet(folder, leaves)) return fail();
    for (const std::string& staged : leaves)
        if (!platform::RenameFile(In(kStaging, staged).c_str(), (folder + staged).c_str())) {
            Note(folder + staged, __LINE__);
            return fail();
        }
    SyncFolder(folder.empty() ? "." : folder);
    // The save is made here: without its list the keep is no longer put back.
    if (!platform::DeleteFile(kList)) return fail();
    SyncFolder(kKeep);
    RemoveFolderFiles(kStaging);
    RemoveFolderFiles(kKeep);
    return true;
}
