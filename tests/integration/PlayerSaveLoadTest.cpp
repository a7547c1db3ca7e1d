// A person saves a battle from the game menu, leaves for the main menu and loads the slot there:
// the slot is written, listed by the load screen, and the loaded world holds the same troops; it
// opens paused on a lit view, with the minimap it had, and goes on once P is typed.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

namespace {

using namespace player;

// Pixels that differ between two boxes of one frame of the same size.
int Differing(const Frame& f, int x0, int y0, int x1, int y1, int dy) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(f.At(x, y) == f.At(x, y + dy))) ++n;
    return n;
}

// The map view's part of the screen, above the panels.
constexpr int kViewRight = 600, kViewBottom = 390;

constexpr Box kMinimap{625, 457, 785, 577};
// The player's mark: colour 7 of nation 1's row, as the 5-6-5 display shows it.
constexpr Rgb kPlayerMark{41, 89, 239}, kFog{8, 0, 8};

// Minimap pixels fogged in one frame and not in the other.
int FogMoved(const Frame& a, const Frame& b) {
    int n = 0;
    for (int y = kMinimap.y0; y < kMinimap.y1; ++y)
        for (int x = kMinimap.x0; x < kMinimap.x1; ++x)
            if ((a.At(x, y) == kFog) != (b.At(x, y) == kFog)) ++n;
    return n;
}

// Blue's troops in the field by id, each with its cell ("x,y").
std::map<int, std::string> BlueCells(const Census& census) {
    std::map<int, std::string> cells;
    for (const std::string& line : census.lines) {
        int id = 0;
        if (std::sscanf(line.c_str(), "field of 1 troop %d ", &id) == 1) cells[id] = census.Troop(id)["cell"];
    }
    return cells;
}

// Within two cells of a piece of Pine Keep's gate (its centre at unit cell 11,21): a blue soldier
// there sees over the keep.
bool BesideTheKeepsGate(const std::string& cell) {
    int x = 0, y = 0;
    if (std::sscanf(cell.c_str(), "%d,%d", &x, &y) != 2) return false;
    constexpr int kGatePieces[8][2] = {{14, 24}, {14, 25}, {13, 25}, {13, 26},
                                       {12, 26}, {12, 27}, {11, 27}, {11, 28}};
    for (const auto& p : kGatePieces)
        if (std::abs(x - p[0]) <= 2 && std::abs(y - p[1]) <= 2) return true;
    return false;
}

// The minimap of the battle before a save and after its load: the grey bands beside this wide map's
// part alike, the fog over the same land that neither the troops nor the cities see, and the player's
// two castles marked at one size after the load (a troop's dot of the same colour may stand on a
// mark). Only the troops' dots, the view's frame and the marks may have moved. `fogged`: the least
// fog the saved battle's minimap shows.
void ExpectTheSameMinimap(const Frame& saved, const Frame& loaded, int fogged = 1000) {
    ASSERT_TRUE(saved.Valid() && loaded.Valid());
    constexpr Rgb kBand{66, 65, 66};
    EXPECT_EQ(saved.Count(kMinimap, kBand), 2 * 160 * 20) << "the fresh battle's bands";
    EXPECT_EQ(loaded.Count(kMinimap, kBand), 2 * 160 * 20) << "the loaded battle's bands";
    EXPECT_GT(saved.Count(kMinimap, kFog), fogged) << "the battle's minimap is not fogged where none sees";
    // The resumed troops march on and look over a little more land.
    EXPECT_LT(FogMoved(saved, loaded), 100) << "the fog lies elsewhere after the load";
    EXPECT_LT(Changed(saved, loaded, kMinimap.x0, kMinimap.y0, kMinimap.x1, kMinimap.y1), 300);
    // Sight plotted over a castle lays the ground over its mark until the city marks itself again,
    // so before the save a mark may be covered; the load draws every mark over the sight it gives back.
    for (const Box castle : {Box{631, 492, 639, 500}, Box{666, 501, 674, 509}}) {
        EXPECT_LE(saved.Count(castle, kPlayerMark), 24 + 9) << "a castle's mark before the save";
        EXPECT_GE(loaded.Count(castle, kPlayerMark), 24) << "a castle's mark after the load";
        EXPECT_LE(loaded.Count(castle, kPlayerMark), 24 + 9);
    }
}

