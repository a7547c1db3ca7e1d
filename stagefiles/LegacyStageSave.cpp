#include "stagefiles/LegacyStageSave.h"

#include "engine/Tools.h"
#include "platform/Files.h"
#include "platform/ReplaceKinds.h"
#include "stagefiles/LeftoverFile.h"
#include "stagefiles/StageFileSet.h"

#include <algorithm>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

namespace fs = std::filesystem;

namespace {

const char kStaging[] = ".\\~stageset";
const char kKeep[] = ".\\~stagekeep";
const char kList[] = ".\\~stagekeep\\~set";
// Those versions listed a few files; the bound keeps a damaged list from being read whole.
constexpr size_t kListBound = size_t(1) << 20;

// Only names of one folder: a damaged list never reaches outside the set's folder.
bool PlainLeaf(std::string_view leaf) {
    return !leaf.empty() && leaf.find_first_of("\\/") == std::string_view::npos && leaf != "." &&
           leaf != ".." && std::none_of(leaf.begin(), leaf.end(), [](char c) { return uint8_t(c) < 0x20; });
}

bool SaveFolderName(std::string_view name) {
    return name.size() == 4 && std::equal(name.begin(), name.end(), "save", [](char a, char b) {
               return (a >= 'A' && a <= 'Z' ? char(a - 'A' + 'a') : a) == b;
           });
}

// "", or folder names each followed by a separator: a folder inside the game folder, outside the
// save folder (the game finds it by its name in any letters), where the editor never saved a stage.
bool PlainFolderLine(std::string_view line) {
    bool first = true;
    while (!line.empty()) {
        const size_t end = line.find_first_of("\\/");
        if (end == std::string_view::npos) return false;
        const std::string_view name = line.substr(0, end);
        if (name != "." && !PlainLeaf(name)) return false;
        if (name != "." && first && SaveFolderName(name)) return false;
        first = first && name == ".";
        line.remove_prefix(end + 1);
    }
    return true;
}

enum class ListState { None, Damaged, Read };

// The list, obeyed only where its folder is a real folder of the game folder, reached through no
// link: a list at a link, a pipe or a device, or too big, is damaged.
ListState ReadList(LegacyStageList& set) {
    const LeftoverBytes list = ReadLeftover(kList, kListBound);
    if (list.kind == Leftover::None) return ListState::None;
    const auto parsed = list.kind == Leftover::Read ? ParseLegacyStageList(list.bytes) : std::nullopt;
    if (!parsed || !PlainFolder(parsed->folder.empty() ? "." : parsed->folder.c_str()))
        return ListState::Damaged;
    set = *parsed;
    return ListState::Read;
}

// Only a real folder is cleared: whatever else stands at its name is not of those versions.
void RemoveFolderFiles(const char* folder) {
    if (!PlainFolder(folder)) return;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(folder))
        if (!e.isDirectory) platform::DeleteFile((std::string(folder) + "\\" + e.name).c_str());
    platform::RemoveDirectory(folder);
}

bool SyncGameFolder(const std::string& folder) {
    const auto path = platform::ResolvePath(folder.empty() ? "." : folder.c_str());
    return path && platform::SyncFolder(*path);
}

// Those versions saved one stage at a time: every name is a file of one stage's set, by the endings
// the stage writer gives them; one it took out again is spelt exactly as it wrote it.
bool OneStagesFiles(const LegacyStageList& list) {
    namespace r = platform::replacing;
    const std::vector<std::string>& named = list.absent.empty() ? list.kept : list.absent;
    if (named.empty()) return true;
    const std::string set = StageBaseName(named[0]);
    return std::all_of(
               list.kept.begin(), list.kept.end(),
               [&](const std::string& leaf) { return r::KindTarget(r::Kind::Stage, set, leaf, false); }) &&
           std::all_of(list.absent.begin(), list.absent.end(), [&](const std::string& leaf) {
               return r::KindTarget(r::Kind::Stage, set, leaf, true);
           });
}

