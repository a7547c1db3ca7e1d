// A person picks LOBBY SERVER where no lobby server can be reached: the screen says the server is not
// connected and he is back on the network screen, not dropped to the main menu with nothing said.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

// Light letters in the status box across the screen's middle.
int StatusLetters(const Frame& f) {
    int n = 0;
    for (int y = 224; y < 252; ++y)
        for (int x = 204; x < 596; ++x) {
            const Rgb p = f.At(x, y);
            if (p.r > 200 && p.g > 200 && p.b > 200) ++n;
        }
    return n;
}

TEST(PlayerLobbyUnreached, TheServerNotConnectedIsToldAndTheNetworkScreenStays) {
    const player::Run run = Play("lobby_unreached", 3000, 90, "KARDOL_LOOPBACK_ONLY=1 KARDOL_LOBBY_HOST=");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame told = run.Dump("told"), back = run.Dump("back");
    ASSERT_TRUE(told.Valid());
    ASSERT_TRUE(back.Valid());
    EXPECT_NE(run.State("told").scene, 0) << "dropped to the main menu";
    EXPECT_GT(StatusLetters(told), 40) << "nothing said";
    // Back on the network screen: its three buttons, and the message gone.
    EXPECT_NE(run.State("back").scene, 0);
    EXPECT_GT(back.Count(200, 300, 600, 380, kButton), 3 * 1000);
    EXPECT_EQ(StatusLetters(back), 0);
}

} // namespace
