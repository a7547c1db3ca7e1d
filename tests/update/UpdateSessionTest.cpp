/*
 * Runs the update client end to end against a fake patch server on loopback and checks what it
 * leaves behind in the game folder, the registry file and the log. The fixture gives each test its
 * own folders, environment and a clock that moves only when the test advances it. RunClient starts
 * the server, runs the client to its end and can run a helper thread beside it that moves the
 * clock or sends a key. Tests that need several runs build their own server per run and point the
 * client at it through KARDOL_UPDATE_PORT.
 */
#include "FakePatchhost.h"
#include "UpdateTestSupport.h"
#include "fuzz/seeds/builders/UpdateServerFrames.h"
#include "platform/MessageBox.h"
#include "platform/Messages.h"
#include "platform/SingleInstance.h"
#include "platform/Time.h"
#include "platform/Window.h"
#include "support/FileSizeLimit.h"
#include "tests/support/seams/MessageBoxSeams.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "tests/support/seams/WindowSeams.h"
#include "update/client/ClientShell.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

using namespace platform;
using testsupport::TempFolder;
using updatetest::FakePatchhost;
using updatetest::GetText;
using updatetest::SetText;
namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> Bytes(const std::string& text) {
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A file of runs and literals, `size` bytes.
std::vector<uint8_t> Pattern(size_t size, int seed) {
    // Every third run of 37 bytes is 0xAA and the rest vary with the index and seed. For example,
    // with seed 1, bytes 0 to 36 are 0xAA and byte 37 is (37*7+1)&0xFF = 4.
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; ++i)
        bytes[i] =
            static_cast<uint8_t>((i / 37) % 3 == 0 ? 0xAA : (i * 7 + static_cast<size_t>(seed)) & 0xFF);
    return bytes;
}

void SetEnv(const char* name, const std::string& value) {
    // The last argument 1 overwrites an existing value, so a later run can repoint the port.
    setenv(name, value.c_str(), 1);
}

// The client in its own game folder (also the working folder) with its own registry, lock folder
// and a server on loopback; the client's clock stands still unless the test moves it.
class UpdateSessionTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so folder_ exists before registry_ takes a path
    // inside it, and server_ has its port before the body reads it.
    UpdateSessionTest() : registry_((folder_.path() / "registry.ini").string()), clock_(1000000, 0) {
        fs::create_directories(game());
        fs::create_directories(outside());
        fs::create_directories(folder_.path() / "run");
        // Redirects the runtime folder into this test's "run" folder, which holds the lock files
        // the last test filters out.
        SetEnv("XDG_RUNTIME_DIR", (folder_.path() / "run").string());
        SetEnv("KARDOL_HEADLESS", "1");
        SetEnv("KARDOL_LOOPBACK_ONLY", "1");
        SetEnv("KARDOL_UPDATE_PORT", std::to_string(server_.Port()));
        // The game folder is also the working folder, so relative names the client writes land
        // there.
        fs::current_path(game());
        TempFolder::Write(game() / "UpDate.Ini", "[Update]\r\nIPAddress=127.0.0.1\r\n");
        SetText(HKEY_CLASSES_ROOT, "Software\\VelmoraII", "WorkPath", game().string());
        ResetWindowsForTest();
        ResetMessageQueue();
        TakeShownMessageBoxes();
    }
    ~UpdateSessionTest() override {
        // Runs before the members are torn down, so the fixture's temporary folder goes away last.
        ReleaseInstances();
        unsetenv("KARDOL_UPDATE_PORT");
    }

    fs::path game() const { return folder_.path() / "game"; }
    fs::path outside() const { return folder_.path() / "outside"; }
    std::string ErrorList() const { return TempFolder::Read(game() / "Error.lst"); }

    // Runs the client to its end; `after` runs beside it once the server's script is done.
    void RunClient(const std::function<void(ClientShell&)>& after = {}) {
        // The server must be started before the client sends its first datagram.
        server_.Start();
        ClientShell shell;
        std::thread helper;
        if (after) {
            // The helper captures shell by reference, so it must be joined before shell goes out
            // of scope. That happens below, after ClientMain returns.
            helper = std::thread([&] {
                // Polls until the client has made its window, so `after` can post messages to it.
                while (!shell.window)
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                after(shell);
            });
        }
        EXPECT_EQ(shell.ClientMain({}, SW_SHOW), 1);
        if (helper.joinable()) helper.join();
        // Copied after the run, so the test bodies check a finished session.
        failed_ = shell.session.failed;
        screen_ = std::vector<std::string>(shell.log.lines.begin(), shell.log.lines.end());
    }

    TempFolder folder_;
    updatetest::ScopedRegistry registry_;
    ManualClock clock_;
    FakePatchhost server_;
    bool failed_ = false;
    std::vector<std::string> screen_;
};

