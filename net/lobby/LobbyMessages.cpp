/*
 * Carries the session's network traffic between threads. The TCP room's receive thread reaches the
 * session through NetRoomDispatch and NetLobbyNotify while holding the pointer mutex; raw room
 * messages go into the inbox and notices go into the event box. On the main thread,
 * HandleRoomMessages drains the inbox and checks each message by role and size before it touches
 * the room record or the player slots. TakeEvents then turns the posted events into state changes.
 * PumpMessages feeds lobby datagrams to HandleLobbyDatagram, which keeps the room and player lists
 * as a lobby server, room host or client.
 */
#include "Program/GameController.h"
#include "engine/Tools.h"
#include "net/MultiCast.h"
#include "net/RoomMessages.h"
#include "net/RoomSessionLink.h"
#include "net/Zu_LocalSet.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "net/lobby/SlotFields.h"
#include "platform/Time.h"

#include <algorithm>
#include <cstring>

namespace {
constexpr const char* kSource = "Zu_LocalControl";
// Set by SetRoomSessionLink and returned by GetRoomSessionLink; there is one for the whole
// program.
RoomSessionLink* InstalledRoomLink = nullptr;
// Room messages queued for the main thread beyond this many are dropped.
constexpr size_t kInboxCap = 256;
} // namespace

RoomSessionLink* GetRoomSessionLink() {
    return InstalledRoomLink;
}

void SetRoomSessionLink(RoomSessionLink* link) {
    InstalledRoomLink = link;
}

std::mutex& LocalSetPointerMutex() {
    // A function-local static, so the mutex exists before any caller's first use and every caller
    // shares it.
    static std::mutex m;
    return m;
}

void NetRoomDispatch(uint32_t fromPeer, uint8_t type, const uint8_t* payload, size_t size) {
    // Held for the whole call so that TheLocalSet cannot be replaced while this thread is inside
    // it.
    std::lock_guard<std::mutex> lock(LocalSetPointerMutex());
    if (TheLocalSet) TheLocalSet->DeliverRoomMessage(fromPeer, type, payload, size);
}

void NetLobbyNotify(uint8_t type, uint32_t peerId) {
    std::lock_guard<std::mutex> lock(LocalSetPointerMutex());
    if (TheLocalSet) TheLocalSet->TakeLobbyNotice(type, peerId);
}

void Zu_LocalSet::TakeLobbyNotice(uint8_t type, uint32_t peerId) {
    // Types 1 and 6 become a room refresh (peer count re-read, record re-sent). 16 reports a peer
    // leaving and 17 the host leaving. Other types are ignored.
    if (type == 1 || type == 6)
        PostEvent(kEventRoom, 0);
    else if (type == 16)
        PostEvent(kEventPeerLeft, peerId);
    else if (type == 17)
        PostEvent(kEventHostLeft, peerId);
}

void Zu_LocalSet::PostEvent(uint32_t message, uint32_t value) {
    // When all ten slots of key 1 are in use, the event is dropped and only the error log records
    // it.
    if (!eventBox.Post(1, message, value))
        Zu_Tools::WriteErrorLog(kSource, "Event lost", 1300, int32_t(message), 0, 0, 1);
}

void Zu_LocalSet::DeliverRoomMessage(uint32_t fromPeer, uint8_t type, const uint8_t* payload, size_t size) {
    std::lock_guard<std::mutex> lock(inboxMutex);
    // The cap bounds the queue when the main thread falls behind. A null payload with a nonzero
    // size is refused. Accepted payloads are copied, so the caller's buffer need not outlive the
    // call.
    if (inbox.size() >= kInboxCap || (!payload && size)) return;
    inbox.push_back({fromPeer, type, std::vector<uint8_t>(payload, payload + size)});
}

void Zu_LocalSet::HandleRoomMessages() {
    for (;;) {
        // The lock is held only while one message is popped. HandleRoomMessage runs unlocked, so
        // the receive thread can keep queuing, and messages it adds meanwhile are handled in this
        // same call.
        InMessage m;
        {
            std::lock_guard<std::mutex> lock(inboxMutex);
            if (inbox.empty()) return;
            m = std::move(inbox.front());
            inbox.pop_front();
        }
        HandleRoomMessage(m);
    }
}

