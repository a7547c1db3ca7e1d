// Two stations of one room start the same generated map, each with its own world, and the host's
// commands reach the guest through the relay: every city holds the same gold, food and owner on
// both, at the start and after the battle has run a while.

#include "RelayPair.h"
#include "engine/DrawingFixture.h"
#include "world/GeneratedRoomFixture.h"
#include "world/RandomMapGeneratorFixture.h"

#include "Program/BannerWindow.h"
#include "engine/Rect.h"
#include "engine/ResourceStore.h"
#include "events/EventManager.h"
#include "gui/DeferredDelete.h"
#include "gui/RootWidget.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/SlotFields.h"
#include "records/City.h"
#include "records/Kingdom.h"
#include "troops/TroopWorld.h"
#include "world/MapView.h"
#include "world/RandomMapRun.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

using namespace nettest;

namespace {

constexpr uint32_t kSeed = 4242;

// One station's world: the generated stage of the room, seen from its own kingdom.
struct StationWorld {
    std::unique_ptr<randommaptest::Generation> generation;
    Zu_LocalSet* room = nullptr;
    Globals globals;

    StationWorld(NetSession& session, bool host) {
        std::lock_guard guard(GlobalsLock());
        generation = std::make_unique<randommaptest::Generation>(2);
        generation->AddGroupCities({{1, 0}, {2, 0}, {3, 0}, {4, 0}});
        GameController* c = TheGameController;
        c->gameScreen = new MapView;
        room = new Zu_LocalSet(c);
        const uint32_t own = host ? 1 : 2;
        randommaptest::SeatRoomPlayers(*c, *room, own, 3 - own);
        c->gameKind = 2;
        c->randomMap = 1;
        c->roomMapKind = 0;
        c->campaignStage = 100;
        c->startResources = 1;
        generation->options.localKingdom = int32_t(own);
        generation->options.resourceLevel = 1;
        EXPECT_TRUE(generation->Run(kSeed));
        globals = TakeStationGlobals(session, host);
    }
    ~StationWorld() {
        std::lock_guard guard(GlobalsLock());
        Use(globals);
        randommaptest::LeaveRoomBattle(*TheGameController, room);
        TheNetSession = nullptr;
        generation.reset();
        Use({});
    }
};

// The station's receive side runs every command family of the game inside its own world.
void ReceiveAllUnder(Station& station, const Globals& g) {
    std::vector<uint8_t> codes;
    for (int code = 1; code <= GameCommandTable::kLastCode; ++code)
        if (const GameCommandRule* rule = station.session.commands.Find(uint8_t(code)); rule && rule->handler)
            codes.push_back(uint8_t(code));
    ReceiveUnder(station, g, codes);
}

struct CityStock {
    int32_t id, owner, gold, food;
    bool operator==(const CityStock&) const = default;
};

std::vector<CityStock> Stocks(Station& s, const StationWorld& w) {
    return In(s, w.globals, [] {
        std::vector<CityStock> out;
        for (Kingdom* k : StageKingdoms(*CurrentStageSet()))
            for (City* c : KingdomCities(*k))
                out.push_back({c->id, c->ownerSide, c->Int(CityLayout::kGold), c->Int(CityLayout::kFood)});
        std::sort(out.begin(), out.end(), [](const CityStock& a, const CityStock& b) { return a.id < b.id; });
        return out;
    });
}

std::string Show(const std::vector<CityStock>& stocks) {
    std::string out;
    for (const CityStock& c : stocks)
        out += " city " + std::to_string(c.id) + ":" + std::to_string(c.owner) + ":" +
               std::to_string(c.gold) + ":" + std::to_string(c.food);
    return out;
}

void Frames(Station& s, const StationWorld& w, int count) {
    In(s, w.globals, [count] {
        for (int i = 0; i < count; ++i)
            TheBattleMap->Update();
        return 0;
    });
}

class GeneratedStageTwoStations : public ::testing::Test {
protected:
    GeneratedStageTwoStations() {
        TheRootWidget = root;
        // Every ground a generated map may show has a picture.
        store = std::make_unique<ResourceStore>();
        TheResourceStore = store.get();
        randommaptest::FillGroundPictures(*store, 0x7BEF);
    }
    ~GeneratedStageTwoStations() override {
        FlushDeferredDeletes();
        TheResourceStore = nullptr;
        store.reset();
        delete root;
        TheRootWidget = nullptr;
    }

    TestDisplay display{565};
    randommaptest::OfficerTemplates templates;
    RootWidget* root = new RootWidget(new Rect(0, 0, 800, 600));
    std::unique_ptr<ResourceStore> store;
};

TEST_F(GeneratedStageTwoStations, EveryCityKeepsTheSameStockAndOwnerOnBothStations) {
    ASSERT_TRUE(display.ok);
    RelayPair pair;
    auto& host = pair.host;
    auto& guest = pair.client;
    {
        StationWorld hostWorld(host->session, true);
        StationWorld guestWorld(guest->session, false);
        ReceiveAllUnder(*host, hostWorld.globals);
        ReceiveAllUnder(*guest, guestWorld.globals);
        ASSERT_TRUE(pair.Join());

        // The guest is in its battle first; what the host's start sends arrives after the guest's.
        In(*guest, guestWorld.globals, [] {
            TheGameController->StartStage();
            return 0;
        });
        In(*host, hostWorld.globals, [] {
            TheGameController->StartStage();
            return 0;
        });
        const std::vector<CityStock> start = Stocks(*host, hostWorld);
        ASSERT_EQ(start.size(), 4u) << Show(start);
        // The room's starting stock is in every kingdom's castle, the computer's too.
        for (const CityStock& c : start) {
            EXPECT_EQ(c.gold, start[0].gold) << Show(start);
            EXPECT_EQ(c.food, start[0].food) << Show(start);
        }
        // Everything the host sent has come through once its heartbeat has gone both ways.
        for (int i = 0; i < 40; ++i) {
            host->Frame();
            guest->Frame();
        }
        RunUntil(
            {host.get(), guest.get()}, [] { return false; }, 300);
        EXPECT_EQ(Show(Stocks(*guest, guestWorld)), Show(start));

        // The battle runs on: the host's steps decide, the guest's follow.
        for (int round = 0; round < 5; ++round) {
            Frames(*host, hostWorld, 20);
            Frames(*guest, guestWorld, 20);
        }
        const bool alike = RunUntil({host.get(), guest.get()},
                                    [&] { return Stocks(*guest, guestWorld) == Stocks(*host, hostWorld); });
        EXPECT_TRUE(alike) << "host:" << Show(Stocks(*host, hostWorld))
                           << "\nguest:" << Show(Stocks(*guest, guestWorld));

        pair.CloseSessions();
    }
}

} // namespace
