/*
 * Two relay-joined stations each build the same small battle, hand the game's own troop-command
 * receivers to it, and then give orders from the client or the host. Each check waits through
 * RunUntil until the troop snapshots on both stations agree. StationBattle owns one station's
 * world and its globals, so every read or order goes through In with that station's globals
 * swapped in under GlobalsLock. Snapshot flattens a troop into seventeen ints, and the tests index
 * that list: 2 and 3 are the goal cell, 4 the target troop's id, 13 the target city's id. Setup
 * runs in order: worlds, then ReceiveInto, then Join.
 */
#include "RelayPair.h"
#include "troops/TroopFixture.h"

#include "Program/GameParameters.h"
#include "net/LevelUpCommand.h"
#include "net/TroopCommandCodec.h"
#include "net/TroopValueCommand.h"
#include "net/room/GameCommandTable.h"
#include "platform/Sockets.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

using namespace nettest;
using trooptest::Battle;

namespace {

// One station's battle: two kingdoms at war, a troop each; the same on both stations.
struct StationBattle {
    // Released last in the destructor, after this station's globals are back in place.
    std::unique_ptr<Battle> battle;
    Globals globals;
    Kingdom* ownKingdom = nullptr;
    Troop* own = nullptr;
    Troop* foe = nullptr;
    City* city = nullptr;

    // Built under GlobalsLock because Battle setup writes the shared globals. Both stations add
    // kingdoms, troops and the city in the same order, and the tests compare ids such as the foe's
    // UnitId across stations.
    StationBattle(NetSession& session, bool host) {
        std::lock_guard guard(GlobalsLock());
        battle = std::make_unique<Battle>();
        battle->Type(1, {{SoldierColumn::kSpeed, 100}});
        Kingdom* a = battle->AddKingdom(1, true);
        Kingdom* e = battle->AddKingdom(2);
        Battle::War(a, e);
        ownKingdom = a;
        own = battle->AddTroop(a, 5, 5);
        foe = battle->AddTroop(e, 20, 20);
        city = battle->AddCity(e, 30, 30);
        // Taken only after the world is built, so the captured globals hold this battle.
        globals = TakeStationGlobals(session, host);
    }
    // Puts this station's globals back before the battle is reset, so its teardown runs against
    // its own world, then installs empty globals.
    ~StationBattle() {
        std::lock_guard guard(GlobalsLock());
        Use(globals);
        TheNetSession = nullptr;
        battle.reset();
        Use({});
    }
};

// The station's troop commands run the game's own receive side inside its battle.
void ReceiveInto(Station& station, StationBattle& world) {
    // The relay fixture registered codes 1 and 3 for its own test command. This call puts the
    // troop commands there instead.
    RegisterTroopCommands(station.session.commands); // over the relay test's own code 1 and 3
    // Every troop command code, plus the strength and level-up codes, is received under this
    // world's globals. Any other code keeps its earlier handling.
    std::vector<uint8_t> codes;
    for (uint8_t code = kFirstTroopCommand; code <= kLastTroopCommand; ++code)
        codes.push_back(code);
    codes.push_back(kTroopValueCommand);
    codes.push_back(kLevelUpCommand);
    ReceiveUnder(station, world.globals, codes);
}

// Seventeen ints in a fixed order. Missing targets read as 0, so 0 at index 4 or 13 means no
// target.
std::vector<int> Snapshot(const Troop& t) {
    return {t.state,
            t.actionCode,
            t.goalX,
            t.goalY,
            t.targetTroop ? int(t.targetTroop->UnitId()) : 0,
            t.worldX,
            t.worldY,
            t.cellX,
            t.cellY,
            t.order->orderState,
            t.skill,
            t.attackSubKind,
            int(t.targetWord),
            t.targetCity ? t.targetCity->id : 0,
            int(t.order->secondX),
            int(t.order->secondY),
            t.order->wanderDirection};
}

// Reads with the station's globals in place. The flag picks the foe instead of the station's own
// troop.
std::vector<int> Look(Station& s, StationBattle& w, bool foe = false) {
    return In(s, w.globals, [&] { return Snapshot(foe ? *w.foe : *w.own); });
}

// Own troop's seventeen values followed by the foe's, thirty-four in all.
std::vector<int> Both(Station& s, StationBattle& w) {
    std::vector<int> a = Look(s, w);
    const std::vector<int> b = Look(s, w, true);
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(TroopOrderRelay, AClientsOrderIsAppliedByTheHostAndArrivesBackAlike) {
    RelayPair pair;
    auto& host = pair.host;
    auto& client = pair.client;
    {
        // Every session takes the troop orders in with their sizes and senders; the relay test's own
        // codes 1 and 3 stand over two of them here.
        for (uint8_t code = kFirstTroopCommand; code <= kLastTroopCommand; ++code) {
            // These two codes hold the relay test's commands, so their rules are not the troop
            // ones.
            if (code == kOrder || code == kHostOnly) continue;
            const GameCommandRule* rule = host->session.commands.Find(code);
            ASSERT_NE(rule, nullptr) << int(code);
            // Equal minimum and maximum sizes make each troop command fixed-size.
            EXPECT_EQ(rule->minSize, TroopCommandSize(code));
            EXPECT_EQ(rule->maxSize, TroopCommandSize(code));
            EXPECT_EQ(rule->clientMaySend, ClientMaySendTroopCommand(code)) << int(code);
        }
        StationBattle hostWorld(host->session, true);
        StationBattle clientWorld(client->session, false);
        ReceiveInto(*host, hostWorld);
        ReceiveInto(*client, clientWorld);
        // The receivers are registered before the stations join.
        ASSERT_TRUE(pair.Join());

        const std::vector<int> before = Look(*client, clientWorld);
        ASSERT_EQ(before, Look(*host, hostWorld));

        // The client only asks: its troop stays as it was until the host's copy comes back.
        std::vector<int> justAsked;
        // The snapshot is taken in the same call that sent the request, before any frame can
        // answer it.
        In(*client, clientWorld.globals, [&] {
            NetCmd02(clientWorld.own, 12, 14);
            justAsked = Snapshot(*clientWorld.own);
        });
        EXPECT_EQ(justAsked, before);

        // Both stations must change. The host applies the order, and the client changes only once
        // the host's copy arrives.
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return Look(*host, hostWorld) != before && Look(*client, clientWorld) != before;
        }));
        const std::vector<int> moved = Look(*host, hostWorld);
        // Goal cell (12, 14), as asked.
        EXPECT_EQ(moved[2], 12); // the goal cell
        EXPECT_EQ(moved[3], 14);
        EXPECT_EQ(Look(*client, clientWorld), moved);

