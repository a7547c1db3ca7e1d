// Logging in through a lobby server: each answer of the server leads to its state and message.
#include "LobbyLayouts.h"
#include "LobbyTestServer.h"
#include "Program/BannerWindow.h"
#include "Program/GameController.h"
#include "Program/ScreenTestSupport.h"
#include "Program/Startup.h"
#include "net/MultiCast.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "platform/Registry.h"
#include "platform/Time.h"
#include "platform/UdpSocket.h"
#include "tests/support/seams/SocketSeams.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

namespace {

class SessionLoginTest : public screentest::ScreenFixture {
protected:
    void SetUp() override {
        ScreenFixture::SetUp();
        lobbyfixture::WriteLobbyLayouts();
        clock = std::make_unique<platform::ManualClock>(5000000);
        NetworkLaunchFlag = 0;
        ASSERT_TRUE(server.Open());
        server.loginCodes = {{"good", 8}, {"badpw", 9}, {"inuse", 13}, {"oldver", 14}};
        LobbyEndpoints& e = c->lobbyLink.endpoints;
        e.lobbyPort = server.Port();
        e.bindAddress = 0x7F000002;
        session = new Zu_LocalSet(c);
        session->lobbyHost = "127.0.0.1";
        session->ownName = "PLAYERPC";
    }
    void TearDown() override {
        delete session;
        FlushDeferredDeletes();
        c->lobbyLink.Close();
        NetworkLaunchFlag = 0;
        clock.reset();
        ScreenFixture::TearDown();
    }
    void Frame(uint32_t ms = 100) {
        clock->Advance(ms);
        result = session->Run();
        server.Poll();
        FlushDeferredDeletes();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
    template <class Pred>
    bool RunUntil(Pred pred, int limit = 300) {
        for (int n = 0; n < limit; ++n) {
            if (pred()) return true;
            Frame();
        }
        return pred();
    }
    std::string Status() {
        if (!session->statusPanel) return {};
        const LabelText* t = session->statusPanel->labels.TextOf(session->statusPanel->Control(0x200));
        return t ? t->text : std::string();
    }
    // From the connection choice to the login window.
    void ReachLogin() {
        ASSERT_TRUE(RunUntil([&] { return session->win74 != nullptr; }));
        session->win74->OnControlClick(session->win74->Control(0x100), nullptr);
        ASSERT_TRUE(RunUntil([&] { return session->state == 111; }));
        ASSERT_NE(session->win201, nullptr);
        EXPECT_EQ(session->loggedIn, 1);
    }
    void LogIn(const char* id, const char* password) {
        // strncpy copies at most 8 characters and pads the rest of those 8 with zeros, so ids and
        // passwords under 8 characters, as all of these tests use, end up terminated in each
        // field.
        std::strncpy(session->win201->fields[0], id, 8);
        std::strncpy(session->win201->fields[1], password, 8);
        session->win201->OnControlClick(session->win201->Control(0x100), nullptr);
    }

    std::unique_ptr<platform::ManualClock> clock;
    LobbyTestServer server;
    Zu_LocalSet* session = nullptr;
    int32_t result = 0;
};

// Logs in with an accepted id, checks what the server received, then checks that a record upload
// is sent under that id.
TEST_F(SessionLoginTest, AcceptedLoginReachesTheRoomList) {
    EXPECT_EQ(session->version, 1800); // "2.00t" read without its letter, the point as the digit -2
    ReachLogin();
    LogIn("good", "secret");
    // State 11 is the room list; the session sets it only after the server's accepting answer
    // comes back, so this waits several frames.
    ASSERT_TRUE(RunUntil([&] { return session->state == 11; }));
    EXPECT_EQ(session->win201, nullptr);
    ASSERT_NE(session->win206, nullptr);
    EXPECT_EQ(session->win206->panel->enabled, 1);
    // The server saw the id and the password where they belong.
    ASSERT_EQ(server.Count(lobby::KindLogin), 1);
    lobby::LoginDatagram sent;
    for (const auto& g : server.received)
        if (g.bytes[1] == lobby::KindLogin)
            lobby::LoginDatagram::Decode(g.bytes.data(), g.bytes.size(), &sent);
    EXPECT_EQ(sent.PlayerId(), "good");
    EXPECT_EQ(lobby::GetText(sent.bytes.data(), 104, 36), "secret"); // the password field
    // The name set in SetUp is replaced by the id that was accepted.
    EXPECT_EQ(session->ownName, "good");
    // A finished game's record goes up under the logged-in id.
    const int32_t words[12] = {3, 1, 4, 1, 5, 9, 2, 6, 5, 3, 5, 8};
    session->UploadRecord(words);
    // The upload goes out on the next frames, so 20 frames are enough; the server then holds
    // exactly one upload datagram.
    ASSERT_TRUE(RunUntil([&] { return server.Count(lobby::KindRecordUpload) == 1; }, 20));
    for (const auto& g : server.received)
        if (g.bytes[1] == lobby::KindRecordUpload) {
            lobby::LoginDatagram up;
            ASSERT_TRUE(lobby::LoginDatagram::Decode(g.bytes.data(), g.bytes.size(), &up));
            EXPECT_EQ(up.PlayerId(), "good");
            for (int n = 0; n < 12; ++n)
                EXPECT_EQ(lobby::GetU32(up.bytes.data(), 16 + 4 * size_t(n)), uint32_t(words[n]));
        }
}

// One session runs through every refused login in turn, so each case must leave the login window
// open for the next LogIn.
TEST_F(SessionLoginTest, RefusedLoginsShowTheirMessageAndReturnToTheLoginWindow) {
    struct Case {
        const char* id;
        const char* message;
        int stateAfterAnswer;
        uint32_t waitMs;
    };
    // Only "nobody" has no code in the server's loginCodes, and its case waits for the session's
    // own timeout instead of an answer.
    const Case cases[] = {
        {"badpw", lobbytext::kWrongPassword, 111, 0},
        {"oldver", lobbytext::kWrongVersion, 111, 0},
        {"inuse", lobbytext::kAlreadyLoggedIn, 62, 0},
        {"nobody", lobbytext::kServerBusy, 111, 20000},
    };
    ReachLogin();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.id);
        LogIn(k.id, "pw");
        Frame();
        // After one frame the session sits in state 114, waiting for the server's answer.
        ASSERT_EQ(session->state, 114);
        // For "nobody" the session has spent 100 ms in 114; 19000 more make 19100 and it still
        // waits, and 1000 more make 20100, by which time it gives up with the busy message.
        if (k.waitMs) {
            Frame(k.waitMs - 1000);
            EXPECT_EQ(session->state, 114);
            Frame(1000);
        }
        ASSERT_TRUE(RunUntil([&] { return session->state != 114; }, 50));
        EXPECT_EQ(session->state, k.stateAfterAnswer);
        EXPECT_EQ(Status(), k.message);
        // The "inuse" answer first shows its message in state 62; after a 5000 ms frame and one
        // more, the session is back in the login window's state 111.
        if (session->state == 62) {
            Frame(5000);
            Frame();
            EXPECT_EQ(session->state, 111);
        }
        EXPECT_NE(session->win201, nullptr);
    }
}

