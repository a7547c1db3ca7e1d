/*
 * Runs the network session screens. The constructor resets the player slots and picks the lobby
 * host from the environment or the data archive. It also sets the starting state from the launch
 * flags, registers the instance in TheLocalSet and hooks ping answers into the player and room
 * lists. Each Run holds netHold, drives the lobby and room links, updates the open windows and
 * lets StepState pick a stepper by the state number. The session owns the window pointers win74 to
 * win213 and closes them through CloseWindows and CloseRoomWindows. RefreshRoomWindows reloads the
 * map whenever the room's map index differs from shownMap.
 */
#include "net/Zu_LocalSet.h"

#include "Program/GameController.h"
#include "Program/Startup.h"
#include "engine/Archive.h"
#include "engine/Tools.h"
#include "gui/GuiPanel.h"
#include "gui/RootWidget.h"
#include "gui/ScreenBackdrop.h"
#include "net/MultiCast.h"
#include "net/RoomSessionLink.h"
#include "net/lobby/LobbyTexts.h"
#include "net/lobby/LobbyWindows.h"
#include "net/lobby/SlotFields.h"
#include "platform/Files.h"
#include "platform/NetAddress.h"
#include "platform/ScriptMarks.h"
#include "platform/Surface.h"
#include "platform/Time.h"

#include <cstdlib>
#include <cstring>

// Only the first instance built claims this pointer, and the destructor clears it only when it
// still points at that instance; both take LocalSetPointerMutex.
Zu_LocalSet* TheLocalSet = nullptr;

namespace {
constexpr const char* kSource = "Zu_LocalControl";

// The lobby server's host text kept in the game's data archive (entry 3, item 3).
std::string ArchiveLobbyHost() {
    // An empty result comes back if the archive does not open or if the entry or item is missing;
    // otherwise bytes are copied up to a zero byte, the entry's end or 127 characters.
    Zu_Archive archive;
    if (!archive.Open("Zu_DataS.Rom", 0, 0, 0, -1, nullptr)) return {};
    std::optional<Zu_Archive::Buffer> entry = archive.ReadEntry(3, 1);
    archive.Close();
    if (!entry || entry->empty()) return {};
    const uint8_t* item = Zu_Tools::GetBlobItem(entry->data(), entry->size(), 3);
    if (!item) return {};
    const uint8_t* end = entry->data() + entry->size();
    std::string host;
    while (item < end && *item && host.size() < 127)
        host.push_back(char(*item++));
    return host;
}
} // namespace

// A null owner falls back to TheGameController.
Zu_LocalSet::Zu_LocalSet(GameController* owner) : controller(owner ? owner : TheGameController) {
    room.SetKind(lobby::KindRoom);
    clock.Reset(480.0f, 0);
    if (controller) {
        // The slots are cleared under netHold, the hold that Run and the slot queries take as
        // well.
        NetMutexHold::Scope hold(netHold);
        for (PlayerSlot& s : controller->players)
            s = PlayerSlot{};
    }
    ownName = platform::GetComputerName();
    if (ownName.size() > 31) ownName.resize(31);
    MakeLobbyPicture();
    // A non-empty KARDOL_LOBBY_HOST wins, and the archive is read only when no host is set by
    // then.
    if (const char* host = std::getenv("KARDOL_LOBBY_HOST"); host && *host) lobbyHost = host;
    if (lobbyHost.empty()) lobbyHost = ArchiveLobbyHost();
    // Every character but the closing letter is read as a digit, the point included.
    static constexpr char kVersionText[] = "2.00t";
    // sizeof "2.00t" is 6, so 4 characters ("2.00") are parsed in base 10, leaving out the letter
    // and the terminator.
    version = Zu_Tools::ParseNumber(kVersionText, static_cast<int32_t>(sizeof kVersionText) - 2, 10);
    // Launch flag 1 takes the host and player id from the command words and starts in state 120;
    // flag 2 sets the online flags and starts in state 0.
    if (NetworkLaunchFlag == 1) {
        lobbyHost = CommandWord1;
        login.SetPlayerId(CommandWord2);
        state = 120;
    } else if (NetworkLaunchFlag == 2) {
        onlineFlag = 1;
        lobbyServerFlag = 1;
        state = 0;
    }
    {
        // The room's receive thread reaches the session control through this pointer.
        std::lock_guard<std::mutex> lock(LocalSetPointerMutex());
        if (!TheLocalSet) TheLocalSet = this;
    }
    if (controller) {
        controller->lobbyLink.clock = &clock;
        // Selector 0 searches the players list and any other value searches rooms; every entry
        // with the id gets its answer flag cleared and its round trip set.
        controller->lobbyLink.pingAnswered = [this](uint32_t selector, uint32_t id, uint8_t step) {
            for (ListEntry& e : selector == 0 ? players : rooms)
                if (e.id == id) {
                    e.record.SetAnswerFlag(0);
                    e.record.SetRoundTrip(step);
                }
        };
    }
}

