#include "stagefiles/SlotStaging.h"

#include "engine/Tools.h"
#include "platform/Files.h"
#include "stagefiles/KeptFiles.h"
#include "stagefiles/SaveSetSums.h"
#include "stagefiles/SaveSlots.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <string_view>

namespace {

constexpr int kSlots = 16;
const char kSaveFolder[] = ".\\Save\\";

SaveRenameHook& Hook() {
    static SaveRenameHook hook = nullptr;
    return hook;
}

// Each rename of a save, forward or back, numbered from 1 for the kill hook.
bool Rename(int number, const std::string& from, const std::string& to) {
    if (Hook()) Hook()(number);
    return platform::RenameFile(from.c_str(), to.c_str());
}

std::array<std::optional<std::vector<uint8_t>>, kSlots>& NextLabels() {
    static std::array<std::optional<std::vector<uint8_t>>, kSlots> labels;
    return labels;
}

std::string SlotLeafBase(int slot) {
    const char* path = SaveSlotFileName(slot);
    if (!path) return {};
    std::string leaf = std::string(path).substr(sizeof kSaveFolder - 1);
    return leaf.substr(0, leaf.rfind('.'));
}

std::string SlotLeaf(int slot, const char* ending) {
    const std::string base = SlotLeafBase(slot);
    return base.empty() ? base : base + ending;
}

// What the player knows of a save: the slot's own files, never its staging or keep folders.
std::string SlotFile(const std::string& leaf) {
    return kSaveFolder + leaf;
}

std::string Staged(int slot, const std::string& leaf) {
    return SaveStagingFolder(slot) + "\\" + leaf;
}

void Note(const std::string& file, const char* what, int line) {
    Zu_Tools::WriteErrorLog(file.c_str(), what, line, 0, 0, 0, 1);
}

bool Matches(const std::optional<std::vector<uint8_t>>& bytes, const SaveSum& sum) {
    return bytes && bytes->size() == sum.size && SaveSumHash(*bytes) == sum.hash;
}

// The renames reach the disk only with their folder: without this a power cut could bring back a
// slot that holds neither game.
void SyncSaveFolder() {
    SyncFolder(kSaveFolder);
}

// Throws a staged set away. Nothing takes a staged set in after a kill, so a discard cut off
// part-way is finished by the next start.
void RemoveStaging(int slot) {
    const std::string folder = SaveStagingFolder(slot);
    if (!platform::DirectoryExists(folder.c_str())) return;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(folder.c_str()))
        if (!e.isDirectory) platform::DeleteFile((folder + "\\" + e.name).c_str());
    platform::RemoveDirectory(folder.c_str());
}

// The slot's old files kept while a save moves its set in: ".\Save\~oldN". Its list of the set's
// files that the slot did not have is written last and marks the keep as whole; the undo mark,
// while it stands, says the old game is being put back, and wins over anything staged.
std::string KeptFolder(int slot) {
    return std::string(kSaveFolder) + "~old" + std::to_string(slot);
}
const char kAbsentList[] = "~absent";
const char kUndoMark[] = "~undo";

std::string Kept(int slot, const std::string& leaf) {
    return KeptFolder(slot) + "\\" + leaf;
}

// A file of the slot's own set, as a list on the disk names it.
bool SlotFileLeaf(int slot, std::string_view leaf) {
    const std::string base = SlotLeafBase(slot) + ".";
    return leaf.size() > base.size() && leaf.substr(0, base.size()) == base &&
           leaf.find_first_of("\\/") == std::string_view::npos;
}

