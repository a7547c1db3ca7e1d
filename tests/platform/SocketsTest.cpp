#include "platform/Sockets.h"
#include "platform/Messages.h"
#include "platform/UdpSocket.h"
#include "tests/support/seams/MessageQueueSeams.h"
#include "tests/support/seams/SocketSeams.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <thread>

using namespace platform;

// Codes outside the table, 0 included, all fall back to the same catch-all name.
TEST(Sockets, NamesErrorsAndAddressesTheWinSockWay) {
    const struct {
        int code;
        const char* name;
    } names[] = {{10035, "WSAEWOULDBLOCK"},  {10054, "WSAECONNRESET"},
                 {10061, "WSAECONNREFUSED"}, {10093, "WSANOTINITIALISED"},
                 {10101, "WSAEDISCON"},      {10071, "WSAEREMOTE"},
                 {0, "WSA_UnKnow"},          {12345, "WSA_UnKnow"}};
    for (const auto& n : names)
        EXPECT_STREQ(WSAErrorName(n.code), n.name) << n.code;

    // Every socket kind reports the system's errors by the same numbers.
    const struct {
        int system;
        int winsock;
    } errors[] = {{EAGAIN, WSAEWOULDBLOCK}, {ECONNRESET, WSAECONNRESET},
                  {EPIPE, WSAECONNRESET},   {ENOTSOCK, WSAENOTSOCK},
                  {ENETDOWN, WSAENETDOWN},  {EMSGSIZE, WSAEMSGSIZE},
                  {ENOMEM, WSAENOBUFS},     {0, WSAEINVAL}};
    // Several errno values can share one WinSock code: EPIPE and ECONNRESET both become
    // WSAECONNRESET. An errno of 0 comes back as WSAEINVAL rather than as success.
    for (const auto& e : errors)
        EXPECT_EQ(WinSockErrorOf(e.system), e.winsock) << e.system;

    const struct {
        const char* text;
        uint32_t hostOrder;
    } addresses[] = {{"127.0.0.1", 0x7F000001},
                     {"192.168.0.1", 0xC0A80001},
                     {"0.0.0.0", 0},
                     {"256.0.0.1", 0xFFFFFFFF},
                     {"1.2.3", 0xFFFFFFFF},
                     {"1.2.3.4 ", 0xFFFFFFFF},
                     {"a.b.c.d", 0xFFFFFFFF},
                     {"", 0xFFFFFFFF}};
    for (const auto& a : addresses) {
        const uint32_t v = inet_addr(a.text);
        EXPECT_EQ(v == 0xFFFFFFFFu ? v : ntohl(v), a.hostOrder) << a.text;
    }
    // inet_ntoa turns the parsed value back into the same dotted text.
    in_addr a;
    a.s_addr = inet_addr("10.20.30.40");
    EXPECT_STREQ(inet_ntoa(a), "10.20.30.40");
}

// The first call, with no buffer, fails with -1 and WSAENOBUFS but stores the bytes needed in
// size. The second call fills the records and returns how many there are: two, with TCP first and
// UDP second.
TEST(Sockets, ListsTheTcpProtocolInTwoCalls) {
    uint32_t size = 0;
    EXPECT_EQ(EnumProtocolsA(nullptr, nullptr, &size), -1);
    EXPECT_EQ(WSAGetLastError(), WSAENOBUFS);
    // size is in bytes, so dividing by the record size gives the element count.
    std::vector<PROTOCOL_INFO> records(size / sizeof(PROTOCOL_INFO));
    ASSERT_EQ(EnumProtocolsA(nullptr, records.data(), &size), 2);
    EXPECT_EQ(records[0].iAddressFamily, AF_INET);
    EXPECT_EQ(records[0].iProtocol, IPPROTO_TCP);
    EXPECT_EQ(records[0].iSocketType, SOCK_STREAM);
    EXPECT_EQ(records[1].iProtocol, IPPROTO_UDP);
}

