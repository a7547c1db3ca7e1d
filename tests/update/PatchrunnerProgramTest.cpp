#include "FakePatchhost.h"
#include "UpdateTestSupport.h"
#include "support/DemoCopy.h"
#include "tests/net/LobbyTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <string>

using testsupport::TempFolder;
using updatetest::FakePatchhost;
namespace fs = std::filesystem;

namespace {

// The real program in a copy of the demo folder, as the game's folder; the game it starts again is
// the real one too, headless as the client is, and its script dumps what it shows.
class PatchrunnerProgramTest : public ::testing::Test {
protected:
    PatchrunnerProgramTest() : registry_((folder_.path() / "registry.ini").string()) {
        EXPECT_TRUE(testsupport::CopyDemoFolder(game()));
        fs::create_directories(folder_.path() / "run");
        TempFolder::Write(game() / "UpDate.Ini", "[Update]\r\nIPAddress=127.0.0.1\r\n");
        updatetest::SetText(platform::HKEY_CLASSES_ROOT, "Software\\VelmoraII", "WorkPath", game().string());
    }

    fs::path game() const { return folder_.path() / "game"; }
    fs::path shown() const { return folder_.path() / "shown.bmp"; }

    // Runs the client against `server` with `words` and `gameScript` as the scripted input of the game
    // it may start, and returns the client's exit status once the client and any game it started have
    // both ended (the game writes into the same pipe); -1 when the status is not there. `lobby`, when
    // given, is polled meanwhile.
    int Run(FakePatchhost& server, const std::string& words, const std::string& gameScript,
            LobbyTestServer* lobby = nullptr) {
        server.Start();
        output_ = (folder_.path() / "out.txt").string();
        const fs::path script = folder_.path() / "client.sh";
        TempFolder::Write(script, "'" + std::string(KARDOL_BINARY_DIR) + "/Patchrunner' " + words +
                                      "\necho patchrunner exit $?\n");
        const std::string command =
            "cd '" + game().string() + "' && KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy" +
            " KARDOL_LOOPBACK_ONLY=1 KARDOL_REGISTRY='" + (folder_.path() / "registry.ini").string() + "'" +
            " XDG_RUNTIME_DIR='" + (folder_.path() / "run").string() + "'" +
            " KARDOL_UPDATE_PORT=" + std::to_string(server.Port()) +
            (lobby ? " KARDOL_LOBBY_PORT=" + std::to_string(lobby->Port()) : std::string()) +
            " KARDOL_INPUT='" + gameScript + "' timeout 150 sh '" + script.string() + "' 2>&1 | cat > '" +
            output_ + "'";
        auto run = std::async(std::launch::async, [&] { return std::system(command.c_str()); });
        while (run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            if (lobby) lobby->Poll();
        run.get();
        const std::string out = TempFolder::Read(output_);
        const size_t at = out.rfind("patchrunner exit ");
        return at == std::string::npos ? -1 : std::atoi(out.c_str() + at + 17);
    }

    std::string Output() const { return TempFolder::Read(output_); }

    TempFolder folder_;
    updatetest::ScopedRegistry registry_;
    std::string output_;
};

// An update that brings a file, then the game started again in its folder with the client's three
// words: the fixed pair of a plain start opens its main menu; a launcher's words log in to the lobby
// server the first names, with the player's id and password as they were given, shell signs
// included, and open the lobby.
TEST_F(PatchrunnerProgramTest, AfterAnUpdateTheGameStartsAgainWithTheSameWords) {
    const struct {
        const char* words;
        const char* shownAt; // what the game's script waits for before its dump
        const char* window;  // the screen the game shows
        bool launched;       // the words were a launcher's
    } cases[] = {{"127.0.0.1 qmt hvd", "await scene=0", "MainMenuScreen", false},
                 {"127.0.0.1 KIM 'x;$(y)|z'", "await net=11", "Win206Window", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.words);
        fs::remove(shown());
        fs::remove(shown().string() + ".txt");
        fs::remove(game() / "patched.txt");
        FakePatchhost server;
        server.AddFile(FakePatchhost::PlainFile("patched.txt", {'n', 'e', 'w'}));
        LobbyTestServer lobby;
        ASSERT_TRUE(lobby.Open());
        lobby.loginCodes["KIM"] = lobby::kLoginAccepted;
        const std::string script = std::string(c.shownAt) + ";30:dump " + shown().string() + ";40:close";
        EXPECT_EQ(Run(server, c.words, script, &lobby), 0) << Output();
        EXPECT_TRUE(server.ClientEnded());
        EXPECT_EQ(TempFolder::Read(game() / "patched.txt"), "new") << "the update is in place";

        // The game came up and showed its screen.
        const std::string census = TempFolder::Read(shown().string() + ".txt");
        ASSERT_NE(census, "") << "the game never showed a screen\n" << Output();
        EXPECT_NE(census.find(c.window), std::string::npos) << census;
        if (!c.launched) {
            EXPECT_EQ(lobby.Count(lobby::KindLaunchLogin), 0);
            continue;
        }
        ASSERT_EQ(lobby.Count(lobby::KindLaunchLogin), 1);
        for (const LobbyTestServer::Got& g : lobby.received)
            if (g.bytes[1] == lobby::KindLaunchLogin) {
                lobby::LoginDatagram login;
                ASSERT_TRUE(lobby::LoginDatagram::Decode(g.bytes.data(), g.bytes.size(), &login));
                EXPECT_EQ(login.PlayerId(), "KIM");
                EXPECT_EQ(lobby::GetText(g.bytes.data(), 104, 36), "x;$(y)|z");
            }
    }
}

TEST_F(PatchrunnerProgramTest, FewerWordsUseTheSettingsAndDoNotRestart) {
    FakePatchhost server;
    server.AnswerCurrent();
    // The first word would name a server nobody runs: the answer shows the settings were used.
    EXPECT_EQ(Run(server, "127.0.0.9 only-two", "await scene=0;30:dump " + shown().string() + ";40:close"), 0)
        << Output();
    EXPECT_EQ(server.VersionText(), "1.01");
    EXPECT_FALSE(fs::exists(shown())) << "no game was started";
}

// Nobody answers: the client waits at "Pass Any Key to Continue"; a termination request still ends it.
TEST_F(PatchrunnerProgramTest, EndsOnTerminationWhileWaitingForAKey) {
    FakePatchhost server; // never started: silent
    const std::string command =
        "cd '" + game().string() + "' && (KARDOL_HEADLESS=1 KARDOL_LOOPBACK_ONLY=1 KARDOL_REGISTRY='" +
        (folder_.path() / "registry.ini").string() + "' XDG_RUNTIME_DIR='" +
        (folder_.path() / "run").string() + "' KARDOL_UPDATE_PORT=" + std::to_string(server.Port()) +
        " timeout 90 '" + KARDOL_BINARY_DIR + "/Patchrunner' >/dev/null 2>&1 & pid=$!; " +
        "for i in $(seq 1 600); do grep -q 'Pass Any Key' Error.lst 2>/dev/null && break; sleep 0.1; done; " +
        "grep -q 'Pass Any Key' Error.lst || exit 3; kill -TERM $pid; " +
        "for i in $(seq 1 50); do kill -0 $pid 2>/dev/null || exit 0; sleep 0.1; done; kill -KILL $pid; exit "
        "4)";
    const int status = std::system(command.c_str());
    EXPECT_EQ(status, 0) << "3: never waited for a key; 4: still running 5 s after the termination request";
}

} // namespace
