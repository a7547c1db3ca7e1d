/*
 * Runs a real TCP room over loopback: a host and two client stations each run on their own thread,
 * and FakePeer connections write raw frames to the host. Look takes a snapshot of a station on
 * that station's thread under NetSession::Lock. Enter submits a command whose apply callback
 * records it in `applied`, so tests compare the order in which each station applied commands. Each
 * Room test starts only after SetUp has started the host, then both clients, and waited until
 * every station lists both clients. Tests then poll with RunUntil until a condition holds on every
 * station, or fail.
 */
#include "NetStation.h"

#include "net/room/NetTexts.h"
#include "platform/Sockets.h"
#include "tests/support/seams/SocketSeams.h"

#include <gtest/gtest.h>

#include <future>
#include <pthread.h>
#include <time.h>

using namespace nettest;

namespace {

// What a station holds, read on its own thread under the mutex.
struct View {
    // Fields are copied out under the lock, so a test can compare them after the station's thread
    // has moved on.
    uint32_t ownId = 0;
    int8_t ownSlot = -1;
    bool host = false;
    bool monitoring = false;
    int peers = 0;
    std::vector<uint32_t> slotIds;
    std::vector<std::string> slotNames;
    std::vector<std::vector<uint8_t>> applied;
    int days = 0;
    size_t ordersQueued = 0; // test orders still waiting in the host's queues
    std::vector<std::pair<std::string, int>> chat;
};

// Runs through Do on the station's own thread and holds the session lock, so the snapshot never
// mixes halves of an update. All 20 slots are read, empty ones included, with id 0.
View Look(Station& s) {
    return s.Do([&s] {
        NetSession::Lock lock(s.session);
        View v;
        v.ownId = s.session.ownId;
        v.ownSlot = s.side.ownSlot;
        v.host = s.session.hostFlag != 0;
        v.monitoring = s.session.monitoring != 0;
        v.peers = s.session.NetPeerCount();
        for (int i = 0; i < 20; ++i) {
            v.slotIds.push_back(playerslot::Id(s.side.slots[i]));
            // The name is read as a C string starting at byte 4 of the slot, so it ends at the
            // first zero byte.
            v.slotNames.emplace_back(reinterpret_cast<const char*>(s.side.slots[i] + 4));
        }
        v.applied = s.side.applied;
        v.days = s.side.days;
        // Counts only order entries still in a peer's send queue, so the count falls to 0 once
        // every client has acknowledged.
        for (NetPeer& p : s.session.peers)
            for (const NetQueueEntry& e : p.queue.entries())
                v.ordersQueued += e.type == kOrder;
        v.chat = s.side.chat;
        return v;
    });
}

// The callback runs when the station applies the command, not when it is entered. On a client that
// happens only once the host's copy comes back.
void Enter(Station& s, uint8_t code, const std::vector<uint8_t>& payload) {
    s.Do([&] {
        EnterGameCommand(s.session, code, payload.data(), payload.size(), [&] {
            std::vector<uint8_t> entry{code};
            entry.insert(entry.end(), payload.begin(), payload.end());
            s.side.applied.push_back(entry);
        });
    });
}

// Builds the same code-then-payload entry as Enter's callback, so expected lists compare byte for
// byte.
std::vector<uint8_t> Applied(uint8_t code, const std::vector<uint8_t>& payload) {
    std::vector<uint8_t> entry{code};
    entry.insert(entry.end(), payload.begin(), payload.end());
    return entry;
}

std::vector<uint8_t> TwoWords(uint32_t a, uint32_t b) {
    std::vector<uint8_t> p = U32(a);
    const std::vector<uint8_t> second = U32(b);
    p.insert(p.end(), second.begin(), second.end());
    return p;
}

// The name is copied without its terminator. The zero fill of the 128 bytes supplies it.
std::vector<uint8_t> JoinPayload(const char* name) {
    std::vector<uint8_t> p(128, 0);
    std::copy(name, name + std::strlen(name), p.begin());
    return p;
}

// A host on 127.0.0.1 and two clients on 127.0.0.2 and .3, joined.
class Room : public ::testing::Test {
protected:
    // Each station binds its own loopback address and connects to 127.0.0.1. The clients start
    // after the host so their connection has a listener to reach.
    void SetUp() override {
        platform::SetLoopbackOnly(true);
        platform::SetConnectLimit(3000);
        port = FreePort();
        host = std::make_unique<Station>("127.0.0.1", "127.0.0.1", port);
        bo = std::make_unique<Station>("127.0.0.2", "127.0.0.1", port);
        cy = std::make_unique<Station>("127.0.0.3", "127.0.0.1", port);
        ASSERT_TRUE(host->Do([&] { return host->session.NetSessionStart(true, "Ann"); }));
        ASSERT_TRUE(bo->Do([&] { return bo->session.NetSessionStart(false, "Bo"); }));
        ASSERT_TRUE(cy->Do([&] { return cy->session.NetSessionStart(false, "Cy"); }));
        // Slot 2 holding id 3 means Cy's slot has reached this station, not just its connection.
        ASSERT_TRUE(RunUntil(All(), [&] { return Joined(*bo) && Joined(*cy); }));
    }
    void TearDown() override {
        cy.reset();
        bo.reset();
        host.reset();
        platform::SetLoopbackOnly(false);
    }
    std::vector<Station*> All() { return {host.get(), bo.get(), cy.get()}; }
    bool Joined(Station& s) {
        const View v = Look(s);
        // A station counts itself among its peers, so three peers means the whole room.
        return v.peers == 3 && v.slotIds[2] == 3;
    }
    // Checks "at least n", so a test can wait for its newest command while older ones are already
    // applied.
    bool AllApplied(size_t n) {
        for (Station* s : All())
            if (Look(*s).applied.size() < n) return false;
        return true;
    }

