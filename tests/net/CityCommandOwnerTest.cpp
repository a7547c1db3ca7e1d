// A client's city commands reach the host over the loopback relay: those for its own kingdom's
// cities are applied on both stations, those for another kingdom's cities are dropped by the host and
// change nothing anywhere.
#include "NetStation.h"
#include "StationGlobals.h"
#include "records/CityUnitsFixture.h"

#include "engine/ByteReader.h"
#include "net/CityValueCommand.h"
#include "net/CommandLookups.h"
#include "net/StateCommands.h"
#include "net/SubCommands.h"
#include "net/TroopCommands.h"
#include "net/WireLayout.h"
#include "net/room/GameCommandTable.h"
#include "platform/Sockets.h"
#include "records/OfficerRecord.h"
#include "tests/support/seams/SocketSeams.h"
#include "troops/Troop.h"
#include "world/BattleMap.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

using namespace nettest;

namespace {

std::mutex globalsLock;

// The same two cities on each station: kingdom 1's castle (the client's) and kingdom 2's.
struct Stage {
    std::unique_ptr<cityunits::Stage> stage;
    Globals globals;
    City* own = nullptr;
    City* foreign = nullptr;
    Troop* ownTroop = nullptr;
    Troop* foreignTroop = nullptr;

    Stage(NetSession& session, bool host) {
        std::lock_guard guard(globalsLock);
        stage = std::make_unique<cityunits::Stage>();
        own = stage->City(stage->own, 10, 20, 0);
        foreign = stage->City(stage->foe, 30, 20, 0);
        ownTroop = stage->Field(stage->own, 14, 24);
        foreignTroop = stage->Field(stage->foe, 34, 24);
        globals = TakeStationGlobals(session, host);
    }
    ~Stage() {
        std::lock_guard guard(globalsLock);
        Use(globals);
        TheNetSession = nullptr;
        stage.reset();
        Use({});
    }
};

// The game's own receive side for sub-commands and state commands, run with the station's globals.
void ReceiveInto(Station& station, Stage& st) {
    RegisterSubCommands(station.session.commands);
    RegisterStateCommands(station.session.commands);
    RegisterCityCommands(station.session.commands);
    for (uint8_t code : {kSubCommandCode, kCityActionCommand, kCityValueCommand}) {
        GameCommandRule rule = *station.session.commands.Find(code);
        auto inner = rule.handler;
        rule.handler = [inner, &st](GameCommandContext& c) {
            std::lock_guard guard(globalsLock);
            Use(st.globals);
            const CommandOutcome outcome = inner(c);
            Use({});
            return outcome;
        };
        station.session.commands.Register(code, rule);
    }
}

template <class F>
auto In(Station& s, Stage& st, F f) {
    return s.Do([&] {
        std::lock_guard guard(globalsLock);
        Use(st.globals);
        auto result = f();
        Use({});
        return result;
    });
}

TEST(CityCommandOwner, AClientsCommandsForAnotherKingdomsCityAreDroppedItsOwnAreApplied) {
    platform::SetLoopbackOnly(true);
    platform::SetConnectLimit(3000);
    const uint16_t port = FreePort();
    auto host = std::make_unique<Station>("127.0.0.1", "127.0.0.1", port);
    auto client = std::make_unique<Station>("127.0.0.2", "127.0.0.1", port);
    {
        Stage hostStage(host->session, true);
        Stage clientStage(client->session, false);
        ReceiveInto(*host, hostStage);
        ReceiveInto(*client, clientStage);
        // The client plays kingdom 1.
        host->side.peerKingdom = 1;
        ASSERT_TRUE(host->Do([&] { return host->session.NetSessionStart(true, "Ann"); }));
        ASSERT_TRUE(client->Do([&] { return client->session.NetSessionStart(false, "Bo"); }));
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return client->Do([&] { return client->session.NetPeerCount() == 2; });
        }));
        auto dropped = [&] { return host->Do([&] { return host->session.droppedCommands.load(); }); };
        auto send = [&](uint8_t code, const std::vector<uint8_t>& payload) {
            client->Do([&] {
                client->session.SendGameCommand(code, payload.data(), payload.size());
                return 0;
            });
        };
        auto focus = [&](Station& s, Stage& st) {
            return In(s, st, [&] {
                return std::make_pair(st.stage->own->mainCity == st.own, st.stage->foe->mainCity != nullptr);
            });
        };

        // The focus on the other kingdom's city: the host drops it, neither station takes it.
        const uint32_t before = dropped();
        const auto foreignKey =
            uint32_t(In(*host, hostStage, [&] { return CityIndexOf(hostStage.foreign); }));
        const auto ownKey = uint32_t(In(*host, hostStage, [&] { return CityIndexOf(hostStage.own); }));
        send(kSubCommandCode, PackSubCommand(kSubForceFocus, {foreignKey}));
        EXPECT_TRUE(RunUntil({host.get(), client.get()}, [&] { return dropped() == before + 1; }));
        // A wall troop ordered out of the other kingdom's city: dropped too.
        const WireLayout cityAction{4, 2, 2};
        const WirePayload action = cityAction.Pack({foreignKey, 31, 22});
        send(kCityActionCommand,
             std::vector<uint8_t>(action.bytes.begin(), action.bytes.begin() + action.size));
        EXPECT_TRUE(RunUntil({host.get(), client.get()}, [&] { return dropped() == before + 2; }));

        // The focus on its own city is applied on the host and comes back to the client.
        send(kSubCommandCode, PackSubCommand(kSubForceFocus, {ownKey}));
        EXPECT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return focus(*host, hostStage).first && focus(*client, clientStage).first;
        }));
        EXPECT_EQ(dropped(), before + 2);
        for (auto [s, st] : {std::pair{host.get(), &hostStage}, std::pair{client.get(), &clientStage}}) {
            const auto [ownFocus, foreignFocus] = focus(*s, *st);
            EXPECT_TRUE(ownFocus);
            EXPECT_FALSE(foreignFocus) << "the other kingdom's focus moved";
        }

        // Gold paid in the other kingdom's city (a purchase in a city lost meanwhile): dropped, its
        // gold stays; paid in its own city: applied on both stations.
        auto cityValue = [](uint32_t key, int32_t value) {
            ByteWriter out;
            out.u32(key);
            out.u32(uint32_t(value));
            out.u32(kCityGold);
            return out.buffer();
        };
        auto gold = [&](Station& s, Stage& st, City* Stage::*which) {
            return In(s, st, [&] { return (st.*which)->Int(CityLayout::kGold); });
        };
        const int32_t foreignGold = gold(*host, hostStage, &Stage::foreign);
        send(kCityValueCommand, cityValue(foreignKey, foreignGold - 100));
        EXPECT_TRUE(RunUntil({host.get(), client.get()}, [&] { return dropped() == before + 3; }));
        send(kCityValueCommand, cityValue(ownKey, 1234));
        EXPECT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return gold(*host, hostStage, &Stage::own) == 1234 &&
                   gold(*client, clientStage, &Stage::own) == 1234;
        }));
        EXPECT_EQ(dropped(), before + 3);
        EXPECT_EQ(gold(*host, hostStage, &Stage::foreign), foreignGold);
        EXPECT_EQ(gold(*client, clientStage, &Stage::foreign), foreignGold);

        // A troop's own settings: the order mode, the equipment, an item's use and a pick-up of
        // the other kingdom's troop are dropped; the order mode of its own troop is applied.
        struct TroopKeys {
            uint32_t id, side;
        };
        auto keys = [&](Troop* Stage::*which) {
            return In(*host, hostStage, [&] {
                const Troop* t = hostStage.*which;
                return TroopKeys{t->UnitId(), uint32_t(t->owner)};
            });
        };
        const TroopKeys theirs = keys(&Stage::foreignTroop);
        const TroopKeys mine = keys(&Stage::ownTroop);
        const std::vector<std::vector<uint8_t>> foreignTroopCommands = {
            PackSubCommand(kSubOrderMode, {theirs.id, theirs.side, 0, 0, 5, 1, 1, 1}),
            PackSubCommand(kSubSetEquipment, {theirs.id, theirs.side, 0, 0, 7, 0}),
            PackSubCommand(kSubUseItem, {theirs.id, 0, 0}),
            PackSubCommand(kSubPickUp, {theirs.id, 0, 34, 24}),
        };
        uint32_t expected = before + 3;
        for (const auto& payload : foreignTroopCommands) {
            send(kSubCommandCode, payload);
            ++expected;
            EXPECT_TRUE(RunUntil({host.get(), client.get()}, [&] { return dropped() == expected; }))
                << "sub-command " << int(payload[0]);
        }
        auto formation = [&](Station& s, Stage& st, Troop* Stage::*which) {
            return In(s, st, [&] { return (st.*which)->officer->Get(OfficerLayout::kFormation); });
        };
        send(kSubCommandCode, PackSubCommand(kSubOrderMode, {mine.id, mine.side, 0, 0, 5, 1, 1, 1}));
        EXPECT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return formation(*host, hostStage, &Stage::ownTroop) == 5 &&
                   formation(*client, clientStage, &Stage::ownTroop) == 5;
        }));
        EXPECT_EQ(dropped(), expected);
        EXPECT_NE(formation(*host, hostStage, &Stage::foreignTroop), 5);

        client->Do([&] { client->session.CloseTcpSession(); });
        host->Do([&] { host->session.CloseTcpSession(); });
    }
    client.reset();
    host.reset();
    SetGameCommandSender(nullptr);
    platform::SetLoopbackOnly(false);
}