// Walks one connection through its event messages: FD_ACCEPT on the listener, then FD_CLOSE on the
// accepted socket. Each event is posted to the window with the socket in wParam and the event in
// the low word of lParam.
TEST(Sockets, PostsAcceptAndCloseAndNeverReusesAHandle) {
    ResetMessageQueue();
    HWND window = AllocateWindowHandle();
    const SOCKET listener = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    ASSERT_NE(listener, INVALID_SOCKET);
    // Besides INVALID_SOCKET, zero is never handed out as a handle either.
    ASSERT_NE(listener, 0u);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(bind(listener, &a, sizeof a), 0);
    ASSERT_EQ(listen(listener, 5), 0);
    int len = sizeof a;
    // The address was bound with port 0; reading it back gives the port the system chose, which
    // connect below needs.
    ASSERT_EQ(getsockname(listener, &a, &len), 0);
    ASSERT_EQ(WSAAsyncSelect(listener, window, 200, FD_ACCEPT), 0);

    const SOCKET client = socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(connect(client, &a, sizeof a), 0);
    // Polls the queue for up to three seconds, since the event need not be queued yet when connect
    // returns.
    auto next = [&](MSG& msg) {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        while (std::chrono::steady_clock::now() < end) {
            if (PeekMessage(&msg, window, 0, 0, PM_REMOVE)) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return false;
    };
    MSG msg;
    ASSERT_TRUE(next(msg));
    EXPECT_EQ(msg.message, 200u);
    EXPECT_EQ(msg.wParam, listener);
    EXPECT_EQ(msg.lParam & 0xFFFF, FD_ACCEPT);
    sockaddr_in peer{};
    const SOCKET accepted = accept(listener, &peer, nullptr);
    ASSERT_NE(accepted, INVALID_SOCKET);
    EXPECT_EQ(ntohl(peer.sin_addr.s_addr), 0x7F000001u);
    // Only FD_CLOSE is selected here, so the data that arrives below must post no message.
    ASSERT_EQ(WSAAsyncSelect(accepted, window, 201, FD_CLOSE), 0);

    // Non-blocking now: nothing to read is WSAEWOULDBLOCK, not a wait.
    char byte;
    EXPECT_EQ(recv(accepted, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    ASSERT_EQ(send(client, "x", 1, 0), 1);
    // The short sleep gives the byte time to reach the accepted end before FIONREAD counts it.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    uint32_t waiting = 0;
    EXPECT_EQ(ioctlsocket(accepted, FIONREAD, &waiting), 0);
    EXPECT_EQ(waiting, 1u);
    EXPECT_FALSE(PeekMessage(&msg, window, 0, 0, PM_NOREMOVE)) << "data is no event of ours";

    // Closing the client end is what makes the accepted socket report FD_CLOSE.
    closesocket(client);
    ASSERT_TRUE(next(msg));
    EXPECT_EQ(msg.message, 201u);
    EXPECT_EQ(msg.wParam, accepted);
    EXPECT_EQ(msg.lParam & 0xFFFF, FD_CLOSE);
    closesocket(accepted);
    // Handle numbers keep rising, so the new socket gets a number above the closed one and the old
    // number stays invalid.
    const SOCKET again = socket(AF_INET, SOCK_STREAM, 0);
    EXPECT_GT(again, accepted); // a stale handle never names a new socket
    EXPECT_EQ(recv(accepted, &byte, 1, 0), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    closesocket(again);
    closesocket(listener);
    ResetMessageQueue();
}

TEST(Sockets, RefusesNonLoopbackDestinationsInLoopbackMode) {
    // The call a test makes and the variable a test program's environment sets guard alike.
    for (const bool byVariable : {false, true}) {
        if (byVariable)
            setenv("KARDOL_LOOPBACK_ONLY", "1", 1);
        else
            SetLoopbackOnly(true);
        const SOCKET s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(9);
        a.sin_addr.s_addr = inet_addr("192.0.2.1");
        EXPECT_EQ(connect(s, &a, sizeof a), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEACCES);
        const SOCKET d = socket(AF_INET, SOCK_DGRAM, 0);
        EXPECT_EQ(sendto(d, "x", 1, 0, &a, sizeof a), SOCKET_ERROR);
        EXPECT_EQ(WSAGetLastError(), WSAEACCES);
        EXPECT_TRUE(DestinationAllowed(0x7F000002));
        EXPECT_FALSE(DestinationAllowed(0xE9010101)) << "a real group leaves the machine";
        closesocket(s);
        closesocket(d);
        SetLoopbackOnly(false);
        unsetenv("KARDOL_LOOPBACK_ONLY");
    }
    EXPECT_TRUE(DestinationAllowed(0xC0000201));
}

// Dotted text and host-order values are checked in both directions.
TEST(Sockets, SharedAddressHelpers) {
    const struct {
        uint32_t address;
        const char* text;
    } dotted[] = {{0x7F000001, "127.0.0.1"}, {0, "0.0.0.0"}, {0xE9010101, "233.1.1.1"}};
    for (const auto& d : dotted) {
        EXPECT_EQ(DottedAddress(d.address), d.text);
        EXPECT_EQ(ParseDottedAddress(d.text), d.address);
    }
    // Multicast is the range 0xE0000000 to 0xEFFFFFFF; the value just past it and loopback are not
    // multicast.
    EXPECT_TRUE(IsMulticastAddress(0xE0000000));
    EXPECT_TRUE(IsMulticastAddress(0xEFFFFFFF));
    EXPECT_FALSE(IsMulticastAddress(0xF0000000));
    EXPECT_FALSE(IsMulticastAddress(0x7F000001));

    EXPECT_EQ(ResolveHost("127.0.0.7"), 0x7F000007u);
    EXPECT_EQ(ResolveHost("localhost"), 0x7F000001u);
    // Empty and null host names give no address rather than a default one.
    EXPECT_EQ(ResolveHost(""), std::nullopt);
    EXPECT_EQ(ResolveHost(nullptr), std::nullopt);

    // ConfiguredPort returns the given default, 9997 here, when the variable is unset, empty, 0,
    // above 65535 or not all digits. Only values from 1 to 65535 are taken.
    const struct {
        const char* value;
        uint16_t port;
    } ports[] = {{nullptr, 9997}, {"", 9997},      {"4000", 4000}, {"65535", 65535},
                 {"0", 9997},     {"65536", 9997}, {"12ab", 9997}};
    for (const auto& p : ports) {
        if (p.value)
            setenv("KARDOL_TEST_PORT", p.value, 1);
        else
            unsetenv("KARDOL_TEST_PORT");
        EXPECT_EQ(ConfiguredPort("KARDOL_TEST_PORT", 9997), p.port) << (p.value ? p.value : "unset");
    }
    unsetenv("KARDOL_TEST_PORT");

    unsetenv("KARDOL_MULTICAST_IF");
    EXPECT_EQ(MulticastInterface(), 0x7F000001u);
    setenv("KARDOL_MULTICAST_IF", "127.0.0.9", 1);
    EXPECT_EQ(MulticastInterface(), 0x7F000009u);
    setenv("KARDOL_MULTICAST_IF", "nonsense", 1);
    EXPECT_EQ(MulticastInterface(), 0x7F000001u);
    unsetenv("KARDOL_MULTICAST_IF");
}

// b is bound to a system-chosen loopback port and made non-blocking, so the first read returns
// WSAEWOULDBLOCK instead of waiting.
TEST(Sockets, CarriesDatagramsIncludingEmptyOnes) {
    const SOCKET a = socket(AF_INET, SOCK_DGRAM, IPPROTO_UDP);
    const SOCKET b = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = inet_addr("127.0.0.1");
    ASSERT_EQ(bind(b, &to, sizeof to), 0);
    int len = sizeof to;
    ASSERT_EQ(getsockname(b, &to, &len), 0);
    uint32_t on = 1;
    ASSERT_EQ(ioctlsocket(b, FIONBIO, &on), 0);
    char buffer[64];
    sockaddr_in from{};
    EXPECT_EQ(recvfrom(b, buffer, sizeof buffer, 0, &from, nullptr), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    // A zero-length datagram is delivered as a read of 0 bytes, ahead of the five-byte one sent
    // after it. So a 0 from recvfrom here is a message, not a closed peer.
    ASSERT_EQ(sendto(a, "", 0, 0, &to, sizeof to), 0);
    ASSERT_EQ(sendto(a, "hello", 5, MSG_DONTROUTE, &to, sizeof to), 5);
    // WaitForSockets returns the number of readable sockets, here 1, within the 2000 ms limit.
    ASSERT_EQ(WaitForSockets(&b, 1, nullptr, 2000), 1);
    EXPECT_EQ(recvfrom(b, buffer, sizeof buffer, 0, &from, nullptr), 0); // the empty one first
    ASSERT_EQ(WaitForSockets(&b, 1, nullptr, 2000), 1);
    ASSERT_EQ(recvfrom(b, buffer, sizeof buffer, 0, &from, nullptr), 5);
    EXPECT_EQ(std::string(buffer, 5), "hello");
    EXPECT_EQ(ntohl(from.sin_addr.s_addr), 0x7F000001u);
    closesocket(a);
    closesocket(b);
}

// UdpSocket goes through the same layer as socket(): each Open adds one to OpenSocketCount and
// each Close takes it away again.
TEST(Sockets, UdpSocketIsADatagramSocketOfTheWinSockLayer) {
    const size_t before = OpenSocketCount();
    UdpSocket a;
    UdpSocket b;
    ASSERT_TRUE(a.Open());
    ASSERT_TRUE(b.Open());
    EXPECT_EQ(OpenSocketCount(), before + 2);
    // Port 0 lets the system pick; the probe reads back the chosen port, which the send below
    // targets.
    ASSERT_TRUE(b.Bind(0x7F000001, 0));
    ASSERT_NE(platform::UdpSocketProbe::LocalPort(b), 0);
    ASSERT_TRUE(b.SetNonBlocking(true));
    ASSERT_TRUE(a.SetMulticastInterface(0x7F000001));
    EXPECT_TRUE(a.JoinGroup(0x7F000005, 0x7F000001)) << "a unicast stand-in for the group";

    char buffer[4];
    // Before any data arrives, the non-blocking read returns -1 and leaves the WinSock code in
    // lastError.
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof buffer, nullptr), -1);
    EXPECT_EQ(b.lastError, WSAEWOULDBLOCK);
    const SocketAddress to{0x7F000001, platform::UdpSocketProbe::LocalPort(b)};
    ASSERT_EQ(a.SendTo("abcdef", 6, to, MSG_DONTROUTE), 6);
    ASSERT_TRUE(b.WaitReadable(2000));
    SocketAddress from;
    // A six-byte datagram read into four bytes keeps only the first four. The other two are
    // dropped with the datagram, so nothing more is readable afterwards.
    EXPECT_EQ(b.ReceiveFrom(buffer, sizeof buffer, &from), 4) << "cut to the buffer";
    EXPECT_EQ(std::string(buffer, 4), "abcd");
    EXPECT_EQ(from.address, 0x7F000001u);
    EXPECT_EQ(from.port, platform::UdpSocketProbe::LocalPort(a));
    EXPECT_FALSE(b.WaitReadable(0)) << "the rest of a cut datagram is gone";

    const uint32_t value = 1;
    ASSERT_TRUE(a.IsOpen());
    a.Close();
    EXPECT_FALSE(a.IsOpen());
    // After Close the wrapper reports WSAENOTSOCK, as a raw stale handle does.
    EXPECT_EQ(a.SendTo("x", 1, to, 0), -1);
    EXPECT_EQ(a.lastError, WSAENOTSOCK);
    const SOCKET raw = socket(AF_INET, SOCK_DGRAM, 0);
    // An option number the layer does not know fails with WSAENOPROTOOPT.
    EXPECT_EQ(setsockopt(raw, SOL_SOCKET, 0x1234, reinterpret_cast<const char*>(&value), sizeof value),
              SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOPROTOOPT);
    closesocket(raw);
    b.Close();
    EXPECT_EQ(OpenSocketCount(), before);
}
