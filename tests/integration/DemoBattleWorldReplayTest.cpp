// The demo battle, and the camp stage's frontier, each played twice in one process from the same
// seed: the second stage start must leave nothing of the first behind, so both battles walk through
// the same worlds frame by frame.
#include "DemoAutoplayBattle.h"
#include "DemoAutoplayStage.h"
#include "DemoExtraStages.h"

#include "support/TempFolder.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/StageSet.h"
#include "Program/WorldDigest.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kFrames = 2400; // the seed-3 battle ends within this

// Digests of the world after each frame of the autoplay battle, from its stage start on.
std::vector<uint64_t> PlayDemoBattle(uint32_t seed) {
    testsupport::TempFolder folder;
    std::vector<uint64_t> digests;
    StartDemoAutoplayBattle(folder.path(), seed);
    for (int i = 0; i < kFrames && TheGameController->mode == 1 && CurrentStageSet(); ++i) {
        DemoAutoplayFrame();
        if (CurrentStageSet()) digests.push_back(WorldDigest());
    }
    EndDemoAutoplayBattle();
    return digests;
}

TEST(DemoBattleWorldReplay, TheSameBattleTwiceInOneProcessMeetsTheSameWorldEveryFrame) {
    const std::vector<uint64_t> a = PlayDemoBattle(3);
    const std::vector<uint64_t> b = PlayDemoBattle(3);
    ASSERT_GT(a.size(), 1000u) << "the battle did not run";
    size_t parted = 0;
    while (parted < a.size() && parted < b.size() && a[parted] == b[parted])
        ++parted;
    EXPECT_EQ(parted, a.size()) << "the second battle parts from the first at frame " << parted;
    EXPECT_EQ(a.size(), b.size());
}

// The frontier at the fastest days the "+" key gives, long enough for its months to turn and its
// captains to meet; the world's digest after each frame.
class FrontierRun : protected DemoAutoplayStage {
public:
    std::vector<uint64_t> Play(uint32_t seed, int frames) {
        std::vector<uint64_t> digests;
        std::string error;
        EXPECT_TRUE(WriteDemoExtraStages(folder.path().string(), error)) << error;
        StartStage("stage06.stg", seed);
        if (::testing::Test::HasFatalFailure()) return digests;
        MainWndProc(nullptr, platform::WM_ACTIVATEAPP, 1, 0);
        for (int i = 0; i < 10; ++i)
            MainWndProc(nullptr, platform::WM_KEYDOWN, platform::VK_ADD, 0);
        for (int i = 0; i < frames && TheGameController->mode == 1 && CurrentStageSet(); ++i) {
            Frame();
            if (CurrentStageSet()) digests.push_back(WorldDigest());
        }
        EndStage();
        return digests;
    }
};

// The game before it, started and ended in this process, hands this one nothing: not the frame
// its window still had waiting, which moved every clock of the run by a read.
TEST(DemoBattleWorldReplay, TheFrontierTwiceInOneProcessMeetsTheSameWorldEveryFrame) {
    constexpr int kFrontierFrames = 8000;
    const std::vector<uint64_t> a = FrontierRun().Play(7, kFrontierFrames);
    const std::vector<uint64_t> b = FrontierRun().Play(7, kFrontierFrames);
    ASSERT_EQ(a.size(), size_t(kFrontierFrames)) << "the frontier did not run";
    size_t parted = 0;
    while (parted < a.size() && parted < b.size() && a[parted] == b[parted])
        ++parted;
    EXPECT_EQ(parted, a.size()) << "the second frontier parts from the first at frame " << parted;
    EXPECT_EQ(a.size(), b.size());
}

} // namespace