// The game's sender for commands entered on a station: through the station's session.
void SendThroughTheSession(uint8_t code, const uint8_t* payload, size_t length) {
    if (TheNetSession) TheNetSession->SendGameCommand(code, payload, length);
}

// A purchase the client makes in its castle in the instant the host has it lost is dropped by the
// host. Once the client learns of the loss its dropped value is gone with it: when the castle is
// its kingdom's again, its next purchase starts from the gold the host holds on every station.
TEST(CityCommandOwner, AValueTheHostDroppedLeavesNoBaseForTheClientsNextOne) {
    platform::SetLoopbackOnly(true);
    platform::SetConnectLimit(3000);
    const uint16_t port = FreePort();
    auto host = std::make_unique<Station>("127.0.0.1", "127.0.0.1", port);
    auto client = std::make_unique<Station>("127.0.0.2", "127.0.0.1", port);
    {
        Stage hostStage(host->session, true);
        Stage clientStage(client->session, false);
        ReceiveInto(*host, hostStage);
        ReceiveInto(*client, clientStage);
        SetGameCommandSender(&SendThroughTheSession);
        host->side.peerKingdom = 1;
        ASSERT_TRUE(host->Do([&] { return host->session.NetSessionStart(true, "Ann"); }));
        ASSERT_TRUE(client->Do([&] { return client->session.NetSessionStart(false, "Bo"); }));
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return client->Do([&] { return client->session.NetPeerCount() == 2; });
        }));
        auto dropped = [&] { return host->Do([&] { return host->session.droppedCommands.load(); }); };
        auto gold = [&](Station& s, Stage& st) {
            return In(s, st, [&] { return st.own->Int(CityLayout::kGold); });
        };
        // The castle changes hands on a station as the host's record of the entry makes it.
        auto take = [&](Station& s, Stage& st, bool byFoe) {
            In(s, st, [&] {
                Troop* taker = byFoe ? st.foreignTroop : st.ownTroop;
                TheBattleMap->ApplyCityEntry(taker, st.own);
                return 0;
            });
        };
        for (Stage* st : {&hostStage, &clientStage})
            In(st == &hostStage ? *host : *client, *st, [&] {
                st->own->SetInt(CityLayout::kGold, 1000);
                return 0;
            });

        // The host has the castle lost; the client, not knowing yet, pays 100 there.
        take(*host, hostStage, true);
        const uint32_t before = dropped();
        In(*client, clientStage, [&] {
            NetCmdAddCityValue(clientStage.own, -100, kCityGold);
            return 0;
        });
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] { return dropped() == before + 1; }));
        EXPECT_EQ(gold(*host, hostStage), 1000);
        // The client learns of the loss; later its kingdom takes the castle back and the host's
        // own spending leaves 500 there, on both stations.
        take(*client, clientStage, true);
        take(*host, hostStage, false);
        take(*client, clientStage, false);
        In(*host, hostStage, [&] {
            NetCmdAddCityValue(hostStage.own, -500, kCityGold);
            return 0;
        });
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] { return gold(*client, clientStage) == 500; }));

        // The client's next purchase of 100 leaves 400 everywhere.
        In(*client, clientStage, [&] {
            NetCmdAddCityValue(clientStage.own, -100, kCityGold);
            return 0;
        });
        RunUntil({host.get(), client.get()},
                 [&] { return gold(*host, hostStage) != 500 && gold(*client, clientStage) != 500; });
        EXPECT_EQ(gold(*host, hostStage), 400);
        EXPECT_EQ(gold(*client, clientStage), 400);

        client->Do([&] { client->session.CloseTcpSession(); });
        host->Do([&] { host->session.CloseTcpSession(); });
    }
    client.reset();
    host.reset();
    SetGameCommandSender(nullptr);
    platform::SetLoopbackOnly(false);
}

} // namespace
