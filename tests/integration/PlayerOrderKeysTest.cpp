// While the keep's ORDER waits for a general, the side panels' buttons show greyed and their keys wait
// with them: F1 (CORPS), F2 and F3 (the unit panel's pages), F5 (MENU), F6 (the briefing), F7 (VIEW)
// and F8 (LIST) open nothing, and the order stands with its pointer. Once a right click on the map
// has ended it, F1, F6, F7 and F8 open their windows again.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using namespace player;

// The order's tag beside the pointer resting at (300, 300).
constexpr Box kOrderTag{316, 308, 419, 334};
constexpr Rgb kOrderTagFill{24, 20, 41};

struct Key {
    const char* name;
    const char* window; // what it opens, by class in the census
    bool afterOrder;    // pressed again once the order has ended
};

int Count(const Census& c, const char* window) {
    return int(std::count(c.windows.begin(), c.windows.end(), window));
}

TEST(PlayerOrderKeys, TheKeysOfTheGreyedButtonsWaitWhileOrderStands) {
    const player::Run run = Play("order_keys", 1000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.State("order").Hold("command"), 1) << "ORDER waits for a general";
    const Key keys[] = {
        {"f1", "Win29Window", true},  {"f2", "Win32Window", false}, {"f3", "Win34Window", false},
        {"f5", "Win26Window", false}, {"f6", "SpeechBox", true},    {"f7", "Win37Window", true},
        {"f8", "Win41Window", true},
    };
    for (const Key& k : keys) {
        SCOPED_TRACE(k.name);
        const Census waiting = run.State((std::string("order-") + k.name).c_str());
        ASSERT_EQ(waiting.mode, 1);
        EXPECT_EQ(Count(waiting, k.window), 0) << "opened while ORDER waits";
        EXPECT_EQ(waiting.Hold("command"), 1) << "ORDER stands";
        if (!k.afterOrder) continue;
        const Census ended = run.State((std::string("ended-") + k.name).c_str());
        EXPECT_EQ(ended.Hold("command"), 0);
        EXPECT_EQ(Count(ended, k.window), 1) << "opens once the order has ended";
    }
    const Frame after = run.Dump("order-keys");
    ASSERT_TRUE(after.Valid());
    EXPECT_GT(after.Count(kOrderTag, kOrderTagFill), 1000) << "the order's tag still at the pointer";
}

} // namespace