// Both link callbacks capture this, so they are unhooked before the object goes away.
Zu_LocalSet::~Zu_LocalSet() {
    CloseWindows();
    UpdateStatus(1);
    ReleaseLobbyPicture();
    if (controller) {
        controller->lobbyLink.clock = nullptr;
        controller->lobbyLink.pingAnswered = nullptr;
    }
    std::lock_guard<std::mutex> lock(LocalSetPointerMutex());
    if (TheLocalSet == this) TheLocalSet = nullptr;
}

MultiCast& Zu_LocalSet::Link() {
    return controller->lobbyLink;
}

RoomSessionLink* Zu_LocalSet::Room() const {
    // A room link of this session takes precedence over the global one.
    return roomLink ? roomLink : GetRoomSessionLink();
}

bool Zu_LocalSet::IsHost() const {
    return controller && controller->isHost;
}

int Zu_LocalSet::OwnIndex() const {
    RoomSessionLink* r = Room();
    const int n = r ? r->OwnSlotIndex() : 0;
    // An index outside the slot table, or no room link at all, gives slot 0.
    return n >= 0 && n < slotfields::kSlots ? n : 0;
}

PlayerSlot& Zu_LocalSet::OwnSlot() {
    return controller->players[OwnIndex()];
}

void Zu_LocalSet::Log(const char* text, int line, int32_t value) {
    Zu_Tools::WriteErrorLog(kSource, text, line, value, 0, 0, 1);
}

int32_t Zu_LocalSet::Tick(int) {
    // Run is reached only while the state is 102; any other state returns kStay at once.
    return state == 102 ? Run() : kStay;
}

void Zu_LocalSet::MakeLobbyPicture() {
    // The picture is loaded at most once until ReleaseLobbyPicture; LoadData asks for it again
    // afterwards.
    if (lobbyPicture) return;
    Zu_Archive archive;
    if (!archive.Open("Zu_DataC.Rom", platform::OF_READ, platform::OF_SHARE_DENY_NONE, 0, -1, nullptr))
        return;
    lobbyPicture = Zu_Tools::LoadRomSurface(archive, 0);
    archive.Close();
}

void Zu_LocalSet::ReleaseLobbyPicture() {
    if (!lobbyPicture) return;
    ScreenBackdropFlag = 0;
    // The picture the store held before may have gone with its window meanwhile: the next
    // full-screen window brings its own.
    if (FullScreenPanelSurface == lobbyPicture) FullScreenPanelSurface = nullptr;
    lobbyPicture->Release();
    lobbyPicture = nullptr;
}

int32_t Zu_LocalSet::Run() {
    NetMutexHold::Scope hold(netHold);
    // The network screens are drawn over the lobby picture.
    if (lobbyPicture) {
        FullScreenPanelSurface = lobbyPicture;
        ScreenBackdropFlag = 1;
    }
    PumpMessages();
    // SendStep is called until it reports nothing more to send.
    while (Link().SendStep()) {
    }
    HandleRoomMessages();
    // The room's queues go out and its departures are noticed once a frame.
    if (RoomSessionLink* r = Room()) r->Flush();
    clock.Tick();
    // The clock's fired and toggle bits are copied once per Run for the steppers and windows of
    // this call.
    firedMask = clock.fired;
    toggleMask = clock.toggle;
    UpdateStatus(0);
    // The controller's error word is logged once and then reset.
    if (controller->netErrorWord != 0) {
        Log("ErrorCode=", 364, controller->netErrorWord);
        controller->netErrorWord = 0;
    }
    if (win201) win201->Update();
    if (win207) win207->Update();
    if (win212) win212->Update();
    // A stepper that sets pendingResult ends Run with that value before TakeEvents.
    pendingResult = kStay;
    StepState();
    PostScriptMarks();
    if (pendingResult != kStay) return pendingResult;
    TakeEvents();
    return kStay;
}

void Zu_LocalSet::LoadData(int mode) {
    NetMutexHold::Scope hold(netHold);
    MakeLobbyPicture();
    // Mode 1 returns to the room after a battle, with every ready mark cleared and the host in
    // state 34, others in 35. Any other mode marks the room record as closing, sends it and goes
    // to state 10.
    if (mode == 1) {
        // Back in the room after its battle: it takes players again.
        if (RoomSessionLink* link = Room()) link->SetBattleRunning(false);
        for (PlayerSlot& s : controller->players)
            slotfields::SetReady(s, 0);
        state = IsHost() ? 34 : 35;
        return;
    }
    room.SetStatus(lobby::kStatusLobby);
    room.SetStateCode(lobby::kRoomClosing);
    SendRoomRecord();
    state = 10;
}

