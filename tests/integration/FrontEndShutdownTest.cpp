// The program closed by the window's close request on each screen of the front end that a person
// can stand on: the sanitizer build finds no leak and the run ends with 0. The census on the frame
// before the close tells that the screen was up when the program closed over it.
#include "PlayerRun.h"

#include <gtest/gtest.h>

#include <future>
#include <string>
#include <vector>

namespace {

using namespace player;

TEST(FrontEndShutdown, ClosingOnEachFrontEndScreenLeaksNothing) {
    const struct {
        const char* name;
        const char* open; // steps from the main menu to the screen
        int scene;        // the screen's scene in the census
    } cases[] = {
        {"menu", "", 0},
        {"single", "10:click 400,360;await scene=1", 1},
        {"stage_list", "10:click 400,360;40:click 400,282;await scene=3", 3},
        {"hero", "10:click 400,360;40:click 400,222;await scene=2", 2},
        {"act", "10:click 400,360;40:click 400,222;70:click 180,400;100:click 520,520;await scene=4", 4},
    };
    std::vector<std::future<player::Run>> runs;
    for (const auto& c : cases)
        runs.push_back(std::async(std::launch::async, [&c] {
            return PlaySteps(
                std::string("front_end_shutdown-") + c.name,
                [&c](const std::filesystem::path& out) {
                    return std::string("await scene=0;") + c.open + (c.open[0] ? ";" : "") + "20:census " +
                           (out / "closing.bmp").string() + ";21:close";
                },
                1500, 200, "", {}, AtClose::JustClose);
        }));
    for (size_t i = 0; i < runs.size(); ++i) {
        const player::Run run = runs[i].get();
        SCOPED_TRACE(cases[i].name);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        EXPECT_EQ(run.output.find("LeakSanitizer"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("AddressSanitizer"), std::string::npos) << run.output;
        const Census closing = run.State("closing");
        EXPECT_EQ(closing.scene, cases[i].scene) << "the screen stood when the program closed";
        EXPECT_EQ(closing.mode, 0);
    }
}

} // namespace
