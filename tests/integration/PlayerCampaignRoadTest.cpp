// A person walks the campaign road by clicks: the hero window's act, the act window, the
// preparation with its quota of generals, the question and the battle it starts, under the stage's
// start banner.
#include "PlayerRun.h"

#include "DemoEffects.h"

#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>

namespace {

using namespace player;

constexpr Rgb kDisabled{132, 130, 132}; // a disabled button's face
constexpr Rgb kReadyFace{90, 60, 41};   // the preparation's buttons
constexpr Rgb kBlack{0, 0, 0};

TEST(PlayerCampaignRoad, TheActWindowLeadsThroughThePreparationIntoTheBattle) {
    const player::Run run = Play("campaign_road", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Census act = run.State("act");
    EXPECT_EQ(act.scene, 4);
    EXPECT_GT(run.Dump("act").Count(465, 500, 575, 540, kCaption), 10) << "the act window's START";

    // The preparation opens with one general of the quota of two: READY is grey until Lu Min's
    // row is pressed, then it can be pressed.
    EXPECT_EQ(run.State("preparation").scene, 16);
    const Frame before = run.Dump("preparation"), after = run.Dump("chosen");
    EXPECT_GT(before.Count(660, 478, 760, 508, kDisabled), 1000);
    EXPECT_LT(after.Count(660, 478, 760, 508, kDisabled), 100);
    EXPECT_GT(after.Count(660, 478, 760, 508, kReadyFace), 1000);
    EXPECT_GT(run.Dump("question").Count(270, 330, 380, 362, kCaption), 10) << "YES";

    // YES: the battle, with the two chosen generals the player's only ones on the field beside
    // the keep's tower and the guards his two castles post at their gates, four each, and the map
    // drawn around them rather than a dark screen.
    const Census battle = run.State("battle");
    EXPECT_EQ(battle.mode, 1);
    int mine = 0, guards = 0;
    for (const std::string& l : battle.lines)
        if (l.rfind("field of 1 ", 0) == 0) ++(l.find(" person 452 ") != std::string::npos ? guards : mine);
    EXPECT_EQ(mine, 3);
    EXPECT_EQ(guards, 8);
    const Frame field = run.Dump("battle");
    EXPECT_LT(field.Count(100, 0, 600, 390, kBlack), 250 * 390 / 2) << "most of the view is lit";
}

// Pixels of the box that are neither the preparation's background (one colour a row, taken at
// x 520) nor its captions: a figure standing there.
int Figure(const Frame& f, const Box& b) {
    int n = 0;
    for (int y = b.y0; y < b.y1; ++y) {
        const Rgb background = f.At(520, y);
        for (int x = b.x0; x < b.x1; ++x)
            if (f.At(x, y) != background && f.At(x, y) != kCaption) ++n;
    }
    return n;
}

// The chosen generals stand in formation over the preparation's picture: Zhao Feng, whom the stage
// brings, in the first place, Lu Min in the second once his > is pressed, both clear of the help
// text. The battle's main panel strip and minimap, kept off the preparation, leave its lower right
// corner its own: each row there one colour.
TEST(PlayerCampaignRoad, ThePreparationShowsTheChosenGeneralsInFormationAndNoBattlePanel) {
    const player::Run run = Play("preparation_formation", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    ASSERT_EQ(run.State("chosen").scene, 16);
    const Frame opened = run.Dump("preparation"), chosen = run.Dump("chosen");
    ASSERT_TRUE(opened.Valid());
    ASSERT_TRUE(chosen.Valid());

    const Box first{280, 270, 340, 345}, second{360, 270, 420, 345};
    EXPECT_GT(Figure(opened, first), 300) << "Zhao Feng in the first place";
    EXPECT_EQ(Figure(opened, second), 0);
    EXPECT_GT(Figure(chosen, first), 300);
    EXPECT_GT(Figure(chosen, second), 300) << "Lu Min in the second place";

    // The help text stands above the formation: its three lines of ink show whole, no figure on them.
    const Box help{16, 146, 420, 212};
    for (const Frame* f : {&opened, &chosen}) {
        EXPECT_GT(f->Count(help, kCaption), 600) << "the help text";
        EXPECT_EQ(Figure(*f, help), 0) << "a figure on the help text";
    }

    // Right of the unit panel and below READY: the minimap stood at 600..800 x 430..600, the main
    // panel's strip at 236..600 x 560..600.
    for (const Frame* f : {&opened, &chosen}) {
        int stray = 0;
        for (int y = 522; y < 595; ++y)
            for (int x = 306; x < 795; ++x)
                stray += f->At(x, y) != f->At(450, y);
        EXPECT_EQ(stray, 0) << (f == &opened ? "as it opens" : "once Lu Min is chosen");
    }
}

// The camp's waiting soldiers are what the chosen generals lead into the battle: DEAL in the
// preparation's STOCK hands them out, and each chosen general then stands in the field with the
// band he was dealt, every soldier of it on the field beside him.
TEST(PlayerCampaignRoad, SoldiersDealtInThePreparationMarchWithTheirGenerals) {
    const player::Run run = Play("campaign_band", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    const Frame stock = run.Dump("stock"), dealt = run.Dump("dealt");
    ASSERT_TRUE(stock.Valid());
    ASSERT_TRUE(dealt.Valid());
    EXPECT_GT(Changed(stock, dealt, 356, 124, 584, 190), 2000) << "the soldier slots emptied by DEAL";

    const Census battle = run.State("battle");
    ASSERT_EQ(battle.mode, 1);
    int led = 0, soldiers = 0, generals = 0;
    for (const std::string& l : battle.lines) {
        if (l.rfind("field of 1 ", 0) != 0) continue;
        const int person = std::stoi(l.substr(l.find(" person ") + 8));
        const int followers = std::stoi(l.substr(l.find(" followers ") + 11));
        // Soldiers are officers of the recruits' templates, leading nobody.
        if (person >= 415 && person <= 431 && followers == 0) ++soldiers;
        if (followers > 0) {
            ++generals;
            led += followers;
        }
    }
    EXPECT_EQ(generals, 2) << "Zhao Feng and Lu Min each lead a band";
    EXPECT_GT(led, 0);
    EXPECT_EQ(soldiers, led) << "every soldier led stands in the field";
}

// A campaign stage sets its generals at the foot of their level in the experience table the game read
// from the demo's "Cg001.wz", which adds each level's step to the ones below it (0, 200, 300, 450, ...).
TEST(PlayerCampaignRoad, TheStagesGeneralsStartAtTheFootOfTheirLevels) {
    const player::Run run = Play("campaign_road", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Census battle = run.State("battle");
    ASSERT_EQ(battle.mode, 1);
    constexpr int kFoot[] = {0, 200, 500, 950, 1625, 2638, 4157, 6435, 9852, 14978, 22667};
    std::set<int> levels;
    for (const std::string& l : battle.lines) {
        int followers = 0, level = 0, exp = -1;
        std::istringstream words(l);
        for (std::string word; words >> word;) {
            if (word == "followers") words >> followers;
            if (word == "level") words >> level;
            if (word == "exp") words >> exp;
        }
        if (followers == 0) continue;
        ASSERT_GE(level, 1) << l;
        ASSERT_LE(level, 11) << l;
        EXPECT_EQ(exp, kFoot[level - 1]) << l;
        levels.insert(level);
    }
    EXPECT_GE(levels.size(), 2u) << "generals of more than one level lead bands";
}

// The battle opens under the banner of its stage, frame 23 - 11 of the demo's "Begin.ani" drawn at
// (150, 23), which goes once it has been drawn its fifty times.
TEST(PlayerCampaignRoad, TheBattleOpensUnderItsStartBannerUntilItHasBeenDrawnItsTimes) {
    const player::Run run = Play("campaign_road", 1500, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame begin = run.Dump("begin"), battle = run.Dump("battle");
    ASSERT_TRUE(begin.Valid() && battle.Valid());
    ASSERT_EQ(run.State("begin").mode, 1);
    const Box banner{150, 23, 150 + demoeffects::kBannerWidth, 23 + demoeffects::kBannerHeight};
    // The banner's gold through the display's 5-6-5 pixel.
    constexpr Rgb kBannerGold{255, 211, 74};
    EXPECT_GT(begin.Count(banner, kBannerGold), 1500) << "no start banner";
    EXPECT_EQ(begin.Count(0, 0, 800, 23, kBannerGold) + begin.Count(0, 80, 800, 600, kBannerGold), 0);
    EXPECT_EQ(battle.Count(banner, kBannerGold), 0) << "the banner stayed";
}

} // namespace
