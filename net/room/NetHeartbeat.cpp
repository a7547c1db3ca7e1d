/*
 * Keeps the frame timing and the host-loss watch of a networked battle. Each frame, RunFrameHooks
 * polls commands; then the host sends a heartbeat while a client counts one down, and NetCheckHost
 * moves a frame counter on. For the first 200 frames every station times itself, and clients
 * report with code 65. Once every peer has reported, the host sends the largest time and starts
 * monitoring; each client starts on receiving it. While monitoring, a client's heartbeatBalance
 * falls by one per frame and rises by one per heartbeat, and NetHostLossCheck reads it once per
 * 101-frame cycle to warn or to elect a new host.
 */
#include "net/room/NetSession.h"
#include "net/room/NetSide.h"
#include "net/room/NetTexts.h"

#include "engine/ByteReader.h"
#include "platform/Time.h"

#include <algorithm>
#include <string>

using namespace platform;

namespace {
constexpr uint8_t kHeartbeat = 64;
constexpr uint8_t kTimeReport = 65;
constexpr uint8_t kKeepAlive = 66;
} // namespace

void NetSession::RunFrameHooks() {
    PollGameCommands();
    if (hostFlag)
        NetSendHeartbeat();
    else
        NetHeartbeatTick();
    NetCheckHost();
}

void NetSession::NetCheckHost() {
    // A host that left the battle by its menu said so: its successor takes over at once.
    if (!hostFlag && hostLeft.exchange(0)) {
        NetElectAndAnnounce();
        monitoring = 1;
        frameCounter = 0;
        return;
    }
    // A host lost before its time report came would leave this client waiting for heartbeats that
    // never start, in a battle nobody moves on: a broken link starts the watch, and its election.
    if (!hostFlag && !monitoring && linkBroken && side.InBattle()) {
        monitoring = 1;
        heartbeatBalance = 0;
        frameCounter = 0;
    }
    if (monitoring) NetHostLossCheck();
    // -1 marks the timing as done; the counter then stands still. On a client, code 65 sets it
    // back to 0 for the watch.
    if (frameCounter < 0) return;
    if (frameCounter == 0) timingStart = timeGetTime();
    ++frameCounter;
    if (monitoring) {
        // The watch runs in cycles of 101 frames. Drifts of 6 or more, or from -6 to -89, are
        // cleared each cycle, while a deficit of -90 or below is kept and keeps growing.
        if (frameCounter == 101) {
            frameCounter = 0;
            if (heartbeatBalance >= 6 || (heartbeatBalance <= -6 && heartbeatBalance >= -89))
                heartbeatBalance = 0;
        }
        return;
    }
    if (frameCounter == 200) {
        // 0 means "not reported": a timing too quick to measure still counts as reported.
        measuredTime = std::max<uint32_t>(timeGetTime() - timingStart, 1);
        frameCounter = -1;
        if (hostFlag)
            NetStartMonitoring(ownId, measuredTime);
        else
            NetReportFrameTime();
    }
}

void NetSession::NetStartMonitoring(uint32_t id, uint32_t time) {
    Lock lock(*this);
    // Id 0 stands for this station.
    NetPeer* peer = NetFindPeer(id == 0 ? ownId.load() : id);
    if (!peer) return;
    peer->frameTime = time;
    uint32_t largest = 0;
    for (const NetPeer& p : peers) {
        // Any peer still without a report ends the call here, so only the last report to arrive
        // sends the largest time and starts the host's heartbeats.
        if (p.frameTime == 0) return;
        if (p.frameTime > largest) largest = p.frameTime;
    }
    ByteWriter w;
    w.u32(ownId);
    w.u32(largest);
    SendGameCommand(kTimeReport, w.buffer().data(), w.size());
    heartbeatBalance = 0;
    monitoring = 1;
}

void NetSession::NetReportFrameTime() {
    ByteWriter w;
    w.u32(ownId);
    w.u32(measuredTime);
    SendGameCommand(kTimeReport, w.buffer().data(), w.size());
}

void NetSession::NetSendHeartbeat() {
    // Heartbeats go out once per frame, but only after monitoring has started.
    if (monitoring) SendGameCommand(kHeartbeat, nullptr, 0);
}

void NetSession::NetHeartbeatTick() {
    if (monitoring) {
        --heartbeatBalance;
        ++silentFrames;
    }
    const uint32_t now = timeGetTime();
    // 0 means no keep-alive time yet, so a clock reading of 0 is stored as 1. The first call only
    // starts the clock.
    if (lastKeepAlive == 0) {
        lastKeepAlive = now ? now : 1;
        return;
    }
    // Unsigned subtraction keeps the 5-second interval right across a wrap of the millisecond
    // clock. Keep-alives go out whether or not the watch runs, and the host drops peers it has not
    // heard from for 30 seconds.
    if (now - lastKeepAlive > 5000) {
        ByteWriter w;
        w.u32(ownId);
        SendGameCommand(kKeepAlive, w.buffer().data(), w.size());
        lastKeepAlive = now ? now : 1;
    }
}