    uint16_t port = 0;
    std::unique_ptr<Station> host, bo, cy;
};

} // namespace

// Ids follow join order, and slot 3 stays empty (id 0). Every station holds the same table.
TEST_F(Room, JoinGivesTheSameIdsAndSlotsEverywhere) {
    const View h = Look(*host), b = Look(*bo), c = Look(*cy);
    EXPECT_EQ(h.ownId, 1u);
    EXPECT_EQ(b.ownId, 2u);
    EXPECT_EQ(c.ownId, 3u);
    EXPECT_EQ(h.ownSlot, 0);
    EXPECT_EQ(b.ownSlot, 1);
    EXPECT_EQ(c.ownSlot, 2);
    for (const View* v : {&h, &b, &c}) {
        EXPECT_EQ(v->peers, 3);
        EXPECT_EQ(std::vector<uint32_t>(v->slotIds.begin(), v->slotIds.begin() + 4),
                  (std::vector<uint32_t>{1, 2, 3, 0}));
        EXPECT_EQ(std::vector<std::string>(v->slotNames.begin(), v->slotNames.begin() + 3),
                  (std::vector<std::string>{"Ann", "Bo", "Cy"}));
    }
    // On Cy, peer id 2 names Bo, so peer names are looked up by id.
    const std::string peerOfCy = cy->Do([&] { return std::string(cy->session.NetPeerName(2)); });
    EXPECT_EQ(peerOfCy, "Bo");
}