void Zu_LocalSet::CloseWindows() {
    // CloseRoomWindows already closes and clears win211 and win213, so their second close below
    // does nothing.
    CloseRoomWindows();
    auto close = [](auto*& w) {
        if (w) w->Close(1);
        w = nullptr;
    };
    close(win74);
    close(win206);
    close(win207);
    close(win211);
    close(win213);
    close(win201);
    if (win212) {
        win212->Close(1);
        win212 = nullptr;
    }
}

void Zu_LocalSet::CloseAll() {
    CloseWindows();
    UpdateStatus(1);
    ReleaseLobbyPicture();
    state = 102;
}

bool Zu_LocalSet::MakeOwnAddress() {
    const uint32_t bound = Link().endpoints.bindAddress;
    // A bound address of the lobby link is preferred; otherwise the computer name is resolved, and
    // on failure ownAddress stays as it was.
    if (bound) {
        ownAddress = bound;
        return true;
    }
    const auto found = platform::ResolveHost(ownName.c_str());
    if (!found) return false;
    ownAddress = *found;
    return true;
}

void Zu_LocalSet::OpenChatWindow() {
    if (!win212) win212 = new Win212Window(root ? root : TheRootWidget, this);
}

void Zu_LocalSet::OpenRoomWindows() {
    Widget* parent = root ? root : TheRootWidget;
    // Resetting shownMap makes the next RefreshRoomWindows load the room's map.
    shownMap = -1;
    // Game type 1 opens the general windows 208 and 210; other types open the faction window 209.
    if (room.GameType() == 1) {
        if (!win208) win208 = new Win208Window(parent, this);
        if (!win210) win210 = new Win210Window(parent, this);
        ShowStatus(lobbytext::kChooseGeneral);
    } else {
        if (!win209) win209 = new Win209Window(parent, this);
        ShowStatus(lobbytext::kChooseFaction);
    }
    OpenChatWindow();
    RefreshRoomWindows();
}

void Zu_LocalSet::CloseRoomWindows() {
    auto close = [](auto*& w) {
        if (w) w->Close(1);
        w = nullptr;
    };
    close(win208);
    close(win209);
    close(win210);
    close(win213);
    close(win211);
}

void Zu_LocalSet::EnableRoomWindows(bool on) {
    if (win208) win208->SetEnabled(on);
    if (win209) win209->SetEnabled(on);
    if (win210) win210->SetEnabled(on);
}

int Zu_LocalSet::SlotCount() const {
    NetMutexHold::Scope hold(netHold);
    RoomSessionLink* r = Room();
    const int peers = r ? r->PeerCount() : 1;
    int count = 0, seen = 0;
    // Empty slots between occupied ones are counted too. Example: 2 peers with ids a, 0, b in the
    // first slots give 3; no room link counts 1 peer.
    while (count < slotfields::kSlots && seen < peers) {
        if (slotfields::Id(controller->players[count])) ++seen;
        ++count;
    }
    return count < 1 ? 1 : count;
}

int Zu_LocalSet::IsChoiceTaken(int slot, uint32_t choice) const {
    // Choice 0 is never taken; otherwise any other occupied slot within SlotCount holding the same
    // choice takes it.
    if (choice == 0) return 0;
    NetMutexHold::Scope hold(netHold);
    const int n = SlotCount();
    for (int i = 0; i < n; ++i)
        if (i != slot && slotfields::Id(controller->players[i]) &&
            slotfields::Choice(controller->players[i]) == choice)
            return 1;
    return 0;
}

void Zu_LocalSet::ClearSlotChoices() {
    for (PlayerSlot& s : controller->players) {
        slotfields::SetChoice(s, 0);
        slotfields::SetAlliance(s, 0);
        slotfields::SetReady(s, 0);
    }
}

