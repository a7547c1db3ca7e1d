/*
 * Tracks one frame's progress: the caller writes at WritePosition, reports with Commit, and after
 * taking a Complete frame calls Next to restart at a bare header.
 */
#include "net/room/PacketAssembler.h"

#include <algorithm>
#include <cstring>

PacketAssembler::PacketAssembler() : buffer_(netpacket::kBufferSize) {}

size_t PacketAssembler::Wanted() const {
    return state_ == State::Gathering ? total_ - have_ : 0;
}

PacketAssembler::State PacketAssembler::Commit(size_t n) {
    if (state_ != State::Gathering) return state_;
    have_ += std::min(n, Wanted());
    // The header is judged once exactly its bytes are in and the target is still the header size;
    // its total then becomes the target, so the body is asked for next.
    if (have_ == netpacket::kHeaderSize && total_ == netpacket::kHeaderSize) {
        int32_t total = 0;
        if (!CheckNetHeader(buffer_.data(), total)) return state_ = State::Broken;
        total_ = static_cast<size_t>(total);
    }
    if (have_ == total_) state_ = State::Complete;
    return state_;
}

void PacketAssembler::Next() {
    if (state_ != State::Complete) return;
    have_ = 0;
    total_ = netpacket::kHeaderSize;
    state_ = State::Gathering;
}
