#include "PlayerRun.h"

#include "support/DemoCopy.h"
#include "support/KeptRunFolder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <sstream>
#include <sys/wait.h>

namespace player {

namespace fs = std::filesystem;

namespace {

std::string ReadAll(const fs::path& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return at + 4 <= b.size() ? uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 |
                                    uint32_t(b[at + 3]) << 24
                              : 0;
}

std::map<std::string, std::string> Pairs(const std::string& line) {
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    std::vector<std::string> words{std::istream_iterator<std::string>(in), {}};
    for (size_t i = 0; i + 1 < words.size(); i += 2)
        out[words[i]] = words[i + 1];
    return out;
}

} // namespace

Frame::Frame(const fs::path& file) {
    const std::string all = ReadAll(file);
    bytes.assign(all.begin(), all.end());
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || (Le32(bytes, 28) & 0xFFFF) != 24) return;
    const uint32_t w = Le32(bytes, 18), h = Le32(bytes, 22);
    pixels = Le32(bytes, 10);
    if (w == 0 || h == 0 || w > 4096 || h > 4096 || pixels + size_t(w) * 3 * h > bytes.size()) return;
    width = int(w);
    height = int(h);
}

Rgb Frame::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return {};
    const size_t at = pixels + size_t(height - 1 - y) * size_t(width) * 3 + size_t(x) * 3;
    return {bytes[at + 2], bytes[at + 1], bytes[at]};
}

int Frame::Count(int x0, int y0, int x1, int y1, Rgb colour) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (At(x, y) == colour) ++n;
    return n;
}

int Changed(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(a.At(x, y) == b.At(x, y))) ++n;
    return n;
}

Census::Census(const fs::path& file) {
    std::istringstream in(ReadAll(file));
    std::string first;
    if (!std::getline(in, first)) return;
    std::istringstream head(first);
    std::string word;
    while (head >> word) {
        if (word == "mode") head >> mode;
        if (word == "scene") head >> scene;
        if (word == "running") head >> running;
        if (word == "result") head >> result;
        if (word == "date") head >> date;
        if (word == "days") head >> days;
        if (word == "daystep") head >> dayStep;
        if (word == "view") head >> viewLeft >> viewTop;
        if (word == "group") head >> currentGroup;
        static const char* const kHolds[] = {"player",     "keep",    "city",   "maparea", "menu",
                                             "cursorlock", "capture", "greyed", "locked",  "command",
                                             "placing",    "busy",    "paused", "drag",    "dragfrom"};
        for (const char* hold : kHolds)
            if (word == hold) head >> holds[word];
        if (word.size() > 2 && word[0] == 'g' && std::isdigit(static_cast<unsigned char>(word[1])) &&
            word[2] == ':') {
            std::istringstream members(word.substr(3));
            for (std::string id; std::getline(members, id, ',');)
                groups[word[1] - '0'].push_back(std::atoi(id.c_str()));
        }
        if (word == "selected")
            for (int id; head >> id;)
                selected.push_back(id);
    }
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("windows", 0) == 0) {
            std::istringstream names(line.substr(7));
            for (std::string name; names >> name;)
                windows.push_back(name);
            continue;
        }
        if (line.rfind("box ", 0) == 0) {
            box = line.substr(4);
            continue;
        }
        lines.push_back(line);
    }
}

int Census::Hold(const std::string& name) const {
    const auto at = holds.find(name);
    return at == holds.end() ? -1 : std::atoi(at->second.c_str());
}

std::map<std::string, std::string> Census::Troop(int id) const {
    const std::string key = " troop " + std::to_string(id) + " ";
    for (const std::string& l : lines)
        if (l.find(key) != std::string::npos) return Pairs(l.substr(l.find(key) + 1));
    return {};
}

std::map<std::string, std::string> Census::City(int id) const {
    for (const std::string& l : lines)
        if (l.rfind("city " + std::to_string(id) + " ", 0) == 0) return Pairs(l);
    return {};
}

std::vector<std::string> Census::Roster() const {
    std::vector<std::string> out;
    for (const std::string& l : lines) {
        const size_t troop = l.find(" troop ");
        const size_t home = l.find(" home ");
        if (troop != std::string::npos && home != std::string::npos) out.push_back(l.substr(0, home));
    }
    return out;
}

