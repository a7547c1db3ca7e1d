#include "stagefiles/SaveSlots.h"

#include "engine/LinkList.h"
#include "events/EventFile.h"
#include "platform/Files.h"
#include "stagefiles/SaveSetSums.h"
#include "stagefiles/SlotStaging.h"
#include "stagefiles/StageFileSet.h"
#include "stagefiles/StageReader.h"

#include <algorithm>
#include <vector>

namespace {

const char kSaveFolder[] = ".\\Save\\";

std::string Leaf(const std::string& path) {
    return path.substr(std::min(path.size(), sizeof kSaveFolder - 1));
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

bool MainFileHoldsGame(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 4) return false;
    StageReader in(bytes, StageLoadMode::Restore);
    return in.u32() != 0;
}

bool Fail(std::string& failed, bool& missing, const std::string& file, bool gone) {
    failed = file;
    missing = gone;
    return false;
}

} // namespace

bool CheckSaveSlot(int slot, std::string& failed, bool& missing) {
    failed.clear();
    missing = false;
    const char* path = SaveSlotFileName(slot);
    if (!path) return false;
    FinishInterruptedSave(slot);
    const std::vector<std::string> files = SlotFiles(path);
    const std::string sumsName = SaveSumsFileName(slot);
    if (const auto sumsBytes = platform::ReadFileBytes(sumsName.c_str())) {
        const auto sums = ParseSaveSums(*sumsBytes);
        if (!sums) return Fail(failed, missing, sumsName, false);
        // Each file the load reads must be the one the save wrote; the ".castle" listing, which
        // no load reads, is left out.
        for (const std::string& file : files) {
            const auto sum = std::find_if(sums->begin(), sums->end(),
                                          [&](const SaveSum& s) { return s.leaf == Leaf(file); });
            const auto bytes = platform::ReadFileBytes(file.c_str());
            if (!bytes) return Fail(failed, missing, file, !platform::FileExists(file.c_str()));
            if (sum == sums->end() || bytes->size() != sum->size || SaveSumHash(*bytes) != sum->hash)
                return Fail(failed, missing, file, false);
        }
    } else {
        // A save of an earlier version has no sums: each file must at least be there.
        for (const std::string& file : files)
            if (!platform::FileExists(file.c_str())) return Fail(failed, missing, file, true);
        const auto events = platform::ReadFileBytes(files.back().c_str());
        LinkList list;
        const bool eventsRead = events && ReadEventFile(*events, list);
        DeleteEvents(list);
        if (!eventsRead) return Fail(failed, missing, files.back(), false);
    }
    const auto main = platform::ReadFileBytes(path);
    if (!main || !MainFileHoldsGame(*main)) return Fail(failed, missing, path, !main);
    return true;
}

bool SaveSlotHoldsGame(int slot) {
    std::string failed;
    bool missing = false;
    return CheckSaveSlot(slot, failed, missing);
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
