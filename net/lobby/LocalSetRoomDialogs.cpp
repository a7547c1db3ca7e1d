/*
 * Runs the two dialogs laid over the room. States 90/91 ask the host whether the waiting peer may
 * join; states 100/101 let a player in the random-map room pick a faction. Each dialog opens its
 * window once, disables the room windows while it is up, and re-enables them when it closes.
 */
#include "net/Zu_LocalSet.h"

#include "Program/GameController.h"
#include "gui/RootWidget.h"
#include "net/RoomSessionLink.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "net/lobby/SlotFields.h"

void Zu_LocalSet::StepRoomDialogState() {
    Widget* parent = root ? root : TheRootWidget;
    const int32_t in = input;
    switch (state) {
    case 90: {
        std::string name;
        // Finds the waiting peer's name by id among the player slots; the last match wins, and the
        // name stays empty if none matches.
        for (const PlayerSlot& s : controller->players)
            if (slotfields::Id(s) == waitingPeer) name = slotfields::Name(s);
        if (!win211) win211 = new Win211Window(parent, this, name);
        input = -1;
        EnableRoomWindows(false);
        // The host has 18 to answer; in state 91 an expired wait counts as answer 201, a refusal.
        clock.StartCountdown(18);
        state = 91;
        break;
    }
    case 91: {
        int32_t answer = in;
        // Only 200 (accept) and 201 (refuse) count as answers.
        if (answer != 200 && answer != 201) {
            if (!clock.CountdownExpired()) break;
            answer = 201;
        }
        input = -1;
        // The answer goes to the peer as word message 20.
        SendWordMessage(waitingPeer, 20, answer == 200 ? kEventAccepted : kEventRejected);
        // A refused station joined the room's link before it asked: it leaves the room now, not
        // only when it goes by itself.
        if (answer != 200 && Room()) {
            Room()->RemovePeer(waitingPeer);
            PostEvent(kEventRoom, 0);
        }
        if (win211) win211->Close(1);
        win211 = nullptr;
        EnableRoomWindows(true);
        // Returns to whichever state set `returnState` before the dialog opened.
        state = returnState;
        break;
    }
    case 100:
        if (!win213) win213 = new Win213Window(parent, this);
        input = -1;
        EnableRoomWindows(false);
        state = 101;
        break;
    case 101:
        if (in < 0) break;
        input = -1;
        // Code 300 closes the dialog unchanged.
        if (in == 300) {
            if (win213) win213->Close(1);
            win213 = nullptr;
            EnableRoomWindows(true);
            state = 33;
        } else if (in > 300) {
            // Codes above 300 carry the faction as in-316, so 319 picks faction 3. It must lie in
            // 1..16 and not exceed MaxPlayers, or the dialog stays open.
            const uint32_t choice = uint32_t(in - 316);
            if (choice < 1 || choice > 16 || choice > room.MaxPlayers()) break;
            if (IsChoiceTaken(OwnIndex(), choice)) {
                ShowStatus(lobbytext::kChoiceTaken);
                break;
            }
            slotfields::SetChoice(OwnSlot(), choice);
            SendOwnSlot();
            if (win213) win213->Close(1);
            win213 = nullptr;
            EnableRoomWindows(true);
            RefreshRoomWindows();
            state = 33;
        }
        break;
    default:
        break;
    }
}
