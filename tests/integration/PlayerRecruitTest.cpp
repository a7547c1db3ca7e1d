// A person recruits in his keep by clicks: with no soldiers' camp SPEAR is closed; a camp bought
// on a plot (BUILD, the infantry line, the plot where the pointer's footprint turns blue) is built
// while the days pass, then SPEAR takes two soldiers' price, and once they are trained the stock
// window shows them waiting in the keep.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using namespace player;

constexpr int kKeep = 1;
constexpr int kSoldierPrice = 120, kSoldierPeople = 40, kCampPrice = 100;
constexpr int kRecruitRow = 415; // the soldiers' officer row

// Faces of the recruiting window's SPEAR, open and closed, and the red coat of the recruits' icon
// (a soldier) in the stock.
constexpr Rgb kOpenFace{107, 69, 41}, kClosedFace{132, 130, 132}, kRecruitIcon{206, 40, 24};

int Spear(const Frame& f, Rgb face) {
    return f.Count(270, 175, 310, 211, face);
}

// Pixels the footprint's blue tint shows above the keep's left tower, left of the building window.
int BlueTint(const Frame& f) {
    int n = 0;
    for (int y = 20; y < 135; ++y)
        for (int x = 40; x < 250; ++x) {
            const Rgb p = f.At(x, y);
            n += p.b > p.r + 30 && p.b > p.g + 30;
        }
    return n;
}

int Value(const Census& c, const char* key) {
    return std::stoi(c.City(kKeep).at(key));
}

TEST(PlayerRecruit, ACampBoughtOnAPlotLetsSpearRecruitSoldiersWhoWaitInTheKeepsStock) {
    const player::Run run = Play("recruit", 3000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const char* dumps[] = {"closed", "placing", "bought", "open", "queued", "stock"};
    for (const char* name : dumps) {
        ASSERT_TRUE(run.Dump(name).Valid()) << name;
        ASSERT_EQ(run.State(name).mode, 1) << name << ": the battle goes on";
        ASSERT_EQ(run.State(name).City(kKeep).at("owner"), "1") << name;
    }

    // No camp yet: SPEAR is drawn closed.
    EXPECT_GT(Spear(run.Dump("closed"), kClosedFace), 1000);
    EXPECT_EQ(Spear(run.Dump("closed"), kOpenFace), 0);

    // The footprint over the plot is blue; the click buys the camp for its price (the keep's gold
    // grows by its income meanwhile).
    EXPECT_GT(BlueTint(run.Dump("placing")), 3000);
    EXPECT_EQ(BlueTint(run.Dump("closed")), 0);
    EXPECT_NEAR(Value(run.State("placing"), "gold") - Value(run.State("bought"), "gold"), kCampPrice, 3);

    // Ten days on the camp stands and SPEAR is open; two clicks pay two soldiers and queue them.
    const Census open = run.State("open"), queued = run.State("queued");
    EXPECT_GT(Spear(run.Dump("open"), kOpenFace), 1000);
    EXPECT_NEAR(Value(open, "gold") - Value(queued, "gold"), 2 * kSoldierPrice, 3);
    EXPECT_EQ(Value(open, "people") - Value(queued, "people"), 2 * kSoldierPeople);
    EXPECT_EQ(Value(open, "training"), 0);
    EXPECT_EQ(Value(queued, "training"), 2);
    EXPECT_EQ(Value(queued, "reserve"), 0);

    // Trained, they wait in the keep's reserve: the stock window shows one icon for each.
    const Census stock = run.State("stock");
    EXPECT_EQ(Value(stock, "training"), 0);
    EXPECT_EQ(Value(stock, "reserve"), 2);
    int recruits = 0;
    for (const std::string& line : stock.lines)
        if (line.rfind("reserve of 1 ", 0) == 0) {
            ++recruits;
            EXPECT_NE(line.find(" person " + std::to_string(kRecruitRow) + " owner 1 "), std::string::npos)
                << line;
        }
    EXPECT_EQ(recruits, 2);
    const Frame window = run.Dump("stock");
    for (int slot = 0; slot < 3; ++slot) {
        const int x = 336 + 33 * slot;
        if (slot < 2)
            EXPECT_GT(window.Count(x, 125, x + 32, 153, kRecruitIcon), 60) << "slot " << slot;
        else
            EXPECT_EQ(window.Count(x, 125, x + 32, 153, kRecruitIcon), 0) << "slot " << slot;
    }
    EXPECT_EQ(run.Dump("queued").Count(336, 125, 435, 153, kRecruitIcon), 0) << "no stock window yet";

    // The command panel's queue strip showed the two queued and is clear again once they are trained,
    // drawn as before the queue (its entries stand taller than the strip).
    EXPECT_GT(run.Dump("queued").Count(505, 500, 600, 545, kRecruitIcon), 100);
    EXPECT_EQ(Changed(run.Dump("open"), window, 505, 500, 600, 545), 0) << "the emptied queue strip";
}

} // namespace