TEST_F(UpdateSessionTest, ACurrentVersionWritesNothing) {
    // The key is stored only when `stored` is set. `sent` is the version text the server must have
    // received.
    struct Case {
        const char* label;
        const char* stored; // null: no version key
        const char* sent;
    };
    const Case cases[] = {{"no version key", nullptr, "1.01"},
                          {"old version", "1.01", "1.01t"},
                          {"new version", "2.02T", "2.02T"}};
    // Each case is a client run of its own against a server of its own.
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        const Case* c = &each;
        FakePatchhost server;
        // Each case has a server on a fresh port, so the environment is repointed before the
        // client starts.
        SetEnv("KARDOL_UPDATE_PORT", std::to_string(server.Port()));
        if (c->stored) SetText(HKEY_CLASSES_ROOT, "Software\\Kardol", "GameVersion", c->stored);
        server.AnswerCurrent();
        server.Start();
        {
            ClientShell shell;
            EXPECT_EQ(shell.ClientMain({}, SW_SHOW), 1);
            EXPECT_FALSE(shell.session.failed);
        }
        // Runs after the shell is destroyed and before the next case starts a client of its own.
        ReleaseInstances();
        EXPECT_EQ(server.VersionText(), c->sent);
        EXPECT_EQ(GetText(HKEY_CLASSES_ROOT, "Software\\Kardol", "GameVersion"),
                  c->stored ? c->stored : "1.01");
        const auto boxes = TakeShownMessageBoxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Version Check Ok");
        EXPECT_EQ(boxes[0].caption, ClientShell::kTitle);
        // Drops the registry file so the next case starts with no version key. WorkPath is then
        // written back because the client needs it to find the game folder.
        fs::remove(folder_.path() / "registry.ini");
        SetText(HKEY_CLASSES_ROOT, "Software\\VelmoraII", "WorkPath", game().string());
    }
    // Only the settings and the log are in the folder.
    EXPECT_EQ(std::distance(fs::directory_iterator(game()), fs::directory_iterator()), 2);
}