TEST(PlayerSaveLoad, TheSlotSavedFromTheGameMenuLoadsFromTheMainMenuWithTheSameTroops) {
    const player::Run run = Play("save_load", 12000, 400);
    ASSERT_EQ(run.exitCode, 0) << run.output;

    // The game menu holds the clock while the save screen is chosen from it; the slot's row
    // shows the stage once it is picked, and OK writes the set and goes back to the battle.
    const Census saving = run.State("saving");
    EXPECT_EQ(saving.mode, 1);
    EXPECT_EQ(saving.running, 0);
    EXPECT_GT(Differing(run.Dump("slot"), 60, 152, 740, 178, 28), 100) << "the picked slot's labels";
    EXPECT_EQ(run.State("saved").mode, 1);
    const std::filesystem::path save = run.folder.parent_path() / "game" / "Save";
    for (const char* file : {"dynasty3.age", "dynasty3.spr", "dynasty3.evt"})
        EXPECT_GT(std::filesystem::exists(save / file) ? std::filesystem::file_size(save / file) : 0u, 0u)
            << file;

    // The main menu's LOAD GAME lists the slot; OK brings the saved battle back.
    const Census load = run.State("load");
    EXPECT_EQ(load.mode, 0);
    EXPECT_GT(Differing(run.Dump("load"), 60, 152, 740, 178, 28), 100) << "the saved slot is listed";
    const Census loaded = run.State("loaded");
    EXPECT_EQ(loaded.mode, 1);
    ASSERT_FALSE(saving.Roster().empty());
    EXPECT_EQ(loaded.Roster(), saving.Roster());

    // The map comes back uncovered around the player's troops and cities, not as a dark view.
    const Frame shown = run.Dump("loaded");
    ASSERT_TRUE(shown.Valid());
    EXPECT_LT(shown.Count(0, 0, kViewRight, kViewBottom, Rgb{}), kViewRight * kViewBottom / 4)
        << "the loaded view is dark";

    // The minimap comes back as it was saved.
    ExpectTheSameMinimap(run.Dump("saved"), run.Dump("resumed"));

    // P lets the loaded battle go on: troops move and fight, the date turns, the view stays lit.
    const Census resumed = run.State("resumed"), later = run.State("later");
    EXPECT_EQ(resumed.mode, 1);
    EXPECT_EQ(later.mode, 1);
    ASSERT_FALSE(later.lines.empty());
    EXPECT_NE(later.lines, resumed.lines) << "the world stood still after P";
    const Frame before = run.Dump("resumed"), after = run.Dump("later");
    ASSERT_TRUE(after.Valid());
    EXPECT_GT(Changed(before, after, 118, 561, 358, 579), 10) << "the date did not turn";
    EXPECT_LT(after.Count(0, 0, kViewRight, kViewBottom, Rgb{}), kViewRight * kViewBottom / 4);
}

// The playtest's way: MENU, SAVE and MENU, LOAD inside the battle. The save comes after the
// vanguard has taken red's fort: the battle has looked over far more land than at its start, and
// the fort is blue's. The frame compared is taken a few frames after P, before the battle moves on.
TEST(PlayerSaveLoad, TheGameMenusLoadShowsTheMinimapTheBattleWasSavedWith) {
    const player::Run run = Play("save_load_minimap", 3000, 300);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_EQ(run.State("saved").City(3)["owner"], "1") << "red's fort was not taken before the save";
    EXPECT_EQ(run.State("resumed").mode, 1);
    const Frame fresh = run.Dump("fresh"), saved = run.Dump("saved"), resumed = run.Dump("resumed");
    ASSERT_TRUE(fresh.Valid());
    ExpectTheSameMinimap(saved, resumed, 500);
    // A load that gave back the start's fog, or another battle's, would lie far from the saved one.
    EXPECT_GT(FogMoved(fresh, saved), 1000) << "the saved battle has seen no more than a fresh one";
    // The taken fort is marked as the player's after the load; at the start only the vanguard's
    // dots stood there.
    constexpr Box kTakenFort{726, 530, 734, 538};
    EXPECT_LT(fresh.Count(kTakenFort, kPlayerMark), 24);
    EXPECT_GE(resumed.Count(kTakenFort, kPlayerMark), 24) << "the taken fort's mark after the load";
    EXPECT_LE(resumed.Count(kTakenFort, kPlayerMark), 24 + 9);
}

