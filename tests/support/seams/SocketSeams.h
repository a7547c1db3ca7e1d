#pragma once

#include "platform/Sockets.h"
#include "platform/UdpSocket.h"

#include <cstddef>
#include <cstdint>

namespace platform {

// The limit of a blocking connect, 10000 ms unless changed.
void SetConnectLimit(uint32_t milliseconds);
// The number of open sockets (a session closes all of its own).
size_t OpenSocketCount();
// With it on (or KARDOL_LOOPBACK_ONLY=1) a destination outside 127.0.0.0/8 is refused (WSAEACCES).
void SetLoopbackOnly(bool on);
// The address a socket is bound to; SOCKET_ERROR for an unknown socket or a null address.
int getsockname(SOCKET s, sockaddr_in* address, int* length);

struct UdpSocketProbe {
    // The port the socket is bound to; 0 when it is closed.
    static uint16_t LocalPort(const UdpSocket& socket);
};

} // namespace platform
