/*
 * Keeps a numbered link that resends each datagram until it is acknowledged, over a main UDP
 * socket and an optional reply socket. Create checks that the sockets layer has IPv4 UDP, then
 * opens either a sender (to the lobby server or to the group) or a receiver (bound, and joined to
 * the group unless in role 1). Queue numbers each datagram into sendQueue; SendStep sends one due
 * entry per call, and OnAck removes the entry that an acknowledgement names. Receive drains both
 * sockets through TakeDatagram, which acknowledges, drops per-sender duplicates via SeenBefore and
 * appends to receiveList.
 */
#include "net/MultiCast.h"

#include "engine/FrameClock.h"
#include "engine/Tools.h"
#include "net/LobbyDatagram.h"
#include "platform/Time.h"

#include <algorithm>
#include <vector>

namespace {
constexpr const char* kSource = "Zu_MultiCasting";
// Recent sequence numbers kept per sender, and senders kept, to drop resent duplicates.
constexpr size_t kRecentPerSender = 64;
constexpr size_t kSendersKept = 64;
// Datagrams read per socket and call, so that a flood cannot hold the frame.
constexpr int kReadsPerCall = 256;
// Covers the largest UDP payload over IPv4.
constexpr size_t kLargestDatagram = 65536;
} // namespace

// One buffer is reused by every read, so TakeDatagram copies the bytes out before the next read
// overwrites them.
MultiCast::MultiCast() : buffer(kLargestDatagram) {}

MultiCast::~MultiCast() {
    // Leaves the group first when it was joined.
    Close();
}

// Callers compare times only as unsigned differences, so a wrapped counter still gives the right
// interval: lastSend 0xFFFFFF00 and now 10 differ by 266 ms.
uint32_t MultiCast::Now() const {
    return clock ? clock->Elapsed() : platform::timeGetTime();
}

void MultiCast::ReportError(int code, int line) {
    lastError = code;
    Zu_Tools::WriteErrorLog(kSource, platform::WSAErrorName(code), line, int32_t(sendQueue.size()), 0, 0, 1);
}

// OnAck uses this to accept an acknowledgement from any station when the datagram went to the
// group.
bool MultiCast::IsGroup(const platform::SocketAddress& a) const {
    return a.address == endpoints.groupAddress || platform::IsMulticastAddress(a.address);
}

// Closing first means a second Create starts from nothing. The result is 1 when the link is open
// and 0 on any failure.
int MultiCast::Create(int newMode, int newRole) {
    Close();
    mode = uint8_t(newMode);
    role = uint8_t(newRole);
    // The sockets layer is started and its protocols listed: the link opens only where one of them
    // carries datagrams over IPv4.
    platform::WSADATA data;
    if (const int code = platform::WSAStartup(0x0101, &data); code != 0) return ReportError(code, 45), 0;
    uint32_t size = 0;
    // The first call has no buffer and is expected to fail while setting `size`; success or a zero
    // size means there is no list to read.
    if (platform::EnumProtocolsA(nullptr, nullptr, &size) != -1 || size == 0)
        return ReportError(platform::WSAGetLastError(), 50), 0;
    // The byte size is rounded down to whole entries.
    std::vector<platform::PROTOCOL_INFO> protocols(size / sizeof(platform::PROTOCOL_INFO));
    const int count = platform::EnumProtocolsA(nullptr, protocols.data(), &size);
    if (count == -1) return ReportError(platform::WSAGetLastError(), 60), 0;
    // The reported count is capped at the vector's length, so the search never reads past it.
    const bool udp =
        std::any_of(protocols.begin(), protocols.begin() + std::min<int>(count, int(protocols.size())),
                    [](const platform::PROTOCOL_INFO& p) {
                        return p.iAddressFamily == platform::AF_INET && p.iProtocol == platform::IPPROTO_UDP;
                    });
    // Returns without logging when no protocol fits.
    if (!udp) return 0;
    return mode == 0 ? OpenSender() : OpenReceiver();
}