void Zu_LocalSet::HandleRoomMessage(const InMessage& m) {
    const uint8_t* p = m.payload.data();
    const size_t n = m.payload.size();
    const bool host = IsHost();
    RoomSessionLink* link = Room();
    // Without a room link there is nowhere to answer, so every message is dropped.
    if (!link) return;
    // A client may speak only for its own slot: the sender's slot index.
    auto senderSlot = [&]() -> int {
        // Compares the sender's peer id with the id stored in each slot; returns -1 when the
        // sender holds none.
        for (int i = 0; i < slotfields::kSlots; ++i)
            if (slotfields::Id(controller->players[i]) == m.fromPeer) return i;
        return -1;
    };
    switch (m.type) {
    case 16: {
        // A room record from the host: only a client takes it, and only at exactly the record
        // size.
        if (host || n != lobby::kRoomSize) return;
        lobby::RoomRecord r;
        std::memcpy(r.bytes.data(), p, n);
        // Terminates the 32-byte text field that starts at byte 12, so a stored record always ends
        // that text inside its field.
        r.bytes[12 + 31] = 0;
        // Player counts above 20 are refused before the record replaces the local one.
        if (r.PlayerCount() > 20 || r.MaxPlayers() > 20) return;
        room = r;
        // The record's state picks the event: started begins the game, closing closes the room,
        // and anything else refreshes the windows.
        PostEvent(r.StateCode() == lobby::kRoomStarted   ? kEventStart
                  : r.StateCode() == lobby::kRoomClosing ? kEventClose
                                                         : kEventRoom,
                  0);
        return;
    }
    case 17: {
        // A client's own slot, sent to the host. It is accepted only from a peer that already
        // holds a slot, and only for that same slot index.
        if (!host || n != slotfields::kSize) return;
        PlayerSlot s;
        std::memcpy(s.bytes, p, n);
        const int index = senderSlot();
        if (index < 0 || slotfields::Index(s) != index) return;
        // A choice above 16, an alliance above 7 or a ready value above 1 drops the message.
        if (slotfields::Choice(s) > 16 || slotfields::Alliance(s) > 7 || slotfields::Ready(s) > 1) return;
        // The id and name are overwritten from the host's own copy of the sender's slot, so a
        // client cannot claim another id or rename itself.
        slotfields::SetId(s, m.fromPeer);
        slotfields::SetName(s, slotfields::Name(controller->players[index]));
        // A choice another slot holds goes back to the sender unchanged as type 27, which a client
        // turns into kEventChoiceTaken.
        if (IsChoiceTaken(index, slotfields::Choice(s))) {
            SendRoomMessage(m.fromPeer, 27, p, n);
            return;
        }
        controller->players[index] = s;
        link->Broadcast(26, s.bytes, sizeof s.bytes, m.fromPeer);
        PostEvent(kEventSlots, 0);
        return;
    }
    case 18:
        // A join: the host marks the room open, sets the current peer count and sends the record
        // to that peer alone as type 16.
        if (!host || n != lobby::kRoomSize) return;
        room.SetStateCode(lobby::kRoomOpen);
        room.SetPlayerCount(uint32_t(link->PeerCount()));
        link->SendToPeer(m.fromPeer, 16, room.bytes.data(), room.bytes.size());
        PostEvent(kEventRoom, 0);
        return;
    case 19:
        // A 16-byte request for the slots: the host re-broadcasts every occupied slot below
        // SlotCount, each under its owner's id.
        if (!host || n != 16) return;
        for (int i = 0; i < SlotCount(); ++i)
            if (const uint32_t id = slotfields::Id(controller->players[i]))
                link->Broadcast(26, controller->players[i].bytes, slotfields::kSize, id);
        PostEvent(kEventSlots, 0);
        return;
    case 20: {
        // A 16-byte word message with its word at byte 12. The host treats any such message as a
        // join request from the sender. A client takes the word only if it is one of the four
        // answers.
        if (n != 16) return;
        const uint32_t word = lobby::GetU32(p, 12);
        if (host)
            PostEvent(kEventJoinRequest, m.fromPeer);
        else if (word == kEventAccepted || word == kEventRejected || word == kEventRemoved ||
                 word == kEventBusy)
            PostEvent(word, 0);
        return;
    }
    case 24: {
        lobby::ChatRecord c;
        if (!lobby::ChatRecord::Decode(p, n, &c)) return;
        // The host stamps the sender's id into the chat before relaying it to everyone, so a
        // client cannot speak as another slot. Both roles then add it to the room log.
        if (host) {
            c.SetSlotId(m.fromPeer);
            link->Broadcast(24, c.bytes.data(), c.bytes.size(), 0);
        }
        if (win212) win212->AddChatRecord(c, 1);
        PostEvent(kEventChat, 0);
        return;
    }
    case 26: {
        // A slot from the host: the index inside the record chooses which slot gets overwritten,
        // so it is range-checked with the other fields first.
        if (host || n != slotfields::kSize) return;
        PlayerSlot s;
        std::memcpy(s.bytes, p, n);
        const uint8_t index = slotfields::Index(s);
        if (index >= slotfields::kSlots || slotfields::Choice(s) > 16 || slotfields::Alliance(s) > 7 ||
            slotfields::Ready(s) > 1)
            return;
        // Terminates the 128-byte text field starting at byte 4 before the slot is stored.
        s.bytes[4 + 127] = 0;
        controller->players[index] = s;
        PostEvent(kEventSlots, 0);
        return;
    }
    case 27:
        if (host || n != slotfields::kSize) return;
        PostEvent(kEventChoiceTaken, 0);
        return;
    default:
        return;
    }
}

