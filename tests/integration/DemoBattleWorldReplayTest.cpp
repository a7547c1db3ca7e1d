// The demo battle played twice in one process from the same seed: the second stage start must
// leave nothing of the first behind, so both battles walk through the same worlds frame by frame.
#include "DemoAutoplayBattle.h"

#include "support/TempFolder.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/StageSet.h"
#include "Program/WorldDigest.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <cstdint>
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

} // namespace