std::vector<std::string> AbsentLeaves(int slot, const std::vector<uint8_t>& list) {
    std::vector<std::string> leaves;
    std::string_view text(reinterpret_cast<const char*>(list.data()), list.size());
    while (!text.empty()) {
        const size_t end = std::min(text.find('\n'), text.size());
        if (SlotFileLeaf(slot, text.substr(0, end))) leaves.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return leaves;
}

// Only once the old game is back, or the new one in: the undo mark goes first, then the list that
// makes the keep whole, so that a keep cut off part-way is never taken for the old game.
void RemoveKept(int slot) {
    const std::string folder = KeptFolder(slot);
    if (!platform::DirectoryExists(folder.c_str())) return;
    platform::DeleteFile(Kept(slot, kUndoMark).c_str());
    platform::DeleteFile(Kept(slot, kAbsentList).c_str());
    for (const platform::DirectoryEntry& e : platform::ListDirectory(folder.c_str()))
        if (!e.isDirectory) platform::DeleteFile((folder + "\\" + e.name).c_str());
    platform::RemoveDirectory(folder.c_str());
}

// Keeps every slot file that the staged set replaces, and lists the set's files the slot lacks.
bool KeepOldFiles(int slot, const std::vector<SaveSum>& sums) {
    const std::string folder = KeptFolder(slot);
    // An old game still waiting to be put back is never overwritten.
    if (platform::FileExists(Kept(slot, kUndoMark).c_str())) return false;
    RemoveKept(slot);
    if (!platform::CreateDirectory(folder.c_str())) return false;
    std::vector<std::string> leaves;
    for (const SaveSum& sum : sums)
        leaves.push_back(sum.leaf);
    leaves.push_back(SlotLeaf(slot, ".sum"));
    std::string absent;
    for (const std::string& leaf : leaves) {
        const std::string file = kSaveFolder + leaf;
        if (!platform::FileExists(file.c_str())) {
            absent += leaf + "\n";
            continue;
        }
        if (!KeepFile(file, Kept(slot, leaf))) return false;
    }
    SyncFolder(folder);
    return platform::WriteFileAtomic(Kept(slot, kAbsentList).c_str(), absent.data(), absent.size());
}

bool KeptWhole(int slot) {
    return platform::FileExists(Kept(slot, kAbsentList).c_str());
}

// The undo mark is an empty file made in one step, without a rename: a disk that fails every
// rename from some move on still takes it, and the old game comes back even once the slot's sums
// file is no longer the kept one.
bool MarkUndo(int slot) {
    const std::string mark = Kept(slot, kUndoMark);
    if (platform::FileExists(mark.c_str())) return true;
    FILE* file = platform::fopen(mark.c_str(), "wb");
    if (!file) return false;
    const bool closed = std::fclose(file) == 0;
    SyncFolder(KeptFolder(slot));
    return closed && platform::FileExists(mark.c_str());
}

// The slot's sums file is where a save is made: the new set's sums are moved in last, and the kept
// ones put back last. While the slot's sums are still the kept ones (or still missing where the
// old game had none) the save was not finished, and the old game is the slot's.
bool OldSumsInPlace(int slot, const std::vector<uint8_t>& absent) {
    const std::string leaf = SlotLeaf(slot, ".sum");
    const auto slotSums = platform::ReadFileBytes((kSaveFolder + leaf).c_str());
    if (const auto kept = platform::ReadFileBytes(Kept(slot, leaf).c_str())) return slotSums == kept;
    const std::vector<std::string> leaves = AbsentLeaves(slot, absent);
    return !slotSums && std::find(leaves.begin(), leaves.end(), leaf) != leaves.end();
}

// A save was made only by the one rename that took its sums out of the staging folder into the
// slot. While they are still staged it was not, whatever a later fault did to the slot's own sums
// file or to the staging folder around them; and while the slot holds the kept sums it was not
// either.
bool SaveMade(int slot, const std::vector<uint8_t>& absent) {
    return !platform::FileExists(Staged(slot, SlotLeaf(slot, ".sum")).c_str()) &&
           !OldSumsInPlace(slot, absent);
}

// Puts the slot's old game back: the files it did not have taken out, its kept files over the
// slot, its sums file last; then the staged set and the keep go. Cut off at any step, the slot's
// sums are still the old ones and the next start goes on with it. The slot file that could not be
// put back when it failed; the keep then waits for the next try.
StagedFault RollBack(int slot, int renamed) {
    const std::string list = Kept(slot, kAbsentList);
    const auto absent = platform::ReadFileBytes(list.c_str());
    // A list that is there but cannot be read is waited for: it alone names the files to take out.
    if (!absent && (platform::FileExists(list.c_str()) || platform::DirectoryExists(list.c_str())))
        return {SaveSlotFileName(slot), true};
    // From here the old game comes back, however the steps below fare. A disk that refuses the mark
    // too still has the old sums in the slot, which bring the old game back as well. The list goes
    // only once the old game is back: a mark without it is left by a clean-up that could not delete
    // the mark, and what the keep still holds goes back before the keep goes.
    MarkUndo(slot);
    for (const std::string& leaf : absent ? AbsentLeaves(slot, *absent) : std::vector<std::string>{}) {
        const std::string file = kSaveFolder + leaf;
        if (platform::FileExists(file.c_str())) platform::DeleteFile(file.c_str());
    }
    StagedFault fault;
    auto putBack = [&](const std::string& leaf) {
        const std::string to = kSaveFolder + leaf;
        if (!Rename(++renamed, Kept(slot, leaf), to) && fault.file.empty()) {
            Note(to, "cannot be written", __LINE__);
            fault.file = to;
        }
    };
    const std::string sumsLeaf = SlotLeaf(slot, ".sum");
    for (const platform::DirectoryEntry& e : platform::ListDirectory(KeptFolder(slot).c_str()))
        if (!e.isDirectory && SlotFileLeaf(slot, e.name) && e.name != sumsLeaf) putBack(e.name);
    if (fault.file.empty() && platform::FileExists(Kept(slot, sumsLeaf).c_str())) putBack(sumsLeaf);
    SyncSaveFolder();
    if (!fault.file.empty()) return fault;
    RemoveStaging(slot);
    RemoveKept(slot);
    return {};
}

struct Moved {
    int count = 0;
    // The file that stopped the moves; empty when every file moved.
    StagedFault failed;
};

// Moves what is still staged over the slot, the sums file last, each file only when it is still
// the one its sum names.
Moved MoveStaged(int slot, const std::vector<SaveSum>& sums) {
    Moved moved;
    auto move = [&](const std::string& leaf, const SaveSum* sum) {
        const std::string from = Staged(slot, leaf), to = kSaveFolder + leaf;
        if (!platform::FileExists(from.c_str())) return true;
        if (sum && !Matches(platform::ReadFileBytes(from.c_str()), *sum)) {
            Note(to, "cannot be written", __LINE__);
            moved.failed = {to, true};
            return false;
        }
        if (!Rename(moved.count + 1, from, to)) {
            Note(to, "cannot be written", __LINE__);
            moved.failed = {to, false};
            return false;
        }
        ++moved.count;
        return true;
    };
    for (const SaveSum& s : sums)
        if (!move(s.leaf, &s)) return moved;
    move(SlotLeaf(slot, ".sum"), nullptr);
    SyncSaveFolder();
    return moved;
}

} // namespace