// Drains key 1 in slot order. After each event, if a timed wait was waiting for that message, the
// state returns to returnState. A handler that sets stop ends the drain, and the remaining events
// wait for the next call.
void Zu_LocalSet::TakeEvents() {
    for (;;) {
        Event e;
        if (!eventBox.Take(1, e.message, e.value)) return;
        bool stop = false;
        HandleEvent(e, stop);
        if (awaitedEvent >= 0 && e.message == uint32_t(awaitedEvent)) {
            awaitedEvent = -1;
            state = returnState;
        }
        if (stop) return;
    }
}

void Zu_LocalSet::HandleEvent(const Event& e, bool& stop) {
    // States 32, 33 and 101 count as being in a room for join requests, removal and the start.
    const bool inRoom = state == 32 || state == 33 || state == 101;
    switch (e.message) {
    case kEventRoom:
        if (Room()) playerCount = Room()->PeerCount();
        // At least 1, so the record never shows an empty room even before a peer count is known.
        room.SetPlayerCount(uint32_t(std::max(playerCount, 1)));
        SendRoomRecord();
        RefreshRoomWindows();
        break;
    case kEventJoinRequest:
        // The host saves the current state in returnState and moves to 90 for the join approval;
        // anyone else answers the peer at once with kEventBusy.
        if (inRoom && IsHost()) {
            waitingPeer = e.value;
            returnState = state;
            state = 90;
        } else {
            SendWordMessage(e.value, 20, kEventBusy);
        }
        break;
    case kEventAccepted:
    case kEventRejected:
    case kEventBusy:
        // Kept as the event number itself for the approval wait to read.
        approvalAnswer = int32_t(e.message);
        break;
    case kEventRemoved:
    case kEventHostLeft:
        // Removal and the host leaving both close the room through the same path as an ordinary
        // close.
        if (inRoom) PostEvent(kEventClose, 0);
        break;
    case kEventChat:
        if (win212) win212->DrawLog();
        break;
    case kEventSlots:
        RefreshRoomWindows();
        break;
    case kEventChoiceTaken:
        // The host refused the choice, so the own slot falls back to choice 0 and not ready before
        // the windows redraw.
        slotfields::SetChoice(OwnSlot(), 0);
        slotfields::SetReady(OwnSlot(), 0);
        ShowStatus(lobbytext::kChoiceTaken);
        RefreshRoomWindows();
        break;
    case kEventPeerLeft:
        if (IsHost() && Room()) {
            // Only the host drops a departed peer and then re-sends the room with the new count.
            Room()->RemovePeer(e.value);
            PostEvent(kEventRoom, 0);
        }
        break;
    case kEventStart:
        if (inRoom) StartGame();
        break;
    case kEventClose:
        // Posting kEventClosed and stopping the drain leaves the blocking close below for the next
        // TakeEvents, after the status text has been shown.
        PostEvent(kEventClosed, 0);
        ShowStatus("Waiting Close");
        stop = true;
        break;
    case kEventClosed: {
        RoomSessionLink* link = Room();
        // The frame-clock countdown of 10 limits how long the flush below may take.
        clock.StartCountdown(10);
        {
            // The acknowledgements come in through the receive thread.
            NetMutexHold::Gap gap(netHold);
            // Bounded by passes too, so that a stopped clock cannot hold the frame.
            for (int pass = 0; pass < 2000 && !clock.CountdownExpired(); ++pass) {
                PumpMessages();
                // Sends everything the lobby link can send in this pass before checking what is
                // still queued.
                while (Link().SendStep()) {
                }
                const bool flushed = !link || link->Flush();
                // Leaves early once the lobby queue is empty and the room link (if any) reports
                // flushed; otherwise it sleeps 5 and tries again.
                if (Link().QueuedCount() == 0 && flushed) break;
                platform::Sleep(5);
            }
        }
        // Only after the flush are the room windows, the room link and the slot choices torn down,
        // and the session returns to state 10 as a non-host.
        CloseRoomWindows();
        CloseRoom();
        ClearSlotChoices();
        controller->isHost = 0;
        state = 10;
        break;
    }
    default:
        break;
    }
}

