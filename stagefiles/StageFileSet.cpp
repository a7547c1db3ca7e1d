/*
 * Works out which files make up a stage and how failures to read them are handled.
 * CurrentStageFileSwitches copies the controller's and screen settings' switches into one value,
 * and the name and file-list helpers read only that value. A map name, the companion file list,
 * which files may be absent and which a generated stage lacks all follow from the fresh-stage
 * flag, the campaign stage and the game kind. Files that are not read are recorded in the error
 * list and the error log.
 */
#include "stagefiles/StageFileSet.h"

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "engine/ErrorList.h"
#include "engine/Tools.h"

#include <algorithm>

StageFileSwitches CurrentStageFileSwitches() {
    StageFileSwitches s;
    if (const GameController* c = TheGameController) {
        s.freshStage = c->freshStage;
        s.campaignStage = c->campaignStage;
        s.gameKind = c->gameKind;
        // A network game on a generated map is the kind-3 game that keeps its own map.
        s.gameKindOption = c->randomMap;
    }
    if (const ScreenSettings* settings = TheScreenSettings) {
        s.battleStarted = settings->battleStarted;
        s.mapKeptOutside = settings->mapKeptOutside;
    }
    return s;
}

std::string StageBaseName(std::string_view path) {
    const size_t separator = path.find_last_of("\\/");
    const size_t dot = path.rfind('.');
    // An extension is stripped only when its dot falls after the last separator:
    // "maps/stage01.map" gives "maps/stage01", while "a.b/stage" is kept whole.
    if (dot == std::string_view::npos || (separator != std::string_view::npos && dot < separator))
        return std::string(path);
    return std::string(path.substr(0, dot));
}

bool SameStageName(std::string_view a, std::string_view b) {
    // Both ranges are compared in full, so names of different lengths never match; only ASCII
    // letters are folded.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
        return lower(x) == lower(y);
    });
}

std::string StageMapName(const std::string& base, const StageFileSwitches& s) {
    if (s.mapKeptOutside) return {};
    // A fresh stage of campaign stages 1 to 6, or a fresh kind-3 game with option 0, uses the
    // shared map "stage01".
    const bool sharedMap = s.freshStage == 1 && ((s.campaignStage >= 1 && s.campaignStage <= 6) ||
                                                 (s.gameKind == 3 && s.gameKindOption == 0));
    return sharedMap ? "stage01" : base;
}

std::vector<std::string> StageCompanionFiles(const std::string& base, const StageFileSwitches& s) {
    std::vector<std::string> files{base + ".spr"};
    // For a fresh base "s" the list is s.spr, s.dor, s.itm, s.dead and s.evt. A saved game adds
    // s.soldier before the battle starts and reads s.gat instead of s.dor.
    if (s.battleStarted == 0 && s.freshStage == 0) files.push_back(base + ".soldier");
    files.push_back(base + (s.freshStage == 0 ? ".gat" : ".dor"));
    for (const char* ending : {".itm", ".dead", ".evt"})
        files.push_back(base + ending);
    return files;
}

namespace {
bool EndsWith(const std::string& name, std::string_view ending) {
    return name.size() >= ending.size() &&
           name.compare(name.size() - ending.size(), ending.size(), ending) == 0;
}
} // namespace

bool StageFileOptional(const std::string& file, const StageFileSwitches& s) {
    // The map's second fog layer is read when it is there, for a stage or a saved game.
    if (EndsWith(file, ".csm")) return true;
    // Apart from .csm, a file may be absent only on a fresh stage.
    if (s.freshStage != 1) return false;
    for (std::string_view ending : {".itm", ".dead", ".evt", ".dor"})
        if (EndsWith(file, ending)) return true;
    return false;
}

bool GeneratedStageLacks(const std::string& file, const StageFileSwitches& s) {
    // A fresh kind-3 stage with its option set comes with only its .dor file.
    const bool generated = s.freshStage == 1 && s.gameKind == 3 && s.gameKindOption != 0;
    return generated && !EndsWith(file, ".dor");
}

void NoteUnreadStageFile(const std::string& file, int line, bool missing) {
    Zu_ErrorList::Global().Add(file.c_str(), line, missing ? Zu_ErrorList::KindOpen : Zu_ErrorList::KindRead,
                               0);
    Zu_Tools::WriteErrorLog(file.c_str(), missing ? "cannot be opened" : "cannot be read", line, 0, 0, 0, 1);
}
