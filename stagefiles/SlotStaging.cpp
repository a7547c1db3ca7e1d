#include "stagefiles/SlotStaging.h"

#include "engine/Tools.h"
#include "platform/Files.h"
#include "stagefiles/SaveSetSums.h"
#include "stagefiles/SaveSlots.h"

#include <array>
#include <fcntl.h>
#include <unistd.h>

namespace {

constexpr int kSlots = 16;
const char kSaveFolder[] = ".\\Save\\";

SaveRenameHook& Hook() {
    static SaveRenameHook hook = nullptr;
    return hook;
}

SaveRenameHook& DiscardHook() {
    static SaveRenameHook hook = nullptr;
    return hook;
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
    if (const auto path = platform::ResolvePath(kSaveFolder)) {
        const int fd = ::open(path->c_str(), O_RDONLY | O_DIRECTORY);
        if (fd < 0) return;
        ::fsync(fd);
        ::close(fd);
    }
}

// Throws a staged set away, its sums file first: a discard cut off part-way leaves files without
// sums, which the next start throws away too, never sums beside a part of their set.
void RemoveStaging(int slot) {
    const std::string folder = SaveStagingFolder(slot);
    if (!platform::DirectoryExists(folder.c_str())) return;
    int deletes = 0;
    auto remove = [&](const std::string& file) {
        if (DiscardHook()) DiscardHook()(++deletes);
        platform::DeleteFile(file.c_str());
    };
    const std::string sums = Staged(slot, SlotLeaf(slot, ".sum"));
    if (platform::FileExists(sums.c_str())) {
        remove(sums);
        SyncSaveFolder();
    }
    for (const platform::DirectoryEntry& e : platform::ListDirectory(folder.c_str()))
        if (!e.isDirectory) remove(folder + "\\" + e.name);
    platform::RemoveDirectory(folder.c_str());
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
            Note(from, "cannot be read", __LINE__);
            moved.failed = {from, true};
            return false;
        }
        if (Hook()) Hook()(moved.count + 1);
        if (!platform::RenameFile(from.c_str(), to.c_str())) {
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

void SetSaveDiscardHook(SaveRenameHook hook) {
    DiscardHook() = hook;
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
    const std::string folder = SaveStagingFolder(slot);
    if (!platform::DirectoryExists(folder.c_str())) return {};
    // The sums file was written atomically after the set: when it is there, the set is whole.
    if (const auto bytes = platform::ReadFileBytes(Staged(slot, SlotLeaf(slot, ".sum")).c_str()))
        if (const auto sums = ParseSaveSums(*bytes)) {
            // A staged set that the disk lost part of, before any file was moved, is given up: the
            // slot keeps its old game whole. Once moves began, only going on can finish the slot.
            bool allStaged = true;
            std::string damaged;
            for (const SaveSum& sum : *sums) {
                const std::string file = Staged(slot, sum.leaf);
                const auto staged = platform::ReadFileBytes(file.c_str());
                if (!staged)
                    allStaged = false;
                else if (!Matches(staged, sum) && damaged.empty())
                    damaged = file;
            }
            if (allStaged && !damaged.empty()) {
                Note(damaged, "cannot be read", __LINE__);
            } else if (const Moved moved = MoveStaged(slot, *sums); !moved.failed.file.empty()) {
                return moved.failed;
            }
        }
    RemoveStaging(slot);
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
    auto fail = [&](const std::string& file) {
        Note(file, "cannot be written", __LINE__);
        failed = file;
        RemoveStaging(slot);
        return false;
    };
    // The label goes with its game: staged beside it and covered by the same sums.
    const std::vector<uint8_t> label = NextLabels()[size_t(slot)].value_or(std::vector<uint8_t>{});
    NextLabels()[size_t(slot)].reset();
    const std::string labelFile = Staged(slot, SlotLeaf(slot, ".lbl"));
    if (!platform::WriteFileAtomic(labelFile.c_str(), label.data(), label.size())) return fail(labelFile);
    std::vector<SaveSum> sums;
    for (const platform::DirectoryEntry& e : platform::ListDirectory(SaveStagingFolder(slot).c_str())) {
        if (e.isDirectory || e.name == sumsLeaf) continue;
        // The sums are taken from the disk, so that they hold what a load will read.
        const auto bytes = platform::ReadFileBytes(Staged(slot, e.name).c_str());
        if (!bytes) return fail(Staged(slot, e.name));
        sums.push_back({e.name, bytes->size(), SaveSumHash(*bytes)});
    }
    const std::string text = FormatSaveSums(sums);
    const std::string sumsFile = Staged(slot, sumsLeaf);
    if (!platform::WriteFileAtomic(sumsFile.c_str(), text.data(), text.size())) return fail(sumsFile);
    const Moved moved = MoveStaged(slot, sums);
    if (moved.failed.file.empty()) {
        RemoveStaging(slot);
        return true;
    }
    // Nothing of the slot changed: the save failed and its staging goes. Once a file moved, the
    // staged rest is the slot's game and the next start, save or load of the slot finishes it;
    // unless a staged file was damaged on the disk, which no start can finish: that save failed.
    if (moved.count > 0 && !moved.failed.damaged) return true;
    failed = moved.failed.file;
    if (moved.count == 0) RemoveStaging(slot);
    return false;
}