// An empty password stops the login before anything is sent, and the password field is shown as
// one X per character.
TEST_F(SessionLoginTest, EmptyFieldsAreNotSentAndThePasswordShowsMasked) {
    ReachLogin();
    LogIn("good", "");
    Frame();
    EXPECT_EQ(session->state, 111);
    EXPECT_EQ(Status(), lobbytext::kEnterNameAndPassword);
    EXPECT_EQ(server.Count(lobby::KindLogin), 0);
    // Writing straight into the field is enough: on the next frame control 0x201 shows "abc" as
    // "XXX".
    std::strcpy(session->win201->fields[1], "abc");
    Frame();
    const LabelText* shown = session->win201->labels.TextOf(session->win201->Control(0x201));
    ASSERT_NE(shown, nullptr);
    EXPECT_EQ(shown->text, "XXX");
}

// The test server's socket is closed, so the session's connection attempt gets no answer and runs
// into its wait.
TEST_F(SessionLoginTest, NoLobbyServerGoesBackToTheChoiceAfterItsWait) {
    server.socket.Close();
    ASSERT_TRUE(RunUntil([&] { return session->win74 != nullptr; }));
    session->win74->OnControlClick(session->win74->Control(0x100), nullptr);
    // The session waits in state 112; 19000 ms later it still waits, and after 1500 ms more it is
    // in 113 with the not-connected message.
    ASSERT_TRUE(RunUntil([&] { return session->state == 112; }));
    Frame(19000);
    EXPECT_EQ(session->state, 112);
    Frame(1500);
    EXPECT_EQ(session->state, 113);
    EXPECT_EQ(Status(), lobbytext::kNotConnected);
    // The message stays through 2500 ms and one more frame; then state 71 offers the connection
    // choice again, and no room list was ever made.
    Frame(2500);
    Frame();
    EXPECT_EQ(session->state, 71);
    EXPECT_EQ(session->win206, nullptr);
}

} // namespace