TEST_F(Room, CommandsApplyOnTheHostAndArriveEverywhereInOneOrder) {
    const auto fromBo = OrderPayload(2, 10, 20), fromCy = OrderPayload(3, 11, 21),
               fromHost = OrderPayload(1, 12, 22);
    // The host applies its own order at once, so it comes first in the host's log even though it
    // was entered last. The clients then take the host's order of events.
    Enter(*bo, kOrder, fromBo);
    EXPECT_TRUE(Look(*bo).applied.empty()) << "a client waits for the host's copy";
    Enter(*cy, kOrder, fromCy);
    Enter(*host, kOrder, fromHost);
    EXPECT_EQ(Look(*host).applied, (std::vector<std::vector<uint8_t>>{Applied(kOrder, fromHost)}));
    ASSERT_TRUE(RunUntil(All(), [&] { return AllApplied(3); }));
    const View h = Look(*host);
    ASSERT_EQ(h.applied.size(), 3u);
    EXPECT_EQ(h.applied[0], Applied(kOrder, fromHost));
    EXPECT_EQ(Look(*bo).applied, h.applied);
    EXPECT_EQ(Look(*cy).applied, h.applied);
    // The clients acknowledge; the host's queues empty.
    EXPECT_TRUE(RunUntil(All(), [&] { return Look(*host).ordersQueued == 0; }));
    // A day passes on the host and follows on every client.
    host->Do([&] { host->session.NetCmdAdvanceDay(); });
    // Bo's call must do nothing: every station, the host included, ends at exactly one day.
    bo->Do([&] { bo->session.NetCmdAdvanceDay(); }); // a client never advances on its own
    EXPECT_TRUE(RunUntil(All(), [&] { return Look(*bo).days == 1 && Look(*cy).days == 1; }));
    EXPECT_EQ(Look(*host).days, 1);
}

TEST_F(Room, LeaveCompactsTheSlotsEverywhere) {
    // Bo leaves in good order. Waiting for Cy's chat line as well as the peer count makes sure the
    // leave notice has arrived.
    bo->Do([&] { bo->session.CloseTcpSession(); });
    ASSERT_TRUE(
        RunUntil({host.get(), cy.get()}, [&] { return Look(*cy).peers == 2 && !Look(*cy).chat.empty(); }));
    for (Station* s : {host.get(), cy.get()}) {
        const View v = Look(*s);
        EXPECT_EQ(v.peers, 2);
        EXPECT_EQ(std::vector<uint32_t>(v.slotIds.begin(), v.slotIds.begin() + 3),
                  (std::vector<uint32_t>{1, 3, 0}));
    }
    // The slots close the gap Bo left, so Cy moves from slot 2 to slot 1.
    EXPECT_EQ(Look(*cy).ownSlot, 1);
    const std::string line = std::string(nettext::kPublic) + "< Bo" + nettext::kLeft;
    EXPECT_EQ(Look(*cy).chat, (std::vector<std::pair<std::string, int>>{{line, 3}}));
}

// Di joins as the fourth station (id 4), then sends a leave (channel 1, type 6) whose payload
// names Bo's id 2.
TEST_F(Room, ALeaveSpeaksOnlyForItsOwnConnection) {
    FakePeer di;
    ASSERT_TRUE(di.Connect("127.0.0.4", "127.0.0.1", port));
    di.WriteFrame(1, 1, 0, JoinPayload("Di"));
    ASSERT_TRUE(RunUntil(All(), [&] { return Look(*cy).peers == 4; }));
    di.WriteFrame(1, 6, 0, U32(2)); // names Bo
    std::vector<uint8_t> frame;
    NetPacketView v;
    bool answered = false;
    // Frames are read until the host's type-6 answer arrives, or until a read finds nothing within
    // 3000.
    while (!answered && di.ReadFrame(frame, 3000)) {
        ASSERT_TRUE(ParseNetPacket(frame.data(), frame.size(), v));
        answered = v.channel == 1 && v.type == 6;
    }
    ASSERT_TRUE(answered);
    // The answer's first byte is Di's id 4, not Bo's 2. Only Di drops out, so the slot table
    // returns to 1, 2, 3.
    EXPECT_EQ(v.payload[0], 4) << "the leave is Di's own";
    ASSERT_TRUE(RunUntil(All(), [&] { return Look(*cy).peers == 3; }));
    for (Station* s : All()) {
        const View view = Look(*s);
        EXPECT_EQ(view.peers, 3);
        EXPECT_EQ(std::vector<uint32_t>(view.slotIds.begin(), view.slotIds.begin() + 4),
                  (std::vector<uint32_t>{1, 2, 3, 0}));
    }
}

