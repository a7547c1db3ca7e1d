// A person sends his keep's general home with a right click on the keep where another of its
// generals stands in the yard: he goes in by the gate, where he stopped at the wall below the north
// tower, and stays in the yard (he walked on out past the walls once the keep was opened again), so
// that ORDER and a click on him make him the keep's led troop again, its SELF, BUILD and RECRUIT
// lit. Meanwhile the keep's status bar keeps the led troop's shares as they last read.
#include "KeepPanelLooks.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <future>
#include <string>
#include <vector>

namespace {

using namespace player;

constexpr int kKeep = 1;

int Value(const Census& c, const char* key) {
    return std::stoi(c.City(kKeep).at(key));
}

// The keep lists the troop among its own.
bool Inside(const Census& c, int troop) {
    const std::string line = "inside " + std::to_string(kKeep) + " troop " + std::to_string(troop) + " ";
    for (const std::string& l : c.lines)
        if (l.rfind(line, 0) == 0) return true;
    return false;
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

// Lu Min stands on the keep's gate. Wen Li, walked out to each side of the keep and sent home by
// the right click on Gao Lan in the yard, finds the gate held: from the north his walk in ends
// above the gate, from the west left of it, both in the yard and off the gate's entry cells; from
// the south and the east it ends on entry cells. From every side he goes in, and ORDER and a click
// on him make him the keep's led troop.
TEST(PlayerKeepHome, AGeneralWhoseWayInTheHeldGateBarsGoesInFromTheYard) {
    // Wen Li is numbered after the 32 pieces of the stage's four gates.
    constexpr int kWenLi = 161, kLuMin = 101;
    struct Side {
        const char* name;
        const char* grass; // where he is walked out to
    } sides[] = {{"north", "420,130"}, {"west", "100,290"}, {"south", "420,490"}, {"east", "740,310"}};
    std::vector<std::future<player::Run>> runs;
    for (const Side& side : sides) {
        runs.push_back(std::async(std::launch::async, [&side] {
            return PlaySteps(
                std::string("keep-gate-held-") + side.name,
                [&](const std::filesystem::path& out) {
                    std::string steps = ReadScript("keep_gate_held", out);
                    steps.replace(steps.find("@SIDE@"), 6, side.grass);
                    return steps;
                },
                1100, 300);
        }));
        if (runs.size() % 2 == 0) runs[runs.size() - 2].wait();
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(sides[i].name);
        const player::Run run = runs[i].get();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (const char* name : {"out", "home", "led"}) {
            ASSERT_TRUE(run.Dump(name).Valid()) << name;
            ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
        }
        // Out on the grass, with Lu Min on the gate.
        EXPECT_EQ(Value(run.State("out"), "units"), 1);
        EXPECT_EQ(run.State("out").Troop(kLuMin)["cell"], "13,24");
        EXPECT_EQ(run.State("home").Troop(kLuMin)["cell"], "13,24") << "the gate was held";

        EXPECT_EQ(Value(run.State("home"), "units"), 2);
        EXPECT_TRUE(Inside(run.State("home"), kWenLi)) << "he went in";
        const Frame led = run.Dump("led");
        EXPECT_EQ(Value(run.State("led"), "led"), 1);
        EXPECT_TRUE(Lit(led, kBuild) && Lit(led, kRecruit) && Lit(led, kSelf));
    }
}

} // namespace
