// A modder opens the editor: the stage it starts is drawn in the editor's view; the stage is saved,
// opened, edited in a table and saved again through the window's own menu, file picker, table and
// message box, driven as a person drives them.
#include "PlayerRun.h"

#include "support/DemoCopy.h"
#include "support/KeptRunFolder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <map>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <vector>

extern char** environ;

namespace {

using namespace player;
namespace fs = std::filesystem;

TEST(PlayerEditor, TheEditorsStageIsDrawnInPlaceOfTheMenu) {
    const player::Run run = Play("editor_view", 400, 200, "KARDOL_EDITOR=1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame menu = run.Dump("menu"), editor = run.Dump("editor");
    ASSERT_TRUE(menu.Valid() && editor.Valid());
    EXPECT_GT(menu.Count(350, 30, 450, 80, kButton) + menu.Count(0, 0, 800, 600, kCaption), 100)
        << "the main menu was up";
    // Above the panels the editor's view holds the map's ground, not what the menu left there.
    int same = 0, total = 0;
    for (int y = 20; y < 370; y += 5)
        for (int x = 120; x < 720; x += 5, ++total)
            if (menu.At(x, y) == editor.At(x, y)) ++same;
    EXPECT_LT(same, total / 10) << same << " of " << total << " pixels still show the menu";
    EXPECT_EQ(editor.Count(120, 20, 720, 370, kCaption), 0) << "no menu caption is left over";
}

// The editor's window is larger than the game's picture; the cursor drawn over the margin while
// the pointer passed there must not stay behind once the pointer is back over the map.
TEST(PlayerEditor, ThePointerLeavesNoCursorBehindOutsideThePicture) {
    const player::Run run = Play("editor_margin", 300, 200, "KARDOL_EDITOR=1");
    ASSERT_EQ(run.exitCode, 0) << run.output;
    const Frame back = run.Dump("back");
    ASSERT_TRUE(back.Valid());
    ASSERT_GT(back.width, 800) << "the editor's window is wider than the picture";
    int lit = 0;
    for (int y = 0; y < back.height; ++y)
        for (int x = y < 600 ? 800 : 0; x < back.width; ++x)
            if (back.At(x, y) != Rgb{}) ++lit;
    EXPECT_EQ(lit, 0) << "pixels left in the margin";
}

// The editor in a real window (SDL's window-less video driver): the scripted clicks, keys and
// text reach its menu bar, file picker, table and message box as the window's events do. The
// picture's points lie under the menu bar, which is 16 pixels high; the window keeps the picture's
// size, and its dialogs stand in its middle.
class PlayerEditorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        // A folder of the test's own: the tests of this fixture may run at once in different shards,
        // and each start's single-instance lock lives in its folder.
        root =
            fs::path(KARDOL_BINARY_DIR) / "player" /
            (std::string("editor_window_") + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "run");
        fs::create_directories(root / "dumps");
        ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
        testsupport::DropGameFolderIfPassed(root / "game");
    }