// Role 1 listens on the lobby port without a group; the other roles bind the group port and join
// the group. A listener has no reply socket until OpenReplyTo opens one.
int MultiCast::OpenReceiver() {
    if (!main.Open()) return ReportError(main.lastError, 173), 0;
    const uint16_t port = role == 1 ? endpoints.lobbyPort : endpoints.groupPort;
    if (!main.Bind(endpoints.bindAddress, port)) {
        ReportError(main.lastError, 190);
        main.Close();
        return 0;
    }
    reply.Close();
    // Reads never wait: the frame goes on when nothing has come.
    main.SetNonBlocking(true);
    if (role != 1 && !main.JoinGroup(endpoints.groupAddress, endpoints.interfaceAddress)) {
        ReportError(main.lastError, 208);
        main.Close();
        return 0;
    }
    return 1;
}

// Role 1 sends to the resolved lobby host. It binds only when a bind address is set, with port 0
// so the system picks one, and it opens no reply socket.
int MultiCast::OpenSender() {
    if (role == 1) {
        if (!main.Open()) return ReportError(main.lastError, 224), 0;
        const auto address = platform::ResolveHost(lobbyHost.c_str());
        if (!address) {
            ReportError(platform::WSAEHOSTUNREACH, 239);
            main.Close();
            return 0;
        }
        if (endpoints.bindAddress && !main.Bind(endpoints.bindAddress, 0)) {
            ReportError(main.lastError, 260);
            main.Close();
            return 0;
        }
        main.SetNonBlocking(true);
        defaultDestination = {*address, endpoints.lobbyPort};
        return 1;
    }
    // A group sender binds, chooses the multicast interface, targets the group, and then opens the
    // reply socket on which answers arrive.
    if (!main.Open()) return ReportError(main.lastError, 249), 0;
    if (!main.Bind(endpoints.bindAddress, 0)) {
        ReportError(main.lastError, 260);
        main.Close();
        return 0;
    }
    if (!main.SetMulticastInterface(endpoints.interfaceAddress)) {
        ReportError(main.lastError, 267);
        main.Close();
        return 0;
    }
    main.SetNonBlocking(true);
    defaultDestination = {endpoints.groupAddress, endpoints.groupPort};
    return OpenReplySocket();
}

int MultiCast::OpenReplySocket() {
    if (!reply.Open()) return ReportError(reply.lastError, 119), 0;
    // Closing main as well keeps Create from leaving a half-open link behind.
    if (!reply.Bind(endpoints.bindAddress, endpoints.replyPort)) {
        ReportError(reply.lastError, 128);
        reply.Close();
        main.Close();
        return 0;
    }
    reply.SetNonBlocking(true);
    return 1;
}

void MultiCast::OpenReplyTo(uint32_t address) {
    // One reply socket serves every answer: queued answers keep the socket they were sent on.
    if (!reply.IsOpen()) {
        if (!reply.Open()) {
            ReportError(reply.lastError, 150);
            return;
        }
        if (endpoints.bindAddress) reply.Bind(endpoints.bindAddress, 0);
        reply.SetNonBlocking(true);
    }
    // This is set every time, even when the socket was already open.
    replyAddress = {address, endpoints.replyPort};
}

int MultiCast::Close() {
    // Only a listener outside role 1 joined the group, so only that case leaves it.
    if (main.IsOpen() && mode != 0 && role != 1)
        main.LeaveGroup(endpoints.groupAddress, endpoints.interfaceAddress);
    main.Close();
    reply.Close();
    // Emptying the queues and sender windows keeps a reopened link from resending old datagrams or
    // treating new numbers as duplicates. sequence is kept, so numbering goes on.
    receiveList.clear();
    sendQueue.clear();
    senders.clear();
    lastError = 0;
    return 1;
}

