/*
 * Drives the room part of the lobby's state machine and turns room-window clicks into room and
 * slot changes. StepRoomState is called repeatedly; each call reads the pending input once, clears
 * it to -1 when used, and moves `state`. State 20 opens the setup window and resets the record, 21
 * reads its answers, and 30 opens the session as host and publishes the record. States 31 and 35
 * announce this station to the room and hand over to the wait in state 60. States 32 (campaign,
 * game type 1) and 33 pass each click to RoomInput, which sends changes through SendOwnSlot or
 * BroadcastRoom and refreshes the windows.
 */
#include "net/Zu_LocalSet.h"

#include "Program/GameController.h"
#include "gui/RootWidget.h"
#include "net/MultiCast.h"
#include "net/RoomSessionLink.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "net/lobby/RoomSeed.h"
#include "net/lobby/SlotFields.h"
#include "platform/NetAddress.h"

#include <algorithm>

void Zu_LocalSet::StepRoomState() {
    // Windows hang from `root` when one is set, otherwise from the program's root widget.
    Widget* parent = root ? root : TheRootWidget;
    // `in` keeps this step's input while `input` is reset to -1 to mark it used.
    const int32_t in = input;
    switch (state) {
    case 20:
        if (!win207) win207 = new Win207Window(parent, this);
        input = -1;
        room.SetGameType(0);
        room.SetMaxPlayers(2);
        room.SetRoomOption(0);
        room.SetApproval(0);
        room.SetSeed(NewRoomSeed());
        state = 21;
        break;
    case 21:
        // A negative input means nothing was clicked yet, so the state waits.
        if (in < 0) break;
        input = -1;
        // Setup codes: 0/1 set the game type, 2..5 the room option 0..3, 6/7 the approval 0/1, and
        // 8/9 close the window; for example 4 sets room option 2.
        if (in == 0 || in == 1) {
            room.SetGameType(uint32_t(in));
        } else if (in >= 2 && in <= 5) {
            room.SetRoomOption(uint32_t(in - 2));
        } else if (in == 6 || in == 7) {
            room.SetApproval(uint32_t(in - 6));
        } else if (in == 8 || in == 9) {
            // The field texts are read before the window closes, because the pointer is cleared
            // right after.
            typedRoomName = win207 ? win207->FieldText(0) : std::string();
            typedRoomNote = win207 ? win207->FieldText(1) : std::string();
            if (win207) win207->Close(1);
            win207 = nullptr;
            // Code 8 goes on to open the room, and code 9 drops back to state 10.
            state = in == 8 ? 30 : 10;
        }
        break;
    case 30: {
        // Without the online flag the multicast link is created first; a failure is only logged.
        if (!onlineFlag && !Link().Create(1, 0)) Log("MultiCasting Create Fail", 474);
        hostAddress = platform::DottedAddress(ownAddress);
        RoomSessionLink* link = Room();
        // If the session cannot start, the room is not opened and the lobby returns to state 10.
        if (!link || !StartRoom(*link, true)) {
            // A room nobody can reach is not opened.
            ShowStatus(lobbytext::kConnectFailed);
            Log("NetInitialize fail", 1062);
            state = 10;
            break;
        }
        controller->isHost = link->IsHost() ? 1 : 0;
        // An empty typed name falls back to the station's own name.
        room.SetName(typedRoomName.empty() ? ownName : typedRoomName);
        room.SetNote(typedRoomNote);
        room.SetStateCode(lobby::kRoomOpen);
        room.SetPlayerCount(1);
        room.SetMapIndex(0);
        for (int n = 0; n < 4; ++n)
            room.SetOption(n, 0);
        room.SetHost({ownAddress, 0});
        room.SetStatus(lobby::kStatusOpen);
        // Choices from an earlier room are cleared before the new record goes out.
        ClearSlotChoices();
        SendRoomRecord();
        // The room's state first: its opening hint then stays its two seconds.
        state = room.GameType() == 1 ? 32 : 33;
        OpenRoomWindows();
        break;
    }
    case 31:
    case 35: {
        OpenRoomWindows();
        room.SetStatus(lobby::kStatusOpen);
        SendRoomRecord();
        // The zeroed payload is as long as a room record and carries this station's peer id at
        // offset 12, or 0 with no link.
        uint8_t payload[lobby::kRoomSize] = {};
        lobby::PutU32(payload, 12, Room() ? Room()->OwnPeerId() : 0);
        SendRoomMessage(0, 18, payload, sizeof payload);
        awaitedEvent = int32_t(kEventRoom);
        returnState = 61;
        // A wait of 30 in state 35 or 15 in state 31; state 60 closes the room if `awaitedEvent`
        // has not arrived by then.
        clock.StartCountdown(state == 35 ? 30 : 15);
        state = 60;
        break;
    }
    case 32:
    case 33:
        if (in < 0) break;
        input = -1;
        // RoomInput reads `state` itself to tell the campaign room from the other.
        RoomInput(in);
        break;
    case 34:
        // Republishes the room as open and reopens the windows in the state that matches the game
        // type.
        room.SetStatus(lobby::kStatusOpen);
        SendRoomRecord();
        state = room.GameType() == 1 ? 32 : 33;
        OpenRoomWindows();
        break;
    default:
        break;
    }
}