        // A target order names the other kingdom's troop by its id on both stations.
        In(*client, clientWorld.globals,
           [&] { EXPECT_TRUE(NetCmdTargetTroop(clientWorld.own, clientWorld.foe)); });
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return Look(*host, hostWorld)[4] != 0 && Look(*client, clientWorld)[4] != 0;
        }));
        EXPECT_EQ(Look(*host, hostWorld)[4], int(hostWorld.foe->UnitId()));
        EXPECT_EQ(Look(*client, clientWorld), Look(*host, hostWorld));
        EXPECT_EQ(Look(*client, clientWorld, true), Look(*host, hostWorld, true));

        // A move the client asks for: both stations walk the troop there frame by frame and stand
        // alike at the end.
        In(*client, clientWorld.globals, [&] { NetCmd02(clientWorld.own, 9, 8); });
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return Look(*host, hostWorld)[2] == 9 && Look(*client, clientWorld)[2] == 9;
        }));
        // Runs 200 map updates with the controller marked running and records the troop after each
        // one. The flag goes back to 0 so later relay frames do not advance the battle.
        auto walk = [](Station& s, StationBattle& w) {
            return In(s, w.globals, [&] {
                TheGameController->running = 1;
                std::vector<std::vector<int>> frames;
                for (int f = 0; f < 200; ++f) {
                    TheBattleMap->Update();
                    frames.push_back(Snapshot(*w.own));
                }
                TheGameController->running = 0;
                return frames;
            });
        };
        const auto hostWalk = walk(*host, hostWorld);
        const auto clientWalk = walk(*client, clientWorld);
        EXPECT_EQ(clientWalk, hostWalk);
        // State 10 is standing. Indices 7 and 8 are the cell (9, 8), and worldX at index 5 changed
        // during the walk.
        EXPECT_EQ(hostWalk.back()[0], 10); // standing
        EXPECT_EQ(hostWalk.back()[7], 9);  // on the cell it was sent to
        EXPECT_EQ(hostWalk.back()[8], 8);
        EXPECT_NE(hostWalk.front()[5], hostWalk.back()[5]);

        // The rest of the client's orders (1, 6, 7, 8, 9, 11) and the host's own (3, 10, 12, 13,
        // 14), each waited for until both stations agree.
        auto agree = [&](const std::vector<int>& before) {
            // Done when the host's pair of troops has changed and the client's pair matches it
            // exactly.
            return RunUntil({host.get(), client.get()}, [&] {
                const std::vector<int> h = Both(*host, hostWorld);
                return h != before && Both(*client, clientWorld) == h;
            });
        };
        const std::vector<std::function<void()>> clientOrders = {
            [&] { NetCmdFollowTarget(clientWorld.own, clientWorld.city, 0); },
            [&] { NetCmdHalt(clientWorld.own); },
            [&] { NetCmdMoveTo(clientWorld.own, 11, 12, -1, -1); },
            [&] { NetCmd08(clientWorld.own, 13, 9); },
            [&] { NetCmd09(clientWorld.own, clientWorld.city, -1); },
            [&] { NetCmdEngage(clientWorld.own, clientWorld.foe, 7, 7, 103); },
        };
        for (size_t i = 0; i < clientOrders.size(); ++i) {
            // The baseline is taken from the host, which applies every order first.
            const std::vector<int> before = Both(*host, hostWorld);
            In(*client, clientWorld.globals, clientOrders[i]);
            EXPECT_TRUE(agree(before)) << "client order " << i;
        }
        const std::vector<std::function<void()>> hostOrders = {
            [&] {
                // Retries the random roam, at most 300 times, until the troop's action code is 3.
                for (int i = 0; i < 300 && hostWorld.own->actionCode != 3; ++i)
                    RandomRoam(hostWorld.own, 2, 6);
            },
            [&] { NetCmd10(hostWorld.foe, hostWorld.city, 21, 21, 4); },
            [&] { NetCmd12(hostWorld.own, hostWorld.foe, 6, 6, 2, 1); },
            [&] { RandomWanderA(hostWorld.foe, 0); },
            [&] { RandomWanderB(hostWorld.own, 0); },
        };
        for (size_t i = 0; i < hostOrders.size(); ++i) {
            const std::vector<int> before = Both(*host, hostWorld);
            In(*host, hostWorld.globals, hostOrders[i]);
            EXPECT_TRUE(agree(before)) << "host order " << i;
        }

        // The host's strength change (21) is applied there and arrives clamped the same way.
        for (StationBattle* w : {&hostWorld, &clientWorld})
            for (Troop* t : {w->own, w->foe}) {
                // Same hit points on all four troops of both stations. Adding 25 to 70 gives 95,
                // which is clamped to the maximum of 80.
                t->officer->Set(OfficerLayout::kMaxHp, 80);
                t->officer->Set(OfficerLayout::kHp, 70);
            }
        In(*host, hostWorld.globals, [&] { NetCmdAddTroopValue(hostWorld.foe, 25, 1); });
        auto strength = [](Station& s, StationBattle& w) {
            return s.Do([&] {
                std::lock_guard guard(GlobalsLock());
                return w.foe->officer->Get(OfficerLayout::kHp);
            });
        };
        // The host applies the change at once, without waiting for a frame.
        EXPECT_EQ(strength(*host, hostWorld), 80);
        EXPECT_TRUE(
            RunUntil({host.get(), client.get()}, [&] { return strength(*client, clientWorld) == 80; }));

        // A level-up the host decides arrives with its seeds: both records grow alike.
        for (int r = 0; r < 5; ++r)
            for (int k = 0; k < 100; ++k)
                GameParams().growthPickList[r][k] = uint16_t((k + r) % 5);
        // Class and loyalty are set alike on both foes, so any difference after the level-up comes
        // from what the relay carried.
        for (StationBattle* w : {&hostWorld, &clientWorld}) {
            w->foe->officer->Set(OfficerLayout::kClass, 2);
            w->foe->officer->Set(OfficerLayout::kLoyalty, 40);
        }
        // Only the host levels up. The client's record must grow from the relayed seeds alone.
        In(*host, hostWorld.globals, [&] { hostWorld.foe->officer->LevelUpNetworked(2, 0, 0, 0); });
        auto record = [](Station& s, StationBattle& w) {
            return s.Do([&] {
                std::lock_guard guard(GlobalsLock());
                const uint8_t* b = w.foe->officer->block;
                return std::vector<uint8_t>(b, b + OfficerLayout::kSize);
            });
        };
        const std::vector<uint8_t> raised = record(*host, hostWorld);
        // Loyalty rose from 40 to 43 under the pick list filled above.
        EXPECT_EQ(hostWorld.foe->officer->Get(OfficerLayout::kLoyalty), 43);
        // The client's officer block must match the host's byte for byte.
        EXPECT_TRUE(
            RunUntil({host.get(), client.get()}, [&] { return record(*client, clientWorld) == raised; }));
        // Restores default parameters so the filled pick list does not leak into other tests.
        GameParams() = GameParameters();

        pair.CloseSessions();
    }
}