// The length comes from the header word at offset 2, and the caller's buffer must hold that many
// bytes. The sequence goes in at offset 4 and the flags at offset 8. Setting lastSend back by
// kResendMs makes the entry due at once: at now 12000 lastSend is 7000, a gap of 5000.
int MultiCast::Queue(bool onReplySocket, const uint8_t* datagram, const platform::SocketAddress& to,
                     int flags, uint32_t pingList, uint32_t pingRecord) {
    const uint16_t length = lobby::GetU16(datagram, 2);
    if (length < lobby::kHeaderSize) return 0;
    Entry e;
    e.onReplySocket = onReplySocket;
    e.destination = to;
    e.datagram.assign(datagram, datagram + length);
    lobby::PutU32(e.datagram.data(), 4, sequence++);
    e.datagram[8] = uint8_t(flags);
    e.flags = uint8_t(flags);
    e.lastSend = Now() - kResendMs;
    e.pingList = pingList;
    e.pingRecord = pingRecord;
    // A datagram is resent until it is answered, however long that takes; only a queue that a
    // silent receiver has let grow this far gives up its oldest datagram.
    if (sendQueue.size() >= kMaxQueued) {
        Zu_Tools::WriteErrorLog(kSource, "Send queue full", 492, int32_t(sendQueue.size()),
                                sendQueue.front().datagram[1], 0, 1);
        sendQueue.erase(sendQueue.begin());
    }
    sendQueue.push_back(std::move(e));
    return 1;
}

int MultiCast::Send(const uint8_t* datagram, int flags) {
    // Goes out on the main socket to the destination that Create chose.
    Queue(false, datagram, defaultDestination, flags);
    return 1;
}

int MultiCast::SendTo(const uint8_t* datagram, const platform::SocketAddress& to, int flags) {
    // Outside role 1, SendTo prefers the reply socket; SendStep falls back to main when the reply
    // socket is closed.
    Queue(role != 1, datagram, to, flags);
    return 1;
}

int MultiCast::SendPing(uint32_t listSelector, uint32_t recordId, const platform::SocketAddress& to) {
    uint8_t ping[lobby::kPingSize] = {};
    lobby::PutHeader(ping, lobby::KindPing, lobby::kPingSize);
    lobby::PutU32(ping, 12, listSelector);
    // The wire word names the record by id, never by its place in memory.
    lobby::PutU32(ping, 16, recordId);
    // The list and record are kept in the entry so that OnAck can report the answer.
    return Queue(role != 1, ping, to, 0, listSelector, recordId);
}

// Acknowledgements go out at once rather than through the queue. They carry the acknowledged
// sequence and kNoAck, so the receiver does not acknowledge them in turn.
void MultiCast::SendAck(bool onReplySocket, const platform::SocketAddress& to, uint32_t seq) {
    uint8_t ack[lobby::kHeaderSize] = {};
    lobby::PutHeader(ack, lobby::KindAck, lobby::kHeaderSize);
    lobby::PutU32(ack, 4, seq);
    ack[8] = lobby::kNoAck;
    platform::UdpSocket& s = onReplySocket && reply.IsOpen() ? reply : main;
    if (s.SendTo(ack, sizeof ack, to, role == 1 ? 0 : platform::MSG_DONTROUTE) < 0)
        ReportError(s.lastError, 367);
}

// Picks the first due entry in queue order and sends only that one. The result is 1 when a send
// was attempted and 0 when nothing was due.
int MultiCast::SendStep() {
    if (sendQueue.empty()) return 0;
    const uint32_t now = Now();
    auto it = std::find_if(sendQueue.begin(), sendQueue.end(),
                           [now](const Entry& e) { return now - e.lastSend >= kResendMs; });
    if (it == sendQueue.end()) return 0;
    it->lastSend = now;
    ++it->sends;
    platform::UdpSocket& s = it->onReplySocket && reply.IsOpen() ? reply : main;
    bool drop = false;
    if (s.SendTo(it->datagram.data(), it->datagram.size(), it->destination,
                 role == 1 ? 0 : platform::MSG_DONTROUTE) < 0) {
        ReportError(s.lastError, 492);
        // After a failed send, a ping stays queued so TakeUnansweredPings can still find it; any
        // other kind is dropped.
        drop = it->datagram[1] != lobby::KindPing;
    }
    if ((it->flags & lobby::kSendOnce) || drop) sendQueue.erase(it);
    return 1;
}

// Entries match by sequence. For a unicast entry the sender's address must also match, though its
// port is not compared.
void MultiCast::OnAck(const platform::SocketAddress& from, uint32_t seq) {
    auto it = std::find_if(sendQueue.begin(), sendQueue.end(), [&](const Entry& e) {
        if (lobby::GetU32(e.datagram.data(), 4) != seq) return false;
        // An answer to a datagram for one receiver must come from that receiver.
        return IsGroup(e.destination) || e.destination.address == from.address;
    });
    if (it == sendQueue.end()) return;
    if (it->datagram[1] == lobby::KindPing && pingAnswered) {
        // Elapsed time since the last send, in 16 ms steps capped at 8: 40 ms gives 2 and 200 ms
        // gives 8.
        const uint32_t step = std::min<uint32_t>((Now() - it->lastSend) >> 4, 8);
        pingAnswered(it->pingList, it->pingRecord, uint8_t(step));
    }
    sendQueue.erase(it);
}

