#include "stagefiles/LegacySlotSaves.h"

#include "engine/Tools.h"
#include "platform/Files.h"
#include "platform/ReplaceSteps.h"
#include "stagefiles/LeftoverFile.h"
#include "stagefiles/SaveSetSums.h"
#include "stagefiles/SaveSlots.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace {

const char kSaveFolder[] = ".\\Save\\";
const char kAbsentList[] = "~absent";
const char kUndoMark[] = "~undo";
// Those versions listed at most the set's few files, and summed as few; the bound keeps a damaged
// list or sums file from being read whole.
constexpr size_t kListBound = size_t(1) << 20;
// The files a slot's set can hold, by their endings: only these are ever taken out of a slot.
const char* const kSetEndings[] = {".age", ".m",   ".csm",  ".x",   ".cmb",    ".soldier", ".spr",
                                   ".gat", ".itm", ".dead", ".evt", ".castle", ".lbl",     ".sum"};

std::string SlotLeafBase(int slot) {
    const std::string path = SaveSlotFileName(slot);
    const std::string leaf = path.substr(sizeof kSaveFolder - 1);
    return leaf.substr(0, leaf.rfind('.'));
}

std::string SlotFile(const std::string& leaf) {
    return kSaveFolder + leaf;
}

std::string StagingFolder(int slot) {
    return std::string(kSaveFolder) + "~slot" + std::to_string(slot);
}

std::string KeptFolder(int slot) {
    return std::string(kSaveFolder) + "~old" + std::to_string(slot);
}

std::string In(const std::string& folder, const std::string& leaf) {
    return folder + "\\" + leaf;
}

// A file of the slot's own set, as those versions wrote it: its name and one of the set's endings,
// letter for letter.
bool SetFileLeaf(int slot, std::string_view leaf) {
    return std::any_of(std::begin(kSetEndings), std::end(kSetEndings),
                       [&](const char* ending) { return leaf == SlotLeafBase(slot) + ending; });
}

bool Contains(const std::vector<std::string>& leaves, const std::string& leaf) {
    return std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
}

// The slot's files the keep still holds.
std::vector<std::string> KeptLeaves(int slot) {
    std::vector<std::string> leaves;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(KeptFolder(slot).c_str()))
        if (!e.isDirectory && SetFileLeaf(slot, e.name) && PlainFile(In(KeptFolder(slot), e.name).c_str()))
            leaves.push_back(e.name);
    return leaves;
}

// A sums file the keep or the slot holds, read as a leftover: never through a link, nor from a pipe.
std::optional<std::vector<uint8_t>> Bytes(const std::string& name) {
    LeftoverBytes file = ReadLeftover(name.c_str(), kListBound);
    if (file.kind != Leftover::Read) return std::nullopt;
    return std::move(file.bytes);
}

// Whatever stands at the name goes, a folder with all in it.
void Clear(const std::string& name) {
    if (const auto path = platform::ResolvePath(name.c_str())) platform::replacing::Clear(*path);
}

// The keep goes only once the old game is back or the new one in: its marks first, so that a keep
// cut off part-way is never taken for a whole one.
void ClearSave(int slot) {
    Clear(StagingFolder(slot));
    Clear(In(KeptFolder(slot), kUndoMark));
    Clear(In(KeptFolder(slot), kAbsentList));
    Clear(KeptFolder(slot));
}

// A save was made only by the one rename that took its sums out of the staging folder into the
// slot. While they are still staged it was not; while the slot holds the kept sums, or none while
// the keep holds them, it was not either. Where the old game had no sums, new ones in the slot made
// it; a lost list of the keep says nothing of the old game's sums, so then only they do.
bool SaveMade(int slot, const std::optional<std::vector<std::string>>& absent) {
    const std::string sumsLeaf = SlotLeafBase(slot) + ".sum";
    if (PlainFile(In(StagingFolder(slot), sumsLeaf).c_str())) return false;
    const auto slotSums = Bytes(SlotFile(sumsLeaf));
    const std::string kept = In(KeptFolder(slot), sumsLeaf);
    if (PlainFile(kept.c_str())) return slotSums && slotSums != Bytes(kept);
    return slotSums || (absent && !Contains(*absent, sumsLeaf));
}

// The same file, or the same bytes by their size and sum, read within the bound a start reads
// leftovers to (past it they are not taken for the same, and the kept one goes back over the slot's).
bool SameFile(const std::string& a, const std::string& b, platform::replacing::LeftoverLook& look) {
    const auto pa = platform::ResolvePath(a.c_str()), pb = platform::ResolvePath(b.c_str());
    if (!pa || !pb) return false;
    if (platform::replacing::SameFile(*pa, *pb)) return true;
    const auto sa = look.Now(*pa);
    return sa && sa == look.Now(*pb);
}

// Whether the slot still holds every file the keep holds: a keep cut off before any move began.
bool NothingMovedIn(int slot) {
    platform::replacing::LeftoverLook look;
    for (const std::string& leaf : KeptLeaves(slot))
        if (!SameFile(In(KeptFolder(slot), leaf), SlotFile(leaf), look)) return false;
    return true;
}

