/*
 * Converts between dotted IPv4 text and host-order numbers, and reads the network settings from
 * the environment. ResolveHost tries the dotted form before a host lookup, and the lookup's answer
 * is itself parsed as dotted text. DestinationAllowed combines the LoopbackOnly flag with
 * KARDOL_LOOPBACK_ONLY.
 */
#include "platform/NetAddress.h"

#include "platform/HostLookup.h"
#include "platform/NetAddressState.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace platform {

uint32_t ParseDottedAddress(const char* text) {
    if (!text) return kAddressNone;
    uint32_t parts[4] = {};
    int count = 0;
    const char* p = text;
    while (count < 4) {
        if (*p < '0' || *p > '9') return kAddressNone;
        uint32_t v = 0;
        while (*p >= '0' && *p <= '9') {
            v = v * 10 + static_cast<uint32_t>(*p++ - '0');
            // The check after each digit keeps a long digit run from overflowing; leading zeros
            // pass, so "001" is 1.
            if (v > 255) return kAddressNone;
        }
        parts[count++] = v;
        if (count < 4) {
            if (*p != '.') return kAddressNone;
            ++p;
        }
    }
    if (*p != '\0') return kAddressNone;
    return (parts[0] << 24) | (parts[1] << 16) | (parts[2] << 8) | parts[3];
}

std::string DottedAddress(uint32_t v) {
    char text[16];
    std::snprintf(text, sizeof text, "%u.%u.%u.%u", v >> 24, (v >> 16) & 255, (v >> 8) & 255, v & 255);
    return text;
}

bool IsMulticastAddress(uint32_t address) {
    return (address >> 28) == 0xE;
}

std::optional<uint32_t> ResolveHost(const char* text) {
    if (!text || !*text) return std::nullopt;
    if (const uint32_t dotted = ParseDottedAddress(text); dotted != kAddressNone) return dotted;
    // The lookup's text is parsed like input, so anything but a dotted address counts as not
    // found.
    const uint32_t found = ParseDottedAddress(LookUpHostAddress(text).c_str());
    if (found == kAddressNone) return std::nullopt;
    return found;
}

std::string GetComputerName() {
    if (const char* name = std::getenv("KARDOL_COMPUTER_NAME"); name && *name) return name;
    char host[256] = {};
    // Passing one byte less than the buffer keeps its last zero byte as the terminator even when
    // the name is cut short.
    if (gethostname(host, sizeof host - 1) != 0) return "KARDOL";
    return host;
}

uint16_t ConfiguredPort(const char* variable, uint16_t defaultPort) {
    const char* text = variable ? std::getenv(variable) : nullptr;
    if (!text || !*text) return defaultPort;
    char* end = nullptr;
    const long port = std::strtol(text, &end, 10);
    // The whole text must be digits giving 1 to 65535; e.g. "8080x" or "0" keep the default.
    if (*end != '\0' || port < 1 || port > 65535) return defaultPort;
    return static_cast<uint16_t>(port);
}

uint32_t MulticastInterface() {
    const uint32_t configured = ParseDottedAddress(std::getenv("KARDOL_MULTICAST_IF"));
    // 0x7F000001 is 127.0.0.1.
    return configured != kAddressNone ? configured : 0x7F000001;
}

std::atomic<bool>& LoopbackOnly() {
    static std::atomic<bool> on{false};
    return on;
}

bool DestinationAllowed(uint32_t address) {
    const char* only = std::getenv("KARDOL_LOOPBACK_ONLY");
    const bool on = LoopbackOnly() || (only && std::strcmp(only, "1") == 0);
    // Only the top byte is checked, so any 127.x.y.z passes.
    return !on || (address >> 24) == 127;
}

} // namespace platform