// The host sends a leader against a city: its band, a follower in its list and its escort, takes
// the order on both stations.
TEST(TroopOrderRelay, ALeadersCityOrderReachesItsBandOnBothStations) {
    RelayPair pair;
    auto& host = pair.host;
    auto& client = pair.client;
    {
        StationBattle hostWorld(host->session, true);
        StationBattle clientWorld(client->session, false);
        // One station's extra troops for the leader's band.
        struct Band {
            Troop* follower = nullptr;
            Troop* escort = nullptr;
        };
        Band bands[2];
        // Each station builds its band inside its own globals. The follower is linked by hand
        // through the leader's list and back-pointer, and the escort through AttachFollower.
        for (int n = 0; n < 2; ++n) {
            StationBattle& w = n == 0 ? hostWorld : clientWorld;
            In(n == 0 ? *host : *client, w.globals, [&] {
                Troop* leader = w.own;
                Band& b = bands[n];
                b.follower = w.battle->AddTroop(w.ownKingdom, 6, 5);
                b.escort = w.battle->AddTroop(w.ownKingdom, 4, 5);
                // The list is created only if the leader has none yet.
                if (!leader->followers) leader->followers = new LinkList;
                leader->followers->Add(reinterpret_cast<uintptr_t>(b.follower));
                b.follower->leader = leader;
                leader->AttachFollower(b.escort);
                return 0;
            });
        }
        ReceiveInto(*host, hostWorld);
        ReceiveInto(*client, clientWorld);
        ASSERT_TRUE(pair.Join());

        // Only the host gives the order, naming the city at (29, 29).
        In(*host, hostWorld.globals, [&] { NetCmd10(hostWorld.own, hostWorld.city, 29, 29, 4); });
        auto band = [&](int n) {
            StationBattle& w = n == 0 ? hostWorld : clientWorld;
            return In(n == 0 ? *host : *client, w.globals, [&] {
                std::vector<int> v = Snapshot(*bands[n].follower);
                const std::vector<int> e = Snapshot(*bands[n].escort);
                v.insert(v.end(), e.begin(), e.end());
                return v;
            });
        };
        // Follower values come first, then escort values. Index 13 is the follower's target city
        // and 30 (17 + 13) the escort's. The client's band must equal the host's.
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            const std::vector<int> h = band(0);
            return h[13] != 0 && h[30] != 0 && band(1) == h;
        }));
        for (int n = 0; n < 2; ++n) {
            SCOPED_TRACE(n == 0 ? "host" : "client");
            const std::vector<int> v = band(n);
            // Each station is checked against its own city's id.
            const int cityId = n == 0 ? hostWorld.city->id : clientWorld.city->id;
            EXPECT_EQ(v[13], cityId); // the follower's target city
            EXPECT_EQ(v[30], cityId); // the escort's
        }
        pair.CloseSessions();
    }
}

} // namespace
