// A connection to the host that never joins and floods it with well-framed game commands.
#include "NetStation.h"

#include "net/ChatCommand.h"
#include "net/room/NetPacket.h"
#include "platform/Sockets.h"
#include "tests/support/seams/SocketSeams.h"

#include <gtest/gtest.h>

#include <memory>

using namespace nettest;

namespace {

struct HostView {
    size_t queued = 0;    // commands waiting in the host's receive queue
    uint32_t dropped = 0; // commands the host would not take
    size_t applied = 0;   // test orders the host applied
    int peers = 0;
};

HostView LookAtHost(Station& s) {
    return s.Do([&s] {
        NetSession::Lock lock(s.session);
        HostView v;
        v.queued = s.session.receiveQueue.size();
        v.dropped = s.session.droppedCommands.load();
        v.applied = s.side.applied.size();
        v.peers = s.session.NetPeerCount();
        return v;
    });
}

// Thousands of commands from a connection that has not joined are never queued on the host, and a
// joined station's command is applied all the same.
TEST(UnjoinedConnection, CannotFillTheHostsQueue) {
    platform::SetLoopbackOnly(true);
    platform::SetConnectLimit(3000);
    const uint16_t port = FreePort();
    {
        Station host("127.0.0.1", "127.0.0.1", port);
        Station bo("127.0.0.2", "127.0.0.1", port);
        ASSERT_TRUE(host.Do([&] { return host.session.NetSessionStart(true, "Ann"); }));
        ASSERT_TRUE(bo.Do([&] { return bo.session.NetSessionStart(false, "Bo"); }));
        ASSERT_TRUE(RunUntil({&host, &bo}, [&] { return LookAtHost(host).peers == 2; }));

        FakePeer intruder;
        ASSERT_TRUE(intruder.Connect("127.0.0.4", "127.0.0.1", port));
        constexpr uint32_t kFlood = 3000;
        for (uint32_t n = 1; n <= kFlood; ++n)
            intruder.WriteFrame(netpacket::kChannelCommand, kOrder, n, OrderPayload(4, int(n % 40), 7));
        size_t most = 0;
        ASSERT_TRUE(RunUntil(
            {&host, &bo},
            [&] {
                const HostView v = LookAtHost(host);
                most = std::max(most, v.queued);
                return v.dropped >= kFlood;
            },
            20000));
        // The joined station's own traffic may stand in the queue for a moment; the flood never does.
        EXPECT_LE(most, 1u);
        EXPECT_EQ(LookAtHost(host).applied, 0u);

        const auto order = OrderPayload(2, 10, 20);
        bo.Do([&] {
            EnterGameCommand(bo.session, kOrder, order.data(), order.size(),
                             [&] { bo.side.applied.push_back({kOrder}); });
        });
        EXPECT_TRUE(RunUntil({&host, &bo}, [&] { return LookAtHost(host).applied == 1; }));
    }
    platform::SetLoopbackOnly(false);
}

bool HasFrame(const std::vector<NetPacketView>& views, uint8_t channel, uint8_t type) {
    for (const NetPacketView& v : views)
        if (v.channel == channel && v.type == type) return true;
    return false;
}

// A station that was not in the room when its battle started connects to the room port, asks to
// join and sends chat lines and troop orders: it gets no place, none of it reaches either station's
// world or chat, and the battle goes on. A player of the room re-attaching (as after a hand-over)
// is still taken.
TEST(UnjoinedConnection, StrangerCannotJoinARunningBattle) {
    platform::SetLoopbackOnly(true);
    const uint16_t port = FreePort();
    {
        Station host("127.0.0.1", "127.0.0.1", port);
        Station bo("127.0.0.2", "127.0.0.1", port);
        // The chat line as the screens show it: recorded here per station.
        for (Station* s : {&host, &bo})
            s->session.commands.Register(
                kChatCommand,
                GameCommandRule{kChatCommandSize, kChatCommandSize, true, [s](GameCommandContext& c) {
                                    s->side.chat.emplace_back(reinterpret_cast<const char*>(c.payload), 0);
                                    return CommandOutcome::Relay;
                                }});
        ASSERT_TRUE(host.Do([&] { return host.session.NetSessionStart(true, "Ann"); }));
        ASSERT_TRUE(bo.Do([&] { return bo.session.NetSessionStart(false, "Bo"); }));
        ASSERT_TRUE(RunUntil({&host, &bo}, [&] { return LookAtHost(host).peers == 2; }));
        const uint32_t boId = bo.Do([&] { return bo.session.ownId.load(); });
        host.Do([&] { host.session.battleRunning = 1; });
        bo.Do([&] { bo.session.battleRunning = 1; });

        FakePeer intruder;
        ASSERT_TRUE(intruder.Connect("127.0.0.4", "127.0.0.1", port));
        std::vector<uint8_t> name(128, 0);
        std::memcpy(name.data(), "INTRUDER", 8);
        intruder.WriteFrame(netpacket::kChannelPeer, 1, 0, name);
        ChatLine line;
        line.text = "INTRUDER WAS HERE";
        for (uint32_t n = 1; n <= 3; ++n) {
            intruder.WriteFrame(netpacket::kChannelCommand, kChatCommand, n, PackChatLine(line));
            intruder.WriteFrame(netpacket::kChannelCommand, kOrder, 10 + n, OrderPayload(4, 5, 6));
        }
        std::vector<std::vector<uint8_t>> store;
        bool closed = false;
        ASSERT_TRUE(RunUntil(
            {&host, &bo},
            [&] {
                std::vector<uint8_t> frame;
                while (intruder.ReadFrame(frame, 50))
                    store.push_back(frame);
                closed = intruder.SeesClose(50);
                return closed;
            },
            5000));
        std::vector<NetPacketView> seen;
        for (const auto& f : store)
            if (NetPacketView v; ParseNetPacket(f.data(), f.size(), v)) seen.push_back(v);
        EXPECT_FALSE(HasFrame(seen, netpacket::kChannelPeer, 2)) << "the stranger was given a place";
        EXPECT_FALSE(HasFrame(seen, netpacket::kChannelCommand, kOrder))
            << "the battle's commands reached it";
        // A moment for anything that got through to show.
        RunUntil(
            {&host, &bo}, [] { return false; }, 500);
        EXPECT_EQ(LookAtHost(host).peers, 2);
        for (Station* s : {&host, &bo}) {
            const auto chat = s->Do([s] { return s->side.chat; });
            for (const auto& [text, colour] : chat)
                EXPECT_EQ(text.find("INTRUDER"), std::string::npos) << text;
            EXPECT_TRUE(s->Do([s] { return s->side.applied.empty(); }));
        }

        // The battle goes on: the player's order reaches the host and comes back.
        const auto order = OrderPayload(2, 10, 20);
        bo.Do([&] {
            EnterGameCommand(bo.session, kOrder, order.data(), order.size(),
                             [&] { bo.side.applied.push_back({kOrder}); });
        });
        EXPECT_TRUE(RunUntil({&host, &bo}, [&] {
            return host.Do([&] { return host.side.applied.size(); }) == 1 &&
                   bo.Do([&] { return bo.side.applied.size(); }) == 1;
        }));

        // A player of the room re-attaching on a new connection, as after a hand-over that left it
        // without one, is answered in kind.
        host.Do([&] {
            NetSession::Lock lock(host.session);
            host.session.NetFindPeer(boId)->attached = false;
        });
        FakePeer again;
        ASSERT_TRUE(again.Connect("127.0.0.2", "127.0.0.1", port));
        again.WriteFrame(netpacket::kChannelPeer, 10, 0, U32(boId));
        std::vector<std::vector<uint8_t>> answers;
        bool answered = false;
        EXPECT_TRUE(RunUntil(
            {&host},
            [&] {
                std::vector<uint8_t> frame;
                while (again.ReadFrame(frame, 50))
                    answers.push_back(frame);
                for (const auto& f : answers)
                    if (NetPacketView v; ParseNetPacket(f.data(), f.size(), v) &&
                                         v.channel == netpacket::kChannelPeer && v.type == 10)
                        answered = true;
                return answered;
            },
            5000));
    }
    platform::SetLoopbackOnly(false);
}

} // namespace