TEST_F(Room, APlayerGoneWithoutGoodbyeLeavesNoGhost) {
    // Stopping the receive thread and closing the socket without CloseTcpSession sends no goodbye.
    // The host must notice the dead link on its own.
    bo->Do([&] {
        // As a crash would: the connection ends, nothing is said.
        bo->session.NetStopThread();
        platform::closesocket(bo->session.linkSocket);
        bo->session.linkSocket = 0;
    });
    ASSERT_TRUE(
        RunUntil({host.get(), cy.get()}, [&] { return Look(*cy).peers == 2 && !Look(*host).chat.empty(); }));
    for (Station* s : {host.get(), cy.get()}) {
        const View v = Look(*s);
        EXPECT_EQ(v.peers, 2);
        EXPECT_EQ(std::vector<uint32_t>(v.slotIds.begin(), v.slotIds.begin() + 3),
                  (std::vector<uint32_t>{1, 3, 0}));
    }
    const std::string line = std::string(nettext::kPublic) + "< Bo" + nettext::kLeft;
    EXPECT_EQ(Look(*host).chat, (std::vector<std::pair<std::string, int>>{{line, 3}}));
}

// Waiting for both clients to start monitoring ensures the host watch is running before the host
// goes.
TEST_F(Room, LosingTheHostHandsOverToTheSmallestIdAndTheStreamGoesOn) {
    // The stations time their first 200 frames and the host starts monitoring.
    ASSERT_TRUE(RunUntil(All(), [&] { return Look(*bo).monitoring && Look(*cy).monitoring; }));
    host->Do([&] { host->session.CloseTcpSession(); });
    const std::vector<Station*> rest{bo.get(), cy.get()};
    // Bo has the smallest id left (2), so it becomes host. Cy (3) stays a client.
    ASSERT_TRUE(RunUntil(rest, [&] { return Look(*bo).host; }));
    // Cy re-attaches to Bo; the stream continues with fresh numbering.
    const auto order = OrderPayload(3, 1, 1);
    // Cy's order must go through Bo and be applied on both stations, which shows Cy re-attached.
    Enter(*cy, kOrder, order);
    ASSERT_TRUE(
        RunUntil(rest, [&] { return Look(*cy).applied.size() == 1 && Look(*bo).applied.size() == 1; }));
    EXPECT_EQ(Look(*cy).applied[0], Applied(kOrder, order));
    for (Station* s : rest) {
        const View v = Look(*s);
        EXPECT_EQ(v.peers, 2);
        EXPECT_EQ(std::vector<uint32_t>(v.slotIds.begin(), v.slotIds.begin() + 3),
                  (std::vector<uint32_t>{2, 3, 0}));
    }
    const View c = Look(*cy);
    EXPECT_FALSE(c.host);
    const std::string unreachable = std::string(nettext::kPublic) + nettext::kHostUnreachable;
    const std::string handedOver =
        std::string(nettext::kPublic) + nettext::kHostGone + "Bo" + nettext::kBecameHost;
    // Whether the unreachable line shows depends on where in its 101-frame cycle the host went.
    EXPECT_LE(std::count(c.chat.begin(), c.chat.end(), std::make_pair(unreachable, 3)), 1);
    EXPECT_EQ(std::count(c.chat.begin(), c.chat.end(), std::make_pair(handedOver, 3)), 1);
    // The new host's day reaches the remaining client.
    bo->Do([&] { bo->session.NetCmdAdvanceDay(); });
    EXPECT_TRUE(RunUntil(rest, [&] { return Look(*cy).days == 1; }));
}

// A host leaving the running battle says so before its connection closes: both clients elect its
// successor at their next frame, not after the watch's silent frames. A busy client's window may
// take the close before its receive thread has read the goodbye: the case where it does holds the
// receive threads back until the close message has been handled.
class HostLeavesBattle : public Room, public ::testing::WithParamInterface<bool> {};

