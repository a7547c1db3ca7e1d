// A person picks LOBBY SERVER where a lobby server on this computer answers: the login window opens,
// he types his id and password and logs in; in the lobby he says a line, which goes to the server
// under his id, and the lines the server passes on from other players show on his chat page, a
// whisper to him marked as such and a whisper to somebody else not at all. The players and rooms the
// server tells of show in the lobby's lists.
#include "ChatPage.h"
#include "DumpReads.h"
#include "PlayerRun.h"
#include "support/DemoCopy.h"
#include "tests/net/LobbyTestServer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <future>
#include <string>
#include <sys/wait.h>
#include <thread>

namespace {

using namespace player;

std::vector<uint8_t> ChatFrom(const std::string& name, const std::string& text) {
    lobby::ChatRecord c;
    c.SetName(name);
    c.SetText(text);
    return {c.bytes.begin(), c.bytes.end()};
}

// The server got one login of that kind, which carries the id and the password KIM typed.
void ExpectOneLoginOfKim(const LobbyTestServer& server, uint8_t kind) {
    ASSERT_EQ(server.Count(kind), 1);
    for (const LobbyTestServer::Got& g : server.received)
        if (g.bytes[1] == kind) {
            lobby::LoginDatagram login;
            ASSERT_TRUE(lobby::LoginDatagram::Decode(g.bytes.data(), g.bytes.size(), &login));
            EXPECT_EQ(login.PlayerId(), "KIM");
            EXPECT_EQ(lobby::GetText(g.bytes.data(), 104, 36), "SECRET");
        }
}

TEST(PlayerLobbyLogin, TheLoginWindowLogsInAndTheLobbysChatGoesBothWays) {
    LobbyTestServer server;
    ASSERT_TRUE(server.Open());
    server.loginCodes["KIM"] = lobby::kLoginAccepted;
    const std::string env = "KARDOL_LOOPBACK_ONLY=1 KARDOL_LOBBY_HOST=127.0.0.1 KARDOL_LOBBY_PORT=" +
                            std::to_string(server.Port());
    // LOBBY SERVER; in the login window the id, then the password, each by a click on its field;
    // LOGIN. In the lobby: Enter, the line, Enter; the server's three lines come after it.
    const auto steps = [](const std::filesystem::path& out) {
        const std::string o = out.string();
        return "await scene=0;300ms:click 400,410;await net=71;300ms:click 290,340;await "
               "net=111;300ms:dump " +
               o +
               "/login.bmp;600ms:click 450,251;800ms:text KIM;1000ms:click 450,291;1200ms:text "
               "SECRET;1500ms:dump " +
               o + "/typed.bmp;1800ms:click 330,358;await net=11;30:dump " + o +
               "/lobby.bmp;35:key 13;40:text HI LOBBY;45:key 13;await roomsaid=3;await rooms=1;30:dump " + o +
               "/chat.bmp;40:close";
    };
    auto run = std::async(std::launch::async, [&] {
        return PlaySteps("lobby_login", steps, 6000, 120, env, {}, AtClose::JustClose);
    });
    bool answered = false;
    while (run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready) {
        server.Poll();
        if (answered) continue;
        for (const LobbyTestServer::Got& g : server.received)
            if (g.bytes.size() > 1 && g.bytes[1] == lobby::KindChat) {
                // Passed on from two other players: a line, a whisper to KIM, a whisper to LEE.
                server.SendTo(g.from, ChatFrom("PARK", "HELLO KIM"));
                server.SendTo(g.from, ChatFrom("PARK", "/KIM PSST"));
                server.SendTo(g.from, ChatFrom("PARK", "/LEE NOT FOR KIM"));
                // PARK stands in the lobby's player list, and has opened a room.
                lobby::RoomRecord park;
                park.SetKind(lobby::KindPlayer);
                park.SetName("PARK");
                server.SendTo(g.from, {park.bytes.begin(), park.bytes.end()});
                // Told again, now waiting in a room: the same entry, not a second one.
                park.SetStatus(lobby::kStatusOpen);
                server.SendTo(g.from, {park.bytes.begin(), park.bytes.end()});
                park.SetKind(lobby::KindRoom);
                park.SetPlayerCount(1);
                park.SetMaxPlayers(2);
                park.SetStatus(lobby::kStatusOpen);
                server.rooms.push_back(park);
                answered = true;
                break;
            }
    }
    const player::Run r = run.get();
    ASSERT_EQ(r.exitCode, 0) << r.output;

    // The login carried what was typed.
    ASSERT_NO_FATAL_FAILURE(ExpectOneLoginOfKim(server, lobby::KindLogin));
    // The lobby's line went to the server once, under the player's id.
    ASSERT_EQ(server.Count(lobby::KindChat), 1);
    for (const LobbyTestServer::Got& g : server.received)
        if (g.bytes[1] == lobby::KindChat) {
            lobby::ChatRecord c;
            ASSERT_TRUE(lobby::ChatRecord::Decode(g.bytes.data(), g.bytes.size(), &c));
            EXPECT_EQ(c.Name(), "KIM");
            EXPECT_EQ(c.Text(), "HI LOBBY");
        }

    EXPECT_EQ(r.State("login").windows.front(), "Win201Window");
    // The password shows as one X a letter, the id as typed: both fields hold letters.
    const Frame typed = r.Dump("typed");
    ASSERT_TRUE(typed.Valid());
    EXPECT_GT(Changed(r.Dump("login"), typed, 360, 240, 540, 262), 20) << "the id";
    EXPECT_GT(Changed(r.Dump("login"), typed, 360, 280, 540, 302), 20) << "the password's marks";
    const Frame lobbyQuiet = r.Dump("lobby"), chat = r.Dump("chat");
    ASSERT_TRUE(lobbyQuiet.Valid());
    ASSERT_TRUE(chat.Valid());
    EXPECT_EQ(kLobbyChat.Lines(lobbyQuiet), (std::vector<bool>{false, false, false, false}));
    // KIM:HI LOBBY, PARK:HELLO KIM, [FROM]PARK:PSST; the whisper to LEE is not shown.
    EXPECT_EQ(kLobbyChat.Lines(chat), (std::vector<bool>{true, true, true, false}));
    // PARK's room in the first row of the rooms (its map), PARK in the first row of the players.
    EXPECT_GT(Changed(lobbyQuiet, chat, 100, 70, 210, 96), 20) << "the room's row";
    EXPECT_GT(Changed(lobbyQuiet, chat, 570, 70, 680, 96), 20) << "the player's row";
    EXPECT_EQ(Changed(lobbyQuiet, chat, 570, 99, 770, 125), 0) << "no second row for PARK";
}

// A lobby server whose players log in on its web page: the game opens the page with the browser the
// computer registers for "http" and leaves for the main menu. A registered browser that is not there
// is told, and the login window opens instead.
TEST(PlayerLobbyLogin, AWebLoginOpensThePageInTheRegisteredBrowser) {
    const struct {
        const char* name;
        const char* program; // the registered browser
        bool there;
    } cases[] = {{"lobby_web_login", "browser.sh", true}, {"lobby_web_login_none", "gone.sh", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyTestServer server;
        ASSERT_TRUE(server.Open());
        server.connectedWord = 30;
        const std::string env = "KARDOL_LOOPBACK_ONLY=1 KARDOL_LOBBY_HOST=127.0.0.1 KARDOL_LOBBY_PORT=" +
                                std::to_string(server.Port());
        std::filesystem::path browserFolder;
        // The browser writes the page it is asked to open beside itself.
        const auto prepare = [&](const std::filesystem::path& game) {
            browserFolder = game.parent_path() / "browser";
            std::filesystem::create_directories(browserFolder);
            const std::filesystem::path script = browserFolder / "browser.sh";
            std::ofstream(script) << "#!/bin/sh\necho \"$1\" > opened.txt\n";
            std::filesystem::permissions(script, std::filesystem::perms::owner_all);
            std::ofstream(game.parent_path() / "registry.ini")
                << "[HKEY_CLASSES_ROOT\\http\\shell\\open\\command]\n=sz:\"" << browserFolder.string() << "\\"
                << c.program << "\" \"%1\"\n";
        };
        const auto steps = [](const std::filesystem::path& out) {
            return "await scene=0;300ms:click 400,410;await net=71;300ms:click 290,340;4000ms:dump " +
                   out.string() + "/after.bmp;4500ms:close";
        };
        auto run = std::async(std::launch::async, [&] {
            return PlaySteps(c.name, steps, 6000, 120, env, prepare, AtClose::JustClose);
        });
        while (run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            server.Poll();
        const player::Run r = run.get();
        ASSERT_EQ(r.exitCode, 0) << r.output;
        const Census after = r.State("after");
        std::ifstream opened(browserFolder / "opened.txt");
        std::string page;
        std::getline(opened, page);
        if (c.there) {
            EXPECT_EQ(page, "http://127.0.0.1/");
            EXPECT_EQ(after.scene, 0) << "back at the main menu";
        } else {
            EXPECT_EQ(page, "");
            EXPECT_NE(after.scene, 0);
            ASSERT_FALSE(after.windows.empty());
            EXPECT_TRUE(Shows(after, "Win201Window"));
        }
        EXPECT_EQ(server.Count(lobby::KindLogin), 0) << "no login from the game itself";
    }
}

// A launcher starts the game with the server, the player's id and his password on its command line:
// the game logs in with them at once, no login window asked, and opens on the lobby. A login the
// server refuses is told, and the game leaves for its main menu.
TEST(PlayerLobbyLogin, ALauncherStartLogsInWithItsWordsAndOpensTheLobby) {
    namespace fs = std::filesystem;
    const struct {
        const char* name;
        uint32_t code;
        const char* script; // up to the dump
    } cases[] = {{"lobby_launch", lobby::kLoginAccepted, "await net=11"},
                 {"lobby_launch_refused", lobby::kLoginWrongPassword, "await net=111;await scene=0"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LobbyTestServer server;
        ASSERT_TRUE(server.Open());
        server.loginCodes["KIM"] = c.code;
        const fs::path root = fs::path(KARDOL_BINARY_DIR) / "player" / c.name;
        fs::remove_all(root);
        fs::create_directories(root / "run");
        ASSERT_TRUE(testsupport::CopyDemoFolder(root / "game"));
        const std::string command =
            "cd " + (root / "game").string() + " && XDG_RUNTIME_DIR=" + (root / "run").string() +
            " KARDOL_REGISTRY=" + (root / "registry.ini").string() +
            " KARDOL_HEADLESS=1 SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy"
            " KARDOL_LOOPBACK_ONLY=1 KARDOL_LOBBY_PORT=" +
            std::to_string(server.Port()) + " KARDOL_DUMP=" + (root / "last.bmp").string() +
            " KARDOL_INPUT='" + c.script + ";30:dump " + (root / "after.bmp").string() +
            ";40:close' timeout 90 " + KARDOL_BINARY_DIR + "/Kardol 127.0.0.1 KIM SECRET > " +
            (root / "out.txt").string() + " 2>&1";
        auto run = std::async(std::launch::async, [&] { return std::system(command.c_str()); });
        while (run.wait_for(std::chrono::milliseconds(20)) != std::future_status::ready)
            server.Poll();
        const int status = run.get();
        ASSERT_TRUE(WIFEXITED(status));
        ASSERT_EQ(WEXITSTATUS(status), 0);

        EXPECT_EQ(server.Count(lobby::KindLogin), 0) << "no login window's login";
        ASSERT_NO_FATAL_FAILURE(ExpectOneLoginOfKim(server, lobby::KindLaunchLogin));
        const Census after(root / "after.bmp.txt");
        EXPECT_FALSE(Shows(after, "Win201Window"));
        if (c.code == lobby::kLoginAccepted) {
            EXPECT_TRUE(Shows(after, "Win206Window")) << "the lobby";
        } else {
            EXPECT_FALSE(Shows(after, "Win206Window"));
            EXPECT_TRUE(Shows(after, "MainMenuScreen"));
        }
    }
}

} // namespace