namespace {

// With NetworkLaunchFlag 1 the constructor takes host, id and password from CommandWord1, 2 and 3,
// starts in state 120 and logs in with the launch kind, never opening the login window.
TEST_F(SessionLoginTest, LauncherStartLogsInWithItsWordsAndLeavesWithResult3) {
    // The session made in SetUp is deleted first, since only a newly constructed session reads the
    // flag and the command words.
    delete session;
    FlushDeferredDeletes();
    NetworkLaunchFlag = 1;
    std::strcpy(CommandWord1, "127.0.0.1");
    std::strcpy(CommandWord2, "good");
    std::strcpy(CommandWord3, "pw");
    session = new Zu_LocalSet(c);
    EXPECT_EQ(session->state, 120);
    EXPECT_EQ(session->lobbyHost, "127.0.0.1");
    ASSERT_TRUE(RunUntil([&] { return session->state == 11; }));
    EXPECT_EQ(server.Count(lobby::KindLaunchLogin), 1);
    EXPECT_EQ(server.Count(lobby::KindLogin), 0);
    EXPECT_EQ(session->win201, nullptr);
    // Clicking control 0x111 in the room list makes Run return kLeaveLaunch; RunUntil stops at the
    // first nonzero result.
    session->win206->OnControlClick(session->win206->Control(0x111), nullptr);
    ASSERT_TRUE(RunUntil([&] { return result != 0; }));
    EXPECT_EQ(result, Zu_LocalSet::kLeaveLaunch);
    // The command words are globals; clearing them keeps them from reaching sessions built by
    // later tests.
    CommandWord1[0] = CommandWord2[0] = CommandWord3[0] = 0;
}

} // namespace

namespace {

TEST_F(SessionLoginTest, LobbyChatGoesToTheLobbyServerUnderTheIdAndComesBackIntoTheLog) {
    ReachLogin();
    LogIn("good", "secret");
    ASSERT_TRUE(RunUntil([&] { return session->state == 11; }));
    Win212Window* chat = session->win212;
    ASSERT_NE(chat, nullptr);
    // Send takes the text from the chat window's field and sends it to the lobby server under the
    // logged-in id.
    std::strcpy(chat->field, "hello all");
    chat->Send();
    ASSERT_TRUE(RunUntil([&] { return server.Count(lobby::KindChat) == 1; }, 20));
    lobby::ChatRecord sent;
    for (const auto& g : server.received)
        if (g.bytes[1] == lobby::KindChat) lobby::ChatRecord::Decode(g.bytes.data(), g.bytes.size(), &sent);
    EXPECT_EQ(sent.Name(), "good");
    EXPECT_EQ(sent.Text(), "hello all");
    // A line of another player arrives through the server.
    lobby::ChatRecord line;
    line.SetName("TIGER");
    line.SetText("welcome");
    // The answer goes to the address of the last datagram the server received, which came from the
    // session's socket.
    const platform::SocketAddress station = server.received.back().from;
    server.SendTo(station, {line.bytes.begin(), line.bytes.end()});
    // Total 2 counts the player's own line and the one received; ring[1] holds the second.
    ASSERT_TRUE(RunUntil([&] { return chat->total == 2; }, 20));
    EXPECT_EQ(chat->ring[1].record.Text(), "welcome");
    ASSERT_NE(chat->page, nullptr);
    const LabelText* shown = chat->page->labels.TextOf(chat->page->Control(0x201));
    ASSERT_NE(shown, nullptr);
    // The chat page shows the sender's name and the text joined by a colon.
    EXPECT_EQ(shown->text, "TIGER:welcome");
}

} // namespace