    // One start of the program in the game folder, its steps after the editor's stage is up; `env`
    // adds settings to the run.
    int Start(const std::string& name, const std::string& steps, const std::string& env = "") {
        const std::string script = "await scene=0;10:click 400,526;await mode=1;" + steps + ";20:close";
        const std::string command =
            "cd " + (root / "game").string() + " && XDG_RUNTIME_DIR=" + (root / "run").string() +
            " KARDOL_REGISTRY=" + (root / "registry.ini").string() + " " + env +
            " KARDOL_EDITOR=1 KARDOL_PACED=1 KARDOL_SEED=7 KARDOL_HEADLESS=0 SDL_VIDEODRIVER=dummy "
            "SDL_RENDER_DRIVER=software SDL_AUDIODRIVER=dummy KARDOL_FRAMES=6000 KARDOL_INPUT='" +
            script + "' timeout -s KILL 120 " + KARDOL_BINARY_DIR + "/Kardol > " +
            (root / (name + ".txt")).string() + " 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Output(const std::string& name) const {
        std::ifstream in(root / (name + ".txt"), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    std::string Dump(const std::string& name) const { return "10:dump " + (root / "dumps" / name).string(); }
    Census State(const std::string& name) const { return Census(root / "dumps" / (name + ".txt")); }
    std::string Bytes(const std::string& file) const {
        std::ifstream in(root / "game" / file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    // Every file of the game folder with its bytes.
    std::map<std::string, std::string> GameFolder() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(root / "game"))
            if (e.is_regular_file()) {
                const std::string name = fs::relative(e.path(), root / "game").string();
                files[name] = Bytes(name);
            }
        return files;
    }
    // The program started in the background with the editor's stage up and the steps after it,
    // its output in NAME.txt; its pid.
    pid_t Spawn(const std::string& name, const std::string& steps, const std::vector<std::string>& settings) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        for (const std::string& more : {"XDG_RUNTIME_DIR=" + (root / "run").string(),
                                        "KARDOL_REGISTRY=" + (root / "registry.ini").string(),
                                        std::string("KARDOL_EDITOR=1"), std::string("KARDOL_PACED=1"),
                                        std::string("KARDOL_SEED=7"), std::string("SDL_AUDIODRIVER=dummy"),
                                        "KARDOL_INPUT=await scene=0;10:click 400,526;await mode=1;" + steps})
            env.push_back(more);
        env.insert(env.end(), settings.begin(), settings.end());
        // A later setting of the same name wins.
        std::map<std::string, std::string> byName;
        for (const std::string& e : env)
            byName[e.substr(0, e.find('='))] = e;
        std::vector<std::string> entries;
        for (const auto& [key, entry] : byName)
            entries.push_back(entry);
        std::vector<char*> envp;
        for (std::string& e : entries)
            envp.push_back(e.data());
        envp.push_back(nullptr);
        std::string binary = std::string(KARDOL_BINARY_DIR) + "/Kardol";
        char* argv[] = {binary.data(), nullptr};
        const std::string out = (root / (name + ".txt")).string();
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addchdir_np(&actions, (root / "game").c_str());
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
        pid_t pid = -1;
        if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, argv, envp.data()) != 0) pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // The exit code; -1 when the program was still running after `seconds` (it is then killed).
    static int WaitExit(pid_t pid, int seconds) {
        for (int i = 0; i < seconds * 20; ++i) {
            int status = 0;
            if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }

    fs::path root;
};

// The menu's items, at the window's points of the menu bar and its pop-ups.
constexpr const char* kOpenStage = "20:click 22,8;30:click 30,43"; // 檔案 > 開啟舊檔
constexpr const char* kSave = "20:click 22,8;30:click 30,59";      // 檔案 > Save
constexpr const char* kSaveAs = "20:click 22,8;30:click 30,75";    // 檔案 > Save as..
constexpr const char* kCityTable = "20:click 63,8;30:click 70,58"; // 總表 > 都市總表
constexpr const char* kNewStage = "20:click 22,8;30:click 30,27";  // 檔案 > 新檔
constexpr const char* kNewMap = "20:click 22,8;30:click 30,94";    // 檔案 > 新地圖
constexpr const char* kReadData = "20:click 22,8;30:click 30,110"; // 檔案 > 讀取資料
constexpr const char* kExit = "20:click 22,8;30:click 30,158";     // 檔案 > Exit
constexpr const char* kResize = "20:click 155,8;30:click 165,43";  // 設定 > 改變大小
// The file picker gives its field the keyboard once it is up: then a name typed and Enter. Each
// step waits for what the window shows, never for a time, so that a slow machine runs them alike.
// A point the next steps count from: no box is up.
constexpr const char* kThen = ";await box=0;";
// The same at a script's end.
constexpr const char* kEnd = ";await box=0";

std::string Pick(const std::string& name) {
    return "await picker=1;await typing=1;0:text " + name + ";0:key 13;await picker=0";
}

// After New stage or New map answered with a size, each frame draws the map's picture anew: where
// the pointer stood one frame, the next frame shows the blank map again, not the pointer. A size too
// large to make keeps the map's own size, blank, rather than a map without ground to draw.
TEST_F(PlayerEditorWindow, ANewMapGivenASizeLeavesNoPointerBehind) {
    const struct {
        const char* name;
        const char* command;
        const char* pages;
    } kCases[] = {{"new_map", kNewMap, "2"}, {"new_stage", kNewStage, "1"}, {"no_ground", kNewStage, "999"}};
    // Window points; the dumped frames are the picture, whose points lie 16 pixels higher.
    constexpr int kFirstX = 250, kFirstY = 190, kSecondX = 450, kSecondY = 340;
    // The arrow stands at the pointer and reaches down and to the right; a blank map is black, its
    // cells never seen.
    constexpr int kLeft = 10, kRight = 30, kUp = 6, kDown = 34;
    const auto lit = [](const Frame& f, int x, int y) {
        return (kLeft + kRight) * (kUp + kDown) -
               f.Count(x - kLeft, y - 16 - kUp, x + kRight, y - 16 + kDown, Rgb{});
    };
    const auto changed = [](const Frame& a, const Frame& b, int x, int y) {
        int n = 0;
        for (int v = y - 16 - kUp; v < y - 16 + kDown; ++v)
            for (int u = x - kLeft; u < x + kRight; ++u)
                if (!(a.At(u, v) == b.At(u, v))) ++n;
        return n;
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const fs::path first = root / "dumps" / (std::string(c.name) + "_first.bmp"),
                       second = root / "dumps" / (std::string(c.name) + "_second.bmp");
        // The New dialog is modal: the game presents no frames while it is up, its steps follow one
        // another in the order the dialog takes them; the frames count again once it is gone.
        const std::string steps = std::string(c.command) + ";await dialogs=1;0:click 512,373;0:text " +
                                  c.pages + ";0:click 512,400;0:text " + c.pages +
                                  ";0:click 601,374;await dialogs=0;20:move " + std::to_string(kFirstX) +
                                  "," + std::to_string(kFirstY) + ";40:dump " + first.string() + ";60:move " +
                                  std::to_string(kSecondX) + "," + std::to_string(kSecondY) + ";80:dump " +
                                  second.string() + ";await dialogs=0";
        ASSERT_EQ(Start(c.name, steps), 0) << Output(c.name);
        const Frame before(first), after(second);
        ASSERT_TRUE(before.Valid() && after.Valid());
        EXPECT_GT(lit(before, kFirstX, kFirstY), 50) << "the first frame shows the pointer where it stood";
        EXPECT_GT(changed(before, after, kFirstX, kFirstY), 50) << "the pointer stays drawn where it left";
        EXPECT_EQ(lit(after, kFirstX, kFirstY), 0) << "the view shows more than the blank map";
        EXPECT_GT(lit(after, kSecondX, kSecondY), 50) << "the second frame shows the pointer where it stands";
        EXPECT_EQ(lit(before, kSecondX, kSecondY), 0);
    }
}

TEST_F(PlayerEditorWindow, AStageSavedUnderANewNameIsOpenedEditedInItsTableSavedAndFoundAgain) {
    // The set of files a stage is kept in.
    const char* kSet[] = {".stg", ".m",      ".spr", ".evt", ".dor", ".dead",
                          ".itm", ".castle", ".cmb", ".csm", ".x"};

    // F2 saves; the stage has no file yet, so it asks for a name as Save as does.
    ASSERT_EQ(Start("save_as", "20:key 113;" + Pick("mine01.stg") + ";" + Dump("started.bmp")), 0)
        << Output("save_as");
    for (const char* ext : kSet)
        EXPECT_FALSE(Bytes(std::string("mine01") + ext).empty()) << "mine01" << ext << " was not written";
    const std::string before = State("started.bmp").City(1)["gold"];
    ASSERT_FALSE(before.empty()) << "the editor's stage has a city 1";
    const std::string edited = std::to_string(std::stoi(before) + 4321);

    // Opened again after a new start; its first city's gold typed over in the city table (the cell
    // of row 1 under "金", all its text chosen first), OK, and Save: "Save OK!" answered with Enter.
    ASSERT_EQ(
        Start("edit", std::string(kOpenStage) + ";" + Pick("mine01.stg") + ";" + Dump("opened.bmp") + ";" +
                          kCityTable + ";await dialogs=1;10:click 475,278;20:key ctrl+65;30:text " + edited +
                          ";40:click 204,458;await dialogs=0;" + kSave + ";await box=1;0:key 13;await box=0"),
        0)
        << Output("edit");
    EXPECT_EQ(State("opened.bmp").City(1)["gold"], before) << "the saved stage was read back";
    EXPECT_EQ(Output("edit").find("Could not"), std::string::npos) << Output("edit");

    // A third start finds the change, and the set read back is the set written again.
    ASSERT_EQ(Start("reopen", std::string(kOpenStage) + ";" + Pick("mine01.stg") + ";" +
                                  Dump("reopened.bmp") + ";" + kSaveAs + ";" + Pick("mine02.stg")),
              0)
        << Output("reopen");
    const Census opened = State("opened.bmp"), reopened = State("reopened.bmp");
    EXPECT_EQ(reopened.City(1)["gold"], edited);
    // The editor's world goes on between the open and the save (sight marks, the calendar), so the
    // bytes may move; what each file holds must all come back: every file as long as before, the
    // same troops with the same people and owners, the same cities with the same generals.
    for (const char* ext : kSet) {
        const std::string first = Bytes(std::string("mine01") + ext),
                          again = Bytes(std::string("mine02") + ext);
        EXPECT_FALSE(first.empty()) << ext;
        EXPECT_EQ(first.size(), again.size()) << "mine" << ext << " lost or gained records on its way back";
    }
    EXPECT_FALSE(opened.Roster().empty());
    EXPECT_EQ(reopened.Roster(), opened.Roster());
    for (int city = 1; city <= 4; ++city) {
        SCOPED_TRACE(city);
        EXPECT_EQ(reopened.City(city)["owner"], opened.City(city)["owner"]);
        EXPECT_EQ(reopened.City(city)["generals"], opened.City(city)["generals"]);
        EXPECT_EQ(reopened.City(city)["units"], opened.City(city)["units"]);
    }
}

// The demo stage opened and saved under a new name, once on a 5-6-5 display and once on a 5-5-5 one:
// the files hold 5-6-5 pixels whatever the display, so the minimap's layers the 5-5-5 display writes
// are byte for byte those the 5-6-5 display writes, its fog and marks as well as its ground.
TEST_F(PlayerEditorWindow, AStageSavedOnA555DisplayWritesTheMinimapLayersAsA565DisplayDoes) {
    for (const char* layout : {"565", "555"})
        ASSERT_EQ(Start(std::string("layout") + layout,
                        std::string(kOpenStage) + ";" + Pick("stage01.stg") + ";" + kSaveAs + ";" +
                            Pick(std::string("saved") + layout + ".stg"),
                        std::string("KARDOL_PIXEL_LAYOUT=") + layout),
                  0)
            << Output(std::string("layout") + layout);
    for (const char* ending : {".x", ".csm", ".cmb"}) {
        SCOPED_TRACE(ending);
        const std::string first = Bytes(std::string("saved565") + ending);
        EXPECT_EQ(first.size(), 38400u);
        EXPECT_TRUE(Bytes(std::string("saved555") + ending) == first)
            << "the 5-5-5 display wrote other bytes";
    }
    // The editor's world drew into the marks and the picture shown before the save: the layers
    // compared hold more than what the stage's files gave them.
    EXPECT_NE(Bytes("saved565.cmb"), Bytes("stage01.cmb"));
}

// The stage's troop picked in test play shows in the TROOPS panel. Whatever takes the stage away
// takes the panel with it: a click where its SKILLS button and the skill's icon were reaches no
// troop of the stage that went (the sanitizer build stops at such a use). Read data brings the
// stage's records without its map: the view has no ground and shows none, neither the panel's
// picture nor the pointer where it stood, and the minimap lets go of the ground's picture. A damaged file
// refused by Open leaves the stage that was open, its troop and its tables where they were.
TEST_F(PlayerEditorWindow, TheTroopPanelOfTestPlayGoesWithTheStage) {
    std::ofstream(root / "game" / "damaged.stg", std::ios::binary) << std::string(3000, '\x7f');
    const std::string newPages = ";await dialogs=1;0:click 512,373;0:text 2;0:click 512,400;0:text 2;"
                                 "0:click 601,374;await dialogs=0";
    std::string resize = ";await dialogs=1";
    const char* fields[] = {"2", "2", "0", "0", "40", "60", "0", "0"};
    for (int i = 0; i < 8; ++i)
        resize += ";0:click 512," + std::to_string(292 + 27 * i) + ";0:text " + fields[i];
    resize += ";0:click 601,293;await dialogs=0";
    const struct {
        const char* name;
        std::string clear;
        bool stageStays;
        bool groundless = false;
    } kCases[] = {
        {"new_stage", kNewStage + newPages, false},
        {"new_map", kNewMap + newPages, false},
        {"resize", kResize + resize, false},
        {"open", std::string(kOpenStage) + ";" + Pick("stage07.stg"), false},
        {"read_data", std::string(kReadData) + ";" + Pick("stage05.stg"), false, true},
        {"failed_open",
         std::string(kOpenStage) + ";" + Pick("damaged.stg") + ";await box=1;0:key 13;await box=0", true},
    };
    // Window points: the troop Ling Tong stands at, the panel's SKILLS button and the first skill's
    // icon on the page it opens. The panel lies in the picture's lower left corner, right of the portrait
    // box.
    constexpr const char* kPick = "20:key 117;40:click 158,362;60:dump ";
    constexpr const char* kSkill = "20:click 128,370;40:click 320,377;60:dump ";
    const Box panel{115, 335, 295, 555};
    // The minimap's picture in its panel, right of the menu strip.
    const Box minimap{625, 457, 785, 577};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string picked = std::string(c.name) + "_picked.bmp",
                          after = std::string(c.name) + "_after.bmp";
        const auto path = [&](const std::string& file) { return (root / "dumps" / file).string(); };
        std::string steps = std::string(kOpenStage) + ";" + Pick("stage06.stg") + ";" + kPick + path(picked) +
                            ";80:key 117" + kThen + c.clear + kThen + kSkill + path(after) + kEnd;
        if (c.stageStays)
            steps += std::string(";") + kCityTable + ";await dialogs=1;" +
                     Dump(c.name + std::string("_table.bmp")) + ";20:click 204,458;await dialogs=0";
        ASSERT_EQ(Start(c.name, steps), 0) << Output(c.name);
        const Frame before(root / "dumps" / picked), then(root / "dumps" / after);
        ASSERT_TRUE(before.Valid() && then.Valid());
        ASSERT_EQ(State(picked).selected.size(), 1u) << "the click picked the troop";
        EXPECT_GT(before.Count(panel, kGoldFrame), 400) << "the TROOPS panel is up";
        const Census state = State(after);
        if (c.stageStays) {
            EXPECT_EQ(state.Roster(), State(picked).Roster()) << "the open stage stayed";
            EXPECT_FALSE(state.City(1).empty());
            EXPECT_TRUE(Frame(root / "dumps" / (c.name + std::string("_table.bmp"))).Valid())
                << "the city table opened";
        } else {
            EXPECT_LT(then.Count(panel, kGoldFrame), 50) << "the panel still shows the troop that went";
            EXPECT_TRUE(state.selected.empty());
        }
        if (c.groundless) {
            EXPECT_EQ(then.Count(panel, Rgb{}), (panel.x1 - panel.x0) * (panel.y1 - panel.y0))
                << "the view shows a picture of what went";
            int same = 0;
            for (int y = minimap.y0; y < minimap.y1; ++y)
                for (int x = minimap.x0; x < minimap.x1; ++x)
                    same += before.At(x, y) == then.At(x, y);
            EXPECT_LT(same, (minimap.x1 - minimap.x0) * (minimap.y1 - minimap.y0) / 20)
                << "the minimap still shows the ground that went";
        }
        EXPECT_EQ(Output(c.name).find("ERROR: AddressSanitizer"), std::string::npos) << Output(c.name);
    }
}

