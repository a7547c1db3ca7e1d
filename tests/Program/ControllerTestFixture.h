/*
 * Builds a controller-in-battle setup by setting shared globals in the constructor: the root
 * widget, the GUI message queue, the mouse cursor, ActiveFlag and the game command sender. The
 * destructor puts them back, so each test starts from the same state. Each command the controller
 * sends goes through Capture, which decodes it and appends it to the live fixture's vector through
 * the Sent pointer. After construction, tests use Unit, Mouse, Selected and Group to place troops,
 * drive the pointer and read back the controller's lists.
 */
#pragma once

// A battle on a 40 x 80 map in sight with the player's kingdom 1 and an enemy at war (2), a map
// view, a cursor and the controller in battle mode; commands sent are caught on their way out.

#include "support/HeldKey.h"
#include "tests/support/seams/WindowSeams.h"
#include "troops/TroopFixture.h"

#include "Program/MainWindow.h"
#include "engine/LinkList.h"
#include "engine/Rect.h"
#include "gui/DeferredDelete.h"
#include "gui/GuiPanel.h"
#include "gui/InputQueue.h"
#include "gui/MouseCursor.h"
#include "gui/RootWidget.h"
#include "net/TroopCommandCodec.h"
#include "platform/Messages.h"
#include "platform/Window.h"
#include "world/MapView.h"

#include <vector>

namespace controllertest {

// Set by the fixture's constructor and cleared by its destructor; Capture pushes through it
// without a check and drops any payload UnpackTroopCommand does not decode.
inline std::vector<TroopCommand>* Sent = nullptr;
inline void Capture(uint8_t code, const uint8_t* payload, size_t length) {
    if (auto c = UnpackTroopCommand(code, {payload, length})) Sent->push_back(*c);
}

inline void Key(int vk, bool down) {
    HoldKey(vk, down);
}

struct ControllerBattle {
    trooptest::Battle b;
    Kingdom* player = b.AddKingdom(1, true);
    Kingdom* enemy = b.AddKingdom(2);
    // Members initialise in declaration order, so the root widget and queue globals are in place
    // before the constructor body runs; c takes the existing TheGameController rather than making
    // one.
    RootWidget* root = TheRootWidget = new RootWidget(new Rect(0, 0, 800, 600));
    MapView* view = new MapView;
    MouseCursor* cursor = new MouseCursor;
    GuiMessageQueue* queue = TheGuiMessageQueue = new GuiMessageQueue;
    GameController* c = TheGameController;
    // Every troop made by Unit shares this one frame record and the node pointing at it, which is
    // what the pointer looks for.
    FrameRecord picture;
    Troop::FrameLink shown{nullptr, &picture};
    std::vector<TroopCommand> sent;
    // Saved before the constructor sets ActiveFlag to 1, so the destructor can restore the earlier
    // value.
    int32_t keepActive = ActiveFlag;

    ControllerBattle() {
        trooptest::Battle::War(player, enemy);
        // Every cell of the kMapWidth × kMapRows battle map gets a sight count of 2.
        for (int y = 0; y < trooptest::kMapRows; ++y)
            for (int x = 0; x < trooptest::kMapWidth; ++x)
                TheBattleMap->CellAt(x, y)->sightCount = 2;
        c->gameScreen = view;
        view->mapWidth = trooptest::kMapWidth;
        view->mapHeight = trooptest::kMapRows;
        view->SetView(0, 0, trooptest::kMapWidth, trooptest::kMapRows);
        TheMouseCursor = cursor;
        ActiveFlag = 1;
        c->mode = 1;
        c->running = 1;
        // Sent is pointed at this fixture's vector before the sender is installed, so the first
        // captured command already has somewhere to go.
        Sent = &sent;
        SetGameCommandSender(&Capture);
    }
    ~ControllerBattle() {
        // Ctrl is released first in case a test left it held. The sender is unhooked before Sent
        // is nulled, and each global is cleared before the object it named is deleted. Deferred
        // deletes are flushed while the root still exists.
        Key(platform::VK_CONTROL, false);
        platform::ResetWindowsForTest();
        SetGameCommandSender(nullptr);
        Sent = nullptr;
        ActiveFlag = keepActive;
        TheMouseCursor = nullptr;
        delete cursor;
        TheGuiMessageQueue = nullptr;
        delete queue;
        c->gameScreen = nullptr;
        delete view;
        FlushDeferredDeletes();
        delete root;
        TheRootWidget = nullptr;
    }
    // A copy would run the destructor a second time over the same globals and owned objects.
    ControllerBattle(const ControllerBattle&) = delete;
    ControllerBattle& operator=(const ControllerBattle&) = delete;

    // A selectable troop standing on (x, y), with a picture so the pointer can find it.
    Troop* Unit(Kingdom* k, int x, int y) {
        Troop* t = b.AddTroop(k, x, y, 1, 0, 0);
        // Marks the troop's officer as controllable so the controller lets it be selected.
        t->officer->Set(OfficerLayout::kControllable, 1);
        t->frame = &picture;
        t->currentNode = &shown;
        return t;
    }
    void Mouse(uint32_t message, int x, int y) {
        // OnMouse takes only the message, so the pointer position must be on the controller first.
        c->mouseX = x;
        c->mouseY = y;
        c->OnMouse(message);
    }
    std::vector<Troop*> Selected() const {
        std::vector<Troop*> out;
        // The selection list stores troops as integer values; they are cast back to pointers in
        // list order.
        for (int i = 0; i < c->selection->GetCount(); ++i)
            out.push_back(reinterpret_cast<Troop*>(c->selection->GetAt(i)));
        return out;
    }
    std::vector<Troop*> Group(int n) const {
        std::vector<Troop*> out;
        // Same read-back for group n, which is used as an index without a range check.
        for (int i = 0; i < c->groups[n]->GetCount(); ++i)
            out.push_back(reinterpret_cast<Troop*>(c->groups[n]->GetAt(i)));
        return out;
    }
};

} // namespace controllertest
