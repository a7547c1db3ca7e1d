/*
 * Polls the lobby's timed waits and sets `state` or `pendingResult` when one ends. State 50 waits
 * for the link to drain before it reports kStartGame. State 60 waits for `awaitedEvent` and, on
 * timeout, closes the room with a busy message. State 61 sends message 19 and waits for the slots,
 * state 62 pauses before returning to `returnState`, and states 81/82 wait for the host's approval
 * answer.
 */
#include "net/Zu_LocalSet.h"

#include "net/MultiCast.h"
#include "net/RoomSessionLink.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"

void Zu_LocalSet::StepWaitState() {
    // The caller picks the outcome up from `pendingResult`.
    auto result = [this](int32_t r) { pendingResult = r; };
    switch (state) {
    case 50:
        // The game starts once the link's queue is empty or the countdown runs out.
        if (Link().QueuedCount() == 0 || clock.CountdownExpired()) {
            UpdateStatus(1);
            state = 102;
            result(kStartGame);
        }
        break;
    case 60:
        if (clock.CountdownExpired()) {
            CloseRoomWindows();
            if (win212) {
                win212->Close(1);
                win212 = nullptr;
            }
            // Clearing the return state and awaited event drops the abandoned wait; state 62 then
            // leads to state 0.
            returnState = 0;
            awaitedEvent = -1;
            ShowStatus(lobbytext::kHostBusy);
            CloseRoom();
            clock.StartCountdown(3);
            state = 62;
        }
        break;
    case 61: {
        uint8_t payload[16] = {};
        lobby::PutU32(payload, 12, Room() ? Room()->OwnPeerId() : 0);
        SendRoomMessage(0, 19, payload, sizeof payload);
        // After the room event, the next wait is for the slots, then back to the room state for
        // the game type.
        returnState = room.GameType() == 1 ? 32 : 33;
        awaitedEvent = int32_t(kEventSlots);
        clock.StartCountdown(15);
        state = 60;
        break;
    }
    case 62:
        if (clock.CountdownExpired()) state = returnState;
        break;
    case 81:
        ShowStatus(lobbytext::kWaitingForHost);
        // No answer by the end of the countdown is treated as busy.
        if (approvalAnswer < 0 && clock.CountdownExpired()) approvalAnswer = int32_t(kEventBusy);
        if (approvalAnswer == int32_t(kEventAccepted)) {
            if (win206) win206->Close(1);
            win206 = nullptr;
            // Acceptance goes to state 31, which announces this station and waits again.
            state = 31;
        } else if (approvalAnswer == int32_t(kEventRejected) || approvalAnswer == int32_t(kEventBusy)) {
            const bool rejected = approvalAnswer == int32_t(kEventRejected);
            Log(rejected ? "Server Reject" : "Server Busy", rejected ? 1101 : 1111);
            ShowStatus(rejected ? lobbytext::kHostRefused : lobbytext::kHostBusy);
            CloseRoom();
            clock.StartCountdown(3);
            state = 82;
        }
        break;
    case 82:
        // The answer stays through the whole wait that follows it: shown once, it would go with the
        // change of state, or after the session's close had used up its time, unread.
        ShowStatus(approvalAnswer == int32_t(kEventRejected) ? lobbytext::kHostRefused
                                                             : lobbytext::kHostBusy);
        if (clock.CountdownExpired()) {
            if (win206) win206->SetEnabled(true);
            // After the pause the lobby window is usable again and the lobby returns to state 11.
            state = 11;
        }
        break;
    default:
        break;
    }
}