// Read data brings a stage's records without its map, and the view shows no ground; a stage opened
// after it, from the game folder or from a folder the picker entered, is drawn whole again: its
// ground in the view and on the minimap, frame after frame. A stage the editor saved in that folder
// is opened on the map the save wrote, though the stage read before it is one of the first stages,
// which share the game folder's first map: there it would stand in fog, its castles taken away by
// the template (`_`) and nothing of it seeing.
TEST_F(PlayerEditorWindow, AStageOpenedAfterReadDataIsDrawn) {
    fs::create_directories(root / "game" / "sub");
    for (const char* stage : {"stage05", "stage06"})
        for (const char* ext : {".stg", ".m", ".spr", ".evt", ".dor", ".dead", ".itm", ".cmb", ".csm", ".x"})
            fs::copy_file(root / "game" / (std::string(stage) + ext),
                          root / "game" / "sub" / (std::string(stage) + ext));
    // The map's open part, clear of the panels, and the minimap's picture.
    const Box view{120, 20, 600, 400};
    const Box minimap{625, 457, 785, 577};
    const int viewPixels = (view.x1 - view.x0) * (view.y1 - view.y0);
    // The edit: the castle template's cities in place of the stage's, saved over its set.
    const std::string edited = std::string(kOpenStage) + ";" + Pick("sub/stage05.stg") + kThen +
                               "10:text _;" + kSave + ";await box=1;0:key 13" + kThen;
    const struct {
        const char* name;
        std::string before, open;
    } kCases[] = {{"game_folder", "", Pick("stage05.stg")},
                  {"sub_folder", "", Pick("sub/stage05.stg")},
                  {"saved_in_sub_folder", edited, Pick("stage05.stg")}};
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        const std::string read = c.name + std::string("_read.bmp"),
                          opened = c.name + std::string("_opened.bmp"),
                          later = c.name + std::string("_later.bmp");
        ASSERT_EQ(Start(c.name, c.before + kReadData + ";" + Pick("stage06.stg") + ";" + Dump(read) + kThen +
                                    kOpenStage + ";" + c.open + ";" + Dump(opened) + ";200:dump " +
                                    (root / "dumps" / later).string() + kEnd),
                  0)
            << Output(c.name);
        const Frame groundless(root / "dumps" / read), first(root / "dumps" / opened),
            second(root / "dumps" / later);
        ASSERT_TRUE(groundless.Valid() && first.Valid() && second.Valid());
        EXPECT_EQ(groundless.Count(view, Rgb{}), viewPixels) << "Read data left ground in the view";
        for (const Frame* f : {&first, &second}) {
            EXPECT_LT(f->Count(view, Rgb{}), viewPixels / 20) << "the opened stage's view is black";
            int ground = 0;
            for (int y = minimap.y0; y < minimap.y1; ++y)
                for (int x = minimap.x0; x < minimap.x1; ++x)
                    ground += !(f->At(x, y) == groundless.At(x, y));
            EXPECT_GT(ground, (minimap.x1 - minimap.x0) * (minimap.y1 - minimap.y0) / 2)
                << "the minimap shows what it showed with no ground";
        }
        EXPECT_EQ(Output(c.name).find("Could not"), std::string::npos) << Output(c.name);
    }
}

