#include "stagefiles/SlotStaging.h"

#include "platform/Files.h"
#include "stagefiles/SaveSetSums.h"
#include "stagefiles/SaveSlots.h"

#include <optional>
#include <vector>

namespace {

constexpr int kSlots = 16;
const char kSaveFolder[] = ".\\Save\\";

SaveRenameHook& Hook() {
    static SaveRenameHook hook = nullptr;
    return hook;
}

std::string SlotLeafBase(int slot) {
    const char* path = SaveSlotFileName(slot);
    if (!path) return {};
    std::string leaf = std::string(path).substr(sizeof kSaveFolder - 1);
    return leaf.substr(0, leaf.rfind('.'));
}

std::string SumsLeaf(int slot) {
    const std::string base = SlotLeafBase(slot);
    return base.empty() ? base : base + ".sum";
}

std::string Staged(int slot, const std::string& leaf) {
    return SaveStagingFolder(slot) + "\\" + leaf;
}

void ClearFolder(const std::string& folder) {
    for (const platform::DirectoryEntry& e : platform::ListDirectory(folder.c_str()))
        if (!e.isDirectory) platform::DeleteFile((folder + "\\" + e.name).c_str());
}

void RemoveStaging(int slot) {
    const std::string folder = SaveStagingFolder(slot);
    ClearFolder(folder);
    platform::RemoveDirectory(folder.c_str());
}

// Moves what is still staged over the slot, the sums file last; true when all of it moved.
bool MoveStaged(int slot, const std::vector<SaveSum>& sums) {
    int renames = 0;
    auto move = [&](const std::string& leaf) {
        const std::string from = Staged(slot, leaf);
        if (!platform::FileExists(from.c_str())) return true;
        if (Hook()) Hook()(++renames);
        return platform::RenameFile(from.c_str(), (kSaveFolder + leaf).c_str());
    };
    bool moved = true;
    for (const SaveSum& s : sums)
        moved &= move(s.leaf);
    if (!moved) return false;
    return move(SumsLeaf(slot));
}

} // namespace

void SetSaveRenameHook(SaveRenameHook hook) {
    Hook() = hook;
}

std::string SaveSumsFileName(int slot) {
    const std::string leaf = SumsLeaf(slot);
    return leaf.empty() ? leaf : kSaveFolder + leaf;
}

std::string SaveStagingFolder(int slot) {
    return std::string(kSaveFolder) + "~slot" + std::to_string(slot);
}

void FinishInterruptedSave(int slot) {
    if (slot < 0 || slot >= kSlots) return;
    const std::string folder = SaveStagingFolder(slot);
    if (!platform::DirectoryExists(folder.c_str())) return;
    // The sums file was written atomically after the set: when it is there, the set is whole.
    if (const auto bytes = platform::ReadFileBytes(Staged(slot, SumsLeaf(slot)).c_str()))
        if (const auto sums = ParseSaveSums(*bytes)) {
            // A staged set that the disk lost part of, before any file was moved, is given up: the
            // slot keeps its old game whole. Once moves began, only going on can finish the slot.
            bool allStaged = true, stagedWhole = true;
            for (const SaveSum& sum : *sums) {
                const auto staged = platform::ReadFileBytes(Staged(slot, sum.leaf).c_str());
                if (!staged)
                    allStaged = false;
                else if (staged->size() != sum.size || SaveSumHash(*staged) != sum.hash)
                    stagedWhole = false;
            }
            if ((stagedWhole || !allStaged) && !MoveStaged(slot, *sums)) return;
        }
    RemoveStaging(slot);
}

void FinishInterruptedSaves() {
    for (int slot = 0; slot < kSlots; ++slot)
        FinishInterruptedSave(slot);
}

bool OpenSaveStaging(int slot) {
    if (slot < 0 || slot >= kSlots) return false;
    const std::string folder = SaveStagingFolder(slot);
    ClearFolder(folder);
    return platform::CreateDirectory(folder.c_str()) || platform::DirectoryExists(folder.c_str());
}

bool CommitSaveStaging(int slot) {
    const std::string sumsLeaf = SumsLeaf(slot);
    std::vector<SaveSum> sums;
    bool read = !sumsLeaf.empty();
    for (const platform::DirectoryEntry& e : platform::ListDirectory(SaveStagingFolder(slot).c_str())) {
        if (e.isDirectory || e.name == sumsLeaf || !read) continue;
        // The sums are taken from the disk, so that they hold what a load will read.
        const auto bytes = platform::ReadFileBytes(Staged(slot, e.name).c_str());
        if (!bytes) {
            read = false;
            break;
        }
        sums.push_back({e.name, bytes->size(), SaveSumHash(*bytes)});
    }
    const std::string text = FormatSaveSums(sums);
    if (!read || sums.empty() ||
        !platform::WriteFileAtomic(Staged(slot, sumsLeaf).c_str(), text.data(), text.size())) {
        RemoveStaging(slot);
        return false;
    }
    if (!MoveStaged(slot, sums)) return false;
    RemoveStaging(slot);
    return true;
}
