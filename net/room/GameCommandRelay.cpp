/*
 * Moves game commands between the room's host and its clients. SendGameCommand broadcasts from the
 * host or sends to the host from a client. EnqueueGameCommand files received packets in sequence
 * order, and PollGameCommands runs the host tick and then DrainGameCommands, which applies them in
 * that order. A client applies only the next expected number, asks for gaps and acknowledges.
 * GameCommandDispatch checks each command against the table, finds the sender, runs the handler
 * and, on the host, relays what the handler lets through. The queue, lastProcessed and
 * droppedCommands are shared state, used under the session Lock.
 */
#include "net/room/NetSession.h"
#include "net/room/NetSide.h"

#include "platform/Time.h"

#include <algorithm>

using namespace platform;

void NetSession::SendGameCommand(uint8_t code, const uint8_t* payload, size_t length) {
    // A payload over the packet limit is dropped without a count.
    if (length > netpacket::kMaxPayload) return;
    Lock lock(*this);
    if (hostFlag)
        NetBroadcast(netpacket::kChannelCommand, code, payload, length);
    else
        NetSendToHost(netpacket::kChannelCommand, code, payload, length);
}

void NetSession::EnqueueGameCommand(std::vector<uint8_t> packet, uint8_t code, uint32_t sequence,
                                    SOCKET socket) {
    (void)code;
    Lock lock(*this);
    // A client keeps only numbers from lastProcessed + 1 to lastProcessed + kSequenceWindow; the
    // unsigned difference does the upper check.
    if (!hostFlag) {
        // Late copies, repeats and numbers far beyond anything sent so far are not kept.
        if (sequence <= lastProcessed || sequence - lastProcessed > kSequenceWindow) {
            ++droppedCommands;
            return;
        }
        for (const ReceivedCommand& c : receiveQueue) {
            if (c.sequence == sequence) {
                ++droppedCommands;
                return;
            }
        }
    }
    if (hostFlag) {
        // Only a joined station plays, and none may fill the queue for the others.
        const NetPeer* from = NetFindPeerBySocket(socket);
        const auto queued = std::count_if(receiveQueue.begin(), receiveQueue.end(),
                                          [socket](const ReceivedCommand& c) { return c.socket == socket; });
        if (!from || size_t(queued) >= kReceiveLimitPerPeer) {
            ++droppedCommands;
            return;
        }
    }
    if (receiveQueue.size() >= kReceiveLimit) {
        ++droppedCommands;
        return;
    }
    // The new entry goes after all entries with equal or lower numbers, which keeps the queue
    // ascending and equal numbers in arrival order.
    auto at = receiveQueue.begin();
    while (at != receiveQueue.end() && at->sequence <= sequence)
        ++at;
    receiveQueue.insert(at, ReceivedCommand{sequence, 0, std::move(packet), socket});
}

void NetSession::RequestMissingCommands() {
    Lock lock(*this);
    // Example: with lastProcessed 10 and queued 11 and 14, entry 11 is stamped and 12 and 13 are
    // requested. Entry 14 is then stamped, so the gap is asked for again only after 5000 ms.
    uint32_t expected = lastProcessed + 1;
    int requests = 0;
    const uint32_t now = timeGetTime();
    for (auto it = receiveQueue.begin(); it != receiveQueue.end();) {
        if (it->sequence <= expected) {
            it->stamp = now;
            ++expected;
            ++it;
            continue;
        }
        // Every number missing before this entry is asked for once per walk.
        if ((it->stamp == 0 || now - it->stamp > 5000) && requests < kResendRequestsPerWalk) {
            NetSendResendRequest(expected, linkSocket);
            ++requests;
        }
        ++expected;
        // The walk ends once the request budget is spent while further numbers are still missing.
        if (requests >= kResendRequestsPerWalk && it->sequence > expected) break;
    }
}

void NetSession::DrainGameCommands() {
    Lock lock(*this);
    if (receiveQueue.empty()) return;
    const bool client = !hostFlag;
    if (client) RequestMissingCommands();
    bool processed = false;
    while (!receiveQueue.empty()) {
        ReceivedCommand& head = receiveQueue.front();
        // A client drops stale heads and waits at a gap; the host takes the queue in order without
        // checking numbers.
        if (client && head.sequence <= lastProcessed) {
            receiveQueue.pop_front();
            continue;
        }
        if (client && head.sequence > lastProcessed + 1) break;
        lastProcessed = head.sequence;
        ReceivedCommand command = std::move(head);
        receiveQueue.pop_front();
        NetPacketView view;
        // A packet that fails to parse still advances lastProcessed and counts for the
        // acknowledgement.
        if (ParseNetPacket(command.packet.data(), command.packet.size(), view))
            GameCommandDispatch(view.payload, view.payloadSize, view.type, command.socket);
        processed = true;
        // A hand-over inside a handler voids what is left.
        if (!hostFlag != client) break;
    }
    if (client && processed) NetSendAck(lastProcessed, linkSocket);
}

void NetSession::PollGameCommands() {
    NetHostTick();
    DrainGameCommands();
}

void NetSession::GameCommandDispatch(const uint8_t* payload, size_t size, uint8_t code, SOCKET socket) {
    Lock lock(*this);
    // On the host every command comes from a client.
    const bool fromClient = hostFlag != 0;
    if (!commands.Accepts(code, size, fromClient)) {
        ++droppedCommands;
        return;
    }
    uint32_t sender = 0;
    if (fromClient) {
        NetPeer* peer = NetFindPeerBySocket(socket);
        if (!peer) return; // not a player of this room
        sender = peer->id;
    } else {
        sender = hostId;
    }
    GameCommandContext context{*this, code, payload, size, fromClient, sender, {}};
    // Only commands from clients get a sender kingdom; the host's own keep the default.
    if (fromClient) context.senderKingdom = side.PeerKingdom(sender);
    const CommandOutcome outcome = commands.Find(code)->handler(context);
    if (outcome == CommandOutcome::Drop) ++droppedCommands;
    // Only a host relays a command that its handler marked Relay, with the handler's relayPayload
    // in place of the original when one is set.
    if (outcome != CommandOutcome::Relay || !hostFlag) return;
    if (context.relayPayload.empty())
        SendGameCommand(code, payload, size);
    else
        SendGameCommand(code, context.relayPayload.data(), context.relayPayload.size());
}