// A table edit changes the stage: before Open, New or Exit let it go the editor asks whether to save
// it, and does what the answer says. Cancel keeps the stage and its edit (and the window); No lets
// it go; Yes saves first, through the picker when the stage has no file yet. A saved stage is asked
// about no more. The box's buttons: Yes, No and Cancel, at the window's points below.
TEST_F(PlayerEditorWindow, AnEditedStageIsOfferedForSavingBeforeItGoes) {
    constexpr const char* kYes = "0:click 421,409";
    constexpr const char* kNo = "0:click 511,409";
    constexpr const char* kCancel = "0:click 601,409";
    const std::string edit = std::string(kCityTable) +
                             ";await dialogs=1;10:click 475,278;20:key ctrl+65;30:text 9999;40:click 204,458;"
                             "await dialogs=0";
    const std::string asked = ";await box=1;";

    // Cancel, for Open and for Exit: the stage and its edit stay, and no picker comes.
    ASSERT_EQ(Start("cancel", edit + kThen + kOpenStage + asked + kCancel + kThen + kExit + asked + kCancel +
                                  kThen + Dump("cancelled.bmp") + kThen + kExit + asked + kNo),
              0)
        << Output("cancel");
    EXPECT_EQ(State("cancelled.bmp").City(1)["gold"], "9999");

    // No, for New stage: the New dialog follows, and its size throws the edit away: no question
    // at Exit.
    ASSERT_EQ(
        Start("no", edit + kThen + kNewStage + asked + kNo +
                        ";await box=0;await dialogs=1;0:click 512,373;0:text 1;0:click 512,400;0:text 1;"
                        "0:click 601,374;await dialogs=0;" +
                        Dump("renewed.bmp") + kThen + kExit + kEnd),
        0)
        << Output("no");
    EXPECT_TRUE(State("renewed.bmp").City(1).empty());

    // Yes at Exit: the untitled stage is saved under the name picked, then the window closes.
    ASSERT_EQ(Start("yes", edit + kThen + kExit + asked + kYes + ";" + Pick("asked01.stg")), 0)
        << Output("yes");
    EXPECT_FALSE(Bytes("asked01.stg").empty()) << "Yes saved the stage";

    // Saved with F2 (its name picked), the edit is kept: Exit closes without a question. The
    // stage saved at Exit holds the edit: opened again it shows it.
    ASSERT_EQ(Start("saved", edit + kThen + "20:key 113;" + Pick("saved01.stg") + kThen + kExit + kEnd), 0)
        << Output("saved");
    ASSERT_EQ(Start("reread", std::string(kOpenStage) + ";" + Pick("asked01.stg") + ";" + Dump("asked.bmp") +
                                  kThen + kExit + kEnd),
              0)
        << Output("reread");
    EXPECT_EQ(State("asked.bmp").City(1)["gold"], "9999");
}