void SetSaveRenameHook(SaveRenameHook hook) {
    Hook() = hook;
}

std::string SaveSumsFileName(int slot) {
    const std::string leaf = SlotLeaf(slot, ".sum");
    return leaf.empty() ? leaf : kSaveFolder + leaf;
}

std::string SaveLabelFileName(int slot) {
    const std::string leaf = SlotLeaf(slot, ".lbl");
    return leaf.empty() ? leaf : kSaveFolder + leaf;
}

std::string SaveStagingFolder(int slot) {
    return std::string(kSaveFolder) + "~slot" + std::to_string(slot);
}

StagedFault FinishInterruptedSave(int slot) {
    if (slot < 0 || slot >= kSlots) return {};
    // A save that failed was putting the old game back: that goes on, whatever is staged.
    if (platform::FileExists(Kept(slot, kUndoMark).c_str())) return RollBack(slot, 0);
    // Moves may have begun only once the keep is whole. Until the new sums are in, the save was not
    // made, whether it was cut off or told as failed on a disk that then refused every write, and
    // also when the slot's sums file or the staging folder was lost after it: the old game comes
    // back. A staged set is never moved in here.
    if (KeptWhole(slot)) {
        const auto absent = platform::ReadFileBytes(Kept(slot, kAbsentList).c_str());
        if (!absent || !SaveMade(slot, *absent)) return RollBack(slot, 0);
    }
    // No move began, or the save was made and cut off only in its clean-up.
    RemoveStaging(slot);
    RemoveKept(slot);
    return {};
}

