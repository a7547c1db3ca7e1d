// A game loaded from the main menu waits, paused, for P: the picture it waits on is the loaded
// battle's map, not the load screen it came from.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

bool ShowsPause(const Frame& f) {
    return f.Count(220, 230, 580, 330, kGoldFrame) > 500;
}

// Blue pixels in a patch at the top right: the load screen's night sky, where the loaded map has
// grass or tilled earth (the pause picture dims both alike).
int LoadScreenLeft(const Frame& f) {
    int n = 0;
    for (int y = 10; y < 60; ++y)
        for (int x = 620; x < 780; ++x) {
            const Rgb p = f.At(x, y);
            if (p.b > p.g + 8) ++n;
        }
    return n;
}

TEST(PlayerLoadPicture, ThePausedLoadedGameShowsItsMapNotTheLoadScreen) {
    const player::Run run = Play("load_picture", 3000, 200);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame load = run.Dump("load");
    ASSERT_TRUE(load.Valid());
    ASSERT_GT(LoadScreenLeft(load), 6000) << "the load screen was up";
    bool paused = false;
    for (const char* name : {"f1", "f2", "f3", "f4", "f5"}) {
        const Frame f = run.Dump(name);
        ASSERT_TRUE(f.Valid()) << name;
        if (!ShowsPause(f)) continue;
        paused = true;
        EXPECT_LT(LoadScreenLeft(f), 400) << name << " shows the pause picture over the load screen";
        break;
    }
    EXPECT_TRUE(paused) << "the loaded game waits, paused";
}

} // namespace
