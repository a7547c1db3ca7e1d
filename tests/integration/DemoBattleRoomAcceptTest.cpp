// The demo battle played in this process as a network host while crowds of stations connect to
// its room: the connections reach the host through the main window's socket messages, as in the
// running game, between the battle's frames.
#include "DemoBattleGame.h"

#include "support/TempFolder.h"

#include "Program/Autoplay.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "net/NetHooks.h"
#include "net/room/NetSession.h"
#include "platform/Messages.h"
#include "platform/Sockets.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "tests/support/seams/SocketSeams.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The connections the link has taken.
struct TcpLinkProbe {
    static size_t Clients(const TcpLink& link) { return link.clients_.size(); }
};

namespace {

// A free TCP port on 127.0.0.1 for the room.
uint16_t FreeRoomPort() {
    const platform::SOCKET s = platform::socket(platform::AF_INET, platform::SOCK_STREAM, 0);
    platform::sockaddr_in a{};
    a.sin_family = platform::AF_INET;
    a.sin_addr.s_addr = platform::inet_addr("127.0.0.1");
    platform::bind(s, &a, sizeof a);
    int length = sizeof a;
    platform::getsockname(s, &a, &length);
    platform::closesocket(s);
    return platform::ntohs(a.sin_port);
}

// A station that connects and never joins; false when the room refused it.
bool ConnectStation(uint16_t port, std::vector<platform::SOCKET>& stations) {
    const platform::SOCKET s = platform::socket(platform::AF_INET, platform::SOCK_STREAM, 0);
    platform::sockaddr_in to{};
    to.sin_family = platform::AF_INET;
    to.sin_port = platform::htons(port);
    to.sin_addr.s_addr = platform::inet_addr("127.0.0.1");
    if (platform::connect(s, &to, sizeof to) != 0) {
        platform::closesocket(s);
        return false;
    }
    stations.push_back(s);
    return true;
}

size_t AcceptedConnections(NetSession& session) {
    NetSession::Lock lock(session);
    return TcpLinkProbe::Clients(session.link);
}

bool SocketMessageWaiting() {
    platform::MSG msg;
    return platform::PeekMessage(&msg, AppWindow.window, 200, 201, platform::PM_NOREMOVE) != 0;
}

// The socket messages come from the sockets' helper thread. Waiting for one is bounded only as a
// safety stop (false: none came); the counts below decide.
bool AwaitSocketMessage() {
    for (int i = 0; i < 10000; ++i) {
        if (SocketMessageWaiting()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}

// The main window's share of a frame: the socket messages waiting, handled by its procedure. Each
// accept message that takes connections is counted.
struct Pump {
    NetSession& session;
    int takingMessages = 0;
    void operator()() {
        platform::MSG msg;
        while (platform::PeekMessage(&msg, AppWindow.window, 0, 0, platform::PM_REMOVE)) {
            if (msg.message != 200 && msg.message != 201) continue;
            const size_t taken = AcceptedConnections(session);
            MainWndProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
            if (msg.message == 200 && AcceptedConnections(session) > taken) ++takingMessages;
        }
    }
};

// The room and the stations go whatever the test found.
struct RoomInBattle {
    std::vector<platform::SOCKET> stations;
    ~RoomInBattle() {
        for (platform::SOCKET s : stations)
            platform::closesocket(s);
        CloseTcpSession();
        if (TheGameController) TheGameController->networked = 0;
        TearDownProgram();
        InstallAutoplay(AutoplaySettings{});
        platform::ResetMessageQueue();
        platform::SetConnectLimit(10000);
        platform::SetLoopbackOnly(false);
    }
};

// 150 stations, more than the room's listen backlog, come in three crowds while the battle runs.
// Each crowd is taken whole in a few socket messages, no message waits for a connection that is
// not there, and the room empties as they leave.
TEST(DemoBattleRoomAccept, CrowdsConnectingDuringTheBattleAreTakenAFewSocketMessagesEach) {
    testsupport::TempFolder folder;
    std::string error;
    ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
    RoomInBattle room;
    AutoplaySettings autoplay;
    autoplay.stageFile = "stage01.stg";
    autoplay.seeded = true;
    autoplay.seed = 5;
    InstallAutoplay(autoplay);
    auto worldFrame = [] {
        GameTimerProc(0, 0, 0, 0, 0);
        TheGameController->Frame(0);
    };
    for (int i = 0; i < 10 && TheGameController->mode != 1; ++i)
        worldFrame();
    ASSERT_EQ(TheGameController->mode, 1);

    platform::SetLoopbackOnly(true);
    platform::SetConnectLimit(8000);
    platform::ResetMessageQueue();
    if (!AppWindow.window) AppWindow.window = platform::AllocateWindowHandle();
    NetSession& session = ProgramNetSession();
    session.config = NetConfig{FreeRoomPort(), "127.0.0.1", "127.0.0.1"};
    ASSERT_TRUE(session.NetSessionStart(true, "Ann"));
    TheGameController->networked = 1;
    const uint16_t port = session.config.port;

    // Each crowd fits the backlog, so every station's handshake ends before the room looks: the
    // whole crowd waits when the frame's messages are handled.
    constexpr int kCrowds = 3;
    constexpr int kCrowd = 50;
    static_assert(kCrowd < NetSession::kListenBacklog && kCrowds * kCrowd > NetSession::kListenBacklog);
    Pump pump{session};
    for (int crowd = 1; crowd <= kCrowds; ++crowd) {
        for (int i = 0; i < kCrowd; ++i)
            ASSERT_TRUE(ConnectStation(port, room.stations)) << "crowd " << crowd << ", station " << i;
        const size_t expected = size_t(crowd * kCrowd);
        pump.takingMessages = 0;
        for (int frame = 0; frame < 200 && AcceptedConnections(session) < expected; ++frame) {
            if (!AwaitSocketMessage()) break;
            pump();
            worldFrame();
        }
        EXPECT_EQ(AcceptedConnections(session), expected) << "crowd " << crowd;
        // A message takes every connection waiting, a batch at a time: 50 in two. A room taking one
        // connection per message needs fifty.
        EXPECT_LE(pump.takingMessages, 3) << "crowd " << crowd;
        EXPECT_EQ(TheGameController->mode, 1);
    }

    // An accept message with nobody waiting takes nothing and returns (an accept that waited for a
    // peer would hold the frame, and this test, until the run's time limit stops it).
    platform::PostMessage(AppWindow.window, 200, session.linkSocket, platform::FD_ACCEPT);
    pump();
    EXPECT_EQ(AcceptedConnections(session), size_t(kCrowds * kCrowd));

    // The crowds leave: each close is a message of its own, and the room empties.
    for (platform::SOCKET s : room.stations)
        platform::closesocket(s);
    room.stations.clear();
    for (int frame = 0; frame < 1000 && AcceptedConnections(session) > 0; ++frame) {
        if (!AwaitSocketMessage()) break;
        pump();
        worldFrame();
    }
    EXPECT_EQ(AcceptedConnections(session), 0u);
    EXPECT_EQ(TheGameController->mode, 1);
}

} // namespace