namespace {

// A lobby server may answer a login with its first 68 bytes only: the code at 12 counts the same.
TEST_F(SessionLoginTest, ShortLoginAnswersAreTakenLikeWholeOnes) {
    // Every login answer from the test server is cut to kLoginReplyMinSize bytes.
    server.loginReplySize = lobby::kLoginReplyMinSize;
    ReachLogin();
    LogIn("badpw", "pw");
    Frame();
    ASSERT_EQ(session->state, 114);
    ASSERT_TRUE(RunUntil([&] { return session->state == 111; }, 50));
    EXPECT_EQ(Status(), lobbytext::kWrongPassword);
    LogIn("good", "pw");
    ASSERT_TRUE(RunUntil([&] { return session->state == 11; }, 50));
    EXPECT_EQ(session->lobbyReplyCode, int32_t(lobby::kLoginAccepted));
}

// Another game in lobby-server mode is the server: it answers a login from the login window
// (kind 23) and one from a launcher's start (kind 7) in their own kind, and the player reaches the
// room list, where the server's player list shows it.
TEST_F(SessionLoginTest, AGameInLobbyServerModeLetsPlayersIn) {
    // Binding to port 0 lets the system pick a free port; the probe is closed so the server game
    // can bind that port itself.
    platform::UdpSocket probe;
    ASSERT_TRUE(probe.Open() && probe.Bind(0x7F000001, 0));
    const uint16_t serverPort = platform::UdpSocketProbe::LocalPort(probe);
    probe.Close();
    // The server game's controller: the start-up pictures stay the fixture's.
    AniFrame* const mask = MaskFrame;
    Win25Window* const banner = TheBanner;
    AniFrame* const pause = PausePicture;
    auto serverGame = std::make_unique<GameController>();
    AniFrame* const serverMask = MaskFrame;
    MaskFrame = mask;
    TheBanner = banner;
    PausePicture = pause;
    serverGame->lobbyLink.endpoints.bindAddress = 0x7F000001;
    serverGame->lobbyLink.endpoints.lobbyPort = serverPort;
    // Flag 2 during construction makes this session a lobby server (lobbyServerFlag 1); it goes
    // back to 0 at once so the client sessions below start normally.
    NetworkLaunchFlag = 2;
    auto lobbyServer = std::make_unique<Zu_LocalSet>(serverGame.get());
    NetworkLaunchFlag = 0;
    EXPECT_EQ(lobbyServer->lobbyServerFlag, 1);
    // One step for both games: the server game runs before the client on the same clock, and the
    // LobbyTestServer is not polled here.
    auto both = [&](uint32_t ms = 100) {
        clock->Advance(ms);
        lobbyServer->Run();
        result = session->Run();
        FlushDeferredDeletes();
        std::this_thread::sleep_for(std::chrono::microseconds(300));
    };
    // The lobby-server session must reach state 12 within 20 frames before any client tries to log
    // in.
    for (int n = 0; n < 20 && lobbyServer->state != 12; ++n)
        both();
    ASSERT_EQ(lobbyServer->state, 12);

    // Each pass rebuilds the client with its link closed and its port set to the server game's,
    // once through the login window and once as a launcher start.
    for (const bool launcher : {false, true}) {
        SCOPED_TRACE(launcher ? "launcher" : "login window");
        delete session;
        FlushDeferredDeletes();
        c->lobbyLink.Close();
        NetworkLaunchFlag = launcher ? 1 : 0;
        std::strcpy(CommandWord1, "127.0.0.1");
        std::strcpy(CommandWord2, "anyone");
        std::strcpy(CommandWord3, "pw");
        session = new Zu_LocalSet(c);
        session->lobbyHost = "127.0.0.1";
        c->lobbyLink.endpoints.lobbyPort = serverPort;
        if (!launcher) {
            for (int n = 0; n < 300 && session->win74 == nullptr; ++n)
                both();
            ASSERT_NE(session->win74, nullptr);
            session->win74->OnControlClick(session->win74->Control(0x100), nullptr);
            for (int n = 0; n < 300 && session->state != 111; ++n)
                both();
            ASSERT_EQ(session->state, 111);
            LogIn("anyone", "pw");
        }
        for (int n = 0; n < 300 && session->state != 11; ++n)
            both();
        EXPECT_EQ(session->state, 11);
        EXPECT_EQ(session->lobbyReplyCode, int32_t(lobby::kLoginAccepted));
        // The lobby's announcement registers the player; the server's next answer lists it, and the
        // room list's PLAYER/STATE columns show it.
        for (int n = 0; n < 400 && session->players.empty(); ++n)
            both();
        ASSERT_EQ(session->players.size(), 1u);
        ASSERT_NE(session->win206, nullptr);
        // Controls 0x206 and 0x207 are the room list's PLAYER and STATE cells; the state cell
        // shows "9" followed by the first state word.
        const LabelText* name = session->win206->labels.TextOf(session->win206->Control(0x200 + 6));
        const LabelText* state = session->win206->labels.TextOf(session->win206->Control(0x200 + 7));
        ASSERT_NE(name, nullptr);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(name->text, "anyone");
        EXPECT_EQ(state->text, std::string("9") + lobbytext::kPlayerStateWords[0]);
    }
    // The answers themselves: the kind asked in, the code, the id, and never the password.
    platform::UdpSocket station;
    ASSERT_TRUE(station.Open() && station.Bind(0x7F000003, 0));
    for (const uint8_t kind : {lobby::KindLogin, lobby::KindLaunchLogin}) {
        lobby::LoginDatagram ask;
        ask.SetKind(kind);
        ask.SetPlayerId("TIGER");
        ask.SetPassword("hidden");
        // The word at offset 4 is 77 plus the kind, so the two requests differ there.
        lobby::PutU32(ask.bytes.data(), 4, 77u + kind);
        ask.bytes[8] = lobby::kNoAck;
        ASSERT_EQ(station.SendTo(ask.bytes.data(), ask.bytes.size(), {0x7F000001, serverPort}, 0),
                  int(ask.bytes.size()));
        lobby::LoginDatagram answer;
        bool answered = false;
        for (int n = 0; n < 50 && !answered; ++n) {
            both();
            uint8_t buffer[256];
            platform::SocketAddress from;
            // Every readable datagram is drained, skipping those whose kind byte differs, until
            // one of the asked kind decodes.
            while (!answered && station.WaitReadable(1)) {
                const int size = station.ReceiveFrom(buffer, sizeof buffer, &from);
                answered = size > 1 && buffer[1] == kind &&
                           lobby::LoginDatagram::Decode(buffer, size_t(size), &answer);
            }
        }
        ASSERT_TRUE(answered) << int(kind);
        EXPECT_EQ(answer.ReplyCode(), lobby::kLoginAccepted);
        EXPECT_EQ(answer.PlayerId(), "TIGER");
        EXPECT_EQ(lobby::GetText(answer.bytes.data(), 104, 36), ""); // no password in the answer
    }
    station.Close();
    // The server session goes before its controller's link is closed, and MaskFrame holds the
    // server game's own mask while that game is destroyed.
    CommandWord1[0] = CommandWord2[0] = CommandWord3[0] = 0;
    lobbyServer.reset();
    FlushDeferredDeletes();
    serverGame->lobbyLink.Close();
    MaskFrame = serverMask;
    serverGame.reset();
    MaskFrame = mask;
}

} // namespace

