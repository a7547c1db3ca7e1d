#include "stagefiles/SaveSlots.h"

#include "platform/Files.h"
#include "stagefiles/SaveSetSums.h"
#include "stagefiles/SaveSlotTrial.h"
#include "stagefiles/SlotStaging.h"
#include "stagefiles/StageFileSet.h"
#include "stagefiles/StageReader.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <vector>

namespace {

constexpr std::string_view kSaveFolder = ".\\Save\\";

std::string Leaf(const std::string& path) {
    return path.substr(std::min(path.size(), kSaveFolder.size()));
}

// What a load of the slot reads: the main file, the map files and the companions of a running game.
std::vector<std::string> SlotFiles(const char* path) {
    StageFileSwitches s = CurrentStageFileSwitches();
    s.freshStage = 0;
    s.mapKeptOutside = 0;
    const std::string base = StageBaseName(path);
    std::vector<std::string> files{path};
    const std::string map = StageMapName(base, s);
    for (const char* ending : {".m", ".x", ".cmb"})
        files.push_back(map + ending);
    // The second fog layer is read when it is there.
    if (platform::FileExists((map + ".csm").c_str())) files.push_back(map + ".csm");
    for (const std::string& f : StageCompanionFiles(base, s))
        files.push_back(f);
    return files;
}

SlotFault Fail(const std::string& file, bool gone) {
    return {file, gone, false, false};
}

SaveSetFiles TrialFiles(const char* path) {
    StageFileSwitches s = CurrentStageFileSwitches();
    s.freshStage = 0;
    s.mapKeptOutside = 0;
    SaveSetFiles set;
    const std::string base = StageBaseName(path);
    set.mapBase = StageMapName(base, s);
    set.mapLayers = {set.mapBase + ".x", set.mapBase + ".cmb"};
    if (platform::FileExists((set.mapBase + ".csm").c_str())) set.mapLayers.push_back(set.mapBase + ".csm");
    set.mainFile = path;
    set.companions = StageCompanionFiles(base, s);
    return set;
}

} // namespace

SlotFault CheckSaveSlot(int slot) {
    const char* path = SaveSlotFileName(slot);
    if (!path) return Fail(".\\Save\\", true);
    // A failed save whose old game cannot be put back yet leaves the slot between two games: it
    // names the slot file the game could not replace, not one of the files it did.
    const StagedFault f = FinishInterruptedSave(slot);
    const std::string sumsName = SaveSumsFileName(slot);
    const bool sumsThere =
        platform::FileExists(sumsName.c_str()) || platform::DirectoryExists(sumsName.c_str());
    // A damaged journal alone says nothing of the files: where the sums are there they decide.
    if (!f.file.empty() && !(f.onlyTheLeftover && sumsThere)) return {f.file, false, !f.damaged, true};
    // Without its journal and its sums, a save cut off while it moved its files in leaves only its
    // keep: the slot is then not taken for an earlier version's save, which has no sums either.
    if (!sumsThere && SaveKeepStands(slot)) return Fail(sumsName, true);
    const std::vector<std::string> files = SlotFiles(path);
    for (const std::string& file : files)
        if (!platform::FileExists(file.c_str())) return Fail(file, true);
    // A sums file that is there must be read whole: only a save of an earlier version has none.
    if (sumsThere) {
        const auto sumsBytes = platform::ReadFileBytes(sumsName.c_str());
        const auto sums = sumsBytes ? ParseSaveSums(*sumsBytes) : std::nullopt;
        if (!sums) return Fail(sumsName, false);
        // Each file the load reads must be the one the save wrote; the ".castle" listing, which
        // no load reads, is left out.
        for (const std::string& file : files) {
            const auto sum = std::find_if(sums->begin(), sums->end(),
                                          [&](const SaveSum& s) { return s.leaf == Leaf(file); });
            const auto bytes = platform::ReadFileBytes(file.c_str());
            if (!bytes || sum == sums->end() || bytes->size() != sum->size ||
                SaveSumHash(*bytes) != sum->hash)
                return Fail(file, false);
        }
    }
    // With or without sums, every file is read to its end by its own reader, away from the running
    // game.
    SlotFault fault;
    SaveSetReadsWhole(TrialFiles(path), fault.file, fault.missing);
    return fault;
}

void NoteSlotFault(const SlotFault& fault, int line) {
    if (!fault.file.empty() && !fault.noted) NoteUnreadStageFile(fault.file, line, fault.missing);
}

SavedLabelCheck CheckSavedLabel(int slot, std::span<const uint8_t> bytes) {
    const std::string sumsName = SaveSumsFileName(slot), labelName = SaveLabelFileName(slot);
    if (sumsName.empty() ||
        (!platform::FileExists(sumsName.c_str()) && !platform::DirectoryExists(sumsName.c_str())))
        return SavedLabelCheck::Unlisted;
    const auto sumsBytes = platform::ReadFileBytes(sumsName.c_str());
    const auto sums = sumsBytes ? ParseSaveSums(*sumsBytes) : std::nullopt;
    if (!sums) return SavedLabelCheck::Unreadable;
    const auto sum =
        std::find_if(sums->begin(), sums->end(), [&](const SaveSum& s) { return s.leaf == Leaf(labelName); });
    if (sum == sums->end()) return SavedLabelCheck::Unlisted;
    return bytes.size() == sum->size && SaveSumHash(bytes) == sum->hash ? SavedLabelCheck::Matches
                                                                        : SavedLabelCheck::Differs;
}

bool SaveSlotHoldsGame(int slot) {
    return CheckSaveSlot(slot).file.empty();
}

bool SaveSlotWritten(int slot) {
    const char* path = SaveSlotFileName(slot);
    if (!path) return false;
    const std::string base = StageBaseName(path);
    for (const char* ending : {".age", ".sum", ".lbl", ".m", ".spr", ".evt"})
        if (platform::FileExists((base + ending).c_str())) return true;
    return false;
}

std::string SavedStageName(int slot) {
    const char* path = SaveSlotFileName(slot);
    const auto bytes = path ? platform::ReadFileBytes(path) : std::nullopt;
    if (!bytes) return {};
    // The presence word, then the stage block's size and the block, which opens with the name.
    StageReader in(*bytes, StageLoadMode::Restore);
    in.u32();
    const uint32_t size = in.u32();
    char name[21] = {};
    if (!in.ok() || !in.Bytes(name, std::min<uint32_t>(size, 20))) return {};
    return std::string(name);
}
