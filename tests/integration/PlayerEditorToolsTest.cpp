// The editor's own tools as a modder uses them: F7 over a battle writes the whole map as one picture,
// and the Tools menu's map commands act on the stage in hand.
#include "PlayerRun.h"

#include "support/DemoCopy.h"
#include "support/KeptRunFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace {

using namespace player;
namespace fs = std::filesystem;

std::string ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le(const std::string& b, size_t at, int bytes) {
    uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i)
        v = v << 8 | uint8_t(b[at + size_t(i)]);
    return v;
}

// In the editor a battle of the stage list is played with the developer keys: L raises the picked
// general a level, and F7 writes the whole battle map, screen by screen, as one 16-bit picture named
// after the stage. Where the view stood, the picture holds what the view showed.
TEST(PlayerEditorTools, LRaisesThePickedGeneralAndFSevenWritesTheWholeMap) {
    const player::Run run = PlaySteps(
        "big_map_export",
        [](const fs::path& out) {
            return "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 107,348;50:click "
                   "100,560;await mode=1;30:click 400,60;60:click 400,60;90:click 400,60;120:click "
                   "400,60;150:"
                   "click 400,60;180:click 400,60;183:click 582,425;187:census " +
                   (out / "picked.bmp").string() + ";188:text l;192:census " + (out / "raised.bmp").string() +
                   ";195:move 400,300;200:dump " + (out / "view.bmp").string() + ";210:key 118;300:close";
        },
        2500, 300, "KARDOL_EDITOR=1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const auto picked = run.State("picked").Troop(101), raised = run.State("raised").Troop(101);
    ASSERT_TRUE(picked.count("level") && raised.count("level"));
    EXPECT_EQ(run.State("picked").selected, std::vector<int>{101});
    EXPECT_EQ(std::atoi(raised.at("level").c_str()), std::atoi(picked.at("level").c_str()) + 1);
    EXPECT_GT(std::atoi(raised.at("exp").c_str()), std::atoi(picked.at("exp").c_str()));

    const Census state = run.State("view");
    ASSERT_EQ(state.mode, 1) << "the battle was up";
    const std::string picture = ReadAll(run.folder.parent_path() / "game" / "BigMap02.bmp");
    // The demo's map: 64 columns of 40 pixels, 128 rows of 10.
    constexpr int kWidth = 64 * 40, kHeight = 128 * 10;
    ASSERT_EQ(picture.size(), 54u + size_t(kWidth) * kHeight * 2) << "no whole picture was written";
    ASSERT_EQ(picture.substr(0, 2), "BM");
    EXPECT_EQ(Le(picture, 18, 4), uint32_t(kWidth));
    EXPECT_EQ(Le(picture, 22, 4), uint32_t(kHeight));
    EXPECT_EQ(Le(picture, 28, 2), 16u);
    const uint32_t pixels = Le(picture, 10, 4);
    const auto at = [&](int x, int y) {
        const uint32_t p = Le(picture, pixels + (size_t(kHeight - 1 - y) * kWidth + size_t(x)) * 2, 2);
        return Rgb{uint8_t((p >> 10 & 31) << 3), uint8_t((p >> 5 & 31) << 3), uint8_t((p & 31) << 3)};
    };
    const auto near = [](Rgb a, Rgb b) {
        return std::abs(a.r - b.r) <= 8 && std::abs(a.g - b.g) <= 8 && std::abs(a.b - b.b) <= 8;
    };
    // The ground above the panels, away from the troops that walk.
    const Frame view = run.Dump("view");
    ASSERT_TRUE(view.Valid());
    int alike = 0, total = 0;
    for (int y = 20; y < 340; y += 7)
        for (int x = 120; x < 580; x += 7, ++total)
            if (near(at(state.viewLeft * 40 + x, state.viewTop * 10 + y), view.At(x, y))) ++alike;
    EXPECT_GT(alike, total * 95 / 100) << alike << " of " << total << " pixels as the view showed them";
}

// The same battle: J steps the picked general through the seven states of its cycle, the last of which
// gives him to the next kingdom; X then ends the battle lost.
TEST(PlayerEditorTools, JStepsThePickedGeneralOnToTheNextKingdomAndXLosesTheBattle) {
    constexpr int kPresses = 7;
    const player::Run run = PlaySteps(
        "developer_states",
        [](const fs::path& out) {
            std::string s =
                "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 107,348;50:"
                "click 100,560;await mode=1;30:click 400,60;60:click 400,60;90:click 400,60;120:click "
                "400,60;150:click 400,60;180:click 400,60;183:click 582,425";
            for (int i = 1; i <= kPresses; ++i)
                s += ";" + std::to_string(188 + 2 * i) + ":text j;" + std::to_string(189 + 2 * i) +
                     ":census " + (out / ("j" + std::to_string(i) + ".bmp")).string();
            return s + ";220:text x;260:census " + (out / "lost.bmp").string() + ";300:close";
        },
        2500, 300, "KARDOL_EDITOR=1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // Each press's state and side; the fourth press changes nothing.
    const struct {
        const char* state;
        int side;
    } kCycle[kPresses] = {{"10", 1}, {"0", 1}, {"11", 1}, {"11", 1}, {"10", 1}, {"11", 1}, {"11", 2}};
    for (int i = 0; i < kPresses; ++i) {
        const Census c = run.State(("j" + std::to_string(i + 1)).c_str());
        const std::string side = "field of " + std::to_string(kCycle[i].side) + " troop 101 ";
        const auto line = std::find_if(c.lines.begin(), c.lines.end(),
                                       [&](const std::string& l) { return l.rfind(side, 0) == 0; });
        EXPECT_NE(line, c.lines.end()) << "press " << i + 1 << ": not in kingdom " << kCycle[i].side;
        EXPECT_EQ(c.Troop(101)["state"], kCycle[i].state) << "press " << i + 1;
    }
    const Census lost = run.State("lost");
    EXPECT_EQ(lost.result, 2) << "X ends the battle lost";
}

// The editor's window with its menu bar: Read map picks a map for the tool view and leaves the stage
// in hand and its name alone; the troops on the map of the chosen kingdom (none is chosen) open no
// table; Foundation, answered, fills the ground, an edit that the window's close then offers to save.
TEST(PlayerEditorTools, TheMenusMapCommandsKeepTheStageInHand) {
    const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / "editor_tools";
    fs::remove_all(root);
    fs::create_directories(root / "run");
    fs::create_directories(root / "dumps");
    ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
    testsupport::DropGameFolderIfPassed(root / "game");
    const std::string ask = (root / "dumps" / "ask.bmp").string();
    // Window points: the menu bar stands above the picture. The run ends by its frame count, as a
    // program told to end does, once the question is put away.
    const std::string script = "await scene=0;10:click 400,526;await mode=1;"
                               // 檔案 > 讀取地圖
                               "20:click 22,8;30:click 30,126;await picker=1;await typing=1;0:text "
                               "stage01.stg;0:key 13;await picker=0;"
                               // 設定 > 地圖上的兵: no kingdom is chosen, so no table comes
                               "20:click 155,8;30:click 165,75;60:census " +
                               (root / "dumps" / "troops.bmp").string() +
                               ";"
                               // 設定 > 設定地基, its fields as they stand
                               "70:click 155,8;80:click 165,27;await dialogs=1;0:key 13;await dialogs=0;"
                               "20:close;await box=1;0:census " +
                               ask + ";0:key 27;await box=0";
    const std::string command =
        "cd " + (root / "game").string() + " && XDG_RUNTIME_DIR=" + (root / "run").string() +
        " KARDOL_REGISTRY=" + (root / "registry.ini").string() +
        " KARDOL_EDITOR=1 KARDOL_PACED=1 KARDOL_SEED=7 KARDOL_HEADLESS=0 SDL_VIDEODRIVER=dummy "
        "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy KARDOL_FRAMES=2500 KARDOL_INPUT='" +
        script + "' timeout -s KILL 120 " + KARDOL_BINARY_DIR + "/Kardol > " + (root / "out.txt").string() +
        " 2>&1";
    const int status = std::system(command.c_str());
    const std::string output = ReadAll(root / "out.txt");
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    const Census troops(root / "dumps" / "troops.bmp.txt");
    EXPECT_EQ(troops.mode, 1) << "the editor's stage stays up after the troops on the map were asked for";
    EXPECT_EQ(troops.box, "") << "and nothing is told";
    EXPECT_EQ(Census(ask + ".txt").box, "Tools: Save current changes in (untitled)?")
        << "the close asks to save the filled ground of the stage it had, under its own name";
    EXPECT_NE(output.find("Changes in (untitled) not saved"), std::string::npos) << output;
}

} // namespace