void NetSession::NetHostLossCheck() {
    // Runs once per watch cycle, at frame 100. With no heartbeats, the balance is about -100 at
    // the first check, which shows the warning once. About -201 and -302 at the next two checks do
    // nothing, and about -403 at the fourth starts the election.
    if (hostFlag || frameCounter != 100) return;
    if (heartbeatBalance < -90 && heartbeatBalance >= -179) {
        if (!unreachableShown && side.MainPanelExists()) {
            side.AddChatLine((std::string(nettext::kPublic) + nettext::kHostUnreachable).c_str(),
                             nettext::kSystemColour);
            unreachableShown = 1;
            side.OnHostWatch(nullptr, silentFrames);
        }
    } else if (heartbeatBalance < -360) {
        NetElectAndAnnounce();
    }
}

void NetSession::NetElectAndAnnounce() {
    std::string name;
    // NetElectHost may block while it reconnects to the successor. The name stays empty when the
    // old host was not in the peer list.
    NetElectHost(name);
    if (side.MainPanelExists()) {
        const std::string line =
            std::string(nettext::kPublic) + nettext::kHostGone + name + nettext::kBecameHost;
        side.AddChatLine(line.c_str(), nettext::kSystemColour);
    }
    side.OnHostWatch(name.c_str(), silentFrames);
    // The watch starts over from zero under the new host.
    heartbeatBalance = 0;
    unreachableShown = 0;
    silentFrames = 0;
}

void NetSession::NetCmdAdvanceDay() {
    const bool networked = side.Networked();
    if (networked && !hostFlag) return; // clients follow the host's command
    side.AdvanceDay();
    // Clients advance on the host's code 80, which is registered with clientMaySend false.
    if (networked) SendGameCommand(80, nullptr, 0);
}

void RegisterRelayControlCommands(GameCommandTable& table) {
    // 64: the host's heartbeat.
    table.Register(kHeartbeat,
                   GameCommandRule{0, 0, false, [](GameCommandContext& c) {
                                       NetSession& s = c.session;
                                       // A heartbeat after the warning clears the deficit and
                                       // announces that the host is back.
                                       if (s.unreachableShown) {
                                           s.unreachableShown = 0;
                                           s.heartbeatBalance = 0;
                                           if (s.side.MainPanelExists()) {
                                               const std::string line =
                                                   std::string(nettext::kPublic) + nettext::kHostBack;
                                               s.side.AddChatLine(line.c_str(), nettext::kSystemColour);
                                           }
                                       }
                                       ++s.heartbeatBalance;
                                       s.silentFrames = 0;
                                       return CommandOutcome::Applied;
                                   }});
    // 65: a station's time for its first 200 frames; from the host, the start of monitoring.
    table.Register(kTimeReport, GameCommandRule{8, 8, true, [](GameCommandContext& c) {
                                                    NetSession& s = c.session;
                                                    ByteReader r(c.payload, c.size);
                                                    r.u32(); // the id named in it: the sender is known
                                                    const uint32_t time = r.u32();
                                                    if (s.hostFlag) {
                                                        // NetStartMonitoring counts a frame time of 0 as no
                                                        // report, so a zero time would stall its wait for
                                                        // all peers.
                                                        if (time == 0) return CommandOutcome::Drop;
                                                        s.NetStartMonitoring(c.senderId, time);
                                                    } else {
                                                        // On a client, the host's report starts the watch at
                                                        // frame 0 of a cycle.
                                                        s.heartbeatBalance = 0;
                                                        s.monitoring = 1;
                                                        s.frameCounter = 0;
                                                    }
                                                    return CommandOutcome::Applied;
                                                }});
    // 66: a client's keep-alive.
    table.Register(kKeepAlive, GameCommandRule{4, 4, true, [](GameCommandContext& c) {
                                                   NetSession& s = c.session;
                                                   // Only the host keeps lastHeard per peer. A clock
                                                   // reading of 0 is stored as 1, because 0 means never
                                                   // heard.
                                                   if (!s.hostFlag) return CommandOutcome::Drop;
                                                   if (NetPeer* peer = s.NetFindPeer(c.senderId)) {
                                                       const uint32_t now = timeGetTime();
                                                       peer->lastHeard = now ? now : 1;
                                                   }
                                                   return CommandOutcome::Applied;
                                               }});
    // 80: a day passes.
    table.Register(80, GameCommandRule{0, 0, false, [](GameCommandContext& c) {
                                           c.session.side.AdvanceDay();
                                           return CommandOutcome::Applied;
                                       }});
}
