#pragma once

// A demo stage started in this process as the autoplay starts it: the folder is written by the
// demo's own writers, the game's start-up objects are made, and the seeded autoplay start begins
// the stage; `Frame` runs one frame of the game as its window does under autoplay.

#include "DemoBattleGame.h"

#include "support/TempFolder.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

class DemoAutoplayStage {
protected:
    void StartStage(const std::string& stageFile, uint32_t seed) {
        std::string error;
        ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
        AutoplaySettings autoplay;
        autoplay.stageFile = stageFile;
        autoplay.seeded = true;
        autoplay.seed = seed;
        InstallAutoplay(autoplay);
        for (int i = 0; i < 10 && TheGameController->mode != 1; ++i)
            Frame();
        ASSERT_EQ(TheGameController->mode, 1);
    }
    static void EndStage() {
        TearDownProgram();
        InstallAutoplay(AutoplaySettings{});
    }
    static void Frame() {
        GameTimerProc(0, 0, 0, 0, 0);
        TheGameController->Frame(0);
    }

    testsupport::TempFolder folder;
};
