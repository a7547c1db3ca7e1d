// A person plays several battles in one run of the program, through the menus, as the script
// "one_sitting" gives them: a battle left by LEAVE GAME after a save, the same battle again won, a
// battle lost, the saved game loaded and left, the campaign's second act, its first act and its
// second act once more, each left. Each battle ends with the pointer resting on a keep or on a troop, and
// with a general picked and kept in a hot-key group, so that whatever the controller, the map view or the
// lists hold of a freed world would be read by the next battle's first frame.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>

namespace {

using namespace player;

constexpr int kWon = 1, kLost = 2, kLeft = 0;

// The battle's first frame: the map drawn over most of the picture and the panel below it with
// its captions.
void ExpectBattleDrawn(const Run& run, const char* name) {
    SCOPED_TRACE(name);
    const Census state = run.State(name);
    EXPECT_EQ(state.mode, 1);
    const Frame f = run.Dump(name);
    ASSERT_TRUE(f.Valid());
    EXPECT_GT(f.Count(0, 560, 115, 600, kCaption), 40) << "MENU, BRIEF, VIEW, LIST";
    int black = 0;
    for (int y = 0; y < 400; y += 4)
        for (int x = 100; x < 600; x += 4)
            if (f.At(x, y) == Rgb{0, 0, 0}) ++black;
    EXPECT_LT(black, 125 * 100 / 4) << "the map is drawn";
    EXPECT_TRUE(state.selected.empty()) << "nothing of an earlier battle is picked";
}

void ExpectMenu(const Run& run, const char* name, int result) {
    SCOPED_TRACE(name);
    const Census state = run.State(name);
    EXPECT_EQ(state.mode, 0);
    EXPECT_EQ(state.scene, 0);
    EXPECT_EQ(state.result, result);
    EXPECT_GT(run.Dump(name).Count(300, 345, 500, 575, kCaption), 100) << "the menu's buttons";
}

void ExpectRecord(const Run& run, const char* name, int result) {
    SCOPED_TRACE(name);
    const Census state = run.State(name);
    EXPECT_EQ(state.mode, 0);
    EXPECT_EQ(state.scene, 5);
    EXPECT_EQ(state.result, result);
    const Frame table = run.Dump(name);
    ASSERT_TRUE(table.Valid());
    EXPECT_GT(table.Count(0, 0, 800, 60, kGoldFrame) + table.Count(330, 540, 470, 580, kCaption), 50)
        << "BATTLE RECORD and its OK";
}

// The record's rows name their kingdoms' rulers: blue's and green's name boxes (48 rows apart) differ.
int NameRowsDiffer(const Frame& f) {
    int n = 0;
    for (int y = 164; y < 190; ++y)
        for (int x = 66; x < 200; ++x)
            if (!(f.At(x, y) == f.At(x, y + 48))) ++n;
    return n;
}

bool Holds(const std::vector<int>& ids, int id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

TEST(PlayerOneSitting, SevenBattlesInOneRunEachStartAfreshAndEndAsPlayed) {
    const player::Run run = Play("one_sitting", 20000, 1140);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.output.find("runtime error"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;

    // 1: picked, grouped, saved, the pointer on the keep: the battle runs until it is left.
    ExpectBattleDrawn(run, "first1");
    const Census keep = run.State("keep1");
    EXPECT_EQ(keep.mode, 1);
    EXPECT_EQ(keep.result, -1) << "no battle has ended yet";
    EXPECT_TRUE(Holds(keep.selected, 101)) << "the general picked before leaving";
    ExpectMenu(run, "menu1", kLeft);

    // 2: the same battle again starts as the first did: the same world, nobody picked; the player
    // sends his general (101) at the castle red still holds, and it is won.
    ExpectBattleDrawn(run, "first2");
    EXPECT_EQ(run.State("first2").Roster(), run.State("first1").Roster());
    EXPECT_TRUE(Holds(run.State("order2").selected, 101));
    ExpectRecord(run, "record2", kWon);
    EXPECT_GT(NameRowsDiffer(run.Dump("record2")), 40) << "each kingdom named by its own ruler";

    // 3: lost when the season runs out, the general picked and the pointer on his band.
    ExpectBattleDrawn(run, "first3");
    EXPECT_TRUE(Holds(run.State("battle3").selected, 101));
    ExpectRecord(run, "record3", kLost);

    // 4: the save of the first battle comes back from the main menu and is left again.
    const Census loaded = run.State("first4");
    EXPECT_EQ(loaded.mode, 1);
    ASSERT_TRUE(run.Dump("first4").Valid());
    EXPECT_EQ(run.State("battle4").mode, 1);
    const Census reloaded = run.State("reloaded4");
    EXPECT_EQ(reloaded.mode, 1) << "loaded inside the battle";
    EXPECT_EQ(reloaded.Roster(), loaded.Roster()) << "the same save, the same world";
    ExpectMenu(run, "menu4", kLeft);

    // 5: the campaign's stage after all that, drawn, with its chosen generals in the field.
    ExpectBattleDrawn(run, "first5");
    EXPECT_FALSE(run.State("first5").Roster().empty());

    // 6: the first act: its window marks the stage by name, the preparation's header names act,
    // stage and campaign, and the stage runs on by itself until it is left.
    EXPECT_GT(run.Dump("act6").Count(44, 104, 176, 128, Rgb{255, 0, 0}), 100) << "the marked stage's title";
    EXPECT_GT(run.Dump("preparation6").Count(16, 8, 600, 36, Rgb{255, 255, 255}), 500)
        << "ACT I  STAGE 11 ...";
    ExpectBattleDrawn(run, "first6");
    const Census later = run.State("battle6");
    EXPECT_EQ(later.mode, 1) << "still playing well past the opening";
    EXPECT_EQ(later.result, kLeft) << "no battle has ended since the last was left";
    EXPECT_FALSE(later.Troop(100).empty());
    ExpectMenu(run, "menu6", kLeft);

    // 7: the second act again, played on while red's keeps' archer captains stay inside with the bands
    // the stage raised for them: the walls take only archers waiting in a stock, and these keeps have
    // none. The world freed when it is left holds each soldier once (the run above has no sanitizer
    // report).
    ExpectBattleDrawn(run, "first7");
    const Census keeps = run.State("battle7");
    EXPECT_EQ(keeps.mode, 1);
    // Numbered after the 32 pieces of the stage's four gates.
    for (const auto& [general, keep] : {std::pair{160, 3}, std::pair{161, 4}}) {
        SCOPED_TRACE(general);
        const std::string inside =
            "inside " + std::to_string(keep) + " troop " + std::to_string(general) + " ";
        EXPECT_TRUE(std::any_of(keeps.lines.begin(), keeps.lines.end(), [&](const std::string& l) {
            return l.rfind(inside, 0) == 0;
        })) << "inside his keep";
        const auto line = keeps.Troop(general);
        ASSERT_FALSE(line.empty());
        EXPECT_EQ(line.at("cell"), "0,0") << "not out on the map";
        EXPECT_NE(line.at("followers"), "0") << "with his band";
        EXPECT_EQ(keeps.City(keep).at("reserve"), "0") << "no archer waits in the stock";
    }
    ExpectMenu(run, "menu7", kLeft);
}

} // namespace
