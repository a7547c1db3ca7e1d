#include "stagefiles/SaveSlotTrial.h"

#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/ScreenSettings.h"
#include "engine/LinkList.h"
#include "events/EventFile.h"
#include "platform/Files.h"
#include "records/ScenarioData.h"
#include "records/TemplateTables.h"
#include "stagefiles/DeadOfficerFile.h"
#include "stagefiles/GarrisonFile.h"
#include "stagefiles/GateFile.h"
#include "stagefiles/ItemFile.h"
#include "stagefiles/SoldierFile.h"
#include "stagefiles/StageReader.h"
#include "world/BattleMap.h"
#include "world/MapFiles.h"

#include <optional>

namespace {

bool EndsWith(const std::string& name, const char* ending) {
    const std::string tail(ending);
    return name.size() >= tail.size() && name.compare(name.size() - tail.size(), tail.size(), tail) == 0;
}

// The battle map the readers fill while the running game's map, controller and settings are put
// aside: nothing read reaches the running world, and all of it goes with the trial.
class TrialWorld {
public:
    // The frame timer's thread reads the controller and settings pointers: they change under its lock.
    TrialWorld() : map_(TheBattleMap) {
        std::lock_guard lock(TimerWorldLock());
        controller_ = TheGameController;
        settings_ = TheScreenSettings;
        TheGameController = nullptr;
        TheScreenSettings = nullptr;
        TheBattleMap = trial_;
    }
    ~TrialWorld() {
        TheBattleMap = trial_;
        // The world goes as a loaded one does when the next stage comes: its records first.
        if (trial_->scenario) trial_->scenario->Clear();
        delete trial_;
        TheBattleMap = map_;
        std::lock_guard lock(TimerWorldLock());
        TheGameController = controller_;
        TheScreenSettings = settings_;
    }
    TrialWorld(const TrialWorld&) = delete;
    TrialWorld& operator=(const TrialWorld&) = delete;

    BattleMap& map() { return *trial_; }

private:
    BattleMap* map_;
    GameController* controller_ = nullptr;
    ScreenSettings* settings_ = nullptr;
    BattleMap* trial_ = new BattleMap;
};

// A companion read whole by its own reader, every byte taken.
bool CompanionReads(const std::string& file, const std::vector<uint8_t>& bytes, BattleMap& map,
                    const SaveSetFiles& set) {
    Zu_StageSet& stage = *map.stageSet;
    StageReader in(bytes, set.mode);
    bool read = false;
    if (EndsWith(file, ".evt")) {
        LinkList events;
        read = ReadEventFile(bytes, events);
        DeleteEvents(events);
        return read;
    }
    if (EndsWith(file, ".spr")) {
        SoldierFileLayout layout;
        read = ReadSoldiers(in, stage, layout);
    } else if (EndsWith(file, ".soldier")) {
        read = ReadGarrisons(in, stage);
    } else if (EndsWith(file, ".gat")) {
        read = ReadGates(in, stage, GateFileKind::Gate);
    } else if (EndsWith(file, ".dor")) {
        read = ReadGates(in, stage, GateFileKind::Door);
    } else if (EndsWith(file, ".itm")) {
        if (!map.mapItems) map.mapItems = new LinkList;
        read = ReadMapItems(in, *map.mapItems);
    } else if (EndsWith(file, ".dead")) {
        if (!map.deadOfficers) map.deadOfficers = new LinkList;
        read = ReadDeadOfficers(in, *map.deadOfficers);
    } else {
        return true;
    }
    return read && in.ok() && (!set.toTheEnd || in.remaining() == 0);
}

// The main file read into the trial world's map.
bool MainFileReads(const std::vector<uint8_t>& bytes, StageLoadMode mode) {
    TemplateTables tables;
    StageReader in(bytes, mode);
    return tables.ReadMainFile(in) && TheBattleMap->stageSet;
}

} // namespace

bool MainFileReadsWhole(const std::string& file, StageLoadMode mode) {
    const auto bytes = platform::ReadFileBytes(file.c_str());
    if (!bytes) return false;
    TrialWorld world;
    return MainFileReads(*bytes, mode);
}

bool SaveSetReadsWhole(const SaveSetFiles& set, std::string& failed, bool& missing) {
    failed.clear();
    missing = false;
    auto fail = [&](const std::string& file) {
        failed = file;
        missing = !platform::FileExists(file.c_str());
        return false;
    };
    const std::string mapFile = set.mapBase + ".m";
    const auto mapBytes = platform::ReadFileBytes(mapFile.c_str());
    MapGrid grid;
    if (!mapBytes || !ParseMapFile(*mapBytes, grid)) return fail(mapFile);
    // The minimap layers are pictures of a fixed size: the loader takes their first bytes.
    for (const std::string& layer : set.mapLayers) {
        const auto bytes = platform::ReadFileBytes(layer.c_str());
        if (!bytes || bytes->size() < kMinimapBytes) return fail(layer);
    }

    TrialWorld world;
    BattleMap& map = world.map();
    const int32_t w = grid.width, r = grid.rows;
    map.SetCells(std::move(grid.cells), w, r);
    map.validBounds = {0, 0, w, r};
    map.AllocGrid();

    const auto mainBytes = platform::ReadFileBytes(set.mainFile.c_str());
    // The main file is written over the old one without cutting it: a shorter game leaves the
    // old tail behind its trailer, which the load never reads.
    if (!mainBytes || !MainFileReads(*mainBytes, set.mode)) return fail(set.mainFile);
    for (const std::string& file : set.companions) {
        const auto bytes = platform::ReadFileBytes(file.c_str());
        if (!bytes || !CompanionReads(file, *bytes, map, set)) return fail(file);
    }
    return true;
}