std::string LoopbackLan(int base) {
    return "KARDOL_LOOPBACK_ONLY=1 KARDOL_BIND_ADDRESS=127.0.0.1 KARDOL_LAN_GROUP=127.0.0.1 "
           "KARDOL_LAN_PORT=" +
           std::to_string(base) + " KARDOL_LAN_REPLY_PORT=" + std::to_string(base + 1) +
           " KARDOL_ROOM_PORT=" + std::to_string(base + 2);
}

std::string ReadScript(const std::string& name, const fs::path& out) {
    std::istringstream in(
        ReadAll(fs::path(KARDOL_SOURCE_DIR) / "tests/integration/scripts" / (name + ".txt")));
    std::string steps;
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        for (size_t at; (at = line.find("@OUT@")) != std::string::npos;)
            line.replace(at, 5, out.string());
        steps += (steps.empty() ? "" : ";") + line;
    }
    return steps;
}

namespace {

std::string Repeated(const std::string& steps, int times) {
    std::string out;
    for (int i = 0; i < times; ++i)
        out += steps;
    return out;
}

} // namespace

std::string BattleLifeSteps(const std::string& name, const fs::path& out, const std::string& from) {
    const std::string at = (out / name).string() + "-";
    auto census = [&](int frame, const char* step) {
        return std::to_string(frame) + ":census " + at + step + ".bmp;";
    };
    // The picture of what the script left, then each step a few frames after the one before: a
    // click's window shows on the next frame.
    return from + ":dump " + at + "end.bmp;if mode=1;" +
           // A paused battle shows no frame until P; a save or load screen is put away with
           // CANCEL, a speech of the stage with its clicks, what Esc closes goes next.
           "if paused=1;0:text p;endif;if savescreen=1;2:click 650,568;endif;" +
           // Speeches come in parts, each a click; a box standing through all of them is checked as it is.
           Repeated("if speech=1;6:click 400,60;endif;", 6) + "2:key 27;" +
           // A command mode ends by a right click, and so does a building carried; a city's
           // panels, which keep MENU grey, close by a click on bare ground, where the pointer then
           // rests and no button holds it.
           "if commanding=1;2:rclick @ground;endif;if placing=1;2:rclick @ground;endif;" +
           "if citypanel=1;2:click @ground;endif;2:move @ground;" + census(4, "start") +
           // MENU, then Esc; F5 twice.
           "5:click 22,570;" + census(9, "menu") + "10:key 27;" + census(14, "menu-esc") + "15:key 116;" +
           census(19, "f5") + "20:key 116;" + census(24, "f5-again") +
           // The keep found on the minimap, then its yard clicked.
           "25:click @keep-map;30:click @keep;" + census(36, "keep") + "endif";
}

namespace {

// The panel that began a command mode: the mode lives no longer than it.
const char* CommandModePanel(int mode) {
    if (mode == 1) return "Win13Window";
    return mode == 2 || mode == 7 ? "Win21Window" : "Win20Window";
}

} // namespace

std::vector<std::string> BattleLifeFaults(const fs::path& out, const std::string& name, bool holdsToo) {
    std::vector<std::string> faults;
    auto state = [&](const char* step) { return Census(out / (name + "-" + step + ".bmp.txt")); };
    auto menus = [](const Census& c) {
        return std::count(c.windows.begin(), c.windows.end(), "Win26Window");
    };
    const Census end = state("end");
    if (end.mode == -1) return {"the script never came to its end"};
    if (end.mode != 1) return {};
    // Before the check clears anything: the steps below end a command mode with their right click,
    // and the date with their MENU and Esc, whatever left them so.
    const int command = end.Hold("command");
    if (holdsToo && command > 0 &&
        std::count(end.windows.begin(), end.windows.end(), CommandModePanel(command)) == 0)
        faults.push_back("at the end command mode " + std::to_string(command) + " stands with no " +
                         CommandModePanel(command) + " to end it");
    const Census start = state("start");
    if (start.mode != 1) return {"the battle check did not begin (" + std::to_string(start.mode) + ")"};
    if (holdsToo && start.running != 1) faults.push_back("at the start the date stands still");
    if (holdsToo)
        for (const char* hold : {"greyed", "locked", "cursorlock", "command", "busy"})
            if (start.Hold(hold) != 0)
                faults.push_back(std::string("at the start ") + hold + " is " +
                                 std::to_string(start.Hold(hold)));
    if (holdsToo && start.Hold("maparea") != 1) faults.push_back("at the start the map area is locked");
    if (holdsToo && start.holds.count("capture") && start.holds.at("capture") != "-")
        faults.push_back("at the start " + start.holds.at("capture") + " holds the pointer");
    if (menus(start) != 0) faults.push_back("a game menu stands at the start");
    if (menus(state("menu")) != 1) faults.push_back("MENU opened no game menu");
    const Census escaped = state("menu-esc"), again = state("f5-again");
    if (menus(escaped) != 0) faults.push_back("Esc left the game menu");
    if (menus(state("f5")) != 1) faults.push_back("F5 opened no game menu");
    if (menus(again) != 0) faults.push_back("F5 again left the game menu");
    // The game menu stops the date; each way it closes runs it again.
    if (escaped.running != 1) faults.push_back("the date stands still after Esc closed the game menu");
    if (again.running != 1) faults.push_back("the date stands still after F5 closed the game menu");
    const int keep = start.Hold("keep");
    const Census opened = state("keep");
    // The battle's clock from the check's first step to its last: the game menu stops it twice for
    // a few frames, and the rest of the time it runs, whatever the running flag says.
    if (opened.mode == 1 && opened.days == end.days && opened.dayStep == end.dayStep)
        faults.push_back("the battle's date stands still through the check (" + end.date + ", day " +
                         std::to_string(end.days) + ", frame " + std::to_string(end.dayStep) + " of it)");
    if (keep > 0 && (opened.Hold("city") != keep ||
                     std::count(opened.windows.begin(), opened.windows.end(), "Win13Window") != 1))
        faults.push_back(
            "a click on the keep (city " + std::to_string(keep) + ") opened " +
            (opened.Hold("city") > 0 ? "city " + opened.holds.at("city") : std::string("nothing")));
    return faults;
}