// A run that nobody answers ends when it is told to, with a stamped template left unsaved: at its
// frame limit, and on SIGTERM headless or in a window (there after a person's close asked about the
// edit and the box is still up); headless it also ends at its script's own close, with no frame
// limit. It writes nothing into the game folder: no save over a stage, no question in the error
// list. The close box asks a person as before (the box comes up).
TEST_F(PlayerEditorWindow, ARunToldToEndEndsWithAnUnsavedEditAndWritesNothing) {
    const std::vector<std::string> headless = {"KARDOL_HEADLESS=1", "SDL_VIDEODRIVER=dummy"};
    const std::vector<std::string> window = {"KARDOL_HEADLESS=0", "SDL_VIDEODRIVER=dummy",
                                             "SDL_RENDER_DRIVER=software"};
    const std::string marked = (root / "dumps" / "edited.bmp").string();
    // '_' stamps the castle template at the pointer: an edit of the stage. In the window the stage
    // is the folder's own file, opened first.
    const std::string edit = "20:move 400,300;20:text _";
    const std::string opened = std::string(kOpenStage) + ";" + Pick("stage01.stg") + ";" + edit;
    enum End { kFrameLimit, kSignal, kScript };
    const struct {
        const char* name;
        std::vector<std::string> settings;
        std::string steps;
        End end;
    } kCases[] = {
        {"frame_limit", headless, edit, kFrameLimit},
        {"term_headless", headless, edit + ";20:dump " + marked, kSignal},
        {"term_window", window, opened + ";20:close;await box=1;0:dump " + marked, kSignal},
        {"script_close_headless", headless, edit + ";20:close", kScript},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        fs::remove(marked);
        const auto before = GameFolder();
        std::vector<std::string> settings = c.settings;
        settings.push_back(c.end == kFrameLimit ? "KARDOL_FRAMES=400" : "KARDOL_FRAMES=0");
        const pid_t pid = Spawn(c.name, c.steps, settings);
        ASSERT_GT(pid, 0);
        if (c.end == kSignal) {
            for (int i = 0; i < 2400 && !fs::exists(marked); ++i) {
                int status = 0;
                if (waitpid(pid, &status, WNOHANG) == pid) FAIL() << "ended early\n" << Output(c.name);
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
            ASSERT_TRUE(fs::exists(marked)) << Output(c.name);
            kill(pid, SIGTERM);
        }
        EXPECT_EQ(WaitExit(pid, c.end == kSignal ? 30 : 120), 0) << Output(c.name);
        const auto after = GameFolder();
        for (const auto& [file, bytes] : after) {
            const auto was = before.find(file);
            EXPECT_TRUE(was != before.end() && was->second == bytes) << file << " written";
        }
        EXPECT_EQ(after.size(), before.size());
        EXPECT_NE(Output(c.name).find("not saved"), std::string::npos) << "the stamp was an edit\n"
                                                                       << Output(c.name);
    }
}

} // namespace
