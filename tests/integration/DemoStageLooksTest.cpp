// The stage list's battles, each its own: they share the map of the first, whose cells name each
// castle's city by its place in the stage file, so every battle gives the castles to its kingdoms in
// the castles' order; the list's picture finds a city by its index, so no two cities of the list
// share one and each index has a picture.
#include "DemoStageLooks.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(DemoStageLooks, TheListsStagesDifferAndKeepTheSharedMapsCastleOrder) {
    std::set<std::string> names;
    std::set<int> indexes;
    for (int stage = 2; stage <= 6; ++stage) {
        SCOPED_TRACE(stage);
        const demostagelooks::Look& look = demostagelooks::LookOf(stage);
        if (stage > 2)
            EXPECT_TRUE(names.insert(look.stage).second) << look.stage;
        else
            names.insert(look.stage);
        for (int i = 0; i < demostagelooks::kSites; ++i) {
            const demostagelooks::Site& site = look.sites[i];
            EXPECT_GE(site.side, 1);
            EXPECT_LE(site.side, 3);
            if (i > 0) EXPECT_GE(site.side, look.sites[i - 1].side) << site.name;
            EXPECT_GE(site.index, 1);
            EXPECT_LE(site.index, 40);
            if (stage > 2)
                EXPECT_TRUE(indexes.insert(site.index).second) << site.name;
            else
                indexes.insert(site.index);
        }
        // Red's capital leads every battle.
        EXPECT_EQ(look.sites[0].side, 1);
    }
}