// Names the two instances after the parameter value.
INSTANTIATE_TEST_SUITE_P(Room, HostLeavesBattle, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "CloseHandledFirst" : "AsItComes"; });

TEST_P(HostLeavesBattle, TheClientsElectItsSuccessorAtOnce) {
    const bool closeFirst = GetParam();
    for (Station* s : All())
        s->Do([s] { s->session.battleRunning = 1; });
    ASSERT_TRUE(RunUntil(All(), [&] { return Look(*bo).monitoring && Look(*cy).monitoring; }));
    const std::vector<Station*> rest{bo.get(), cy.get()};
    // The link sockets are captured before the host goes, so a posted close message can be matched
    // to the link it is about, by its wParam.
    std::vector<platform::SOCKET> links;
    for (Station* s : rest)
        links.push_back(s->Do([s] { return s->session.linkSocket; }));
    if (closeFirst) {
        for (Station* s : rest) {
            // Each client is paused and its receive thread stopped, so the host's goodbye stays
            // unread until the close message has been seen.
            s->Pause(true);
            s->Do([s] { s->session.NetStopThread(); });
        }
    }
    host->Do([&] { host->session.CloseTcpSession(); });
    if (closeFirst) {
        for (size_t i = 0; i < rest.size(); ++i) {
            Station* s = rest[i];
            bool posted = false;
            for (int waited = 0; !posted && waited < 3000; ++waited) {
                platform::MSG msg;
                // PM_NOREMOVE leaves message 201 queued for the station's own loop, which must
                // still handle it. The wait polls in 1 ms steps, about 3000 times at most.
                posted = platform::PeekMessage(&msg, s->side.window, 201, 201, platform::PM_NOREMOVE) &&
                         static_cast<platform::SOCKET>(msg.wParam) == links[i];
                if (!posted) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(posted) << "the close message came";
            // The station's loop handles its messages before a task, then its receive thread reads.
            s->Do([s] { s->session.NetStartThread(); });
            s->Pause(false);
        }
    }
    // No frame runs until each receive thread has read its link to the end.
    for (Station* s : rest) {
        bool ended = false;
        for (int waited = 0; !ended && waited < 3000; ++waited) {
            ended = s->Do([s] { return s->session.linkBroken.load(); });
            if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ASSERT_TRUE(ended);
        EXPECT_EQ(s->Do([s] { return s->session.hostLeft.load(); }), 1) << "the goodbye was read";
    }
    ASSERT_TRUE(RunUntil(
        rest, [&] { return Look(*bo).host && !cy->Do([&] { return cy->side.hostWatch.empty(); }); }));
    const std::string left = std::string(nettext::kPublic) + "< Ann" + nettext::kLeft;
    const std::string handedOver =
        std::string(nettext::kPublic) + nettext::kHostGone + "Bo" + nettext::kBecameHost;
    for (Station* s : rest) {
        const auto watch = s->Do([s] { return s->side.hostWatch; });
        // The watch holds one handover, to Bo. Its count below 90 shows the clients elected at
        // once instead of waiting out the watch's silent frames.
        ASSERT_EQ(watch.size(), 1u);
        EXPECT_EQ(watch[0].first, "Bo");
        // Before the watch could even find the host unreachable.
        EXPECT_LT(watch[0].second, 90);
        const View v = Look(*s);
        EXPECT_EQ(std::count(v.chat.begin(), v.chat.end(), std::make_pair(left, 3)), 1);
        EXPECT_EQ(std::count(v.chat.begin(), v.chat.end(), std::make_pair(handedOver, 3)), 1);
        EXPECT_EQ(std::vector<uint32_t>(v.slotIds.begin(), v.slotIds.begin() + 3),
                  (std::vector<uint32_t>{2, 3, 0}));
    }
    // Cy has id 3, above Bo's 2, so it stays a client.
    EXPECT_FALSE(Look(*cy).host);
}

TEST_F(Room, AnIdleSessionSleeps) {
    for (Station* s : All())
        s->Pause(true);
    // Adds the CPU time used by each station's session thread, in milliseconds: seconds times 1000
    // plus nanoseconds divided by 1e6.
    auto cpu = [&] {
        double total = 0;
        for (Station* s : All()) {
            clockid_t id;
            pthread_getcpuclockid(s->session.thread.native_handle(), &id);
            timespec t{};
            clock_gettime(id, &t);
            total += t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
        }
        return total;
    };
    const double before = cpu();
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double used = cpu() - before;
    // The stations are resumed before the assertion, so a failure does not leave them paused when
    // TearDown runs.
    for (Station* s : All())
        s->Pause(false);
    // Three threads over 500 ms make the 1500 ms in the message. All three together may use less
    // than 25 ms of CPU.
    EXPECT_LT(used, 25.0) << "the receive threads spent " << used << " ms of 1500";
}

// Malformed payloads and codes a client may not send, each followed by a valid marker command: when
// the marker has arrived everywhere, the bad one had its turn and changed nothing.
TEST_F(Room, MalformedCommandsChangeNothingAndAreNotRelayed) {
    // Di joins as a fourth station first, so its frames come from a known, joined connection. Bo's
    // snapshot is the baseline every station must keep.
    FakePeer fake;
    ASSERT_TRUE(fake.Connect("127.0.0.4", "127.0.0.1", port));
    fake.WriteFrame(1, 1, 0, JoinPayload("Di"));
    ASSERT_TRUE(RunUntil(All(), [&] {
        for (Station* s : All())
            if (Look(*s).peers != 4 || Look(*s).slotIds[3] != 4) return false;
        return true;
    }));
    const View baseline = Look(*bo);
    std::vector<uint8_t> foreignSlot(148, 0), badIndex(148, 0);
    // Byte 0 is the slot's id, set to 1 (the host's). Byte 4 starts the name, as Look reads it.
    foreignSlot[0] = 1; // the host's slot
    foreignSlot[4] = 'X';
    // The record names Di's own id 4 but puts 20 at byte 132, one past the 20 slots.
    badIndex[0] = 4;
    badIndex[132] = 20;
    struct Case {
        const char* name;
        uint8_t channel, type;
        std::vector<uint8_t> payload;
    };
    const Case cases[] = {
        {"order one byte short", 2, kOrder, std::vector<uint8_t>(11, 1)},
        {"order one byte long", 2, kOrder, std::vector<uint8_t>(13, 1)},
        {"day from a client", 2, 80, {}},
        {"host-only code from a client", 2, kHostOnly, U32(7)},
        {"heartbeat from a client", 2, 64, {}},
        {"time report of 0 ms", 2, 65, TwoWords(1, 0)},
        {"code 0", 2, 0, {}},
        {"code 81", 2, 81, {}},
        {"code nobody handles", 2, 40, U32(1)},
        {"slot of another player", 1, 4, foreignSlot},
        {"slot index 20", 1, 4, badIndex},
        {"slot one byte short", 1, 4, std::vector<uint8_t>(147, 0)},
        {"peer record to the host", 1, 5, std::vector<uint8_t>(340, 1)},
        {"join reply to the host", 1, 2, TwoWords(1, 0)},
        {"resend of a number never sent", 1, 12, U32(77)},
        {"acknowledgement of a number never sent", 1, 8, U32(99)},
        {"re-attach as another player", 1, 10, U32(2)},
        {"unknown channel", 0x21, 1, OrderPayload(1, 2, 3)},
        {"room message nobody handles", 0x20, 17, std::vector<uint8_t>(148, 0)},
    };
    // Only channel 2 frames carry a sequence number. A rejected channel 2 frame still uses one, so
    // the marker after it carries the next number in line.
    uint32_t sequence = 1;
    std::vector<std::vector<uint8_t>> markers;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.WriteFrame(c.channel, c.type, c.channel == 2 ? sequence++ : 0, c.payload);
        // The marker is an order from Di, numbered by its position, so each marker's entry is
        // distinct.
        const auto marker = OrderPayload(4, static_cast<uint32_t>(markers.size()), 0);
        fake.WriteFrame(2, kOrder, sequence++, marker);
        markers.push_back(Applied(kOrder, marker));
        ASSERT_TRUE(RunUntil(All(), [&] { return AllApplied(markers.size()); }));
        for (Station* s : All()) {
            const View v = Look(*s);
            // Exactly the markers, in order, on every station: no bad frame was applied here or
            // relayed to the clients.
            EXPECT_EQ(v.applied, markers);
            EXPECT_EQ(v.peers, 4);
            EXPECT_EQ(v.slotIds, baseline.slotIds);
            EXPECT_EQ(v.slotNames, baseline.slotNames);
            EXPECT_EQ(v.days, 0);
            EXPECT_TRUE(v.host == (s == host.get()));
        }
    }
}

// Broken streams close only their own connection; a stalled half header holds nobody up.
TEST_F(Room, BrokenStreamsCloseOnlyTheirConnection) {
    // The stalled connection sends 10 bytes of a frame header and nothing more. Every later case
    // must still go through while it waits.
    FakePeer stalled;
    ASSERT_TRUE(stalled.Connect("127.0.0.5", "127.0.0.1", port));
    stalled.Write(std::vector<uint8_t>{0xCC, 0, 0, 0, 40, 0, 0, 0, 1, 0});
    const std::vector<uint8_t> valid = Frame(1, 8, 0, U32(0));
    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Each copy changes one field of a valid frame. The length is a little-endian word in bytes 4
    // to 7.
    std::vector<uint8_t> badMagic = valid;
    badMagic[0] = 0xCD;
    std::vector<uint8_t> shortLength = valid, hugeLength = valid, negative = valid;
    shortLength[4] = 15;
    hugeLength[4] = 0x11;
    hugeLength[5] = 0x40; // 16401
    // 0xFF in the top byte sets the length's sign bit.
    negative[7] = 0xFF;
    const Case cases[] = {{"bad magic", badMagic},
                          {"length 15", shortLength},
                          {"length 16401", hugeLength},
                          {"negative length", negative}};
    size_t expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case uses a fresh connection and sends the valid frame right after the broken
        // bytes. The host must close the connection anyway.
        FakePeer fake;
        ASSERT_TRUE(fake.Connect("127.0.0.4", "127.0.0.1", port));
        fake.Write(c.bytes);
        fake.Write(valid);
        bool closed = false;
        // `closed` is latched so that, once the close has been seen, later polls do not read the
        // socket again.
        ASSERT_TRUE(RunUntil(All(), [&] { return closed || (closed = fake.SeesClose(5)); }));
        // The room still works.
        const auto order = OrderPayload(2, static_cast<uint32_t>(expected), 0);
        Enter(*bo, kOrder, order);
        ++expected;
        ASSERT_TRUE(RunUntil(All(), [&] { return AllApplied(expected); }));
        // The three real stations remain, since no broken connection ever counted as a peer.
        EXPECT_EQ(Look(*host).peers, 3);
    }
    // A join written one byte per frame is still understood.
    FakePeer slow;
    ASSERT_TRUE(slow.Connect("127.0.0.6", "127.0.0.1", port));
    // The frame is written one byte at a time, 1 ms apart, so the host must put it together across
    // many reads.
    for (uint8_t byte : Frame(1, 1, 0, JoinPayload("Ed"))) {
        slow.Write({byte});
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::vector<uint8_t> reply;
    ASSERT_TRUE(slow.ReadFrame(reply, 3000));
    NetPacketView view;
    ASSERT_TRUE(ParseNetPacket(reply.data(), reply.size(), view));
    EXPECT_EQ(view.type, 2);
    EXPECT_EQ(view.payload[0], 4); // the next join number
    EXPECT_EQ(view.payload[4], 3); // the next slot
}