void Zu_LocalSet::LoadRoomMap() {
    const uint32_t map = room.MapIndex();
    shownMap = int32_t(map);
    // Example for other game types: map 3 allows 5 players, and an index at or past RoomMapCount
    // allows 2.
    if (room.GameType() == 1) {
        // A battle takes as many players as its stage has sides.
        const int sides = LoadCampaignStage(map);
        shownStage = sides > 0;
        if (sides > 0) room.SetMaxPlayers(uint32_t(sides));
    } else {
        // Random maps: map n has n + 2 cities, one faction each.
        room.SetMaxPlayers(map < RoomMapCount ? map + 2 : 2);
    }
    if (win208) win208->LoadGeneralList();
    // Only the host acts when the room holds more players than the new maximum: each occupied slot
    // at or past the maximum, except its own, gets message 20 with kEventRemoved.
    if (IsHost() && room.MaxPlayers() && int(room.PlayerCount()) > int(room.MaxPlayers())) {
        for (int s = int(room.MaxPlayers()); s < slotfields::kSlots; ++s)
            if (const uint32_t id = slotfields::Id(controller->players[s]); id && id != Room()->OwnPeerId())
                SendWordMessage(id, 20, kEventRemoved);
    }
    RefreshRoomWindows();
}

void Zu_LocalSet::RefreshRoomWindows() {
    if (!win208 && !win209) return;
    NetMutexHold::Scope hold(netHold);
    // On a map change, choices are cleared and LoadRoomMap runs. It ends by calling this method
    // again, which then finds shownMap equal and fills the rows.
    if (int32_t(room.MapIndex()) != shownMap) {
        ClearSlotChoices();
        LoadRoomMap();
        return;
    }
    if (win208) {
        win208->FillRows();
        win208->ShowSettings();
    }
    if (win209) {
        win209->FillRows();
        win209->ShowSettings();
    }
    if (win210) win210->Refresh();
}

// The "started" mark counts rooms with status bit 0 set, and "ready" counts occupied slots with
// ready bit 0 set.
void Zu_LocalSet::PostScriptMarks() {
    platform::SetScriptMark("net", int(state));
    platform::SetScriptMark("rooms", int(rooms.size()));
    int started = 0;
    for (const ListEntry& e : rooms)
        if (e.record.Status() & 1) ++started;
    platform::SetScriptMark("started", started);
    int ready = 0;
    for (int s = 0; s < slotfields::kSlots; ++s)
        if (slotfields::Id(controller->players[s]) && slotfields::Ready(controller->players[s]) & 1) ++ready;
    platform::SetScriptMark("ready", ready);
}

bool Zu_LocalSet::StartRoom(RoomSessionLink& link, bool asHost) {
    NetMutexHold::Gap gap(netHold);
    return link.Start(asHost, hostAddress, ownName);
}

void Zu_LocalSet::CloseRoom() {
    RoomSessionLink* link = Room();
    if (!link) return;
    NetMutexHold::Gap gap(netHold);
    link->Close();
}

void Zu_LocalSet::SendRoomMessage(uint32_t peer, uint8_t type, const uint8_t* payload, size_t size) {
    RoomSessionLink* r = Room();
    if (!r) return;
    // Peer 0 stands for the host.
    if (peer == 0)
        r->SendToHost(type, payload, size);
    else
        r->SendToPeer(peer, type, payload, size);
}

void Zu_LocalSet::SendWordMessage(uint32_t peer, uint8_t type, uint32_t word) {
    // The 16-byte payload carries the word at offset 12 and zeros elsewhere.
    uint8_t payload[16] = {};
    lobby::PutU32(payload, 12, word);
    SendRoomMessage(peer, type, payload, sizeof payload);
}

void Zu_LocalSet::StepState() {
    // States without a case, 102 included, step nothing here.
    switch (state) {
    case 70:
    case 71:
    case 0:
    case 10:
    case 11:
    case 12:
    case 120:
    case 130:
        return StepLobbyState();
    case 20:
    case 21:
    case 30:
    case 31:
    case 32:
    case 33:
    case 34:
    case 35:
        return StepRoomState();
    case 50:
    case 60:
    case 61:
    case 62:
    case 81:
    case 82:
        return StepWaitState();
    case 90:
    case 91:
    case 100:
    case 101:
        return StepRoomDialogState();
    case 110:
    case 111:
    case 112:
    case 113:
    case 114:
        return StepLoginState();
    default:
        break;
    }
}

void Zu_LocalSet::UploadRecord(const int32_t words[12]) {
    lobby::LoginDatagram record = login;
    record.SetKind(lobby::KindRecordUpload);
    // The twelve words fill bytes 16 to 63 of the copied login record, and it is sent only while
    // the lobby link is open.
    for (int n = 0; n < 12; ++n)
        lobby::PutU32(record.bytes.data(), 16 + 4 * size_t(n), uint32_t(words[n]));
    Zu_Tools::WriteErrorLog(kSource, record.PlayerId().c_str(), 342, words[0], words[1], words[2], 1);
    if (Link().IsOpen()) Link().Send(record.bytes.data(), 0);
}