void Zu_LocalSet::SendRoomRecord() {
    // Only online with an open link. The player's own status always goes out, named by the login's
    // player id or else the own name. A closing room's status is sent as 0.
    if (!onlineFlag || !Link().IsOpen()) return;
    lobby::RoomRecord status = room;
    status.SetKind(lobby::KindPlayerStatus);
    status.SetName(login.PlayerId().empty() ? ownName : login.PlayerId());
    if (room.StateCode() == lobby::kRoomClosing) status.SetStatus(0);
    Link().Send(status.bytes.data(), 0);
    // The room record itself goes out only from a host in one of the room, approval or start
    // states.
    if (IsHost() && (state == 32 || state == 33 || state == 30 || state == 34 || state == 101 ||
                     state == 90 || state == 91 || state == 100)) {
        lobby::RoomRecord r = room;
        r.SetKind(lobby::KindRoom);
        Link().Send(r.bytes.data(), 0);
    }
}

void Zu_LocalSet::BroadcastRoom() {
    SendRoomRecord();
    if (IsHost()) {
        if (RoomSessionLink* link = Room()) {
            // The host refreshes the peer count (at least 1) and pushes the record to the room's
            // peers. It then posts the matching event to itself; a client acts only on a closing
            // room.
            room.SetPlayerCount(uint32_t(std::max(link->PeerCount(), 1)));
            link->Broadcast(16, room.bytes.data(), room.bytes.size(), 1);
        }
        PostEvent(room.StateCode() == lobby::kRoomStarted   ? kEventStart
                  : room.StateCode() == lobby::kRoomClosing ? kEventClose
                                                            : kEventRoom,
                  0);
    } else if (room.StateCode() == lobby::kRoomClosing) {
        PostEvent(kEventClose, 0);
    }
}

void Zu_LocalSet::SendOwnSlot() {
    RoomSessionLink* link = Room();
    if (!link) return;
    PlayerSlot& own = OwnSlot();
    // The index field is refreshed before sending, because the host checks it against the sender's
    // slot.
    slotfields::SetIndex(own, uint8_t(OwnIndex()));
    if (IsHost()) {
        // The host broadcasts its own slot directly. A client sends it to the host as type 17 for
        // the host to check.
        link->Broadcast(26, own.bytes, slotfields::kSize, link->OwnPeerId());
        PostEvent(kEventSlots, 0);
    } else {
        link->SendToHost(17, own.bytes, slotfields::kSize);
    }
}