Run Play(const std::string& script, int frames, int seconds, const std::string& env) {
    return PlaySteps(
        script, [&](const fs::path& out) { return ReadScript(script, out); }, frames, seconds, env);
}

Run PlaySteps(const std::string& name, const std::function<std::string(const fs::path&)>& steps, int frames,
              int seconds, const std::string& env, const std::function<void(const fs::path&)>& prepare,
              AtClose atClose) {
    Run run;
    // A suite whose tests fall in two shards plays its script in each at once: each shard its own
    // folder, or one would clear the other's game from under it.
    const char* shard = std::getenv("GTEST_SHARD_INDEX");
    const fs::path root =
        fs::path(KARDOL_BINARY_DIR) / "player" / (shard && *shard ? name + "-shard" + shard : name);
    fs::remove_all(root);
    fs::create_directories(root / "game");
    fs::create_directories(root / "run");
    run.folder = root / "dumps";
    fs::create_directories(run.folder);
    if (!testsupport::CopyDemoFolder(root / "game")) return run;
    testsupport::DropGameFolderIfPassed(root / "game");
    if (prepare) prepare(root / "game");
    // A script that ends by its close checks the battle first, if the screen is one.
    std::string script = steps(run.folder);
    const size_t last = script.rfind(';');
    const std::string closing = script.substr(last == std::string::npos ? 0 : last + 1);
    const size_t colon = closing.find(':');
    // The editor's test play is no battle a person plays.
    const bool epilogue = atClose == AtClose::CheckBattle && colon != std::string::npos &&
                          closing.substr(colon + 1) == "close" &&
                          env.find("KARDOL_EDITOR=1") == std::string::npos;
    if (epilogue) {
        script = script.substr(0, last == std::string::npos ? 0 : last + 1) +
                 BattleLifeSteps("epilogue", run.folder, closing.substr(0, colon)) + ";5:close";
        frames += kBattleLifeFrames + 5;
        seconds += 30;
    }
    const std::string command =
        "cd " + (root / "game").string() + " && XDG_RUNTIME_DIR=" + (root / "run").string() +
        " KARDOL_REGISTRY=" + (root / "registry.ini").string() + " " + env +
        " KARDOL_PACED=1 KARDOL_SEED=7 KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy "
        "KARDOL_FRAMES=" +
        std::to_string(frames) + " KARDOL_DUMP=" + (run.folder / "last.bmp").string() + " KARDOL_INPUT='" +
        script + "' timeout " + std::to_string(seconds) + " " + KARDOL_BINARY_DIR + "/Kardol > " +
        (root / "out.txt").string() + " 2>&1";
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.output = ReadAll(root / "out.txt") + ReadAll(root / "game" / "Error.lst");
    if (epilogue)
        for (const std::string& fault : BattleLifeFaults(run.folder, "epilogue"))
            ADD_FAILURE() << name << ", the battle at the end: " << fault;
    return run;
}

} // namespace player
