#pragma once

#include "net/room/PacketAssembler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <vector>

// Room stream frames and their payload words, for the tests and the fuzz seeds.
namespace netfix {

// A frame: the 16-byte header naming channel, type and sequence, then the payload.
std::vector<uint8_t> Frame(uint8_t channel, uint8_t type, uint32_t sequence,
                           const std::vector<uint8_t>& payload);
std::vector<uint8_t> U32(uint32_t v);
std::vector<uint8_t> OrderPayload(uint32_t a, uint32_t b, uint32_t c);
// The words one after the other, each little-endian.
std::vector<uint8_t> Words(std::initializer_list<uint32_t> words);

// Hands bytes of a stream to the assembler as a socket read would: as many as the current frame
// needs. The number of bytes taken.
inline size_t Feed(PacketAssembler& inbox, const uint8_t* data, size_t size) {
    size_t taken = 0;
    while (taken < size && inbox.state() == PacketAssembler::State::Gathering) {
        const size_t n = std::min(size - taken, inbox.Wanted());
        std::memcpy(inbox.WritePosition(), data + taken, n);
        taken += n;
        inbox.Commit(n);
    }
    return taken;
}

} // namespace netfix
