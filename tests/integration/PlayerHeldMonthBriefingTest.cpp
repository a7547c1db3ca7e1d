// The stage list's second battle, where blue must hold a month before he can win: BRIEF and F6 speak
// the briefing in its first days too, while the ways to win still wait on the month.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace player;

struct Ask {
    const char* name;
    const char* step; // what asks for the briefing
};

// Into the battle, its opening speech clicked away; the census before the briefing is asked for and
// once it has been.
std::string Steps(const std::filesystem::path& out, const Ask& a) {
    std::string s = "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 107,348;"
                    "50:click 100,560;await mode=1";
    for (int at = 30; at <= 180; at += 30)
        s += ";" + std::to_string(at) + ":click 400,60";
    return s + ";240:dump " + (out / "before.bmp").string() + ";250:" + a.step + ";280:dump " +
           (out / "asked.bmp").string() + ";290:close";
}

TEST(PlayerHeldMonthBriefing, BriefAndF6SpeakTheBriefingBeforeTheMonthIsHeld) {
    const Ask asks[] = {{"brief", "click 66,571"}, {"f6", "key 117"}};
    std::vector<std::future<player::Run>> runs;
    for (const Ask& a : asks)
        runs.push_back(std::async(std::launch::async, [&a] {
            return PlaySteps(
                std::string("held-month-briefing-") + a.name,
                [&](const std::filesystem::path& out) { return Steps(out, a); }, 1500, 300, "", {},
                AtClose::JustClose);
        }));
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(asks[i].name);
        const player::Run run = runs[i].get();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const Census before = run.State("before"), asked = run.State("asked");
        ASSERT_EQ(before.mode, 1);
        EXPECT_EQ(before.running, 1) << "the opening speech was put away";
        for (const std::string& w : before.windows)
            EXPECT_NE(w, "SpeechBox");
        ASSERT_FALSE(asked.windows.empty());
        EXPECT_EQ(asked.windows.front(), "SpeechBox");
        EXPECT_EQ(asked.date.rfind("190-1-", 0), 0u) << asked.date << ": the month is still to be held";
    }
}

} // namespace
