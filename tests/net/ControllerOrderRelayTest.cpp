/*
 * Checks that a hot-key group order given on a client's minimap reaches the host and comes back to
 * the client. Both stations share one set of process-wide game globals. Each StationBattle builds
 * its world into those globals and keeps it as a Globals value. ReceiveInto and At reinstall that
 * value with Use around the station's command handlers and the test's own code, then clear it
 * again. The order of steps matters: build both worlds, wrap the handlers, start the sessions,
 * wait until the client counts two peers, and only then act on the client.
 */
#include "NetStation.h"
#include "StationGlobals.h"
#include "support/HeldKey.h"
#include "tests/support/seams/SocketSeams.h"
#include "troops/TroopFixture.h"

#include "Program/MainWindow.h"
#include "engine/LinkList.h"
#include "gui/GuiMessage.h"
#include "net/TroopCommandCodec.h"
#include "net/room/GameCommandTable.h"
#include "platform/Sockets.h"
#include "platform/Window.h"
#include "world/MapView.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using namespace nettest;
using trooptest::Battle;

namespace {

// Serialises every swap of the shared game globals, so only one station's world is installed at a
// time. This covers building, tearing down, handler calls and test code.
std::mutex globalsLock;

void Key(int vk, bool down) {
    HoldKey(vk, down);
}

// One station's battle with its game screen: two kingdoms at war, two own troops and a foe.
struct StationBattle {
    std::unique_ptr<Battle> battle;
    MapView* view = nullptr;
    Globals globals;
    Troop* first = nullptr;
    Troop* second = nullptr;