fs::path Plain(const fs::path& folder) {
    const fs::path plain = folder.lexically_normal();
    return plain.empty() ? fs::path(".") : plain;
}

// A file the list says its save added, standing in the folder while its staged copy is gone: moved
// in by that save, or put there by anyone since. Nothing in the list shows which (it has no sums), so
// it is never taken out; a file whose staged copy still waits was never the save's.
std::string AddedLeft(const LegacyStageList& list) {
    for (const std::string& leaf : list.absent) {
        const std::string file = list.folder + leaf;
        if (platform::FileExists(file.c_str()) && !PlainFile((std::string(kStaging) + "\\" + leaf).c_str()))
            return file;
    }
    return {};
}

} // namespace

std::optional<LegacyStageList> ParseLegacyStageList(std::span<const uint8_t> bytes) {
    LegacyStageList set;
    std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    bool first = true;
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (first) {
            if (!PlainFolderLine(line)) return std::nullopt;
            set.folder = line;
            first = false;
        } else if (line.size() > 1 && (line[0] == '+' || line[0] == '-') && PlainLeaf(line.substr(1))) {
            (line[0] == '+' ? set.kept : set.absent).emplace_back(line.substr(1));
        }
    }
    if (!OneStagesFiles(set)) return std::nullopt;
    return set;
}

bool FinishLegacyStageSave() {
    LegacyStageList list;
    const ListState state = ReadList(list);
    if (state == ListState::Damaged) {
        // Its files are left as they are, the kept copies with them: nothing it names is trusted.
        std::fprintf(stderr,
                     "The list \"~stagekeep/~set\" an earlier version's stage save left is damaged; the "
                     "files it names are left as they are\n");
        return false;
    }
    if (state == ListState::Read) {
        // The files it kept come back; one it added stays, and so does the list, naming it, until the
        // player removes the list.
        const std::string added = AddedLeft(list);
        bool back = added.empty();
        if (!back)
            std::fprintf(stderr,
                         "The list \"~stagekeep/~set\" an earlier version's stage save left names \"%s\" as "
                         "a file that save added, but nothing shows the save wrote it: it stays, and that "
                         "stage is not opened while the list lies there. Remove the list (and the file, "
                         "unless it is yours) to go on\n",
                         added.c_str());
        for (const std::string& leaf : list.kept) {
            const std::string kept = std::string(kKeep) + "\\" + leaf;
            const std::string file = list.folder + leaf;
            if (PlainFile(kept.c_str()) && !platform::RenameFile(kept.c_str(), file.c_str())) {
                Zu_Tools::WriteErrorLog(file.c_str(), "cannot be written", __LINE__, 0, 0, 0, 1);
                back = false;
            }
        }
        // The list goes only once every file is back on the disk, so a put-back cut off part-way
        // goes on.
        back &= SyncGameFolder(list.folder);
        if (!back || !platform::DeleteFile(kList) || !SyncGameFolder(kKeep)) return false;
    }
    RemoveFolderFiles(kStaging);
    RemoveFolderFiles(kKeep);
    return true;
}

std::string LegacyStageSaveAddedLeft() {
    LegacyStageList list;
    return ReadList(list) == ListState::Read ? AddedLeft(list) : std::string();
}

bool LegacyStageSaveHolds(const fs::path& folder, const std::string& set) {
    LegacyStageList list;
    if (ReadList(list) != ListState::Read) return false;
    const auto listed = platform::ResolvePath(list.folder.empty() ? "." : list.folder.c_str());
    if (!listed || Plain(*listed) != Plain(folder)) return false;
    const auto ofTheSet = [&](const std::string& leaf) { return SameStageName(StageBaseName(leaf), set); };
    return std::any_of(list.kept.begin(), list.kept.end(), ofTheSet) ||
           std::any_of(list.absent.begin(), list.absent.end(), ofTheSet);
}
