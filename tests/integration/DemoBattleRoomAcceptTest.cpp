// The demo battle played in this process as a network host while a crowd of stations connects to
// its room: the connections reach the host through the main window's socket messages, as in the
// running game, and the battle frames keep their pace.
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

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

// The connections the link has taken.
struct TcpLinkProbe {
    static size_t Clients(const TcpLink& link) { return link.clients_.size(); }
};

namespace {

using Clock = std::chrono::steady_clock;

int64_t MsSince(Clock::time_point t) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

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

// Stations that connect one after another and never join; each keeps its connection open.
struct Crowd {
    explicit Crowd(uint16_t port, int count) {
        thread = std::thread([this, port, count] {
            const Clock::time_point start = Clock::now();
            for (int i = 0; i < count; ++i) {
                const platform::SOCKET s = platform::socket(platform::AF_INET, platform::SOCK_STREAM, 0);
                platform::sockaddr_in to{};
                to.sin_family = platform::AF_INET;
                to.sin_port = platform::htons(port);
                to.sin_addr.s_addr = platform::inet_addr("127.0.0.1");
                if (platform::connect(s, &to, sizeof to) != 0) {
                    platform::closesocket(s);
                    break;
                }
                sockets.push_back(s);
            }
            connectMs = MsSince(start);
            done = true;
        });
    }
    ~Crowd() {
        if (thread.joinable()) thread.join();
        for (platform::SOCKET s : sockets)
            platform::closesocket(s);
    }
    std::thread thread;
    std::vector<platform::SOCKET> sockets;
    std::atomic<bool> done{false};
    std::atomic<int64_t> connectMs{0};
};

size_t AcceptedConnections(NetSession& session) {
    NetSession::Lock lock(session);
    return TcpLinkProbe::Clients(session.link);
}

// 150 connections in a burst are all taken while the battle runs, within a few seconds, and no
// frame waits long for the main window's socket messages.
TEST(DemoBattleRoomAccept, ACrowdConnectingDuringTheBattleIsTakenWithoutHoldingUpItsFrames) {
    testsupport::TempFolder folder;
    std::string error;
    ASSERT_TRUE(StartDemoBattleGame(folder.path(), error)) << error;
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

    // The main window's share of a frame: the socket messages waiting, handled by its procedure.
    auto pump = [] {
        platform::MSG msg;
        while (platform::PeekMessage(&msg, AppWindow.window, 0, 0, platform::PM_REMOVE))
            if (msg.message == 200 || msg.message == 201)
                MainWndProc(msg.hwnd, msg.message, msg.wParam, msg.lParam);
    };

    constexpr int kCrowd = 150;
    int64_t slowestPump = 0;
    int frames = 0;
    {
        Crowd crowd(session.config.port, kCrowd);
        const Clock::time_point start = Clock::now();
        while ((!crowd.done || AcceptedConnections(session) < crowd.sockets.size()) &&
               MsSince(start) < 20000 && TheGameController->mode == 1) {
            const Clock::time_point t = Clock::now();
            pump();
            slowestPump = std::max(slowestPump, MsSince(t));
            worldFrame();
            ++frames;
        }
        crowd.thread.join();
        EXPECT_EQ(crowd.sockets.size(), size_t(kCrowd));
        EXPECT_EQ(AcceptedConnections(session), size_t(kCrowd));
        // A backlog that overflows costs a station a retried handshake of a second or more.
        EXPECT_LT(crowd.connectMs.load(), 5000);
        // Loose enough for a busy two-core machine under the sanitizers; an accept that waits for its
        // peer holds a frame far longer.
        EXPECT_LT(slowestPump, 500);
        EXPECT_EQ(TheGameController->mode, 1);
        EXPECT_GT(frames, 0);
    }
    // The crowd has left: each close is a message of its own, and the room empties.
    const Clock::time_point left = Clock::now();
    while (AcceptedConnections(session) > 0 && MsSince(left) < 5000) {
        pump();
        worldFrame();
    }
    EXPECT_EQ(AcceptedConnections(session), 0u);

    CloseTcpSession();
    TheGameController->networked = 0;
    TearDownProgram();
    InstallAutoplay(AutoplaySettings{});
    platform::ResetMessageQueue();
    platform::SetConnectLimit(10000);
    platform::SetLoopbackOnly(false);
}

} // namespace