void Zu_LocalSet::RoomInput(int code) {
    PlayerSlot& own = OwnSlot();
    const bool ready = slotfields::Ready(own) != 0;
    const bool campaign = state == 32;
    const bool host = IsHost();
    // Campaign codes 100..111 pick a general: the first six give side 1 and choice k+1+scroll[0],
    // the rest side 2 and choice k+3+scroll[1]. For example, code 102 with scroll[0] 3 gives
    // choice 6, and code 107 with scroll[1] 0 gives choice 10.
    if (campaign && code >= 100 && code < 112) {
        if (ready || !win210) return;
        const int k = code - 100;
        const uint32_t side = k < 6 ? 1 : 2;
        const uint32_t choice = uint32_t(k < 6 ? k + 1 + win210->scroll[0] : k + 3 + win210->scroll[1]);
        if (IsChoiceTaken(OwnIndex(), choice)) {
            ShowStatus(lobbytext::kChoiceTaken);
            return;
        }
        slotfields::SetAlliance(own, side);
        slotfields::SetChoice(own, choice);
        SendOwnSlot();
        RefreshRoomWindows();
        return;
    }
    // Clicking its own alliance cell cycles the alliance 0→1→…→limit→0, where limit is
    // MaxPlayers-1 capped at 7, or 1 when MaxPlayers is at most 1. With 4 players, 3 wraps to 0.
    if (!campaign && code == 2 * OwnIndex() + 1) {
        if (ready) return;
        const uint32_t limit = room.MaxPlayers() > 1 ? std::min<uint32_t>(room.MaxPlayers() - 1, 7) : 1;
        const uint32_t next = slotfields::Alliance(own) + 1;
        slotfields::SetAlliance(own, next > limit ? 0 : next);
        SendOwnSlot();
        RefreshRoomWindows();
        return;
    }
    // The own faction cell opens the faction dialog of state 100, only while not ready.
    if (!campaign && code == OwnIndex() + 80) {
        if (!ready) state = 100;
        return;
    }
    // Marks the record open and broadcasts it; the handlers below return through it.
    auto settingsChanged = [this] {
        room.SetStateCode(lobby::kRoomOpen);
        BroadcastRoom();
    };
    // Only a host that is not ready may change options or the map.
    if (host && !ready) {
        if (campaign && code >= 48 && code <= 51) {
            room.SetOption(0, uint32_t(code - 48));
            return settingsChanged();
        }
        if (campaign && (code == 52 || code == 53)) {
            room.SetOption(1, uint32_t(code - 52));
            return settingsChanged();
        }
        if (!campaign && code >= 68 && code <= 71) {
            room.SetOption(2, uint32_t(code - 68));
            return settingsChanged();
        }
        if (!campaign && code >= 72 && code <= 75) {
            room.SetOption(3, uint32_t(code - 72));
            return settingsChanged();
        }
        // Codes 40..44 are the five visible list rows, so the map is the list offset plus the row:
        // offset 3 and code 42 give map 5. The campaign has 6 maps; an index out of range or the
        // current map is ignored.
        if (code >= 40 && code <= 44) {
            const int offset =
                campaign ? (win208 ? win208->listOffset : 0) : (win209 ? win209->listOffset : 0);
            const uint32_t map = uint32_t(offset + code - 40);
            const uint32_t count = campaign ? 6u : RoomMapCount;
            if (map >= count || map == room.MapIndex()) return;
            room.SetMapIndex(map);
            // Choices are cleared and the map is loaded before the broadcast, and the own slot
            // goes out after it so others see its cleared choice.
            ClearSlotChoices();
            LoadRoomMap();
            room.SetStateCode(lobby::kRoomOpen);
            BroadcastRoom();
            SendOwnSlot();
            return;
        }
    }
    const int readyCode = campaign ? 54 : 76;
    const int startCode = campaign ? 55 : 77;
    const int leaveCode = campaign ? 56 : 78;
    if (code == readyCode) {
        // Ready needs a choice first; otherwise the code toggles the ready flag.
        if (slotfields::Choice(own) == 0) {
            ShowStatus(campaign ? lobbytext::kChooseGeneral : lobbytext::kChooseFaction);
            RefreshRoomWindows();
            return;
        }
        slotfields::SetReady(own, ready ? 0 : 1);
        SendOwnSlot();
        RefreshRoomWindows();
    } else if (code == startCode && host) {
        // The host must be ready itself, then each occupied slot (nonzero id) below SlotCount must
        // be ready too.
        if (!ready) return ShowStatus(lobbytext::kTickReadyFirst);
        const int n = SlotCount();
        for (int i = 0; i < n; ++i)
            if (slotfields::Id(controller->players[i]) && !slotfields::Ready(controller->players[i]))
                return ShowStatus(lobbytext::kNotAllReady);
        if (onlineFlag) {
            // Online, the start is refused when every occupied slot shares slot 0's nonzero
            // alliance. The non-campaign room also needs at least two slots.
            bool mixed = slotfields::Alliance(controller->players[0]) == 0;
            for (int i = 1; i < n; ++i)
                if (slotfields::Id(controller->players[i]) &&
                    slotfields::Alliance(controller->players[i]) !=
                        slotfields::Alliance(controller->players[0]))
                    mixed = true;
            if (!mixed || (!campaign && n < 2)) return ShowStatus(lobbytext::kNotAllAllies);
        }
        room.SetStateCode(lobby::kRoomStarted);
        BroadcastRoom();
    } else if (code == leaveCode) {
        // Leaving needs ready unticked; the record then broadcasts the closing state code.
        if (ready) return ShowStatus(lobbytext::kUntickReadyFirst);
        room.SetStateCode(lobby::kRoomClosing);
        BroadcastRoom();
    }
}
