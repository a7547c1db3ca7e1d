/*
 * Keeps the update client's UDP datagrams reliable. Open sets up the sockets for one of four
 * setups: a sender to one resolved server, a sender to the local group with its own reply socket,
 * or a listener on the server port or the group port. Queue stamps each outgoing datagram with a
 * running sequence, its flags and its length, and ResendDue sends it again until OnAck removes it.
 * Receive polls the sockets without waiting, and TakeDatagram acknowledges each arrival and keeps
 * it for TakeReceived. Close runs on every Open, every failure and destruction, and deletes every
 * queued node.
 */
#include "update/client/UpdateTransport.h"

#include "platform/Time.h"
#include "update/client/UpdateDatagram.h"

#include <algorithm>
#include <vector>

using namespace platform;

UpdateTransport::~UpdateTransport() {
    Close();
}

// Built on the first call; its destructor closes the sockets at program exit.
UpdateTransport& UpdateTransport::Instance() {
    static UpdateTransport transport;
    return transport;
}

// Close runs before SetError because Close resets lastError to 0, which would otherwise wipe the
// code.
bool UpdateTransport::Fail(int code) {
    Close();
    SetError(static_cast<uint32_t>(code));
    return false;
}

int UpdateTransport::Open(uint8_t newMode, uint8_t newRole, const char* server) {
    // This Close still sees the previous role, so a group socket is left under its old setup
    // before mode and role change.
    Close();
    mode = newMode;
    role = newRole;
    const uint16_t serverPort = ConfiguredPort("KARDOL_UPDATE_PORT", kServerPort);
    const uint16_t groupPort = ConfiguredPort("KARDOL_UPDATE_GROUP_PORT", kGroupPort);
    const uint16_t replyPort = ConfiguredPort("KARDOL_UPDATE_REPLY_PORT", kReplyPort);
    // The sockets layer is started and its protocols listed: only one that carries datagrams over
    // IPv4 will do.
    WSADATA data;
    if (const int code = WSAStartup(0x0101, &data); code != 0) return Fail(code);
    uint32_t size = 0;
    // With no buffer the call is expected to fail and report the size it needs; a success or a
    // zero size means there is nothing to list.
    if (EnumProtocolsA(nullptr, nullptr, &size) != -1 || size == 0) return Fail(WSAGetLastError());
    std::vector<PROTOCOL_INFO> protocols(size / sizeof(PROTOCOL_INFO));
    const int count = EnumProtocolsA(nullptr, protocols.data(), &size);
    if (count == -1) return Fail(WSAGetLastError());
    // The count is clamped so the list never reaches past the entries that were allocated.
    protocols.resize(static_cast<size_t>(std::clamp<int>(count, 0, static_cast<int>(protocols.size()))));
    if (std::none_of(protocols.begin(), protocols.end(), [](const PROTOCOL_INFO& p) {
            return p.iAddressFamily == AF_INET && p.iProtocol == IPPROTO_UDP;
        }))
        return Fail(WSAEPROTONOSUPPORT);
    UdpSocket& main = mainSocket;
    if (!main.Open()) return Fail(main.lastError);

    if (mode != 0) {
        // The server-role listener binds the server port and every other listener binds the group
        // port; only the non-server listener then joins kGroup.
        if (!main.Bind(0, role == 1 ? serverPort : groupPort)) return Fail(main.lastError);
        replySocket.Close();
        if (role == 1) {
            if (!main.SetNonBlocking(true)) return Fail(main.lastError);
        } else if (!main.JoinGroup(kGroup, MulticastInterface())) {
            return Fail(main.lastError);
        }
        // The listening side reads without waiting either way: a pass never blocks.
        if (!main.SetNonBlocking(true)) return Fail(main.lastError);
        return 1;
    }

    if (role == 1) {
        // The unicast sender only resolves its target here and sets the main socket to
        // non-blocking.
        const auto address = ResolveHost(server);
        if (!address) return Fail(WSAHOST_NOT_FOUND);
        target = SocketAddress{*address, serverPort};
        if (!main.SetNonBlocking(true)) return Fail(main.lastError);
        return 1;
    }
    // The group sender binds any port and sends to kGroup. Answers come back on replySocket at
    // replyPort, which SendTo also uses for this role.
    if (!main.Bind(0, 0)) return Fail(main.lastError);
    if (!main.SetMulticastInterface(MulticastInterface())) return Fail(main.lastError);
    if (!main.SetNonBlocking(true)) return Fail(main.lastError);
    target = SocketAddress{kGroup, groupPort};
    if (!replySocket.Open()) return Fail(replySocket.lastError);
    if (!replySocket.Bind(0, replyPort)) return Fail(replySocket.lastError);
    if (!replySocket.SetNonBlocking(true)) return Fail(replySocket.lastError);
    return 1;
}

