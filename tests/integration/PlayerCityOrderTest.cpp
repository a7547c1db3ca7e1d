// A person opens his keep and presses ORDER: the pointer on the map turns into the order's own,
// which says what a click on a general does and how the order ends, and every button of the side
// panels shows greyed while they wait for the map. A right click on the map ends the order: the
// plain arrow and the panels' own faces come back, and BUILD answers again.
#include "PlayerRun.h"

#include <gtest/gtest.h>

namespace {

using namespace player;

// The pointer rests at (300, 300): the arrow's box from its tip, and the tag beside it.
constexpr Box kArrow{300, 300, 314, 322};
constexpr Box kTag{316, 308, 419, 334};
constexpr Rgb kTagFill{24, 20, 41};
// The order's arrow is gold, in two frames; every arrow has a dark rim.
constexpr Rgb kGoldArrow{255, 211, 82}, kPaleGoldArrow{255, 235, 148};
constexpr Rgb kRim{16, 16, 16};
// The disabled face of a button.
constexpr Rgb kGreyFace{132, 130, 132};
// Buttons of the keep's panel and the unit panel's CORPS.
struct Named {
    const char* name;
    Box box;
};
constexpr Named kButtons[] = {{"ORDER", {510, 420, 574, 440}},   {"SELF", {726, 392, 790, 412}},
                              {"STOCK", {726, 420, 790, 440}},   {"BUILD", {654, 448, 718, 468}},
                              {"RECRUIT", {726, 448, 790, 468}}, {"CORPS", {10, 348, 80, 360}}};
// The building window's top edge, gold when it is open.
constexpr Box kBuildingTop{252, 140, 698, 142};

TEST(PlayerCityOrder, TheOrderShowsItsPointerAndGreysThePanelsUntilARightClickEndsIt) {
    const player::Run run = Play("city_order", 1000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame open = run.Dump("open"), order = run.Dump("order"), build = run.Dump("build");
    const Frame ended = run.Dump("ended"), built = run.Dump("built");
    for (const Frame* f : {&open, &order, &build, &ended, &built})
        ASSERT_TRUE(f->Valid());
    ASSERT_EQ(run.State("built").mode, 1) << "the battle goes on";

    struct Look {
        const char* dump;
        const Frame* frame;
        bool ordering;
    };
    for (const Look& l : {Look{"open", &open, false}, Look{"order", &order, true},
                          Look{"build", &build, true}, Look{"ended", &ended, false}}) {
        SCOPED_TRACE(l.dump);
        const Frame& f = *l.frame;
        const int gold = f.Count(kArrow, kGoldArrow) + f.Count(kArrow, kPaleGoldArrow);
        EXPECT_GT(f.Count(kArrow, kRim), 40) << "an arrow's tip at the pointer";
        if (l.ordering) {
            EXPECT_GT(f.Count(kTag, kTagFill), 1000) << "the order's tag beside the pointer";
            EXPECT_GT(gold, 60) << "the order's gold arrow";
        } else {
            EXPECT_EQ(f.Count(kTag, kTagFill), 0) << "no tag";
            EXPECT_EQ(gold, 0) << "the plain arrow";
        }
        for (const Named& b : kButtons) {
            const int grey = f.Count(b.box, kGreyFace);
            if (l.ordering)
                EXPECT_GT(grey, 500) << b.name << " greyed";
            else
                EXPECT_EQ(grey, 0) << b.name << " shows its own face";
        }
    }
    EXPECT_EQ(build.Count(kBuildingTop, kGoldFrame), 0) << "BUILD waits while the order stands";
    EXPECT_GT(built.Count(kBuildingTop, kGoldFrame), 600) << "BUILD opens its window after the order";
}

} // namespace