// Senders are kept most recent first, and the least recent is evicted when 64 are held. Each
// sender remembers its last 64 sequences, so a resend older than that window is delivered again.
bool MultiCast::SeenBefore(const platform::SocketAddress& from, uint32_t seq) {
    auto it =
        std::find_if(senders.begin(), senders.end(), [&](const SenderWindow& w) { return w.sender == from; });
    if (it == senders.end()) {
        if (senders.size() >= kSendersKept) senders.pop_back();
        senders.push_front({from, {}});
        it = senders.begin();
    } else if (it != senders.begin()) {
        senders.splice(senders.begin(), senders, it);
        it = senders.begin();
    }
    if (std::find(it->recent.begin(), it->recent.end(), seq) != it->recent.end()) return true;
    it->recent.push_back(seq);
    if (it->recent.size() > kRecentPerSender) it->recent.pop_front();
    return false;
}

// Reads at most 256 datagrams and stops at the first error; WSAEWOULDBLOCK means nothing is left.
// The result is 1 only when the main socket delivered something.
int MultiCast::ReceiveOn(platform::UdpSocket& socket, bool isReply) {
    int fromMain = 0;
    for (int n = 0; n < kReadsPerCall && socket.IsOpen(); ++n) {
        platform::SocketAddress from;
        const int got = socket.ReceiveFrom(buffer.data(), buffer.size(), &from);
        if (got < 0) {
            if (socket.lastError != platform::WSAEWOULDBLOCK && socket.lastError != platform::WSAECONNRESET)
                ReportError(socket.lastError, isReply ? 531 : 563);
            break;
        }
        if (!isReply) fromMain = 1;
        TakeDatagram(from, buffer.data(), size_t(got), isReply);
    }
    return fromMain;
}

void MultiCast::TakeDatagram(const platform::SocketAddress& from, const uint8_t* bytes, size_t size,
                             bool isReply) {
    lobby::Header h;
    // Anything that is not a whole datagram of a known kind is dropped unanswered.
    if (!lobby::DecodeHeader(bytes, size, &h)) return;
    // Acknowledgements are neither acknowledged nor put in the receive list.
    if (h.kind == lobby::KindAck) {
        OnAck(from, h.sequence);
        return;
    }
    if (!(h.flags & lobby::kNoAck)) SendAck(isReply, from, h.sequence);
    // A resend whose acknowledgement was lost is answered again but delivered once.
    if (!(h.flags & lobby::kSendOnce) && SeenBefore(from, h.sequence)) return;
    Received r;
    r.sender = from;
    r.bytes.assign(bytes, bytes + size);
    r.fromReplySocket = isReply ? 1 : 0;
    receiveList.push_back(std::move(r));
}

int MultiCast::Receive() {
    // The reply socket is read first. The result reflects only main, so it is 0 when main is
    // closed.
    if (reply.IsOpen()) ReceiveOn(reply, true);
    if (!main.IsOpen()) return 0;
    return ReceiveOn(main, false);
}

void MultiCast::RemoveQueued(int marker, int kind) {
    if (marker == -1) {
        sendQueue.clear();
        return;
    }
    // Byte 0 holds the marker and byte 1 the kind.
    sendQueue.remove_if([&](const Entry& e) { return e.datagram[0] == marker && e.datagram[1] == kind; });
}

// Removes every queued ping of that list and returns its record ids in queue order; a late
// acknowledgement then finds nothing to report.
std::vector<uint32_t> MultiCast::TakeUnansweredPings(uint32_t listSelector) {
    std::vector<uint32_t> ids;
    sendQueue.remove_if([&](const Entry& e) {
        if (e.datagram[1] != lobby::KindPing || e.pingList != listSelector) return false;
        ids.push_back(e.pingRecord);
        return true;
    });
    return ids;
}
