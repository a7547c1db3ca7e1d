// A person makes his mill the focus city with FOCUS on its command panel: the button greys, the mill
// becomes his side's marked city, and C then sends his general there and not to his keep.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1, kMill = 2;
constexpr int kLuMin = 101;
constexpr Box kFocus{654, 419, 716, 439}; // the command panel's FOCUS
constexpr Rgb kLit{107, 69, 41}, kGrey{132, 130, 132};

TEST(PlayerFocusCity, FocusMakesTheMillTheMarkedCityAndCSendsTheGeneralThere) {
    const player::Run run = Play("focus_c", 1400, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"panel", "focus", "sent", "later"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }

    // The mill's panel stands with FOCUS lit while the keep is the marked city.
    const Census panel = run.State("panel"), focus = run.State("focus");
    EXPECT_EQ(panel.holds.at("city"), std::to_string(kMill));
    EXPECT_EQ(panel.holds.at("keep"), std::to_string(kKeep));
    EXPECT_GT(run.Dump("panel").Count(kFocus, kLit), 300);
    EXPECT_EQ(run.Dump("panel").Count(kFocus, kGrey), 0);

    // FOCUS: the mill is the marked city and the button is grey.
    EXPECT_EQ(focus.holds.at("keep"), std::to_string(kMill));
    EXPECT_GT(run.Dump("focus").Count(kFocus, kGrey), 300);
    EXPECT_EQ(run.Dump("focus").Count(kFocus, kLit), 0);

    // C: Lu Min, picked by his group, walks to the mill and goes in.
    ASSERT_EQ(run.State("sent").selected, std::vector<int>{kLuMin});
    const Census later = run.State("later");
    bool inMill = false;
    for (const std::string& line : later.lines)
        inMill =
            inMill ||
            line.rfind("inside " + std::to_string(kMill) + " troop " + std::to_string(kLuMin) + " ", 0) == 0;
    EXPECT_TRUE(inMill) << "Lu Min went into the mill";
    EXPECT_EQ(later.Troop(kLuMin).at("home"), std::to_string(kMill));
}

} // namespace