// Without the keep's list, the files the set added are those of a set's kinds that the kept sums,
// which name every file of the old game, do not name. Without those sums: its label and sums where
// the keep lacks them (every version that kept files wrote both), unless a putting back had begun,
// which took them out first and may since have put the old ones back.
std::vector<std::string> AddedWithoutTheList(int slot, bool undo) {
    const auto sums = Bytes(In(KeptFolder(slot), SlotLeafBase(slot) + ".sum"));
    const auto old = sums ? ParseSaveSums(*sums) : std::nullopt;
    if (!old && undo) return {};
    const std::vector<std::string> kept = KeptLeaves(slot);
    auto added = [&](const std::string& leaf) {
        if (Contains(kept, leaf)) return false;
        if (!old) return leaf == SlotLeafBase(slot) + ".lbl" || leaf == SlotLeafBase(slot) + ".sum";
        return std::none_of(old->begin(), old->end(), [&](const SaveSum& s) { return s.leaf == leaf; });
    };
    std::vector<std::string> leaves;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(".\\Save"))
        if (!e.isDirectory && SetFileLeaf(slot, e.name) && added(e.name)) leaves.push_back(e.name);
    return leaves;
}

// Puts the slot's old game back: the files it did not have taken out, its kept files over the
// slot, its sums file last; then the staged set and the keep go. Cut off at any step, the slot's
// sums are still the old ones and the next start goes on with it.
StagedFault PutBack(int slot, const std::vector<std::string>& added) {
    for (const std::string& leaf : added)
        if (platform::FileExists(SlotFile(leaf).c_str())) platform::DeleteFile(SlotFile(leaf).c_str());
    StagedFault fault;
    auto putBack = [&](const std::string& leaf) {
        const std::string to = SlotFile(leaf);
        if (!platform::RenameFile(In(KeptFolder(slot), leaf).c_str(), to.c_str()) && fault.file.empty()) {
            Zu_Tools::WriteErrorLog(to.c_str(), "cannot be written", __LINE__, 0, 0, 0, 1);
            fault.file = to;
        }
    };
    const std::string sumsLeaf = SlotLeafBase(slot) + ".sum";
    for (const std::string& leaf : KeptLeaves(slot))
        if (leaf != sumsLeaf) putBack(leaf);
    if (fault.file.empty() && PlainFile(In(KeptFolder(slot), sumsLeaf).c_str())) putBack(sumsLeaf);
    // The keep goes only once the files put back are on the disk: else it waits for the next try.
    if (fault.file.empty() && !platform::SyncFolder(platform::ResolvePath(".\\Save").value_or(".")))
        fault.file = ".\\Save";
    if (!fault.file.empty()) return fault;
    ClearSave(slot);
    return {};
}

} // namespace

StagedFault FinishLegacySave(int slot) {
    if (!SaveSlotFileName(slot)) return {};
    const std::string staging = StagingFolder(slot), keep = KeptFolder(slot);
    // Those versions made only folders at these names: anything else there is no save of theirs.
    // No keep, no move began: what is staged goes.
    // A link at the keep's name is no keep: what it leads to is never listed nor moved.
    if (!PlainFolder(keep.c_str())) {
        Clear(keep);
        Clear(staging);
        return {};
    }
    const std::string list = In(keep, kAbsentList);
    std::optional<std::vector<std::string>> absent;
    // Only a plain file there is their list. One that is there but cannot be read (or is far larger
    // than any they wrote) is waited for: it alone names the files to take out. It is named itself,
    // so that the player can remove it; the keep then decides as it does without a list.
    const LeftoverBytes listed = ReadLeftover(list.c_str(), kListBound);
    if (listed.kind == Leftover::TooBig) {
        Zu_Tools::WriteErrorLog(list.c_str(), "cannot be read", __LINE__, 0, 0, 0, 1);
        return {list, true};
    }
    if (listed.kind == Leftover::Read) absent = ParseLegacyAbsentList(slot, listed.bytes);
    // An undo mark says the old game was being put back, whatever is staged.
    const bool undo = PlainFile(In(keep, kUndoMark).c_str());
    // Made, and cut off only in its clean-up; or a keep never marked whole and no move begun.
    if (!undo && (SaveMade(slot, absent) || (!absent && NothingMovedIn(slot)))) {
        ClearSave(slot);
        return {};
    }
    return PutBack(slot, absent ? *absent : AddedWithoutTheList(slot, undo));
}

std::vector<std::string> ParseLegacyAbsentList(int slot, std::span<const uint8_t> list) {
    std::vector<std::string> leaves;
    if (!SaveSlotFileName(slot)) return leaves;
    std::string_view text(reinterpret_cast<const char*>(list.data()), list.size());
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        if (SetFileLeaf(slot, text.substr(0, end))) leaves.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return leaves;
}
