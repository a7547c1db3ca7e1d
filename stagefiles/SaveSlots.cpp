#include "stagefiles/SaveSlots.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "Program/StageSet.h"
#include "engine/Tools.h"
#include "platform/Files.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "records/ScenarioData.h"
#include "records/TemplateTables.h"
#include "stagefiles/PassRecordFile.h"
#include "stagefiles/SlotStaging.h"
#include "stagefiles/StageFileSet.h"
#include "stagefiles/StagePlayChecks.h"
#include "stagefiles/StageReader.h"
#include "world/BattleMap.h"
#include "world/MapFiles.h"
#include "world/MapView.h"
#include "world/RouteGraph.h"

#include <string>

namespace {

constexpr int kSlots = 16;

// Saving and loading a slot treat the set as a running game, not a stage's start.
class SlotSwitches {
public:
    SlotSwitches() {
        if (TheScreenSettings) {
            keptOutside_ = TheScreenSettings->mapKeptOutside;
            TheScreenSettings->mapKeptOutside = 0;
        }
        if (TheGameController) TheGameController->freshStage = 0;
    }
    ~SlotSwitches() {
        if (TheGameController) TheGameController->freshStage = 1;
        if (TheScreenSettings) TheScreenSettings->mapKeptOutside = keptOutside_;
    }

private:
    int32_t keptOutside_ = 0;
};

} // namespace

const char* SaveSlotFileName(int slot) {
    static const char* const names[kSlots] = {
        ".\\Save\\dynasty1.age", ".\\Save\\dynasty2.age", ".\\Save\\dynasty3.age", ".\\Save\\dynasty4.age",
        ".\\Save\\dynasty5.age", ".\\Save\\dynasty6.age", ".\\Save\\dynasty7.age", ".\\Save\\dynasty8.age",
        ".\\Save\\dynasty9.age", ".\\Save\\dynastyA.age", ".\\Save\\dynastyB.age", ".\\Save\\dynastyC.age",
        ".\\Save\\dynastyD.age", ".\\Save\\dynastyE.age", ".\\Save\\dynastyF.age", ".\\Save\\dynastyG.age",
    };
    return slot >= 0 && slot < kSlots ? names[slot] : nullptr;
}

namespace {

std::string& SaveFailure() {
    static std::string file;
    return file;
}

int SaveFailed(const std::string& file, bool note = true) {
    SaveFailure() = file;
    if (note) Zu_Tools::WriteErrorLog(file.c_str(), "cannot be written", __LINE__, 0, 0, 0, 1);
    return 0;
}

// The slot's file whose staged copy the save did not write; the slot's main file when it wrote them
// all. The player knows the slot's files, not the folder the save stages them in.
std::string FirstUnwritten(const char* path, const std::string& staged) {
    StageFileSwitches s = CurrentStageFileSwitches();
    const std::string base = StageBaseName(staged);
    std::vector<std::string> files{staged};
    if (const std::string map = StageMapName(base, s); !map.empty())
        for (const char* ending : {".m", ".csm", ".x", ".cmb"})
            files.push_back(map + ending);
    for (const std::string& f : StageCompanionFiles(base, s))
        files.push_back(f);
    files.push_back(base + ".castle");
    const std::string folder = std::string(path).substr(0, std::string(path).rfind('\\') + 1);
    for (const std::string& f : files)
        if (!platform::FileExists(f.c_str())) return folder + f.substr(f.rfind('\\') + 1);
    return path;
}

} // namespace

std::string SaveFailureFile() {
    return SaveFailure();
}

int TemplateTables::SaveGame(int slot) {
    SaveFailure().clear();
    const char* path = SaveSlotFileName(slot);
    if (!path) return 0;
    if (!MakeSaveFolder()) return SaveFailed(".\\Save");
    // A save of this slot that an earlier version left part-way has its old game put back first.
    // Where that cannot be done yet its keep stays, and this save is not made.
    if (const StagedFault f = FinishLegacySave(slot); !f.file.empty()) return SaveFailed(f.file, false);
    // The set finishes what an earlier save of the slot left, or names what stops it.
    SlotSaveSet set(slot);
    const std::string staged = set.StagedMainFile();
    if (staged.empty()) return SaveFailed(set.Failed());
    SlotSwitches switches;
    // The loaded game opens on the view the player had.
    Zu_StageSet* stage = TheBattleMap ? TheBattleMap->stageSet : nullptr;
    if (stage && TheGameController && TheGameController->gameScreen) {
        stage->SetInt(StageBlockLayout::kStartX, TheGameController->gameScreen->viewX);
        stage->SetInt(StageBlockLayout::kStartY, TheGameController->gameScreen->viewY);
    }
    const int written = SaveStage(staged.c_str());
    // Nothing was put in place yet: the set goes and the slot keeps its game.
    if (!written || !lastSaveComplete) return SaveFailed(FirstUnwritten(path, staged));
    return set.TakeFiles() && set.Commit() ? 1 : SaveFailed(set.Failed());
}