namespace {

// A stand-in browser: a script that writes the page it was given into `out`.
void WriteBrowser(const std::filesystem::path& file, const std::filesystem::path& out) {
    // The script writes its first argument into out; owner_all makes it executable.
    std::ofstream(file) << "#!/bin/sh\necho \"$1\" > '" << out.string() << "'\n";
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
}

// Tries up to waitMs / 10 times, 10 ms apart (5000 ms gives 500 tries), and returns the first
// non-empty line, or an empty string when none appears.
std::string ReadLine(const std::filesystem::path& file, int waitMs) {
    for (int n = 0; n < waitMs / 10; ++n) {
        std::ifstream in(file);
        std::string line;
        if (std::getline(in, line) && !line.empty()) return line;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
}

// A lobby server that logs players in on its web page: the game opens the page in the browser the
// registry names, else with xdg-open, and leaves; with no browser at all it says so and shows its
// own login window.
TEST_F(SessionLoginTest, WebLoginOpensTheBrowserOrAsksForOne) {
    // With connectedWord set to 30 the session sends no login datagram in any case below and takes
    // the web page path instead.
    server.connectedWord = 30;
    const std::filesystem::path home = folder->path();
    const std::filesystem::path registered = home / "registered", onPath = home / "onpath",
                                none = home / "none";
    for (const auto& d : {registered, onPath, none})
        std::filesystem::create_directories(d);
    WriteBrowser(registered / "browser", home / "registered.txt");
    WriteBrowser(onPath / "xdg-open", home / "onpath.txt");
    // PATH and KARDOL_REGISTRY are saved so they can be restored; the registry variable then
    // points at a file inside the test folder.
    const std::string oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
    const char* oldRegistry = std::getenv("KARDOL_REGISTRY");
    const std::string keepRegistry = oldRegistry ? oldRegistry : "";
    ::setenv("KARDOL_REGISTRY", (home / "registry.ini").c_str(), 1);

    struct Case {
        const char* name;
        std::string command; // the registry's "http" open command, empty for none
        std::filesystem::path path;
        const char* opened; // the file the browser writes, null when none is started
    };
    // First a registry "http" open command while PATH names an empty folder, then xdg-open found
    // on PATH, then neither.
    const Case cases[] = {
        {"registered browser", "\"" + registered.string() + "\\browser\" %1", none, "registered.txt"},
        {"xdg-open", "", onPath, "onpath.txt"},
        {"no browser", "", none, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::filesystem::remove(home / "registry.ini"); // no open command from an earlier case
        if (!k.command.empty()) {
            platform::HKEY key = nullptr;
            ASSERT_EQ(
                platform::RegCreateKeyA(platform::HKEY_CLASSES_ROOT, "http\\shell\\open\\command", &key),
                platform::ERROR_SUCCESS);
            // The size counts the terminating zero of the command string.
            platform::RegSetValueExA(key, nullptr, 0, platform::REG_SZ,
                                     reinterpret_cast<const uint8_t*>(k.command.c_str()),
                                     uint32_t(k.command.size() + 1));
            platform::RegCloseKey(key);
        }
        ::setenv("PATH", k.path.c_str(), 1);
        delete session;
        FlushDeferredDeletes();
        c->lobbyLink.Close();
        result = 0;
        session = new Zu_LocalSet(c);
        session->lobbyHost = "127.0.0.1";
        ASSERT_TRUE(RunUntil([&] { return session->win74 != nullptr; }));
        session->win74->OnControlClick(session->win74->Control(0x100), nullptr);
        // State 130 means a browser was started; 111 means the login window was shown instead.
        ASSERT_TRUE(RunUntil([&] { return session->state == 130 || session->state == 111; }));
        ::setenv("PATH", oldPath.c_str(), 1);
        EXPECT_EQ(server.Count(lobby::KindLogin), 0);
        if (k.opened) {
            EXPECT_EQ(session->state, 130);
            // The browser receives the page address built from the lobby host.
            EXPECT_EQ(ReadLine(home / k.opened, 5000), "http://127.0.0.1/");
            // Once the page is open, Run returns kLeaveLaunch within 40 frames.
            ASSERT_TRUE(RunUntil([&] { return result != 0; }, 40));
            EXPECT_EQ(result, Zu_LocalSet::kLeaveLaunch);
        } else {
            EXPECT_EQ(session->state, 111);
            EXPECT_EQ(Status(), lobbytext::kInstallBrowser);
            EXPECT_NE(session->win201, nullptr);
        }
    }
    // The registry file is removed and the saved variable restored or unset, leaving the
    // environment as it was before the test.
    std::filesystem::remove(home / "registry.ini");
    if (oldRegistry)
        ::setenv("KARDOL_REGISTRY", keepRegistry.c_str(), 1);
    else
        ::unsetenv("KARDOL_REGISTRY");
}

} // namespace
