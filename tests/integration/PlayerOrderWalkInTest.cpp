// A person presses ORDER in his keep while one of its generals walks home. When the general goes
// in, the keep's troop list is made anew to list him, and it waits for the map like every other
// panel while the order stands: CORPS and the rows' buttons are drawn grey and CORPS opens nothing.
// The right click that ends the order lights them, and CORPS opens the corps page. With nobody
// going in or out, the order keeps the list grey and CORPS dead as before, and F1, CORPS's key, opens
// nothing either; after Esc the list still waits. A window that locks the side panels
// (CONVOY's) holds a list made anew under it the same way, until it closes.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1;
// The unit panel's CORPS, and the button at the head of its first and second rows.
constexpr Box kCorps{10, 348, 80, 360}, kFirstRowButton{36, 366, 62, 396}, kSecondRowButton{36, 398, 62, 428};
constexpr Rgb kGreyFace{132, 130, 132};
constexpr Rgb kLitFace{107, 69, 41};

bool Shown(const Census& c, const std::string& window) {
    for (const std::string& w : c.windows)
        if (w == window) return true;
    return false;
}

bool CorpsOpen(const Census& c) {
    return Shown(c, "Win29Window");
}

TEST(PlayerOrderWalkIn, AListMadeAnewWhileTheOrderStandsWaitsForTheMapUntilTheOrderEnds) {
    const player::Run run = Play("order_walk_in", 1400, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name :
         {"still", "keyed", "closed", "out", "walking", "in", "corps", "ended", "opened"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }
    EXPECT_EQ(run.State("out").City(kKeep)["units"], "1") << "Wen Li did not walk out";
    EXPECT_EQ(run.State("walking").City(kKeep)["units"], "1") << "Wen Li is not on his way home";
    EXPECT_EQ(run.State("in").City(kKeep)["units"], "2") << "Wen Li did not go in while the order stood";

    struct Look {
        const char* dump;
        bool ordering; // the order stands
    };
    for (const Look& l : {Look{"still", true}, Look{"closed", true}, Look{"in", true}, Look{"corps", true},
                          Look{"ended", false}}) {
        SCOPED_TRACE(l.dump);
        const Frame f = run.Dump(l.dump);
        for (const Box& b : {kCorps, kFirstRowButton, kSecondRowButton}) {
            SCOPED_TRACE(b.y0);
            if (l.ordering) {
                EXPECT_GT(f.Count(b, kGreyFace), 150) << "greyed while the order stands";
                EXPECT_EQ(f.Count(b, kLitFace), 0);
            } else {
                EXPECT_EQ(f.Count(b, kGreyFace), 0) << "its own face once the order ends";
                EXPECT_GT(f.Count(b, kLitFace), 150);
            }
        }
    }
    // CORPS clicked with nobody going in or out, F1, CORPS after Esc, and CORPS after he went in:
    // nothing opened.
    EXPECT_FALSE(CorpsOpen(run.State("still")));
    EXPECT_FALSE(CorpsOpen(run.State("keyed"))) << "F1 waits while the order stands, as CORPS does";
    EXPECT_FALSE(CorpsOpen(run.State("closed")));
    EXPECT_FALSE(CorpsOpen(run.State("corps")));
    EXPECT_TRUE(CorpsOpen(run.State("opened"))) << "CORPS opens nothing after the order";
}

TEST(PlayerOrderWalkIn, AListMadeAnewUnderAWindowsLockWaitsUntilTheWindowCloses) {
    const player::Run run = Play("convoy_walk_in", 1000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    for (const char* name : {"out", "walking", "in", "corps", "closed", "opened"}) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
    }
    EXPECT_EQ(run.State("out").City(kKeep)["units"], "1") << "Wen Li did not walk out";
    EXPECT_EQ(run.State("walking").City(kKeep)["units"], "1") << "Wen Li is not on his way home";
    EXPECT_EQ(run.State("in").City(kKeep)["units"], "2") << "Wen Li did not go in while the window stood";
    for (const char* name : {"walking", "in", "corps"})
        ASSERT_TRUE(Shown(run.State(name), "Win23Window")) << name << ": the convoy window stands";

    // Every side panel is locked while the window stands, the list made anew among them; none once
    // it closes. A lock is not a command mode: nothing is greyed.
    const int locked = run.State("walking").Hold("locked");
    EXPECT_GT(locked, 2);
    EXPECT_EQ(run.State("in").Hold("locked"), locked) << "the list made anew takes the lock";
    EXPECT_EQ(run.State("corps").Hold("locked"), locked);
    EXPECT_EQ(run.State("closed").Hold("locked"), 0);
    for (const char* name : {"walking", "in", "closed"})
        EXPECT_EQ(run.State(name).Hold("greyed"), 0) << name;
    EXPECT_FALSE(CorpsOpen(run.State("corps"))) << "CORPS opened under the convoy window";
    EXPECT_FALSE(Shown(run.State("closed"), "Win23Window"));
    EXPECT_TRUE(CorpsOpen(run.State("opened"))) << "CORPS opens nothing after the window closed";
}

} // namespace