void UpdateTransport::ClearLists() {
    // Nodes are stored as integers, so each one is cast back and deleted before its node is
    // removed.
    while (sendQueue.First()) {
        delete reinterpret_cast<SendEntry*>(sendQueue.CurrentValue());
        sendQueue.RemoveCurrent();
    }
    while (receiveList.First()) {
        delete reinterpret_cast<Received*>(receiveList.CurrentValue());
        receiveList.RemoveCurrent();
    }
}

void UpdateTransport::Close() {
    if (role == 0 && mainSocket.IsOpen()) mainSocket.LeaveGroup(kGroup, MulticastInterface());
    mainSocket.Close();
    replySocket.Close();
    ClearLists();
    lastError = 0;
}

void UpdateTransport::Queue(const std::vector<uint8_t>& datagram, uint8_t flags, UdpSocket* socket,
                            const SocketAddress& destination) {
    // A datagram shorter than the header cannot hold its stamps, and one longer than 65535 bytes
    // cannot fit the 16-bit length word, so either is dropped silently.
    if (datagram.size() < UpdateDatagram::kHeaderSize || datagram.size() > 0xFFFF) return;
    auto* entry = new SendEntry;
    entry->socket = socket;
    entry->destination = destination;
    entry->datagram = datagram;
    entry->flags = flags;
    // Sequence, then flags; the length word is the copy's size.
    const uint32_t seq = sequence++;
    for (int i = 0; i < 4; ++i)
        entry->datagram[4 + i] = static_cast<uint8_t>(seq >> (8 * i));
    entry->datagram[8] = flags;
    entry->datagram[2] = static_cast<uint8_t>(datagram.size());
    entry->datagram[3] = static_cast<uint8_t>(datagram.size() >> 8);
    // Dating the entry back by kResendMs makes the next ResendDue send it at once, because now
    // minus lastSend equals 5000, which is not below kResendMs.
    entry->lastSend = timeGetTime() - kResendMs;
    // Resent until answered; only a queue grown this far by a silent server loses its oldest.
    if (sendQueue.GetCount() >= static_cast<int>(kMaxQueued)) {
        auto* oldest = reinterpret_cast<SendEntry*>(sendQueue.First());
        sendQueue.RemoveCurrent();
        delete oldest;
    }
    sendQueue.Last();
    sendQueue.Add(reinterpret_cast<uintptr_t>(entry));
}

void UpdateTransport::Send(const std::vector<uint8_t>& datagram, uint8_t flags, UdpSocket* socket) {
    Queue(datagram, flags, socket ? socket : &mainSocket, target);
}

void UpdateTransport::SendTo(const std::vector<uint8_t>& datagram, const SocketAddress& address,
                             uint8_t flags) {
    Queue(datagram, flags, role == 1 ? &mainSocket : &replySocket, address);
}

void UpdateTransport::OnAck(uint32_t seq, const SocketAddress& from) {
    // The sequence is read back from the bytes that Queue stamped, so it matches the sequence that
    // went out on the wire.
    for (uintptr_t v = sendQueue.First(); v != 0; v = sendQueue.Next()) {
        auto* entry = reinterpret_cast<SendEntry*>(v);
        if (entry->datagram.size() < 8) continue;
        const uint32_t queued = static_cast<uint32_t>(entry->datagram[4]) | (entry->datagram[5] << 8) |
                                (entry->datagram[6] << 16) |
                                (static_cast<uint32_t>(entry->datagram[7]) << 24);
        // A unicast entry is answered only by its destination; the group's by anyone.
        const bool group = entry->destination.address == kGroup;
        // Only the first match is removed, so a repeated acknowledgement finds nothing and changes
        // nothing.
        if (queued == seq && (group || entry->destination == from)) {
            sendQueue.RemoveCurrent();
            delete entry;
            return;
        }
    }
}