void Zu_LocalSet::SendLobbyChat(const lobby::ChatRecord& record) {
    // When this game is itself the lobby server there is no server to send to; the event only
    // redraws the log.
    if (!lobbyServerFlag) Link().Send(record.bytes.data(), 0);
    PostEvent(kEventChat, 0);
}

void Zu_LocalSet::SendRoomChat(const lobby::ChatRecord& record) {
    RoomSessionLink* link = Room();
    if (!link) return;
    if (IsHost()) {
        link->Broadcast(24, record.bytes.data(), record.bytes.size(), 0);
        PostEvent(kEventChat, 0);
    } else {
        link->SendToHost(24, record.bytes.data(), record.bytes.size());
    }
}

void Zu_LocalSet::AgeList(std::list<ListEntry>& list) {
    for (auto it = list.begin(); it != list.end();) {
        // Each call ages every entry by one. A datagram resets the tag to 0, so an entry that goes
        // unrefreshed for 11 calls is removed.
        if (++it->tag >= 11)
            it = list.erase(it);
        else
            ++it;
    }
}

void Zu_LocalSet::AgeRooms() {
    AgeList(rooms);
}

void Zu_LocalSet::AgePlayers() {
    AgeList(players);
}

void Zu_LocalSet::PingStep() {
    // Selector 0 is the player list, pinged at each entry's owner; selector 1 is the room list,
    // pinged at its host.
    std::list<ListEntry>* lists[2] = {&players, &rooms};
    for (uint32_t selector = 0; selector < 2; ++selector) {
        std::list<ListEntry>& list = *lists[selector];
        // Pings still unanswered since the last step mark their entries as pending.
        for (uint32_t id : Link().TakeUnansweredPings(selector))
            for (ListEntry& e : list)
                if (e.id == id) e.record.SetPingPending(1);
        for (auto it = list.begin(); it != list.end();) {
            lobby::RoomRecord& r = it->record;
            // A pending mark raises the miss count and an answer resets it. With a limit of one
            // miss, an entry pinged at step 1 and still unanswered at step 2 reaches 1 and is
            // erased.
            r.SetMissedPings(r.PingPending() ? uint8_t(r.MissedPings() + 1) : 0);
            if (r.MissedPings() >= 1) {
                it = list.erase(it);
                continue;
            }
            r.SetPingPending(0);
            Link().SendPing(selector, it->id, selector == 0 ? r.Owner() : r.Host());
            ++it;
        }
    }
}

void Zu_LocalSet::ServeAnnouncement(const platform::SocketAddress& sender, const uint8_t* data) {
    MultiCast& link = Link();
    // As lobby server it answers the announcer with a connected notice, then every known room and
    // player. It adds the announcer (name at byte 12, 32 bytes) at the sender's address unless the
    // name is known or the list is full.
    if (lobbyServerFlag) {
        uint8_t connected[lobby::kConnectedSize] = {};
        lobby::PutHeader(connected, lobby::KindConnected, lobby::kConnectedSize);
        link.SendTo(connected, sender, 0);
        for (const ListEntry& e : rooms) {
            lobby::RoomRecord r = e.record;
            r.SetKind(lobby::KindRoom);
            link.SendTo(r.bytes.data(), sender, 0);
        }
        for (const ListEntry& e : players) {
            lobby::RoomRecord r = e.record;
            r.SetKind(lobby::KindPlayer);
            link.SendTo(r.bytes.data(), sender, 0);
        }
        const std::string name = lobby::GetText(data, 12, 32);
        const bool known = std::any_of(players.begin(), players.end(),
                                       [&](const ListEntry& e) { return e.record.Name() == name; });
        if (!known && players.size() < kListCap) {
            ListEntry e;
            e.record.SetKind(lobby::KindPlayer);
            e.record.SetName(name);
            e.record.SetOwner(sender);
            e.id = nextEntryId++;
            players.push_back(e);
        }
        return;
    }
    // A room host on the local network answers with its room, its battle's time too: the room then
    // stands in the lobby as started, not as the open room it was when last heard.
    if (!IsHost() || !(state == 32 || state == 33 || state == 90 || state == 91 || state == 100 ||
                       state == 101 || state == 102))
        return;
    // A room host in one of these states answers only through a reply socket opened to the
    // announcer's address.
    link.OpenReplyTo(sender.address);
    lobby::RoomRecord r = room;
    r.SetKind(lobby::KindRoom);
    link.SendTo(r.bytes.data(), link.replyAddress, 0);
}

