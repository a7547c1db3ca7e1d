#pragma once

// The game played as a person plays it: one headless run of Kardol on a fresh demo folder, driven
// by a script of clicks and keys (tests/integration/scripts/NAME.txt, one step a line). The script's
// "dump" steps write the frame and the world's census beside it; the run's folder is kept under the
// build folder ("player/NAME", "player/NAME-shardN" in a test shard) so that a person can look at the
// pictures.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace player {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// A box [x0, x1) x [y0, y1) of the picture.
struct Box {
    int x0, y0, x1, y1;
};

// A frame dump: 24-bit, bottom-up, as the game writes it.
class Frame {
public:
    explicit Frame(const std::filesystem::path& file);
    bool Valid() const { return width > 0; }
    Rgb At(int x, int y) const;
    // Pixels of exactly that colour within [x0, x1) x [y0, y1).
    int Count(int x0, int y0, int x1, int y1, Rgb colour) const;
    int Count(const Box& b, Rgb colour) const { return Count(b.x0, b.y0, b.x1, b.y1, colour); }

    int width = 0, height = 0;

private:
    std::vector<uint8_t> bytes;
    size_t pixels = 0;
};

// Pixels that differ between the same box [x0, x1) x [y0, y1) of two frames.
int Changed(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1);

// The census written beside a dump: the game's state on the first line, then one line per
// kingdom, city and troop.
struct Census {
    explicit Census(const std::filesystem::path& file);
    int mode = -1, scene = -1, running = -1;
    int result = -1; // how the last battle ended (1 won, 2 lost), -1 before any has
    // The battle's date as its panel shows it ("year-month-day"), the days its stage has counted and
    // the frames of the day under way: its clock, which stands still while nothing moves the date.
    std::string date;
    int days = -1, dayStep = -1;
    // The map cell at the view's top-left corner: its column and its row.
    int viewLeft = -1, viewTop = -1;
    // What holds the input ("maparea", "menu", "cursorlock", "capture", "greyed", "locked", "command",
    // "placing", "busy", "paused", "drag" a picture on the pointer, "dragfrom" the unit or city window a
    // drag started from, "-" for none) and whose it is ("player", "keep" the marked city, "city" the open
    // one), as the first line gives them.
    std::map<std::string, std::string> holds;
    int Hold(const std::string& name) const;

    std::vector<int> selected;
    // The hot-key groups in use (0 for the key 1 .. 9 for the key 0), members by unit id, and the one
    // picked (-1 for none).
    std::map<int, std::vector<int>> groups;
    int currentGroup = -2;
    // The windows on the screen, front-most first, by class ("~" before a hidden one).
    std::vector<std::string> windows;
    // The message box standing in the editor's window, "CAPTION: TEXT"; empty when none is.
    std::string box;
    std::vector<std::string> lines;
    // The troop's line ("field of K troop ID ...") read as name/value pairs, empty when absent.
    std::map<std::string, std::string> Troop(int id) const;
    // The city's line read the same way.
    std::map<std::string, std::string> City(int id) const;
    // Every troop's "troop ID person P owner O" with where it is, in order: who is in the world.
    std::vector<std::string> Roster() const;
};

// A person's check that a battle still answers him, as script steps run at the end of a script or
// of a case: when the screen is a battle, he resumes a paused one (P), closes what Esc closes, then
// MENU opens the game menu and Esc closes it, F5 opens it and F5 closes it (the date running again
// after each), and a click on his keep (brought into view through the minimap) opens its panel.
// Each step dumps "NAME-STEP.bmp" into `out`; "NAME-end.bmp" is written first, whatever the screen,
// at the count `from` of the script's unit (a frame count, or "Nms").
std::string BattleLifeSteps(const std::string& name, const std::filesystem::path& out,
                            const std::string& from = "0");
// Frames the steps above take.
constexpr int kBattleLifeFrames = 100;
// What of that check failed, one sentence each: nothing when the battle answered, or when the screen
// was not a battle. The battle's clock (its days and the frames of the day) must move from the
// check's first step to its last. A stage that gives the player no keep skips the click. `holdsToo` also asks
// that nothing hold the input when the check begins: no panel greyed or locked, no pointer capture, no cursor
// lock, no command mode, the date running; and that no command mode outlive its panel in what the script
// left.
std::vector<std::string> BattleLifeFaults(const std::filesystem::path& out, const std::string& name,
                                          bool holdsToo = true);

struct Run {
    int exitCode = -1;
    std::filesystem::path folder; // the dumps
    std::string output;
    Frame Dump(const char* name) const { return Frame(folder / (std::string(name) + ".bmp")); }
    Census State(const char* name) const { return Census(folder / (std::string(name) + ".bmp.txt")); }
};

// The script's steps joined into one KARDOL_INPUT, "@OUT@" standing for the dump folder.
std::string ReadScript(const std::string& name, const std::filesystem::path& out);

// Writes a fresh demo folder for the run, plays the script (the random generators seeded alike
// every run, so that the world the script meets is the same) with at most `frames` frames and
// `seconds` of wall time, and keeps the dumps under the build folder. `env` adds settings to the run.
Run Play(const std::string& script, int frames, int seconds, const std::string& env = "");
// What a script that ends with its close does first.
enum class AtClose {
    CheckBattle, // the battle check above ("epilogue")
    JustClose,   // nothing: the program closes over what the script left open
};

// The same with steps made by the caller from the dump folder; the run's folder is "player/NAME" (or
// "player/NAME-shardN"). `prepare`, when given, changes the fresh game folder before the game starts. A
// script that ends with its close ends with the battle check above ("epilogue") unless `atClose` says
// otherwise, and a battle that does not answer fails the test.
Run PlaySteps(const std::string& name, const std::function<std::string(const std::filesystem::path&)>& steps,
              int frames, int seconds, const std::string& env = "",
              const std::function<void(const std::filesystem::path&)>& prepare = {},
              AtClose atClose = AtClose::CheckBattle);

// Settings that keep a run's local network on loopback, on the three ports from `base` on.
std::string LoopbackLan(int base);

// Colours of the demo's drawn windows.
constexpr Rgb kCaption{255, 231, 181};  // a button's caption
constexpr Rgb kGoldFrame{231, 190, 90}; // a window's frame
constexpr Rgb kButton{123, 69, 41};     // a button's face

} // namespace player
