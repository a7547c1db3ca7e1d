// A person sends his keep's general home with a right click on the keep where another of its
// generals stands in the yard: he goes in by the gate, where he stopped at the wall below the north
// tower, and stays in the yard (he walked on out past the walls once the keep was opened again), so
// that ORDER and a click on him make him the keep's led troop again, its SELF, BUILD and RECRUIT
// lit. Meanwhile the keep's status bar keeps the led troop's shares as they last read.
#include "KeepPanelLooks.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1;

int Value(const Census& c, const char* key) {
    return std::stoi(c.City(kKeep).at(key));
}

// The status bar's numbers of the led troop's shares: DEV AID, TRD AID and LOY AID.
constexpr Box kShares[3] = {{500, 14, 556, 32}, {618, 14, 674, 32}, {736, 14, 792, 32}};

// White pixels of a number in the status bar.
int Digits(const Frame& f, const Box& b) {
    return f.Count(b, Rgb{255, 255, 255});
}

TEST(PlayerKeepHome, AGeneralSentHomeOntoHisKeepGoesInAndLeadsItAgain) {
    const player::Run run = Play("keep_home", 1400, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"out", "home", "reopen", "led"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }

    // Out, the keep keeps Gao Lan alone and has no led troop.
    EXPECT_EQ(Value(run.State("out"), "units"), 1);
    EXPECT_EQ(Value(run.State("out"), "led"), 0);

    // The right click on the keep where Gao Lan stands: Wen Li is inside again.
    EXPECT_EQ(Value(run.State("home"), "units"), 2) << "he went in";
    const Frame reopen = run.Dump("reopen");
    EXPECT_EQ(Value(run.State("reopen"), "units"), 2);
    EXPECT_TRUE(Grey(reopen, kBuild) && Grey(reopen, kRecruit) && Grey(reopen, kSelf));
    // The status bar opened again without a led troop still shows the shares as they last read.
    for (const Box& share : kShares)
        EXPECT_GT(Digits(reopen, share), 10) << "a blank share at x " << share.x0;

    // ORDER and the click on him a second later: the led troop again, the buttons lit.
    const Frame led = run.Dump("led");
    EXPECT_EQ(Value(run.State("led"), "led"), 1);
    EXPECT_TRUE(Lit(led, kBuild) && Lit(led, kRecruit) && Lit(led, kSelf));
    for (const Box& share : kShares)
        EXPECT_GT(Digits(led, share), 10) << "a blank share at x " << share.x0;
}

} // namespace