TEST_F(UpdateSessionTest, ChangedFilesAreWrittenAndCurrentOnesLeftAlone) {
    const auto same = Pattern(1500, 1);
    const auto packed = Pattern(2500, 2);
    const auto big = Pattern(2600, 3);
    const auto program = Pattern(900, 4);
    TempFolder::Write(game() / "same.dat", same);
    // A second name for the same file outside the game folder. If the client replaced same.dat
    // instead of leaving it, the link count would drop to 1.
    fs::create_hard_link(game() / "same.dat", folder_.path() / "same.link");
    fs::create_directories(game() / "data");
    TempFolder::Write(game() / "data" / "BIG.evt", "an older, shorter file");
    TempFolder::Write(game() / "Kardol.exe", "old program");
    // The program gets owner rights that include execute, so the test below can check that the
    // rewritten program keeps them.
    fs::permissions(game() / "Kardol.exe", fs::perms::owner_all, fs::perm_options::replace);
    // The earlier log content must be gone after the run, as the start-of-log check shows.
    TempFolder::Write(game() / "Error.lst", "earlier line");
    TempFolder::Write(game() / "notes.txt", "notes to be emptied");

    server_.AddFile(FakePatchhost::PlainFile("same.dat", same));
    // A file the server has emptied.
    server_.AddFile(FakePatchhost::PlainFile("notes.txt", {}));
    server_.AddFile(FakePatchhost::PackedFile("packed.spr", packed));
    // The server names the file with a different case and a backslash. It must land in the
    // existing data/BIG.evt, not in a new "Data" folder.
    auto bigFile = FakePatchhost::PlainFile("Data\\Big.evt", big);
    // 2600 bytes need three blocks of at most 1000. They arrive out of order and blocks 0 and 1
    // arrive twice.
    bigFile.blockOrder = {2, 0, 1, 1, 0};
    server_.AddFile(bigFile);
    server_.AddFile(FakePatchhost::PlainFile("Kardol.exe", program));
    RunClient();

    EXPECT_FALSE(failed_);
    EXPECT_TRUE(server_.ClientEnded());
    EXPECT_EQ(TempFolder::Read(game() / "packed.spr"), std::string(packed.begin(), packed.end()));
    EXPECT_EQ(TempFolder::Read(game() / "data" / "BIG.evt"), std::string(big.begin(), big.end()));
    EXPECT_FALSE(fs::exists(game() / "Data"));
    ASSERT_TRUE(fs::exists(game() / "notes.txt"));
    EXPECT_EQ(fs::file_size(game() / "notes.txt"), 0u);
    EXPECT_EQ(TempFolder::Read(game() / "Kardol.exe"), std::string(program.begin(), program.end()));
    // Execute permission must survive the rewrite of the program.
    EXPECT_NE(fs::status(game() / "Kardol.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    // The current file was not touched, and the server heard so at its first block.
    EXPECT_EQ(fs::hard_link_count(game() / "same.dat"), 2u);
    const auto have = server_.HaveFileAnswers();
    ASSERT_FALSE(have.empty());
    // The client's answer for the current file carries its checksum of the bytes it already had,
    // read here as a signed 32-bit value.
    EXPECT_EQ(static_cast<int32_t>(have[0]), UpdateDatagram::Checksum(same.data(), same.size()));

    const std::string log = ErrorList();
    // The log holds this run's lines only, from its first.
    EXPECT_EQ(log.rfind("\nClient Update Start,(null)\nWaiting Server,(null)\nsame.dat,(null)", 0), 0u);
    EXPECT_NE(log.find("\nStart Receive packed.spr,(null)\npacked.spr--"), std::string::npos);
    EXPECT_NE(log.find("packed.spr--100%"), std::string::npos);
    // The last 26 characters are exactly "\nData Update Finish,(null)": 1 + 18 + 1 + 6.
    EXPECT_EQ(log.substr(log.size() - 26), "\nData Update Finish,(null)");
    // On screen one progress line per file replaces the one before.
    ASSERT_FALSE(screen_.empty());
    EXPECT_EQ(screen_.back(), "Data Update Finish");
    int packedLines = 0;
    for (const auto& line : screen_)
        packedLines += line.rfind("packed.spr--", 0) == 0;
    EXPECT_LE(packedLines, 1);
}

TEST_F(UpdateSessionTest, AllSentBeforeTheLastBlocksStillWritesWholeFiles) {
    const auto bytes = Pattern(3500, 5);
    server_.AddFile(FakePatchhost::PlainFile("late.dat", bytes));
    // The server says everything was sent before its last blocks go out, so the client must keep
    // taking blocks until each file is whole.
    server_.AllSentFirst();
    RunClient();
    EXPECT_FALSE(failed_);
    EXPECT_EQ(TempFolder::Read(game() / "late.dat"), std::string(bytes.begin(), bytes.end()));
}

TEST_F(UpdateSessionTest, AHostileFileTableWritesNothingOutsideAndNothingIncomplete) {
    TempFolder::Write(outside() / "keep.txt", "keep");
    // A folder link and a file link inside the game folder both point outside it. Writing through
    // either would change the outside folder.
    fs::create_directory_symlink(outside(), game() / "link");
    fs::create_symlink(outside() / "keep.txt", game() / "evil.dat");
    const auto payload = Bytes("written where it must not be");

    // Names that climb out, start at a root or a drive, or lead through links.
    for (const char* name : {"..\\x.dat", "\\abs.dat", "C:\\x.dat", "a\\..\\..\\x.dat", "a/../../x.dat", "..",
                             "link\\x.dat", "evil.dat", "ok\\.\\x.dat", "ctl\x01.dat"})
        server_.AddFile(FakePatchhost::PlainFile(name, payload));
    // Sizes nobody may claim, a file whose last block never comes, a packed file that unpacks short,
    // a checksum that does not match.
    auto huge = FakePatchhost::PlainFile("huge.dat", payload);
    // One gigabyte is claimed while only the small payload is sent.
    huge.unpackedSize = 1u << 30;
    server_.AddFile(huge);
    auto truncated = FakePatchhost::PlainFile("short.dat", Pattern(2500, 6));
    // 2500 bytes need blocks 0, 1 and 2, and block 2 is never sent.
    truncated.blockOrder = {0, 1};
    server_.AddFile(truncated);
    auto badPack = FakePatchhost::PackedFile("badpack.spr", Pattern(1200, 7));
    // The packed bytes unpack to 1200, short of the claimed 1300.
    badPack.unpackedSize = 1300;
    server_.AddFile(badPack);
    auto badSum = FakePatchhost::PlainFile("badsum.dat", payload);
    badSum.checksum += 1;
    server_.AddFile(badSum);
    server_.AddFile(FakePatchhost::PlainFile("good.dat", payload));

    // Blocks that reach past the file, claim more than 1000 bytes or lie about their length.
    namespace ud = UpdateDatagram;
    const auto junk = Pattern(1000, 8);
    auto past = ud::EncodeFileData('A', "good.dat", 0, 20, junk.data(), 100);
    auto tooMany = ud::EncodeFileData('A', "good.dat", 0, 0, junk.data(), 1000);
    tooMany[280] = 0xE9; // count 1001
    tooMany[281] = 0x03;
    auto shortened = ud::EncodeFileData('A', "good.dat", 0, 0, junk.data(), 10);
    shortened.resize(600);
    std::vector<uint8_t> unterminated = ud::EncodeFileHeader('A', "", 10, 0, 0);
    // Fills the name field with letters, so the name has no terminator.
    std::fill(unterminated.begin() + 14, unterminated.begin() + 272, 'n');
    for (auto* d : {&past, &tooMany, &unterminated})
        server_.AddStep({*d, false});
    // Not acknowledged, so sent only once.
    server_.AddStep({shortened, true});

    RunClient([&](ClientShell&) {
        server_.WaitDone(20000);
        // The missing block never comes: let the client's wait for it run out.
        clock_.Advance(31000);
    });

    // One bad file fails the whole session, so even good.dat, which arrived whole, is not written.
    EXPECT_TRUE(failed_);
    // The update was not had whole: not even its sound file is written.
    EXPECT_FALSE(fs::exists(game() / "good.dat"));
    EXPECT_EQ(TempFolder::Read(outside() / "keep.txt"), "keep");
    // The outside folder still holds only keep.txt.
    EXPECT_EQ(std::distance(fs::directory_iterator(outside()), fs::directory_iterator()), 1);
    std::vector<std::string> left;
    for (const auto& e : fs::recursive_directory_iterator(folder_.path()))
        left.push_back(e.path().lexically_relative(folder_.path()).string());
    // Sorted so the comparison does not depend on the order the directory iterator yields.
    std::sort(left.begin(), left.end());
    const std::vector<std::string> expected{
        "game",      "game/Error.lst", "game/UpDate.Ini",  "game/evil.dat",
        "game/link", "outside",        "outside/keep.txt", "registry.ini",
        "run"};
    std::vector<std::string> withoutLocks;
    // Lock files under run/ vary between runs, so only their folder is compared.
    for (const auto& l : left)
        if (l.rfind("run/", 0) != 0) withoutLocks.push_back(l);
    EXPECT_EQ(withoutLocks, expected);
    const std::string log = ErrorList();
    EXPECT_NE(log.find("\nRefused File,..\\x.dat"), std::string::npos);
    EXPECT_NE(log.find("\nIncomplete File,short.dat"), std::string::npos);
    EXPECT_NE(log.find("\nIncomplete File,badpack.spr"), std::string::npos);
    EXPECT_NE(log.find("\nIncomplete File,badsum.dat"), std::string::npos);
    EXPECT_EQ(log.find("Data Update Finish"), std::string::npos);
    // The log ends with the failure line, 26 characters long like the finish line.
    EXPECT_EQ(log.substr(log.size() - 26), "\nData Update Failed,(null)");
}

// One file of an update that cannot be written (the disk fills while it is written beside its
// target), first, in the middle or last: no game file changes, so the game never starts with some
// files of the new version and some of the old.
TEST_F(UpdateSessionTest, AFileThatCannotBeWrittenLeavesEveryGameFileAsItWas) {
    const auto small1 = Pattern(500, 11), small2 = Pattern(600, 12), big = Pattern(3000, 13);
    // The case index picks which of the three files is the oversized one: the first, the middle or
    // the last.
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE("the file that cannot be written: " + std::to_string(failing));
        TempFolder::Write(game() / "Kardol.exe", "old program");
        TempFolder::Write(game() / "stage21.evt", "old events");
        // Removed so that new.spr is absent before each case, as it must still be after the run.
        fs::remove(game() / "new.spr");
        const std::string before =
            TempFolder::Read(game() / "Kardol.exe") + TempFolder::Read(game() / "stage21.evt");
        FakePatchhost server;
        SetEnv("KARDOL_UPDATE_PORT", std::to_string(server.Port()));
        const char* names[] = {"Kardol.exe", "stage21.evt", "new.spr"};
        for (int i = 0; i < 3; ++i) {
            // The failing file gets the 3000-byte pattern and the others 500 or 600 bytes. Only
            // the large one exceeds the 2000-byte limit set below.
            const auto& bytes = i == failing ? big : i % 2 ? small2 : small1;
            server.AddFile(FakePatchhost::PlainFile(names[i], bytes));
        }
        server.Start();
        {
            // Held while the client runs, so any write past 2000 bytes fails.
            testsupport::FileSizeLimit full(2000);
            ClientShell shell;
            EXPECT_EQ(shell.ClientMain({}, SW_SHOW), 1);
            EXPECT_TRUE(shell.session.failed);
        }
        // Runs before the checks and before the next case starts its own client.
        ReleaseInstances();
        EXPECT_EQ(TempFolder::Read(game() / "Kardol.exe") + TempFolder::Read(game() / "stage21.evt"), before);
        EXPECT_FALSE(fs::exists(game() / "new.spr"));
        EXPECT_NE(ErrorList().find("\nWrite File Error,"), std::string::npos);
        std::vector<std::string> left;
        for (const auto& e : fs::directory_iterator(game()))
            left.push_back(e.path().filename().string());
        std::sort(left.begin(), left.end());
        // Exactly these four names remain, so no partial copy written beside a target is left
        // behind.
        EXPECT_EQ(left, (std::vector<std::string>{"Error.lst", "Kardol.exe", "UpDate.Ini", "stage21.evt"}));
    }
}

TEST_F(UpdateSessionTest, ASilentServerEndsInTheFailureLinesAndAKey) {
    server_.Silent();
    RunClient([&](ClientShell& shell) {
        // Waits until the client's first datagram reaches the server, then moves time from there.
        while (server_.Received() < 1)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // At 19 s of silence the client must not have given up. The sleep gives its loop time to
        // see the new clock.
        clock_.Advance(19000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(ErrorList().find("Error To Connect Server"), std::string::npos);
        // At 20.5 s it has given up. The test thus places the give-up point between 19 and 20.5
        // seconds.
        clock_.Advance(1500);
        while (ErrorList().find("Pass Any Key to Continue") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        // Answers the key prompt, so ClientMain returns and RunClient can finish.
        PostMessage(shell.window, WM_CHAR, 'x', 0);
    });
    EXPECT_TRUE(failed_);
    EXPECT_NE(ErrorList().find("\nError To Connect Server,(null)\nPass Any Key to Continue,(null)"),
              std::string::npos);
}

TEST_F(UpdateSessionTest, AServerThatFallsSilentEndsTheSessionAfterAMinute) {
    server_.AddFile(FakePatchhost::PlainFile("never.dat", Bytes("never sent")));
    server_.StallAfterHeaders();
    RunClient([&](ClientShell& shell) {
        // Waits until the server has sent the file table and stopped, then gives the client time
        // to see the current clock before it is moved.
        server_.WaitDone(20000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        // After 59 s of silence the session is still waiting.
        clock_.Advance(59000);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_EQ(ErrorList().find("Error To Connect Server"), std::string::npos);
        // At 61 s it has given up, so the limit lies between 59 and 61 seconds.
        clock_.Advance(2000);
        while (ErrorList().find("Pass Any Key to Continue") == std::string::npos)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        PostMessage(shell.window, WM_CHAR, 'x', 0);
    });
    EXPECT_TRUE(failed_);
    EXPECT_FALSE(fs::exists(game() / "never.dat"));
    // The file name was logged from the table, but the file itself was never written.
    EXPECT_NE(ErrorList().find("\nnever.dat,(null)"), std::string::npos);
}

} // namespace
