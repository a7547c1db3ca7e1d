/*
 * Steps the connection-choice and lobby part of the session's state machine, one state per call.
 * States 70 and 71 show the connection-kind window and read the choice. State 0 opens the
 * multicast link, and state 10 opens the room list and the chat, then announces the player or
 * queries the server. State 11 keeps the lists current and handles creating, leaving and joining
 * rooms; state 12 serves lobby-server mode, and state 130 waits for queued sends before leaving.
 * Windows report through input, and an end to the screens is signalled through pendingResult.
 */
#include "net/Zu_LocalSet.h"

#include "Program/GameController.h"
#include "Program/Startup.h"
#include "gui/RootWidget.h"
#include "net/MultiCast.h"
#include "net/RoomSessionLink.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "net/lobby/SlotFields.h"
#include "platform/NetAddress.h"
#include "platform/Registry.h"

#include <iterator>
#include <string>

namespace {
// "Software\Kardol"
constexpr const char kVersionKey[] = "Software\\Kardol";

std::string ReadVersionText() {
    platform::HKEY key = nullptr;
    // The key is opened for reading only; if it cannot be opened, the version text is empty.
    if (platform::RegOpenKeyExA(platform::HKEY_CLASSES_ROOT, kVersionKey, 0, platform::KEY_READ, &key) !=
        platform::ERROR_SUCCESS)
        return {};
    char text[260] = {};
    // size leaves room for a terminator, and the last byte is forced to zero, so the text ends
    // even when the value fills the buffer.
    uint32_t size = sizeof text - 1;
    uint32_t type = 0;
    platform::RegQueryValueExA(key, "GameVersion", nullptr, &type, reinterpret_cast<uint8_t*>(text), &size);
    platform::RegCloseKey(key);
    text[sizeof text - 1] = 0;
    return text;
}
} // namespace