    // Builds the world into the shared globals under the lock, then stores it with
    // TakeStationGlobals so later code can put it back with Use(globals).
    StationBattle(NetSession& session, bool host) {
        std::lock_guard guard(globalsLock);
        battle = std::make_unique<Battle>();
        Kingdom* a = battle->AddKingdom(1, true);
        Kingdom* e = battle->AddKingdom(2);
        Battle::War(a, e);
        first = battle->AddTroop(a, 5, 5);
        second = battle->AddTroop(a, 6, 6);
        battle->AddTroop(e, 30, 30);
        view = new MapView;
        view->mapWidth = trooptest::kMapWidth;
        view->mapHeight = trooptest::kMapRows;
        view->SetView(0, 0, trooptest::kMapWidth, trooptest::kMapRows);
        TheGameController->gameScreen = view;
        TheGameController->mode = 1;
        TheGameController->running = 1;
        globals = TakeStationGlobals(session, host);
    }
    // Puts this station's globals back first, so the view and battle torn down here are its own
    // and not the other station's. It then clears the installed set with Use({}).
    ~StationBattle() {
        std::lock_guard guard(globalsLock);
        Use(globals);
        TheGameController->gameScreen = nullptr;
        delete view;
        TheNetSession = nullptr;
        battle.reset();
        Use({});
    }
};

// The troop command rules are registered first. Each rule is then copied out, its handler is
// wrapped, and the rule is registered again under the same code. Find is dereferenced without a
// check, so every code from kFirstTroopCommand to kLastTroopCommand must have a rule after
// RegisterTroopCommands.
void ReceiveInto(Station& station, StationBattle& world) {
    RegisterTroopCommands(station.session.commands);
    for (uint8_t code = kFirstTroopCommand; code <= kLastTroopCommand; ++code) {
        GameCommandRule rule = *station.session.commands.Find(code);
        auto inner = rule.handler;
        // The wrapper holds world by reference, so the StationBattle must outlive any command the
        // session handles. The test closes both sessions inside the block that owns the worlds.
        rule.handler = [inner, &world](GameCommandContext& c) {
            std::lock_guard guard(globalsLock);
            Use(world.globals);
            const CommandOutcome outcome = inner(c);
            Use({});
            return outcome;
        };
        station.session.commands.Register(code, rule);
    }
}

// Runs f on the station through Do with that station's world installed, and passes f's result back
// out.
template <class F>
auto At(Station& s, StationBattle& w, F f) {
    return s.Do([&] {
        std::lock_guard guard(globalsLock);
        Use(w.globals);
        auto r = f();
        Use({});
        return r;
    });
}

// Order: first troop x, y, then second troop x, y. The expected vectors below follow this order.
std::vector<int> Goals(const StationBattle& w) {
    return {w.first->goalX, w.first->goalY, w.second->goalX, w.second->goalY};
}

// The player on a client stores two troops as hot-key group 1, takes them back with the digit and
// sends them over the minimap: the host moves them and its copy arrives back at the client.
TEST(ControllerOrderRelay, AGroupSentOverTheMinimapArrivesAtTheHostAndBack) {
    platform::SetLoopbackOnly(true);
    platform::SetConnectLimit(3000);
    // The old value is restored at the end of the test, so later tests see the flag unchanged.
    const int32_t keepActive = ActiveFlag;
    ActiveFlag = 1; // the keys count only while the program is active
    const uint16_t port = FreePort();
    auto host = std::make_unique<Station>("127.0.0.1", "127.0.0.1", port);
    auto client = std::make_unique<Station>("127.0.0.2", "127.0.0.1", port);
    {
        StationBattle hostWorld(host->session, true);
        StationBattle clientWorld(client->session, false);
        ReceiveInto(*host, hostWorld);
        ReceiveInto(*client, clientWorld);
        ASSERT_TRUE(host->Do([&] { return host->session.NetSessionStart(true, "Ann"); }));
        ASSERT_TRUE(client->Do([&] { return client->session.NetSessionStart(false, "Bo"); }));
        // No order is sent until the client's session counts two peers.
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return client->Do([&] { return client->session.NetPeerCount() == 2; });
        }));
        const std::vector<int> before = At(*host, hostWorld, [&] { return Goals(hostWorld); });

        // Ctrl is held while the second troop is added and '1' is pressed, which stores the group.
        // DeselectAll then clears the selection before the plain '1'. A count of 2 therefore shows
        // that the digit brought both troops back.
        const int selected = At(*client, clientWorld, [&] {
            GameController& c = *TheGameController;
            MapView& v = *clientWorld.view;
            v.SelectUnit(clientWorld.first);
            Key(platform::VK_CONTROL, true);
            v.SelectUnit(clientWorld.second);
            c.OnKeyDown('1');
            Key(platform::VK_CONTROL, false);
            v.DeselectAll();
            c.OnKeyDown('1');
            // Cell (12, 28) of the 40 x 80 map on a minimap at the screen's origin.
            GuiMessage point;
            // Integer arithmetic gives x = 25 + 12·160/40 = 25 + 48 = 73 and y = 27 + 28·120/80 =
            // 27 + 42 = 69, so the drag lands on screen point (73, 69).
            point.point.Set(25 + 12 * 160 / 40, 27 + 28 * 120 / 80);
            c.DragSelect(&point);
            return c.selection->GetCount();
        });
        EXPECT_EQ(selected, 2);
        // The client only asked: its troops keep their goals until the host's copy comes back.
        EXPECT_EQ(At(*client, clientWorld, [&] { return Goals(clientWorld); }), before);

        const std::vector<int> moved = {12, 14, 12, 14};
        // Pumps both stations until both worlds show the new goals. A host-only check would miss
        // the copy coming back to the client.
        ASSERT_TRUE(RunUntil({host.get(), client.get()}, [&] {
            return At(*host, hostWorld, [&] { return Goals(hostWorld); }) == moved &&
                   At(*client, clientWorld, [&] { return Goals(clientWorld); }) == moved;
        }));

        // Closes the sessions while both worlds still exist, because the wrapped handlers use
        // those worlds.
        client->Do([&] { client->session.CloseTcpSession(); });
        host->Do([&] { host->session.CloseTcpSession(); });
    }
    // The stations go only after their worlds are gone. After that, the command sender, ActiveFlag
    // and loopback mode go back to their defaults for the next test.
    client.reset();
    host.reset();
    SetGameCommandSender(nullptr);
    ActiveFlag = keepActive;
    platform::SetLoopbackOnly(false);
}

} // namespace
