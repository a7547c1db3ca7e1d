// Three stations on loopback play room after room: each room is opened, joined by the other two,
// started and played for a while, and left at the battle's end in another order. Every start must
// find one player table on all three and nobody handed over: what the last room said as it closed
// (the host's goodbye read while a guest still sat on the battle's record) is no word of the next.
#include "NetStation.h"

#include "tests/support/seams/SocketSeams.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using namespace nettest;

namespace {

constexpr int kStations = 3;
const char* const kAddresses[kStations] = {"127.0.0.1", "127.0.0.2", "127.0.0.3"};
const char* const kNames[kStations] = {"HOSTPC", "GUESTPC", "GUESTB"};

// One station's table as its battle starts, read on its own thread under the mutex.
struct Table {
    uint32_t ownId = 0;
    int8_t ownSlot = -1;
    bool host = false;
    bool monitoring = false;
    int peers = 0;
    std::vector<uint32_t> ids;
    std::vector<std::string> names;
    size_t handOvers = 0;
};

Table Read(Station& s) {
    return s.Do([&s] {
        NetSession::Lock lock(s.session);
        Table t;
        t.ownId = s.session.ownId;
        t.ownSlot = s.side.ownSlot;
        t.host = s.session.hostFlag != 0;
        t.monitoring = s.session.monitoring != 0;
        t.peers = s.session.NetPeerCount();
        for (int i = 0; i < 4; ++i) {
            t.ids.push_back(playerslot::Id(s.side.slots[i]));
            t.names.emplace_back(reinterpret_cast<const char*>(s.side.slots[i] + 4));
        }
        t.handOvers = s.side.hostWatch.size();
        return t;
    });
}

// A room: who hosts it, and the order in which the stations leave it once its battle is over. A
// station that leaves after the host has read the host's goodbye first.
struct RoomRound {
    int host;
    std::array<int, kStations> leaves;
};

class ThreeStationStarts : public ::testing::Test {
protected:
    void SetUp() override {
        platform::SetLoopbackOnly(true);
        platform::SetConnectLimit(3000);
        port = FreePort();
        for (int i = 0; i < kStations; ++i)
            stations[i] = std::make_unique<Station>(kAddresses[i], kAddresses[0], port);
    }
    void TearDown() override {
        for (auto& s : stations)
            s.reset();
        platform::SetLoopbackOnly(false);
    }
    std::vector<Station*> All() {
        std::vector<Station*> all;
        for (auto& s : stations)
            all.push_back(s.get());
        return all;
    }
    // The host opens the room, the others join it in turn.
    void Open(int host) {
        for (int i = 0; i < kStations; ++i) {
            Station* s = stations[i].get();
            s->Do([s, host] {
                s->session.config.hostAddress = kAddresses[host];
                s->side.inBattle = false;
                s->side.hostWatch.clear();
            });
        }
        ASSERT_TRUE(
            stations[host]->Do([&] { return stations[host]->session.NetSessionStart(true, kNames[host]); }));
        for (int n = 1; n < kStations; ++n) {
            Station* s = stations[(host + n) % kStations].get();
            const char* name = kNames[(host + n) % kStations];
            ASSERT_TRUE(s->Do([s, name] { return s->session.NetSessionStart(false, name); })) << name;
        }
        ASSERT_TRUE(InTheRoomUntil([&] {
            for (Station* s : All()) {
                const Table t = Read(*s);
                if (t.peers != kStations || t.ids[kStations - 1] == 0) return false;
            }
            return true;
        }));
    }
    // Frames of the room, not of a battle: the queues go out, no battle hook runs.
    bool InTheRoomUntil(const std::function<bool()>& done) {
        for (int n = 0; n < 5000; ++n) {
            if (done()) return true;
            for (Station* s : All())
                s->Do([s] { s->session.NetHostTick(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return done();
    }
    // The room's battle starts on every station and runs until the host watches the others.
    void Start() {
        for (Station* s : All())
            s->Do([s] {
                s->session.battleRunning = 1;
                s->side.inBattle = true;
            });
        RunUntil(All(), [&] {
            for (Station* s : All())
                if (!Read(*s).monitoring) return false;
            return true;
        });
    }
    // The battle is over: each station on its record, then out of the room in the given order.
    void Leave(const RoomRound& round) {
        for (Station* s : All())
            s->Do([s] { s->side.inBattle = false; });
        bool hostGone = false;
        for (int who : round.leaves) {
            Station* s = stations[who].get();
            if (hostGone) {
                // Not out before the host's last words and the end of its stream have been read.
                bool ended = false;
                for (int waited = 0; !ended && waited < 3000; ++waited) {
                    ended = s->Do([s] { return s->session.linkBroken.load(); });
                    if (!ended) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                }
                ASSERT_TRUE(ended) << kNames[who] << " saw the host's connection end";
            }
            s->Do([s] { s->session.CloseTcpSession(); });
            hostGone |= who == round.host;
        }
    }

    uint16_t port = 0;
    std::unique_ptr<Station> stations[kStations];
};

} // namespace

TEST_F(ThreeStationStarts, EveryStartFindsOneTableWhateverOrderTheLastRoomWasLeftIn) {
    // Host first (its guests still on the record), guests first, the host between them; and
    // stations that hosted one room joining the next.
    const RoomRound rounds[] = {
        {0, {0, 1, 2}}, {0, {1, 2, 0}}, {1, {1, 0, 2}}, {0, {2, 0, 1}},
        {2, {2, 1, 0}}, {0, {0, 2, 1}}, {1, {0, 1, 2}}, {0, {1, 0, 2}},
    };
    int started = 0;
    for (const RoomRound& round : rounds) {
        SCOPED_TRACE("room " + std::to_string(started + 1) + " hosted by " + kNames[round.host]);
        Open(round.host);
        if (HasFatalFailure()) return;
        Start();
        ++started;
        const Table host = Read(*stations[round.host]);
        EXPECT_EQ(host.ids, (std::vector<uint32_t>{1, 2, 3, 0}));
        for (int i = 0; i < kStations; ++i) {
            const Table t = Read(*stations[i]);
            EXPECT_EQ(t.ids, host.ids) << kNames[i] << "'s table";
            EXPECT_EQ(t.names, host.names) << kNames[i] << "'s table";
            EXPECT_EQ(t.peers, kStations) << kNames[i];
            EXPECT_EQ(t.host, i == round.host) << kNames[i];
            EXPECT_EQ(t.handOvers, 0u) << kNames[i] << " handed the room over";
            ASSERT_GE(t.ownSlot, 0);
            EXPECT_EQ(t.ids[size_t(t.ownSlot)], t.ownId) << kNames[i] << "'s own place";
        }
        Leave(round);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(started, 8);
}