void Zu_LocalSet::StepLobbyState() {
    Widget* parent = root ? root : TheRootWidget;
    // The answer word is read once into in, and each state that acts on it resets input to -1, so
    // one click is handled once.
    const int32_t in = input;
    auto result = [this](int32_t r) { pendingResult = r; };
    switch (state) {
    case 70:
        if (!win74) win74 = new Win74Window(parent, this);
        input = -1;
        state = 71;
        break;
    case 71:
        if (in < 0) break;
        input = -1;
        if (in == 2) {
            if (win74) win74->Close(1);
            win74 = nullptr;
            result(kLeave);
            break;
        }
        if (in != 0 && in != 1) break;
        // Answer 0 picks the lobby server (onlineFlag 1) and 1 the local network (onlineFlag 0);
        // any other answer leaves the window open.
        onlineFlag = in == 0 ? 1 : 0;
        lobbyServerFlag = 0;
        if (win74) win74->Close(1);
        win74 = nullptr;
        state = 0;
        break;
    case 0: {
        UpdateStatus(1);
        loggedIn = 0;
        if (onlineFlag) {
            // Online modes reopen the link toward lobbyHost from scratch rather than reuse a link
            // from an earlier pass.
            Link().Close();
            Link().lobbyHost = lobbyHost;
            if (!(lobbyServerFlag ? Link().Create(1, 1) : Link().Create(0, 1))) {
                Log("MultiCasting Create Fail", 474);
                if (lobbyServerFlag) {
                    result(kLeave);
                    break;
                }
                // A server that cannot be reached at all is told as one that never answers: the
                // player sees it and is back on the network screen, not dropped to the main menu.
                state = 113;
                ShowStatus(lobbytext::kNotConnected); // shown for the state it waits in
                clock.StartCountdown(2);
                break;
            }
        }
        state = 10;
        break;
    }
    case 10: {
        controller->networked = 1;
        room.SetStatus(lobby::kStatusLobby);
        UpdateStatus(1);
        if (!onlineFlag) Link().Close();
        if (win212) {
            win212->Close(1);
            win212 = nullptr;
        }
        // Any room list still open is closed before a new one is made, so only one exists.
        if (win206) win206->Close(1);
        win206 = new Win206Window(parent, this);
        if (onlineFlag) OpenChatWindow();
        slotfields::SetName(controller->players[0], ownName);
        input = -1;
        if (lobbyServerFlag) {
            // Lobby-server mode keeps the room and player lists and moves to state 12 with the
            // version text read from the registry.
            if (!Link().IsOpen()) Link().Create(1, 1);
            versionText = ReadVersionText();
            state = 12;
            break;
        }
        rooms.clear();
        players.clear();
        // The local network announces the name once without acknowledgement. The online lobby
        // sends a query and goes to the login states at 110, unless a login was already accepted.
        if (!onlineFlag) {
            if (!Link().Create(0, 0)) {
                Log("MultiCasting Create Fail", 474);
                result(kLeave);
                break;
            }
            const auto d = lobby::NameDatagram(lobby::KindAnnounce, ownName);
            Link().Send(d.data(), lobby::kSendOnce | lobby::kNoAck);
            state = 11;
        } else if (!loggedIn) {
            const auto d = lobby::NameDatagram(lobby::KindQuery, ownName);
            Link().Send(d.data(), 0);
            state = lobbyReplyCode != int32_t(lobby::kLoginAccepted) ? 110 : 11;
        } else {
            state = 11;
        }
        break;
    }
    case 11:
        if (win206) {
            win206->SetScrollRanges(int(rooms.size()), int(players.size()));
            win206->FillRows();
        }
        // When the low six bits of firedMask are all set, old rooms and players are aged out and
        // the announce is sent again.
        if ((firedMask & 0x3F) == 0x3F) {
            AgeRooms();
            AgePlayers();
            const auto d = lobby::NameDatagram(lobby::KindAnnounce, ownName);
            Link().Send(d.data(), lobby::kSendOnce | lobby::kNoAck);
        }
        if (in < 0) break;
        input = -1;
        if (in == 6) {
            if (!MakeOwnAddress()) {
                ShowStatus(lobbytext::kNoAddressForRoom);
                break;
            }
            const int first = int(ownAddress >> 24);
            Log(" IP address ", 982, first);
            if (!onlineFlag || (first != 192 && first != 10 && loggedIn)) {
                if (win206) win206->Close(1);
                win206 = nullptr;
                state = 20;
            } else {
                ShowStatus(loggedIn ? lobbytext::kVirtualAddressCannotHost : lobbytext::kNotConnected);
                Log("Can not Create New", 995, first);
            }
        } else if (in == 7) {
            room.SetStatus(lobby::kStatusLeaving);
            room.SetStateCode(lobby::kRoomClosing);
            SendRoomRecord();
            if (win206) win206->Close(1);
            win206 = nullptr;
            if (win212) {
                win212->Close(1);
                win212 = nullptr;
            }
            // With NetworkLaunchFlag, the step waits in state 130 for up to 20 seconds so the
            // closing room record can leave; otherwise it returns to the connection choice.
            if (NetworkLaunchFlag) {
                clock.StartCountdown(20);
                state = 130;
            } else {
                state = 70;
            }
        } else if (in >= 256) {
            // Room rows answer 256 plus their index, so 258 joins the third room.
            JoinRoom(in - 256);
        }
        break;
    case 12:
        // Lists refresh when the low five bits of firedMask are set, and a ping is sent when all
        // eight low bits are. Only answer 7 is consumed here; other answers stay in input.
        if (win206 && (firedMask & 0x1F) == 0x1F) {
            win206->SetScrollRanges(int(rooms.size()), int(players.size()));
            win206->FillRows();
        }
        if ((firedMask & 0xFF) == 0xFF) PingStep();
        if (in == 7) {
            input = -1;
            result(kLeave);
        }
        break;
    case 120:
        onlineFlag = 1;
        lobbyServerFlag = 0;
        state = 0;
        break;
    case 130:
        // Leaves as soon as the link has no queued sends or the countdown ends.
        if (Link().QueuedCount() == 0 || clock.CountdownExpired()) result(kLeaveLaunch);
        break;
    default:
        break;
    }
}

void Zu_LocalSet::JoinRoom(int n) {
    // An index out of range, a room at its player limit (when it sets one) or a room whose status
    // has bit 0 set stops the join; only the last case is reported.
    if (n < 0 || size_t(n) >= rooms.size()) return;
    auto it = rooms.begin();
    std::advance(it, n);
    const lobby::RoomRecord& r = it->record;
    if (r.MaxPlayers() && r.PlayerCount() >= r.MaxPlayers()) return;
    if (r.Status() & 1) {
        ShowStatus(lobbytext::kGameInProgress);
        return;
    }
    hostAddress = platform::DottedAddress(r.Host().address);
    RoomSessionLink* link = Room();
    // room is overwritten only after the link starts, so a failed connection keeps the previous
    // room settings.
    if (!link || !StartRoom(*link, false)) {
        ShowStatus(lobbytext::kConnectFailed);
        Log("NetInitialize fail", 1062);
        return;
    }
    controller->isHost = link->IsHost() ? 1 : 0;
    room = r;
    // Rooms with approval 0 are entered directly at state 31. Other rooms ask the host and wait at
    // state 81 for up to 20 seconds, with approvalAnswer reset so that no earlier answer counts.
    if (room.Approval() == 0) {
        if (win206) win206->Close(1);
        win206 = nullptr;
        state = 31;
        return;
    }
    SendWordMessage(0, 20, link->OwnPeerId());
    clock.StartCountdown(20);
    approvalAnswer = -1;
    ShowStatus(lobbytext::kWaitingForHost);
    state = 81;
}
