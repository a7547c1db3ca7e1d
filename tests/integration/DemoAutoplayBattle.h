#pragma once

// The demo battle started in this process by the autoplay's own stage start, every side played
// by the computer and every clock following the frames.

#include "DemoBattleGame.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

// One frame as the main loop runs it.
inline void DemoAutoplayFrame() {
    GameTimerProc(0, 0, 0, 0, 0);
    TheGameController->Frame(0);
}

// Writes the demo into `folder`, starts the game there and runs the frames until the stage of
// "stage01.stg" is under way with the seed given.
inline void StartDemoAutoplayBattle(const std::filesystem::path& folder, uint32_t seed) {
    std::string error;
    EXPECT_TRUE(StartDemoBattleGame(folder, error)) << error;
    AutoplaySettings autoplay;
    autoplay.stageFile = "stage01.stg";
    autoplay.seeded = true;
    autoplay.seed = seed;
    InstallAutoplay(autoplay);
    for (int i = 0; i < 10 && TheGameController->mode != 1; ++i)
        DemoAutoplayFrame();
}

inline void EndDemoAutoplayBattle() {
    TearDownProgram();
    InstallAutoplay(AutoplaySettings{});
}