int UpdateTransport::ResendDue() {
    const uint32_t now = timeGetTime();
    for (uintptr_t v = sendQueue.First(); v != 0; v = sendQueue.Next()) {
        auto* entry = reinterpret_cast<SendEntry*>(v);
        // The unsigned subtraction stays correct when timeGetTime wraps around.
        if (now - entry->lastSend < kResendMs) continue;
        entry->lastSend = now;
        ++entry->tries;
        // Every role except the server role sends with MSG_DONTROUTE, which keeps its traffic on
        // the local network.
        const int flags = role == 1 ? 0 : MSG_DONTROUTE;
        bool remove = (entry->flags & UpdateDatagram::kSendOnce) != 0;
        if (entry->socket->SendTo(entry->datagram.data(), entry->datagram.size(), entry->destination, flags) <
            0) {
            SetError(static_cast<uint32_t>(entry->socket->lastError));
            remove = true;
        }
        if (remove) {
            sendQueue.RemoveCurrent();
            delete entry;
        }
        // Each call sends at most one entry, so a caller has to call again until 0 comes back to
        // flush everything that is due.
        return 1;
    }
    return 0;
}

int UpdateTransport::ReceiveFrom(UdpSocket& socket, int fromReplySocket) {
    SocketAddress sender;
    const int n = socket.ReceiveFrom(buffer_.data(), buffer_.size(), &sender);
    if (n < 0) {
        // WSAEWOULDBLOCK only means nothing was waiting on the non-blocking socket, so it is not
        // recorded as an error.
        if (socket.lastError != WSAEWOULDBLOCK) SetError(static_cast<uint32_t>(socket.lastError));
        return 0;
    }
    TakeDatagram(socket, sender, buffer_.data(), static_cast<size_t>(n), fromReplySocket);
    return 1;
}

void UpdateTransport::TakeDatagram(UdpSocket& socket, const SocketAddress& sender, const uint8_t* bytes,
                                   size_t n, int fromReplySocket) {
    // The update server is the only sender the client listens to.
    if (mode == 0 && role == 1 && !(sender == target)) return;
    const auto header = UpdateDatagram::DecodeHeader(bytes, n);
    if (!header) return;
    if (header->type == UpdateDatagram::Ack) {
        OnAck(header->sequence, sender);
        return;
    }
    if (!(header->flags & UpdateDatagram::kNoAck)) {
        const auto ack = UpdateDatagram::EncodeAck(header->sequence);
        // The acknowledgement goes back on the socket the datagram arrived on, and its send result
        // is not checked. If it is lost, the peer resends, and the copy is kept a second time.
        socket.SendTo(ack.data(), ack.size(), sender, role == 1 ? 0 : MSG_DONTROUTE);
    }
    auto* node = new Received;
    node->sender = sender;
    node->datagram.assign(bytes, bytes + n);
    node->fromReplySocket = fromReplySocket;
    receiveList.Last();
    receiveList.Add(reinterpret_cast<uintptr_t>(node));
}

int UpdateTransport::Receive() {
    // The reply socket's result is ignored, so the return value reflects only the main socket.
    if (replySocket.IsOpen()) ReceiveFrom(replySocket, 1);
    if (!mainSocket.IsOpen()) return 0;
    return ReceiveFrom(mainSocket, 0);
}

// Ownership passes to the caller, and Close will not free a node once it has been taken.
UpdateTransport::Received* UpdateTransport::TakeReceived() {
    const uintptr_t v = receiveList.First();
    if (!v) return nullptr;
    receiveList.RemoveCurrent();
    return reinterpret_cast<Received*>(v);
}
