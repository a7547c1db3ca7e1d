/*
 * Test controls and probes over the socket layer. The connect limit and the loopback switch are
 * set on shared values, and open sockets are counted in the handle table. getsockname maps a table
 * handle to its bound address, and UdpSocketProbe reads a socket's port through it.
 */
#include "tests/support/seams/SocketSeams.h"

#include "platform/NetAddressState.h"
#include "platform/SocketTable.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

namespace platform {

void SetConnectLimit(uint32_t milliseconds) {
    ConnectLimit() = milliseconds;
}

size_t OpenSocketCount() {
    return Handles().Count();
}

void SetLoopbackOnly(bool on) {
    LoopbackOnly() = on;
}

int getsockname(SOCKET s, sockaddr_in* address, int* length) {
    SocketHandle h;
    // A null address, or a handle not found in the table, fails before the system is asked.
    if (!address || !Handles().Find(s, h)) return SOCKET_ERROR;
    ::sockaddr_in a{};
    socklen_t size = sizeof a;
    if (::getsockname(h.fd, reinterpret_cast<::sockaddr*>(&a), &size) != 0) return SOCKET_ERROR;
    *address = sockaddr_in{};
    address->sin_family = AF_INET;
    address->sin_port = a.sin_port;
    address->sin_addr.s_addr = a.sin_addr.s_addr;
    if (length) *length = sizeof(sockaddr_in);
    return 0;
}

uint16_t UdpSocketProbe::LocalPort(const UdpSocket& socket) {
    sockaddr_in s{};
    int length = sizeof s;
    if (!socket.IsOpen() || getsockname(socket.socket_, &s, &length) != 0) return 0;
    // ntohs turns the network-order port into a host number; a closed socket or a failed lookup
    // gives 0.
    return ntohs(s.sin_port);
}

} // namespace platform