// Weeks into the fourth battle red has taken blue's Pine Keep, and blue's band, turned on Marsh
// Ferry's shut gate, has battered it until it opened for red's general and taken the ferry through
// it; the battle is saved and loaded from the game menu. Every castle's mark stands after the load as it
// did before the save: the keep in red (the minimap has shown it since blue held it), blue's mill and
// the ferry it took in blue. The same on a 5-5-5 display, which draws the marks in its own layout and
// saves them in the files' 5-6-5 one.
TEST(PlayerSaveLoad, CastlesThatChangedHandsKeepTheirMarksThroughALoad) {
    // Red River is of nation 2, whose colour is red; the 5-5-5 display has one bit of green less.
    const struct {
        const char* layout;
        Rgb red, blue;
    } layouts[] = {{"565", {231, 40, 24}, kPlayerMark}, {"555", {231, 41, 24}, {41, 90, 239}}};
    for (const auto& l : layouts) {
        SCOPED_TRACE(l.layout);
        const player::Run run =
            Play("keep_lost_load", 3300, 400, std::string("KARDOL_PIXEL_LAYOUT=") + l.layout);
        ASSERT_EQ(run.exitCode, 0) << run.output;
        constexpr int kPineKeep = 1, kMarshFerry = 4;
        const Census saved = run.State("saved");
        ASSERT_EQ(saved.City(kPineKeep)["owner"], "2") << "red had not taken the keep before the save";
        ASSERT_EQ(saved.City(kMarshFerry)["owner"], "1") << "red had not taken the ferry before the save";
        EXPECT_EQ(run.State("resumed").City(kPineKeep)["owner"], "2");
        const Frame before = run.Dump("saved"), after = run.Dump("resumed");
        ASSERT_TRUE(before.Valid() && after.Valid());

        const struct {
            const char* castle;
            Box box;
            Rgb colour;
        } marks[] = {{"the keep red took", {630, 491, 641, 502}, l.red},
                     {"a castle blue holds", {665, 500, 676, 511}, l.blue},
                     {"another castle blue holds", {690, 535, 701, 546}, l.blue}};
        for (const auto& m : marks) {
            SCOPED_TRACE(m.castle);
            // A troop's dot of the same colour may stand on a mark.
            EXPECT_GE(before.Count(m.box, m.colour), 24) << "no mark before the save";
            EXPECT_GE(after.Count(m.box, m.colour), 24) << "no mark after the load";
            EXPECT_LE(after.Count(m.box, m.colour), 24 + 9);
        }
    }
}

// The fourth battle again, saved once red holds Pine Keep: loaded with Ctrl+L and played three weeks
// at the top speed, then loaded from the main menu's LOAD GAME and played three weeks more, while
// blue's band batters the keep's gate (it takes the keep back a few days later). Each time blue's
// soldiers shift about before the gate, their sight moving over the keep. The keep's mark stands
// through it all, and the minimap right after each load is the one saved: the land in sight in its
// colours, as after the load, not grey.
TEST(PlayerSaveLoad, TheKeepsMarkAndTheLandInSightStayAsSavedThroughEitherLoadAndWeeksOfPlay) {
    const player::Run run = Play("keep_lost_loads", 5000, 500);
    ASSERT_EQ(run.exitCode, 0) << run.output;
    constexpr int kPineKeep = 1;
    constexpr Box kKeepMark{630, 491, 641, 502};
    constexpr Rgb kRedMark{231, 40, 24}, kSeenGrey{115, 117, 115};
    ASSERT_EQ(run.State("saved").City(kPineKeep)["owner"], "2")
        << "red had not taken the keep before the save";
    const Frame saved = run.Dump("saved");
    ASSERT_TRUE(saved.Valid());
    // Grey is land seen before and out of sight now; a load covers it again. Here it is a corner the
    // first troops passed: land a city lit again must not stay grey.
    EXPECT_LT(saved.Count(kMinimap, kSeenGrey), 100) << "land in sight drawn grey before the save";
    EXPECT_GE(saved.Count(kKeepMark, kRedMark), 24);

    const struct {
        const char* load;
        const char* resumed;
        const char* later[8];
    } loads[] = {
        {"Ctrl+L", "quick", {"quick1", "quick2", "quick3", "quick4", "quick5", "quick6", "quick7", "quick8"}},
        {"main menu", "menu", {"menu1", "menu2", "menu3", "menu4", "menu5", "menu6", "menu7", "menu8"}}};
    for (const auto& l : loads) {
        SCOPED_TRACE(l.load);
        const Frame resumed = run.Dump(l.resumed);
        ASSERT_TRUE(resumed.Valid());
        EXPECT_LT(Changed(saved, resumed, kMinimap.x0, kMinimap.y0, kMinimap.x1, kMinimap.y1), 100)
            << "the minimap after the load is not the one saved";
        bool movedBeside = false;
        std::map<int, std::string> cells = BlueCells(run.State(l.resumed));
        for (const char* dump : l.later) {
            SCOPED_TRACE(dump);
            const Census census = run.State(dump);
            ASSERT_EQ(census.mode, 1) << "the battle goes on";
            EXPECT_EQ(census.City(kPineKeep)["owner"], "2");
            const std::map<int, std::string> now = BlueCells(census);
            for (const auto& [id, cell] : now)
                movedBeside =
                    movedBeside || (cells.count(id) && cells[id] != cell && BesideTheKeepsGate(cell));
            cells = now;
            // A troop's dot of the same colour may stand on the mark.
            EXPECT_GE(run.Dump(dump).Count(kKeepMark, kRedMark), 24) << "no mark on the keep";
        }
        EXPECT_TRUE(movedBeside)
            << "no blue soldier moved beside the keep: its mark was never put to the test";
    }
}

} // namespace
