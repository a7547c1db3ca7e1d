#pragma once

// What the save slot tests share: a slot's files as bytes, put into the save folder and read back,
// and the old game of slot 0 that a failed save must leave.

#include "Program/GameController.h"
#include "Program/ScreenSettings.h"
#include "events/EventManager.h"
#include "records/TemplateTables.h"
#include "stagefiles/SaveSlots.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

namespace slottest {

namespace fs = std::filesystem;

using Files = std::map<std::string, std::string>;

// The map view a save reads and the event manager a load makes go with the test's world.
struct ScreensRelease {
    ScreensRelease() = default;
    ScreensRelease(const ScreensRelease&) = delete;
    ScreensRelease& operator=(const ScreensRelease&) = delete;
    ~ScreensRelease() {
        delete TheGameController->gameScreen;
        TheGameController->gameScreen = nullptr;
        delete TheGameController->eventManager;
        TheGameController->eventManager = nullptr;
    }
};

inline std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every name in the folder, hidden ones too.
inline std::vector<std::string> FolderNames(const fs::path& folder) {
    std::vector<std::string> names;
    if (!fs::exists(folder)) return names;
    for (const auto& e : fs::directory_iterator(folder))
        names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save in the slot, kept away as its files' bytes.
inline Files SavedFiles(int slot) {
    Files files;
    const std::string stem = std::string(SaveSlotFileName(slot)).substr(7, 8);
    for (const auto& e : fs::directory_iterator("Save"))
        if (e.is_regular_file() && e.path().filename().string().rfind(stem, 0) == 0)
            files[e.path().filename().string()] = ReadText(e.path());
    return files;
}

inline void PutFiles(const fs::path& folder, const Files& files) {
    fs::create_directories(folder);
    for (const auto& [name, bytes] : files)
        std::ofstream(folder / name, std::ios::binary) << bytes;
}

// The slot's old game as this version saves it, or as an earlier one left it: without its sums and
// label, which a failed save must not leave behind either.
enum class OldGame { WithSums, EarlierVersion };

// Slot 0 saved in the year 200, the world then moved on to 210.
inline Files SaveOldGame(TemplateTables& tables, OldGame kind) {
    fs::remove_all("Save");
    TheScreenSettings->year = 200;
    EXPECT_EQ(tables.SaveGame(0), 1);
    if (kind == OldGame::EarlierVersion) {
        fs::remove("Save/dynasty1.sum");
        fs::remove("Save/dynasty1.lbl");
    }
    TheScreenSettings->year = 210;
    return SavedFiles(0);
}

// After the start that follows the fault, the slot holds the old game whole and nothing else.
inline void ExpectTheOldGameWhole(TemplateTables& tables, const Files& oldGame) {
    EXPECT_TRUE(SavedFiles(0) == oldGame);
    EXPECT_EQ(FolderNames("Save").size(), oldGame.size()) << "nothing staged or kept left";
    ASSERT_EQ(tables.LoadGame(0), 1) << tables.unreadFile;
    EXPECT_EQ(TheScreenSettings->year, 200);
    TheScreenSettings->year = 210;
}

} // namespace slottest