void Zu_LocalSet::HandleLobbyDatagram(const platform::SocketAddress& sender, const uint8_t* data, size_t size,
                                      bool) {
    lobby::Header h;
    // A datagram without a valid header is dropped before its kind is looked at.
    if (!lobby::DecodeHeader(data, size, &h)) return;
    MultiCast& link = Link();
    switch (h.kind) {
    case lobby::KindAnnounce:
        if (link.mode != 0) ServeAnnouncement(sender, data);
        break;
    case lobby::KindRoom: {
        // With a nonzero link mode, only the lobby server takes room records.
        if (link.mode != 0 && !lobbyServerFlag) break;
        lobby::RoomRecord r;
        if (!lobby::RoomRecord::Decode(data, size, &r)) break;
        if (lobbyServerFlag) {
            auto known = std::find_if(rooms.begin(), rooms.end(),
                                      [&](const ListEntry& e) { return e.record.Name() == r.Name(); });
            // A known room name has its first 132 bytes replaced and its age reset; a closing
            // record removes it instead.
            if (known != rooms.end()) {
                std::memcpy(known->record.bytes.data(), r.bytes.data(), 132);
                known->tag = 0;
                if (r.StateCode() == lobby::kRoomClosing) rooms.erase(known);
                break;
            }
            auto owner = std::find_if(players.begin(), players.end(), [&](const ListEntry& e) {
                return e.record.Name() == r.Name() && e.record.Owner().address == sender.address;
            });
            // A new room is listed only if a player of the same name is known at the sender's
            // address, the list has space and the room is not closing.
            if (owner == players.end() || rooms.size() >= kListCap || r.StateCode() == lobby::kRoomClosing)
                break;
            r.SetHost(sender);
            r.SetOwner(owner->record.Owner());
            r.SetMissedPings(0);
            r.SetPingPending(0);
            Zu_Tools::WriteErrorLog(kSource, "New Room", 2330, int32_t(rooms.size()), 0, 0, 1);
            rooms.push_back({r, 0, nextEntryId++});
            for (const ListEntry& p : players)
                if (!(p.record.Status() & 3)) link.SendTo(r.bytes.data(), p.record.Owner(), 0);
            break;
        }
        // On the local network the room's host is whoever sent it.
        if (!onlineFlag) r.SetHost({sender.address, 0});
        // Matching by name or by host address lets a room renamed by the same host replace its old
        // entry.
        auto same = std::find_if(rooms.begin(), rooms.end(), [&](const ListEntry& e) {
            return e.record.Name() == r.Name() || e.record.Host().address == r.Host().address;
        });
        if (same != rooms.end()) {
            same->record = r;
            same->tag = 0;
        } else if (rooms.size() < kListCap) {
            Zu_Tools::WriteErrorLog(kSource, "Add Room", 2354, int32_t(rooms.size()), 0, 0, 1);
            rooms.push_back({r, 0, nextEntryId++});
        }
        break;
    }
    case lobby::KindConnected:
        loggedIn = 1;
        Zu_Tools::WriteErrorLog(kSource, "Have Connect Server", 2225, 0, 0, 0, 1);
        browserLoginFlag = lobby::GetU32(data, 12) == 30 ? 1 : 0;
        break;
    case lobby::KindPlayerStatus: {
        if (!lobbyServerFlag) break;
        lobby::RoomRecord r;
        if (!lobby::RoomRecord::Decode(data, size, &r)) break;
        auto known = std::find_if(players.begin(), players.end(),
                                  [&](const ListEntry& e) { return e.record.Name() == r.Name(); });
        if (known != players.end()) {
            const uint8_t trip = known->record.RoundTrip();
            known->record = r;
            // The stored round trip survives the update, and the owner becomes the address the
            // status came from.
            known->record.SetRoundTrip(trip);
            known->record.SetOwner(sender);
            known->tag = 0;
            // Status bit 4 removes a known player and keeps an unknown one out of the list.
            if (r.Status() & 4) players.erase(known);
        } else if (!(r.Status() & 4) && players.size() < kListCap) {
            r.SetOwner(sender);
            players.push_back({r, 0, nextEntryId++});
        }
        Zu_Tools::WriteErrorLog(kSource, "Player Status", 2218, int32_t(players.size()), 0, 0, 1);
        break;
    }
    case lobby::KindLaunchLogin:
    case lobby::KindLogin: {
        lobby::LoginDatagram l;
        if (!lobby::LoginDatagram::Decode(data, size, &l)) break;
        if (lobbyServerFlag && link.mode != 0) {
            // This game keeps no accounts: every login it serves is taken, in the kind it came in.
            lobby::PutU32(l.bytes.data(), 12, lobby::kLoginAccepted);
            l.SetPassword(std::string()); // the answer never carries the password back
            link.SendTo(l.bytes.data(), sender, 0);
            break;
        }
        // A client online with link mode 0 takes the reply code for the login state and copies the
        // record.
        if (link.mode == 0 && onlineFlag) {
            lobbyReplyCode = int32_t(l.ReplyCode());
            login.TakeRecordFrom(l);
        }
        break;
    }
    case lobby::KindPlayer: {
        if (link.mode != 0) break;
        lobby::RoomRecord r;
        if (!lobby::RoomRecord::Decode(data, size, &r)) break;
        auto known = std::find_if(players.begin(), players.end(),
                                  [&](const ListEntry& e) { return e.record.Name() == r.Name(); });
        if (known != players.end()) {
            // For a known player only the round trip and status change, so its address stays as
            // first listed.
            known->record.SetRoundTrip(r.RoundTrip());
            known->record.SetStatus(r.Status());
            known->tag = 0;
        } else if (players.size() < kListCap) {
            players.push_back({r, 0, nextEntryId++});
        }
        break;
    }
    case lobby::KindQuery:
        if (link.mode != 0) {
            uint8_t connected[lobby::kConnectedSize] = {};
            lobby::PutHeader(connected, lobby::KindConnected, lobby::kConnectedSize);
            link.SendTo(connected, sender, 0);
        }
        break;
    case lobby::KindChat: {
        lobby::ChatRecord c;
        if (!lobby::ChatRecord::Decode(data, size, &c)) break;
        if (lobbyServerFlag) {
            // Relayed to every listed player except those at the sender's address or with either
            // of the two low status bits set.
            for (const ListEntry& p : players)
                if (!(p.record.Status() & 3) && p.record.Owner().address != sender.address)
                    link.SendTo(c.bytes.data(), p.record.Owner(), 0);
        } else {
            if (win212) win212->AddChatRecord(c, 2);
            PostEvent(kEventChat, 0);
        }
        break;
    }
    default:
        break;
    }
}

void Zu_LocalSet::PumpMessages() {
    MultiCast& link = Link();
    if (!link.IsOpen()) return;
    link.Receive();
    while (!link.receiveList.empty()) {
        MultiCast::Received r = std::move(link.receiveList.front());
        link.receiveList.pop_front();
        HandleLobbyDatagram(r.sender, r.bytes.data(), r.bytes.size(), r.fromReplySocket != 0);
        // Acknowledged once more from the main socket, as the lobby's peers expect.
        lobby::Header h;
        // Every datagram with a valid header and without the no-ack flag is acknowledged with its
        // sequence after handling, even when its kind was ignored.
        if (lobby::DecodeHeader(r.bytes.data(), r.bytes.size(), &h) && !(h.flags & lobby::kNoAck))
            link.SendAck(false, r.sender, h.sequence);
    }
}