namespace {

// The loaded game starts paused, on a clock that starts again from zero.
void RestartClocks() {
    if (ScreenSettings* s = TheScreenSettings) {
        s->runningFrameCounter = 0;
        s->frameCounter100 = 0;
        s->calendarStepFrames = 0;
        s->calendarStepCount = 0;
        s->secondCounter = 0;
        s->busyState = 0;
    }
    if (GameController* c = TheGameController) {
        c->clickTimer = 0;
        c->groupKeyTimer = 0;
        c->viewStartMarker = 0;
        c->pauseScreen = 1;
        c->stageLoaded = 1;
        // The battle frame starts over with the view: the pause picture then falls on the loaded
        // map, not on the screen the load came from, and stays there until P.
        c->battlePhase = 0;
    }
}

// The map comes back covered: the sight counts are not kept with a saved game. The player's own
// troops and cities, and those of his allies, uncover it again as they did when the battle ran;
// without this the player would face a dark map until a troop of his moved.
void RestoreSight() {
    Zu_StageSet* stage = CurrentStageSet();
    if (!stage || !stage->kingdoms || !TheBattleMap || !TheBattleMap->HasCells()) return;
    const Kingdom* player = stage->playerKingdom;
    if (!player) return;
    for (Kingdom* k : ListValues<Kingdom>(*stage->kingdoms))
        if (k == player || (BattleMap::ValidSide(k->nationIndex) && player->relations[k->nationIndex] == 1))
            TheBattleMap->RefreshSight(k, 1);
    // The sight just plotted lays the ground over the cities' marks that the binding drew.
    if (TheGameController) TheGameController->PlotCityMarks();
}

// The marks picture saved with the map shows every city the minimap marked. The binding marks the
// player's side again; the cities he lost, or took and lost again, take their marks back from it.
void RestoreMarks(const char* path) {
    if (!TheGameController) return;
    auto marks = platform::ReadFileBytes((StageBaseName(path) + ".csm").c_str(), kMinimapBytes);
    if (!marks || marks->size() != kMinimapBytes) return;
    // The file's pixels are told from the kingdoms' colours in the display's layout.
    MinimapLayerToDisplay(marks->data());
    TheGameController->RestoreCityMarks(*marks);
}

} // namespace

int TemplateTables::LoadGame(int slot) {
    const char* path = SaveSlotFileName(slot);
    unreadFile.clear();
    if (!path) return 0;
    // The whole set is checked before the running game is touched: a damaged or missing file
    // leaves the player in the game they were in.
    if (const SlotFault fault = CheckSaveSlot(slot); !fault.file.empty()) {
        NoteSlotFault(fault, __LINE__);
        unreadFile = fault.file;
        return 0;
    }
    int loaded = 0;
    {
        SlotSwitches switches;
        GameController* c = TheGameController;
        if (c) c->loadingSavedGame = 1;
        loaded = LoadStage(path, 0);
        LoadOrBuildRouteCache();
        if (c && c->gameKind == 0) {
            unitBlockCity.reset(new City(100, 0));
            LoadCastleFile(unitBlockCity.get(), 0);
        }
        if (c) c->loadingSavedGame = 0;
    }
    if (loaded && unreadFile.empty()) {
        RestoreMarks(path);
        RestoreSight();
    }
    RestartClocks();
    if (loaded) ReportUnplayableStage(StageBaseName(path) + ".evt");
    return loaded;
}

int TemplateTables::ReloadStageTexts(const char* path) {
    if (TheBattleMap && TheBattleMap->scenario) TheBattleMap->scenario->Clear();
    const int read = ReadMainFile(path);
    LoadTalkTexts();
    return read;
}
