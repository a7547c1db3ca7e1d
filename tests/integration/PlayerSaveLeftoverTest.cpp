// A person saves a battle into a slot that a leftover holds: a link, a pipe or a folder at one of the
// slot set's own names, a file the set's journal says it added without the sums to show it, a
// damaged journal of another set, or an earlier version's list of a cut-off save far past any it
// wrote. The save screen's box names the leftover, not the player's own files, and says to remove
// it; once the player has removed what the box names, the same save is made.
#include "PlayerRun.h"

#include "support/ForgedLeftovers.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <future>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace player;
using testsupport::Hex;
using testsupport::TempFolder;
namespace fs = std::filesystem;

// Slot 2's journal as its save writes it while it moves the files over the slot: one file, added
// (0) or replacing an old one (1).
void JournalReplacing(const fs::path& save, int had, const std::string& leaf) {
    TempFolder::Write(save / ".dynasty3.journal",
                      "replace-set 1\nstate replacing\nscratch " + Hex(".dynasty3.new-files") + " " +
                          Hex(".dynasty3.old-files") + "\nfile " + std::to_string(had) + " " + Hex(leaf) +
                          " " + Hex(".dynasty3.new-files/" + leaf) + " " +
                          Hex(".dynasty3.old-files/" + leaf) + "\n");
    fs::create_directories(save / ".dynasty3.new-files");
    fs::create_directories(save / ".dynasty3.old-files");
}

struct Case {
    const char* name;
    std::function<void(const fs::path& save)> plant;
    // The leftover the box names, as the game names it, and its path under the game folder.
    const char* named;
    const char* path;
};

// A battle of the demo's first stage; MENU, SAVE, the third slot (slot 2), OK; then the picture.
std::string Steps(const fs::path& out) {
    return "await scene=0;10:click 400,360;40:click 400,282;await scene=3;20:click 107,348;50:click 100,560;"
           "await mode=1;30:click 400,60;60:click 400,60;90:click 400,60;120:click 400,60;150:click 400,60;"
           "180:click 400,60;200:click 30,570;230:click 400,221;260:click 400,165;290:click 490,568;"
           "320:dump " +
           (out / "saved.bmp").string() + ";330:close";
}

TEST(PlayerSaveLeftover, TheBoxNamesTheLeftoverThatHoldsTheSlotAndRemovingItLetsTheSaveBeMade) {
    const Case cases[] = {
        {"link-at-an-added-slot-file",
         [](const fs::path& save) {
             JournalReplacing(save, 0, "dynasty3.cmb");
             TempFolder::Write(save / "elsewhere.txt", "a player's file");
             fs::create_symlink("elsewhere.txt", save / "dynasty3.cmb");
         },
         ".\\Save\\dynasty3.cmb", "Save/dynasty3.cmb"},
        {"pipe-at-a-kept-copy",
         [](const fs::path& save) {
             JournalReplacing(save, 1, "dynasty3.age");
             TempFolder::Write(save / "dynasty3.age", "the slot's game");
             ::mkfifo((save / ".dynasty3.old-files" / "dynasty3.age").c_str(), 0644);
         },
         ".\\Save\\.dynasty3.old-files\\dynasty3.age", "Save/.dynasty3.old-files/dynasty3.age"},
        {"folder-at-a-staged-copy",
         [](const fs::path& save) {
             JournalReplacing(save, 1, "dynasty3.age");
             TempFolder::Write(save / ".dynasty3.old-files" / "dynasty3.age", "the slot's old game");
             TempFolder::Write(save / "dynasty3.age", "the slot's new game");
             TempFolder::Write(save / ".dynasty3.new-files" / "dynasty3.age" / "inner", "");
         },
         ".\\Save\\.dynasty3.new-files\\dynasty3.age", "Save/.dynasty3.new-files/dynasty3.age"},
        // A file the set says it added, with no sums to show the set wrote it: it stays, and the
        // slot's journal is what the player removes.
        {"added-file-without-sums",
         [](const fs::path& save) {
             JournalReplacing(save, 0, "dynasty3.cmb");
             TempFolder::Write(save / "dynasty3.cmb", "a player's file");
         },
         ".\\Save\\.dynasty3.journal", "Save/.dynasty3.journal"},
        // Another set's damaged journal may name any file of the folder: no slot is saved over it.
        {"damaged-journal-of-another-set",
         [](const fs::path& save) { TempFolder::Write(save / ".junk.journal", "garbage\n"); },
         ".\\Save\\.junk.journal", "Save/.junk.journal"},
        {"earlier-versions-list-past-its-bound",
         [](const fs::path& save) {
             TempFolder::Write(save / "~old2" / "~absent", std::string(size_t(2) << 20, 'a'));
         },
         ".\\Save\\~old2\\~absent", "Save/~old2/~absent"},
    };
    // Each case twice: as the leftover left it, and with what the box names removed.
    std::vector<std::future<player::Run>> runs;
    for (const Case& c : cases)
        for (const bool removed : {false, true})
            runs.push_back(std::async(std::launch::async, [&c, removed] {
                const std::string name = std::string("save-leftover-") + c.name + (removed ? "-removed" : "");
                return PlaySteps(
                    name, Steps, 900, 300, "",
                    [&c, removed](const fs::path& game) {
                        fs::create_directories(game / "Save");
                        c.plant(game / "Save");
                        if (removed) fs::remove_all(game / c.path);
                    },
                    AtClose::JustClose);
            }));
    for (size_t i = 0; i < runs.size(); ++i) {
        const Case& c = cases[i / 2];
        const bool removed = i % 2 == 1;
        SCOPED_TRACE(std::string(c.name) + (removed ? ", removed" : ""));
        const player::Run run = runs[i].get();
        ASSERT_EQ(run.exitCode, 0) << run.output;
        const fs::path save = run.folder.parent_path() / "game" / "Save";
        if (!removed) {
            const std::string box = std::string("[Tools] Could not write file ") + c.named + "! ";
            EXPECT_NE(run.output.find(box), std::string::npos) << run.output;
            EXPECT_NE(run.output.find(": remove it, and the "), std::string::npos) << run.output;
            // The error log names it in its own line form too.
            EXPECT_NE(run.output.find(std::string("\n") + c.named + ",cannot be"), std::string::npos)
                << run.output;
            EXPECT_FALSE(fs::exists(save / "dynasty3.sum")) << "no save was made";
        } else {
            EXPECT_EQ(run.output.find("Could not write file"), std::string::npos) << run.output;
            EXPECT_TRUE(fs::exists(save / "dynasty3.sum")) << "the save was made";
            EXPECT_GT(fs::exists(save / "dynasty3.age") ? fs::file_size(save / "dynasty3.age") : 0u, 100u);
        }
    }
}

} // namespace
