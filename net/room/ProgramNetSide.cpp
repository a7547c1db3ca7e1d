/*
 * Ties the program's single network session to the game. ProgramNetSide maps the NetSide interface
 * onto the game controller, screen settings and main window. ProgramNetConfig picks the port and
 * bind address from the environment, and ProgramNetSession builds the session once. The free
 * functions forward per-frame calls to the session only while it is active.
 */
#include "net/NetHooks.h"
#include "net/lobby/SlotFields.h"
#include "net/room/NetSession.h"
#include "net/room/NetSide.h"

#include "Program/BattleFrame.h"
#include "Program/GameController.h"
#include "Program/MainWindow.h"
#include "Program/NetworkAutoplay.h"
#include "Program/ScreenSettings.h"
#include "platform/NetAddress.h"
#include "windows/WindowHosts.h"
#include "windows/main/Win01Window.h"

#include <cstdio>
#include <cstdlib>

namespace {

// The game the program's session plays in: the controller's fields and the main window.
class ProgramNetSide : public NetSide {
public:
    bool Networked() const override { return TheGameController && TheGameController->networked; }
    uint8_t* Slot(size_t index) override {
        // An out-of-range index falls back to slot 0 instead of reaching past the table.
        if (index >= playerslot::kCount) index = 0;
        // Without a controller, slot bytes live in spare_ so the session still has storage to
        // fill.
        return TheGameController ? TheGameController->players[index].bytes : spare_[index];
    }
    int8_t OwnSlotIndex() const override { return ownSlot_; }
    void SetOwnSlotIndex(int8_t index) override { ownSlot_ = index; }
    void SetHostByte(uint8_t value) override {
        if (TheGameController) TheGameController->isHost = value;
    }
    void OnSessionInit() override {
        BattleStepThreshold = 13;
        if (TheGameController) TheGameController->battleNetHooks = 0;
    }
    void AddChatLine(const char* text, int colour) override {
        if (Win01Window* panel = MainPanel()) panel->AddChatLine(text, colour);
    }
    bool MainPanelExists() const override { return MainPanel() != nullptr; }
    bool InBattle() const override { return TheGameController && TheGameController->mode == 1; }
    void AdvanceDay() override {
        if (TheScreenSettings) ++TheScreenSettings->day;
        if (Win01Window* panel = MainPanel()) panel->ShowDateLine();
    }
    platform::HWND SocketWindow() const override { return AppWindow.window; }
    int32_t PeerKingdom(uint32_t peerId) const override {
        const GameController* c = TheGameController;
        // Outside battle mode (mode 1) any kingdom is allowed; in battle, a peer not among the
        // slots saved at the start, including peer id 0 which never matches, gets kNoKingdom.
        if (!c || c->mode != 1) return kAnyKingdom;
        for (const PlayerSlot& s : c->startedPlayers)
            if (peerId != 0 && slotfields::Id(s) == peerId)
                return static_cast<int32_t>(slotfields::Choice(s));
        return kNoKingdom;
    }
    void OnHostWatch(const char* newHost, int32_t silentFrames) override {
        // Reports only when network autoplay is armed; a null newHost means no successor was
        // elected.
        if (!NetworkAutoplayArmed()) return;
        if (newHost)
            std::printf("host watch: elected \"%s\" after %d frames without the host\n", newHost,
                        silentFrames);
        else
            std::printf("host watch: host unreachable after %d frames\n", silentFrames);
        std::fflush(stdout);
    }

private:
    int8_t ownSlot_ = 0;
    uint8_t spare_[playerslot::kCount][playerslot::kSize] = {};
};

// The room's port; KARDOL_ROOM_PORT moves it (tests run rooms side by side).
NetConfig ProgramNetConfig() {
    NetConfig config;
    // The default port 12496 from NetConfig is passed as the fallback for the variable.
    config.port = platform::ConfiguredPort("KARDOL_ROOM_PORT", config.port);
    // The room listens where the lobby does: on the address it is given, or on every one.
    if (const char* bind = std::getenv("KARDOL_BIND_ADDRESS");
        bind && *bind && platform::ParseDottedAddress(bind) != platform::kAddressNone)
        config.ownAddress = bind;
    return config;
}

bool SessionRunning() {
    return TheNetSession && TheNetSession->sessionActive;
}

} // namespace

NetSession& ProgramNetSession() {
    // Made once and kept to the end of the run: the receive thread may outlive static teardown.
    static NetSession* session = new NetSession(*new ProgramNetSide, ProgramNetConfig());
    // Every call points TheNetSession at the same object, so calling this also makes the global
    // non-null.
    TheNetSession = session;
    return *session;
}

void PollGameCommands() {
    if (SessionRunning()) TheNetSession->PollGameCommands();
}

void NetSendHeartbeat() {
    if (SessionRunning()) TheNetSession->NetSendHeartbeat();
}

void NetHeartbeatTick() {
    if (SessionRunning()) TheNetSession->NetHeartbeatTick();
}

void NetCheckHost() {
    if (SessionRunning()) TheNetSession->NetCheckHost();
}

void RunNetworkFrameHooks() {
    if (SessionRunning()) TheNetSession->RunFrameHooks();
}

void CloseTcpSession() {
    // Closing needs only an existing session, not an active one.
    if (TheNetSession) TheNetSession->CloseTcpSession();
}

void NetCmdAdvanceDay() {
    // Unlike the forwarders above, this creates the session if none exists yet.
    ProgramNetSession().NetCmdAdvanceDay();
}