void FinishInterruptedSaves() {
    for (int slot = 0; slot < kSlots; ++slot)
        FinishInterruptedSave(slot);
}

void SetNextSaveLabel(int slot, std::vector<uint8_t> label) {
    if (slot >= 0 && slot < kSlots) NextLabels()[size_t(slot)] = std::move(label);
}

std::optional<std::vector<uint8_t>> SavedSlotLabel(int slot) {
    const std::string name = SaveLabelFileName(slot);
    if (name.empty()) return std::nullopt;
    return platform::ReadFileBytes(name.c_str(), 4096);
}

bool OpenSaveStaging(int slot) {
    if (slot < 0 || slot >= kSlots) return false;
    const std::string folder = SaveStagingFolder(slot);
    RemoveStaging(slot);
    return platform::CreateDirectory(folder.c_str()) || platform::DirectoryExists(folder.c_str());
}

bool CommitSaveStaging(int slot, std::string& failed) {
    failed.clear();
    const std::string sumsLeaf = SlotLeaf(slot, ".sum");
    if (sumsLeaf.empty()) return false;
    auto fail = [&](const std::string& leaf) {
        failed = leaf.empty() ? std::string(SaveSlotFileName(slot)) : SlotFile(leaf);
        Note(failed, "cannot be written", __LINE__);
        RemoveStaging(slot);
        return false;
    };
    // The label goes with its game: staged beside it and covered by the same sums.
    const std::vector<uint8_t> label = NextLabels()[size_t(slot)].value_or(std::vector<uint8_t>{});
    NextLabels()[size_t(slot)].reset();
    const std::string labelLeaf = SlotLeaf(slot, ".lbl");
    if (!platform::WriteFileAtomic(Staged(slot, labelLeaf).c_str(), label.data(), label.size()))
        return fail(labelLeaf);
    std::vector<SaveSum> sums;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(SaveStagingFolder(slot).c_str())) {
        if (e.isDirectory || e.name == sumsLeaf) continue;
        // The sums are taken from the disk, so that they hold what a load will read.
        const auto bytes = platform::ReadFileBytes(Staged(slot, e.name).c_str());
        if (!bytes) return fail(e.name);
        sums.push_back({e.name, bytes->size(), SaveSumHash(*bytes)});
    }
    const std::string text = FormatSaveSums(sums);
    if (!platform::WriteFileAtomic(Staged(slot, sumsLeaf).c_str(), text.data(), text.size()))
        return fail(sumsLeaf);
    if (!KeepOldFiles(slot, sums)) {
        if (!platform::FileExists(Kept(slot, kUndoMark).c_str())) RemoveKept(slot);
        return fail({});
    }
    const Moved moved = MoveStaged(slot, sums);
    if (moved.failed.file.empty()) {
        RemoveStaging(slot);
        RemoveKept(slot);
        return true;
    }
    // A file that cannot be moved in, or a staged one the disk damaged: the save failed, and the
    // old game goes back whole. Should putting it back fail too, the next start, save or load of
    // the slot goes on with it.
    failed = moved.failed.file;
    RollBack(slot, moved.count + 1);
    return false;
}
