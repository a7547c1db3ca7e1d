/*
 * Tries the reads a stage load would make, without touching the stage in hand. The first failure
 * is reported through NoteUnreadStageFile, with the line that met it and whether the file was
 * absent.
 */
#include "Program/EditorStageTrial.h"

#include "platform/Files.h"
#include "stagefiles/SaveSlotTrial.h"
#include "stagefiles/StageFileSet.h"

#include <string>

// The map layers .x and .cmb are always listed, and .csm only when it exists. A missing companion
// is skipped when a generated stage lacks it or it is optional. Any other missing companion stays
// listed, so the trial fails on it.
bool EditorStageReadsWhole(const char* path) {
    if (!path || !*path) return false;
    const StageFileSwitches s = CurrentStageFileSwitches();
    const std::string base = StageBaseName(path);
    SaveSetFiles set;
    set.mode = s.freshStage == 1 ? StageLoadMode::Fresh : StageLoadMode::Restore;
    set.toTheEnd = false;
    set.mapBase = StageMapName(base, s);
    // A set whose map is kept outside it is left to the load itself.
    if (set.mapBase.empty()) return true;
    set.mapLayers = {set.mapBase + ".x", set.mapBase + ".cmb"};
    if (platform::FileExists((set.mapBase + ".csm").c_str())) set.mapLayers.push_back(set.mapBase + ".csm");
    set.mainFile = path;
    for (const std::string& file : StageCompanionFiles(base, s)) {
        const bool missing = !platform::FileExists(file.c_str());
        if (missing && (GeneratedStageLacks(file, s) || StageFileOptional(file, s))) continue;
        set.companions.push_back(file);
    }
    std::string failed;
    bool missing = false;
    if (SaveSetReadsWhole(set, failed, missing)) return true;
    // Noted as a load that met it would have noted it.
    NoteUnreadStageFile(failed, __LINE__, missing);
    return false;
}

bool EditorStageMainFileReads(const char* path) {
    if (!path || !*path) return false;
    if (MainFileReadsWhole(path, CurrentStageLoadMode())) return true;
    NoteUnreadStageFile(path, __LINE__, !platform::FileExists(path));
    return false;
}

// A stage has its own map when its base name plus ".m" exists as a file.
bool EditorStageHasOwnMap(const char* path) {
    return path && *path && platform::FileExists((StageBaseName(path) + ".m").c_str());
}
